/*
 * Writes the HTML scan report of one run through a CHtmlWriter. Open names the file from the start
 * time, makes its folder and writes the heading, and WritePart and Close then use that same
 * writer. Any HtmlWriteError thrown while writing is caught here and turned into a message and a
 * closed report, so callers only see false and the run goes on.
 */
#include "common/scanreport.h"

#include <filesystem>
#include <system_error>

#include "common/programfolder.h"
#include "common/settings.h"
#include "platform/services/messagebox.h"

std::string ScanReport::FileName(const std::tm& localStart)
{
    // The stamp is always 14 digits, well within the buffer.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%d%m%Y%H%M%S", &localStart);
    return std::string("BatchScanDateTime_") + stamp + ".html";
}

bool ScanReport::Open()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a local copy, so concurrent callers do not share the C library's static
    // result.
    localtime_r(&now, &local);
    return Open(local);
}

bool ScanReport::Open(const std::tm& localStart)
{
    const std::string folder = GetSettingText(Setting::ReportDirectory);
    std::error_code ec; // the file's creation says whether the folder is usable
    std::filesystem::create_directories(PathFromText(folder), ec);
    m_path = JoinPath(folder, FileName(localStart));
    try {
        if (!m_writer.Open(m_path, "Scan Report")) {
            ShowMessage("Unable to create the scan report " + m_path + ".", MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        m_writer.WriteText("Ordavo form scanning report\n", 12, 0, "Arial", 1, 0);
        m_writer.WriteBreak();
    } catch (const HtmlWriteError& e) {
        Abandon(e);
        return false;
    }
    return true;
}

bool ScanReport::WritePart(const std::function<void(CHtmlWriter&)>& write)
{
    if (!IsOpen())
        return false;
    try {
        write(m_writer);
    } catch (const HtmlWriteError& e) {
        Abandon(e);
        return false;
    }
    return true;
}

void ScanReport::SayWriteFailure(const HtmlWriteError& error) const
{
    ShowMessage("Unable to write the scan report " + m_path + ": " + error.what(), MB_OK | MB_ICONEXCLAMATION);
}

void ScanReport::Abandon(const HtmlWriteError& error)
{
    SayWriteFailure(error);
    // A failure while closing is swallowed so that one message covers the whole failure.
    try {
        m_writer.Close();
    } catch (const HtmlWriteError&) {
        // closed all the same; the failure has been said
    }
}

bool ScanReport::Close()
{
    // There is nothing to finish when the report was never opened or was already abandoned after a
    // write failure, and that failure has already been said.
    if (!m_writer.IsOpen())
        return true;
    try {
        m_writer.Close();
    } catch (const HtmlWriteError& e) {
        SayWriteFailure(e); // the writer has closed the file
        return false;
    }
    return true;
}

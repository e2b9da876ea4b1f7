// The scan report: one HTML page per run of scanning or processing pages,
// "BatchScanDateTime_DDMMYYYYHHMMSS.html" in the report folder
// (ReportDirectory), with the heading line and then one record table per
// processed form (written by the form's database part through Writer()).
// Unattended processing, Process Form Image, Process All Open Images and
// the scanner share it.
// Nothing here needs a window; failures go through the message service.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "common/htmlwriter.h"

class ScanReport {
public:
    // The report's file name for a start at that local time.
    static std::string FileName(const std::tm& localStart);

    // Creates the report folder when missing (a failure there is left to
    // the file's creation), creates or replaces the report file and writes
    // the page head and the heading. False, after a message naming the file,
    // when it cannot be written; the report is closed and the run goes on
    // without it then. So it is too while another run, started in the same
    // second, still writes the report of that name: that one stays whole.
    bool Open(const std::tm& localStart);
    // Opens with the current local time.
    bool Open();
    bool IsOpen() const noexcept { return m_writer.IsOpen(); }
    // The writer the record tables go to; valid while open.
    CHtmlWriter& Writer() noexcept { return m_writer; }
    // Writes one part of the report (a form's record table) through write.
    // A part that cannot be written is said, naming the file, and closes the
    // report, so that the run goes on without it; false then, and while the
    // report is not open.
    bool WritePart(const std::function<void(CHtmlWriter&)>& write);
    // Writes the page end and closes the file; false, after a message, when
    // the report could not be written whole (it is closed all the same).
    bool Close();
    // The report file (program text), empty before Open.
    const std::string& Path() const noexcept { return m_path; }

private:
    void SayWriteFailure(const HtmlWriteError& error) const;
    // Says that the report could not be written and closes it.
    void Abandon(const HtmlWriteError& error);

    CHtmlWriter m_writer;
    std::string m_path;
};

#include "app/batchprocess.h"

#include <algorithm>
#include <cstdio>

#include "app/filesearch.h"
#include "common/files.h"
#include "common/programfolder.h"
#include "common/settings.h"
#include "common/strings.h"
#include "database/dbpassword.h"
#include "formmodel/formsdoc.h"
#include "platform/services/messagebox.h"

namespace fs = std::filesystem;

std::vector<std::string> BatchEntries(std::string_view fileList)
{
    std::vector<std::string> entries;
    std::vector<int> starts;
    SplitAtAnyOf(entries, starts, fileList, ";,");
    return entries;
}

std::string BatchPassword(const std::string& optionValue)
{
    if (!optionValue.empty())
        return optionValue;
    return formdb::PasswordFromEnvironment().value_or(std::string());
}

CBatchProcessor::CBatchProcessor(const processing::Recognisers* recognisers,
                                 processing::DictionarySource* dictionaries, std::string password)
    : m_road(recognisers, dictionaries), m_host(true, std::move(password)),
      m_copies(true, &m_report, [this](workflow::OpenForm& form) { m_host.Close(form); })
{
}

void CBatchProcessor::Fail(const std::string& message)
{
    ++m_failures;
    if (!message.empty())
        ShowMessage(message, MB_OK | MB_ICONEXCLAMATION);
}

void CBatchProcessor::Begin()
{
    m_reportWanted = GetSettingInt(Setting::GenScanReport) != 0;
    if (m_reportWanted && !m_report.Open())
        Fail({}); // said by the report; the pages are still processed
}

void CBatchProcessor::End()
{
    if (m_report.IsOpen() && !m_report.Close())
        Fail({});
}

void CBatchProcessor::FindFilesAndProcess(const fs::path& pattern)
{
    const std::vector<FileMatch> matches = FindFileMatches(pattern);
    if (matches.empty()) {
        Fail("Unable to find files " + TextFromPath(pattern));
        return;
    }
    for (const FileMatch& match : matches) {
        if (match.linkedFolder)
            std::fprintf(stderr, "Not following the link to a folder %s\n", match.path.string().c_str());
        else
            Search(match.path, match.folder);
    }
}

void CBatchProcessor::Search(const fs::path& path, bool folder)
{
    if (!folder) {
        if (ImageTypeFromExtension(GetFileExtension(TextFromPath(path))) != kImageTypeUnknown)
            ProcessFile(path);
        return; // any other file is no page image
    }
    // A folder counts whole, with every folder below it; links to folders
    // are not followed, so a loop of links ends. A folder that cannot be
    // searched is said as the search of all its files, and the run goes on.
    const std::optional<std::vector<FileMatch>> entries = ListFolder(path);
    if (!entries) {
        Fail("Unable to find files " + TextFromPath(path / "*.*"));
        return;
    }
    for (const FileMatch& entry : *entries) {
        if (entry.linkedFolder)
            std::fprintf(stderr, "Not following the link to a folder %s\n", entry.path.string().c_str());
        else
            Search(entry.path, entry.folder);
    }
}

void CBatchProcessor::ProcessFile(const fs::path& file)
{
    const std::string fileText = TextFromPath(file);
    int pages = 1;
    for (int index = 0; index < pages; ++index) {
        const std::string where = pages > 1 ? fileText + " page " + std::to_string(index + 1) : fileText;
        std::unique_ptr<CRasterImage> image = workflow::LoadPageImage(file, index);
        if (!image) {
            Fail("Unable to read the page image " + where + ".");
            // Until the first page is read the file's page count is not known;
            // a later page that cannot be read is passed over for the rest.
            if (index == 0)
                break;
            continue;
        }
        pages = std::max(image->FrameCount(), 1);
        if (!workflow::PreparePage(*image, m_resolution)) {
            Fail("The page " + where + " is not stored.");
            continue;
        }
        CFormImageProcessor processor;
        if (!m_road.RegisterAndIdentify(processor, *image)) {
            Fail("The form of " + where + " was not identified; the page is not stored.");
            continue;
        }
        workflow::OpenForm* form = m_road.HandOver(processor, m_host);
        if (!form) {
            Fail("The page " + where + " is not stored.");
            continue;
        }
        m_copies.PageProcessed(*form, file);
    }
    // Pages of one form copy from different files make separate records.
    m_copies.FinishAll();
}

int BatchProcessFiles(std::string_view fileList, std::string password, const processing::Recognisers* recognisers,
                      processing::DictionarySource* dictionaries)
{
    const std::vector<std::string> entries = BatchEntries(fileList);
    if (entries.empty())
        return 0;
    CBatchProcessor job(recognisers, dictionaries, std::move(password));
    job.Begin();
    for (const std::string& entry : entries)
        job.FindFilesAndProcess(fs::path(entry));
    job.End();
    return job.Failed() ? 1 : 0;
}

// The unattended processing of page-image files (-batchprocess). The file
// list holds files, wildcard patterns and folders (searched to any depth,
// links to folders not followed), separated by ";" or ",". Every page of
// every known page-image file (.fim .bmp .jpg .jpeg .png .tif .tiff, letter
// case aside) takes the page road; each filled form copy has its record saved
// into the form's database, its record table written into the scan report
// (when GenScanReport is set) and is closed. A run needs no window and no
// display: every message goes through the message service, which an
// unattended run sends to standard error.
//
// A form database with a password takes the run's password (-dbpassword, else
// ORDAVO_DB_PASSWORD); nobody is asked.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/formcopies.h"
#include "common/scanreport.h"
#include "workflow/pageroad.h"

namespace processing {
class DictionarySource;
struct Recognisers;
} // namespace processing

// The entries of a file list (file-system paths as the system spells them,
// UTF-8): cut at every ";" and ","; a leading or inner empty entry is kept (it
// matches nothing), a trailing separator adds none.
std::vector<std::string> BatchEntries(std::string_view fileList);

// One run over the entries of a file list.
class CBatchProcessor {
public:
    // recognisers and dictionaries are not owned (null: the hand-print engine
    // alone, no dictionaries). password: the run's database password.
    CBatchProcessor(const processing::Recognisers* recognisers, processing::DictionarySource* dictionaries,
                    std::string password);

    // Opens the scan report when GenScanReport is set.
    void Begin();
    // Searches the entry (a file-system path) and processes every known
    // page-image file it names; an entry that names nothing is reported as
    // "Unable to find files %s".
    void FindFilesAndProcess(const std::filesystem::path& pattern);
    // Closes the report.
    void End();

    // Whether anything failed: an entry that named nothing, a folder that
    // could not be searched, a file that could not be read, a page that was
    // not identified or not processed, a record or the report that could not
    // be written.
    bool Failed() const noexcept { return m_failures > 0 || m_copies.Failures() > 0; }
    int PagesStored() const noexcept { return m_copies.PagesStored(); }
    const std::string& ReportPath() const noexcept { return m_report.Path(); }

private:
    void Search(const std::filesystem::path& path, bool folder);
    void ProcessFile(const std::filesystem::path& file);
    void Fail(const std::string& message);

    workflow::PageRoad m_road;
    workflow::DirectFormHost m_host;
    workflow::PreselectedResolution m_resolution;
    ScanReport m_report;
    // Each filled copy: its record saved, written into the report, closed.
    CFormCopies m_copies;
    bool m_reportWanted = false;
    int m_failures = 0;
};

// The whole job over the file list (UTF-8, as the command line gives it);
// the program's exit status: 0 when every entry was found and every page
// stored, 1 otherwise. An empty list does nothing and succeeds.
int BatchProcessFiles(std::string_view fileList, std::string password,
                      const processing::Recognisers* recognisers = nullptr,
                      processing::DictionarySource* dictionaries = nullptr);

// The run's database password: the -dbpassword value, else ORDAVO_DB_PASSWORD.
std::string BatchPassword(const std::string& optionValue);

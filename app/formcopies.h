// The filled form copies of a run of processed pages: Process All Open
// Images in the window and -batchprocess without one. Pages are given in
// processing order, each with the form it filled. When a copy is finished
// (AfterFormProcessed) is CopyOrder's (common/copyorder.h), which the
// scanning run follows too: the copies of one form stay open together,
// finished oldest first as each has all its pages, the rest when a page of
// another form follows and at the end of the run, at most kMaxOpenCopies at
// once. Finishing a copy whose form has its database open:
//   - saves the record through the form's save (always in a batch run, else
//     when AutoSaveToDB is set); a stored copy takes no further page, even
//     left open: every page of its form counts as processed;
//   - writes the record's table with the paths of its pages into the scan
//     report, when one is open;
//   - closes the form (always in a batch run, else when AutoCloseForm is set
//     and the record was saved or not to be saved: in the window a copy whose
//     save failed stays open to be saved later), through the closer the
//     caller gives (which closes its pages with it).
// A record that was not saved, or a report that cannot be written, is said
// through the message service and counted; the run goes on (a report that
// failed is closed). Nothing here needs a window.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/copyfinish.h"
#include "common/copyorder.h"

class ScanReport;

namespace workflow {
class OpenForm;
}

class CFormCopies {
public:
    using CloseForm = std::function<void(workflow::OpenForm&)>;

    // The most copies that wait for pages at once.
    static constexpr std::size_t kMaxOpenCopies = copyorder::kMaxOpenCopies;

    // batch: the -batchprocess run (saves and closes every copy). report: the
    // run's scan report (not owned), or null. AutoSaveToDB and AutoCloseForm
    // are read here, once per run.
    CFormCopies(bool batch, ScanReport* report, CloseForm close);
    CFormCopies(const CFormCopies&) = delete;
    CFormCopies& operator=(const CFormCopies&) = delete;

    // The page read from the file pagePath was processed into form.
    void PageProcessed(workflow::OpenForm& form, std::filesystem::path pagePath);
    // Finishes every open copy, oldest first (the end of the run, or of the
    // pages that are to make copies of their own).
    void FinishAll();

    // Pages whose copies were saved, and the failures said so far.
    int PagesStored() const noexcept { return m_pagesStored; }
    int Failures() const noexcept { return m_failures; }

private:
    void AfterFormProcessed(workflow::OpenForm& form, const std::vector<std::filesystem::path>& pagePaths);

    // Read once per run.
    CopyFinish m_finish;
    ScanReport* m_report;
    CloseForm m_closeForm;
    // The open copies, each with the files of its pages.
    CopyOrder<workflow::OpenForm*, std::filesystem::path> m_open;
    int m_pagesStored = 0;
    int m_failures = 0;
};

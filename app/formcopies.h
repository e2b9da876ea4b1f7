// The filled form copies of a run of processed pages: Process All Open
// Images in the window and -batchprocess without one. Pages are given in
// processing order, each with the form it filled. The copies of one form
// stay open together, so that copies fed fronts first and backs after each
// get all their pages. They are finished (AfterFormProcessed), always oldest
// first: a copy that has every page of its form as soon as the copies before
// it are finished or have every page too (so copies in paper order, duplex
// or each reversed keep one or two open); the rest when a page of another
// form follows and at the end of the run. At most kMaxOpenCopies wait at
// once, as each holds its form's database and pages open: a further copy
// finishes the oldest with the pages it has, which is said once for each
// form. Finishing a copy whose form has its database open:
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

class CFormsDoc;
class ScanReport;

namespace workflow {
class OpenForm;
}

class CFormCopies {
public:
    using CloseForm = std::function<void(workflow::OpenForm&)>;

    // The most copies that wait for pages at once.
    static constexpr std::size_t kMaxOpenCopies = 32;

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
    // A copy begun and not finished yet, with the files of its pages.
    struct OpenCopy {
        workflow::OpenForm* form;
        std::vector<std::filesystem::path> pagePaths;
    };

    // Finishes the oldest open copy.
    void FinishOldest();
    // Says, once for each form, that copies of it were finished before all
    // their pages came, as too many were open at once.
    void TellEarlyFinish(const CFormsDoc& doc);
    void AfterFormProcessed(workflow::OpenForm& form, const std::vector<std::filesystem::path>& pagePaths);

    bool m_batch;
    bool m_save;
    bool m_close;
    ScanReport* m_report;
    CloseForm m_closeForm;
    // Oldest first; all of one form.
    std::vector<OpenCopy> m_open;
    int m_pagesStored = 0;
    int m_failures = 0;
    // The forms whose early finishing was said.
    std::vector<std::string> m_toldEarly;
};

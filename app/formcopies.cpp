/*
 * Gathers processed pages into filled copies of their forms and finishes each copy once.
 * PageProcessed hands each page to a CopyOrder keyed by the form's pointer; the order calls the
 * finish lambda with the copy's page files, which runs AfterFormProcessed: save when the run
 * stores, write a report part, then perhaps close the form. Stored pages and failures accumulate
 * in two counters read after the run.
 */
#include "app/formcopies.h"

#include <algorithm>
#include <utility>

#include "common/htmlwriter.h"
#include "common/programfolder.h"
#include "common/scanreport.h"
#include "common/strings.h"
#include "formmodel/formsdoc.h"
#include "platform/services/messagebox.h"
#include "workflow/openform.h"

// The lambdas capture this, so the object must stay where it was built, which is why copying is
// deleted; everyPageRead is true for an empty page list, since all_of holds on no elements.
CFormCopies::CFormCopies(bool batch, ScanReport* report, CloseForm close)
    : m_finish(CopyFinish::FromSettings(batch)), m_report(report), m_closeForm(std::move(close)),
      m_open({.formPath = [](workflow::OpenForm* const& form) { return form->Doc().m_pathName; },
              .pageCount = [](workflow::OpenForm* const& form) { return form->Doc().m_pageCount; },
              .everyPageRead =
                  [](workflow::OpenForm* const& form) {
                      const std::vector<BYTE>& read = form->Doc().m_pageProcessed;
                      return std::all_of(read.begin(), read.end(), [](BYTE done) { return done != 0; });
                  },
              .finish = [this](workflow::OpenForm* const& form,
                               std::vector<std::filesystem::path> pagePaths) { AfterFormProcessed(*form, pagePaths); },
              .stores = [this] { return m_finish.Stores(); }})
{
}

void CFormCopies::PageProcessed(workflow::OpenForm& form, std::filesystem::path pagePath)
{
    m_open.PageCame(&form, std::move(pagePath));
}

void CFormCopies::FinishAll()
{
    m_open.FinishAll();
}

void CFormCopies::AfterFormProcessed(workflow::OpenForm& form, const std::vector<std::filesystem::path>& pagePaths)
{
    CFormDatabase& database = form.Database();
    // Without an open database the copy is dropped: nothing is saved, reported, counted or closed.
    if (!database.IsOpen())
        return;
    bool saved = false;
    if (m_finish.Stores()) {
        // A stored copy takes no further page: a later page of its form, in
        // this run or a later one, starts a copy of its own.
        saved = form.StoreCopy();
        if (saved) {
            // Counts pages, not copies: a saved three-page copy adds 3.
            m_pagesStored += static_cast<int>(pagePaths.size());
        } else {
            ++m_failures;
            ShowMessage("The record of " +
                            (pagePaths.empty() ? form.Doc().m_pathName : TextFromPath(pagePaths.front())) +
                            " was not saved.",
                        MB_OK | MB_ICONEXCLAMATION);
        }
    }
    // The record is reported even when unsaved, with saved telling the table which; a failed write
    // counts as one more failure.
    if (m_report && m_report->IsOpen() && !m_report->WritePart([&](CHtmlWriter& writer) {
            database.WriteRecordHtml(writer, pagePaths, saved ? TRUE : FALSE);
        }))
        ++m_failures;
    if (m_closeForm && m_finish.ClosesAfter(saved))
        m_closeForm(form);
}

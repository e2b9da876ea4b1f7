#include "app/formcopies.h"

#include <algorithm>
#include <utility>

#include "common/htmlwriter.h"
#include "common/programfolder.h"
#include "common/scanreport.h"
#include "common/settings.h"
#include "common/strings.h"
#include "formmodel/formsdoc.h"
#include "platform/services/messagebox.h"
#include "workflow/openform.h"

CFormCopies::CFormCopies(bool batch, ScanReport* report, CloseForm close)
    : m_batch(batch), m_save(batch || GetSettingInt(Setting::AutoSaveToDB) != 0),
      m_close(batch || GetSettingInt(Setting::AutoCloseForm) != 0), m_report(report), m_closeForm(std::move(close))
{
}

namespace {

// Whether two open copies are of one form: the same form file, as a page
// joining a copy is matched.
bool SameForm(const CFormsDoc& a, const CFormsDoc& b)
{
    return FileTitleFromPath(a.m_pathName, true) == FileTitleFromPath(b.m_pathName, true);
}

// Whether every page of the form has been read into the open copy and
// handed to this run: a copy whose pages were read before the run (in the
// window) waits for the rest of them as before.
bool HasAllPages(const CFormsDoc& doc, std::size_t pagesHanded)
{
    if (doc.m_pageCount <= 1)
        return true;
    return pagesHanded >= static_cast<std::size_t>(doc.m_pageCount) &&
           std::all_of(doc.m_pageProcessed.begin(), doc.m_pageProcessed.end(), [](BYTE done) { return done != 0; });
}

} // namespace

void CFormCopies::PageProcessed(workflow::OpenForm& form, std::filesystem::path pagePath)
{
    // A page of another form finishes the copies before it. The copies of one
    // form stay open, as a later page may still join any of them.
    if (!m_open.empty() && !SameForm(m_open.front().form->Doc(), form.Doc()))
        FinishAll();
    auto copy =
        std::find_if(m_open.begin(), m_open.end(), [&form](const OpenCopy& open) { return open.form == &form; });
    if (copy == m_open.end()) {
        // Each waiting copy holds its form's database and pages open: past
        // the bound the oldest is finished with the pages it has.
        if (m_open.size() >= kMaxOpenCopies) {
            TellEarlyFinish(form.Doc());
            FinishOldest();
        }
        copy = m_open.insert(m_open.end(), OpenCopy{&form, {}});
    }
    copy->pagePaths.push_back(std::move(pagePath));
    // A copy with all its pages takes no more; it is finished once the copies
    // before it are, so that records and report keep the paper order.
    while (!m_open.empty() && HasAllPages(m_open.front().form->Doc(), m_open.front().pagePaths.size()))
        FinishOldest();
}

void CFormCopies::FinishOldest()
{
    OpenCopy finished = std::move(m_open.front());
    m_open.erase(m_open.begin());
    AfterFormProcessed(*finished.form, finished.pagePaths);
}

void CFormCopies::TellEarlyFinish(const CFormsDoc& doc)
{
    const std::string title = FileTitleFromPath(doc.m_pathName, true);
    if (std::find(m_toldEarly.begin(), m_toldEarly.end(), title) != m_toldEarly.end())
        return;
    m_toldEarly.push_back(title);
    ShowMessage("There were too many copies of the form " + title +
                    " waiting for their other pages at once (more than " + std::to_string(kMaxOpenCopies) +
                    "): the oldest were " + (m_save ? "stored" : "finished") +
                    " with the pages they had, and pages that came after them went into later copies.",
                MB_OK | MB_ICONEXCLAMATION);
}

void CFormCopies::FinishAll()
{
    // Taken out first: a copy's finishing may close it.
    std::vector<OpenCopy> copies = std::exchange(m_open, {});
    for (const OpenCopy& copy : copies)
        AfterFormProcessed(*copy.form, copy.pagePaths);
}

void CFormCopies::AfterFormProcessed(workflow::OpenForm& form, const std::vector<std::filesystem::path>& pagePaths)
{
    CFormDatabase& database = form.Database();
    if (!database.IsOpen())
        return;
    bool saved = false;
    if (m_save) {
        // A stored copy takes no further page: a later page of its form, in
        // this run or a later one, starts a copy of its own.
        saved = form.StoreCopy();
        if (saved) {
            m_pagesStored += static_cast<int>(pagePaths.size());
        } else {
            ++m_failures;
            ShowMessage("The record of " +
                            (pagePaths.empty() ? form.Doc().m_pathName : TextFromPath(pagePaths.front())) +
                            " was not saved.",
                        MB_OK | MB_ICONEXCLAMATION);
        }
    }
    if (m_report && m_report->IsOpen() && !m_report->WritePart([&](CHtmlWriter& writer) {
            database.WriteRecordHtml(writer, pagePaths, saved ? TRUE : FALSE);
        }))
        ++m_failures;
    // In the window a copy whose record was to be saved and was not stays
    // open with its pages, to be saved once its database can be written.
    if (m_close && m_closeForm && (m_batch || saved || !m_save))
        m_closeForm(form);
}

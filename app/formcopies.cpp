#include "app/formcopies.h"

#include "common/htmlwriter.h"
#include "common/programfolder.h"
#include "common/scanreport.h"
#include "common/settings.h"
#include "formmodel/formsdoc.h"
#include "platform/services/messagebox.h"
#include "workflow/openform.h"

CFormCopies::CFormCopies(bool batch, ScanReport* report, CloseForm close)
    : m_batch(batch), m_save(batch || GetSettingInt(Setting::AutoSaveToDB) != 0),
      m_close(batch || GetSettingInt(Setting::AutoCloseForm) != 0), m_report(report), m_closeForm(std::move(close))
{
}

void CFormCopies::PageProcessed(workflow::OpenForm& form, std::filesystem::path pagePath)
{
    // A page of another form (or of another copy of the same form) finishes
    // the copy before it.
    if (m_current && m_current != &form)
        FinishCurrent();
    m_pagePaths.push_back(std::move(pagePath));
    m_current = &form;
    if (form.Doc().m_pageCount == 1)
        FinishCurrent();
}

void CFormCopies::FinishCurrent()
{
    if (m_current)
        AfterFormProcessed(*m_current);
    m_current = nullptr;
    m_pagePaths.clear();
}

void CFormCopies::AfterFormProcessed(workflow::OpenForm& form)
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
            m_pagesStored += static_cast<int>(m_pagePaths.size());
        } else {
            ++m_failures;
            ShowMessage("The record of " +
                            (m_pagePaths.empty() ? form.Doc().m_pathName : TextFromPath(m_pagePaths.front())) +
                            " was not saved.",
                        MB_OK | MB_ICONEXCLAMATION);
        }
    }
    if (m_report && m_report->IsOpen() && !m_report->WritePart([&](CHtmlWriter& writer) {
            database.WriteRecordHtml(writer, m_pagePaths, saved ? TRUE : FALSE);
        }))
        ++m_failures;
    m_pagePaths.clear();
    // In the window a copy whose record was to be saved and was not stays
    // open with its pages, to be saved once its database can be written.
    if (m_close && m_closeForm && (m_batch || saved || !m_save))
        m_closeForm(form);
}

#include "workflow/openform.h"

#include <algorithm>

namespace workflow {

OpenForm::OpenForm() : m_doc(std::make_unique<CFormsDoc>()), m_processing(*m_doc), m_database(*m_doc)
{
    m_database.SetScannedCopySavedNotice([this] { TakeSavedCopy(); });
}

OpenForm::~OpenForm()
{
    m_database.CloseDatabase();
}

void OpenForm::Load(const std::string& path)
{
    m_doc->LoadFile(path);
}

bool OpenForm::StoreCopy()
{
    if (!m_database.OnSaveDocument())
        return false;
    std::ranges::fill(m_doc->m_pageProcessed, BYTE{1});
    m_copyRecord = 0;
    m_copyRows.clear();
    m_resumed = false;
    m_copySavedBlank = false;
    return true;
}

bool OpenForm::StorePage()
{
    // The save tells which record the copy is in now (TakeSavedCopy).
    return m_database.OnSaveDocument() != FALSE;
}

void OpenForm::TakeSavedCopy()
{
    const std::vector<CFormDatabase::SavedRow> rows = m_database.SavedRows();
    // A copy on which nothing was read has no record to go on from.
    m_copyRecord = rows.empty() ? 0 : rows.back().number;
    m_copySavedBlank = rows.empty();
    m_resumed = false;
    m_copyRows.clear();
    m_copyBlank.clear();
    if (m_copyRecord == 0 || m_doc->m_groups.empty())
        return;
    m_copyRows = rows;
    for (const auto& group : m_doc->m_groups)
        m_copyBlank.push_back(group->m_empty);
}

bool OpenForm::PrepareForPage()
{
    auto& processed = m_doc->m_pageProcessed;
    if (std::ranges::none_of(processed, [](BYTE done) { return done != 0; })) {
        m_copyRecord = 0;
        m_copyRows.clear();
        m_resumed = false;
        m_copySavedBlank = false;
        return true;
    }
    // The items still hold the copy taken up again (its save is to come).
    if (m_resumed && m_doc->m_fromScannedPage)
        return true;
    m_resumed = false;
    if (!m_database.IsOpen() || !m_doc->m_databaseMode)
        return true;
    // The items hold the copy's values, none of them saved yet; or its
    // pages so far, on which nothing was read, were saved as no record and
    // the form still shows them: the page joins them, so that those pages
    // take no page of another copy.
    if (m_copyRecord == 0 &&
        (m_doc->m_fromScannedPage || (m_copySavedBlank && m_doc->m_recordNumber == 0 && !m_doc->m_recordChanged)))
        return true;
    // The form shows the copy's record, with any corrections typed into it.
    if (m_copyRecord != 0 && m_database.ShowsRecord(m_copyRecord) && (m_copyRows.empty() || ResumeCopy()))
        return true;
    // Another record is shown: changes to it are saved or dropped as a move
    // to another record has them, and the page goes back to its copy.
    if (!m_database.LeaveChangedRecord())
        return false;
    if (m_copyRecord != 0 && (m_copyRows.empty() ? m_database.ShowRecord(m_copyRecord) : ResumeCopy()))
        return true;
    m_copyRecord = 0;
    m_copyRows.clear();
    std::ranges::fill(processed, BYTE{0});
    return true;
}

bool OpenForm::ResumeCopy()
{
    if (!m_database.ResumeScannedCopy(m_copyRows))
        return false;
    // The copy's blank groups are blank again, whatever was typed into the
    // record shown since.
    if (m_copyBlank.size() == m_doc->m_groups.size())
        for (std::size_t i = 0; i < m_copyBlank.size(); ++i)
            m_doc->m_groups[i]->m_empty = m_copyBlank[i];
    m_resumed = true;
    return true;
}

bool OpenForm::ContinueStoredCopy()
{
    if (m_copyRecord == 0 || !m_copyRows.empty() || !m_database.EditShownRecord(m_copyRecord))
        return false;
    m_doc->m_recordChanged = TRUE;
    return true;
}

} // namespace workflow

#include "workflow/openform.h"

#include <algorithm>

namespace workflow {

OpenForm::OpenForm() : m_doc(std::make_unique<CFormsDoc>()), m_processing(*m_doc), m_database(*m_doc) {}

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
    return true;
}

bool OpenForm::StorePage()
{
    // A record without changes is not written, and is no record of the copy.
    const bool changed = m_doc->m_recordChanged != 0;
    if (!m_database.OnSaveDocument())
        return false;
    if (!changed)
        return true;
    m_copyRecord = m_doc->m_recordNumber;
    m_resumed = false;
    m_copyRows.clear();
    m_copyBlank.clear();
    if (!m_doc->m_groups.empty()) {
        m_copyRows = m_database.SavedRows();
        for (const auto& group : m_doc->m_groups)
            m_copyBlank.push_back(group->m_empty);
        if (m_copyRows.empty())
            m_copyRecord = 0; // nothing was read: no row to go on from
    }
    return true;
}

void OpenForm::PrepareForPage()
{
    auto& processed = m_doc->m_pageProcessed;
    if (std::ranges::none_of(processed, [](BYTE done) { return done != 0; })) {
        m_copyRecord = 0;
        m_copyRows.clear();
        m_resumed = false;
        return;
    }
    // The items still hold the copy taken up again (its save is to come).
    if (m_resumed && m_doc->m_fromScannedPage)
        return;
    m_resumed = false;
    if (m_copyRecord == 0)
        return;
    if (m_database.ShowsRecord(m_copyRecord)) {
        if (m_copyRows.empty() || ResumeCopy())
            return;
    }
    m_copyRecord = 0;
    m_copyRows.clear();
    // Changes made to the record shown stay with the page, as they always did.
    if (!m_doc->m_recordChanged)
        std::ranges::fill(processed, BYTE{0});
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

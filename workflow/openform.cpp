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
    return true;
}

bool OpenForm::StorePage()
{
    // A record without changes is not written, and is no record of the copy.
    const bool changed = m_doc->m_recordChanged != 0;
    if (!m_database.OnSaveDocument())
        return false;
    if (changed)
        m_copyRecord = m_doc->m_groups.empty() ? m_doc->m_recordNumber : 0;
    return true;
}

void OpenForm::PrepareForPage()
{
    auto& processed = m_doc->m_pageProcessed;
    if (std::ranges::none_of(processed, [](BYTE done) { return done != 0; })) {
        m_copyRecord = 0;
        return;
    }
    if (m_copyRecord == 0 || m_database.ShowsRecord(m_copyRecord))
        return;
    m_copyRecord = 0;
    // Changes made to the record shown stay with the page, as they always did.
    if (!m_doc->m_recordChanged)
        std::ranges::fill(processed, BYTE{0});
}

bool OpenForm::ContinueStoredCopy()
{
    if (m_copyRecord == 0 || !m_database.EditShownRecord(m_copyRecord))
        return false;
    m_doc->m_recordChanged = TRUE;
    return true;
}

} // namespace workflow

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
    return true;
}

} // namespace workflow

#include "workflow/openform.h"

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

} // namespace workflow

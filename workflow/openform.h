// An open form with its parts: the form model, its processing part and its
// database part, owned together so that neither part outlives the model it
// works on. The program's form document holds one; unattended runs and tools
// hold theirs directly.
#pragma once

#include <memory>
#include <string>

#include "database/formdatabase.h"
#include "formmodel/formsdoc.h"
#include "processing/formprocessing.h"

namespace workflow {

class OpenForm {
public:
    OpenForm();
    ~OpenForm();
    OpenForm(const OpenForm&) = delete;
    OpenForm& operator=(const OpenForm&) = delete;

    CFormsDoc& Doc() noexcept { return *m_doc; }
    const CFormsDoc& Doc() const noexcept { return *m_doc; }
    CFormProcessing& Processing() noexcept { return m_processing; }
    CFormDatabase& Database() noexcept { return m_database; }

    // Reads the form file; throws what the form file's reading throws.
    void Load(const std::string& path);

    // Saves the record of the filled copy through the database part. A
    // stored copy takes no further page, even left open: every page of the
    // form then counts as processed, so that a later page of the form starts
    // a copy of its own. False when the record was not saved.
    bool StoreCopy();

private:
    std::unique_ptr<CFormsDoc> m_doc;
    CFormProcessing m_processing;
    CFormDatabase m_database;
};

} // namespace workflow

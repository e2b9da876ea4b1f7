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

    // Saves the record after one page of the copy was read (File > Process
    // Form Image with the automatic save). The copy's later pages then go
    // into the record stored now (ContinueStoredCopy), so that one paper copy
    // is one record. Not so for a form with groups: its copy is stored as a
    // row per group that carries ink, which no later page can replace, so
    // each of its pages goes into new rows. False when the record was not
    // saved.
    bool StorePage();

    // Before a page is read into the form. A page that starts a copy (no
    // page of the form read yet) ends the copy StorePage stored; so does a
    // page that comes while the form shows another record, one the operator
    // went to, without changes: the page then starts a copy of its own, and
    // that record's values take no part in it.
    void PrepareForPage();

    // After a page was read into the form in database mode: when the form
    // still shows the record StorePage stored for this copy, its row is
    // opened for editing and the record marked changed, so that the next
    // save writes the whole copy into that row. False otherwise: the page's
    // values are to make a new record.
    bool ContinueStoredCopy();

private:
    std::unique_ptr<CFormsDoc> m_doc;
    CFormProcessing m_processing;
    CFormDatabase m_database;
    // The record StorePage stored the current copy's pages in (0: none).
    LONG m_copyRecord = 0;
};

} // namespace workflow

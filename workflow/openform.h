// An open form with its parts: the form model, its processing part and its
// database part, owned together so that neither part outlives the model it
// works on. The program's form document holds one; unattended runs and tools
// hold theirs directly.
#pragma once

#include <memory>
#include <string>
#include <vector>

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
    // Form Image with the automatic save). As after any save of the copy's
    // values (Database > Save Record, the Yes to the question a move to
    // another record asks), the copy's later pages then go into the record
    // saved (ContinueStoredCopy), so that one paper copy is one record. A
    // form with groups stores its copy as a row per group that carries ink:
    // a later page takes the copy up again from those rows (PrepareForPage),
    // and its save replaces them by the rows of the whole copy, as a save of
    // the finished copy would have written them. False when the record was
    // not saved.
    bool StorePage();

    // Before a page is read into the form. A page that starts a copy (no
    // page of the form read yet) ends the copy saved before. A page that
    // comes while the form shows another record, one the operator went to,
    // goes back to its copy's record: changes typed into the record shown
    // are first asked about as a move to another record asks ("Save changes
    // to current record?": Yes saves them into that record, No drops them).
    // With no record of the copy to go back to (its values were dropped
    // unsaved, or its record was deleted), the page starts a copy of its own,
    // and the values of the record shown take no part in it. On a form with
    // groups, a page that continues the copy gets the copy's values back from
    // its rows, with the groups its earlier pages left blank still blank.
    // False when the page is not to be read: the save the question asked for
    // failed (after its message), and the record keeps its changes.
    bool PrepareForPage();

    // After a page was read into the form in database mode: when the form
    // shows the record saved for this copy, its row is
    // opened for editing and the record marked changed, so that the next
    // save writes the whole copy into that row. False otherwise: the page's
    // values are to make a new record (always on a form with groups, whose
    // copy's save replaces its earlier rows).
    bool ContinueStoredCopy();

private:
    // Makes the record (rows) a save of the scanned values just wrote the
    // copy's record.
    void TakeSavedCopy();
    // Reads the stored copy's rows back into the items (a form with groups);
    // false when they could not be read.
    bool ResumeCopy();

    std::unique_ptr<CFormsDoc> m_doc;
    CFormProcessing m_processing;
    CFormDatabase m_database;
    // The record the current copy's pages were saved in (0: none); on a
    // form with groups the last of its rows.
    LONG m_copyRecord = 0;
    // On a form with groups: the rows of the stored copy, and which groups
    // its pages had left blank then.
    std::vector<CFormDatabase::SavedRow> m_copyRows;
    std::vector<BYTE> m_copyBlank;
    // The items hold the stored copy again, for its next save to replace.
    bool m_resumed = false;
    // The copy's last save found nothing read on it to store.
    bool m_copySavedBlank = false;
};

} // namespace workflow

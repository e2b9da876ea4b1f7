// The record commands of the Database menu and the record save.
#include <algorithm>
#include <cstdio>

#include "database/formdatabase.h"
#include "formmodel/formsdoc.h"
#include "platform/services/messagebox.h"

namespace {

// A save that stopped after its message was shown.
struct SaveAbandoned {};

std::string RecordNumberFilter(LONG number)
{
    return "RecordNumber=" + std::to_string(number);
}

// Whether a stored row of the table has that record number.
bool RecordNumberTaken(db::Database& database, const std::string& table, LONG number)
{
    return database.OpenRecordset(table)->Find(db::FindFirst, RecordNumberFilter(number));
}

// Whether a data item holds a value the operator can type or choose.
bool HoldsValue(const CFormItem& item)
{
    if (const auto* t = dynamic_cast<const CTextBox*>(&item))
        return !t->m_textValue.empty();
    if (const auto* c = dynamic_cast<const CCheckBox*>(&item))
        return !c->m_selectedValues.empty();
    if (const auto* b = dynamic_cast<const CBarCodeBox*>(&item))
        return !b->m_decodedText.empty();
    return false;
}

// Whether a row's item holds anything a save would keep: a value, or the
// picture an image box took from the page.
bool CarriesValue(const CFormItem* item)
{
    if (const auto* image = dynamic_cast<const CImageBox*>(item))
        return static_cast<bool>(image->m_image);
    return HoldsValue(*item);
}

} // namespace

BOOL CFormDatabase::OnUpdateDatabaseCommand() const
{
    return m_doc.m_databaseMode ? TRUE : FALSE;
}

bool CFormDatabase::MoveToRecordNumber(LONG number)
{
    return m_recordset && number != 0 && m_recordset->Find(db::FindFirst, RecordNumberFilter(number));
}

void CFormDatabase::ShowCurrentRow()
{
    m_doc.ClearTextBoxValues();
    if (LoadRecordIntoItems() || !m_shownKey)
        return;
    // The read failed (another copy holds the file, another window deleted
    // the row) and the items still show the row they were read from: the
    // record set goes back to it, so that a change typed now is written
    // there and the next move starts from there. The rows are read again
    // where the file allows it, dropping a row that is gone; the way back
    // goes by steps, which read nothing from the file.
    try {
        m_recordset->Requery();
    } catch (const db::Error&) {
    }
    StepToShownRow();
}

bool CFormDatabase::StepToShownRow() noexcept
{
    if (OnShownRow())
        return true;
    if (!m_recordset || !m_shownKey)
        return false;
    db::Recordset& rs = *m_recordset;
    try {
        for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
            if (rs.Key() == *m_shownKey)
                return true;
    } catch (const db::Error&) {
    }
    return false;
}

bool CFormDatabase::OnShownRow() const noexcept
{
    try {
        return m_recordset && m_shownKey && m_recordset->Key() == *m_shownKey;
    } catch (const db::Error&) {
        return false;
    }
}

bool CFormDatabase::LeaveChangedRecord()
{
    if (!m_recordset)
        return false;
    if (m_doc.m_recordChanged) {
        if (ShowMessage("Save changes to current record?", MB_YESNO) == IDYES) {
            OnSaveRecord();
            // The save said why it failed; the record stays with its changes.
            if (m_doc.m_recordChanged)
                return false;
        } else {
            DropChangedRecord();
        }
    }
    return m_recordset != nullptr;
}

void CFormDatabase::DropChangedRecord()
{
    if (!m_doc.m_recordChanged)
        return;
    m_doc.m_recordChanged = 0;
    m_doc.m_fromScannedPage = FALSE;
    m_doc.m_newRecord = 0;
    m_replacedRows.clear();
    m_doc.ClearTextBoxValues();
}

bool CFormDatabase::ShowsRecord(LONG number) const
{
    if (!m_recordset || number == 0 || m_doc.m_recordNumber != number || m_doc.m_newRecord || m_doc.m_fromScannedPage)
        return false;
    try {
        return m_recordset->GetEditMode() != db::dbEditAdd && OnShownRow() && RecordNumberOf(*m_recordset) == number;
    } catch (const db::Error&) {
        return false;
    }
}

bool CFormDatabase::ShowRecord(LONG number)
{
    if (!m_recordset)
        return false;
    try {
        m_recordset->CancelUpdate();
        if (!MoveToRecordNumber(number)) {
            StepToShownRow();
            return false;
        }
    } catch (const db::Error& e) {
        ShowEngineError("Unable to find the saved record.", e);
        StepToShownRow();
        return false;
    }
    m_doc.m_fromScannedPage = FALSE;
    ShowCurrentRow();
    return ShowsRecord(number);
}

bool CFormDatabase::EditShownRecord(LONG number)
{
    if (!ShowsRecord(number))
        return false;
    if (m_recordset->GetEditMode() == db::dbEditInProgress)
        return true;
    try {
        m_recordset->Edit();
    } catch (const db::Error& e) {
        ShowEngineError("Unable to edit the record.", e);
        return false;
    }
    return true;
}

std::vector<CFormDatabase::SavedRow> CFormDatabase::SavedRows() const
{
    std::vector<SavedRow> rows;
    if (m_savedRows)
        for (const ReportRow& row : *m_savedRows)
            rows.push_back({row.number, row.group});
    return rows;
}

namespace {

// Gives the text and check boxes of line `to` the values of the boxes of line
// `from` that store into the same columns.
void CopyLineValues(const CItemGroup& from, const CItemGroup& to)
{
    for (CFormItem* target : to.m_members)
        for (const CFormItem* source : from.m_members) {
            auto* t = dynamic_cast<CTextBox*>(target);
            const auto* st = dynamic_cast<const CTextBox*>(source);
            if (t && st && t->m_fieldName == st->m_fieldName) {
                t->m_textValue = st->m_textValue;
                t->m_longValue = st->m_longValue;
                t->m_numberValue = st->m_numberValue;
                t->m_dateValue = st->m_dateValue;
            }
            auto* c = dynamic_cast<CCheckBox*>(target);
            const auto* sc = dynamic_cast<const CCheckBox*>(source);
            if (c && sc && c->m_fieldName == sc->m_fieldName)
                c->m_selectedValues = sc->m_selectedValues;
        }
}

} // namespace

bool CFormDatabase::ResumeScannedCopy(const std::vector<SavedRow>& rows)
{
    if (!m_recordset || rows.empty())
        return false;
    const ColumnFailure report = [](const std::string& column, const db::Error& e) {
        ShowMessage("Problem reading field value for field: " + column + ", is database out of date?\n\nDatabase Message: " +
                        e.Description(),
                    MB_OK | MB_ICONEXCLAMATION);
    };
    // A change typed into the record shown (a row of the copy, in the top
    // line's boxes and the items outside lines) is kept for the save.
    const LONG changedRow =
        m_doc.m_recordChanged && !m_doc.m_newRecord && !m_doc.m_fromScannedPage ? m_doc.m_recordNumber : 0;
    std::vector<LONG> found;
    try {
        // Every row is found before any item takes a value.
        for (const SavedRow& row : rows) {
            if (!MoveToRecordNumber(row.number)) {
                StepToShownRow();
                return false;
            }
            found.push_back(row.number);
        }
        m_recordset->CancelUpdate();
        const CItemGroup* top = m_doc.FindGroup(m_doc.GetTopGroupName());
        for (const SavedRow& row : rows) {
            if (row.number != changedRow)
                continue;
            const CItemGroup* line = m_doc.FindGroup(row.group);
            if (top && line && line != top)
                CopyLineValues(*top, *line);
        }
        for (const SavedRow& row : rows) {
            if (row.number == changedRow || !MoveToRecordNumber(row.number))
                continue;
            for (const auto& owned : m_doc.m_items) {
                CFormItem* item = owned.get();
                const bool ofRow = item->HasGroup() ? !row.group.empty() && item->GetGroupName() == row.group
                                                    : changedRow == 0;
                if (ofRow && item->m_editable && !IsFormIdItem(item))
                    ReadItemFromRow(*m_recordset, *item, report);
            }
        }
    } catch (const db::Error& e) {
        ShowEngineError("Unable to find the saved record.", e);
        StepToShownRow();
        return false;
    }
    // The items hold no stored row now, but the copy, which its next save
    // writes as new rows in place of these: a change not saved yet.
    m_shownKey.reset();
    m_replacedRows = std::move(found);
    m_doc.m_fromScannedPage = TRUE;
    m_doc.m_recordChanged = 1;
    m_doc.UpdateAllViews();
    return true;
}

std::vector<const CItemGroup*> CFormDatabase::GroupsToSave() const
{
    std::vector<const CItemGroup*> groups;
    if (m_doc.m_groups.empty())
        return groups;
    if (m_doc.m_fromScannedPage) {
        for (const auto& group : m_doc.m_groups)
            groups.push_back(group.get());
        return groups;
    }
    // The top group need not be the list's first: Send To Back on a lower
    // line, or a moved original, puts a lower copy first.
    const CItemGroup* shown = m_doc.FindGroup(m_doc.GetTopGroupName());
    groups.push_back(shown ? shown : m_doc.m_groups.front().get());
    return groups;
}

// A group's members and then every ungrouped item that is not a form-ID box,
// per group that carried ink; one row without groups. When no group is left
// (every one blank on the page, or typed values whose group an earlier page
// marked blank) the first group to save gives the row, so the other values
// are kept as on a form without groups; not so for a scanned copy that
// holds nothing at all (a blank back fed on its own): it has no row.
std::vector<std::vector<CFormItem*>> CFormDatabase::RowsToSave() const
{
    std::vector<CFormItem*> ungrouped;
    for (const auto& item : m_doc.m_items)
        if (!item->HasGroup() && !IsFormIdItem(item.get()))
            ungrouped.push_back(item.get());
    std::vector<std::vector<CFormItem*>> rows;
    const std::vector<const CItemGroup*> groups = GroupsToSave();
    if (groups.empty()) {
        if (!m_doc.m_items.empty())
            rows.push_back(ungrouped);
        return rows;
    }
    auto rowOf = [&ungrouped](const CItemGroup& group) {
        std::vector<CFormItem*> row = group.m_members;
        row.insert(row.end(), ungrouped.begin(), ungrouped.end());
        return row;
    };
    for (const CItemGroup* group : groups)
        if (!group->m_empty)
            rows.push_back(rowOf(*group));
    if (rows.empty()) {
        std::vector<CFormItem*> row = rowOf(*groups.front());
        if (!m_doc.m_fromScannedPage || std::ranges::any_of(row, CarriesValue))
            rows.push_back(std::move(row));
    }
    return rows;
}

bool CFormDatabase::WriteRows(const std::vector<std::vector<CFormItem*>>& rows, bool newRows)
{
    db::Recordset& rs = *m_recordset;
    bool saved = false;
    // Shows what was said once the transaction is over (this ends).
    MessageHold held;
    try {
        m_database->BeginTrans();
        m_savedRows.emplace();
        // A copy taken up again after its earlier pages were saved: their
        // rows give way to the copy's, which take their numbers first.
        std::vector<LONG> numbers;
        if (newRows) {
            rs.CancelUpdate();
            if (m_doc.m_fromScannedPage)
                for (const LONG number : m_replacedRows)
                    if (MoveToRecordNumber(number)) {
                        rs.Delete();
                        numbers.push_back(number);
                    }
        }
        std::size_t reused = 0;
        for (const std::vector<CFormItem*>& row : rows) {
            if (rs.GetEditMode() == db::dbEditNone) {
                rs.AddNew();
                m_doc.m_recordNumber = reused < numbers.size() ? numbers[reused++] : GetNextRecordNumber();
            } else if (rs.GetEditMode() == db::dbEditAdd &&
                       RecordNumberTaken(*m_database, rs.Table(), m_doc.m_recordNumber)) {
                // Records stored since the new row was started (an import)
                // took the number it was given.
                m_doc.m_recordNumber = GetNextRecordNumber();
            }
            try {
                rs.SetFieldValue("RecordNumber", static_cast<LONG>(m_doc.m_recordNumber));
            } catch (const db::Error& e) {
                ShowMessage("Problem setting field value for field: RecordNumber, is database out of date?"
                            "\n\nDatabase Message: " + e.Description(),
                            MB_OK | MB_ICONEXCLAMATION);
                throw SaveAbandoned{};
            }
            for (CFormItem* item : row)
                if (!WriteItemToRecord(*item))
                    throw SaveAbandoned{};
            try {
                rs.Update();
            } catch (const db::Error& e) {
                ShowEngineError("Problem committing record to the database.", e);
                throw SaveAbandoned{};
            }
            m_savedRows->push_back(ReportRowOf(row));
            const auto grouped = std::ranges::find_if(row, [](const CFormItem* item) { return item->HasGroup(); });
            if (grouped != row.end())
                m_savedRows->back().group = (*grouped)->GetGroupName();
        }
        m_database->CommitTrans();
        saved = true;
    } catch (const db::Error& e) {
        ShowEngineError("Problem committing record to the database.", e);
    } catch (const SaveAbandoned&) {
        // reported where it happened
    }
    if (!saved) {
        m_savedRows.reset();
        m_database->Rollback();
    }
    return saved;
}

void CFormDatabase::DoneWithSavedCopy(bool scanned)
{
    m_replacedRows.clear();
    m_doc.m_fromScannedPage = FALSE;
    m_doc.m_newRecord = 0;
    if (scanned && m_scannedSavedNotice)
        m_scannedSavedNotice();
}

void CFormDatabase::OnSaveRecord()
{
    if (!m_recordset) {
        ShowMessage("Database not open", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_savedRows.reset();
    if (!m_doc.m_recordChanged)
        return;
    const bool scanned = m_doc.m_fromScannedPage != FALSE;
    db::Recordset& rs = *m_recordset;
    const std::vector<std::vector<CFormItem*>> rows = RowsToSave();
    if (rows.empty()) {
        // A scanned copy on which nothing was read: there is nothing to
        // store, and its (blank) values are done with as after a save. The
        // items hold no stored row, and no row is left pending to take them.
        rs.CancelUpdate();
        m_savedRows.emplace();
        m_shownKey.reset();
        m_doc.m_recordChanged = 0;
        DoneWithSavedCopy(scanned);
        return;
    }
    // A scanned page, and any values that form a new record, go into new
    // rows: they never overwrite the row that was being edited.
    const bool newRows = m_doc.m_newRecord || m_doc.m_fromScannedPage;
    const db::EditMode pendingBefore = rs.GetEditMode();
    const LONG numberBefore = m_doc.m_recordNumber;
    LONG rowNumberBefore = 0;
    if (!rs.IsBOF() && !rs.IsEOF()) {
        try {
            rowNumberBefore = RecordNumberOf(rs);
        } catch (const db::Error&) {
        }
    }

    if (!WriteRows(rows, newRows)) {
        // The table is as it was; so are the record set's row and its
        // pending edit or new row, for the next try.
        m_doc.m_recordNumber = numberBefore;
        try {
            ReturnToRecord(rowNumberBefore, pendingBefore);
        } catch (const db::Error&) {
        }
        return;
    }
    DoneWithSavedCopy(scanned);
    if (m_savedNotice)
        m_savedNotice();
    else
        RequeryRecord();
    m_shownKey.reset();
    try {
        if (MoveToRecordNumber(m_doc.m_recordNumber))
            m_shownKey = rs.Key();
    } catch (const db::Error& e) {
        ShowEngineError("Unable to find the saved record.", e);
    }
    // The items show the record as stored now: a field the save left as the
    // window showed it holds what another window saved there meanwhile.
    if (m_shownKey || !m_doc.m_groups.empty())
        LoadRecordIntoItems();
    m_doc.ShowRecordNumber(m_doc.m_recordNumber);
    m_doc.m_recordChanged = 0;
}

void CFormDatabase::OnAddRecord()
{
    if (!LeaveChangedRecord())
        return;
    db::Recordset& rs = *m_recordset;
    try {
        if (!rs.IsBOF() && !rs.IsEOF())
            ShowCurrentRow();
        rs.AddNew();
        m_doc.m_recordNumber = GetNextRecordNumber();
    } catch (const db::Error& e) {
        // The window stays on the record it shows; a new row left pending
        // would be shown, numbered 0, by the next Add and stored so by a save.
        rs.CancelUpdate();
        ShowEngineError("Unable to add a record.", e);
        return;
    }
    m_doc.m_recordChanged = 1;
    m_doc.ShowRecordNumber(m_doc.m_recordNumber);
    if (ShowMessage("Clear form fields?", MB_YESNO) != IDYES)
        return;
    for (const auto& item : m_doc.m_items) {
        if (auto* c = dynamic_cast<CCheckBox*>(item.get())) {
            c->m_selectedValues.clear();
            continue;
        }
        auto* t = dynamic_cast<CTextBox*>(item.get());
        if (!t || IsFormIdItem(t))
            continue;
        t->m_textValue.clear();
        switch (t->m_fieldFormat) {
        case FF_NUMBER: t->m_longValue = 0; break;
        case FF_DATE_US: case FF_DATE_EURO: case FF_DATE_US_LONG: case FF_DATE_EURO_LONG:
            t->m_dateValue = COleDateTime::Today();
            break;
        case FF_TIME: t->m_dateValue = COleDateTime{}; break;
        case FF_FLOAT_1: case FF_FLOAT_2: case FF_DOLLARS_US: case FF_DOLLARS_CENTS_US: case FF_DOLLARS_EURO:
        case FF_DOLLARS_CENTS_EURO: case FF_FLOAT:
            t->m_numberValue = 0.0;
            break;
        case FF_FRACTION_1: case FF_FRACTION_2: t->m_textValue = "0/0"; break;
        default: break;
        }
    }
    m_doc.UpdateAllViews();
}

void CFormDatabase::OnDeleteRecord()
{
    if (!m_recordset || m_recordset->IsBOF() || m_recordset->IsEOF())
        return;
    db::Recordset& rs = *m_recordset;
    // Values that are no row yet (an added record, a processed page, a
    // record that is gone from the table) are only dropped: the row the
    // record set was last on is not the one shown.
    const bool newRow = rs.GetEditMode() == db::dbEditAdd || m_doc.m_fromScannedPage || m_doc.m_newRecord;
    rs.CancelUpdate();
    if (!newRow) {
        try {
            rs.Delete();
        } catch (const db::Error& e) {
            ShowEngineError("Unable to delete the record.", e);
            return;
        }
        m_shownKey.reset();
    }
    m_doc.m_recordChanged = 0;
    m_doc.m_fromScannedPage = FALSE;
    m_doc.m_newRecord = 0;
    m_replacedRows.clear();
    if (rs.IsBOF() || rs.IsEOF()) {
        m_doc.m_recordNumber = 0;
        m_doc.ShowRecordNumber(0);
        return;
    }
    try {
        rs.MovePrev();
        if (rs.IsBOF())
            rs.MoveFirst();
        m_doc.m_recordNumber = RecordNumberOf(rs);
    } catch (const db::Error&) {
        // The table became empty.
        m_doc.m_recordNumber = 0;
        m_doc.ShowRecordNumber(0);
        return;
    }
    ShowCurrentRow();
}

void CFormDatabase::OnCancelEdits()
{
    if (!LeaveChangedRecord())
        return;
    m_recordset->CancelUpdate();
    m_doc.m_newRecord = 0;
    if (!m_recordset->IsBOF() && !m_recordset->IsEOF()) {
        ShowCurrentRow();
        return;
    }
    m_doc.m_recordNumber = 0;
    OnFirstRecord();
}

void CFormDatabase::StepRecord(bool forward)
{
    if (!LeaveChangedRecord())
        return;
    db::Recordset& rs = *m_recordset;
    const char* atEnd = forward ? "At the end of the records" : "At the beginning of the records";
    auto beyond = [&] { return forward ? rs.IsEOF() : rs.IsBOF(); };
    try {
        if (beyond()) {
            ShowMessage(atEnd, MB_OK | MB_ICONEXCLAMATION);
        } else {
            forward ? rs.MoveNext() : rs.MovePrev();
            if (beyond()) {
                ShowMessage(atEnd, MB_OK | MB_ICONEXCLAMATION);
                forward ? rs.MoveLast() : rs.MoveFirst();
            }
            ShowCurrentRow();
        }
    } catch (const db::Error&) {
        m_doc.m_recordNumber = 0;
    }
    m_doc.ShowRecordNumber(m_doc.m_recordNumber);
}

void CFormDatabase::MoveToEnd(bool last)
{
    if (!LeaveChangedRecord())
        return;
    db::Recordset& rs = *m_recordset;
    if (!rs.IsBOF() || !rs.IsEOF()) {
        try {
            last ? rs.MoveLast() : rs.MoveFirst();
            ShowCurrentRow();
        } catch (const db::Error&) {
            ShowMessage("No records in records available", MB_OK | MB_ICONEXCLAMATION);
        }
    }
    m_doc.ShowRecordNumber(m_doc.m_recordNumber);
}

void CFormDatabase::OnNextRecord()
{
    StepRecord(true);
}

void CFormDatabase::OnPrevRecord()
{
    StepRecord(false);
}

void CFormDatabase::OnFirstRecord()
{
    MoveToEnd(false);
}

void CFormDatabase::OnLastRecord()
{
    MoveToEnd(true);
}

BOOL CFormDatabase::FindRecord(const std::string& filter, db::FindType direction)
{
    if (!m_recordset)
        return FALSE;
    if (!LeaveChangedRecord())
        return TRUE;
    OnCancelEdits();
    db::Recordset& rs = *m_recordset;
    LONG current = 0;
    try {
        if (!rs.IsBOF() && !rs.IsEOF())
            current = RecordNumberOf(rs);
        if (rs.Find(direction, filter))
            ShowCurrentRow();
        else
            MoveToRecordNumber(current);
    } catch (const db::Error& e) {
        ShowSearchRefused(e);
    }
    return TRUE;
}

void CFormDatabase::ShowSearchRefused(const db::Error& e) const
{
    ShowEngineError("Unable to search the records.", e);
}

void CFormDatabase::BeginRecordChange(const CFormItem& item)
{
    if (!m_recordset)
        return;
    if (item.HasGroup() && HoldsValue(item))
        if (CItemGroup* group = m_doc.FindGroup(item.m_groupName))
            group->m_empty = FALSE;
    db::Recordset& rs = *m_recordset;
    try {
        if (rs.IsBOF() && rs.IsEOF()) {
            rs.AddNew();
            m_doc.m_recordNumber = GetNextRecordNumber();
            m_doc.ShowRecordNumber(m_doc.m_recordNumber);
        } else if (m_doc.m_recordNumber != 0 && rs.GetEditMode() == db::dbEditNone && OnShownRow()) {
            // Any other row would be overwritten with values never read from it.
            rs.Edit();
        }
    } catch (const db::Error& e) {
        ShowEngineError("Unable to edit the record.", e);
        return;
    }
    // Every stored change marks the record, also one made while an edit is
    // pending or to values that are no row yet: a change the flag does not
    // mark would never be saved.
    m_doc.m_recordChanged = 1;
}

void CFormDatabase::RequeryRecord()
{
    if (!m_database || !m_recordset)
        return;
    try {
        ReturnToRecord(m_doc.m_recordNumber, m_recordset->GetEditMode());
    } catch (const db::Error& e) {
        ShowEngineError("Unable to read the records again.", e);
    }
}

void CFormDatabase::HoldShownRow() noexcept
{
    // Another window's later save of a field this one shows unchanged is
    // kept at this one's save; without the row's values every field is
    // written.
    try {
        m_recordset->HoldShownRow();
    } catch (const db::Error&) {
    }
}

void CFormDatabase::RefreshShownRecord()
{
    RequeryRecord();
    if (m_recordset && !m_doc.m_recordChanged && m_recordset->GetEditMode() == db::dbEditNone && OnShownRow())
        LoadRecordIntoItems();
}

// A requery must never leave the record set editing another row that the
// next change would then be written to.
void CFormDatabase::ReturnToRecord(LONG number, db::EditMode pending)
{
    db::Recordset& rs = *m_recordset;
    bool found = false;
    try {
        rs.Requery();
        found = MoveToRecordNumber(number);
    } catch (const db::Error&) {
        // The rows could not be read (the file is held, or the engine has
        // yet to take a failed write back out of it). The edit goes on on the
        // row the items show, which the set still has and steps back to
        // without reading: a save tried again writes into that row and never
        // stores the record a second time.
        if (pending == db::dbEditAdd)
            rs.AddNew();
        else if (pending == db::dbEditInProgress && StepToShownRow())
            rs.Edit();
        throw;
    }
    if (pending == db::dbEditAdd)
        rs.AddNew();
    else if (found && pending == db::dbEditInProgress && OnShownRow())
        rs.Edit();
    else if (!found || pending == db::dbEditInProgress)
        m_doc.m_newRecord = 1;
}

BOOL CFormDatabase::OnSaveDocument()
{
    OnSaveRecord();
    // A save that gave up keeps the record's changes.
    return m_recordset && !m_doc.m_recordChanged ? TRUE : FALSE;
}

// The database part of a form document: the form's own database file with
// its table "FormDataTable", the open record set, and the moves between the
// items' values and the current row. It works on a CFormsDoc held by
// reference; whoever owns the document owns this beside it, and the model
// itself never sees the database.
//
// The record state the page processing also touches stays on the document:
// the current record number, the record-changed flag, the values-from-a-
// scanned-page flag and the new-record flag (CFormsDoc::m_recordNumber,
// m_recordChanged, m_fromScannedPage, m_newRecord).
//
// Every failure is shown through the message service, database errors as the
// action's text followed by "\n\nDatabase Message: " and the engine's own
// description; no message ever holds the password. Nothing here needs a
// window: the password dialog comes in through DatabasePasswordPrompt and the
// "record saved" broadcast through SetRecordSavedNotice.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "database/dbpassword.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/win32types.h"

class CFormItem;
struct CItemGroup;
class CFormsDoc;
class CHtmlWriter;

class CFormDatabase {
public:
    explicit CFormDatabase(CFormsDoc& doc);
    ~CFormDatabase();
    CFormDatabase(const CFormDatabase&) = delete;
    CFormDatabase& operator=(const CFormDatabase&) = delete;

    CFormsDoc& Document() noexcept { return m_doc; }
    void SetPasswordPrompt(DatabasePasswordPrompt* prompt) noexcept { m_prompt = prompt; }
    // The password given for a whole scanning run or unattended job (empty: none).
    void SetBatchPassword(std::string password) { m_batchPassword = std::move(password); }
    // Called after a record was saved; the program has every verification
    // view requery its document's record set. Without it only this record
    // set is requeried.
    void SetRecordSavedNotice(std::function<void()> notice) { m_savedNotice = std::move(notice); }
    // Called after a save of values read from scanned pages (the items'
    // scanned-page flag set), however the save was asked for: Save Record, the
    // question a move asks, the automatic save; SavedRows then names the rows
    // written (none when the copy held nothing to store).
    void SetScannedCopySavedNotice(std::function<void()> notice) { m_scannedSavedNotice = std::move(notice); }

    // ---- the database file ----
    // The file of the form's database in the document's database folder;
    // nothing when the database name is not a plain file name.
    std::optional<std::filesystem::path> DatabasePath();
    // Opens the form's database (creating it when missing) and its record
    // set, after the password check; unless noLoad the first record is read
    // into the items. FALSE when no database is open.
    BOOL OpenDatabase(BOOL noLoad);
    // Closes the record set and the database (the document's close).
    void CloseDatabase() noexcept;
    bool IsOpen() const noexcept { return m_recordset != nullptr; }
    db::Database* Database() noexcept { return m_database.get(); }
    db::Recordset* Recordset() noexcept { return m_recordset.get(); }
    // Creates the file with its table when there is none; TRUE when the file
    // exists or was made. A layout that cannot be a table is refused before
    // any file is made, and a failed creation leaves no file.
    BOOL CreateUserDatabase();
    // Makes a database file of the form's layout and password at path (an
    // error when one exists there); FALSE after a message. One that another
    // run puts at path meanwhile is kept as it is: TRUE, and this one's own
    // new file is dropped.
    BOOL CreateDatabaseFile(const std::filesystem::path& path);
    // Builds the table of the form's layout under that name in an open database.
    BOOL CreateFormTable(db::Database& database, const char* tableName);
    // The number for a new record: the largest stored whole number + 1 (1 for
    // none); a value typed into the table by hand that is no such number
    // does not count.
    LONG GetNextRecordNumber();
    // FALSE, after a message, when another form of the form folder already
    // has this database name (letter case aside).
    BOOL CheckDatabaseNameUnique(const std::string& databaseName, const std::string& formPath);
    // The title of another form of the form folder (not the one at formPath)
    // that has this database name, letter case aside; none when no form has it.
    static std::optional<std::string> OtherFormWithDatabase(const std::string& databaseName,
                                                            const std::string& formPath);

    // ---- record values ----
    BOOL WriteItemToRecord(CFormItem& item);
    BOOL LoadRecordIntoItems();
    // What a column read does when the column cannot be read (no such
    // column, a value of the wrong kind): the column's name and the error.
    using ColumnFailure = std::function<void(const std::string& column, const db::Error& error)>;
    // Reads the item's columns of the current row into it, as the record read
    // does for its class and field type; a column that fails goes to failed
    // (when given) and the item keeps what it had for it.
    static void ReadItemFromRow(const db::Recordset& rs, CFormItem& item, const ColumnFailure& failed);
    std::string GetItemValueText(const CFormItem& item) const;
    std::string GetConfidenceText(const CFormItem& item) const;
    BOOL GetFieldValueText(const std::string& displayName, std::string& text) const;

    // ---- record commands ----
    BOOL OnUpdateDatabaseCommand() const;
    void OnSaveRecord();
    void OnAddRecord();
    void OnDeleteRecord();
    void OnCancelEdits();
    void OnFirstRecord();
    void OnPrevRecord();
    void OnNextRecord();
    void OnLastRecord();
    BOOL FindRecord(const std::string& filter, db::FindType direction);
    // The message of a search refused for its condition: "Unable to search
    // the records." with the reason.
    void ShowSearchRefused(const db::Error& e) const;
    // A value typed into the record was stored in item: the record set
    // starts editing the row the items show, or a new row numbered next when
    // the table is empty, and the record-changed flag is set, so that the
    // next Save Record writes the change. An item of a group that now holds
    // a value marks the group as carrying values, so a line the page left
    // blank and the operator filled in is saved too. Nothing without a
    // record set.
    void BeginRecordChange(const CFormItem& item);
    void RequeryRecord();
    // Another window of the program saved into this database: the rows are
    // read again, and a record shown with no change of its own is read again
    // into the items (a change of its own stays), so the window shows what is
    // stored and its next save does not write back what the other replaced.
    void RefreshShownRecord();
    void SaveCurrentRecord() { OnSaveRecord(); }
    // Before the record is left (a move, a new record, a closing window): a
    // changed record is offered for saving ("Save changes to current
    // record?"); No drops the change. False when no record set is open, and
    // when the save failed: the record is not to be left then, and keeps its
    // changes.
    bool LeaveChangedRecord();
    // Drops a changed record without a question, as the No answer above does.
    void DropChangedRecord();
    // Whether the items hold the stored record `number`, as read from its row
    // or with changes to it: the record set stands on that row, and no new
    // record or scanned page's values are pending.
    bool ShowsRecord(LONG number) const;
    // Opens the row of the stored record `number` for editing when the items
    // hold it (ShowsRecord), so that the next save writes them into that row.
    // False otherwise, and after a message when the row could not be opened.
    bool EditShownRecord(LONG number);
    // Goes to the stored record `number` and reads it into the items, which
    // must hold no change (LeaveChangedRecord first). False when the record
    // is not in the table (or could not be read); the record set then stays
    // on the row the items show.
    bool ShowRecord(LONG number);
    // A row a save wrote: its record number and the group whose values it
    // holds (empty on a form without groups).
    struct SavedRow {
        LONG number = 0;
        std::string group;
    };
    // The rows the last save wrote, in order; none when it found no change,
    // or failed.
    std::vector<SavedRow> SavedRows() const;
    // Takes up again a scanned copy of a form with groups whose earlier pages
    // a save wrote as `rows` (its SavedRows): each row is read back into the
    // members of its group and into the items outside groups, and the items
    // hold the copy's scanned values again, so that a further page adds to
    // them. The copy is then a change not saved (moving away asks; No drops
    // it and the rows stay). When the record shown, one of these rows, was
    // changed since its save, the change is kept: that row's values are
    // those of the top line's boxes and of the items outside groups, and the
    // other rows give only their groups' values. The next save of the copy
    // replaces the rows by the copy's rows, in its one transaction, the
    // first rows keeping their numbers.
    // When the copy's values are dropped or deleted, or the items go to a
    // stored record, before that save, the rows stay as they are. False,
    // with the items as they were, when a row is no longer in the table; a
    // column that cannot be read is reported, and its item keeps what it
    // had, as in a record's read.
    bool ResumeScannedCopy(const std::vector<SavedRow>& rows);
    // The document's save in database mode: saves the record, writes no form
    // file. TRUE when the record is stored (or had no changes to store);
    // FALSE when no record set is open or the save gave up, after its message.
    BOOL OnSaveDocument();

    // ---- the record as a table of the scan report ----
    // After a save (saved set), one block per row that save wrote, with the
    // values it wrote; otherwise the rows a save would write now. Each page
    // file is listed with an Open Image link that names it as the file system
    // spells it.
    BOOL WriteRecordHtml(CHtmlWriter& writer, const std::vector<std::filesystem::path>& imagePaths, BOOL saved);
    // The same for pages named in program text (the scanner's saved images).
    BOOL WriteRecordHtml(CHtmlWriter& writer, const std::vector<std::string>& imageNames, BOOL saved);

    // ---- the form changed ----
    // The document's save in form mode: the form-ID and database-name checks,
    // the question whether to rebuild the table or move the database aside,
    // the database following a new password, the rebuild, the form file, and
    // then the database following a new name. Until the form file names the
    // new name the database keeps the one the form file on disk gives it, so
    // a job that stores meanwhile finds it (it waits for the rebuild, or is
    // refused) and never makes a new database under the old name. The
    // database is the one in the database folder the settings name now.
    BOOL SaveForm(const std::string& path);
    // The same for the form file as the file system spells its name; the
    // checks and messages use the name as program text.
    BOOL SaveForm(const std::filesystem::path& file);
    // Opens the form's database file `file` (with the form's password) into
    // `database` and rebuilds "FormDataTable" for the current items in a
    // transaction it leaves open for the caller to commit or roll back;
    // FALSE, with the table as it was, on failure.
    BOOL MigrateTable(db::Database& database, const std::filesystem::path& file);
    // The form attributes dialog: the form takes the new database name and
    // password at once; the database file is renamed and re-keyed to follow
    // them when the form is saved, unless another form of the form folder
    // has that database (the form was a new one, or is saved as a copy).
    void ChangeDatabaseSettings(const std::string& databaseName, const std::string& password);

    // The "RecordNumber" of the current row (0 when it holds none).
    static LONG RecordNumberOf(const db::Recordset& recordset);

private:
    // The record set takes the row the items now show as the one to compare
    // a save with: a save writes only the values that differ from it.
    void HoldShownRow() noexcept;
    // The database file this save would rename, re-key, rebuild or move
    // aside while a database of the program has it open; none when the save
    // may go ahead.
    std::optional<std::filesystem::path> DatabaseToChange();
    // Whether the form's database may be opened: the batch password is the
    // form's, or else the prompt is asked. Without a prompt a form without a
    // password is always accepted, and a locked one is refused with a message.
    bool PasswordAccepted();
    void StepRecord(bool forward);
    void MoveToEnd(bool last);
    // Reads the current row into the items; when the read fails, the record
    // set goes back to the row the items still show.
    void ShowCurrentRow();
    // Whether the record set stands on the row whose values the items hold:
    // only that row may be edited with them.
    bool OnShownRow() const noexcept;
    // Puts the record set back on the row whose values the items hold by
    // steps through the rows it has, which read nothing from the file;
    // false when it has no such row.
    bool StepToShownRow() noexcept;
    void ShowEngineError(const std::string& action, const db::Error& e) const;
    bool MoveToRecordNumber(LONG number);
    // Reads the rows again and goes back to record `number` with the pending
    // edit or new row; a record no longer there (another window deleted it)
    // leaves the items' values as a new record, never as an edit of the row
    // the set stands on. When the rows cannot be read, the error is thrown
    // with the pending edit back on the row the items show.
    void ReturnToRecord(LONG number, db::EditMode pending);
    // The first half of a save's new database settings: a new name that the
    // file cannot take is refused at once (the form keeps the old name and
    // password, after a message), and a new password is given to the file
    // under the name it has. Returns the file still to be renamed to the new
    // name once the form file names it (FollowNewDatabaseName); none when
    // the name stays, or there is no file yet.
    std::optional<std::filesystem::path> ApplyDatabaseSettings();
    // The second half, after the form file was written with the new name and
    // no transaction is open on the file: `from` takes that name. When it
    // cannot, the form file is written again with the old name, so the two
    // agree; FALSE when even that write fails (the next save tries again).
    BOOL FollowNewDatabaseName(const std::filesystem::path& from, const std::string& oldName,
                               const std::filesystem::path& formFile);
    // Gives the database file back the password the form file on disk has,
    // when the form file could not follow a new one.
    void RevertDatabasePassword(const std::filesystem::path& file, const std::string& oldPassword);
    // The groups a save writes: every group of a scanned page, else the one
    // whose values the verification view shows and edits, the top group.
    std::vector<const CItemGroup*> GroupsToSave() const;
    // The items of each row a save (and its scan report) writes.
    std::vector<std::vector<CFormItem*>> RowsToSave() const;
    // Writes the rows of a save in one transaction: every row, or none when
    // a write fails (said, and rolled back). newRows: into new rows, never
    // the one being edited; a scanned copy's replace the rows its earlier
    // pages were saved in. Fills m_savedRows with what was written (reset
    // when nothing was). What the save has to say is shown only once the
    // database is no longer held for writing, as other runs' saves wait for
    // it only a short while.
    bool WriteRows(const std::vector<std::vector<CFormItem*>>& rows, bool newRows);
    // The copy's values are done with after a save (or a blank scanned copy
    // with nothing to store): no row left to replace, no longer a scanned or
    // new record; a scanned copy is said saved.
    void DoneWithSavedCopy(bool scanned);

    // A row as the scan report shows it: its number and, per item, the
    // display name, value text and confidence text.
    struct ReportRow {
        LONG number = 0;
        std::string group; // the group the row was written from
        std::vector<std::array<std::string, 3>> fields;
    };
    ReportRow ReportRowOf(const std::vector<CFormItem*>& items) const;

    CFormsDoc& m_doc;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<db::Recordset> m_recordset;
    // The row key of the row whose values the items hold; none when they
    // hold no stored row's values.
    std::optional<std::int64_t> m_shownKey;
    DatabasePasswordPrompt* m_prompt = nullptr;
    std::string m_batchPassword;
    std::function<void()> m_savedNotice;
    std::function<void()> m_scannedSavedNotice;
    // The rows the last save wrote (after it, the items show only the last);
    // none when the last save found no change, or failed.
    std::optional<std::vector<ReportRow>> m_savedRows;
    // The rows of a scanned copy that its next save replaces
    // (ResumeScannedCopy).
    std::vector<LONG> m_replacedRows;
    // The name and password the database file has while the form's differ.
    std::optional<std::pair<std::string, std::string>> m_fileSettings;
};

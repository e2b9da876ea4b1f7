// Opening and creating a form's database, record numbers, database names.
#include "database/formdatabase.h"

#include <climits>
#include <system_error>

#include <unistd.h>

#include "common/programfolder.h"
#include "common/strings.h"
#include "database/databasefile.h"
#include "database/formtable.h"
#include "formmodel/formcatalogue.h"
#include "formmodel/formsdoc.h"
#include "platform/cp1252.h"
#include "platform/services/messagebox.h"

using formdb::kFormTable;
using formdb::kRecordNumber;

// Only binds the document; nothing is opened until OpenDatabase.
CFormDatabase::CFormDatabase(CFormsDoc& doc) : m_doc(doc) {}

// A row whose RecordNumber is null, or not held as a LONG, counts as record 0.
LONG CFormDatabase::RecordNumberOf(const db::Recordset& recordset)
{
    const db::Value v = recordset.GetFieldValue(kRecordNumber);
    const auto* n = std::get_if<LONG>(&v);
    return n ? *n : 0;
}

// A database still open when this object goes away is closed the same way as on the document's
// close.
CFormDatabase::~CFormDatabase()
{
    CloseDatabase();
}

void CFormDatabase::ShowEngineError(const std::string& action, const db::Error& e) const
{
    ShowMessage(action + "\n\nDatabase Message: " + e.Description(), MB_OK | MB_ICONEXCLAMATION);
}

std::optional<std::filesystem::path> CFormDatabase::DatabasePath()
{
    return formdb::DatabaseFilePath(m_doc.GetDatabaseFolder(), m_doc.m_databaseName);
}

// The record set and the shown-row key are dropped before the database itself. Rollback is called
// on anything the database still holds before it is released.
void CFormDatabase::CloseDatabase() noexcept
{
    m_recordset.reset();
    m_shownKey.reset();
    if (m_database)
        m_database->Rollback();
    m_database.reset();
}

// The password is accepted at once when the batch password equals the form's, or when neither has
// one. Batch "" with form "" passes, and batch "abc" with form "abc" passes. Batch "" with form
// "abc" goes on to the prompt.
bool CFormDatabase::PasswordAccepted()
{
    const std::string& form = m_doc.m_password;
    const std::string& batch = m_batchPassword;
    if (batch.empty() ? form.empty() : batch == form)
        return true;
    if (!m_prompt || !m_prompt->CanAsk()) {
        // One password serves every form of an unattended run: a form
        // without a password takes any.
        if (form.empty())
            return true;
        ShowMessage(batch.empty() ? "The database of this form has a password, and none was given."
                                  : "The password given does not match the database of this form.",
                    MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // A prompt that returns nothing refuses without a message; a wrong password gets one.
    const std::optional<std::string> typed = m_prompt->AskPassword(false);
    if (!typed)
        return false;
    if (*typed != form) {
        ShowMessage("ERROR: Invalid password!", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

BOOL CFormDatabase::OpenDatabase(BOOL noLoad)
{
    // Any earlier database is closed first, so a failure below leaves none open.
    CloseDatabase();
    if (!m_doc.m_databaseMode) {
        m_doc.m_recordChanged = 0;
        return FALSE;
    }
    if (!PasswordAccepted())
        return FALSE;
    // Errors from creating the folder are not reported here; the path check and the file's
    // creation follow regardless.
    m_doc.m_databaseFolder = DatabaseFolder();
    std::error_code ec;
    std::filesystem::create_directories(PathFromText(m_doc.m_databaseFolder), ec);
    const std::optional<std::filesystem::path> path = DatabasePath();
    if (!path) {
        ShowMessage(formdb::BadDatabaseNameMessage(m_doc.m_databaseName), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!CreateUserDatabase())
        return FALSE;
    try {
        auto database = std::make_unique<db::Database>();
        database->Open(*path, m_doc.m_password);
        // Record numbers are indexed before the record set opens, and GetNextRecordNumber reads
        // the largest number from that index.
        formdb::IndexRecordNumbers(*database, kFormTable);
        m_recordset = database->OpenRecordset(kFormTable);
        m_shownKey.reset();
        // The database becomes the member only once its record set is open, so a throw before this
        // line leaves m_database empty. The catch also drops the record set, which makes IsOpen
        // false.
        m_database = std::move(database);
        // An empty table shows record 0 and returns TRUE without reading into the items, even when
        // noLoad is FALSE.
        if (m_recordset->IsBOF() || m_recordset->IsEOF()) {
            m_doc.m_recordNumber = 0;
            m_doc.ShowRecordNumber(0);
            return TRUE;
        }
        m_recordset->MoveFirst();
        m_doc.m_recordNumber = RecordNumberOf(*m_recordset);
        m_doc.ShowRecordNumber(m_doc.m_recordNumber);
    } catch (const db::Error& e) {
        m_recordset.reset();
        ShowEngineError("Unable to open the database " + TextFromPath(*path) + ".", e);
        return FALSE;
    }
    if (!noLoad)
        LoadRecordIntoItems();
    return TRUE;
}

BOOL CFormDatabase::CreateUserDatabase()
{
    const std::optional<std::filesystem::path> path = DatabasePath();
    if (!path) {
        ShowMessage(formdb::BadDatabaseNameMessage(m_doc.m_databaseName), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    std::error_code ec;
    // An error from exists counts as no file, so creation is attempted.
    if (std::filesystem::exists(*path, ec))
        return TRUE;
    return CreateDatabaseFile(*path);
}

BOOL CFormDatabase::CreateDatabaseFile(const std::filesystem::path& path)
{
    std::error_code ec;
    // symlink_status also reports a link whose target is gone, so even a dangling link at path
    // counts as an existing file.
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) {
        ShowMessage("Unable to create the database " + TextFromPath(path) + ": the file exists already.",
                    MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The layout is checked before any folder or file is made.
    const std::string problems = formdb::TableLayoutProblems(formdb::FormTableFields(m_doc));
    if (!problems.empty()) {
        ShowMessage(problems, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Made under a name of its own and given its real name once it has its
    // table, so a failure never leaves a database without one.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path temp = path;
    // The process id keeps two runs from sharing a temporary file: "forms.db" becomes
    // "forms.db.new-4242" for process 4242. A leftover file of that name is removed first.
    temp += ".new-" + std::to_string(::getpid());
    std::filesystem::remove(temp, ec);
    bool made = false, madeElsewhere = false;
    try {
        db::Database database;
        database.Create(temp, m_doc.m_password);
        made = CreateFormTable(database, kFormTable) != FALSE;
        // The new database is closed before the rename, whether or not its table was made.
        database.Close();
        if (made)
            if (const std::string problem = formdb::RenameDatabaseFile(temp, path, m_doc.m_password);
                !problem.empty()) {
                made = false;
                // Another run made the database meanwhile (a job started
                // beside this one): that one is the form's, with what it
                // stores already, and this empty one goes.
                madeElsewhere = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
                if (!madeElsewhere)
                    ShowMessage("Unable to create the database " + TextFromPath(path) + ".\n\n" + problem,
                                MB_OK | MB_ICONEXCLAMATION);
            }
    } catch (const db::Error& e) {
        ShowEngineError("Unable to create the database " + TextFromPath(path) + ".", e);
        made = false;
    } catch (const std::filesystem::filesystem_error& e) {
        ShowMessage("Unable to create the database " + TextFromPath(path) + ".\n\n" + e.code().message(),
                    MB_OK | MB_ICONEXCLAMATION);
        made = false;
    }
    if (!made)
        std::filesystem::remove(temp, ec);
    // TRUE also when another run's file took the place. This run's temporary file is removed, and
    // the other file is used as it stands.
    return made || madeElsewhere ? TRUE : FALSE;
}

BOOL CFormDatabase::CreateFormTable(db::Database& database, const char* tableName)
{
    // Returns FALSE without a message when the database is not open; a layout or engine problem is
    // shown first.
    if (!database.IsOpen())
        return FALSE;
    const std::vector<db::FieldInfo> fields = formdb::FormTableFields(m_doc);
    if (const std::string problems = formdb::TableLayoutProblems(fields); !problems.empty()) {
        ShowMessage(problems, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    try {
        database.CreateTable(tableName, fields);
    } catch (const db::Error& e) {
        ShowEngineError("Unable to create user database tabledef!", e);
        return FALSE;
    }
    return TRUE;
}

LONG CFormDatabase::GetNextRecordNumber()
{
    if (!m_database)
        throw db::Error("The database is not open.");
    // A value typed into the table by hand that is no whole number of the
    // column is passed over. The index on the record numbers gives the
    // largest without reading the table.
    const LONG last = db::LargestWholeNumber(*m_database, kFormTable, kRecordNumber).value_or(0);
    // INT_MAX is refused rather than wrapped. Otherwise a largest number of 41 gives 42, no rows
    // give 1, and a largest of -5 also gives 1.
    if (last == INT_MAX)
        throw db::Error("No record number is left above " + std::to_string(last) + ".");
    return last < 0 ? 1 : last + 1;
}

std::optional<std::string> CFormDatabase::OtherFormWithDatabase(const std::string& databaseName,
                                                                 const std::string& formPath)
{
    const std::optional<std::vector<std::string>> catalogue = GetFormDatabaseCatalogue();
    if (!catalogue)
        return std::nullopt;
    // Both names are compared as lower-case file titles, so names that differ only in letter case
    // match.
    const std::string wanted = Cp1252ToLower(FileTitleFromPath(databaseName, true));
    const std::string own = Cp1252ToLower(FileTitleFromPath(formPath, true));
    // The catalogue is a flat list of pairs, a form title followed by its database name. The i + 1
    // bound skips a last entry that has no pair.
    for (std::size_t i = 0; i + 1 < catalogue->size(); i += 2) {
        const std::string& title = (*catalogue)[i];
        // The form at formPath is passed over by its title, so a form is never reported for its
        // own database name.
        if (Cp1252ToLower((*catalogue)[i + 1]) == wanted && Cp1252ToLower(title) != own)
            return title;
    }
    return std::nullopt;
}

BOOL CFormDatabase::CheckDatabaseNameUnique(const std::string& databaseName, const std::string& formPath)
{
    if (const std::optional<std::string> title = OtherFormWithDatabase(databaseName, formPath)) {
        // The message names the other form's title and the database name exactly as given.
        ShowMessage("Database name must be unique for all forms,\nform \"" + *title +
                        "\" already has a database name of \"" + databaseName + "\"",
                    MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

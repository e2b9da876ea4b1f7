// Saving a changed form: its database follows a new name or password, and
// its table is rebuilt for the changed items, or moved aside.
#include <algorithm>
#include <cmath>
#include <system_error>

#include "common/programfolder.h"
#include "database/databasefile.h"
#include "database/formdatabase.h"
#include "database/formtable.h"
#include "formmodel/formsdoc.h"
#include "platform/numtext.h"
#include "platform/oledate.h"
#include "platform/services/messagebox.h"

using formdb::kFormTable;
using formdb::kRecordNumber;
using formdb::kTmpTable;

namespace {

bool IsTextColumn(int type) noexcept
{
    return type == db::dbText || type == db::dbMemo;
}

// The longest text a text column of that type and size holds; 0 for no limit.
long TextLimit(const db::FieldInfo& column)
{
    return column.type == db::dbMemo ? 0 : (column.size > 0 ? column.size : db::kMaxTextSize);
}

// The value of an old column for a new column of the same name: the value
// itself for the same type, and a text between text and memo that fits; else
// the value in the new type when it converts without loss; nothing when it
// does not.
std::optional<db::Value> Carry(const db::Value& v, int fromType, const db::FieldInfo& to)
{
    if (db::IsNull(v) || fromType == to.type)
        return v;
    const auto* whole = std::get_if<LONG>(&v);
    const auto* real = std::get_if<double>(&v);
    const auto* text = std::get_if<std::string>(&v);
    if (IsTextColumn(fromType) && IsTextColumn(to.type)) {
        // Between text and memo the type changes: a text longer than the new
        // column holds is not carried, and the column starts empty, as for a
        // number that does not fit.
        if (const long limit = TextLimit(to); text && limit > 0 && static_cast<long>(text->size()) > limit)
            return std::nullopt;
        return v;
    }
    switch (to.type) {
    case db::dbLong:
        // A whole number within the column's range; no other double converts.
        if (real && std::isfinite(*real) && *real >= INT32_MIN && *real <= INT32_MAX && *real == std::trunc(*real))
            return static_cast<LONG>(*real);
        if (text)
            if (const auto i = ParseInt(*text); i && FormatInt(*i) == *text && *i >= INT32_MIN && *i <= INT32_MAX)
                return static_cast<LONG>(*i);
        return std::nullopt;
    case db::dbDouble:
        if (whole)
            return static_cast<double>(*whole);
        if (text)
            if (const auto d = ParseDouble(*text); d && FormatDouble(*d) == *text)
                return *d;
        return std::nullopt;
    case db::dbText:
    case db::dbMemo: {
        std::string shown;
        if (whole)
            shown = FormatInt(*whole);
        else if (real)
            shown = FormatDouble(*real);
        else
            return std::nullopt;
        const long limit = TextLimit(to);
        if (limit > 0 && static_cast<long>(shown.size()) > limit)
            return std::nullopt;
        return shown;
    }
    default: return std::nullopt;
    }
}

// What a column without a value to carry starts with: 0 for numbers, an
// empty text for texts, the time of the rebuild (now) for dates, nothing for
// pictures and GUIDs.
db::Value StartValue(int type, const COleDateTime& now)
{
    switch (type) {
    case db::dbInteger:
    case db::dbLong: return LONG{0};
    case db::dbDouble: return 0.0;
    case db::dbDate: return now;
    case db::dbText:
    case db::dbMemo: return std::string();
    default: return std::monostate{};
    }
}

// Whether the columns of the table in the database file of that name and
// password are not those the form's items give; false without such a file.
bool TableDiffersFromItems(CFormsDoc& doc, const std::string& name, const std::string& password)
{
    const std::optional<std::filesystem::path> file = formdb::DatabaseFilePath(doc.GetDatabaseFolder(), name);
    std::error_code ec;
    if (!file || !std::filesystem::exists(*file, ec))
        return false;
    std::vector<std::pair<std::string, std::string>> wanted;
    for (const db::FieldInfo& f : formdb::FormTableFields(doc))
        wanted.emplace_back(f.name, db::DeclaredType(f.type, f.size));
    try {
        db::Database database;
        database.Open(*file, password, false, true);
        std::vector<std::pair<std::string, std::string>> columns = database.DeclaredColumns(kFormTable);
        // The order of the columns does not matter: values are found by name.
        std::sort(columns.begin(), columns.end());
        std::sort(wanted.begin(), wanted.end());
        return columns != wanted;
    } catch (const db::Error&) {
        return false; // a file that cannot be read here is left to the steps that use it
    }
}

} // namespace

BOOL CFormDatabase::MigrateTable(db::Database& database, const std::filesystem::path& file)
{
    try {
        database.Open(file, m_doc.m_password);
        // The whole rebuild is one transaction: after any failure the old
        // table is there as it was and no "TmpTable" is left beside it.
        database.BeginTrans();
        if (!CreateFormTable(database, kTmpTable)) {
            database.Rollback();
            return FALSE;
        }
        const std::vector<db::FieldInfo> oldFields = database.TableFields(kFormTable);
        const std::vector<db::FieldInfo> newFields = database.TableFields(kTmpTable);
        // For each new column, the old column of exactly its name.
        std::vector<const db::FieldInfo*> source(newFields.size(), nullptr);
        for (std::size_t i = 0; i < newFields.size(); ++i)
            for (const db::FieldInfo& f : oldFields)
                if (f.name == newFields[i].name)
                    source[i] = &f;

        const auto oldRows = database.OpenRecordset(kFormTable, kRecordNumber);
        const auto newRows = database.OpenRecordset(kTmpTable);
        const COleDateTime now = COleDateTime::Now(); // one time for every row
        for (; !oldRows->IsEOF(); oldRows->MoveNext()) {
            // Each row keeps its row key: another program's open record set
            // finds its rows by it, and must not save into another record.
            newRows->AddNew(oldRows->Key());
            for (std::size_t i = 0; i < newFields.size(); ++i) {
                const db::FieldInfo& to = newFields[i];
                std::optional<db::Value> value;
                if (source[i])
                    value = Carry(oldRows->GetFieldValue(to.name), source[i]->type, to);
                if (!value && to.type != db::dbGUID)
                    value = StartValue(to.type, now);
                if (value && !db::IsNull(*value))
                    newRows->SetFieldValue(to.name, *value);
            }
            newRows->Update();
        }
        // The rows came through program text, which has no letters outside
        // cp1252: a text column whose type stays and that holds at least what
        // it held gets its texts back as the file holds them.
        std::vector<std::string> unchanged;
        for (std::size_t i = 0; i < newFields.size(); ++i) {
            const long was = source[i] ? TextLimit(*source[i]) : 0, holds = TextLimit(newFields[i]);
            if (source[i] && IsTextColumn(newFields[i].type) && source[i]->type == newFields[i].type &&
                (holds == 0 || (was != 0 && holds >= was)))
                unchanged.push_back(newFields[i].name);
        }
        newRows->CopyStoredText(*oldRows, unchanged);
        database.DeleteTable(kFormTable);
        database.RenameTable(kTmpTable, kFormTable);
        formdb::IndexRecordNumbers(database, kFormTable); // a rebuild never fails over it
    } catch (const db::Error& e) {
        database.Rollback();
        ShowEngineError("Unable to update the database of this form for its changed fields; the database is kept as it "
                        "was.",
                        e);
        return FALSE;
    }
    return TRUE;
}

void CFormDatabase::ChangeDatabaseSettings(const std::string& databaseName, const std::string& password)
{
    if (!m_fileSettings)
        m_fileSettings.emplace(m_doc.m_databaseName, m_doc.m_password);
    m_doc.m_databaseName = databaseName;
    m_doc.m_password = password;
    if (m_fileSettings->first == databaseName && m_fileSettings->second == password)
        m_fileSettings.reset();
}

std::optional<std::filesystem::path> CFormDatabase::ApplyDatabaseSettings()
{
    if (!m_fileSettings)
        return std::nullopt;
    const std::string oldName = m_fileSettings->first;
    const std::string oldPassword = m_fileSettings->second;
    m_fileSettings.reset();
    const std::string& folder = m_doc.GetDatabaseFolder();
    const std::optional<std::filesystem::path> from = formdb::DatabaseFilePath(folder, oldName);
    const std::optional<std::filesystem::path> to = DatabasePath();
    std::error_code ec;
    if (!from || !std::filesystem::exists(*from, ec))
        return std::nullopt; // no database yet: it is made with the new settings
    auto keepOld = [&](const std::string& message) -> std::optional<std::filesystem::path> {
        ShowMessage(message, MB_OK | MB_ICONEXCLAMATION);
        m_doc.m_databaseName = oldName;
        m_doc.m_password = oldPassword;
        return std::nullopt;
    };
    if (!to)
        return keepOld(formdb::BadDatabaseNameMessage(m_doc.m_databaseName));
    if (*from != *to) {
        if (std::filesystem::exists(std::filesystem::symlink_status(*to, ec)))
            return keepOld("The database cannot be renamed: the file " + TextFromPath(*to) +
                           " exists already.\nThe form keeps its database name \"" + oldName + "\" and its password.");
        // The rename itself waits for the form file; a file it could not
        // open then is refused now, before anything changes.
        try {
            db::Database database;
            database.Open(*from, oldPassword);
        } catch (const db::Error& e) {
            return keepOld("The database " + TextFromPath(*from) + " cannot be renamed: " + e.Description() +
                           "\nThe form keeps its database name \"" + oldName + "\" and its password.");
        }
    }
    if (oldPassword != m_doc.m_password) {
        try {
            db::ChangeDatabasePassword(*from, oldPassword, m_doc.m_password);
        } catch (const db::Error& e) {
            ShowEngineError("The database password could not be changed; the database and the form keep the old one.",
                            e);
            m_doc.m_password = oldPassword;
        }
    }
    if (*from == *to)
        return std::nullopt;
    return from;
}

BOOL CFormDatabase::FollowNewDatabaseName(const std::filesystem::path& from, const std::string& oldName,
                                          const std::filesystem::path& formFile)
{
    const std::optional<std::filesystem::path> to = DatabasePath();
    const std::string problem = to ? formdb::RenameDatabaseFile(from, *to, m_doc.m_password)
                                   : formdb::BadDatabaseNameMessage(m_doc.m_databaseName);
    if (problem.empty())
        return TRUE;
    // Another run may have made a database of the new name in the moment
    // since the form file was written: it is not replaced, and the form goes
    // back to the database it had, whose password it keeps.
    ShowMessage("The database " + TextFromPath(from) + " cannot be renamed: " + problem +
                    "\nThe form keeps its database name \"" + oldName + "\".",
                MB_OK | MB_ICONEXCLAMATION);
    const std::string newName = m_doc.m_databaseName;
    m_doc.m_databaseName = oldName;
    try {
        m_doc.WriteFile(formFile);
    } catch (const std::exception& e) {
        ShowMessage("Unable to save the form \"" + TextFromPath(formFile) + "\": " + e.what(),
                    MB_OK | MB_ICONEXCLAMATION);
        m_doc.m_databaseName = newName;
        m_fileSettings.emplace(oldName, m_doc.m_password);
        return FALSE;
    }
    return TRUE;
}

std::optional<std::filesystem::path> CFormDatabase::DatabaseToChange()
{
    // A missing file is in no one's use.
    auto inUse = [](const std::optional<std::filesystem::path>& file) { return file && db::IsFileInUse(*file); };
    if (m_fileSettings) {
        const auto before = formdb::DatabaseFilePath(m_doc.GetDatabaseFolder(), m_fileSettings->first);
        if (inUse(before))
            return before;
    }
    if (m_doc.m_itemsChanged) {
        const auto now = DatabasePath();
        if (inUse(now))
            return now;
    }
    return std::nullopt;
}

BOOL CFormDatabase::SaveForm(const std::string& path)
{
    return SaveForm(PathFromText(path));
}

BOOL CFormDatabase::SaveForm(const std::filesystem::path& file)
{
    const std::string path = TextFromPath(file);
    // The database folder may have moved since the form first used it (the
    // preferences move the files while a designer window stays open): every
    // step below works on the database where it lies now.
    m_doc.m_databaseFolder = DatabaseFolder();
    if (!m_doc.CheckFormIdUnique(m_doc.GetFormIDNumber(), path))
        return FALSE;
    if (!CheckDatabaseNameUnique(m_doc.m_databaseName, path))
        return FALSE;
    // The database file follows a new name or password only when it is this
    // form's own: a form not saved yet, or saved as a copy, that still had
    // the database name of another form of the folder takes the new settings
    // and leaves that form its database.
    if (m_fileSettings && OtherFormWithDatabase(m_fileSettings->first, path))
        m_fileSettings.reset();
    // The items' flag follows the edits that add, delete, rename or retype a
    // field; other edits (more lines or cells, free writing) can change a
    // column too, so the table itself is compared with what the items give.
    if (!m_doc.m_itemsChanged &&
        TableDiffersFromItems(m_doc, m_fileSettings ? m_fileSettings->first : m_doc.m_databaseName,
                              m_fileSettings ? m_fileSettings->second : m_doc.m_password))
        m_doc.m_itemsChanged = TRUE;
    // A database that another window of the program has open is neither
    // renamed, re-keyed, rebuilt nor moved aside under it: that window would
    // go on with a file that is no longer the form's, or with a table that
    // no longer fits its items. Nothing is saved; the form keeps its changes.
    if (const std::optional<std::filesystem::path> busy = DatabaseToChange()) {
        ShowMessage("The database " + TextFromPath(*busy) +
                        " is open in another window of the program.\nClose that window and save the form again.",
                    MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // What the database file is called and keyed with before this save.
    const std::optional<std::pair<std::string, std::string>> fileBefore = m_fileSettings;
    const std::string nameAsked = m_doc.m_databaseName, passwordAsked = m_doc.m_password;
    std::error_code ec;
    // The warnings about items and the question about the changed items
    // come before the database file is renamed or re-keyed: while they wait,
    // the file and the form file on disk still agree, so a job storing
    // meanwhile stores into the file that is then renamed, rebuilt or moved
    // aside with its records, and a window ended meanwhile leaves them
    // agreeing.
    m_doc.WarnItemsOutsideForm();
    auto existing = [&](const std::optional<std::filesystem::path>& f) { return f && std::filesystem::exists(*f, ec); };
    std::optional<int> answer;
    if (m_doc.m_itemsChanged &&
        ((m_fileSettings && existing(formdb::DatabaseFilePath(m_doc.GetDatabaseFolder(), m_fileSettings->first))) ||
         existing(DatabasePath()))) {
        const std::string question =
            "Press YES to to update the database for deleted, added, or edited fields.\n"
            "Press NO to save the old database to: " + m_doc.m_databaseName + "_old.mdb\n\n"
            "Form items have been added, deleted, or edited making th database fields out\n"
            "of date.\n\n"
            "Note items that have changed type can not be updated in the database and\n"
            "data content will be lost for those items if you update the database.\n";
        answer = ShowMessage(question, MB_YESNO);
    }
    // A refused rename keeps the old name: the answer is for that file. A
    // new password is given to the file under the name it has, and a new
    // name waits for the form file: the slow steps (the new password, the
    // rebuild) and the message before a move aside all come while the file
    // has the name the form file on disk gives it. A job that stores
    // meanwhile opens that file and waits for it, or is refused, where it
    // would otherwise make a new database of that name and store into it.
    const bool hadFile = fileBefore && existing(formdb::DatabaseFilePath(m_doc.GetDatabaseFolder(), fileBefore->first));
    const std::optional<std::filesystem::path> toRename = ApplyDatabaseSettings();
    const bool reKeyed = hadFile && m_doc.m_password != fileBefore->second;

    bool tableFits = true;
    // A rebuilt table waits in its transaction until the form file that fits
    // it is written; a database moved aside comes back if the form is not.
    db::Database rebuilt;
    std::optional<std::filesystem::path> movedAside;
    // The database file under the name it has until the form file is written.
    const std::optional<std::filesystem::path> database = toRename ? toRename : DatabasePath();
    if (answer && existing(database)) {
        if (*answer == IDYES) {
            tableFits = MigrateTable(rebuilt, *database) != FALSE;
        } else {
            const std::filesystem::path aside = formdb::UnusedOldDatabasePath(database->parent_path(), m_doc.m_databaseName);
            ShowMessage("Database table modified, moving old database to preserve data: \n\n" + TextFromPath(aside),
                        MB_OK | MB_ICONEXCLAMATION);
            if (const std::string problem = formdb::RenameDatabaseFile(*database, aside, m_doc.m_password);
                !problem.empty()) {
                ShowMessage("The database " + TextFromPath(*database) + " could not be moved: " + problem,
                            MB_OK | MB_ICONEXCLAMATION);
                tableFits = false;
            } else {
                movedAside = aside;
            }
        }
    }
    // A table that still has the old layout keeps the form marked as
    // changed, so the next save asks again.
    const BYTE itemsChanged = m_doc.m_itemsChanged;
    if (tableFits)
        m_doc.m_itemsChanged = 0;
    try {
        m_doc.WriteFile(file);
    } catch (const std::exception& e) {
        ShowMessage("Unable to save the form \"" + path + "\": " + e.what(), MB_OK | MB_ICONEXCLAMATION);
        // The form file still has the old items and names the old database:
        // the table and the database file go back to what that form has (the
        // file still has the old name), and the form keeps its changes for
        // the next save.
        m_doc.m_itemsChanged = itemsChanged;
        rebuilt.Rollback();
        rebuilt.Close();
        if (movedAside && !std::filesystem::exists(std::filesystem::symlink_status(*database, ec))) {
            if (const std::string problem = formdb::RenameDatabaseFile(*movedAside, *database, m_doc.m_password);
                !problem.empty())
                ShowMessage("The database " + TextFromPath(*movedAside) +
                                " could not get its old name back: " + problem,
                            MB_OK | MB_ICONEXCLAMATION);
        }
        if (reKeyed)
            RevertDatabasePassword(*database, fileBefore->second);
        if (fileBefore) {
            m_fileSettings = fileBefore;
            m_doc.m_databaseName = nameAsked;
            m_doc.m_password = passwordAsked;
        }
        return FALSE;
    }
    if (rebuilt.InTransaction()) {
        try {
            rebuilt.CommitTrans();
        } catch (const db::Error& e) {
            rebuilt.Rollback();
            m_doc.m_itemsChanged = itemsChanged;
            ShowEngineError("Unable to update the database of this form for its changed fields; the database is kept "
                            "as it was.",
                            e);
        }
    }
    // The new name last, in the moment after the form file took it, and with
    // no transaction open on the file: its journal is named after it.
    rebuilt.Close();
    if (toRename && !movedAside)
        return FollowNewDatabaseName(*toRename, fileBefore->first, file);
    return TRUE;
}

void CFormDatabase::RevertDatabasePassword(const std::filesystem::path& file, const std::string& oldPassword)
{
    std::error_code ec;
    if (m_doc.m_password == oldPassword || !std::filesystem::exists(file, ec))
        return;
    try {
        db::ChangeDatabasePassword(file, m_doc.m_password, oldPassword);
    } catch (const db::Error& e) {
        ShowEngineError("The database keeps the new password of the form; the form file does not have it yet.", e);
    }
}

/*
 * Implements crftool's createdb and records commands over the form database layer.
 * CreateDatabaseCommand picks the target file, either the one given or the form's database name
 * inside the program's database folder, and lets CFormDatabase create it. PrintRecordsCommand
 * reads the first table and writes its column names and rows as tab-separated text. CellText turns
 * each variant value into text, and Escaped protects the separators.
 */
#include "dbcommands.h"

#include <iostream>
#include <system_error>

#include "common/programfolder.h"
#include "database/databasefile.h"
#include "database/dbpassword.h"
#include "database/formdatabase.h"
#include "formmodel/formsdoc.h"
#include "platform/cp1252.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/numtext.h"

namespace {

// Doubling the backslash first keeps the output unambiguous: a literal backslash followed by t
// prints as \\t, which cannot be confused with an escaped tab.
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

// Checks null first, then each stored type in turn; any remaining value is taken as text and
// escaped.
std::string CellText(const db::Value& v)
{
    if (db::IsNull(v))
        return "NULL";
    if (const auto* l = std::get_if<LONG>(&v))
        return FormatInt(*l);
    if (const auto* d = std::get_if<double>(&v))
        return FormatDouble(*d);
    if (const auto* t = std::get_if<COleDateTime>(&v))
        return db::DateToStoredText(*t);
    if (const auto* b = std::get_if<db::Blob>(&v))
        return "<" + std::to_string(b->size()) + " bytes>";
    return Escaped(std::get<std::string>(v));
}

} // namespace

int CreateDatabaseCommand(CFormsDoc& form, const std::string& dbFile)
{
    // The engine check comes first, so nothing is created on a mismatch.
    if (const std::string problem = db::CheckEngineVersion(); !problem.empty()) {
        std::cerr << "crftool: " << problem << '\n';
        return 1;
    }
    std::filesystem::path path;
    // An explicit file is used as given; only the default path is checked against the form's
    // database name.
    if (!dbFile.empty()) {
        path = dbFile;
    } else {
        // A program folder that cannot be named has said so; its database
        // folder would be one of another name.
        if (!ProgramFolderUsable())
            return 1;
        const std::string folder = DatabaseFolder();
        const auto inFolder = formdb::DatabaseFilePath(folder, form.m_databaseName);
        if (!inFolder) {
            std::cerr << "crftool: " << Cp1252ToUtf8(formdb::BadDatabaseNameMessage(form.m_databaseName)) << '\n';
            return 1;
        }
        std::error_code ec;
        // Failure to create the folder is ignored here and shows up as a failure to create the
        // file.
        std::filesystem::create_directories(PathFromText(folder), ec);
        path = *inFolder;
    }
    CFormDatabase database(form);
    if (!database.CreateDatabaseFile(path))
        return 1;
    std::cout << "created " << path.string() << '\n';
    return 0;
}

int PrintRecordsCommand(const std::string& dbFile, std::ostream& out)
{
    db::Database database;
    // With no password in the environment, an empty one is passed.
    database.Open(dbFile, formdb::PasswordFromEnvironment().value_or(""), false, true);
    const std::vector<std::string> tables = database.TableNames();
    if (tables.empty()) {
        std::cerr << "crftool: " << dbFile << ": the database holds no table\n";
        return 1;
    }
    // The first table, as the program reads a form database.
    const std::string& table = tables.front();
    const std::vector<db::FieldInfo> fields = database.TableFields(table);
    bool numbered = false;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        out << (i ? "\t" : "") << Cp1252ToUtf8(Escaped(fields[i].name));
        numbered = numbered || fields[i].name == "RecordNumber";
    }
    out << '\n';
    // Rows come ordered by RecordNumber only when the table has such a field; otherwise no order
    // is requested.
    const auto rows = database.OpenRecordset(table, numbered ? "RecordNumber" : "");
    for (; !rows->IsEOF(); rows->MoveNext()) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            out << (i ? "\t" : "") << Cp1252ToUtf8(CellText(rows->GetFieldValue(fields[i].name)));
        out << '\n';
    }
    return 0;
}

#include "database/formdbbyname.h"


#include "common/programfolder.h"
#include "common/strings.h"
#include "database/databasefile.h"
#include "database/formtable.h"
#include "formmodel/formcatalogue.h"
#include "platform/cp1252.h"

namespace formdb {

std::vector<CatalogueEntry> FormFolderCatalogue()
{
    std::vector<CatalogueEntry> entries;
    for (CatalogueForm& form : GetFormIdCatalogue())
        if (form.complete)
            entries.push_back({std::move(form.title), std::move(form.databaseName), std::move(form.path)});
    return entries;
}

std::optional<CatalogueEntry> FindCatalogueForm(const std::vector<CatalogueEntry>& catalogue, std::string_view formName)
{
    // The file name of the form name, and that name without its extension.
    const std::size_t slash = formName.find_last_of("\\/");
    const std::string_view fileName = slash == std::string_view::npos ? formName : formName.substr(slash + 1);
    if (fileName.empty())
        return std::nullopt;
    // A title spelt as the name is spelt first: the form folder may hold both
    // "Plain" and "plain". Case is ignored only when no title matches exactly.
    auto find = [&catalogue](auto matches) -> std::optional<CatalogueEntry> {
        for (const bool exact : {true, false})
            for (const CatalogueEntry& entry : catalogue)
                if (!entry.title.empty() && matches(entry.title, exact))
                    return entry;
        return std::nullopt;
    };
    auto equal = [](std::string_view title, std::string_view name, bool exact) {
        return exact ? title == name : Cp1252EqualNoCase(title, name);
    };
    // A whole title first: "Staff.v2" is the form Staff.v2 even where a form
    // Staff stands before it.
    constexpr std::string_view extension = ".crf";
    const bool hasExtension = fileName.size() > extension.size() &&
                              Cp1252EqualNoCase(fileName.substr(fileName.size() - extension.size()), extension);
    const std::string_view bare = hasExtension ? fileName.substr(0, fileName.size() - extension.size()) : fileName;
    auto whole = [&](const std::string& t, bool exact) { return equal(t, fileName, exact) || equal(t, bare, exact); };
    if (std::optional<CatalogueEntry> entry = find(whole))
        return entry;
    const std::string title = FileTitleFromPath(formName, true);
    return find([&](const std::string& t, bool exact) { return equal(t, title, exact); });
}

std::string OpenFormDatabaseByName(const std::vector<CatalogueEntry>& catalogue, std::string_view formName,
                                   std::string_view password, bool allowEmpty, OpenedFormDatabase& opened)
{
    const std::optional<CatalogueEntry> form = FindCatalogueForm(catalogue, formName);
    if (!form)
        return "Invalid form name or form name was not supplied.";
    if (form->databaseName.empty())
        return "No database name exists for the form.";
    const std::optional<std::filesystem::path> path = DatabaseFilePath(DatabaseFolder(), form->databaseName);
    if (!path)
        return BadDatabaseNameMessage(form->databaseName);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*path, ec))
        return "No database exists for the form.";
    auto database = std::make_unique<db::Database>();
    std::unique_ptr<db::Recordset> records;
    try {
        // A password given for the locked forms does not keep a job from one
        // without a password: such a file opens whatever was given.
        database->Open(*path, password);
        const std::vector<std::string> tables = database->TableNames();
        if (tables.empty())
            return "Unable to open the database for the form.";
        IndexRecordNumbers(*database, tables.front());
        records = database->OpenRecordset(tables.front());
    } catch (const db::Error&) {
        return "Unable to open the database for the form.";
    }
    if (!allowEmpty && (records->IsBOF() || records->IsEOF()))
        return "No records exist for the database.";
    opened.form = *form;
    opened.database = std::move(database);
    opened.records = std::move(records);
    return {};
}

} // namespace formdb

// Opening a form's database by the form's name, outside any form document:
// the print, export and import jobs (and dialogs) read a chosen form's
// database this way. The form is looked up in the form catalogue (the form
// folder's file titles with their database names), its database file in the
// database folder, and the table is the database's first one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/recordset.h"

namespace formdb {

// One form of the catalogue: its file title (blanks kept), database name
// and the path of its file (whose extension may be ".CRF" in any case).
struct CatalogueEntry {
    std::string title;
    std::string databaseName;
    std::string path;
};

// The forms of the form folder that could be read whole, in the folder's
// order (GetFormIdCatalogue, which reports the others by name).
std::vector<CatalogueEntry> FormFolderCatalogue();

// The form a name means; the name may carry a folder and the ".crf"
// extension. The first form whose title is the whole file name, or the file
// name without ".crf", is taken; only when there is none, the first whose
// title is the name's file title (the text up to its last dot). In each step
// a title spelt as the name is spelt wins; letter case is ignored only when
// there is none, so "plain" is the form plain where the folder holds Plain
// too. A title may hold dots: "Form.v2" is found by "form.v2" and by
// "Form.v2.crf", also where a form "Form" stands before it.
std::optional<CatalogueEntry> FindCatalogueForm(const std::vector<CatalogueEntry>& catalogue, std::string_view formName);

struct OpenedFormDatabase {
    CatalogueEntry form;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<db::Recordset> records; // every row of the first table
};

// Finds the form and opens its database with the password; a database
// without a password opens whatever password was given. Returns the
// message of the first step that fails, empty on success:
//   "Invalid form name or form name was not supplied."
//   "No database name exists for the form."
//   "No database exists for the form."
//   "Unable to open the database for the form."
//   "No records exist for the database." (unless allowEmpty)
std::string OpenFormDatabaseByName(const std::vector<CatalogueEntry>& catalogue, std::string_view formName,
                                   std::string_view password, bool allowEmpty, OpenedFormDatabase& opened);

} // namespace formdb

// Catalogues built by reading every form file of the form folder: the form
// IDs, the forms' database names and whether any form has a database
// password. Each call reads the folder again, in the order ListFormFiles
// gives (sorted by name).
//
// A form file that cannot be read to its end is reported by name through the
// message service ("Can't open document: " and its path) and stays in the
// catalogue with what could be read before the fault; its form ID is known
// when a form-ID box stood before the fault.
#pragma once

#include <string>
#include <vector>

// One form file of the form folder and what was read of it.
struct CatalogueForm {
    std::string path;
    std::string title;            // file title, blanks kept
    std::string formId;           // first four characters of the first form-ID box; "" when none was read
    std::string databaseName;
    std::string databasePassword;
    bool complete = true;         // false: the file could not be read to its end

    // The form may hold a form ID that nobody knows: its file broke off
    // before any form-ID box was read.
    bool FormIdUnknown() const noexcept { return !complete && formId.empty(); }
};

// The forms a document checks its form ID against. The form folder is the
// program's; tests put a list of their own in its place.
class FormIdCatalogue {
public:
    virtual ~FormIdCatalogue() = default;
    virtual std::vector<CatalogueForm> Forms() = 0;
};
// The catalogue of the form folder (GetFormIdCatalogue).
FormIdCatalogue& FolderFormIdCatalogue();

// Reads one form file for the catalogues, without any message.
CatalogueForm ReadCatalogueForm(const std::string& path);

// Every form of the form folder, after the report of those that cannot be
// read whole.
std::vector<CatalogueForm> GetFormIdCatalogue();
// The form ID of every form whose ID is known ("" for a form without a
// form-ID box).
std::vector<std::string> ListFormIds();
// Two entries per form read whole: the file title (blanks kept), then the
// database name.
std::vector<std::string> GetFormDatabaseCatalogue();
// True when any form that could be read has a non-empty database password.
bool AnyFormHasDatabasePassword();

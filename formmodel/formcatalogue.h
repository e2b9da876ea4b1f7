// Catalogues built by opening every form file of the form folder: the form
// IDs, the forms' database names and whether any form has a database
// password. Reading a form file belongs to the form model, which registers a
// FormProbe at start-up; until one is registered, no document type is
// available and the catalogues report that.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the catalogues read of one form.
struct FormFacts {
    std::string formId;           // first four characters of the first form-ID box
    std::string databaseName;
    std::string databasePassword;
};

class FormProbe {
public:
    virtual ~FormProbe() = default;
    // Whether documents of this type ("Form", "FormValidation") can be opened.
    virtual bool HasDocumentType(std::string_view typeName) const = 0;
    // Opens the form file invisibly as that document type, reads it and closes
    // it again; nothing when the file cannot be opened.
    virtual std::optional<FormFacts> ReadForm(std::string_view typeName, const std::string& path) = 0;
};

// Installs the probe and returns the previous one; null removes it.
std::unique_ptr<FormProbe> SetFormProbe(std::unique_ptr<FormProbe> probe);

// Each list is rebuilt from the form folder at every call; nothing when the
// "Form" document type is not available (after a message).
// The form ID of every form.
std::optional<std::vector<std::string>> ListFormIds();
// Two entries per form: the file title (blanks kept), then the form ID.
std::optional<std::vector<std::string>> GetFormIdCatalogue();
// Two entries per form: the file title (blanks kept), then the database name.
std::optional<std::vector<std::string>> GetFormDatabaseCatalogue();
// True when any form has a non-empty database password, and also when the
// "FormValidation" document type is not available.
bool AnyFormHasDatabasePassword();

/*
 * Reads each form file of the form folder into a CatalogueForm and builds the form-ID,
 * database-name and password catalogues from that list. GetFormIdCatalogue is the one reader, and
 * the other queries call it afresh, so each query rereads the folder and repeats any messages.
 * ReadCatalogueForm loads each file into a throwaway document that has no catalogue set.
 */
#include "formmodel/formcatalogue.h"

#include "formmodel/formsdoc.h"
#include "platform/services/messagebox.h"
#include "common/files.h"
#include "common/strings.h"

namespace {

class FolderCatalogue : public FormIdCatalogue {
public:
    std::vector<CatalogueForm> Forms() override { return GetFormIdCatalogue(); }
};

} // namespace

FormIdCatalogue& FolderFormIdCatalogue()
{
    static FolderCatalogue catalogue;
    return catalogue;
}

CatalogueForm ReadCatalogueForm(const std::string& path)
{
    CatalogueForm form;
    form.path = path;
    form.title = FileTitleFromPath(path, true);
    // A form that breaks off keeps what was read before the break.
    CFormsDoc doc;
    // With no catalogue set, this document has none to check its form ID against while loading.
    doc.SetCatalogue(nullptr);
    try {
        doc.LoadFile(path);
    } catch (const std::exception&) {
        // The fields below are still read from whatever the document holds after the break.
        form.complete = false;
    }
    form.formId = doc.GetFormIDNumber();
    form.databaseName = doc.m_databaseName;
    form.databasePassword = doc.m_password;
    return form;
}

std::vector<CatalogueForm> GetFormIdCatalogue()
{
    std::vector<CatalogueForm> forms;
    for (const std::string& path : ListFormFiles(false)) {
        forms.push_back(ReadCatalogueForm(path));
        // The message is given here, since ReadCatalogueForm reports nothing.
        if (!forms.back().complete)
            ShowMessage("Can't open document: " + path, MB_OK | MB_ICONEXCLAMATION);
    }
    return forms;
}

std::vector<std::string> ListFormIds()
{
    std::vector<std::string> ids;
    for (const CatalogueForm& form : GetFormIdCatalogue())
        if (!form.FormIdUnknown())
            ids.push_back(form.formId);
    return ids;
}

std::vector<std::string> GetFormDatabaseCatalogue()
{
    std::vector<std::string> entries;
    for (const CatalogueForm& form : GetFormIdCatalogue())
        if (form.complete) {
            entries.push_back(form.title);
            entries.push_back(form.databaseName);
        }
    return entries;
}

bool AnyFormHasDatabasePassword()
{
    for (const CatalogueForm& form : GetFormIdCatalogue())
        if (!form.databasePassword.empty())
            return true;
    return false;
}

#include "formmodel/formcatalogue.h"

#include "platform/services/messagebox.h"
#include "common/files.h"
#include "common/strings.h"

namespace {

std::unique_ptr<FormProbe>& Probe()
{
    static std::unique_ptr<FormProbe> probe;
    return probe;
}

bool HaveDocumentType(std::string_view typeName)
{
    if (Probe() && Probe()->HasDocumentType(typeName))
        return true;
    ShowMessage("ERROR: Unable to locate document template!", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Opens every form file as typeName and hands its path and facts to each;
// files that cannot be opened are reported and skipped.
template <typename Each>
bool ForEachForm(std::string_view typeName, Each each)
{
    if (!HaveDocumentType(typeName))
        return false;
    for (const std::string& path : ListFormFiles(false)) {
        if (std::optional<FormFacts> facts = Probe()->ReadForm(typeName, path))
            each(path, *facts);
        else
            ShowMessage("Can't open document: " + path, MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
}

} // namespace

std::unique_ptr<FormProbe> SetFormProbe(std::unique_ptr<FormProbe> probe)
{
    std::swap(Probe(), probe);
    return probe;
}

std::optional<std::vector<std::string>> ListFormIds()
{
    std::vector<std::string> ids;
    if (!ForEachForm("Form", [&](const std::string&, const FormFacts& facts) { ids.push_back(facts.formId); }))
        return std::nullopt;
    return ids;
}

std::optional<std::vector<std::string>> GetFormIdCatalogue()
{
    std::vector<std::string> entries;
    if (!ForEachForm("Form", [&](const std::string& path, const FormFacts& facts) {
            entries.push_back(FileTitleFromPath(path, true));
            entries.push_back(facts.formId);
        }))
        return std::nullopt;
    return entries;
}

std::optional<std::vector<std::string>> GetFormDatabaseCatalogue()
{
    std::vector<std::string> entries;
    if (!ForEachForm("Form", [&](const std::string& path, const FormFacts& facts) {
            entries.push_back(FileTitleFromPath(path, true));
            entries.push_back(facts.databaseName);
        }))
        return std::nullopt;
    return entries;
}

bool AnyFormHasDatabasePassword()
{
    bool any = false;
    if (!ForEachForm("FormValidation",
                     [&](const std::string&, const FormFacts& facts) { any = any || !facts.databasePassword.empty(); }))
        return true;
    return any;
}

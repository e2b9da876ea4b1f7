#include "app/startup.h"

#include <filesystem>
#include <string_view>

#include "common/programfolder.h"
#include "common/settings.h"

namespace {

// Whether the folder lies in the program folder's own tree (links resolved).
bool InProgramFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::weakly_canonical(ProgramFolderPath(), ec);
    const std::filesystem::path path = std::filesystem::weakly_canonical(folder, ec);
    if (ec)
        return false;
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end() && !r->empty(); ++r, ++p)
        if (p == path.end() || *p != *r)
            return false;
    return true;
}

} // namespace

void RemoveOldCalibrationForms()
{
    if (GetSettingInt(Setting::RemoveCalibrationCard) == 0)
        return;
    // Once per profile: the mark that it was done is stored first, so a
    // profile that cannot keep it never deletes (each start would delete a
    // form the user saved under that name since).
    if (!WriteSettingInt(Setting::RemoveCalibrationCard, 0))
        return;
    // The old calibration form was the program's own, placed in its Forms
    // folder; a form folder elsewhere holds the user's own forms, which may
    // carry the same name and are never deleted.
    constexpr std::string_view card = "Calibration Card.crf";
    for (const std::string& folder : {DefaultFolder("Forms"), FormFolder()}) {
        const std::filesystem::path path = PathFromText(folder);
        if (!InProgramFolder(path))
            continue;
        std::error_code ec; // a missing file is no error
        std::filesystem::remove(ResolveNoCase(path, card), ec);
    }
}

void MigrateEngineMask()
{
    const int primary = GetSettingInt(Setting::UsePrimaryEngine);
    const int secondary = GetSettingInt(Setting::UseSecondaryEngine);
    const int values = GetSettingInt(Setting::UseEngineValues);
    if (GetSettingInt(Setting::UseEngine, -1) != -1)
        return;
    if (primary != 0 && secondary != 0)
        WriteSettingInt(Setting::UseEngine, 7);
    else if (values == 0)
        WriteSettingInt(Setting::UseEngine, 1);
    else if (values == 1)
        WriteSettingInt(Setting::UseEngine, 2);
}

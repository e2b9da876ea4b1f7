#include "app/startup.h"

#include <filesystem>
#include <string_view>

#include "common/programfolder.h"
#include "common/settings.h"

void RemoveOldCalibrationForms()
{
    if (GetSettingInt(Setting::RemoveCalibrationCard) == 0)
        return;
    constexpr std::string_view card = "Calibration Card.crf";
    for (const std::string& folder : {DefaultFolder("Forms"), FormFolder()}) {
        std::error_code ec; // a missing file is no error
        std::filesystem::remove(ResolveNoCase(PathFromText(folder), card), ec);
    }
    WriteSettingInt(Setting::RemoveCalibrationCard, 0);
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

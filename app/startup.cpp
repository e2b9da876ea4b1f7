#include "app/startup.h"

#include <filesystem>
#include <string_view>

#include "common/programfolder.h"
#include "platform/services/profile.h"

void RemoveOldCalibrationForms()
{
    constexpr const char* section = "Remove Old Files";
    constexpr const char* key = "Calibration Card";
    if (GetProfileInt(section, key, 1) == 0)
        return;
    constexpr std::string_view card = "Calibration Card.crf";
    for (const std::string& folder : {DefaultFolder("Forms"), FormFolder()}) {
        std::error_code ec; // a missing file is no error
        std::filesystem::remove(ResolveNoCase(PathFromText(folder), card), ec);
    }
    WriteProfileInt(section, key, 0);
}

void MigrateEngineMask()
{
    constexpr const char* section = "Scan Control Prefs";
    const int primary = GetProfileInt(section, "Use Primary Engine", 1);
    const int secondary = GetProfileInt(section, "Use Secondary Engine", 0);
    const int values = GetProfileInt(section, "Use Engine Values", 0);
    if (GetProfileInt(section, "Use Engine", -1) != -1)
        return;
    if (primary != 0 && secondary != 0)
        WriteProfileInt(section, "Use Engine", 7);
    else if (values == 0)
        WriteProfileInt(section, "Use Engine", 1);
    else if (values == 1)
        WriteProfileInt(section, "Use Engine", 2);
}

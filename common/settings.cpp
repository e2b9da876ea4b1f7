/*
 * Keeps each setting's section, key, type, default and range in one constant table indexed by the
 * Setting value, and reads and writes values through the profile service on every call. The
 * static_assert ties the table's order to the enumeration, so InfoOf indexes directly without a
 * search. Integer reads fall back to a default when a value breaks its range. Folder reads fall
 * back to the default folder below the program folder on blank, relative or unnameable values. An
 * accessor used on the wrong type asserts in debug builds and otherwise reads a default and writes
 * nothing.
 */
#include "common/settings.h"

#include <array>
#include <cassert>
#include <cstddef>

#include "common/programfolder.h"
#include "common/strings.h"
#include "platform/services/messagebox.h"
#include "platform/services/profile.h"

namespace {

// Section names shared by the form and scan entries of the table.
constexpr std::string_view kFormPrefs = "Form Control Prefs";
constexpr std::string_view kScanPrefs = "Scan Control Prefs";

using T = SettingType;
using S = Setting;

// A byte: a threshold of a pixel or of the scanner, a component of a colour.
constexpr SettingRange kByte{0, 255};

// Entry i must describe the setting whose enumeration value is i. For Folder entries textDefault
// is a folder name below the program folder, not a full path, and a range only limits what readers
// take.
constexpr std::array kSettings = {
    SettingInfo{S::FormDirectory, kFormPrefs, "FormDirectory", T::Folder, 0, "Forms"},
    SettingInfo{S::DatabaseDirectory, kFormPrefs, "DatabaseDirectory", T::Folder, 0, "Databases"},
    SettingInfo{S::DictionaryDirectory, kFormPrefs, "DictionaryDirectory", T::Folder, 0, "Dictionary"},
    SettingInfo{S::TemplateDirectory, kFormPrefs, "TemplateDirectory", T::Folder, 0, "Templates"},
    SettingInfo{S::DropoutColorRed, kFormPrefs, "DropoutColorRed", T::Int, 205, {}, kByte},
    SettingInfo{S::DropoutColorGreen, kFormPrefs, "DropoutColorGreen", T::Int, 255, {}, kByte},
    SettingInfo{S::DropoutColorBlue, kFormPrefs, "DropoutColorBlue", T::Int, 255, {}, kByte},
    SettingInfo{S::RegmarkColorRed, kFormPrefs, "RegmarkColorRed", T::Int, 0, {}, kByte},
    SettingInfo{S::RegmarkColorGreen, kFormPrefs, "RegmarkColorGreen", T::Int, 0, {}, kByte},
    SettingInfo{S::RegmarkColorBlue, kFormPrefs, "RegmarkColorBlue", T::Int, 0, {}, kByte},

    SettingInfo{S::Source, kScanPrefs, "Source", T::Text, 0, ""},
    SettingInfo{S::ShowScannerUI, kScanPrefs, "ShowScannerUI", T::Int, 0, {}},
    SettingInfo{S::ScannerResolution, kScanPrefs, "ScannerResolution", T::Int, 300, {}},
    SettingInfo{S::ScannerThreshold, kScanPrefs, "ScannerThreshold", T::Int, 128, {}, kByte},
    SettingInfo{S::ImageConvThreshold, kScanPrefs, "ImageConvThreshold", T::Int, 128, {}, kByte},
    SettingInfo{S::ImageDirectory, kScanPrefs, "ImageDirectory", T::Folder, 0, "Images"},
    SettingInfo{S::ShowImage, kScanPrefs, "ShowImage", T::Int, 0, {}},
    SettingInfo{S::AutoSaveImage, kScanPrefs, "AutoSaveImage", T::Int, 0, {}},
    SettingInfo{S::AutoCloseImage, kScanPrefs, "AutoCloseImage", T::Int, 0, {}},
    SettingInfo{S::AutoSaveToDB, kScanPrefs, "AutoSaveToDB", T::Int, 0, {}},
    SettingInfo{S::AutoCloseForm, kScanPrefs, "AutoCloseForm", T::Int, 0, {}},
    SettingInfo{S::ShowProcessWarnings, kScanPrefs, "ShowProcessWarnings", T::Int, 0, {}},
    SettingInfo{S::UseExtendedCharSet, kScanPrefs, "UseExtendedCharSet", T::Int, 0, {}},
    SettingInfo{S::UseStdrdFontsCharSet, kScanPrefs, "UseStdrdFontsCharSet", T::Int, 0, {}},
    SettingInfo{S::UseEngine, kScanPrefs, "Use Engine", T::Int, 7, {}},
    SettingInfo{S::UsePrimaryEngine, kScanPrefs, "Use Primary Engine", T::Int, 1, {}},
    SettingInfo{S::UseSecondaryEngine, kScanPrefs, "Use Secondary Engine", T::Int, 0, {}},
    SettingInfo{S::UseEngineValues, kScanPrefs, "Use Engine Values", T::Int, 0, {}},
    SettingInfo{S::GenScanReport, kScanPrefs, "GenScanReport", T::Int, 0, {}},
    SettingInfo{S::ReportDirectory, kScanPrefs, "ReportDirectory", T::Folder, 0, "Reports"},
    SettingInfo{S::ResultsDirectory, kScanPrefs, "ResultsDirectory", T::Folder, 0, "Analysis"},
    SettingInfo{S::ScannerOptions, kScanPrefs, "ScannerOptions", T::Text, 0, ""},
    SettingInfo{S::SourceDevice, kScanPrefs, "SourceDevice", T::Text, 0, ""},

    SettingInfo{S::ShowTutorialOnStart, "App Control Prefs", "ShowTutorialOnStart", T::Int, 1, {}},
    SettingInfo{S::WindowPos, "Application Prefs", "WindowPos", T::Text, 0, ""},
    SettingInfo{S::HideHelpMsg, "Calibration", "HideHelpMsg", T::Int, 0, {}},
    SettingInfo{S::ValueFontFace, "Form Value Font", "Current", T::Text, 0, "Quillet"},
    SettingInfo{S::RemoveCalibrationCard, "Remove Old Files", "Calibration Card", T::Int, 1, {}},
};

// Checked at compile time: each entry's id equals its index, so no setting up to the last entry is
// skipped, repeated or moved, and the table must end with RemoveCalibrationCard.
constexpr bool InEnumerationOrder()
{
    for (std::size_t i = 0; i < kSettings.size(); ++i)
        if (static_cast<std::size_t>(kSettings[i].id) != i)
            return false;
    return kSettings.back().id == Setting::RemoveCalibrationCard;
}
static_assert(InEnumerationOrder(), "the table lists every setting once, in the order of the enumeration");

bool IsInt(const SettingInfo& info) noexcept
{
    return info.type == SettingType::Int;
}

} // namespace

std::span<const SettingInfo> AllSettings() noexcept
{
    return kSettings;
}

const SettingInfo& InfoOf(Setting setting) noexcept
{
    // Direct indexing relies on the order the static_assert above enforces.
    return kSettings[static_cast<std::size_t>(setting)];
}

std::optional<Setting> FindSetting(std::string_view section, std::string_view key) noexcept
{
    // A linear search with exact, case-sensitive comparison of both strings; the first matching
    // entry wins.
    for (const SettingInfo& info : kSettings)
        if (info.section == section && info.key == key)
            return info.id;
    return std::nullopt;
}

int GetSettingInt(Setting setting)
{
    return GetSettingInt(setting, InfoOf(setting).intDefault);
}

int GetSettingInt(Setting setting, int readerDefault)
{
    const SettingInfo& info = InfoOf(setting);
    assert(IsInt(info) && "a text setting read as a number");
    // In release builds a type mismatch returns the caller's default without touching the profile.
    if (!IsInt(info))
        return readerDefault;
    const int value = GetProfileInt(info.section, info.key, readerDefault);
    // A ScannerThreshold stored as 300 lies outside 0-255 and reads as 128, just as when the key
    // is absent; readerDefault itself is not range-checked.
    if (info.range && (value < info.range->low || value > info.range->high))
        return readerDefault;
    return value;
}

bool WriteSettingInt(Setting setting, int value)
{
    const SettingInfo& info = InfoOf(setting);
    assert(IsInt(info) && "a number written to a text setting");
    // The value is stored as given; the range only applies when it is read back.
    return IsInt(info) && WriteProfileInt(info.section, info.key, value);
}

std::string DefaultSettingText(Setting setting)
{
    const SettingInfo& info = InfoOf(setting);
    // For ReportDirectory this turns "Reports" into the program folder followed by Reports,
    // spelled as an existing entry of any case.
    if (info.type == SettingType::Folder)
        return DefaultFolder(info.textDefault);
    return std::string(info.textDefault);
}

std::string GetSettingText(Setting setting)
{
    const SettingInfo& info = InfoOf(setting);
    assert(!IsInt(info) && "a number setting read as text");
    if (IsInt(info))
        return {};
    // The default folder is only worked out (and the program folder prepared)
    // when the profile lacks the value.
    if (!ProfileHasValue(info.section, info.key))
        return DefaultSettingText(setting);
    // Text settings are returned as stored, with no check of the value; only folders are
    // validated.
    if (info.type != SettingType::Folder)
        return GetProfileString(info.section, info.key);
    // An empty or relative folder would be taken from the folder the program
    // was started from; folders are full paths. One with a letter the
    // program's text cannot hold would read as another folder.
    const std::optional<std::string> folder = GetProfileStringExact(info.section, info.key);
    // The emptiness test runs first, so front() is never reached on an empty string. A value of "
    // " or "Reports" gives the default folder, while a value starting with '/' is kept as read.
    if (!folder || TrimWhiteSpace(*folder).empty() || folder->front() != '/')
        return DefaultSettingText(setting);
    return *folder;
}

bool WriteSettingText(Setting setting, std::string_view value)
{
    const SettingInfo& info = InfoOf(setting);
    assert(!IsInt(info) && "text written to a number setting");
    return !IsInt(info) && WriteProfileString(info.section, info.key, value);
}

bool HasSetting(Setting setting)
{
    const SettingInfo& info = InfoOf(setting);
    // True even for a stored value that GetSettingText or GetSettingInt would reject, such as a
    // relative folder or an out-of-range number.
    return ProfileHasValue(info.section, info.key);
}

void SaySettingsNotWritten(std::string_view then)
{
    // The then text is appended directly, so it supplies its own leading punctuation, as the
    // default ", so they stay as they were." does.
    ShowMessage("The settings could not be written" + std::string(then), MB_OK | MB_ICONEXCLAMATION);
}

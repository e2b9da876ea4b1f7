// The table of every setting of the program: its section and key in the
// settings profile, its type and its default. Every reader and writer goes
// through this table, so a key is spelled and defaulted in one place only.
//
// Values are read afresh at each use (a change made in the preferences takes
// effect at the next read); a read never creates a value. Folder settings
// default to a folder below the program folder (DefaultFolder) and hold a full
// folder path without a trailing separator; an empty (or blank) or relative
// folder value reads as the default, as does one holding a letter that has no
// cp1252 byte. Colours are three values, one per 8-bit component.
// Text values are cp1252 like all program text.
//
// An integer setting may have a range (the thresholds and the colour
// components, 0-255): a stored value
// outside it, which only a hand-edited or damaged profile holds, reads as an
// absent value does.
//
// Reading or writing a setting with the accessor of the other type is a
// programming error: it is caught by an assertion in debug builds, and
// otherwise reads the default (as the profile would) and writes nothing.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class Setting {
    // "Form Control Prefs"
    FormDirectory,
    DatabaseDirectory,
    DictionaryDirectory,
    TemplateDirectory,
    DropoutColorRed,
    DropoutColorGreen,
    DropoutColorBlue,
    RegmarkColorRed,
    RegmarkColorGreen,
    RegmarkColorBlue,
    // "Scan Control Prefs"
    Source,
    ShowScannerUI,
    ScannerResolution,
    ScannerThreshold,
    ImageConvThreshold,
    ImageDirectory,
    ShowImage,
    AutoSaveImage,
    AutoCloseImage,
    AutoSaveToDB,
    AutoCloseForm,
    ShowProcessWarnings,
    UseExtendedCharSet,
    UseStdrdFontsCharSet,
    UseEngine,
    UsePrimaryEngine,
    UseSecondaryEngine,
    UseEngineValues,
    GenScanReport,
    ReportDirectory,
    ResultsDirectory,
    ScannerOptions,
    SourceDevice,
    // "App Control Prefs"
    ShowTutorialOnStart,
    // "Application Prefs"
    WindowPos,
    // "Calibration"
    HideHelpMsg,
    // "Form Value Font"
    ValueFontFace,
    // "Remove Old Files"
    RemoveCalibrationCard,
};

enum class SettingType { Int, Text, Folder };

struct SettingRange {
    int low;
    int high;
};

struct SettingInfo {
    Setting id;
    std::string_view section;
    std::string_view key;
    SettingType type;
    int intDefault;                // Int settings
    std::string_view textDefault;  // Text settings; for Folder settings the folder below the program folder
    std::optional<SettingRange> range = std::nullopt; // Int settings: the values a reader takes
};

// Every setting, in the order of the enumeration.
std::span<const SettingInfo> AllSettings() noexcept;
const SettingInfo& InfoOf(Setting setting) noexcept;
// The setting kept under section and key (exact spelling), if any.
std::optional<Setting> FindSetting(std::string_view section, std::string_view key) noexcept;

// Integer settings. The second form is for the few readers that use a default
// of their own (the form document reads ShowProcessWarnings with 1; start-up
// probes "Use Engine" with -1); a value outside the setting's range reads as
// that default too.
int GetSettingInt(Setting setting);
int GetSettingInt(Setting setting, int readerDefault);
bool WriteSettingInt(Setting setting, int value);

// Text and folder settings; a folder's default is the program folder followed
// by its folder name.
std::string GetSettingText(Setting setting);
bool WriteSettingText(Setting setting, std::string_view value);
// The default as the table gives it (for a folder, the full default folder).
std::string DefaultSettingText(Setting setting);

// True when the profile holds the value.
bool HasSetting(Setting setting);

// Says through the message service that settings could not be written (their
// file on a full or read-only disk): "The settings could not be written",
// then what that leaves, by default that they stay as they were. A writer
// whose write failed says so with it, once for the writes of one action.
void SaySettingsNotWritten(std::string_view then = ", so they stay as they were.");

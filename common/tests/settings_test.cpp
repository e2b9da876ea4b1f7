/*
 * Checks the settings table against the documented list of sections, keys and defaults. Each entry
 * must be found by its exact names, read its default without creating a value, and read back a
 * written value both through the settings calls and straight from the profile. The other tests
 * show which stored values a read replaces with the default while leaving the profile untouched:
 * numbers outside a range or beyond the integers, empty or relative folders, and folders with
 * letters outside cp1252. The tests rely on the profile holding none of these values at the start,
 * as the first test checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "common/programfolder.h"
#include "common/settings.h"
#include "platform/services/profile.h"
#include "testsupport/testfolder.h"

namespace {

// Every value of the settings profile as the program's documentation lists it:
// section, key and default (a number, a text, or a folder below the program folder).
struct Folder {
    // Wrapping the name gives a folder default its own variant alternative. The expected text is
    // that name below the program folder, as HomeText forms it.
    const char* name;
};
struct Expected {
    const char* section;
    const char* key;
    // The alternative held decides which SettingType the test demands and which read and write
    // calls it uses.
    std::variant<int, const char*, Folder> byDefault;
};

// The second loop of the first test checks this list in the other direction too, so an entry added
// to the settings table must also be added here.
const Expected kExpected[] = {
    {"Form Control Prefs", "FormDirectory", Folder{"Forms"}},
    {"Form Control Prefs", "DatabaseDirectory", Folder{"Databases"}},
    {"Form Control Prefs", "DictionaryDirectory", Folder{"Dictionary"}},
    {"Form Control Prefs", "TemplateDirectory", Folder{"Templates"}},
    {"Form Control Prefs", "DropoutColorRed", 205},
    {"Form Control Prefs", "DropoutColorGreen", 255},
    {"Form Control Prefs", "DropoutColorBlue", 255},
    {"Form Control Prefs", "RegmarkColorRed", 0},
    {"Form Control Prefs", "RegmarkColorGreen", 0},
    {"Form Control Prefs", "RegmarkColorBlue", 0},
    {"Scan Control Prefs", "Source", ""},
    {"Scan Control Prefs", "ShowScannerUI", 0},
    {"Scan Control Prefs", "ScannerResolution", 300},
    {"Scan Control Prefs", "ScannerThreshold", 128},
    {"Scan Control Prefs", "ImageConvThreshold", 128},
    {"Scan Control Prefs", "ImageDirectory", Folder{"Images"}},
    {"Scan Control Prefs", "ShowImage", 0},
    {"Scan Control Prefs", "AutoSaveImage", 0},
    {"Scan Control Prefs", "AutoCloseImage", 0},
    {"Scan Control Prefs", "AutoSaveToDB", 0},
    {"Scan Control Prefs", "AutoCloseForm", 0},
    {"Scan Control Prefs", "ShowProcessWarnings", 0},
    {"Scan Control Prefs", "UseExtendedCharSet", 0},
    {"Scan Control Prefs", "UseStdrdFontsCharSet", 0},
    {"Scan Control Prefs", "Use Engine", 7},
    {"Scan Control Prefs", "Use Primary Engine", 1},
    {"Scan Control Prefs", "Use Secondary Engine", 0},
    {"Scan Control Prefs", "Use Engine Values", 0},
    {"Scan Control Prefs", "GenScanReport", 0},
    {"Scan Control Prefs", "ReportDirectory", Folder{"Reports"}},
    {"Scan Control Prefs", "ResultsDirectory", Folder{"Analysis"}},
    {"Scan Control Prefs", "ScannerOptions", ""},
    {"Scan Control Prefs", "SourceDevice", ""},
    {"App Control Prefs", "ShowTutorialOnStart", 1},
    {"Application Prefs", "WindowPos", ""},
    {"Calibration", "HideHelpMsg", 0},
    {"Form Value Font", "Current", "Quillet"},
    {"Remove Old Files", "Calibration Card", 1},
};

using Settings = ProgramFolderTest;

} // namespace

TEST_F(Settings, EveryValueReadsItsDefaultFromAnEmptyProfileAndIsWrittenUnderItsOwnKey)
{
    // Incremented before each use, so every unranged number and every text gets its own value
    // (1001, 1002, ...). Finding the value under this key therefore cannot come from an earlier
    // entry's write.
    int written = 1000;
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(std::string(e.section) + " / " + e.key);
        const std::optional<Setting> found = FindSetting(e.section, e.key);
        ASSERT_TRUE(found);
        const Setting s = *found;
        EXPECT_FALSE(HasSetting(s));

        if (const int* number = std::get_if<int>(&e.byDefault)) {
            EXPECT_EQ(InfoOf(s).type, SettingType::Int);
            EXPECT_EQ(GetSettingInt(s), *number);
            EXPECT_FALSE(HasSetting(s)) << "a read created the value";
            // A ranged setting is written one below its range's high end, which must read back
            // unchanged rather than as the default.
            const int value = InfoOf(s).range ? InfoOf(s).range->high - 1 : ++written;
            ASSERT_TRUE(WriteSettingInt(s, value));
            // The raw profile read with a -1 fallback proves the value went under exactly this
            // section and key.
            EXPECT_EQ(GetProfileInt(e.section, e.key, -1), value);
            EXPECT_EQ(GetSettingInt(s), value);
        } else {
            std::string byDefault;
            if (const Folder* folder = std::get_if<Folder>(&e.byDefault)) {
                EXPECT_EQ(InfoOf(s).type, SettingType::Folder);
                byDefault = HomeText(folder->name);
            } else {
                EXPECT_EQ(InfoOf(s).type, SettingType::Text);
                byDefault = std::get<const char*>(e.byDefault);
            }
            EXPECT_EQ(GetSettingText(s), byDefault);
            EXPECT_EQ(DefaultSettingText(s), byDefault);
            EXPECT_FALSE(HasSetting(s)) << "a read created the value";
            // The text starts with "/" so a folder setting takes it as a full path; relative
            // folders read as the default, as a later test shows. The 0xE9 byte checks that cp1252
            // text survives the round trip.
            const std::string value = "/srv/caf\xE9 " + std::to_string(++written); // cp1252 text
            ASSERT_TRUE(WriteSettingText(s, value));
            EXPECT_EQ(GetProfileString(e.section, e.key, "absent"), value);
            EXPECT_EQ(GetSettingText(s), value);
        }
        EXPECT_TRUE(HasSetting(s));
    }

    // The table holds no value besides these.
    for (const SettingInfo& info : AllSettings()) {
        bool listed = false;
        for (const Expected& e : kExpected)
            listed = listed || (info.section == e.section && info.key == e.key);
        EXPECT_TRUE(listed) << info.section << " / " << info.key;
        EXPECT_EQ(&InfoOf(info.id), &info);
    }
}

TEST_F(Settings, ReadersWithADefaultOfTheirOwnGetItOnlyWhileTheValueIsAbsent)
{
    // A caller's own default wins over the table's only while nothing is stored: UseEngine's table
    // default is 7, yet this read returns -1.
    EXPECT_EQ(GetSettingInt(Setting::ShowProcessWarnings, 1), 1);
    EXPECT_EQ(GetSettingInt(Setting::UseEngine, -1), -1);
    WriteSettingInt(Setting::ShowProcessWarnings, 0);
    EXPECT_EQ(GetSettingInt(Setting::ShowProcessWarnings, 1), 0);
    EXPECT_EQ(GetSettingInt(Setting::ShowProcessWarnings), 0);
}

TEST_F(Settings, AThresholdOrColourOutsideItsRangeReadsAsTheDefault)
{
    // A hand-edited or damaged profile may hold any number; the preferences
    // only ever write 0 to 255.
    const struct {
        int stored;
        int read;
    } cases[] = {{300, 128}, {256, 128}, {-1, 128}, {255, 255}, {0, 0}, {128, 128}, {17, 17}};
    for (const Setting s : {Setting::ImageConvThreshold, Setting::ScannerThreshold})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(InfoOf(s).key) + " = " + std::to_string(c.stored));
            ASSERT_TRUE(WriteSettingInt(s, c.stored));
            EXPECT_EQ(GetSettingInt(s), c.read);
            // The read replaces the value only in what it returns; the profile keeps the
            // out-of-range number.
            EXPECT_EQ(GetProfileInt(InfoOf(s).section, InfoOf(s).key, -7), c.stored) << "a read rewrote the value";
        }
    // A colour's component outside a byte would wrap into another colour (the
    // drop-out colour -1, 99999999, 2147483648 read as white).
    for (const Setting s : {Setting::DropoutColorRed, Setting::DropoutColorGreen, Setting::DropoutColorBlue,
                            Setting::RegmarkColorRed, Setting::RegmarkColorGreen, Setting::RegmarkColorBlue})
        for (const int stored : {-1, 256, 99999999, 17}) {
            SCOPED_TRACE(std::string(InfoOf(s).key) + " = " + std::to_string(stored));
            ASSERT_TRUE(WriteSettingInt(s, stored));
            // For example, DropoutColorRed stored as -1 reads as its table default 205.
            EXPECT_EQ(GetSettingInt(s), stored == 17 ? 17 : InfoOf(s).intDefault);
        }
    // A number beyond the integers never wraps into one that reads as valid.
    const struct {
        Setting setting;
        const char* stored;
        int read;
    } beyond[] = {{Setting::ImageConvThreshold, "4294967496", 128},
                  {Setting::ScannerThreshold, "-4294967096", 128},
                  {Setting::UseEngine, "4294967297", 7}};
    for (const auto& c : beyond) {
        SCOPED_TRACE(std::string(InfoOf(c.setting).key) + " = " + c.stored);
        ASSERT_TRUE(WriteProfileString(InfoOf(c.setting).section, InfoOf(c.setting).key, c.stored));
        EXPECT_EQ(GetSettingInt(c.setting), c.read);
    }
    // Settings without a range read whatever is stored.
    WriteSettingInt(Setting::ScannerResolution, 1200);
    EXPECT_EQ(GetSettingInt(Setting::ScannerResolution), 1200);
    WriteSettingInt(Setting::UseEngine, 3);
    EXPECT_EQ(GetSettingInt(Setting::UseEngine, -1), 3);
}

TEST_F(Settings, AnEmptyOrRelativeFolderReadsAsItsDefault)
{
    // An empty or relative folder (one edited by hand: the preferences take
    // full paths only, and "$HOME" is kept as written) would put databases,
    // reports and images into whatever folder the program was started from,
    // or into "/".
    for (const SettingInfo& info : AllSettings()) {
        if (info.type != SettingType::Folder)
            continue;
        // "$HOME/rp2" counts as relative because the text is kept as written and not expanded.
        // "~/x" is relative for the same reason.
        for (const char* blank : {"", " ", " \t ", "rp2", "$HOME/rp2", "./x", "~/x"}) {
            SCOPED_TRACE(std::string(info.key) + " = \"" + blank + "\"");
            ASSERT_TRUE(WriteSettingText(info.id, blank));
            // The value is stored yet reads as the default, so the substitution happens at read
            // time only.
            EXPECT_TRUE(HasSetting(info.id));
            EXPECT_EQ(GetSettingText(info.id), DefaultSettingText(info.id));
        }
    }
    // DatabaseFolder follows the setting: DatabaseDirectory last held "~/x", so it gives the
    // default folder.
    EXPECT_EQ(DatabaseFolder(), HomeText("Databases"));
    // An empty text is a value of its own: no scanner chosen yet.
    WriteSettingText(Setting::Source, "");
    EXPECT_EQ(GetSettingText(Setting::Source), "");
}

TEST_F(Settings, AFolderWithLettersTheProgramCannotKeepReadsAsItsDefault)
{
    // A hand-edited folder whose letters have no cp1252 byte would read with
    // "?" in their place: another folder, which jobs would make and write into.
    for (const SettingInfo& info : AllSettings()) {
        if (info.type != SettingType::Folder)
            continue;
        SCOPED_TRACE(info.key);
        // Each pass rewrites the whole profile file with only this one folder key, so earlier
        // passes leave nothing behind.
        WriteFile(m_tmp / "profile.conf", "[" + std::string(info.section) + "]\n" + std::string(info.key) +
                                              "=/srv/\xC5\x81\xC3\xB3" "d\xC5\xBA/reports\n");
        // Pointing the profile at the freshly written file is what makes this read see it.
        SetProfilePath(m_tmp / "profile.conf");
        EXPECT_TRUE(HasSetting(info.id));
        EXPECT_EQ(GetSettingText(info.id), DefaultSettingText(info.id));
    }
    // Letters of the code page read as they are.
    WriteFile(m_tmp / "profile.conf", "[Scan Control Prefs]\nReportDirectory=/srv/andr\xC3\xA9/reports\n");
    SetProfilePath(m_tmp / "profile.conf");
    // The file's UTF-8 letter reads back as the single cp1252 byte, as the expected text shows.
    EXPECT_EQ(GetSettingText(Setting::ReportDirectory), "/srv/andr\xE9/reports");
}

TEST_F(Settings, NamesMatchExactlyAndFoldersFollowTheSettings)
{
    // Lookup is case-sensitive and needs the right section, and the space inside "Use Engine" is
    // part of the key.
    EXPECT_FALSE(FindSetting("Scan Control Prefs", "use engine"));
    EXPECT_FALSE(FindSetting("Form Control Prefs", "Use Engine"));
    EXPECT_FALSE(FindSetting("Scan Control Prefs", "UseEngine"));

    // DictionaryFolder returns the stored value, while FormFolder, left unset, still gives its
    // default.
    WriteSettingText(Setting::DictionaryDirectory, "/srv/words");
    EXPECT_EQ(DictionaryFolder(), "/srv/words");
    EXPECT_EQ(FormFolder(), HomeText("Forms"));
}

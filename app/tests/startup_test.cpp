#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <optional>

#include <gtest/gtest.h>

#include "platform/services/profile.h"
#include "app/startup.h"
#include "testsupport/testfolder.h"

namespace fs = std::filesystem;

TEST(StartUp, EngineMaskMigration)
{
    const fs::path dir = fs::temp_directory_path() / "ordavo_engine_mask_test";
    constexpr const char* s = "Scan Control Prefs";
    struct Case {
        std::optional<int> primary, secondary, values, useEngine;
        std::optional<int> expected; // nullopt: still absent
    };
    const Case cases[] = {
        {{}, {}, {}, {}, 1},        // fresh profile
        {{}, 1, {}, {}, 7},         // primary defaults to 1
        {0, 1, 1, {}, 2},
        {1, 0, 1, {}, 2},
        {{}, {}, 3, {}, std::nullopt}, // unknown older value: nothing written
        {1, 1, {}, 4, 4},           // present: never rewritten
        {{}, {}, {}, 0, 0},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        SetProfilePath(dir / "Ordavo.conf");
        if (c.primary) WriteProfileInt(s, "Use Primary Engine", *c.primary);
        if (c.secondary) WriteProfileInt(s, "Use Secondary Engine", *c.secondary);
        if (c.values) WriteProfileInt(s, "Use Engine Values", *c.values);
        if (c.useEngine) WriteProfileInt(s, "Use Engine", *c.useEngine);
        MigrateEngineMask();
        for (int start = 0; start < 2; ++start) { // a second start changes nothing
            if (c.expected) {
                EXPECT_EQ(GetProfileInt(s, "Use Engine", -1), *c.expected);
            } else {
                EXPECT_FALSE(ProfileHasValue(s, "Use Engine"));
            }
            MigrateEngineMask();
        }
    }
    SetProfilePath({});
    fs::remove_all(dir);
}

TEST(StartUp, OldCalibrationFormsOfTheProgramFolderAreDeletedOnceOnly)
{
    const fs::path dir = fs::temp_directory_path() / "ordavo_calibration_test";
    fs::remove_all(dir);
    const fs::path home = dir / "home";
    const fs::path forms = dir / "my forms";
    fs::create_directories(home / "Forms");
    fs::create_directories(forms);
    auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    touch(home / "Forms" / "calibration card.CRF"); // names match in any case
    touch(home / "Forms" / "Survey.crf");
    touch(forms / "Calibration Card.crf"); // the user's own form folder
    fs::create_directories(home / "Own Forms");
    touch(home / "Own Forms" / "Calibration Card.crf");
    const char* oldHome = std::getenv("ORDAVO_HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("ORDAVO_HOME", home.c_str(), 1);
    SetProfilePath(dir / "Ordavo.conf");
    WriteProfileString("Form Control Prefs", "FormDirectory", forms.string());

    RemoveOldCalibrationForms();
    EXPECT_FALSE(fs::exists(home / "Forms" / "calibration card.CRF"));
    EXPECT_TRUE(fs::exists(forms / "Calibration Card.crf")); // not the program's: kept
    EXPECT_TRUE(fs::exists(home / "Forms" / "Survey.crf"));
    EXPECT_EQ(GetProfileInt("Remove Old Files", "Calibration Card", 1), 0);

    touch(home / "Forms" / "Calibration Card.crf"); // a later one is the user's and stays
    RemoveOldCalibrationForms();
    EXPECT_TRUE(fs::exists(home / "Forms" / "Calibration Card.crf"));

    // A form folder inside the program folder is the program's own.
    WriteProfileInt("Remove Old Files", "Calibration Card", 1);
    WriteProfileString("Form Control Prefs", "FormDirectory", (home / "Own Forms").string());
    RemoveOldCalibrationForms();
    EXPECT_FALSE(fs::exists(home / "Own Forms" / "Calibration Card.crf"));

    SetProfilePath({});
    if (oldHome)
        setenv("ORDAVO_HOME", savedHome.c_str(), 1);
    else
        unsetenv("ORDAVO_HOME");
    fs::remove_all(dir);
}

TEST(StartUp, OldCalibrationFormsStayWhileTheProfileCannotRecordTheirRemoval)
{
    // Deleting them is done once per profile: a profile that cannot keep the
    // mark (here: a file stands where its folder belongs) never deletes, or
    // each start would delete a form the user saved under that name since.
    TempFolder tmp;
    fs::create_directories(tmp / "home" / "Forms");
    WriteFile(tmp / "occupied", "a file where the profile's folder belongs");
    const fs::path card = tmp / "home" / "Forms" / "Calibration Card.crf";
    WriteFile(card, "the user's form");
    ScopedEnv home("ORDAVO_HOME", (tmp / "home").string());
    SetProfilePath(tmp / "occupied" / "Ordavo.conf");

    for (int start = 0; start < 2; ++start) {
        RemoveOldCalibrationForms();
        EXPECT_TRUE(fs::exists(card)) << "start " << start;
    }
    SetProfilePath({});
}

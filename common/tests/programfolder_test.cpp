#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/services/messagebox.h"
#include "common/programfolder.h"
#include "common/shippedfiles.h"
#include "testsupport/testfolder.h"

namespace fs = std::filesystem;

namespace {

// A small install seed: a file in a folder, an empty folder held by .keep,
// and a nested folder.
void MakeSeed(const fs::path& seed)
{
    WriteFile(seed / "Forms" / "Sample Form.crf", "shipped form");
    WriteFile(seed / "Databases" / ".keep", "");
    WriteFile(seed / "charSets" / "Secondary" / "digits.icr", "shipped set");
    WriteFile(seed / "Dictionary" / "words.txt", "shipped words");
}

// A version of a shipped file as a newer program brings it: new content with a
// later time, whatever the clock's step.
void Ship(const fs::path& file, const std::string& text)
{
    const bool had = fs::exists(file);
    const fs::file_time_type before = had ? fs::last_write_time(file) : fs::file_time_type();
    WriteFile(file, text);
    if (had)
        fs::last_write_time(file, std::max(fs::last_write_time(file), before + std::chrono::seconds(1)));
}

} // namespace

TEST(ProgramFolder, ComesFromOrdavoHomeAndIsSeeded)
{
    TempFolder tmp;
    MakeSeed(tmp / "seed");
    ScopedEnv home("ORDAVO_HOME", (tmp / "home/").string()); // trailing separator is dropped
    ScopedEnv data("ORDAVO_DATA_DIR", (tmp / "seed").string());

    EXPECT_EQ(GetProgramFolder(), (tmp / "home").string());
    EXPECT_EQ(ReadFile(tmp / "home/Forms/Sample Form.crf"), "shipped form");
    EXPECT_EQ(ReadFile(tmp / "home/charSets/Secondary/digits.icr"), "shipped set");
    EXPECT_TRUE(fs::is_directory(tmp / "home/Databases"));
    EXPECT_FALSE(fs::exists(tmp / "home/Databases/.keep"));
    EXPECT_EQ(DefaultFolder("\\Forms"), (tmp / "home/Forms").string());
}

TEST(ProgramFolder, ComesFromTheXdgDataFolderWithoutOrdavoHome)
{
    TempFolder tmp;
    ScopedEnv home("ORDAVO_HOME", std::nullopt);
    ScopedEnv data("ORDAVO_DATA_DIR", (tmp / "no seed").string());
    {
        ScopedEnv xdg("XDG_DATA_HOME", (tmp / "xdg").string());
        EXPECT_EQ(GetProgramFolder(), (tmp / "xdg/Ordavo").string());
        EXPECT_TRUE(fs::is_directory(tmp / "xdg/Ordavo"));
    }
    // An unset or relative XDG_DATA_HOME means ~/.local/share.
    ScopedEnv user("HOME", tmp.Path().string());
    for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>("rel/xdg")}) {
        ScopedEnv xdg("XDG_DATA_HOME", value);
        EXPECT_EQ(ProgramFolderLocation(), tmp / ".local/share/Ordavo");
    }
}

TEST(ProgramFolder, SeedingKeepsTheUsersOwnFilesAndMergesIntoFoldersOfAnyCase)
{
    TempFolder tmp;
    const fs::path seed = tmp / "seed";
    const fs::path home = tmp / "home";
    MakeSeed(seed);
    WriteFile(home / "forms" / "Sample Form.crf", "my own form"); // the user's, in another case
    WriteFile(home / "DICTIONARY" / "WORDS.TXT", "my own words");

    EXPECT_TRUE(SeedProgramFolder(home, seed).empty());
    EXPECT_EQ(ReadFile(home / "forms/Sample Form.crf"), "my own form");
    EXPECT_FALSE(fs::exists(home / "Forms")) << "a second forms folder was made";
    EXPECT_EQ(ReadFile(home / "DICTIONARY/WORDS.TXT"), "my own words");
    EXPECT_FALSE(fs::exists(home / "DICTIONARY/words.txt"));
    EXPECT_EQ(ReadFile(home / "charSets/Secondary/digits.icr"), "shipped set");

    // A file missing later comes back; the user's changes stay.
    WriteFile(home / "charSets/Secondary/digits.icr", "retrained");
    fs::remove(home / "forms/Sample Form.crf");
    EXPECT_TRUE(SeedProgramFolder(home, seed).empty());
    EXPECT_EQ(ReadFile(home / "forms/Sample Form.crf"), "shipped form");
    EXPECT_EQ(ReadFile(home / "charSets/Secondary/digits.icr"), "retrained");
}

TEST(ProgramFolder, ANewerShippedFileReplacesOnlyACopyThatStillHoldsAVersionTheProgramShipped)
{
    // Versions of one size, so that only the time tells them apart unread.
    const std::string v1 = "shipped page 1", v2 = "shipped page 2", v3 = "shipped page 3";
    const std::string v1Sha256 = "18f085332340da382e5979ba83955f4e2079ae524c9623bcd2a190c5eb426ab9";
    const std::string mine = "my own page";
    enum class Before {
        Missing,   // the folder lacks the file
        Seeded,    // seeded with v1, then left as it is or changed to held
        OldFolder, // made by a version that kept no record of what it copied: holds held
    };
    const struct {
        const char* what;
        Before before;
        std::optional<std::string> held; // the folder's copy before v2 ships (none: as seeded)
        bool v1Listed;                   // v1 in the list of earlier shipped versions
        std::string afterV2, afterV3;
        const char* at = "Tutorial/Guide.htm"; // where the folder holds it
    } cases[] = {
        {"a missing file is copied", Before::Missing, std::nullopt, false, v2, v3},
        {"an untouched copy follows each version", Before::Seeded, std::nullopt, false, v2, v3},
        {"an edited copy stays, also later", Before::Seeded, mine, false, mine, mine},
        {"an old folder's earlier version is replaced", Before::OldFolder, v1, true, v2, v3},
        {"... also in a folder of another case", Before::OldFolder, v1, true, v2, v3, "TUTORIAL/guide.htm"},
        {"an old folder's own file stays", Before::OldFolder, mine, true, mine, mine},
        {"an old folder's unlisted version stays", Before::OldFolder, v1, false, v1, v1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder tmp;
        const fs::path seed = tmp / "seed", home = tmp / "home", copy = home / c.at;
        Ship(seed / "Tutorial/Guide.htm", v1);
        if (c.v1Listed)
            WriteFile(seed / ".earlier-versions", "0000  Tutorial/Other.htm\n" + v1Sha256 + "  Tutorial/Guide.htm\n");
        if (c.before == Before::Seeded) {
            ASSERT_TRUE(SeedProgramFolder(home, seed).empty());
            ASSERT_EQ(ReadFile(copy), v1);
        }
        if (c.held)
            WriteFile(copy, *c.held);

        Ship(seed / "Tutorial/Guide.htm", v2);
        EXPECT_TRUE(SeedProgramFolder(home, seed).empty());
        EXPECT_EQ(ReadFile(copy), c.afterV2);
        EXPECT_TRUE(SeedProgramFolder(home, seed).empty()); // a start with nothing new
        EXPECT_EQ(ReadFile(copy), c.afterV2);
        Ship(seed / "Tutorial/Guide.htm", v3);
        EXPECT_TRUE(SeedProgramFolder(home, seed).empty());
        EXPECT_EQ(ReadFile(copy), c.afterV3);

        EXPECT_EQ(std::distance(fs::directory_iterator(copy.parent_path()), fs::directory_iterator()), 1)
            << "a second copy or a temporary file was left";
        EXPECT_FALSE(fs::exists(home / ".earlier-versions")) << "the list was copied as a program file";
    }
}

TEST(ProgramFolder, ARecordOfShippedFilesThatCannotBeReadKeepsEveryFileAndIsReported)
{
    TempFolder tmp;
    const fs::path seed = tmp / "seed", home = tmp / "home";
    Ship(seed / "Tutorial/Guide.htm", "shipped page 1");
    ASSERT_TRUE(SeedProgramFolder(home, seed).empty());
    // The record is gone and a folder stands in its place, so it can be
    // neither read nor written: what was shipped before is unknown.
    fs::remove(home / ".shipped");
    fs::create_directories(home / ".shipped/in the way");

    Ship(seed / "Tutorial/Guide.htm", "shipped page 2");
    const std::vector<std::string> problems = SeedProgramFolder(home, seed);
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find(".shipped"), std::string::npos) << problems.front();
    EXPECT_EQ(ReadFile(home / "Tutorial/Guide.htm"), "shipped page 1");
    EXPECT_TRUE(fs::exists(home / ".shipped/in the way"));
}

TEST(ProgramFolder, ACopyCutShortLeavesNothingAndTheNextSeedingCompletesIt)
{
    TempFolder tmp;
    const std::string shipped(1 << 20, 'x');
    WriteFile(tmp / "seed/charSets/big.icd", shipped);
    fs::create_directories(tmp / "home/charSets");

    // The first start runs out of room part way through the file (here: the
    // file-size limit; a full disk or a kill cut it the same way).
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{100 * 1024, 100 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(SeedProgramFolder(tmp / "home", tmp / "seed").empty() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cut copy was not reported";
    EXPECT_TRUE(fs::is_empty(tmp / "home/charSets")) << "a cut file or a temporary one was left";

    EXPECT_TRUE(SeedProgramFolder(tmp / "home", tmp / "seed").empty());
    const std::string copy = ReadFile(tmp / "home/charSets/big.icd");
    EXPECT_TRUE(copy == shipped) << "the copy holds " << copy.size() << " of " << shipped.size() << " bytes";
}

TEST(ProgramFolder, AProgramFolderInsideItsSeedIsNotCopiedIntoItself)
{
    TempFolder tmp;
    MakeSeed(tmp.Path());
    EXPECT_TRUE(SeedProgramFolder(tmp / "home", tmp.Path()).empty());
    EXPECT_EQ(ReadFile(tmp / "home/Forms/Sample Form.crf"), "shipped form");
    EXPECT_FALSE(fs::exists(tmp / "home/home"));
}

TEST(ProgramFolder, FilesCopiedFromAReadOnlySeedAreWritable)
{
    TempFolder tmp;
    MakeSeed(tmp / "seed");
    fs::permissions(tmp / "seed/Forms/Sample Form.crf", fs::perms::owner_read | fs::perms::group_read);
    ASSERT_TRUE(SeedProgramFolder(tmp / "home", tmp / "seed").empty());
    const fs::perms perms = fs::status(tmp / "home/Forms/Sample Form.crf").permissions();
    EXPECT_NE(perms & fs::perms::owner_write, fs::perms::none);
}

TEST(ProgramFolder, AFolderThatCannotBeMadeIsReportedOnce)
{
    TempFolder tmp;
    WriteFile(tmp / "occupied", "a file where the folder should be");
    ScopedEnv home("ORDAVO_HOME", (tmp / "occupied").string());
    MessageRecorder recorder;
    EXPECT_EQ(GetProgramFolder(), (tmp / "occupied").string());
    GetProgramFolder();
    ASSERT_EQ(recorder.Texts().size(), 1u);
    EXPECT_NE(recorder.Texts()[0].find("Unable to prepare the program folder"), std::string::npos);
}

TEST(ProgramFolder, AFolderNameOutsideTheProgramsCharacterSetIsNeverUsedUnderAnotherName)
{
    // Paths travel as text that cannot hold these letters: the folder would
    // be looked for, and made, under a name of question marks. The standard
    // folder stands in when it can be named; else start-up is refused.
    const std::string japan = "\xE6\x97\xA5\xE6\x9C\xAC", china = "\xE4\xB8\xAD\xE5\x9B\xBD";
    const struct {
        std::optional<std::string> home; // ORDAVO_HOME below the test folder
        std::string data;                // XDG_DATA_HOME below the test folder
        std::optional<std::string> used; // the program folder; none: start-up is refused
    } cases[] = {
        {japan, "xdg", "xdg/Ordavo"},
        {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "xdg", "xdg/Ordavo"}, // Cyrillic
        {japan, china, std::nullopt},
        {std::nullopt, china, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.value_or("no ORDAVO_HOME") + ", " + c.data);
        TempFolder tmp;
        ScopedEnv home("ORDAVO_HOME", c.home ? std::optional((tmp / *c.home).string()) : std::nullopt);
        ScopedEnv xdg("XDG_DATA_HOME", (tmp / c.data).string());
        ScopedEnv data("ORDAVO_DATA_DIR", (tmp / "no seed").string());
        MessageRecorder recorder;

        ASSERT_EQ(ProgramFolderUsable(), c.used.has_value());
        ASSERT_EQ(recorder.Texts().size(), 1u);
        EXPECT_NE(recorder.Texts()[0].find("characters the program cannot keep"), std::string::npos);
        if (c.used) {
            EXPECT_EQ(ProgramFolderPath(), tmp / *c.used);
            EXPECT_NE(recorder.Texts()[0].find((tmp / *c.used).string() + " is used instead"), std::string::npos)
                << recorder.Texts()[0];
            const std::string reports = DefaultFolder("Reports");
            EXPECT_EQ(reports, (tmp / *c.used / "Reports").string());
            fs::create_directories(PathFromText(reports)); // as the scan report does
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tmp.Path()))
            EXPECT_EQ(entry.path().filename().string().find('?'), std::string::npos) << entry.path();
        EXPECT_EQ(recorder.Texts().size(), 1u) << "said once";
    }
}

TEST(ProgramFolder, ShippedSkeletonHoldsTheProgramsFolders)
{
    TempFolder tmp;
    ScopedEnv data("ORDAVO_DATA_DIR", std::nullopt);
    ASSERT_TRUE(SeedProgramFolder(tmp.Path(), ProgramDataSource()).empty());
    for (const char* folder : {"Forms", "Databases", "Dictionary", "Templates", "Images", "Reports", "Analysis",
                               "charSets/Secondary", "charSets/Tertiary", "Training Files/SecondEngine",
                               "Training Files/ThirdEngine", "Tutorial", "Plotlet/PlotletImages"})
        EXPECT_TRUE(fs::is_directory(tmp / folder)) << folder;
    EXPECT_FALSE(fs::exists(tmp / "Forms/.keep"));
    EXPECT_FALSE(fs::exists(tmp / ".earlier-versions"));
}

// A folder seeded before folders kept a record of what they were given knows
// a shipped copy only through the list beside the data, so the list must hold
// every version shipped, the present one included (tools/earlier-versions.sh
// writes it).
TEST(ProgramFolder, TheListOfShippedVersionsHoldsEveryFileAsShippedNow)
{
    ScopedEnv data("ORDAVO_DATA_DIR", std::nullopt);
    const fs::path source = ProgramDataSource();
    EarlierVersions listed;
    const std::error_code unread = listed.Load(source / kEarlierVersionsName);
    ASSERT_FALSE(unread.value()) << unread.message();
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name == ".keep" || name == kEarlierVersionsName)
            continue;
        std::error_code ec;
        const std::optional<std::string> sha = Sha256OfFile(entry.path(), ec);
        ASSERT_TRUE(sha) << entry.path() << ": " << ec.message();
        const std::string relative = entry.path().lexically_relative(source).generic_string();
        EXPECT_TRUE(listed.Holds(relative, *sha)) << relative << " is not listed as shipped now";
    }
}

TEST(ResolveNoCase, FindsExistingEntriesOfAnyCaseAndPrefersTheExactSpelling)
{
    TempFolder tmp;
    fs::create_directories(tmp / "training files/secondengine");
    fs::create_directories(tmp / "Databases");
    fs::create_directories(tmp / "forms");
    fs::create_directories(tmp / "Forms");
    fs::create_directories(tmp / "charSets");
    fs::create_directories(tmp / "CHARSETS");
    fs::create_directories(tmp / "R\xC3\x89PERTOIRE"); // UTF-8 on disk, cp1252 in the program

    struct Case {
        const char* relative;
        const char* expected;
    };
    const Case cases[] = {
        {"\\Training Files\\SecondEngine\\", "training files/secondengine"},
        {"databases", "Databases"},
        {"\\Databases", "Databases"},
        {"forms", "forms"},
        {"Forms", "Forms"},
        {"FORMS", "Forms"},        // first in byte order among the case variants
        {"Charsets", "CHARSETS"},
        {"r\xE9pertoire", "R\xC3\x89PERTOIRE"}, // cp1252 e-acute matches upper-case E-acute
        {"Reports\\Old", "Reports/Old"}, // missing: taken as spelled
        {"training files/Missing/Deeper", "training files/Missing/Deeper"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveNoCase(tmp.Path(), c.relative), tmp / c.expected) << c.relative;
}

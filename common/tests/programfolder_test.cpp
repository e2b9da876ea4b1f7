#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/services/messagebox.h"
#include "common/programfolder.h"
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

TEST(ProgramFolder, SeedingNeverOverwritesAndMergesIntoFoldersOfAnyCase)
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

TEST(ProgramFolder, AFolderNameOutsideTheProgramsCharacterSetIsReported)
{
    TempFolder tmp;
    ScopedEnv home("ORDAVO_HOME", (tmp / "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD").string()); // Cyrillic
    ScopedEnv data("ORDAVO_DATA_DIR", (tmp / "no seed").string());
    MessageRecorder recorder;
    GetProgramFolder();
    ASSERT_EQ(recorder.Texts().size(), 1u);
    EXPECT_NE(recorder.Texts()[0].find("characters the program cannot keep"), std::string::npos);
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

#include <gtest/gtest.h>

#include <utility>

#include "platform/services/messagebox.h"
#include "platform/services/profile.h"
#include "common/files.h"
#include "common/programfolder.h"
#include "testsupport/testfolder.h"

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

using FolderTest = ProgramFolderTest;

TEST_F(FolderTest, FolderSettingsFallBackToTheirDefaultFolders)
{
    fs::create_directories(Home("databases"));
    EXPECT_EQ(FormFolder(), HomeText("Forms"));
    EXPECT_EQ(DatabaseFolder(), HomeText("databases")); // the existing spelling wins
    EXPECT_EQ(DictionaryFolder(), HomeText("Dictionary"));

    WriteProfileString("Form Control Prefs", "FormDirectory", "/srv/forms");
    EXPECT_EQ(FormFolder(), "/srv/forms");
}

TEST_F(FolderTest, ListingsMatchTheExtensionInAnyCaseSortedByName)
{
    WriteFile(Home("Forms/b.crf"), "");
    WriteFile(Home("Forms/A Form.CRF"), "");
    WriteFile(Home("Forms/c.crf.bak"), "");
    WriteFile(Home("Forms/notes.txt"), "");
    fs::create_directories(Home("Forms/folder.crf"));
    EXPECT_EQ(ListFormFiles(true), (Strings{HomeText("Forms/A Form.CRF"), HomeText("Forms/b.crf")}));
    EXPECT_TRUE(m_messages.Texts().empty());
    // A listed form is found by its title, its file spelled as it is.
    for (const auto& [title, name] : {std::pair{"A Form", "A Form.CRF"}, std::pair{"b", "b.crf"},
                                      std::pair{"a form", "a form.crf"}, std::pair{"c.crf", "c.crf.crf"},
                                      std::pair{"folder", "folder.crf"}, std::pair{"missing", "missing.crf"}})
        EXPECT_EQ(FormFileName(title), name) << title;
    WriteFile(Home("Forms/b.CRF"), "");
    EXPECT_EQ(FormFileName("b"), "b.crf") << "the usual spelling first";

    WriteFile(Home("Dictionary/names.txt"), "");
    EXPECT_EQ(ListDictionaryFiles(true), (Strings{"None", HomeText("Dictionary/names.txt")}));
    WriteFile(Home("Databases/a.mdb"), "");
    EXPECT_EQ(ListDatabaseFiles(true), (Strings{HomeText("Databases/a.mdb")}));
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(FolderTest, EmptyListingsReportOnlyWhenAsked)
{
    fs::create_directories(Home("Dictionary"));
    EXPECT_TRUE(ListFormFiles(false).empty());
    EXPECT_EQ(ListDictionaryFiles(false), Strings{"None"});
    EXPECT_TRUE(ListDatabaseFiles(false).empty());
    EXPECT_TRUE(m_messages.Texts().empty());

    WriteProfileString("Form Control Prefs", "DatabaseDirectory", "/nowhere/db");
    EXPECT_TRUE(ListFormFiles(true).empty());
    EXPECT_EQ(ListDictionaryFiles(true), Strings{"None"});
    EXPECT_TRUE(ListDatabaseFiles(true).empty());
    EXPECT_EQ(m_messages.Texts(),
              (Strings{"Unable to find any valid form files", "Unable to find any valid dictionary files",
                       "Unable to find any valid database files in:\n/nowhere/db\nor\n" + HomeText("Databases")}));
}

TEST_F(FolderTest, MoveFolderFilesMovesMatchesAndNeverReplacesAFile)
{
    WriteFile(Home("old/one.crf"), "one");
    WriteFile(Home("old/Two Words.CRF"), "two");
    WriteFile(Home("old/keep.txt"), "not a form");
    WriteFile(Home("old/taken.crf"), "moving");
    WriteFile(Home("new/TAKEN.crf"), "already there");

    EXPECT_TRUE(MoveFolderFiles(HomeText("old") + "/", HomeText("new") + "//", ".crf", true));
    EXPECT_EQ(ReadFile(Home("new/one.crf")), "one");
    EXPECT_EQ(ReadFile(Home("new/Two Words.crf")), "two"); // named with the extension as given
    EXPECT_EQ(ReadFile(Home("new/TAKEN.crf")), "already there");
    EXPECT_EQ(ReadFile(Home("old/taken.crf")), "moving");
    EXPECT_TRUE(fs::exists(Home("old/keep.txt")));
    EXPECT_FALSE(fs::exists(Home("old/one.crf")));
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0], "Unable to move file" + HomeText("old/taken.crf") + "\nto\n" +
                                         HomeText("new/taken.crf") +
                                         "\n\nFile may be in use? Please manually move it using Windows Explorer.");
    EXPECT_EQ(m_messages.Messages()[0].type, MB_OK | MB_ICONEXCLAMATION);
}

TEST_F(FolderTest, MoveFolderFilesEdgeCases)
{
    WriteFile(Home("old/a.crf"), "a");
    // No match: false, nothing reported.
    EXPECT_FALSE(MoveFolderFiles(HomeText("old"), HomeText("new"), ".fit", true));
    // The same folder twice moves nothing and loses nothing.
    EXPECT_TRUE(MoveFolderFiles(HomeText("old"), HomeText("old") + "/", ".crf", true));
    EXPECT_EQ(ReadFile(Home("old/a.crf")), "a");
    // A missing target folder: the file stays, silently without showErrors.
    EXPECT_TRUE(MoveFolderFiles(HomeText("old"), HomeText("missing"), ".crf", false));
    EXPECT_EQ(ReadFile(Home("old/a.crf")), "a");
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST(PathInFolder, NamesFromOutsideStayInsideTheirFolder)
{
    TempFolder tmp;
    const auto folder = tmp / "Templates";
    std::filesystem::create_directories(folder / "Address");
    std::filesystem::create_directories(tmp / "elsewhere");
    std::filesystem::create_directory_symlink(tmp / "elsewhere", folder / "Link");
    const struct {
        const char* name;
        bool inside;
    } cases[] = {
        {"Name.fit", true},
        {"Address\\Street.fit", true},
        {"Address/Street.fit", true},
        {"Caf\xE9.fit", true},
        {"..\\secret.fit", false},
        {"Address\\..\\..\\secret.fit", false},
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"Link\\x.fit", false},
        {".", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto path = PathInFolder(folder, c.name);
        EXPECT_EQ(path.has_value(), c.inside) << c.name;
        if (path) {
            EXPECT_TRUE(IsInsideFolder(folder, *path)) << c.name;
        }
    }
    EXPECT_FALSE(IsInsideFolder(folder, folder));
    EXPECT_FALSE(IsInsideFolder(folder, tmp / "Templates2" / "x"));
    EXPECT_TRUE(IsInsideFolder(folder / "", folder / "x"));
}

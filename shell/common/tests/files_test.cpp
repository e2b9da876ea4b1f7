/*
 * Tests for the folder settings, file listings, file moving and form catalogue functions, each run
 * against a fresh temporary program folder. FolderTest points the home and seed environment
 * variables and the profile into that folder. It also records every message shown, so a test can
 * check both results and exact texts. CatalogueTest adds three form files and installs FakeProbe,
 * which answers form reads from a map keyed by file name, so the catalogue functions never read a
 * real form.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/services/messagebox.h"
#include "platform/services/profile.h"
#include "shell/common/files.h"
#include "shell/common/formcatalogue.h"
#include "shell/common/programfolder.h"
#include "testfolder.h"

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

namespace {

// A program folder of its own with an empty seed and a private profile.
class FolderTest : public testing::Test {
protected:
    // m_home and m_data are initialized from m_tmp's path. This works because m_tmp is declared
    // first and so is built first.
    FolderTest()
        : m_home("ORDAVO_HOME", (m_tmp / "home").string()), m_data("ORDAVO_DATA_DIR", (m_tmp / "seed").string())
    {
        SetProfilePath(m_tmp / "profile.conf");
    }
    // Clears the profile path set in the constructor.
    ~FolderTest() override { SetProfilePath({}); }

    // Paths under the home folder; HomeText gives their string form, which is how the functions
    // under test return them.
    fs::path Home(const char* relative = "") const { return m_tmp / "home" / relative; }
    std::string HomeText(const char* relative) const { return Home(relative).string(); }

    TempFolder m_tmp;
    ScopedEnv m_home;
    ScopedEnv m_data;
    MessageRecorder m_messages;
};

} // namespace

TEST_F(FolderTest, FolderSettingsFallBackToTheirDefaultFolders)
{
    fs::create_directories(Home("databases"));
    EXPECT_EQ(FormFolder(), HomeText("Forms"));
    // The folder already exists as "databases", so that spelling is returned instead of
    // "Databases".
    EXPECT_EQ(DatabaseFolder(), HomeText("databases")); // the existing spelling wins
    EXPECT_EQ(DictionaryFolder(), HomeText("Dictionary"));

    // A profile setting replaces the default folder.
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
    // Only regular files ending in the extension, in any case, are listed. "c.crf.bak",
    // "notes.txt" and the folder "folder.crf" are left out, and "A Form.CRF" sorts before "b.crf".
    EXPECT_EQ(ListFormFiles(true), (Strings{HomeText("Forms/A Form.CRF"), HomeText("Forms/b.crf")}));
    EXPECT_TRUE(m_messages.Texts().empty());

    WriteFile(Home("Dictionary/names.txt"), "");
    // The dictionary listing begins with "None" ahead of the files.
    EXPECT_EQ(ListDictionaryFiles(true), (Strings{"None", HomeText("Dictionary/names.txt")}));
    WriteFile(Home("Databases/a.mdb"), "");
    EXPECT_EQ(ListDatabaseFiles(true), (Strings{HomeText("Databases/a.mdb")}));
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(FolderTest, EmptyListingsReportOnlyWhenAsked)
{
    fs::create_directories(Home("Dictionary"));
    EXPECT_TRUE(ListFormFiles(false).empty());
    // The "None" entry is present even when the folder is empty.
    EXPECT_EQ(ListDictionaryFiles(false), Strings{"None"});
    EXPECT_TRUE(ListDatabaseFiles(false).empty());
    EXPECT_TRUE(m_messages.Texts().empty());

    WriteProfileString("Form Control Prefs", "DatabaseDirectory", "/nowhere/db");
    EXPECT_TRUE(ListFormFiles(true).empty());
    EXPECT_EQ(ListDictionaryFiles(true), Strings{"None"});
    EXPECT_TRUE(ListDatabaseFiles(true).empty());
    // With the argument true, each empty listing reports once. The database message names both the
    // configured folder and the default one.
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

    // Trailing slashes on either folder are accepted.
    EXPECT_TRUE(MoveFolderFiles(HomeText("old") + "/", HomeText("new") + "//", ".crf", true));
    EXPECT_EQ(ReadFile(Home("new/one.crf")), "one");
    EXPECT_EQ(ReadFile(Home("new/Two Words.crf")), "two"); // named with the extension as given
    // The target's "TAKEN.crf" counts as taken even though the case differs. So "taken.crf" stays
    // in the old folder and one message is shown, while the call still returns true.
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

namespace {

class FakeProbe : public FormProbe {
public:
    // Forms are keyed by file name; withValidation decides whether the "FormValidation" type
    // exists.
    FakeProbe(std::map<std::string, FormFacts> forms, bool withValidation = true)
        : m_forms(std::move(forms)), m_withValidation(withValidation)
    {
    }
    bool HasDocumentType(std::string_view typeName) const override
    {
        return typeName == "Form" || (m_withValidation && typeName == "FormValidation");
    }
    std::optional<FormFacts> ReadForm(std::string_view, const std::string& path) override
    {
        // Lookup uses the file name alone, so "broken.crf", which is absent from the map, reads as
        // nullopt.
        const auto it = m_forms.find(fs::path(path).filename().string());
        if (it == m_forms.end())
            return std::nullopt;
        return it->second;
    }

private:
    std::map<std::string, FormFacts> m_forms;
    bool m_withValidation;
};

class CatalogueTest : public FolderTest {
protected:
    // Three form files exist before any test, but only two of them are known to the probe.
    CatalogueTest()
    {
        WriteFile(Home("Forms/Tax Return.crf"), "");
        WriteFile(Home("Forms/broken.crf"), "");
        WriteFile(Home("Forms/Survey.crf"), "");
    }
    // Removes the installed probe so the next test starts without one.
    ~CatalogueTest() override { SetFormProbe(nullptr); }

    void UseForms(bool withValidation = true, const std::string& surveyPassword = "")
    {
        // Tax Return has id "0042" and database "TaxDb"; Survey has "0007", "SurveyDb" and the
        // given password.
        SetFormProbe(std::make_unique<FakeProbe>(
            std::map<std::string, FormFacts>{{"Tax Return.crf", {"0042", "TaxDb", ""}},
                                             {"Survey.crf", {"0007", "SurveyDb", surveyPassword}}},
            withValidation));
    }
};

} // namespace

TEST_F(CatalogueTest, CataloguesListEveryReadableFormAndReportTheOthers)
{
    UseForms();
    // Ids come back sorted, and the unreadable form adds none.
    EXPECT_EQ(ListFormIds(), (Strings{"0007", "0042"}));
    // Pairs of title and value, sorted by title.
    EXPECT_EQ(GetFormIdCatalogue(), (Strings{"Survey", "0007", "Tax Return", "0042"}));
    EXPECT_EQ(GetFormDatabaseCatalogue(), (Strings{"Survey", "SurveyDb", "Tax Return", "TaxDb"}));
    // Each of the three calls reports the unreadable form once.
    EXPECT_EQ(m_messages.Texts(), Strings(3, "Can't open document: " + HomeText("Forms/broken.crf")));
}

TEST_F(CatalogueTest, WithoutTheDocumentTypeThereIsNoCatalogue)
{
    // No probe is installed here, so each of the four calls reports the missing template.
    EXPECT_EQ(ListFormIds(), std::nullopt);
    EXPECT_EQ(GetFormIdCatalogue(), std::nullopt);
    EXPECT_EQ(GetFormDatabaseCatalogue(), std::nullopt);
    EXPECT_TRUE(AnyFormHasDatabasePassword()); // ask for a password rather than skip it
    EXPECT_EQ(m_messages.Texts(), Strings(4, "ERROR: Unable to locate document template!"));

    UseForms(false);
    m_messages.Clear();
    // With a probe lacking "FormValidation", the password check still reports the missing template
    // and answers true.
    EXPECT_TRUE(AnyFormHasDatabasePassword());
    EXPECT_EQ(m_messages.Texts(), Strings{"ERROR: Unable to locate document template!"});
}

TEST_F(CatalogueTest, AnyFormHasDatabasePassword)
{
    // Only Survey can carry a password, and an empty one counts as none.
    UseForms(true, "");
    EXPECT_FALSE(AnyFormHasDatabasePassword());
    UseForms(true, "secret");
    EXPECT_TRUE(AnyFormHasDatabasePassword());
}

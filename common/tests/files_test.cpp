#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/services/messagebox.h"
#include "platform/services/profile.h"
#include "common/files.h"
#include "common/programfolder.h"
#include "testsupport/filesizelimit.h"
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
    WriteFile(Home("Forms/Caf\xC3\xA9.crf"), "");
    WriteFile(Home("Forms/b\xD0\x96.crf"), ""); // no cp1252 name to list it by
    WriteFile(Home("Forms/.crf"), "");           // no title
    fs::create_directories(Home("Forms/folder.crf"));
    EXPECT_EQ(ListFormFiles(true),
              (Strings{HomeText("Forms/A Form.CRF"), HomeText("Forms/b.crf"), HomeText("Forms/Caf\xE9.crf")}));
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

TEST_F(FolderTest, MoveFolderFilesTogetherMovesTheMatchesOfEachKind)
{
    WriteFile(Home("old/one.crf"), "one");
    WriteFile(Home("old/Two Words.CRF"), "two");
    WriteFile(Home("old/page.fim"), "page");
    WriteFile(Home("old/keep.txt"), "not a form");
    const std::string lodz = "\xC5\x81\xC3\xB3" "d\xC5\xBA"; // no cp1252 name: moved as spelled
    WriteFile(Home("old") / (lodz + ".CRF"), "lodz");
    // Names that differ only in letters cp1252 lacks are two names, also
    // where one of them is already in the new folder.
    const std::string sodz = "\xC5\x9A\xC3\xB3" "d\xC5\xBA", zodz = "\xC5\xBB\xC3\xB3" "d\xC5\xBA";
    WriteFile(Home("old") / (sodz + ".crf"), "sodz");
    WriteFile(Home("new") / (zodz + ".crf"), "zodz");
    const std::vector<const char*> kinds{".crf", ".fim"};

    EXPECT_TRUE(MoveFolderFilesTogether(HomeText("old") + "/", HomeText("new") + "//", kinds, true));
    EXPECT_EQ(ReadFile(Home("new/one.crf")), "one");
    EXPECT_EQ(ReadFile(Home("new/Two Words.crf")), "two"); // named with the extension as given
    EXPECT_EQ(ReadFile(Home("new") / (lodz + ".crf")), "lodz");
    EXPECT_EQ(ReadFile(Home("new") / (sodz + ".crf")), "sodz");
    EXPECT_EQ(ReadFile(Home("new") / (zodz + ".crf")), "zodz");
    EXPECT_EQ(std::distance(fs::directory_iterator(Home("old")), {}), 1) << "only keep.txt stays";
    EXPECT_EQ(ReadFile(Home("new/page.fim")), "page");
    EXPECT_TRUE(fs::exists(Home("old/keep.txt")));
    EXPECT_FALSE(fs::exists(Home("old/one.crf")));
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(FolderTest, MoveFolderFilesTogetherEdgeCases)
{
    WriteFile(Home("old/a.crf"), "a");
    const std::vector<const char*> forms{".crf"};
    const std::vector<const char*> templates{".fit"};
    // No match: nothing to move, nothing reported.
    EXPECT_TRUE(MoveFolderFilesTogether(HomeText("old"), HomeText("new"), templates, true));
    // The same folder twice moves nothing and loses nothing.
    EXPECT_TRUE(MoveFolderFilesTogether(HomeText("old"), HomeText("old") + "/", forms, true));
    EXPECT_EQ(ReadFile(Home("old/a.crf")), "a");
    // A missing target folder: the file stays, silently without showErrors.
    EXPECT_FALSE(MoveFolderFilesTogether(HomeText("old"), HomeText("missing"), forms, false));
    EXPECT_EQ(ReadFile(Home("old/a.crf")), "a");
    EXPECT_TRUE(m_messages.Texts().empty());
}

TEST_F(FolderTest, MoveFolderFilesTogetherMovesEveryFileOrNone)
{
    struct Case {
        const char* what;
        Strings files;           // in the old folder
        const char* inTheWay;    // an entry already in the new folder, if any
        bool newIsAFile = false; // a file stands where the new folder belongs
        bool deepNew = false;    // the new folder's path leaves room for short names only
    };
    const Case cases[] = {
        {"a name taken in another case", {"a.htm", "b.html"}, "B.HTML"},
        {"a folder of the new name", {"a.htm", "b.html"}, "b.html/"},
        {"two files of one new name", {"a.htm", "A.HTM"}, nullptr},
        {"the new folder is a file", {"a.htm"}, nullptr, true},
        // Passes the checks, then cannot be moved (its new path is too long):
        // the file moved before it goes back.
        {"a move failing part-way", {"a.htm", "b" + std::string(200, 'x') + ".htm"}, nullptr, false, true},
    };
    const std::vector<const char*> kinds{".htm", ".html"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string from = HomeText(("old" + std::to_string(n)).c_str());
        std::string to = HomeText(("new" + std::to_string(n++)).c_str());
        while (c.deepNew && to.size() < 3900)
            to += "/" + std::string(100, 'd');
        for (const std::string& file : c.files)
            WriteFile(fs::path(from) / file, file);
        if (c.newIsAFile)
            WriteFile(to, "a file");
        else
            fs::create_directories(to);
        if (c.inTheWay && std::string_view(c.inTheWay).ends_with('/'))
            fs::create_directories(fs::path(to) / c.inTheWay);
        else if (c.inTheWay)
            WriteFile(fs::path(to) / c.inTheWay, "in the way");
        m_messages.Clear();
        EXPECT_FALSE(MoveFolderFilesTogether(from, to, kinds, true));
        EXPECT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
        for (const std::string& file : c.files)
            EXPECT_EQ(ReadFile(fs::path(from) / file), file);
        if (!c.newIsAFile) {
            EXPECT_EQ(std::distance(fs::directory_iterator(to), {}), c.inTheWay ? 1 : 0);
        }
    }

    WriteFile(Home("old/a.htm"), "1");
    WriteFile(Home("old/B.HTML"), "2");
    WriteFile(Home("old/c.txt"), "3");
    fs::create_directories(Home("new"));
    m_messages.Clear();
    EXPECT_TRUE(MoveFolderFilesTogether(HomeText("old"), HomeText("new") + "/", kinds, true));
    EXPECT_EQ(ReadFile(Home("new/a.htm")), "1");
    EXPECT_EQ(ReadFile(Home("new/B.html")), "2");
    EXPECT_TRUE(fs::exists(Home("old/c.txt")));
    EXPECT_TRUE(m_messages.Texts().empty());
    EXPECT_TRUE(MoveFolderFilesTogether(HomeText("old"), HomeText("new"), kinds, true)) << "nothing left to move";
}

// A database that a crash left with its journal moves with it as one: the
// journal names the database it rolls back, so it takes the database's new
// name. A journal already waiting at a new name would be played into the
// database moved there, so then nothing moves.
TEST_F(FolderTest, MoveFolderFilesTogetherTakesADatabaseJournalAlong)
{
    const std::vector<const char*> databases{".mdb"};
    const std::vector<const char*> journal{"-journal"};
    WriteFile(Home("old/Survey.MDB"), "pages");
    WriteFile(Home("old/Survey.MDB-journal"), "rollback");
    WriteFile(Home("old/plain.mdb"), "no journal");
    fs::create_directories(Home("new"));
    EXPECT_TRUE(MoveFolderFilesTogether(HomeText("old"), HomeText("new"), databases, true, journal));
    EXPECT_EQ(ReadFile(Home("new/Survey.mdb")), "pages");
    EXPECT_EQ(ReadFile(Home("new/Survey.mdb-journal")), "rollback");
    EXPECT_EQ(ReadFile(Home("new/plain.mdb")), "no journal");
    EXPECT_TRUE(fs::is_empty(Home("old")));

    WriteFile(Home("old/plain.mdb-journal"), "stale");
    EXPECT_FALSE(MoveFolderFilesTogether(HomeText("new"), HomeText("old"), databases, true, journal));
    EXPECT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
    EXPECT_EQ(std::distance(fs::directory_iterator(Home("new")), {}), 3) << "nothing moved";
    EXPECT_EQ(ReadFile(Home("old/plain.mdb-journal")), "stale");
}

namespace {

// A new folder on another file system than the program folder's, which no
// rename reaches, so the files are copied there: /dev/shm where it is one.
class OtherFileSystemTest : public FolderTest {
protected:
    void SetUp() override
    {
        struct stat shm {}, here {};
        if (::stat("/dev/shm", &shm) != 0 || ::stat(m_tmp.Path().c_str(), &here) != 0 || shm.st_dev == here.st_dev ||
            ::access("/dev/shm", W_OK | X_OK) != 0)
            GTEST_SKIP() << "/dev/shm is no other file system here";
        const ScopedEnv tmp("TMPDIR", "/dev/shm");
        m_other.emplace();
    }
    std::string Other() const { return m_other->Path().string(); }

    const std::vector<const char*> m_forms{".crf"};
    std::optional<TempFolder> m_other;
};

} // namespace

TEST_F(OtherFileSystemTest, ACopiedFileKeepsItsModificationTime)
{
    WriteFile(Home("old/a.crf"), "form");
    const auto written = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(Home("old/a.crf"), written);
    EXPECT_TRUE(MoveFolderFilesTogether(HomeText("old"), Other(), m_forms, true));
    EXPECT_EQ(ReadFile(*m_other / "a.crf"), "form");
    EXPECT_EQ(fs::last_write_time(*m_other / "a.crf"), written);
    EXPECT_FALSE(fs::exists(Home("old/a.crf")));
}

// A copy that fails part-way (the new folder's disk full) leaves no cut copy
// under the file's name, which would stand in the way of every later move.
TEST_F(OtherFileSystemTest, ACopyThatFailsPartWayLeavesNothingInTheNewFolder)
{
    const std::string big(64 * 1024, 'b');
    WriteFile(Home("old/a.crf"), "small");
    WriteFile(Home("old/b.crf"), big);
    {
        const FileSizeLimit full(16 * 1024);
        EXPECT_FALSE(MoveFolderFilesTogether(HomeText("old"), Other(), m_forms, true));
    }
    EXPECT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
    EXPECT_TRUE(fs::is_empty(m_other->Path()));
    EXPECT_EQ(ReadFile(Home("old/a.crf")), "small");
    EXPECT_TRUE(ReadFile(Home("old/b.crf")) == big);

    EXPECT_TRUE(MoveFolderFilesTogether(HomeText("old"), Other(), m_forms, true));
    EXPECT_TRUE(ReadFile(*m_other / "b.crf") == big);
}

namespace {

// A form database of one table, "Pages", holding rows rows.
void MakeDatabase(const fs::path& file, const char* password, int rows)
{
    fs::create_directories(file.parent_path());
    db::Database d;
    d.Create(file, password);
    d.CreateTable("Pages", {db::Field("Number", db::dbLong, 0)});
    for (int i = 1; i <= rows; ++i)
        d.Exec(("INSERT INTO Pages (Number) VALUES (" + std::to_string(i) + ")").c_str());
}

std::size_t RowsOf(const fs::path& file, const char* password)
{
    db::Database d;
    d.Open(file, password);
    return d.OpenRecordset("Pages")->RecordCount();
}

} // namespace

// Another program run storing pages into a database while its folder moves:
// the move waits for a save under way, which lands in the moved file, and a
// connection opened before the move is refused its next save, never writing
// into the file the move left behind. A save still under way when the wait
// is over keeps the database where it is.
TEST_F(OtherFileSystemTest, ADatabaseMovesOnlyBetweenTheSavesOfAnotherRun)
{
    const std::vector<const char*> databases{".mdb"};
    const std::vector<const char*> journal{"-journal"};
    const struct {
        const char* what;
        std::string to;
        const char* password;
    } cases[] = {
        {"a rename", HomeText("new"), ""},
        {"a copy", Other(), ""},
        {"a copy of an encrypted file, whose password the move does not know", Other() + "/enc", "s3cret"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(c.to);
        MakeDatabase(Home("old/Survey.mdb"), c.password, 1);
        db::Database writer;
        writer.Open(Home("old/Survey.mdb"), c.password);
        writer.BeginTrans();
        writer.Exec("INSERT INTO Pages (Number) VALUES (2)");
        std::string saved = "not yet";
        std::thread save([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            try {
                writer.CommitTrans();
                saved.clear();
            } catch (const db::Error& e) {
                saved = e.what();
            }
        });
        EXPECT_TRUE(MoveFolderFilesTogether(HomeText("old"), c.to, databases, true, journal));
        save.join();
        EXPECT_EQ(saved, "") << "the move did not wait for the save under way";
        EXPECT_TRUE(fs::is_empty(Home("old")));
        EXPECT_FALSE(fs::exists(fs::path(c.to) / "Survey.mdb-journal"));
        EXPECT_EQ(RowsOf(fs::path(c.to) / "Survey.mdb", c.password), 2u);

        EXPECT_THROW(
            {
                writer.BeginTrans();
                writer.Exec("INSERT INTO Pages (Number) VALUES (3)");
                writer.CommitTrans();
            },
            db::Error);
        writer.Close();
        EXPECT_EQ(RowsOf(fs::path(c.to) / "Survey.mdb", c.password), 2u);
    }
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());

    MakeDatabase(Home("old/Long.mdb"), "", 1);
    db::Database writer;
    writer.Open(Home("old/Long.mdb"), "");
    writer.BeginTrans();
    writer.Exec("INSERT INTO Pages (Number) VALUES (2)");
    EXPECT_FALSE(MoveFolderFilesTogether(HomeText("old"), Other(), databases, true, journal));
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_NE(m_messages.Texts()[0].find("File may be in use?"), std::string::npos) << m_messages.Texts()[0];
    writer.CommitTrans();
    writer.Close();
    EXPECT_EQ(RowsOf(Home("old/Long.mdb"), ""), 2u);
    EXPECT_FALSE(fs::exists(*m_other / "Long.mdb"));
}

// A symbolic link moves as a link, as mv moves it, its text unchanged: one to
// a form elsewhere keeps that form shared, one to a form of the folder names
// the moved form. Across file systems too, and on the way back of a move that
// failed part-way. A dangling link names no form and stays.
TEST_F(OtherFileSystemTest, SymbolicLinksMoveAsLinks)
{
    WriteFile(Home("shared/Beta.crf"), "beta");
    WriteFile(Home("shared/Team.mdb"), "team");
    WriteFile(Home("old/Alpha.crf"), "alpha");
    const std::pair<const char*, std::string> links[] = {
        {"ashared.crf", HomeText("shared/Beta.crf")},
        {"zlink.crf", "Alpha.crf"},
        {"Team.mdb", HomeText("shared/Team.mdb")},
    };
    for (const auto& [name, target] : links)
        fs::create_symlink(target, Home("old") / name);
    fs::create_symlink("nowhere.crf", Home("old/gone.crf"));
    const std::vector<const char*> forms{".crf"}, databases{".mdb"}, journal{"-journal"};
    const auto move = [&](const fs::path& from, const fs::path& to) {
        return MoveFolderFilesTogether(from.string(), to.string(), forms, true) &&
               MoveFolderFilesTogether(from.string(), to.string(), databases, true, journal);
    };
    const auto expectLinksIn = [&](const fs::path& folder) {
        for (const auto& [name, target] : links) {
            EXPECT_TRUE(fs::is_symlink(folder / name)) << folder / name;
            EXPECT_EQ(fs::read_symlink(folder / name).string(), target) << folder / name;
        }
        EXPECT_EQ(ReadFile(folder / "Alpha.crf"), "alpha");
        EXPECT_FALSE(fs::is_symlink(folder / "Alpha.crf"));
    };
    for (const fs::path& to : {Home("new"), m_other->Path()}) {
        SCOPED_TRACE(to.string());
        fs::create_directories(to);
        ASSERT_TRUE(move(Home("old"), to)) << testing::PrintToString(m_messages.Texts());
        expectLinksIn(to);
        EXPECT_TRUE(fs::is_symlink(Home("old/gone.crf")));
        EXPECT_EQ(std::distance(fs::directory_iterator(Home("old")), {}), 1) << "only the dangling link stays";
        ASSERT_TRUE(move(to, Home("old"))) << testing::PrintToString(m_messages.Texts());
        expectLinksIn(Home("old"));
        EXPECT_TRUE(fs::is_empty(to));
    }
    EXPECT_EQ(ReadFile(Home("shared/Beta.crf")), "beta");
    EXPECT_EQ(ReadFile(Home("shared/Team.mdb")), "team");

    // The last form cannot be copied (the disk is full): the links moved
    // before it go back as links.
    WriteFile(Home("old/zz.crf"), std::string(64 * 1024, 'z'));
    {
        const FileSizeLimit full(16 * 1024);
        EXPECT_FALSE(MoveFolderFilesTogether(HomeText("old"), Other(), forms, true));
    }
    EXPECT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
    expectLinksIn(Home("old"));
    EXPECT_TRUE(fs::is_empty(m_other->Path()));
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

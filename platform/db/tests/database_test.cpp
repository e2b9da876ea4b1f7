#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "platform/db/tests/dbfixture.h"
#include "platform/db/tests/otherrun.h"

namespace {

using db::Database;

// The names of the People rows of a file, in the order of their numbers.
std::string NamesIn(const std::filesystem::path& file, std::string_view password)
{
    Database d;
    d.Open(file, password);
    auto rs = d.OpenRecordset("People", "Number");
    std::string names;
    for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
        names += (names.empty() ? "" : ",") + std::get<std::string>(rs->GetFieldValue("Name"));
    return names;
}

// Long enough for any step of a test to be done; a run that takes longer
// has hung.
constexpr auto kHung = std::chrono::seconds(30);

TEST(DbEngine, LinkedEngineIsRecentEnough)
{
    EXPECT_EQ(db::CheckEngineVersion(), "");
    EXPECT_NE(db::EngineVersionText().find("SQLCipher 3."), std::string::npos) << db::EngineVersionText();
}

TEST_F(DbTest, CreatedFileIsAPlainSqliteFileWithoutPassword)
{
    Database d;
    d.Create(File(), "");
    MakePeople(d, {{1, "Ann"}});
    d.Close();
    EXPECT_EQ(ReadFile(File()).substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_THROW(d.Create(File(), ""), db::Error); // never over an existing file
}

TEST_F(DbTest, PasswordIsNeededToOpenAnEncryptedFile)
{
    {
        Database d;
        d.Create(File(), "s3cret");
        MakePeople(d, {{1, "Ann"}});
    }
    EXPECT_NE(ReadFile(File()).substr(0, 15), "SQLite format 3");
    Database d;
    for (const char* wrong : {"", "S3CRET", "s3cret "}) {
        try {
            d.Open(File(), wrong);
            ADD_FAILURE() << "opened with " << wrong;
        } catch (const db::Error& e) {
            EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos);
        }
        EXPECT_FALSE(d.IsOpen());
    }
    d.Open(File(), "s3cret");
    EXPECT_EQ(d.OpenRecordset("People")->RecordCount(), 1u);
}

TEST_F(DbTest, OpeningAMissingFileCreatesNothing)
{
    Database d;
    EXPECT_THROW(d.Open(File(), ""), db::Error);
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(DbTest, PasswordChangesKeepEveryRow)
{
    {
        Database d;
        d.Create(File(), "");
        MakePeople(d, {{1, "Ann"}, {2, "Bob"}});
    }
    struct Step {
        const char* from;
        const char* to;
    };
    for (const Step& s : {Step{"", "first"}, Step{"first", "second"}, Step{"second", ""}}) {
        db::ChangeDatabasePassword(File(), s.from, s.to);
        Database d;
        if (*s.to) {
            EXPECT_THROW(d.Open(File(), s.from), db::Error) << s.to;
        }
        d.Open(File(), s.to);
        auto rs = d.OpenRecordset("People", "Number");
        ASSERT_EQ(rs->RecordCount(), 2u);
        rs->MoveLast();
        EXPECT_EQ(std::get<std::string>(rs->GetFieldValue("Name")), "Bob");
    }
    EXPECT_EQ(ReadFile(File()).substr(0, 15), "SQLite format 3");
    // Nothing is left beside the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_tmp.Path()), {}), 1);
}

// A file without a password (one restored from before a password was set)
// opens whatever password its form gives, and takes a new one or none.
TEST_F(DbTest, AFileWithoutAPasswordOpensWhateverPasswordIsGiven)
{
    {
        Database d;
        d.Create(File(), "");
        MakePeople(d, {{1, "Ann"}});
    }
    {
        Database d;
        d.Open(File(), "s3cret");
        EXPECT_EQ(d.OpenRecordset("People")->RecordCount(), 1u);
    }
    db::ChangeDatabasePassword(File(), "s3cret", "");
    EXPECT_TRUE(db::IsPlainDatabaseFile(File()));
    // Asked to keep a password it does not have, it takes it.
    db::ChangeDatabasePassword(File(), "kept", "kept");
    EXPECT_FALSE(db::IsPlainDatabaseFile(File()));
    db::ChangeDatabasePassword(File(), "kept", "");
    db::ChangeDatabasePassword(File(), "s3cret", "new");
    EXPECT_FALSE(db::IsPlainDatabaseFile(File()));
    Database d;
    EXPECT_THROW(d.Open(File(), "s3cret"), db::Error);
    d.Open(File(), "new");
    EXPECT_EQ(d.OpenRecordset("People")->RecordCount(), 1u);
}

TEST_F(DbTest, WrongOldPasswordChangesNothing)
{
    {
        Database d;
        d.Create(File(), "old");
        MakePeople(d, {{1, "Ann"}});
    }
    const std::string before = ReadFile(File());
    EXPECT_THROW(db::ChangeDatabasePassword(File(), "wrong", "new"), db::Error);
    EXPECT_EQ(ReadFile(File()), before);
    Database d;
    d.Open(File(), "old");
}

// A database reached through a link (one on a shared drive) gets its new
// password where it lies: the link stays a link, not a private copy.
TEST_F(DbTest, APasswordChangeThroughALinkRekeysTheLinkedFile)
{
    std::filesystem::create_directories(m_tmp / "shared");
    std::filesystem::create_directories(m_tmp / "Databases");
    const std::filesystem::path shared = m_tmp / "shared/People.mdb", link = m_tmp / "Databases/People.mdb";
    {
        Database d;
        d.Create(shared, "old");
        MakePeople(d, {{1, "Ann"}});
    }
    std::filesystem::create_symlink("../shared/People.mdb", link);
    db::ChangeDatabasePassword(link, "old", "new");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    Database d;
    EXPECT_THROW(d.Open(shared, "old"), db::Error);
    d.Open(shared, "new");
    EXPECT_EQ(d.OpenRecordset("People")->RecordCount(), 1u);
    // Nothing is left beside the link or the file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_tmp / "shared"), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_tmp / "Databases"), {}), 1);
}

// A password is set with the file held alone, as the engine the program
// replaced did: while another window has the file open it is refused, and
// that window goes on reading and writing the file it opened.
TEST_F(DbTest, APasswordIsNotChangedWhileTheProgramHasTheFileOpen)
{
    {
        Database d;
        d.Create(File(), "old");
        MakePeople(d, {{1, "Ann"}});
    }
    const std::string before = ReadFile(File());
    Database open;
    open.Open(File(), "old");
    EXPECT_TRUE(db::IsFileInUse(File()));
    try {
        db::ChangeDatabasePassword(File(), "old", "new");
        ADD_FAILURE() << "the password changed under an open database";
    } catch (const db::Error& e) {
        EXPECT_NE(std::string(e.what()).find("already in use"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFile(File()), before);
    {
        auto rs = open.OpenRecordset("People");
        rs->AddNew();
        rs->SetFieldValue("Number", LONG{2});
        rs->SetFieldValue("Name", std::string("Bob"));
        rs->Update();
        EXPECT_EQ(rs->RecordCount(), 2u);
    }

    // Held alone, the file opens nowhere else until it is closed.
    open.Close();
    EXPECT_FALSE(db::IsFileInUse(File()));
    Database alone, other;
    alone.Open(File(), "old", true);
    EXPECT_THROW(other.Open(File(), "old"), db::Error);
    EXPECT_FALSE(other.IsOpen());
    alone.Close();
    db::ChangeDatabasePassword(File(), "old", "new");
    other.Open(File(), "new");
    EXPECT_EQ(other.OpenRecordset("People")->RecordCount(), 2u);
}

// Another program run that changes the password writes a new file under the
// name; a connection still on the old one must not write on into it unseen.
TEST_F(DbTest, WritesAreRefusedOnceAnotherRunReplacedTheFile)
{
    Database open;
    open.Create(File(), "");
    MakePeople(open, {{1, "Ann"}, {2, "Bob"}});
    auto rs = open.OpenRecordset("People", "Number");
    const std::filesystem::path copy = File("copy.mdb");
    std::filesystem::copy_file(File(), copy);
    std::filesystem::rename(copy, File());

    const auto refused = [](const std::function<void()>& write, const char* what) {
        try {
            write();
            ADD_FAILURE() << what << " was taken";
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find("replaced by another program run"), std::string::npos) << e.what();
        }
    };
    refused([&] { open.BeginTrans(); }, "BeginTrans");
    EXPECT_FALSE(open.InTransaction());
    refused([&] {
        rs->Edit();
        rs->SetFieldValue("Name", std::string("Anne"));
        rs->Update();
    }, "an edit");
    refused([&] {
        rs->AddNew();
        rs->SetFieldValue("Number", LONG{3});
        rs->Update();
    }, "a new row");
    refused([&] { rs->Delete(); }, "a delete");
    rs.reset();
    open.Close();

    Database reopened;
    reopened.Open(File(), "");
    auto rows = reopened.OpenRecordset("People", "Number");
    ASSERT_EQ(rows->RecordCount(), 2u);
    EXPECT_EQ(std::get<std::string>(rows->GetFieldValue("Name")), "Ann");
    // The file opened again is the one written to.
    reopened.BeginTrans();
    rows->Edit();
    rows->SetFieldValue("Name", std::string("Anne"));
    rows->Update();
    reopened.CommitTrans();
}

// Two runs saving into one file at once: a save reads (the next number)
// before it writes, and the second one waits for the first to commit.
TEST_F(DbTest, ASecondSaveWaitsForTheFirstInsteadOfFailing)
{
    {
        Database d;
        d.Create(File(), "");
        MakePeople(d, {});
    }
    Database first, second;
    first.Open(File(), "");
    second.Open(File(), "");
    std::promise<void> begun;
    std::string firstFailure;
    std::thread firstSave([&] {
        bool told = false;
        try {
            first.BeginTrans();
            first.Exec("INSERT INTO People (Number, Name) VALUES (1, 'Ann')");
            begun.set_value();
            told = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            first.CommitTrans();
        } catch (const db::Error& e) {
            firstFailure = e.what();
            if (!told)
                begun.set_value();
        }
    });
    begun.get_future().wait();
    try {
        second.BeginTrans();
        EXPECT_EQ(second.OpenRecordset("People")->RecordCount(), 1u); // the first save's row, once committed
        second.Exec("INSERT INTO People (Number, Name) VALUES (2, 'Bob')");
        second.CommitTrans();
    } catch (const db::Error& e) {
        ADD_FAILURE() << "the second save failed: " << e.what();
        second.Rollback();
    }
    firstSave.join();
    EXPECT_EQ(firstFailure, "");
    EXPECT_EQ(second.OpenRecordset("People")->RecordCount(), 2u);
}

// Only a file that begins with the whole plain header is taken for a plain
// database; one cut short within it, or none that can be read, is not.
TEST_F(DbTest, OnlyAFileWithTheWholePlainHeaderIsAPlainDatabase)
{
    const std::string header("SQLite format 3\0", 16);
    struct Case {
        const char* what;
        std::optional<std::string> bytes; // none: a folder
        bool plain;
    };
    for (const Case& c : {Case{"header only", header, true}, Case{"header cut short", header.substr(0, 15), false},
                          Case{"empty", std::string(), false}, Case{"other bytes", std::string(100, 'x'), false},
                          Case{"folder", std::nullopt, false}}) {
        const std::filesystem::path path = File(c.what);
        if (c.bytes)
            WriteFile(path, *c.bytes);
        else
            std::filesystem::create_directory(path);
        EXPECT_EQ(db::IsPlainDatabaseFile(path), c.plain) << c.what;
    }
    EXPECT_FALSE(db::IsPlainDatabaseFile(File("missing")));
    EXPECT_FALSE(std::filesystem::exists(File("missing")));
}

// A lock belongs to the whole process and goes when it closes any opening of
// the file: a second opening of a file this run has open, or a look at its
// header, must not close one of its own. Another run's save stays refused
// while a transaction here holds the file, and the transaction commits.
TEST_F(DbTest, ALaterOpeningKeepsAnOpenTransactionsHoldOnTheFile)
{
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&, Database& second)> look;
    };
    const Case cases[] = {
        {"opened again", [](const std::filesystem::path& file, Database& second) { second.Open(file, "pw"); }},
        {"refused as in use",
         [](const std::filesystem::path& file, Database& second) {
             EXPECT_THROW(second.Open(file, "", true), db::Error);
         }},
        {"header read", [](const std::filesystem::path& file, Database&) { EXPECT_TRUE(db::IsPlainDatabaseFile(file)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = File((std::string(c.what) + ".mdb").c_str());
        OtherRun other([&](OtherRun& run) {
            for (const char* insert : {"INSERT INTO People (Number, Name) VALUES (2, 'Early')",
                                       "INSERT INTO People (Number, Name) VALUES (3, 'Late')"}) {
                if (!run.Next())
                    return;
                Database d;
                d.Open(file, "");
                d.Exec("PRAGMA busy_timeout = 0");
                run.Say(OtherRun::Save(d, insert));
            }
        });
        {
            Database d;
            d.Create(file, "");
            MakePeople(d, {{1, "Ann"}});
        }
        Database mine, second;
        mine.Open(file, "");
        mine.BeginTrans();
        mine.Exec("INSERT INTO People (Number, Name) VALUES (4, 'Mine')");
        c.look(file, second);
        EXPECT_EQ(other.Step(), "database is locked");
        EXPECT_NO_THROW(mine.CommitTrans());
        EXPECT_EQ(other.Step(), "saved");
        second.Close();
        mine.Close();
        EXPECT_EQ(NamesIn(file, ""), "Ann,Late,Mine");
    }
}

// A password change writes the file anew and puts it in the old one's place.
// Another run that keeps saving while it does waits for it and then is
// refused, as the file it opened is gone: no save is reported done into the
// old file the new one replaces.
TEST_F(DbTest, SavesOfAnotherRunDuringAPasswordChangeAreNeverLost)
{
    struct Case {
        const char* created;
        const char* from;
        const char* to;
    };
    // The second: a file without a password asked to keep one is given it.
    for (const Case& c : {Case{"", "", "pw"}, Case{"", "pw", "pw"}}) {
        const std::filesystem::path file = File((std::string(c.from) + "-" + c.to + ".mdb").c_str());
        SCOPED_TRACE(file.filename().string());
        OtherRun other([&](OtherRun& run) {
            if (!run.Next())
                return;
            const auto hung = std::chrono::steady_clock::now() + kHung;
            const auto waiting = [&] { return std::chrono::steady_clock::now() < hung; };
            // Kept open to the end: closing it would drop this run's locks.
            const int probe = open(file.c_str(), O_RDONLY | O_CLOEXEC);
            Database d;
            d.Open(file, c.created);
            // Reading, this run keeps the change from starting until it waits
            // for the file; from then on every save waits for the file too.
            d.Exec("BEGIN; SELECT count(*) FROM People");
            run.Say("reading");
            while (!OtherRun::AnotherWriterWaitsOrWrites(probe) && waiting())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            d.Exec("COMMIT");
            std::string saved = "Ann", refused;
            for (int n = 2; refused.empty() && waiting(); ++n) {
                const std::string name = "Row " + std::to_string(n);
                const std::string insert =
                    "INSERT INTO People (Number, Name) VALUES (" + std::to_string(n) + ", '" + name + "')";
                const std::string save = OtherRun::Save(d, insert.c_str(), waiting);
                if (save == "saved")
                    saved += "," + name;
                else
                    refused = save;
            }
            run.Say(saved);
            run.Say(refused);
        });
        {
            Database d;
            d.Create(file, c.created);
            MakePeople(d, {{1, "Ann"}});
        }
        ASSERT_EQ(other.Step(), "reading");
        EXPECT_NO_THROW(db::ChangeDatabasePassword(file, c.from, c.to));
        const std::string saved = other.Heard(), refused = other.Heard();
        EXPECT_EQ(NamesIn(file, c.to), saved) << "the save refused: " << refused;
    }
}

TEST_F(DbTest, SqlcipherToolOpensTheFileWithTheNewKeyOnly)
{
    if (std::system("command -v sqlcipher >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the sqlcipher tool is not installed";
    {
        Database d;
        d.Create(File(), "old");
        MakePeople(d, {{7, "Ann"}});
    }
    db::ChangeDatabasePassword(File(), "old", "n\xe9w"); // a non-ASCII key is given as UTF-8
    auto count = [&](const std::string& key) {
        const std::filesystem::path script = m_tmp / "script.sql", out = m_tmp / "out.txt";
        WriteFile(script, "PRAGMA key = '" + key + "';\nSELECT Number FROM People;\n");
        const std::string command = "sqlcipher '" + File().string() + "' < '" + script.string() + "' > '" +
                                    out.string() + "' 2>&1";
        const int rc = std::system(command.c_str());
        return rc == 0 ? ReadFile(out) : std::string("failed: ") + ReadFile(out);
    };
    EXPECT_EQ(count("n\xc3\xa9w"), "7\n");
    EXPECT_NE(count("old"), "7\n");
}

TEST_F(DbTest, TablesAreListedQuotedAndTransactional)
{
    Database d;
    d.Create(File(), "");
    const std::string odd = "Odd \"name\"; DROP TABLE x";
    d.CreateTable(odd, {db::Field("a\"b", db::dbLong, 4), db::Field("Text", db::dbText, 20)});
    EXPECT_TRUE(d.HasTable(odd));
    EXPECT_EQ(d.TableFields(odd)[0].name, "a\"b");
    EXPECT_THROW(d.CreateTable("Twice", {db::Field("Name", db::dbText, 5), db::Field("NAME", db::dbMemo, 0)}), db::Error);
    EXPECT_FALSE(d.HasTable("Twice"));

    d.BeginTrans();
    d.CreateTable("Temp", {db::Field("x", db::dbLong, 4)});
    d.DeleteTable(odd);
    d.Rollback();
    EXPECT_EQ(d.TableNames(), std::vector<std::string>{odd});

    d.BeginTrans();
    d.RenameTable(odd, "Renamed");
    d.CommitTrans();
    EXPECT_EQ(d.TableNames(), std::vector<std::string>{"Renamed"});
}

db::FieldInfo Guid()
{
    db::FieldInfo f = db::Field("RecordGUID", db::dbGUID, 16);
    f.attributes = db::dbSystemField;
    f.required = true;
    f.defaultValue = "GenGUID()";
    return f;
}

TEST_F(DbTest, GuidColumnGetsANewGuidForEveryRow)
{
    Database d;
    d.Create(File(), "");
    d.CreateTable("T", {db::Field("RecordNumber", db::dbLong, 4), Guid()});
    auto rs = d.OpenRecordset("T");
    for (LONG n : {1, 2}) {
        rs->AddNew();
        rs->SetFieldValue("RecordNumber", n);
        rs->Update();
    }
    rs->Requery();
    const auto first = std::get<std::string>(rs->GetFieldValue("RecordGUID"));
    rs->MoveNext();
    const auto second = std::get<std::string>(rs->GetFieldValue("RecordGUID"));
    EXPECT_EQ(first.size(), 38u);
    EXPECT_EQ(first[0], '{');
    EXPECT_EQ(first[15], '4');
    EXPECT_NE(first, second);
    const auto fields = d.TableFields("T");
    EXPECT_TRUE(fields[1].required);
    EXPECT_EQ(fields[1].defaultValue, "GenGUID()");
}

} // namespace

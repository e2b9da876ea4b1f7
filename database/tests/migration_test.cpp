#include <cstdlib>
#include <functional>
#include <string_view>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/programfolder.h"
#include "common/settings.h"
#include "database/tests/formfixture.h"
#include "formmodel/formcatalogue.h"
#include "platform/db/statement.h"
#include "platform/db/tests/otherrun.h"

namespace {

class Migration : public FormDbTest {
protected:
    Migration()
    {
        name = Text("Name", FF_TEXT);
        count = Text("Count", FF_NUMBER, 4);
        phone = Text("Phone", FF_PHONE_US, 10); // TEXT(12)
        notes = Text("Notes", FF_TEXT, 10);     // TEXT(255)
        Open();
        for (LONG n = 1; n <= 3; ++n)
            Store(n, {{"Name", "P" + std::to_string(n)},
                      {"Count", n * 10},
                      {"Phone", std::string("555-123-000") + std::to_string(n)},
                      {"Notes", std::string("note ") + std::to_string(n)}});
        fdb.CloseDatabase();
        doc.m_databaseMode = FALSE;
        doc.m_itemsChanged = 1;
        m_messages.Clear();
    }
    std::string Save()
    {
        const std::string path = JoinPath(m_tmp.Path().string(), "People.crf");
        EXPECT_TRUE(fdb.SaveForm(path));
        return path;
    }
    CTextBox *name, *count, *phone, *notes;
};

TEST_F(Migration, RebuiltTableKeepsEveryValueThatStillFits)
{
    count->m_fieldFormat = FF_DATE_US;             // Long to Date: the date and time of the rebuild
    notes->m_boxCount2 = 300;                      // Text(255) to Memo: values move
    Check("Smoker", "Yes;No");                      // a new column: empty texts
    m_messages.Answer(IDYES);
    const std::string before = db::DateToStoredText(COleDateTime::Now());
    Save();
    const std::string after = db::DateToStoredText(COleDateTime::Now());
    ASSERT_EQ(m_messages.Texts().size(), 1u); // the question only
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    for (LONG n = 1; n <= 3; ++n) {
        const auto& row = rows[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(TextIn(row, "RecordNumber"), std::to_string(n));
        EXPECT_EQ(TextIn(row, "Name"), "P" + std::to_string(n));
        const std::string rebuilt = TextIn(row, "Count");
        EXPECT_GE(rebuilt, before);
        EXPECT_LE(rebuilt, after);
        EXPECT_EQ(TextIn(row, "Phone"), "555-123-000" + std::to_string(n));
        EXPECT_EQ(TextIn(row, "Notes"), "note " + std::to_string(n));
        EXPECT_EQ(TextIn(row, "Smoker"), "");
    }
    db::Database d;
    d.Open(DbFile(), "");
    EXPECT_EQ(d.TableNames(), std::vector<std::string>{"FormDataTable"});
    const auto columns = d.DeclaredColumns("FormDataTable");
    EXPECT_EQ(columns[2], (std::pair<std::string, std::string>{"Count", "DATETIME"}));
    EXPECT_EQ(columns[4], (std::pair<std::string, std::string>{"Notes", "LONGTEXT"}));
    EXPECT_FALSE(doc.m_itemsChanged);
}

// A form grown past the values one statement of the engine takes (999)
// still has its rows copied whole into the rebuilt table.
TEST_F(Migration, AFormOfMoreFieldsThanOneStatementTakesKeepsItsRows)
{
    for (int i = 1; i <= 1000; ++i)
        Text("Extra" + std::to_string(i), FF_TEXT);
    m_messages.Answer(IDYES);
    Save();
    ASSERT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts());
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    for (LONG n = 1; n <= 3; ++n) {
        const auto& row = rows[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(row.size(), 1005u);
        EXPECT_EQ(TextIn(row, "Name"), "P" + std::to_string(n));
        EXPECT_EQ(TextIn(row, "Notes"), "note " + std::to_string(n));
        EXPECT_EQ(TextIn(row, "Extra1"), "");
        EXPECT_EQ(TextIn(row, "Extra1000"), "");
    }
    EXPECT_FALSE(doc.m_itemsChanged);
}

TEST_F(Migration, ARebuildKeepsTheRecordAnotherProgramStandsOn)
{
    // Record 2 was deleted and record 4 added: the rows are not numbered 1..n.
    {
        db::Database d;
        d.Open(DbFile(), "");
        d.Exec("DELETE FROM FormDataTable WHERE RecordNumber = 2");
        d.Exec("INSERT INTO FormDataTable (RecordNumber, Name) VALUES (4, 'P4')");
    }
    int go[2], back[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(back), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // Another run of the program, standing on record 3 while the form
        // is saved; then it corrects that record.
        db::Database d;
        d.Open(DbFile(), "");
        auto rs = d.OpenRecordset("FormDataTable");
        rs->MoveFirst();
        rs->MoveNext();
        char c;
        if (read(go[0], &c, 1) != 1)
            _exit(3);
        rs->MoveFirst();
        rs->MoveNext();
        const char number = static_cast<char>('0' + std::get<LONG>(rs->GetFieldValue("RecordNumber")));
        rs->Edit();
        rs->SetFieldValue("Name", std::string("P3 corrected"));
        rs->Update();
        _exit(write(back[1], &number, 1) == 1 ? 0 : 4);
    }
    Check("Smoker", "Yes;No");
    m_messages.Answer(IDYES);
    Save();
    ASSERT_EQ(write(go[1], "x", 1), 1);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    char number = 0;
    ASSERT_EQ(read(back[0], &number, 1), 1);
    for (int fd : {go[0], go[1], back[0], back[1]})
        close(fd);
    EXPECT_EQ(number, '3');
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(TextIn(rows[1], "Name"), "P3 corrected");
    EXPECT_EQ(TextIn(rows[2], "Name"), "P4");
}

// The database renamed (a new database name) or moved aside (a changed
// table, answered No).
struct Rename {
    const char* what;
    const char* from;
    const char* to;
};
constexpr Rename kRenames[] = {{"renamed", "People", "Clients"}, {"moved aside", "Clients", "Clients_old"}};

class RenameAfterACrash : public Migration {
protected:
    // Another run of the program does work on database and dies;
    // gives the path of the database's name followed by suffix, the file
    // the crash is to leave.
    std::filesystem::path Crash(const char* database, const char* suffix, const std::function<void(db::Database&)>& work)
    {
        const pid_t pid = fork();
        if (pid == 0) {
            try {
                db::Database d;
                d.Open(DbFile(database), "");
                work(d);
                _exit(0); // the database never closed
            } catch (...) {
                _exit(1);
            }
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        std::filesystem::path left = DbFile(database);
        left += suffix;
        return left;
    }
    void Move(const Rename& r)
    {
        if (std::string_view(r.what) == "renamed") {
            doc.m_itemsChanged = 0;
            fdb.ChangeDatabaseSettings(r.to, "");
        } else {
            doc.m_itemsChanged = 1;
            m_messages.Answer(IDNO);
        }
        Save();
    }
    // database is whole and holds the three records as stored.
    void ExpectTheStoredRecords(const char* database)
    {
        db::Database d;
        d.Open(DbFile(database), "");
        db::Statement check(d.Handle(), "PRAGMA integrity_check");
        ASSERT_TRUE(check.Step());
        EXPECT_EQ(check.ColumnUtf8(0), "ok");
        db::Statement names(d.Handle(), "SELECT count(*), group_concat(Name) FROM FormDataTable");
        ASSERT_TRUE(names.Step());
        EXPECT_EQ(names.ColumnInt(0), 3);
        EXPECT_EQ(names.ColumnUtf8(1), "P1,P2,P3");
    }
};

TEST_F(RenameAfterACrash, TheDatabaseHasTheSaveACrashCutShortRolledBack)
{
    for (const Rename& r : kRenames) {
        SCOPED_TRACE(r.what);
        // A big save cut short: its changes are in the file, and what undoes
        // them in the journal.
        const std::filesystem::path journal = Crash(r.from, "-journal", [](db::Database& d) {
            d.Exec("PRAGMA cache_size = 5");
            d.Exec("BEGIN");
            d.Exec("UPDATE FormDataTable SET Name = 'unsaved'");
            for (int i = 0; i < 300; ++i)
                d.Exec("INSERT INTO FormDataTable (RecordNumber, Name) VALUES (99, hex(randomblob(400)))");
            sqlite3_db_cacheflush(d.Handle());
        });
        ASSERT_TRUE(std::filesystem::exists(journal));
        Move(r);
        EXPECT_FALSE(std::filesystem::exists(journal));
        ExpectTheStoredRecords(r.to);
    }
}

// A database switched to write-ahead logging by another tool: a save done
// before the crash is only in the log beside the database.
TEST_F(RenameAfterACrash, TheDatabaseKeepsTheSavesItsWriteAheadLogHolds)
{
    for (const Rename& r : kRenames) {
        SCOPED_TRACE(r.what);
        const std::filesystem::path wal = Crash(r.from, "-wal", [&r](db::Database& d) {
            d.Exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
            d.Exec(("UPDATE FormDataTable SET Notes = '" + std::string(r.what) + "'").c_str());
        });
        ASSERT_TRUE(std::filesystem::exists(wal));
        Move(r);
        EXPECT_FALSE(std::filesystem::exists(wal));
        db::Database d;
        d.Open(DbFile(r.to), "");
        db::Statement saved(d.Handle(), "SELECT count(*), group_concat(Notes, '|') FROM FormDataTable");
        ASSERT_TRUE(saved.Step());
        EXPECT_EQ(saved.ColumnInt(0), 3);
        EXPECT_EQ(saved.ColumnUtf8(1), std::string(r.what) + "|" + r.what + "|" + r.what);
    }
}

// A log left at the new name without its database (one in write-ahead mode
// that a crash left, then removed by hand) belongs to no database: it is
// never played into the one renamed there.
TEST_F(RenameAfterACrash, ALogLeftAtTheNewNameIsNotPlayedIntoTheDatabase)
{
    std::filesystem::copy_file(DbFile(), DbFile("Clients"));
    const std::filesystem::path wal = Crash("Clients", "-wal", [](db::Database& d) {
        d.Exec("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
        d.Exec("UPDATE FormDataTable SET Name = 'stale'");
        d.Exec("DELETE FROM FormDataTable WHERE RecordNumber > 1");
    });
    ASSERT_TRUE(std::filesystem::exists(wal));
    std::filesystem::remove(DbFile("Clients"));
    Move(kRenames[0]);
    ExpectTheStoredRecords("Clients");
}

TEST_F(Migration, AFailureLeavesTheOldTableAndNoTemporaryOne)
{
    phone->m_boxCount = 3; // TEXT(5): the stored numbers no longer fit
    Check("Smoker", "Yes;No");
    const std::string before = ReadFile(DbFile());
    m_messages.Answer(IDYES);
    Save();
    ASSERT_EQ(m_messages.Texts().size(), 2u);
    EXPECT_NE(m_messages.Texts()[1].find("Database Message: "), std::string::npos);
    db::Database d;
    d.Open(DbFile(), "");
    EXPECT_EQ(d.TableNames(), std::vector<std::string>{"FormDataTable"});
    EXPECT_EQ(d.DeclaredColumns("FormDataTable").size(), 5u);
    d.Close();
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_TRUE(doc.m_itemsChanged); // asked again at the next save
}

// A long answer in a Memo column whose field becomes a short text type (here
// a phone number) does not fit: that value starts empty, the others move, and
// a field added in the same save gets its column.
TEST_F(Migration, AMemoValueTooLongForItsNewTextColumnStartsEmpty)
{
    notes->m_boxCount2 = 300; // Memo
    m_messages.Answer(IDYES);
    Save();
    {
        db::Database d;
        d.Open(DbFile(), "");
        d.Exec("UPDATE FormDataTable SET Notes = 'call after six, ask for the manager' WHERE RecordNumber = 2");
    }
    notes->m_boxCount2 = 0;
    notes->m_fieldFormat = FF_PHONE_US;
    notes->m_boxCount = 12; // TEXT(14)
    Text("Age", FF_NUMBER, 3);
    doc.m_itemsChanged = 1;
    m_messages.Clear();
    m_messages.Answer(IDYES);
    Save();
    EXPECT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts()); // the question only
    EXPECT_FALSE(doc.m_itemsChanged);
    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(TextIn(rows[0], "Notes"), "note 1");
    EXPECT_EQ(TextIn(rows[1], "Notes"), "");
    EXPECT_EQ(TextIn(rows[2], "Notes"), "note 3");
    EXPECT_EQ(TextIn(rows[1], "Age"), "0");
    db::Database d;
    d.Open(DbFile(), "");
    const auto columns = d.DeclaredColumns("FormDataTable");
    EXPECT_EQ(columns[4], (std::pair<std::string, std::string>{"Notes", db::DeclaredType(db::dbText, 14)}));
}

// The program reads text through cp1252; a rebuild keeps the texts of the
// columns it does not change as the file holds them, with letters cp1252 has
// no byte for and bytes that are no UTF-8.
TEST_F(Migration, ARebuildKeepsTheStoredTextOfColumnsItDoesNotChange)
{
    const char* const kStored = "X'C581C3B364C5BA20E697A5E69CAC' || CAST(X'FFC0' AS TEXT)";
    {
        db::Database d;
        d.Open(DbFile(), "");
        d.Exec((std::string("UPDATE FormDataTable SET Name = CAST(") + kStored + " AS TEXT), Notes = CAST(" +
                kStored + " AS TEXT) WHERE RecordNumber = 2")
                   .c_str());
    }
    const auto stored = [&](const char* column) {
        db::Database d;
        d.Open(DbFile(), "");
        db::Statement st(d.Handle(), std::string("SELECT hex(") + column + ") FROM FormDataTable ORDER BY RecordNumber");
        std::vector<std::string> values;
        while (st.Step())
            values.push_back(st.ColumnUtf8(0));
        return values;
    };
    const std::vector<std::string> nameBefore = stored("Name");
    count->m_fieldFormat = FF_DATE_US; // Long to Date: the table is rebuilt
    Check("Smoker", "Yes;No");
    m_messages.Answer(IDYES);
    Save();
    EXPECT_EQ(m_messages.Texts().size(), 1u) << testing::PrintToString(m_messages.Texts()); // the question only
    EXPECT_FALSE(doc.m_itemsChanged);
    EXPECT_EQ(stored("Name"), nameBefore);
    EXPECT_EQ(stored("Notes")[1], nameBefore[1]);
    EXPECT_EQ(TextIn(Rows()[0], "Name"), "P1");
}

TEST_F(Migration, NoMovesTheDatabaseAsideUnderANameNotYetUsed)
{
    Check("Smoker", "Yes;No");
    m_messages.Answer(IDNO);
    Save();
    EXPECT_FALSE(std::filesystem::exists(DbFile()));
    EXPECT_TRUE(std::filesystem::exists(DbFile("People_old")));
    EXPECT_NE(m_messages.Texts()[1].find("People_old.mdb"), std::string::npos);
    // A new database is made, changed and moved aside again: the first copy stays.
    doc.m_databaseMode = TRUE;
    Open();
    fdb.CloseDatabase();
    doc.m_databaseMode = FALSE;
    doc.m_itemsChanged = 1;
    m_messages.Answer(IDNO);
    Save();
    EXPECT_TRUE(std::filesystem::exists(DbFile("People_old")));
    EXPECT_TRUE(std::filesystem::exists(DbFile("People_old2")));
}

// A new database name with changed items: the question waits for the user
// while the database and the form file on disk still have the old name, so a
// job that stores meanwhile stores into the file that is then renamed, and
// its records are rebuilt or moved aside with the others.
TEST_F(Migration, TheQuestionWaitsBeforeARenamedDatabaseIsMovedSoRecordsStoredMeanwhileGoAlong)
{
    doc.m_itemsChanged = 0;
    const std::string original = ReadFile(DbFile());
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "rebuilt" : "moved aside");
        WriteFile(DbFile(), original);
        doc.m_databaseName = "People";
        const std::string form = Save(); // names "People"
        CCheckBox* smoker = Check("Smoker", "Yes;No");
        doc.m_itemsChanged = 1;
        fdb.ChangeDatabaseSettings("Clients", "");

        struct JobStoresWhileAsked final : MessageRecorder {
            std::filesystem::path oldFile, newFile;
            std::string form, seen;
            int Show(const MessageRequest& request) override
            {
                if (request.type == MB_YESNO) {
                    CFormsDoc onDisk;
                    onDisk.LoadFile(form);
                    seen = "form names " + onDisk.m_databaseName;
                    seen += std::filesystem::exists(oldFile) ? ", old file" : ", no old file";
                    seen += std::filesystem::exists(newFile) ? ", new file" : ", no new file";
                    if (std::filesystem::exists(oldFile)) {
                        db::Database job;
                        job.Open(oldFile, "");
                        job.Exec("INSERT INTO FormDataTable (RecordNumber, Name) VALUES (99, 'P99')");
                    }
                }
                return MessageRecorder::Show(request);
            }
        } box;
        box.oldFile = DbFile();
        box.newFile = DbFile("Clients");
        box.form = form;
        box.Answer(answer);
        Save();
        EXPECT_EQ(box.seen, "form names People, old file, no new file");
        EXPECT_FALSE(std::filesystem::exists(DbFile()));
        EXPECT_EQ(std::filesystem::exists(DbFile("Clients")), answer == IDYES);
        {
            db::Database d;
            d.Open(DbFile(answer == IDYES ? "Clients" : "Clients_old"), "");
            db::Statement numbers(d.Handle(), "SELECT group_concat(RecordNumber) FROM FormDataTable");
            ASSERT_TRUE(numbers.Step());
            EXPECT_EQ(numbers.ColumnUtf8(0), "1,2,3,99");
            EXPECT_EQ(d.DeclaredColumns("FormDataTable").size(), answer == IDYES ? 6u : 5u);
        }
        if (answer == IDNO) {
            ASSERT_EQ(box.Texts().size(), 2u);
            EXPECT_NE(box.Texts()[1].find("Clients_old.mdb"), std::string::npos);
        }
        CFormsDoc reread;
        reread.LoadFile(form);
        EXPECT_EQ(reread.m_databaseName, "Clients");

        std::erase_if(doc.m_items, [&](const auto& item) { return item.get() == smoker; });
        doc.RebuildGroupList();
        doc.m_itemsChanged = 0;
        for (const char* file : {"Clients", "Clients_old"})
            std::filesystem::remove(DbFile(file));
    }
}

// Runs `step` once, the first time a connection of this process is about to
// run a statement whose text holds `marker`: a point in the middle of the
// save, between steps that show no message. Every connection opened while
// this lives is watched.
class AtStatement {
public:
    AtStatement(std::string marker, std::function<void()> step) : m_marker(std::move(marker)), m_step(std::move(step))
    {
        s_current = this;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Watch));
    }
    ~AtStatement()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Watch));
        s_current = nullptr;
    }
    AtStatement(const AtStatement&) = delete;
    AtStatement& operator=(const AtStatement&) = delete;
    bool Reached() const noexcept { return m_reached; }

private:
    static int Watch(sqlite3* db, const char**, const sqlite3_api_routines*)
    {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &Traced, nullptr);
        return SQLITE_OK;
    }
    static int Traced(unsigned, void*, void* statement, void*)
    {
        AtStatement* self = s_current;
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (self && !self->m_reached && sql && std::string_view(sql).find(self->m_marker) != std::string_view::npos) {
            self->m_reached = true;
            // The engine's export of a re-key runs statements of its own that
            // must not be traced: the watch ends on this connection.
            sqlite3_trace_v2(sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement)), 0, nullptr, nullptr);
            self->m_step();
        }
        return 0;
    }
    static inline AtStatement* s_current = nullptr;
    std::string m_marker;
    std::function<void()> m_step;
    bool m_reached = false;
};

// Another run of the program, forked before the save, that stores record 99
// when told to, as a batch run does: the form file read from disk, its
// database opened (made when missing), the row written.
class JobInChild {
public:
    explicit JobInChild(const std::string& form)
        : m_run([form](OtherRun& run) {
              if (run.Next())
                  run.Say(Stored(form) ? "stored" : "refused");
          })
    {
    }
    ~JobInChild() { EXPECT_TRUE(m_told) << "the job was never told to store"; }
    JobInChild(const JobInChild&) = delete;
    JobInChild& operator=(const JobInChild&) = delete;
    // Runs the job and waits for it: true when it said the record stored.
    bool Store()
    {
        m_told = true;
        const std::string said = m_run.Step();
        EXPECT_TRUE(said == "stored" || said == "refused") << said;
        return said == "stored";
    }

private:
    static bool Stored(const std::string& file)
    {
        MessageRecorder quiet;
        CFormsDoc form;
        form.LoadFile(file);
        form.m_databaseMode = TRUE;
        CFormDatabase job(form);
        if (!job.OpenDatabase(TRUE))
            return false;
        try {
            db::Recordset& rs = *job.Recordset();
            rs.AddNew();
            rs.SetFieldValue("RecordNumber", LONG{99});
            rs.SetFieldValue("Name", std::string("P99"));
            rs.Update();
            return true;
        } catch (const db::Error&) {
            return false;
        }
    }

    OtherRun m_run;
    bool m_told = false;
};

std::string RecordNumbersIn(const std::filesystem::path& file, const std::string& password)
{
    db::Database d;
    d.Open(file, password);
    db::Statement numbers(d.Handle(), "SELECT group_concat(RecordNumber) FROM FormDataTable");
    return numbers.Step() ? numbers.ColumnUtf8(0) : "";
}

// A save that renames the database and also rebuilds its table or gives it a
// new password (slow on a big table) keeps the file under the name the form
// file on disk gives it until the form file names the new one. A job that
// stores in the middle finds the database and waits for the save or is
// refused: it never makes a new database under the old name, which the form
// no longer uses.
TEST_F(Migration, AJobStoringWhileARenamedDatabaseIsRebuiltOrReKeyedMakesNoDatabaseUnderTheOldName)
{
    struct Case {
        const char* what;
        const char* password;
        bool fieldAdded;
        const char* midStep; // a statement of the slow step
    };
    const std::string original = ReadFile(DbFile());
    for (const Case& c : {Case{"rebuilt", "", true, "TmpTable"}, Case{"re-keyed", "n3w key", false, "sqlcipher_export"}}) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(DbFile("Clients"));
        WriteFile(DbFile(), original);
        doc.m_databaseName = "People";
        doc.m_password.clear();
        doc.m_itemsChanged = 0;
        const std::string form = Save(); // names "People"
        CCheckBox* smoker = c.fieldAdded ? Check("Smoker", "Yes;No") : nullptr;
        doc.m_itemsChanged = c.fieldAdded;
        fdb.ChangeDatabaseSettings("Clients", c.password);

        bool stored = false;
        {
            JobInChild job(form);
            AtStatement middle(c.midStep, [&] { stored = job.Store(); });
            if (c.fieldAdded)
                m_messages.Answer(IDYES);
            Save();
            EXPECT_TRUE(middle.Reached());
        }
        EXPECT_FALSE(std::filesystem::exists(DbFile())) << "a database under the old name";
        CFormsDoc reread;
        reread.LoadFile(form);
        EXPECT_EQ(reread.m_databaseName, "Clients");
        EXPECT_EQ(RecordNumbersIn(DbFile("Clients"), c.password), stored ? "1,2,3,99" : "1,2,3");
        db::Database d;
        d.Open(DbFile("Clients"), c.password);
        EXPECT_EQ(d.DeclaredColumns("FormDataTable").size(), c.fieldAdded ? 6u : 5u);
        if (smoker) {
            std::erase_if(doc.m_items, [&](const auto& item) { return item.get() == smoker; });
            doc.RebuildGroupList();
        }
    }
}

// The database takes its new name in the moment after the form file did. A
// job that made a database of that name within that moment keeps it, and
// the form, written again, goes back to its database under the old name,
// rebuilt, so the two agree.
TEST_F(Migration, ADatabaseMadeUnderTheNewNameJustAfterTheFormFileTookItIsNotReplaced)
{
    doc.m_itemsChanged = 0;
    const std::string form = Save(); // names "People"
    Check("Smoker", "Yes;No");
    doc.m_itemsChanged = 1;
    fdb.ChangeDatabaseSettings("Clients", "");
    m_messages.Clear();
    m_messages.Answer(IDYES);
    std::string formNamed;
    bool stored = false;
    {
        JobInChild job(form);
        // The rebuild's commit, once the form file is written.
        AtStatement afterFormFile("COMMIT", [&] {
            CFormsDoc onDisk;
            onDisk.LoadFile(form);
            formNamed = onDisk.m_databaseName;
            stored = job.Store();
        });
        Save();
    }
    EXPECT_EQ(formNamed, "Clients");
    EXPECT_TRUE(stored);
    ASSERT_EQ(m_messages.Texts().size(), 2u) << testing::PrintToString(m_messages.Texts());
    EXPECT_NE(m_messages.Texts()[1].find(DbFile().string() + " cannot be renamed"), std::string::npos);
    EXPECT_NE(m_messages.Texts()[1].find("keeps its database name \"People\""), std::string::npos);
    EXPECT_EQ(doc.m_databaseName, "People");
    CFormsDoc reread;
    reread.LoadFile(form);
    EXPECT_EQ(reread.m_databaseName, "People");
    EXPECT_EQ(RecordNumbersIn(DbFile(), ""), "1,2,3");
    EXPECT_EQ(RecordNumbersIn(DbFile("Clients"), ""), "99");
    db::Database d;
    d.Open(DbFile(), "");
    EXPECT_EQ(d.DeclaredColumns("FormDataTable").size(), 6u);
    EXPECT_FALSE(doc.m_itemsChanged);
}

TEST_F(Migration, UnchangedItemsAskNothing)
{
    doc.m_itemsChanged = 0;
    Save();
    EXPECT_TRUE(m_messages.Texts().empty());
}

// Edits that keep a field's type and name can still widen its column (more
// lines or cells, free writing): the table is rebuilt for them as for any
// other change, keeps its values, and then takes a value of the new length.
TEST_F(Migration, AWidenedColumnIsRebuiltThoughNoFieldChangedTypeOrName)
{
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* column;
        std::size_t length;
    };
    for (const Case& c : {Case{"twenty lines of thirty cells", [&] { notes->m_lineCount = 20, notes->m_boxCount = 30; },
                               "Notes", 620},
                          Case{"free writing", [&] { name->m_charMask = CM_MIXED_FREE; }, "Name", 300},
                          Case{"a longer phone number", [&] { phone->m_boxCount = 14; }, "Phone", 16}}) {
        SCOPED_TRACE(c.what);
        doc.m_itemsChanged = 0;
        c.change();
        m_messages.Clear();
        m_messages.Answer(IDYES);
        Save();
        EXPECT_EQ(m_messages.Texts().size(), 1u); // the question
        const auto kept = Rows()[1];
        EXPECT_EQ(TextIn(kept, "Name"), "P2");
        EXPECT_EQ(TextIn(kept, "Notes"), "note 2");
        EXPECT_EQ(TextIn(kept, "Phone"), "555-123-0002");
        m_messages.Clear();
        Save();
        EXPECT_TRUE(m_messages.Texts().empty()) << "the table fits now";

        doc.m_databaseMode = TRUE;
        Open();
        EXPECT_NO_THROW(Store(10, {{c.column, std::string(c.length, '7')}}));
        fdb.CloseDatabase();
        doc.m_databaseMode = FALSE;
        EXPECT_EQ(TextIn(Rows().back(), c.column), std::string(c.length, '7'));
        db::Database d;
        d.Open(DbFile(), "");
        d.Exec("DELETE FROM FormDataTable WHERE RecordNumber = 10");
    }
}

TEST_F(Migration, ANewPasswordReKeysTheDatabaseAndBack)
{
    doc.m_itemsChanged = 0;
    fdb.ChangeDatabaseSettings("People", "n3w key");
    const std::string form = Save();
    EXPECT_EQ(doc.m_password, "n3w key");
    EXPECT_THROW(Rows(""), db::Error);
    EXPECT_EQ(Rows("n3w key").size(), 3u);
    // The saved form carries the password the database has.
    CFormsDoc reread;
    reread.LoadFile(form);
    EXPECT_EQ(reread.m_password, "n3w key");

    fdb.ChangeDatabaseSettings("Clients", "");
    Save();
    EXPECT_FALSE(std::filesystem::exists(DbFile()));
    db::Database d;
    d.Open(DbFile("Clients"), "");
    EXPECT_EQ(d.OpenRecordset("FormDataTable")->RecordCount(), 3u);
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
}

// The warning about items outside the form waits before the database is
// re-keyed or renamed: a window ended while it is shown leaves the database
// as the form file on disk names it.
TEST_F(Migration, TheOutsideItemsWarningWaitsBeforeTheDatabaseChanges)
{
    doc.m_itemsChanged = 0;
    const std::string form = Save();
    notes->m_rect.right = doc.m_width + 100;
    struct Change {
        const char* name;
        const char* password;
    };
    for (const Change change : {Change{"People", "n3w key"}, Change{"Clients", ""}}) {
        SCOPED_TRACE(change.name);
        fdb.ChangeDatabaseSettings(change.name, change.password);
        {
            struct SeesTheFilesWhileWarned final : MessageRecorder {
                std::filesystem::path file;
                std::string form, seen;
                int Show(const MessageRequest& request) override
                {
                    if (request.text.find("outside of the form") != std::string::npos) {
                        CFormsDoc onDisk;
                        onDisk.LoadFile(form);
                        seen = "form names " + onDisk.m_databaseName + " keyed \"" + onDisk.m_password + "\"";
                        db::Database d;
                        d.Open(file, "");
                        seen +=
                            ", opens with " + std::to_string(d.OpenRecordset("FormDataTable")->RecordCount()) + " rows";
                    }
                    return MessageRecorder::Show(request);
                }
            } box;
            box.file = DbFile();
            box.form = form;
            Save();
            EXPECT_EQ(box.seen, "form names People keyed \"\", opens with 3 rows");
            CFormsDoc reread;
            reread.LoadFile(form);
            EXPECT_EQ(reread.m_databaseName, change.name);
            EXPECT_EQ(reread.m_password, change.password);
            {
                db::Database d;
                d.Open(DbFile(change.name), change.password);
                EXPECT_EQ(d.OpenRecordset("FormDataTable")->RecordCount(), 3u);
            }
        }
        fdb.ChangeDatabaseSettings("People", "");
        Save();
    }
}

// The form "People.crf" of the form folder owns the database "People". A
// form saved under another name with a new database name (a new form that
// had kept the default name, or Save As) leaves that database to its owner;
// the owner saved over itself takes its database along.
TEST_F(Migration, ANewDatabaseNameTakesTheDatabaseAlongOnlyFromItsOwnForm)
{
    struct Case {
        const char* savedAs;
        bool renamed;
    };
    for (const Case& c : {Case{"Copy.crf", false}, Case{"People.crf", true}}) {
        SCOPED_TRACE(c.savedAs);
        std::filesystem::create_directories(PathFromText(FormFolder()));
        CFormsDoc owner;
        owner.m_databaseName = "People";
        owner.AddFormIDNumberBoxes("0007");
        owner.SaveFile(JoinPath(FormFolder(), "People.crf"));
        m_messages.Clear(); // its form-ID box, never drawn, is "outside" the form
        doc.m_itemsChanged = 0;
        doc.m_databaseName = "People";
        fdb.ChangeDatabaseSettings("Clients", "");
        EXPECT_TRUE(fdb.SaveForm(JoinPath(FormFolder(), c.savedAs)));
        EXPECT_EQ(doc.m_databaseName, "Clients");
        EXPECT_EQ(std::filesystem::exists(DbFile()), !c.renamed);
        EXPECT_EQ(std::filesystem::exists(DbFile("Clients")), c.renamed);
        db::Database d;
        d.Open(c.renamed ? DbFile("Clients") : DbFile(), "");
        EXPECT_EQ(d.OpenRecordset("FormDataTable")->RecordCount(), 3u);
        EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
        std::filesystem::remove(JoinPath(FormFolder(), "Copy.crf"));
    }
}

// The database folder setting changed, and the database moved along, while
// the form stayed open in the designer since it first used the folder: its
// next saves rename and rebuild the database in the folder it now lies in.
TEST_F(Migration, ASaveAfterTheDatabaseFolderMovedChangesTheDatabaseWhereItNowLies)
{
    ASSERT_EQ(doc.GetDatabaseFolder(), HomeText("Databases"));
    const std::filesystem::path moved = m_tmp.Path() / "moved";
    std::filesystem::create_directories(moved);
    std::filesystem::rename(DbFile(), moved / "People.mdb");
    ASSERT_TRUE(WriteSettingText(Setting::DatabaseDirectory, moved.string()));
    // The columns of the renamed database, which keeps its records.
    auto columns = [&] {
        db::Database d;
        d.Open(moved / "Clients.mdb", "");
        EXPECT_EQ(d.OpenRecordset("FormDataTable")->RecordCount(), 3u);
        return d.DeclaredColumns("FormDataTable").size();
    };

    doc.m_itemsChanged = 0;
    fdb.ChangeDatabaseSettings("Clients", "");
    Save();
    EXPECT_TRUE(m_messages.Texts().empty()) << testing::PrintToString(m_messages.Texts());
    EXPECT_FALSE(std::filesystem::exists(moved / "People.mdb"));
    ASSERT_TRUE(std::filesystem::exists(moved / "Clients.mdb"));
    EXPECT_EQ(columns(), 5u);

    Check("Smoker", "Yes;No");
    doc.m_itemsChanged = 1;
    m_messages.Answer(IDYES);
    Save();
    ASSERT_EQ(m_messages.Texts().size(), 1u) << "the question whether to rebuild";
    EXPECT_EQ(columns(), 6u);
    EXPECT_FALSE(doc.m_itemsChanged);
    EXPECT_FALSE(std::filesystem::exists(Home("Databases") / "Clients.mdb"));
}

TEST_F(Migration, AFailedReKeyKeepsTheOldPasswordEverywhere)
{
    db::ChangeDatabasePassword(DbFile(), "", "right");
    doc.m_itemsChanged = 0;
    doc.m_password = "wrong"; // the file has another: the change cannot open it
    fdb.ChangeDatabaseSettings("People", "new");
    Save();
    EXPECT_EQ(doc.m_password, "wrong");
    ASSERT_EQ(m_messages.Texts().size(), 1u);
    EXPECT_EQ(m_messages.Texts()[0].find("new"), std::string::npos);
    EXPECT_EQ(m_messages.Texts()[0].find("wrong"), std::string::npos);
    EXPECT_EQ(Rows("right").size(), 3u);
}

// Another window of the program (a verification window, a report) has the
// database open: the designer's save changes nothing under it, saves no form
// file and keeps its changes for a save once that window is closed.
TEST_F(Migration, ADatabaseOpenInAnotherWindowIsNotChangedUnderIt)
{
    struct Case {
        const char* what;
        const char* name;
        const char* password;
        int itemsChanged;
    };
    for (const Case& c : {Case{"password", "People", "n3w key", 0}, Case{"name", "Clients", "", 0},
                          Case{"fields", "People", "", 1}}) {
        SCOPED_TRACE(c.what);
        doc.m_databaseName = "People";
        doc.m_password.clear();
        doc.m_itemsChanged = c.itemsChanged;
        fdb.ChangeDatabaseSettings(c.name, c.password);
        m_messages.Clear();
        const std::string before = ReadFile(DbFile());
        const std::filesystem::path form = m_tmp.Path() / "People.crf";
        std::filesystem::remove(form);
        {
            db::Database other;
            other.Open(DbFile(), "");
            EXPECT_FALSE(fdb.SaveForm(form.string()));
            ASSERT_EQ(m_messages.Texts().size(), 1u);
            EXPECT_NE(m_messages.Texts()[0].find("is open in another window"), std::string::npos);
            EXPECT_EQ(ReadFile(DbFile()), before);
            EXPECT_FALSE(std::filesystem::exists(form));
            EXPECT_EQ(doc.m_databaseName, c.name);
            EXPECT_EQ(doc.m_password, c.password);
            EXPECT_EQ(doc.m_itemsChanged, c.itemsChanged);
            EXPECT_EQ(other.OpenRecordset("FormDataTable")->RecordCount(), 3u);
        }
        m_messages.Answer(IDYES);
        EXPECT_TRUE(fdb.SaveForm(form.string()));
        {
            db::Database d;
            d.Open(DbFile(c.name), c.password);
            EXPECT_EQ(d.OpenRecordset("FormDataTable")->RecordCount(), 3u);
        }
        EXPECT_FALSE(doc.m_itemsChanged);
        // Back to the database the next case starts from.
        fdb.ChangeDatabaseSettings("People", "");
        EXPECT_TRUE(fdb.SaveForm(form.string()));
    }
}

TEST_F(Migration, SqlcipherToolOpensTheReKeyedFileWithTheNewKeyOnly)
{
    if (std::system("command -v sqlcipher >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "the sqlcipher tool is not installed";
    doc.m_itemsChanged = 0;
    fdb.ChangeDatabaseSettings("People", "first");
    Save();
    fdb.ChangeDatabaseSettings("People", "second");
    Save();
    auto rows = [&](const char* key) {
        const auto script = m_tmp / "count.sql", out = m_tmp / "count.txt";
        WriteFile(script, std::string("PRAGMA key = '") + key + "';\nSELECT count(*) FROM FormDataTable;\n");
        const std::string command =
            "sqlcipher '" + DbFile().string() + "' < '" + script.string() + "' > '" + out.string() + "' 2>&1";
        return std::system(command.c_str()) == 0 ? ReadFile(out) : "failed: " + ReadFile(out);
    };
    EXPECT_EQ(rows("second"), "3\n");
    EXPECT_NE(rows("first"), "3\n");
}

} // namespace

namespace {

TEST_F(Migration, AFormFileThatCannotBeWrittenLeavesTheDatabaseAsTheOldFormHasIt)
{
    doc.m_itemsChanged = 0;
    fdb.ChangeDatabaseSettings("Clients", "n3w key");
    // A folder stands where the form file would go.
    const std::filesystem::path blocked = m_tmp.Path() / "Blocked.crf";
    std::filesystem::create_directories(blocked / "inside");
    EXPECT_FALSE(fdb.SaveForm(blocked.string()));
    EXPECT_TRUE(std::filesystem::exists(DbFile()));
    EXPECT_FALSE(std::filesystem::exists(DbFile("Clients")));
    EXPECT_EQ(Rows("").size(), 3u); // the old file, its old (empty) password

    // The form keeps the change, and the next save that works applies it.
    EXPECT_EQ(doc.m_databaseName, "Clients");
    EXPECT_EQ(doc.m_password, "n3w key");
    Save();
    db::Database d;
    d.Open(DbFile("Clients"), "n3w key");
    EXPECT_EQ(d.OpenRecordset("FormDataTable")->RecordCount(), 3u);
}

TEST_F(Migration, AFormFileThatCannotBeWrittenLeavesTheTableAsTheOldFormHasIt)
{
    // Count is deleted: a rebuild would drop its column and values.
    std::erase_if(doc.m_items, [&](const auto& item) { return item.get() == count; });
    doc.RebuildGroupList();
    const std::filesystem::path blocked = m_tmp.Path() / "Blocked.crf";
    std::filesystem::create_directories(blocked / "inside");
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "rebuilt" : "moved aside");
        m_messages.Answer(answer);
        EXPECT_FALSE(fdb.SaveForm(blocked.string()));
        EXPECT_TRUE(doc.m_itemsChanged);
        EXPECT_FALSE(std::filesystem::exists(DbFile("People_old")));
        ASSERT_TRUE(std::filesystem::exists(DbFile()));
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 3u);
        for (LONG n = 1; n <= 3; ++n)
            EXPECT_EQ(TextIn(rows[static_cast<std::size_t>(n - 1)], "Count"), std::to_string(n * 10));
    }
    // The next save that works asks again and rebuilds.
    m_messages.Answer(IDYES);
    Save();
    EXPECT_FALSE(doc.m_itemsChanged);
    EXPECT_EQ(TextIn(Rows()[0], "Count"), "<no column>");
}

} // namespace

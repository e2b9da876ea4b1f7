#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "platform/db/statement.h"
#include "platform/db/tests/dbfixture.h"

namespace {

using db::Database;
using db::Value;

class RecordsetTest : public DbTest {
protected:
    RecordsetTest()
    {
        m_db.Create(File(), "");
        MakePeople(m_db, {{3, "Cy"}, {1, "Ann"}, {2, "Bob"}, {4, "Dee"}});
    }
    Database m_db;
};

TEST_F(RecordsetTest, MovesStopAtBothEnds)
{
    auto rs = m_db.OpenRecordset("People", "Number");
    EXPECT_EQ(NumberOf(*rs), 1);
    rs->MovePrev();
    EXPECT_TRUE(rs->IsBOF());
    EXPECT_THROW(rs->MovePrev(), db::Error);
    EXPECT_THROW(rs->GetFieldValue("Name"), db::Error);
    rs->MoveLast();
    EXPECT_EQ(NumberOf(*rs), 4);
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_THROW(rs->MoveNext(), db::Error);
    rs->MoveFirst();
    rs->MoveNext();
    EXPECT_EQ(NumberOf(*rs), 2);

    auto unordered = m_db.OpenRecordset("People");
    EXPECT_EQ(NumberOf(*unordered), 3); // the order rows were written in
}

TEST_F(RecordsetTest, EmptySetIsAtBothEnds)
{
    m_db.CreateTable("Empty", {db::Field("Number", db::dbLong, 4)});
    auto rs = m_db.OpenRecordset("Empty");
    EXPECT_TRUE(rs->IsBOF());
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_THROW(rs->MoveFirst(), db::Error);
    // A row added to an empty set becomes the current one.
    rs->AddNew();
    rs->SetFieldValue("Number", LONG{9});
    rs->Update();
    EXPECT_FALSE(rs->IsEOF());
    EXPECT_EQ(NumberOf(*rs), 9);
}

TEST_F(RecordsetTest, FindsInEachDirectionAndStaysWhenNothingMatches)
{
    auto rs = m_db.OpenRecordset("People", "Number");
    EXPECT_TRUE(rs->Find(db::FindLast, "[Name] = 'ann' OR [Number] = 3"));
    EXPECT_EQ(NumberOf(*rs), 3);
    EXPECT_TRUE(rs->Find(db::FindPrevious, "[Name] = 'ann' OR [Number] = 3"));
    EXPECT_EQ(NumberOf(*rs), 1);
    EXPECT_FALSE(rs->Find(db::FindPrevious, "[Name] = 'ann' OR [Number] = 3"));
    EXPECT_EQ(NumberOf(*rs), 1);
    EXPECT_TRUE(rs->Find(db::FindNext, "Number=4"));
    EXPECT_EQ(NumberOf(*rs), 4);
    EXPECT_FALSE(rs->Find(db::FindFirst, "[Name] = 'Ann' AND [Number] = 2"));
    EXPECT_EQ(NumberOf(*rs), 4);
    EXPECT_THROW(rs->Find(db::FindFirst, "[Nobody] = 1"), db::Error);
    EXPECT_THROW(rs->Find(db::FindFirst, "Number = 1; DELETE FROM People"), db::Error);
    EXPECT_EQ(rs->RecordCount(), 4u);
}

TEST_F(RecordsetTest, FindsFollowRowsAddedAndDeletedAndAnIndexKeepsTheStorageOrder)
{
    m_db.IndexColumn("People", "Number");
    m_db.IndexColumn("People", "Number"); // made once
    auto rs = m_db.OpenRecordset("People");
    EXPECT_EQ(NumberOf(*rs), 3); // still the order rows were written in
    ASSERT_TRUE(rs->Find(db::FindFirst, "Number = 2"));
    rs->AddNew();
    rs->SetFieldValue("Number", LONG{5});
    rs->Update();
    ASSERT_TRUE(rs->Find(db::FindFirst, "Number = 5"));
    rs->MovePrev();
    EXPECT_EQ(NumberOf(*rs), 4);
    ASSERT_TRUE(rs->Find(db::FindFirst, "Number = 1"));
    rs->Delete(); // 3, 2, 4, 5 left, between 3 and 2
    EXPECT_TRUE(rs->Find(db::FindNext, "[Number] = 2 OR [Number] = 5"));
    EXPECT_EQ(NumberOf(*rs), 2);
    EXPECT_TRUE(rs->Find(db::FindPrevious, "Number = 3"));
    EXPECT_FALSE(rs->Find(db::FindPrevious, "Number = 4"));
    EXPECT_TRUE(rs->Find(db::FindLast, "[Number] = 2 OR [Number] = 4"));
    EXPECT_EQ(NumberOf(*rs), 4);
}

TEST_F(RecordsetTest, EditCancelAndUpdate)
{
    auto rs = m_db.OpenRecordset("People", "Number");
    rs->Edit();
    rs->SetFieldValue("Name", std::string("Anne"));
    EXPECT_EQ(std::get<std::string>(rs->GetFieldValue("Name")), "Anne");
    rs->CancelUpdate();
    EXPECT_EQ(std::get<std::string>(rs->GetFieldValue("Name")), "Ann");
    EXPECT_THROW(rs->SetFieldValue("Name", std::string("x")), db::Error);
    rs->Edit();
    rs->SetFieldValue("Name", std::string("Anne"));
    rs->MoveNext(); // a move drops the pending change
    rs->MoveFirst();
    EXPECT_EQ(std::get<std::string>(rs->GetFieldValue("Name")), "Ann");
    rs->Edit();
    rs->SetFieldValue("Name", std::string("Anne"));
    rs->Update();
    rs->Requery();
    EXPECT_EQ(std::get<std::string>(rs->GetFieldValue("Name")), "Anne");
    EXPECT_EQ(rs->GetEditMode(), db::dbEditNone);
}

// Text a program reads through cp1252 loses what cp1252 has no byte for; an
// edit that writes such a column back unchanged leaves the file's text as it
// was, while the columns really changed are written.
TEST_F(RecordsetTest, AnEditKeepsTheStoredTextOfColumnsWrittenBackAsRead)
{
    // UTF-8 outside cp1252, then bytes that are no UTF-8 at all.
    m_db.Exec("UPDATE People SET Notes = 'Łódź Жук ' || CAST(X'FFC041' AS TEXT), Name = 'Łódź' "
              "WHERE Number = 1");
    const auto stored = [&] {
        db::Statement st(m_db.Handle(), "SELECT hex(Notes), hex(Name), Amount FROM People WHERE Number = 1");
        EXPECT_TRUE(st.Step());
        return std::tuple{st.ColumnUtf8(0), st.ColumnUtf8(1), st.ColumnDouble(2)};
    };
    const auto before = stored();

    auto rs = m_db.OpenRecordset("People", "Number");
    rs->Edit();
    rs->SetFieldValue("Notes", rs->GetFieldValue("Notes"));
    rs->SetFieldValue("Name", rs->GetFieldValue("Name"));
    rs->SetFieldValue("Amount", 2.5);
    rs->Update();
    const auto after = stored();
    EXPECT_EQ(std::get<0>(after), std::get<0>(before));
    EXPECT_EQ(std::get<1>(after), std::get<1>(before));
    EXPECT_EQ(std::get<2>(after), 2.5);

    // A text the user changed is written, in the program's letters.
    rs->Edit();
    rs->SetFieldValue("Name", std::string("L\xF3" "dz"));
    rs->Update();
    EXPECT_EQ(std::get<1>(stored()), "4CC3B3647A"); // "Lódz" in UTF-8

    // A row deleted under an edit that changes nothing is still refused.
    rs->Edit();
    rs->SetFieldValue("Notes", rs->GetFieldValue("Notes"));
    m_db.Exec("DELETE FROM People WHERE Number = 1");
    EXPECT_THROW(rs->Update(), db::Error);
}

// A row held as shown is written back only where its caller changed it: a
// column another connection changed meanwhile, set again as it was shown,
// keeps the other's value; one set to a new value takes it. A NULL column
// that the caller shows and writes back as an empty text is unchanged too.
TEST_F(RecordsetTest, AnEditOfAShownRowWritesOnlyWhatChangedFromIt)
{
    auto rs = m_db.OpenRecordset("People", "Number");
    rs->HoldShownRow(); // Ann, 1, Notes NULL
    const Value shownName = rs->GetFieldValue("Name");
    m_db.Exec("UPDATE People SET Name = 'Other', Amount = 9, Notes = 'Theirs' WHERE Number = 1");
    rs->Requery();
    rs->Edit();
    rs->SetFieldValue("Name", shownName);
    rs->SetFieldValue("Notes", std::string());
    rs->SetFieldValue("Amount", 2.5);
    rs->Update();
    db::Statement st(m_db.Handle(), "SELECT Name, Amount, Notes FROM People WHERE Number = 1");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnUtf8(0), "Other");
    EXPECT_EQ(st.ColumnDouble(1), 2.5);
    EXPECT_EQ(st.ColumnUtf8(2), "Theirs");
}

TEST_F(RecordsetTest, ANewRowTakesTheRowKeyItIsGivenUnlessItIsTaken)
{
    auto rs = m_db.OpenRecordset("People");
    rs->MoveLast();
    const std::int64_t last = rs->Key();
    rs->AddNew(last);
    rs->SetFieldValue("Name", std::string("Eve"));
    EXPECT_THROW(rs->Update(), db::Error);
    EXPECT_EQ(rs->GetEditMode(), db::dbEditAdd); // still pending
    rs->CancelUpdate();
    rs->AddNew(last + 10);
    rs->SetFieldValue("Name", std::string("Eve"));
    rs->Update();
    rs->MoveLast();
    EXPECT_EQ(rs->Key(), last + 10);
    EXPECT_EQ(std::get<std::string>(rs->GetFieldValue("Name")), "Eve");
    rs->AddNew(); // a plain new row takes the next free key again
    rs->Update();
    rs->MoveLast();
    EXPECT_EQ(rs->Key(), last + 11);
}

// A column may carry a name SQLite also gives the row key; the set keys its
// rows by a name no column has, so each change still reaches one row.
TEST_F(RecordsetTest, ColumnsNamedLikeTheRowKeyDoNotHideIt)
{
    const std::vector<std::vector<std::string>> tables = {{"RowID"}, {"rowid", "_ROWID_"}, {"Oid", "RowId"}};
    int t = 0;
    for (const auto& keyLike : tables) {
        const std::string table = "Keys" + std::to_string(++t);
        std::vector<db::FieldInfo> fields = {db::Field("RecordNumber", db::dbLong, 4),
                                             db::Field("Name", db::dbText, 10)};
        for (const std::string& name : keyLike)
            fields.push_back(db::Field(name, db::dbLong, 4));
        m_db.CreateTable(table, fields);
        auto rs = m_db.OpenRecordset(table);
        for (LONG n = 1; n <= 3; ++n) {
            rs->AddNew();
            rs->SetFieldValue("RecordNumber", n);
            rs->SetFieldValue("Name", std::string(1, static_cast<char>('a' + n - 1)));
            for (const std::string& name : keyLike)
                rs->SetFieldValue(name, LONG{5}); // every row holds the same value
            rs->Update();
        }
        rs->Requery();
        ASSERT_EQ(rs->RecordCount(), 3u) << table;
        ASSERT_TRUE(rs->Find(db::FindFirst, "RecordNumber=3")) << table;
        EXPECT_EQ(std::get<std::string>(rs->GetFieldValue("Name")), "c") << table;

        rs->MoveFirst();
        rs->Edit();
        rs->SetFieldValue("Name", std::string("z"));
        rs->Update();
        rs->Delete();
        auto check = m_db.OpenRecordset(table, "RecordNumber");
        ASSERT_EQ(check->RecordCount(), 2u) << table;
        EXPECT_EQ(std::get<std::string>(check->GetFieldValue("Name")), "b") << table;
        check->MoveNext();
        EXPECT_EQ(std::get<std::string>(check->GetFieldValue("Name")), "c") << table;
        for (const std::string& name : keyLike)
            EXPECT_EQ(std::get<LONG>(check->GetFieldValue(name)), 5) << table;
    }

    // With all three names taken the rows cannot be told apart.
    m_db.CreateTable("AllTaken", {db::Field("OID", db::dbLong, 4), db::Field("_rowid_", db::dbLong, 4),
                                  db::Field("ROWID", db::dbLong, 4)});
    EXPECT_THROW(m_db.OpenRecordset("AllTaken"), db::Error);
}

TEST_F(RecordsetTest, DeletedRowLeavesThePositionBetweenItsNeighbours)
{
    auto rs = m_db.OpenRecordset("People", "Number");
    rs->MoveNext();
    rs->MoveNext(); // 3
    rs->Delete();
    EXPECT_FALSE(rs->IsBOF());
    EXPECT_FALSE(rs->IsEOF());
    EXPECT_THROW(rs->GetFieldValue("Number"), db::Error);
    rs->MovePrev();
    EXPECT_EQ(NumberOf(*rs), 2);
    rs->MoveLast();
    rs->Delete(); // the last one: still not at the end until a move
    EXPECT_FALSE(rs->IsEOF());
    rs->MoveNext();
    EXPECT_TRUE(rs->IsEOF());
    rs->MoveFirst();
    rs->Delete();
    rs->MovePrev();
    EXPECT_TRUE(rs->IsBOF());
    rs->MoveFirst();
    EXPECT_EQ(NumberOf(*rs), 2);
    rs->Delete();
    EXPECT_TRUE(rs->IsBOF());
    EXPECT_TRUE(rs->IsEOF());
    EXPECT_EQ(m_db.OpenRecordset("People")->RecordCount(), 0u);
}

TEST_F(RecordsetTest, SeesWhatAnotherConnectionChangedOrDeleted)
{
    Database other;
    other.Open(File(), "");
    auto mine = m_db.OpenRecordset("People", "Number");
    auto theirs = other.OpenRecordset("People", "Number");
    EXPECT_EQ(std::get<std::string>(mine->GetFieldValue("Name")), "Ann");
    theirs->Edit();
    theirs->SetFieldValue("Name", std::string("Anne"));
    theirs->Update();
    // A find that lands on the row it stands on reads the row again.
    ASSERT_TRUE(mine->Find(db::FindFirst, "Number = 1"));
    EXPECT_EQ(std::get<std::string>(mine->GetFieldValue("Name")), "Anne");

    mine->Edit();
    mine->SetFieldValue("Name", std::string("Annie"));
    theirs->Delete();
    try {
        mine->Update();
        ADD_FAILURE() << "an edit of a deleted row was taken";
    } catch (const db::Error& e) {
        EXPECT_STREQ(e.what(), "Record is deleted.");
    }
    EXPECT_EQ(mine->GetEditMode(), db::dbEditInProgress);
    EXPECT_EQ(std::get<std::string>(mine->GetFieldValue("Name")), "Annie");
    EXPECT_EQ(other.OpenRecordset("People")->RecordCount(), 3u);
}

// A set that added a row keeps its rows as a read gives them, so a requery
// need not read them again; it still reads them after any change it did not
// make that way, by this connection, by another one or by a rollback.
TEST_F(RecordsetTest, RequeryShowsEveryChangeSinceTheSetAddedARow)
{
    auto numbers = [](db::Recordset& rs) {
        std::vector<LONG> out;
        try {
            if (!rs.IsEOF())
                for (rs.MoveFirst(); !rs.IsEOF(); rs.MoveNext())
                    out.push_back(NumberOf(rs));
        } catch (const db::Error& e) {
            ADD_FAILURE() << e.what(); // a row the set still has is gone
        }
        return out;
    };
    struct Case {
        const char* name;
        const char* orderBy;
        std::function<void(Database& own, db::Recordset& set, const std::filesystem::path& file)> after;
    };
    const std::vector<Case> cases{
        {"nothing else", "", [](Database&, db::Recordset&, const std::filesystem::path&) {}},
        {"a row added by another connection", "",
         [](Database&, db::Recordset&, const std::filesystem::path& file) {
             Database other;
             other.Open(file, "");
             other.Exec("INSERT INTO People (Number) VALUES (7)");
         }},
        {"a row deleted by another connection", "",
         [](Database&, db::Recordset&, const std::filesystem::path& file) {
             Database other;
             other.Open(file, "");
             other.Exec("DELETE FROM People WHERE Number = 2");
         }},
        {"a row added by another set", "",
         [](Database& own, db::Recordset&, const std::filesystem::path&) {
             auto rs = own.OpenRecordset("People");
             rs->AddNew();
             rs->SetFieldValue("Number", LONG{8});
             rs->Update();
         }},
        {"a row deleted by a statement", "",
         [](Database& own, db::Recordset&, const std::filesystem::path&) {
             own.Exec("DELETE FROM People WHERE Number = 3");
         }},
        {"the table rebuilt with fewer rows", "",
         [](Database& own, db::Recordset&, const std::filesystem::path&) {
             own.Exec("CREATE TABLE Kept AS SELECT * FROM People WHERE Number > 2");
             own.DeleteTable("People");
             own.RenameTable("Kept", "People");
         }},
        {"a second row added in a transaction rolled back", "",
         [](Database& own, db::Recordset& set, const std::filesystem::path&) {
             own.BeginTrans();
             set.AddNew();
             set.SetFieldValue("Number", LONG{9});
             set.Update();
             own.Rollback();
         }},
        {"a second row added under a key below the last", "",
         [](Database&, db::Recordset& set, const std::filesystem::path&) {
             set.AddNew(2); // Ann's
             set.SetFieldValue("Number", LONG{0});
             set.Update();
         }},
        {"a row that sorts before others", "Number", [](Database&, db::Recordset&, const std::filesystem::path&) {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = File(("requery" + std::to_string(++n) + ".mdb").c_str());
        Database own;
        own.Create(file, "");
        MakePeople(own, {{3, "Cy"}, {1, "Ann"}, {2, "Bob"}});
        own.Exec("DELETE FROM People WHERE Number = 1"); // a free key below the last
        auto set = own.OpenRecordset("People", c.orderBy);
        set->AddNew();
        set->SetFieldValue("Number", LONG{c.orderBy[0] ? -1 : 5});
        set->Update();
        c.after(own, *set, file);
        set->Requery();
        EXPECT_EQ(numbers(*set), numbers(*own.OpenRecordset("People", c.orderBy)));
        set->Requery(); // and again with nothing changed since
        EXPECT_EQ(numbers(*set), numbers(*own.OpenRecordset("People", c.orderBy)));
    }
}

// Another running copy may rebuild the table while this set is open: here a
// new column stands first and Notes is gone. Every column still there reads
// and writes under its own name, the new one keeps its values, and the one
// that is gone is an error of its own.
TEST_F(RecordsetTest, ReadsEachColumnByItsNameAfterAnotherConnectionRebuiltTheTable)
{
    auto mine = m_db.OpenRecordset("People", "Number");
    {
        Database other;
        other.Open(File(), "");
        other.CreateTable("Rebuilt", {db::Field("Added", db::dbText, 10), db::Field("Number", db::dbLong, 4),
                                      db::Field("Name", db::dbText, 10), db::Field("Born", db::dbDate, 8),
                                      db::Field("Amount", db::dbDouble, 8), db::Field("Photo", db::dbLongBinary, 0)});
        other.Exec("INSERT INTO Rebuilt (rowid, Added, Number, Name) SELECT rowid, 'new', Number, Name FROM People");
        other.DeleteTable("People");
        other.RenameTable("Rebuilt", "People");
    }
    mine->MoveFirst();
    EXPECT_EQ(mine->GetFieldValue("Number"), Value{LONG{1}});
    EXPECT_EQ(mine->GetFieldValue("Name"), Value{std::string("Ann")});
    EXPECT_THROW(mine->GetFieldValue("Notes"), db::Error);
    mine->Edit();
    mine->SetFieldValue("Name", std::string("Anne"));
    mine->Update();

    auto check = m_db.OpenRecordset("People", "Number");
    EXPECT_EQ(check->GetFieldValue("Number"), Value{LONG{1}});
    EXPECT_EQ(check->GetFieldValue("Name"), Value{std::string("Anne")});
    EXPECT_EQ(check->GetFieldValue("Added"), Value{std::string("new")});
}

// One row read after another: each read shows the row as the file holds it
// then, whatever changed between them, and leaves the file free for others.
TEST_F(RecordsetTest, EachReadShowsWhatChangedSinceTheLastOne)
{
    auto mine = m_db.OpenRecordset("People");
    auto name = [&] { return std::get<std::string>(mine->GetFieldValue("Name")); };
    mine->MoveFirst();
    EXPECT_EQ(name(), "Cy");
    Database other;
    other.Open(File(), "");
    other.Exec("UPDATE People SET Name = 'Ann2' WHERE Number = 1"); // not held by the read
    other.Exec("DELETE FROM People WHERE Number = 2");
    mine->MoveNext();
    EXPECT_EQ(name(), "Ann2");
    mine->MoveNext();
    EXPECT_THROW(mine->GetFieldValue("Name"), db::Error); // Bob, deleted

    // The table rebuilt with its columns in another order and Notes gone.
    other.CreateTable("Rebuilt", {db::Field("Name", db::dbText, 10), db::Field("Number", db::dbLong, 4),
                                  db::Field("Born", db::dbDate, 8), db::Field("Amount", db::dbDouble, 8),
                                  db::Field("Photo", db::dbLongBinary, 0)});
    other.Exec("INSERT INTO Rebuilt (rowid, Name, Number) SELECT rowid, Name, Number FROM People");
    other.DeleteTable("People");
    other.RenameTable("Rebuilt", "People");
    mine->MoveNext();
    EXPECT_EQ(name(), "Dee");
    EXPECT_EQ(NumberOf(*mine), 4);
    EXPECT_THROW(mine->GetFieldValue("Notes"), db::Error);
    // and rebuilt once more with Notes back
    other.Exec("ALTER TABLE People ADD COLUMN Notes LONGTEXT");
    other.Exec("UPDATE People SET Notes = 'back'");
    mine->MoveFirst();
    EXPECT_EQ(name(), "Cy");
    EXPECT_EQ(mine->GetFieldValue("Notes"), Value{std::string("back")});

    // The set's own connection closed and opened again.
    m_db.Close();
    m_db.Open(File(), "");
    mine->MoveLast();
    EXPECT_EQ(name(), "Dee");
}

// Finds land on the right row whether the keys ascend or, after a row added
// under a key below the last, no longer do.
TEST_F(RecordsetTest, FindsLandOnTheirRowWhenANewRowTakesALowerKey)
{
    auto rs = m_db.OpenRecordset("People");
    rs->MoveFirst();
    const std::int64_t first = rs->Key();
    rs->Delete();
    EXPECT_TRUE(rs->Find(db::FindFirst, "Number = 4"));
    rs->AddNew(first); // Cy's key again, at the end of the set
    rs->SetFieldValue("Number", LONG{5});
    rs->Update();
    ASSERT_TRUE(rs->Find(db::FindLast, "[Number] = 5 OR [Number] = 1"));
    EXPECT_EQ(rs->Key(), first);
    rs->MovePrev();
    EXPECT_EQ(NumberOf(*rs), 4);
    ASSERT_TRUE(rs->Find(db::FindFirst, "[Number] = 5 OR [Number] = 1"));
    EXPECT_EQ(NumberOf(*rs), 1);
    ASSERT_TRUE(rs->Find(db::FindNext, "[Number] = 5 OR [Number] = 1"));
    EXPECT_EQ(rs->Key(), first);
    EXPECT_FALSE(rs->Find(db::FindNext, "[Number] = 5 OR [Number] = 1"));
}

TEST_F(RecordsetTest, ValuesKeepWhatWasStored)
{
    auto rs = m_db.OpenRecordset("People");
    rs->AddNew();
    const COleDateTime born = COleDateTime::FromParts(1950, 7, 4, 13, 5, 9);
    const db::Blob photo{0, 1, 2, 255, 0};
    rs->SetFieldValue("Number", LONG{-2147483647 - 1});
    rs->SetFieldValue("Name", std::string("0123 \xe9t\xe9")); // cp1252, a leading zero
    rs->SetFieldValue("Notes", std::string(5000, 'x'));
    rs->SetFieldValue("Born", born);
    rs->SetFieldValue("Amount", 0.1 + 0.2);
    rs->SetFieldValue("Photo", photo);
    rs->Update();
    ASSERT_TRUE(rs->Find(db::FindFirst, "[Name] = '0123 \xe9t\xe9'"));
    EXPECT_EQ(std::get<LONG>(rs->GetFieldValue("Number")), -2147483647 - 1);
    EXPECT_EQ(std::get<std::string>(rs->GetFieldValue("Name")), "0123 \xe9t\xe9");
    EXPECT_EQ(std::get<std::string>(rs->GetFieldValue("Notes")).size(), 5000u);
    EXPECT_EQ(std::get<COleDateTime>(rs->GetFieldValue("Born")), born);
    EXPECT_EQ(std::get<double>(rs->GetFieldValue("Amount")), 0.1 + 0.2);
    EXPECT_EQ(std::get<db::Blob>(rs->GetFieldValue("Photo")), photo);
    EXPECT_TRUE(rs->Find(db::FindFirst, "[Born] = #7/4/1950 1:05:09 PM#"));
}

TEST_F(RecordsetTest, FindsADateAndTimeBeforeTheZeroDay)
{
    auto rs = m_db.OpenRecordset("People", "Number");
    rs->MoveNext(); // 2
    rs->Edit();
    rs->SetFieldValue("Born", COleDateTime::FromParts(1850, 1, 1, 10, 0, 0));
    rs->Update();
    rs->MoveFirst();
    EXPECT_TRUE(rs->Find(db::FindFirst, "[Born] = #1/1/1850 10:00 AM#"));
    EXPECT_EQ(NumberOf(*rs), 2);
}

TEST_F(RecordsetTest, ValuesAColumnCannotHoldAreRefused)
{
    auto rs = m_db.OpenRecordset("People");
    rs->AddNew();
    struct Case {
        const char* field;
        Value value;
    };
    const Case refused[] = {
        {"Name", std::string(11, 'x')}, // TEXT(10)
        {"Number", 2.5},
        {"Number", std::string("12abc")},
        {"Number", 3.0e10},
        {"Born", COleDateTime{0, COleDateTime::invalid}},
        {"Amount", std::string("1.5x")},
        {"Photo", LONG{1}},
        {"Nowhere", LONG{1}},
    };
    for (const Case& c : refused)
        EXPECT_THROW(rs->SetFieldValue(c.field, c.value), db::Error) << c.field;
    rs->SetFieldValue("Name", std::string(10, 'x'));
    rs->SetFieldValue("Number", 7.0);
    rs->SetFieldValue("Amount", LONG{3});
    rs->Update();
}

// The engine takes a bounded number of values in one statement (999 as
// linked), while a table may have up to 2,000 columns: a row with more
// values than one statement takes is written in parts, whole or not at all.
// The bound is lowered here so that a small table shows it.
class WideRowTest : public DbTest {
protected:
    WideRowTest()
    {
        m_db.Create(File(), "");
        // C7 must hold a value and C8 refuses one, so a part of the row can
        // fail after another part was written.
        std::string sql = "CREATE TABLE Wide (";
        for (int i = 1; i <= 8; ++i)
            sql += (i > 1 ? ", C" : "C") + std::to_string(i) + " TEXT(10)" + (i == 7 ? " NOT NULL" : "") +
                   (i == 8 ? " CHECK (C8 <> 'refused')" : "");
        m_db.Exec((sql + ")").c_str());
        sqlite3_limit(m_db.Handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 3);
    }
    // Sets every column to its name followed by the tag.
    static void SetAll(db::Recordset& rs, const std::string& tag, const std::string& last = {})
    {
        for (int i = 1; i <= 8; ++i)
            rs.SetFieldValue("C" + std::to_string(i), i == 8 && !last.empty() ? last : "C" + std::to_string(i) + tag);
    }
    // Every value of the row under the key, read by a statement of its own.
    std::vector<std::string> Stored(std::int64_t key)
    {
        db::Statement st(m_db.Handle(), "SELECT C1, C2, C3, C4, C5, C6, C7, C8 FROM Wide WHERE rowid = ?");
        st.BindInt(1, key);
        std::vector<std::string> values;
        if (st.Step())
            for (int i = 0; i < 8; ++i)
                values.push_back(st.ColumnUtf8(i));
        return values;
    }
    static std::vector<std::string> Tagged(const std::string& tag)
    {
        std::vector<std::string> values;
        for (int i = 1; i <= 8; ++i)
            values.push_back("C" + std::to_string(i) + tag);
        return values;
    }
    std::int64_t Rows()
    {
        db::Statement st(m_db.Handle(), "SELECT count(*) FROM Wide");
        st.Step();
        return st.ColumnInt(0);
    }
    Database m_db;
};

TEST_F(WideRowTest, ANewOrEditedRowKeepsEveryValue)
{
    auto rs = m_db.OpenRecordset("Wide");
    rs->AddNew();
    SetAll(*rs, "a");
    rs->Update();
    rs->AddNew(40); // the key takes a place of its own
    SetAll(*rs, "b");
    rs->Update();
    rs->Requery();
    ASSERT_EQ(rs->RecordCount(), 2u);
    const std::int64_t first = rs->Key();
    EXPECT_EQ(Stored(first), Tagged("a"));
    EXPECT_EQ(Stored(40), Tagged("b"));
    rs->Edit();
    SetAll(*rs, "c");
    rs->Update();
    EXPECT_EQ(Stored(first), Tagged("c"));
    EXPECT_EQ(std::get<std::string>(rs->GetFieldValue("C8")), "C8c");
    EXPECT_EQ(Stored(40), Tagged("b"));
}

TEST_F(WideRowTest, APartThatFailsLeavesNoHalfRow)
{
    auto rs = m_db.OpenRecordset("Wide");
    rs->AddNew();
    SetAll(*rs, "a");
    rs->Update();
    rs->MoveFirst();
    const std::int64_t first = rs->Key();
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "alone");
        if (inTransaction)
            m_db.BeginTrans();
        rs->AddNew();
        SetAll(*rs, "n", "refused"); // the last part fails
        EXPECT_THROW(rs->Update(), db::Error);
        EXPECT_EQ(rs->GetEditMode(), db::dbEditAdd); // still pending
        EXPECT_EQ(Rows(), 1);
        rs->CancelUpdate();
        rs->MoveFirst();
        rs->Edit();
        SetAll(*rs, "e", "refused");
        EXPECT_THROW(rs->Update(), db::Error);
        EXPECT_EQ(Stored(first), Tagged("a"));
        rs->CancelUpdate();
        if (inTransaction) {
            // The transaction goes on, and keeps what it wrote before.
            ASSERT_TRUE(m_db.InTransaction());
            rs->AddNew();
            SetAll(*rs, "t");
            rs->Update();
            m_db.CommitTrans();
            EXPECT_EQ(Rows(), 2);
        }
        EXPECT_FALSE(m_db.InTransaction());
    }
}

// A row whose commit another connection's read refuses leaves no
// transaction open behind it: the next row is stored for good.
TEST_F(WideRowTest, ARowWhoseCommitIsRefusedLeavesNoTransactionOpen)
{
    auto rs = m_db.OpenRecordset("Wide");
    {
        Database reader;
        reader.Open(File(), "");
        reader.Exec("BEGIN"); // a read, which takes no lock to write
        db::Statement read(reader.Handle(), "SELECT count(*) FROM Wide");
        ASSERT_TRUE(read.Step()); // holds its read until the end of the scope
        rs->AddNew();
        SetAll(*rs, "a");
        EXPECT_THROW(rs->Update(), db::Error);
        EXPECT_FALSE(m_db.InTransaction());
        read.Reset();
        reader.Exec("COMMIT");
    }
    rs->CancelUpdate();
    rs->AddNew();
    SetAll(*rs, "b");
    rs->Update();
    EXPECT_FALSE(m_db.InTransaction());
    Database other;
    other.Open(File(), "");
    db::Statement st(other.Handle(), "SELECT count(*) FROM Wide");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnInt(0), 1);
}

// A row deleted by another connection is not written back in parts either.
TEST_F(WideRowTest, AnEditOfADeletedRowIsRefused)
{
    auto rs = m_db.OpenRecordset("Wide");
    rs->AddNew();
    SetAll(*rs, "a");
    rs->Update();
    rs->Requery();
    rs->Edit();
    SetAll(*rs, "e");
    m_db.Exec("DELETE FROM Wide");
    try {
        rs->Update();
        ADD_FAILURE() << "no error";
    } catch (const db::Error& e) {
        EXPECT_STREQ(e.what(), "Record is deleted.");
    }
    EXPECT_EQ(Rows(), 0);
}

// A row of a table with as many columns as the engine gives in one result
// reads back (the bound is lowered here to this table's 8 columns).
TEST_F(WideRowTest, ARowOfAsManyColumnsAsAResultTakesReadsBack)
{
    sqlite3_limit(m_db.Handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 999);
    sqlite3_limit(m_db.Handle(), SQLITE_LIMIT_COLUMN, 8);
    auto rs = m_db.OpenRecordset("Wide");
    rs->AddNew();
    SetAll(*rs, "a");
    rs->Update();
    rs->Requery();
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(std::get<std::string>(rs->GetFieldValue("C" + std::to_string(i))), "C" + std::to_string(i) + "a");
}

} // namespace

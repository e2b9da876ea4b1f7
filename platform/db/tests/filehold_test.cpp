#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "platform/db/filehold.h"
#include "platform/db/tests/dbfixture.h"

namespace {

namespace fs = std::filesystem;
using db::Database;

// A save that waited for a hold on its file finds, once the hold goes, that
// the file was copied away and removed meanwhile: it is refused, and
// nothing is written into the file the move left behind. The copy is the
// file byte for byte, its password (which the hold never knew) still opening it.
TEST_F(DbTest, ASaveThatWaitedForAHoldIsRefusedOnceTheFileMoved)
{
    {
        Database d;
        d.Create(File(), "s3cret");
        MakePeople(d, {{1, "Ann"}});
    }
    // Another name of the file, which still reads it once the move removed the first.
    fs::create_hard_link(File(), File("left.mdb"));
    Database writer;
    writer.Open(File(), "s3cret");
    db::FileHold hold;
    ASSERT_FALSE(hold.Take(File(), std::chrono::milliseconds(0)));
    std::promise<void> started;
    std::string refused;
    std::thread save([&] {
        started.set_value();
        try {
            writer.BeginTrans();
            writer.Exec("INSERT INTO People (Number, Name) VALUES (2, 'Bob')");
            writer.CommitTrans();
        } catch (const db::Error& e) {
            refused = e.what();
            writer.Rollback();
        }
    });
    started.get_future().wait();
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the save waits for the hold
    EXPECT_EQ(hold.CopyToNewFile(File("left.mdb")), std::errc::file_exists) << "never over another file";
    EXPECT_FALSE(hold.CopyToNewFile(File("moved.mdb")));
    fs::remove(File());
    hold.Release();
    save.join();
    writer.Close();
    // Refused as it gets its turn: it had begun while the file was still there.
    EXPECT_EQ(refused, "The database file was replaced by another program run; close it and open it again.");
    EXPECT_EQ(ReadFile(File("moved.mdb")), ReadFile(File("left.mdb")));
    for (const char* name : {"left.mdb", "moved.mdb"}) {
        Database d;
        d.Open(File(name), "s3cret");
        EXPECT_EQ(d.OpenRecordset("People")->RecordCount(), 1u) << name;
    }
}

} // namespace

/*
 * Tests FileLock, which keeps a ".lock" file beside the file its target resolves to, and holds a
 * lock on it that other openers cannot take while the object lives. The fixture gives each test a
 * fresh folder named after the test and the process. canTake probes the lock through a second open
 * of the lock file, the way another run would.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/filelock.h"

namespace fs = std::filesystem;

namespace {

class FileLockTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("ordavo_filelock_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                 std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Whether another run could take the lock on this lock file now.
    static bool canTake(const fs::path& lockFile)
    {
        // Opening without O_CREAT makes a missing lock file count as not takeable.
        const int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
        if (fd == -1)
            return false;
        // flock locks conflict between separate opens even within one process, so this probe sees
        // a lock held here.
        const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return taken;
    }

    fs::path m_dir;
};

} // namespace

TEST_F(FileLockTest, HoldsTheLockFileBesideTheFileTheTargetNamesUntilItEnds)
{
    fs::create_directories(m_dir / "real");
    std::ofstream(m_dir / "real/data.txt") << "x";
    // The link points into real/, so its lock belongs beside real/data.txt.
    fs::create_symlink(m_dir / "real/data.txt", m_dir / "link.txt");
    const struct {
        const char* what;
        fs::path target;
        fs::path lockFile;
    } cases[] = {
        {"a file in a folder not yet made", m_dir / "new/data.txt", m_dir / "new/data.txt.lock"},
        {"a folder", m_dir / "real", m_dir / "real.lock"},
        {"a link", m_dir / "link.txt", m_dir / "real/data.txt.lock"},
    };
    for (const auto& c : cases) {
        {
            const FileLock lock(c.target);
            EXPECT_TRUE(lock.Held()) << c.what;
            ASSERT_TRUE(fs::exists(c.lockFile)) << c.what;
            EXPECT_FALSE(canTake(c.lockFile)) << c.what;
        }
        EXPECT_TRUE(canTake(c.lockFile)) << c.what << ": released at the end of its scope";
    }
    // Nothing is created beside the link itself.
    EXPECT_FALSE(fs::exists(m_dir / "link.txt.lock"));
}

TEST_F(FileLockTest, WithoutALockFileHoldsNothing)
{
    std::ofstream(m_dir / "file") << "x";
    // A regular file stands where a folder is needed, so no lock file can be created.
    const FileLock lock(m_dir / "file/below.txt"); // a file where its folder should be
    EXPECT_FALSE(lock.Held());
}

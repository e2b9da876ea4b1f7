#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/safefile.h"

namespace fs = std::filesystem;

namespace {

class SafeFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() /
                ("ordavo_safefile_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                 "_" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static std::string read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    static FileReplace save(const fs::path& p, const std::string& text)
    {
        return WriteFileReplacing(p, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    }
    static std::vector<std::string> names(const fs::path& folder)
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    fs::path m_dir;
};

// A writer that reports its progress through one pipe and then waits on another.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fd), 0); }
    ~Pipe()
    {
        for (int f : fd)
            if (f >= 0)
                ::close(f);
    }
    void signal() const { EXPECT_EQ(::write(fd[1], "x", 1), 1); }
    bool wait() const
    {
        char c;
        return ::read(fd[0], &c, 1) == 1;
    }
};

// Everything that arrives on a descriptor until its last writer closes it.
std::string drain(int fd)
{
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    return out;
}

mode_t fileTypeOf(const fs::path& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

int exitCodeOf(pid_t child)
{
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

} // namespace

TEST_F(SafeFileTest, SavingALinkReplacesTheFileItNamesAndKeepsTheLinks)
{
    fs::create_directories(m_dir / "real");
    fs::create_directories(m_dir / "links");
    put(m_dir / "real" / "form.crf", "old");
    fs::create_symlink("../real/form.crf", m_dir / "links" / "relative.crf");
    fs::create_symlink(m_dir / "links" / "relative.crf", m_dir / "links" / "chain.crf");
    fs::create_symlink("../real/new.crf", m_dir / "links" / "dangling.crf");

    struct Case {
        const char* link;
        const char* target;
    };
    const Case cases[] = {{"relative.crf", "form.crf"}, {"chain.crf", "form.crf"}, {"dangling.crf", "new.crf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        const fs::path link = m_dir / "links" / c.link;
        const std::string text = std::string("through ") + c.link;
        const std::size_t before = names(m_dir / "real").size();
        std::size_t during = 0;
        const FileReplace result = WriteFileReplacing(link, [&](std::FILE* f) {
            during = names(m_dir / "real").size();
            return std::fputs(text.c_str(), f) >= 0;
        });
        ASSERT_EQ(result, FileReplace::Done);
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(read(m_dir / "real" / c.target), text);
        EXPECT_EQ(during, before + 1) << "the temporary file lies beside the real file, so the rename stays on one "
                                         "file system";
    }
    EXPECT_EQ(names(m_dir / "real"), (std::vector<std::string>{"form.crf", "new.crf"}));
    EXPECT_EQ(names(m_dir / "links"), (std::vector<std::string>{"chain.crf", "dangling.crf", "relative.crf"}));

    // Links that go round in a circle name no file: nothing is written anywhere.
    fs::create_symlink("loop-b", m_dir / "links" / "loop-a");
    fs::create_symlink("loop-a", m_dir / "links" / "loop-b");
    EXPECT_EQ(save(m_dir / "links" / "loop-a", "x"), FileReplace::CannotCreate);
    EXPECT_FALSE(ResolveFileLinks(m_dir / "links" / "loop-a"));
    EXPECT_EQ(names(m_dir / "links").size(), 5u);
    EXPECT_EQ(*ResolveFileLinks(m_dir / "real" / "form.crf"), m_dir / "real" / "form.crf");
}

TEST_F(SafeFileTest, AFileSizeLimitIsAWriteErrorThatKeepsTheOldFile)
{
    const fs::path path = m_dir / "page.fim";
    put(path, "old");
    const std::string big(256 * 1024, 'x');

    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Without the signal ignored, the first write past the limit would end this test program.
    const FileReplace bytes = save(path, big);
    const FileReplace checked = WriteFileReplacing(
        path, [&](std::FILE* f) { return std::fwrite(big.data(), 1, big.size(), f) == big.size(); });
    const FileReplace unchecked = WriteFileReplacing(path, [&](std::FILE* f) {
        std::fwrite(big.data(), 1, big.size(), f);
        return true;
    });
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_EQ(bytes, FileReplace::WriteError);
    EXPECT_EQ(checked, FileReplace::WriteError);
    EXPECT_EQ(unchecked, FileReplace::WriteError);
    EXPECT_EQ(read(path), "old");
    EXPECT_EQ(names(m_dir), std::vector<std::string>{"page.fim"}) << "no temporary file stays";
}

TEST_F(SafeFileTest, AWriteThatEndsWithoutCommitKeepsTheOldFile)
{
    const fs::path path = m_dir / "out.pdf";
    put(path, "old");
    {
        ReplacingFile out(path);
        ASSERT_NE(out.File(), nullptr);
        std::fputs("half a file", out.File());
        std::fflush(out.File());
        EXPECT_EQ(read(path), "old") << "the target is untouched while the writing goes on";
    } // dropped without Commit, as when the writer gives up
    EXPECT_THROW(WriteFileReplacing(path,
                                    [](std::FILE* f) -> bool {
                                        std::fputs("half a file", f);
                                        throw std::runtime_error("writer failed");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(read(path), "old");
    EXPECT_EQ(names(m_dir), std::vector<std::string>{"out.pdf"}) << "no temporary file stays";

    ReplacingFile out(path);
    std::fputs("whole", out.File());
    EXPECT_EQ(out.Commit(), FileReplace::Done);
    EXPECT_EQ(read(path), "whole");
    EXPECT_EQ(out.Commit(), FileReplace::CannotCreate) << "a write ends once";
}

TEST_F(SafeFileTest, TheNextSaveClearsWhatAKilledSaveLeftButNotALiveWritersFile)
{
    const fs::path path = m_dir / "Ordavo.conf";
    put(path, "old");
    const std::string big(1024 * 1024, 'k');

    // Another process is in the middle of its own save of the same file.
    Pipe started, release;
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        ::close(release.fd[1]); // a parent that stops early ends the wait
        release.fd[1] = -1;
        const FileReplace r = WriteFileReplacing(path, [&](std::FILE* f) {
            std::fputs("live writer", f);
            std::fflush(f);
            started.signal();
            return release.wait();
        });
        ::_exit(r == FileReplace::Done ? 0 : 1);
    }
    ASSERT_TRUE(started.wait());
    ASSERT_EQ(names(m_dir).size(), 2u);

    // A save killed half-way leaves its temporary file.
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        WriteFileReplacing(path, [&](std::FILE* f) {
            std::fwrite(big.data(), 1, big.size(), f);
            std::fflush(f);
            ::raise(SIGKILL);
            return true;
        });
        ::_exit(0);
    }
    ASSERT_EQ(exitCodeOf(killed), -SIGKILL);
    ASSERT_EQ(names(m_dir).size(), 3u);
    EXPECT_EQ(read(path), "old");

    ASSERT_EQ(save(path, "ours"), FileReplace::Done);
    EXPECT_EQ(read(path), "ours");
    EXPECT_EQ(names(m_dir).size(), 2u) << "the killed save's file is gone, the live writer's stays";

    release.signal();
    EXPECT_EQ(exitCodeOf(live), 0);
    EXPECT_EQ(read(path), "live writer");
    EXPECT_EQ(names(m_dir), std::vector<std::string>{"Ordavo.conf"});
}

// The rename needs only the folder to be writable; a file the user may not
// write is still not replaced. Root may write any file, so as root the saves
// run in a child that has become another user.
TEST_F(SafeFileTest, AFileTheUserMayNotWriteIsLeftAsItWas)
{
    fs::permissions(m_dir, fs::perms::all);
    put(m_dir / "locked.csv", "PROTECTED");
    const fs::perms readOnly = fs::perms(0444);
    fs::permissions(m_dir / "locked.csv", readOnly);
    fs::create_symlink("locked.csv", m_dir / "link.csv");
    put(m_dir / "open.csv", "old");
    fs::permissions(m_dir / "open.csv", fs::perms(0666));

    Pipe results;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        constexpr uid_t nobody = 65534;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(2);
        const char saved[] = {static_cast<char>(save(m_dir / "locked.csv", "new")),
                              static_cast<char>(save(m_dir / "link.csv", "new")),
                              static_cast<char>(save(m_dir / "open.csv", "new"))};
        ::_exit(::write(results.fd[1], saved, sizeof saved) == sizeof saved ? 0 : 1);
    }
    ASSERT_EQ(exitCodeOf(child), 0);
    char saved[3] = {};
    ASSERT_EQ(::read(results.fd[0], saved, sizeof saved), 3);
    EXPECT_EQ(FileReplace(saved[0]), FileReplace::CannotCreate);
    EXPECT_EQ(FileReplace(saved[1]), FileReplace::CannotCreate) << "through a link";
    EXPECT_EQ(FileReplace(saved[2]), FileReplace::Done) << "the folder is open to the user";
    EXPECT_EQ(read(m_dir / "locked.csv"), "PROTECTED");
    EXPECT_EQ(fs::status(m_dir / "locked.csv").permissions(), readOnly);
    EXPECT_EQ(read(m_dir / "open.csv"), "new");
    EXPECT_EQ(names(m_dir), (std::vector<std::string>{"link.csv", "locked.csv", "open.csv"}))
        << "no temporary file stays";
}

TEST_F(SafeFileTest, ATargetThatIsNoRegularFileIsWrittenIntoAndStaysWhatItWas)
{
    const std::string text = "1,\"Smith\"\n2,\"Jones\"\n";

    // A named pipe with a reader: the reader gets the text, the pipe stays a pipe.
    const fs::path fifo = m_dir / "records.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open until the save is over, so the reader sees its end only then
    // and never waits for a writer that went elsewhere.
    const int holder = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(holder, 0);
    const int readEnd = ::open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(readEnd, 0);
    std::string received;
    std::thread reader([&] { received = drain(readEnd); });
    const FileReplace toFifo = save(fifo, text);
    ::close(holder);
    reader.join();
    ::close(readEnd);
    EXPECT_EQ(toFifo, FileReplace::Done);
    EXPECT_EQ(received, text);
    EXPECT_EQ(fileTypeOf(fifo), S_IFIFO);

    // Standard output and the like: a link of /proc that names a pipe.
    Pipe out;
    const fs::path outLink = "/proc/self/fd/" + std::to_string(out.fd[1]);
    EXPECT_EQ(save(outLink, text), FileReplace::Done);
    ::close(out.fd[1]);
    out.fd[1] = -1;
    EXPECT_EQ(drain(out.fd[0]), text);

    // A link to a null device: the device stays a device. The test makes its
    // own device where it may, so a writer that renamed over it would not
    // replace the system's.
    fs::path device = m_dir / "null";
    if (::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0 || ::access(device.c_str(), W_OK) != 0 ||
        [&] {
            const int fd = ::open(device.c_str(), O_WRONLY);
            return fd < 0 || ::close(fd) != 0;
        }()) {
        if (::access("/dev", W_OK) == 0)
            GTEST_SKIP() << "no device of its own here, and /dev/null is not to be risked";
        device = "/dev/null";
    }
    fs::create_symlink(device, m_dir / "export.txt");
    EXPECT_EQ(save(m_dir / "export.txt", text), FileReplace::Done);
    EXPECT_EQ(fileTypeOf(device), S_IFCHR);
    EXPECT_TRUE(fs::is_symlink(m_dir / "export.txt"));
    EXPECT_EQ(read(m_dir / "export.txt"), "");

    std::vector<std::string> left = names(m_dir);
    std::erase(left, "null");
    EXPECT_EQ(left, (std::vector<std::string>{"export.txt", "records.fifo"})) << "no temporary file stays";
}

// A move takes a free name only: an entry of the new name, a file, a link
// or a folder, stays as it is and so does the file that would have moved.
TEST_F(SafeFileTest, AMoveWithoutReplacingLeavesAnEntryOfTheNewNameAlone)
{
    put(m_dir / "a", "a");
    put(m_dir / "taken", "taken");
    fs::create_symlink("nowhere", m_dir / "link");
    fs::create_directory(m_dir / "folder");
    for (const char* name : {"taken", "link", "folder"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(MoveWithoutReplacing(m_dir / "a", m_dir / name), std::errc::file_exists);
        EXPECT_EQ(read(m_dir / "a"), "a");
    }
    EXPECT_EQ(read(m_dir / "taken"), "taken");
    EXPECT_EQ(fs::read_symlink(m_dir / "link"), "nowhere");
    EXPECT_FALSE(MoveWithoutReplacing(m_dir / "a", m_dir / "b"));
    EXPECT_EQ(read(m_dir / "b"), "a");
    EXPECT_FALSE(fs::exists(m_dir / "a"));
}

#include "platform/safefile.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system itself follows before it calls a chain a loop.
constexpr int kMaxLinks = 40;
// Room left in a folder entry's name (255 bytes) for the temporary file's tail.
constexpr std::size_t kMaxTargetNameInTemp = 200;
constexpr std::size_t kMaxHostInTemp = 32;
constexpr std::string_view kTempTail = "XXXXXX";

// Keeps errno across clean-up calls, so a caller reads the error that failed the save.
class ErrnoKeeper {
public:
    ErrnoKeeper() : m_errno(errno) {}
    ~ErrnoKeeper() { errno = m_errno; }
    ErrnoKeeper(const ErrnoKeeper&) = delete;
    ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

private:
    int m_errno;
};

void ignoreFileSizeSignal()
{
    static const bool done = [] {
        struct sigaction current {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGXFSZ, &ignore, nullptr);
        }
        return true;
    }();
    (void)done;
}

// This host's name as it may stand in a file name.
const std::string& hostTag()
{
    static const std::string tag = [] {
        char name[256] = {};
        std::string out;
        if (::gethostname(name, sizeof name - 1) == 0)
            for (const char* p = name; *p && out.size() < kMaxHostInTemp; ++p)
                if (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-')
                    out.push_back(*p);
        return out.empty() ? std::string("host") : out;
    }();
    return tag;
}

// ".NAME.HOST." : what every temporary file of the target begins with; the
// writer's process id, a dot and six random characters follow.
std::string tempPrefix(const std::filesystem::path& target)
{
    const std::string name = target.filename().string();
    return "." + name.substr(0, kMaxTargetNameInTemp) + "." + hostTag() + ".";
}

// The process that wrote a temporary file of the prefix, or 0 when the name
// is not one of ours.
pid_t writerOf(std::string_view name, std::string_view prefix)
{
    if (!name.starts_with(prefix))
        return 0;
    name.remove_prefix(prefix.size());
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || name.size() - dot - 1 != kTempTail.size())
        return 0;
    for (char c : name.substr(dot + 1))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return 0;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + dot, pid);
    if (ec != std::errc() || end != name.data() + dot || pid <= 0)
        return 0;
    return pid;
}

// Removes the temporary files of the target that a dead process of this host
// left behind. Failures only leave the files where they are.
void removeLeftovers(const std::filesystem::path& target)
{
    const ErrnoKeeper keep;
    const std::string prefix = tempPrefix(target);
    const pid_t self = ::getpid();
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const pid_t pid = writerOf(name, prefix);
        if (pid == 0 || pid == self)
            continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue; // alive (or not ours to ask about)
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::unlink(it->path().c_str());
    }
}

} // namespace

std::optional<std::filesystem::path> ResolveFileLinks(const std::filesystem::path& path)
{
    std::filesystem::path current = path;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (hops == kMaxLinks) {
            errno = ELOOP;
            return std::nullopt;
        }
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(current, ec);
        if (ec) {
            errno = ec.value();
            return std::nullopt;
        }
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
}

ReplacingFile::ReplacingFile(const std::filesystem::path& path)
{
    ignoreFileSizeSignal();
    // The path itself is opened, not what its links spell: a link of /proc
    // such as /dev/stdout names a pipe by a text that is no path. A target
    // that is no regular file is written straight into: there is nothing
    // beside it to rename over it, and renaming would put a plain file in
    // the place of the pipe or device.
    if (struct stat named {};
        ::stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return;
        m_file = ::fdopen(fd, "wb");
        if (!m_file) {
            const ErrnoKeeper keep;
            ::close(fd);
        }
        return;
    }
    const std::optional<std::filesystem::path> resolved = ResolveFileLinks(path);
    if (!resolved)
        return;
    m_target = *resolved;
    // The rename needs only the folder to be writable: a file the user may
    // not write is refused here, as opening it for writing would refuse it.
    if (::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return;
    removeLeftovers(m_target);

    std::string temp = (m_target.parent_path() / tempPrefix(m_target)).string() + std::to_string(::getpid()) + "." +
                       std::string(kTempTail);
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return;
    struct stat st {};
    if (::stat(m_target.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    m_file = ::fdopen(fd, "w+b");
    if (!m_file) {
        const ErrnoKeeper keep;
        ::close(fd);
        ::unlink(temp.c_str());
        return;
    }
    m_temp = std::move(temp);
}

ReplacingFile::~ReplacingFile()
{
    Abandon();
}

FileReplace ReplacingFile::Commit()
{
    if (!m_file)
        return FileReplace::CannotCreate;
    std::FILE* file = std::exchange(m_file, nullptr);
    FileReplace result = FileReplace::Done;
    if (std::fflush(file) != 0 || std::ferror(file) || (!m_temp.empty() && ::fsync(::fileno(file)) != 0))
        result = FileReplace::WriteError;
    if (std::fclose(file) != 0 && result == FileReplace::Done)
        result = FileReplace::WriteError;
    if (m_temp.empty())
        return result;
    if (result == FileReplace::Done && std::rename(m_temp.c_str(), m_target.c_str()) != 0)
        result = FileReplace::CannotReplace;
    if (result != FileReplace::Done) {
        const ErrnoKeeper keep;
        ::unlink(m_temp.c_str());
    }
    m_temp.clear();
    return result;
}

void ReplacingFile::Abandon()
{
    if (!m_file)
        return;
    const ErrnoKeeper keep;
    std::fclose(std::exchange(m_file, nullptr));
    if (!m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

FileReplace WriteFileReplacing(const std::filesystem::path& path, const std::function<bool(std::FILE*)>& write)
{
    ReplacingFile out(path);
    if (!out.File())
        return FileReplace::CannotCreate;
    // Should the writer throw, the file is abandoned as the exception goes on.
    if (!write(out.File())) {
        const FileReplace result = std::ferror(out.File()) ? FileReplace::WriteError : FileReplace::WriterFailed;
        out.Abandon();
        return result;
    }
    return out.Commit();
}

FileReplace WriteFileReplacing(const std::filesystem::path& path, std::span<const unsigned char> bytes)
{
    return WriteFileReplacing(path, [bytes](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}

std::error_code MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (const int error = errno; error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return {error, std::generic_category()};
    // A file system without that rename: a second name, then the first goes.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0)
            return {};
        const int error = errno;
        ::unlink(to.c_str());
        return {error, std::generic_category()};
    }
    if (const int error = errno; error != EPERM && error != ENOTSUP && error != ENOSYS)
        return {error, std::generic_category()};
    // Nor links (some network and user-space file systems): look, then rename.
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec)))
        return std::make_error_code(std::errc::file_exists);
    std::filesystem::rename(from, to, ec);
    return ec;
}

std::error_code SyncToDisk(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {errno, std::generic_category()};
    std::error_code result;
    if (::fsync(fd) != 0)
        result.assign(errno, std::generic_category());
    ::close(fd);
    return result;
}

std::error_code CopyFileReplacing(const std::filesystem::path& source, const std::filesystem::path& path)
{
    struct Close {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    const std::unique_ptr<std::FILE, Close> in(std::fopen(source.c_str(), "rb"));
    if (!in)
        return {errno, std::generic_category()};
    errno = 0;
    const FileReplace result = WriteFileReplacing(path, [&in](std::FILE* out) {
        char buffer[16384];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
            if (std::fwrite(buffer, 1, n, out) != n)
                return false;
        }
        return !std::ferror(in.get());
    });
    if (result == FileReplace::Done)
        return {};
    return {errno != 0 ? errno : EIO, std::generic_category()};
}

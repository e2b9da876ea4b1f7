#include "platform/safefile.h"

#include <string>

#include <sys/stat.h>
#include <unistd.h>

FileReplace WriteFileReplacing(const std::filesystem::path& path, const std::function<bool(std::FILE*)>& write)
{
    std::string temp = path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return FileReplace::CannotCreate;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    std::FILE* file = ::fdopen(fd, "w+b");
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        return FileReplace::CannotCreate;
    }
    FileReplace result;
    try {
        result = write(file) ? FileReplace::Done : FileReplace::WriterFailed;
    } catch (...) {
        std::fclose(file);
        ::unlink(temp.c_str());
        throw;
    }
    if (result == FileReplace::Done && (std::fflush(file) != 0 || std::ferror(file) || ::fsync(fd) != 0))
        result = FileReplace::WriteError;
    if (std::fclose(file) != 0 && result == FileReplace::Done)
        result = FileReplace::WriteError;
    if (result == FileReplace::Done && std::rename(temp.c_str(), path.c_str()) != 0)
        result = FileReplace::CannotReplace;
    if (result != FileReplace::Done)
        ::unlink(temp.c_str());
    return result;
}

FileReplace WriteFileReplacing(const std::filesystem::path& path, std::span<const unsigned char> bytes)
{
    return WriteFileReplacing(path, [bytes](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}

#include "app/desktopentry.h"

#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

#include "platform/safefile.h"
#include "platform/userfolders.h"

extern char** environ;

namespace fs = std::filesystem;

namespace desktop {

namespace {

// A value of the Exec key, which is unescaped twice: as a string of the
// entry file (\\, \n, \t, \r), then by the quoting rule of its arguments
// (a backslash before ", `, $ and \). So the path is quoted first and the
// quoted text escaped as a string after, which keeps any folder name one
// argument on one line; a literal % is doubled.
std::string ExecArgument(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        case '%': value += "%%"; break;
        default: value += c;
        }
    }
    return value;
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the file when its content differs; true when it was written.
bool Update(const fs::path& path, const std::string& text, bool& changed, std::string* error)
{
    std::error_code ec;
    if (fs::exists(path, ec) && ReadAll(path) == text)
        return true;
    fs::create_directories(path.parent_path(), ec);
    const FileReplace result = WriteFileReplacing(
        path, [&text](std::FILE* f) { return std::fwrite(text.data(), 1, text.size(), f) == text.size(); });
    if (result != FileReplace::Done) {
        if (error)
            *error = "Unable to write " + path.string();
        return false;
    }
    changed = true;
    return true;
}

// Runs a tool of the desktop with its arguments (no shell); a tool that is
// not installed is no error.
void RunTool(const char* tool, const std::string& argument)
{
    std::vector<char*> argv = {const_cast<char*>(tool), const_cast<char*>("-q"), const_cast<char*>(argument.c_str()),
                               nullptr};
    if (std::string_view(tool) == "update-mime-database")
        argv.erase(argv.begin() + 1); // takes no -q
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid, tool, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

} // namespace

fs::path DataFolder()
{
    return XdgBaseFolder("XDG_DATA_HOME", fs::path(".local") / "share");
}

std::string DesktopEntryText(const fs::path& program)
{
    return std::string("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Ordavo\n"
                       "GenericName=Form Reader\n"
                       "Comment=Design paper forms and read filled-in copies into their databases\n"
                       "Exec=") +
           ExecArgument(program.string()) +
           " %f\n"
           "Terminal=false\n"
           "Categories=Office;\n"
           "MimeType=" + kFormType + ";" + kFormImageType + ";\n";
}

std::string MimePackageText()
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"") +
           kFormType +
           "\">\n"
           "    <comment>Form File</comment>\n"
           "    <glob pattern=\"*.crf\"/>\n"
           "  </mime-type>\n"
           "  <mime-type type=\"" + kFormImageType +
           "\">\n"
           "    <comment>Form Image File</comment>\n"
           "    <sub-class-of type=\"image/bmp\"/>\n"
           "    <glob pattern=\"*.fim\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

bool InstallDesktopEntry(const fs::path& program, std::string* error)
{
    const fs::path data = DataFolder();
    if (data.empty()) {
        if (error)
            *error = "No home folder to install the desktop entry into.";
        return false;
    }
    bool mimeChanged = false;
    bool entryChanged = false;
    if (!Update(data / "mime" / "packages" / "ordavo.xml", MimePackageText(), mimeChanged, error))
        return false;
    if (!Update(data / "applications" / "ordavo.desktop", DesktopEntryText(program), entryChanged, error))
        return false;
    if (mimeChanged)
        RunTool("update-mime-database", (data / "mime").string());
    if (entryChanged)
        RunTool("update-desktop-database", (data / "applications").string());
    return true;
}

} // namespace desktop

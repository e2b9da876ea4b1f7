#include "platform/services/profile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <wx/fileconf.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "platform/cp1252.h"
#include "platform/filelock.h"
#include "platform/safefile.h"
#include "platform/services/messagebox.h"
#include "platform/userfolders.h"
#include "platform/utf8.h"
#include "platform/wxtext.h"

namespace {

// What tells one state of the profile file from another: another run replaces
// the file (a new inode), an editor rewrites it in place (a new size or time).
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0; // nanoseconds
    std::int64_t changed = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::filesystem::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    const auto ns = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; };
    return {true, st.st_dev, st.st_ino, st.st_size, ns(st.st_mtim), ns(st.st_ctim)};
}

std::filesystem::path g_override;
std::unique_ptr<wxFileConfig> g_config;
std::filesystem::path g_configPath;
// The file as it was when g_config was read from it (or last saved).
FileStamp g_stamp;
// The file on the disk could not be read whole: it is kept aside before the
// first write replaces it.
bool g_unreadable = false;

// wxFileConfig's format as a wildcard pattern: each conversion becomes "*".
wxString formatPattern(const wxString& format)
{
    wxString pattern;
    for (auto it = format.begin(); it != format.end(); ++it) {
        if (*it != '%') {
            pattern += *it;
            continue;
        }
        // Flags, width, precision and length, then the conversion itself.
        while (it + 1 != format.end() && wxString("-+ #.0123456789hlLqjzt").Find(*(it + 1)) != wxNOT_FOUND)
            ++it;
        if (it + 1 != format.end())
            ++it;
        pattern += '*';
    }
    return pattern;
}

// The parser's notices that lose no line: a key found again in its group (the
// later value is the one read and written) and a group begun again further
// down. Any other notice means a line was skipped.
bool losesNoLine(const wxString& message)
{
    for (const char* format : {"file '%s', line %zu: key '%s' was first found at line %d.",
                               "entry '%s' appears more than once in group '%s'"})
        if (message.Matches(formatPattern(wxGetTranslation(format))))
            return true;
    return false;
}

// Notes whether parsing the profile text complained of a line it skipped,
// which would be lost on the next save.
class ParseWatch : public wxLog {
public:
    ParseWatch() : m_previous(wxLog::SetActiveTarget(this)), m_previousAssert(wxSetAssertHandler(onAssert))
    {
        s_failed = false;
    }
    ~ParseWatch() override
    {
        wxSetAssertHandler(m_previousAssert);
        wxLog::SetActiveTarget(m_previous);
    }
    ParseWatch(const ParseWatch&) = delete;
    ParseWatch& operator=(const ParseWatch&) = delete;
    bool Failed() const { return s_failed; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning && !losesNoLine(message))
            s_failed = true;
    }

private:
    static void onAssert(const wxString&, int, const wxString&, const wxString&, const wxString& message)
    {
        // A group begun again: the group now starts at its later header.
        if (message != wxS("changing line for a non-root group?"))
            s_failed = true;
    }

    static inline bool s_failed = false;
    wxLog* m_previous;
    wxAssertHandler_t m_previousAssert;
};

bool isUtf8(std::string_view text)
{
    while (!text.empty()) {
        const Utf8Char c = FirstUtf8Char(text);
        if (c.code == kNotUtf8)
            return false;
        text.remove_prefix(c.length);
    }
    return true;
}

// The lines of text that are UTF-8, as the file is written. A line that is
// not could not be read; left out, it cannot make the others read in another
// encoding. The lines below a section header that is not are left out up to
// the next header: they belong to no section that could be read. whole turns
// false when a line is left out.
std::string utf8Lines(std::string_view text, bool& whole)
{
    std::string kept;
    bool unreadSection = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end == std::string_view::npos ? text.size() : end + 1);
        text.remove_prefix(line.size());
        const bool utf8 = isUtf8(line);
        whole = whole && utf8;
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line[first] == '[')
            unreadSection = !utf8;
        if (utf8 && !unreadSection)
            kept += line;
    }
    return kept;
}

// Reads and parses the profile file; false when it could not be read or
// parsed whole (what could be parsed is kept).
bool load(const std::filesystem::path& path, std::unique_ptr<wxFileConfig>& config)
{
    std::string bytes;
    bool read = false;
    try {
        std::ifstream in(path, std::ios::binary);
        if (in)
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        read = in.is_open() && !in.bad();
    } catch (const std::ios_base::failure&) {
        bytes.clear(); // a folder, or a read error half-way
    }
    // A text file holds no NUL byte; a file cut short by a crash ends in them.
    // What stands before the first one is read, up to the last whole line (a
    // line cut in two could hold half a value).
    const std::size_t nul = bytes.find('\0');
    const bool text = nul == std::string::npos;
    std::size_t length = bytes.size();
    if (!text) {
        const std::size_t lineEnd = bytes.rfind('\n', nul);
        length = lineEnd == std::string::npos ? 0 : lineEnd + 1;
    }
    bool utf8 = true;
    const std::string lines = utf8Lines(std::string_view(bytes).substr(0, length), utf8);
    // All UTF-8 now, so the parser's decoding (which takes a byte order mark
    // too) reads it as UTF-8.
    wxMemoryInputStream stream(lines.data(), lines.size());
    const ParseWatch watch;
    config = std::make_unique<wxFileConfig>(stream);
    return read && text && utf8 && !watch.Failed();
}

// The name beside the file under which an unreadable profile is kept.
std::filesystem::path backupName(const std::filesystem::path& file)
{
    std::filesystem::path name = file;
    name += ".unreadable";
    std::error_code ec;
    for (int n = 2; std::filesystem::symlink_status(name, ec).type() != std::filesystem::file_type::not_found; ++n) {
        name = file;
        name += ".unreadable-" + std::to_string(n);
    }
    return name;
}

std::string shown(const std::filesystem::path& path)
{
    return Utf8ToCp1252(path.string());
}

// Where the unreadable profile file was moved aside.
struct SetAside {
    std::filesystem::path file;   // empty: it was gone meanwhile, nothing was moved
    std::filesystem::path backup;
};

// Moves the unreadable profile file aside (the file a link names, the link
// stays). Nothing, with a message, when it cannot be moved: the file is then
// not replaced.
std::optional<SetAside> setUnreadableAside()
{
    const auto file = ResolveFileLinks(g_configPath);
    std::error_code ec;
    if (file && std::filesystem::symlink_status(*file, ec).type() == std::filesystem::file_type::not_found)
        return SetAside{}; // gone meanwhile: nothing to keep
    const std::filesystem::path backup = file ? backupName(*file) : std::filesystem::path();
    if (!file || std::rename(file->c_str(), backup.c_str()) != 0) {
        ShowMessage("The settings file \"" + shown(g_configPath) +
                    "\" could not be read, and it could not be kept aside. Settings are not saved.");
        return std::nullopt;
    }
    return SetAside{*file, backup};
}

// Copies the entries of the current group of from, and of every group below
// it, into the same groups of to. The parser keeps the lines it could not
// parse among the lines it writes back; a copy leaves them behind.
void copyEntries(wxFileConfig& from, wxFileConfig& to)
{
    std::vector<wxString> entries;
    std::vector<wxString> groups;
    wxString name;
    long index = 0;
    for (bool more = from.GetFirstEntry(name, index); more; more = from.GetNextEntry(name, index))
        entries.push_back(name);
    for (bool more = from.GetFirstGroup(name, index); more; more = from.GetNextGroup(name, index))
        groups.push_back(name);
    for (const wxString& key : entries)
        if (wxString value; from.Read(key, &value))
            to.Write(key, value);
    for (const wxString& group : groups) {
        from.SetPath(group);
        to.SetPath(group);
        copyEntries(from, to);
        from.SetPath(wxS(".."));
        to.SetPath(wxS(".."));
    }
}

// An empty profile, as for a file that does not exist yet.
std::unique_ptr<wxFileConfig> emptyConfig()
{
    return std::make_unique<wxFileConfig>(wxString(), wxString(), wxString(), wxString(), 0);
}

void readAsWritten(wxFileConfig& config)
{
    config.SetRecordDefaults(false);
    // A value is read as it was written: "$NAME" in a folder or a password stays as it is.
    config.SetExpandEnvVars(false);
}

std::filesystem::path defaultPath()
{
    if (const char* p = std::getenv("ORDAVO_PROFILE"); p && *p)
        return p;
    const std::filesystem::path base = XdgBaseFolder("XDG_CONFIG_HOME", ".config");
    if (base.empty())
        return {}; // no home anywhere: no file is the user's own
    return base / "Brenlow" / "Ordavo.conf";
}

// The profile as the file now stands: read again whenever the file changed
// since it was last read or saved.
wxFileConfig& config()
{
    const auto path = ProfilePath();
    // Taken before reading: a change made while reading shows at the next use.
    const FileStamp stamp = stampOf(path);
    if (!g_config || g_configPath != path || stamp != g_stamp) {
        // Loaded from a stream and saved by us, so the profile works before
        // (and without) a wxApp.
        std::error_code ec;
        g_unreadable = false;
        if (std::filesystem::exists(path, ec))
            g_unreadable = !load(path, g_config);
        else
            g_config = emptyConfig();
        readAsWritten(*g_config);
        g_configPath = path;
        g_stamp = stamp;
    }
    return *g_config;
}

// Writes the whole profile through a temporary file that replaces the old one.
bool save()
{
    std::optional<SetAside> aside;
    if (g_unreadable) {
        aside = setUnreadableAside();
        if (!aside)
            return false;
        g_unreadable = false;
        // What could be read stays cached until a save writes it out; the
        // file written holds that alone, so the next run reads it whole.
        g_stamp = stampOf(g_configPath);
        auto parsed = emptyConfig();
        g_config->SetPath(wxS("/"));
        copyEntries(*g_config, *parsed);
        readAsWritten(*parsed);
        g_config = std::move(parsed);
    }
    std::error_code ec;
    std::filesystem::create_directories(g_configPath.parent_path(), ec);
    wxMemoryOutputStream text;
    bool written = g_config->Save(text);
    if (written) {
        const auto* bytes = static_cast<const unsigned char*>(text.GetOutputStreamBuffer()->GetBufferStart());
        written = WriteFileReplacing(g_configPath, std::span(bytes, text.GetLength())) == FileReplace::Done;
    }
    const bool keptAside = aside && !aside->file.empty();
    if (!written && keptAside && std::rename(aside->backup.c_str(), aside->file.c_str()) == 0) {
        // The file is back as it was, to be read again and kept aside at the
        // next write: nothing else holds what could be read.
        g_config.reset();
        return false;
    }
    if (keptAside)
        ShowMessage("The settings file \"" + shown(aside->file) + "\" could not be read whole. It was kept as \"" +
                    shown(aside->backup) + "\"; the settings that could not be read are back at their defaults.");
    if (!written)
        return false;
    g_stamp = stampOf(g_configPath); // what is cached is what the file now holds
    return true;
}

wxString entry(std::string_view section, std::string_view key)
{
    // Slashes would open sub-groups; section and key names never hold one.
    return "/" + ToWx(section) + "/" + ToWx(key);
}

// Sets one value into the file as it stands now and saves it, leaving every
// other value as the file held it.
template <typename Value>
bool writeValue(std::string_view section, std::string_view key, const Value& value)
{
    const std::filesystem::path path = ProfilePath();
    if (path.empty())
        return false;
    // Held while the file is read again, changed and replaced.
    const FileLock lock(path);
    wxFileConfig& cache = config();
    const wxString name = entry(section, key);
    wxString before;
    const bool had = cache.Read(name, &before);
    if (cache.Write(name, value) && save())
        return true;
    // Reads go on without the value the file lacks. Only that entry goes back:
    // the cache may hold the one copy of what a file that could not be read
    // whole gave, should that file not have gone back under its name.
    if (g_config) {
        if (had)
            g_config->Write(name, before);
        else
            g_config->DeleteEntry(name, false);
    }
    return false;
}

} // namespace

std::filesystem::path ProfilePath()
{
    return g_override.empty() ? defaultPath() : g_override;
}

void SetProfilePath(const std::filesystem::path& path)
{
    g_override = path;
    g_config.reset();
}

int GetProfileInt(std::string_view section, std::string_view key, int defaultValue)
{
    long value = defaultValue;
    if (!config().Read(entry(section, key), &value, static_cast<long>(defaultValue)))
        return defaultValue;
    // A hand-edited number beyond int must not wrap into one that reads as valid.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return defaultValue;
    return static_cast<int>(value);
}

std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue)
{
    wxString value;
    if (!config().Read(entry(section, key), &value))
        return std::string(defaultValue);
    return FromWx(value);
}

std::optional<std::string> GetProfileStringExact(std::string_view section, std::string_view key)
{
    wxString value;
    if (!config().Read(entry(section, key), &value))
        return std::nullopt;
    return FromWxExact(value);
}

bool ProfileHasValue(std::string_view section, std::string_view key)
{
    return config().HasEntry(entry(section, key));
}

bool WriteProfileInt(std::string_view section, std::string_view key, int value)
{
    return writeValue(section, key, static_cast<long>(value));
}

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value)
{
    return writeValue(section, key, ToWx(value));
}

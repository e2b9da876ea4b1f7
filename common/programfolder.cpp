#include "common/programfolder.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "platform/cp1252.h"
#include "platform/safefile.h"
#include "platform/services/messagebox.h"
#include "platform/userfolders.h"
#include "common/settings.h"
#include "common/shippedfiles.h"

namespace fs = std::filesystem;

#ifndef ORDAVO_DATA_DIR
#define ORDAVO_DATA_DIR ""
#endif

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Components of a relative name, separated by '\' or '/'; empty ones dropped.
std::vector<std::string_view> Components(std::string_view relative)
{
    std::vector<std::string_view> parts;
    while (!relative.empty()) {
        const std::size_t end = std::min(relative.find_first_of("/\\"), relative.size());
        if (end > 0)
            parts.push_back(relative.substr(0, end));
        relative.remove_prefix(std::min(end + 1, relative.size()));
    }
    return parts;
}

// A folder without a trailing separator (the root stays as it is).
fs::path WithoutTrailingSeparator(fs::path path)
{
    path = path.lexically_normal();
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path;
}

// The folder ORDAVO_HOME names; empty when it is not set.
fs::path AskedProgramFolder()
{
    const std::string home = Env("ORDAVO_HOME");
    return home.empty() ? fs::path() : WithoutTrailingSeparator(fs::absolute(home));
}

constexpr const char* kUnnameable =
    "its name holds characters the program cannot keep; set ORDAVO_HOME to another folder";

} // namespace

fs::path PathFromText(std::string_view cp1252)
{
    return fs::path(Cp1252ToUtf8(cp1252));
}

std::string TextFromPath(const fs::path& path)
{
    return Utf8ToCp1252(path.string());
}

std::optional<std::string> ExactTextFromPath(const fs::path& path)
{
    std::string text = TextFromPath(path);
    if (PathFromText(text).native() != path.native())
        return std::nullopt;
    return text;
}

std::string JoinPath(std::string_view folder, std::string_view name)
{
    return TextFromPath(PathFromText(folder) / PathFromText(name));
}

fs::path FindEntryNoCase(const fs::path& folder, std::string_view name)
{
    std::error_code ec;
    const fs::path exact = folder / PathFromText(name);
    if (fs::exists(fs::symlink_status(exact, ec)))
        return exact;
    fs::path best;
    std::string bestName;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entryName = it->path().filename().string();
        if (!Cp1252EqualNoCase(Utf8ToCp1252(entryName), name))
            continue;
        if (best.empty() || entryName < bestName) {
            best = it->path();
            bestName = entryName;
        }
    }
    return best;
}

fs::path ResolveNoCase(const fs::path& base, std::string_view relative)
{
    fs::path path = base;
    bool existing = true;
    for (std::string_view part : Components(relative)) {
        if (existing) {
            if (fs::path found = FindEntryNoCase(path, part); !found.empty()) {
                path = std::move(found);
                continue;
            }
            existing = false;
        }
        path /= PathFromText(part);
    }
    return path;
}

fs::path ProgramFolderLocation()
{
    fs::path data = XdgBaseFolder("XDG_DATA_HOME", fs::path(".local") / "share");
    if (data.empty()) // no home anywhere: a folder where the run can still work
        data = fs::temp_directory_path() / ".local" / "share";
    const fs::path standard = WithoutTrailingSeparator(data / "Ordavo");
    const fs::path asked = AskedProgramFolder();
    // Paths travel through the program as cp1252 text: a folder whose name
    // that cannot hold would be looked for, and made, under another name. The
    // standard folder stands in for it when the program can name that one.
    if (asked.empty() || (!ExactTextFromPath(asked) && ExactTextFromPath(standard)))
        return standard;
    return asked;
}

fs::path ProgramDataSource()
{
    if (std::string dir = Env("ORDAVO_DATA_DIR"); !dir.empty())
        return dir;
    return ORDAVO_DATA_DIR;
}

namespace {

// One seeding of the program folder: the record of what it was given, the
// earlier versions listed beside the shipped data, and the problems met.
class Seeding {
public:
    explicit Seeding(fs::path earlierList) : m_earlierList(std::move(earlierList)) {}

    std::vector<std::string> problems;
    ShippedRecord record;

    void Note(const fs::path& path, const std::error_code& ec)
    {
        problems.push_back(TextFromPath(path) + ": " + ec.message());
    }

    // Brings the shipped file from (relative below the shipped data) to the
    // program folder: to is where it goes, existing the copy of any case the
    // folder already has (empty when none).
    void Ship(const fs::path& from, const fs::path& to, const fs::path& existing, const std::string& relative)
    {
        std::error_code ec;
        const std::optional<FileStamp> stamp = StampOf(from, ec);
        if (!stamp)
            return Note(from, ec);
        const ShippedFile* recorded = record.Find(relative);
        if (!existing.empty()) {
            if (recorded && recorded->stamp == *stamp)
                return; // nothing new was shipped: the usual start, nothing read
            // A folder or a link of the user's in the file's place is theirs.
            if (!fs::is_regular_file(fs::symlink_status(existing, ec)))
                return;
        }
        const std::optional<std::string> shipped = Sha256OfFile(from, ec);
        if (!shipped)
            return Note(from, ec);
        if (existing.empty()) {
            if (!Copy(from, to))
                return;
        } else if (!recorded || recorded->sha256 != *shipped) {
            // Another version is shipped (or the folder kept no record): the
            // copy takes it only while it holds a version the program
            // shipped, which the user did not change. When in doubt it stays.
            const std::optional<std::string> held = Sha256OfFile(existing, ec);
            if (!held)
                return Note(existing, ec);
            const bool untouched = (recorded && *held == recorded->sha256) || Earlier().Holds(relative, *held);
            if (*held != *shipped && untouched && !Copy(from, existing))
                return;
        }
        // What is shipped now, also beside a copy the user changed: that
        // copy holds no shipped version later either, so it stays for good.
        record.Set(relative, {*stamp, *shipped});
    }

private:
    fs::path m_earlierList;
    std::optional<EarlierVersions> m_earlier;

    // The list of earlier versions, read when a copy first needs it.
    const EarlierVersions& Earlier()
    {
        if (!m_earlier) {
            m_earlier.emplace();
            if (const std::error_code unread = m_earlier->Load(m_earlierList))
                Note(m_earlierList, unread);
        }
        return *m_earlier;
    }

    // Through a temporary file renamed into place: a copy cut short (a full
    // disk, a kill) leaves no part of a file that later seedings would take
    // for the user's own and keep.
    bool Copy(const fs::path& from, const fs::path& to)
    {
        if (const std::error_code copy = CopyFileReplacing(from, to)) {
            Note(to, copy);
            return false;
        }
        std::error_code ec;
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        if (ec)
            Note(to, ec);
        return true;
    }
};

} // namespace

std::vector<std::string> SeedProgramFolder(const fs::path& target, const fs::path& source)
{
    Seeding seeding(source / kEarlierVersionsName);
    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) {
        seeding.Note(target, ec);
        return seeding.problems;
    }
    if (source.empty() || !fs::is_directory(source, ec))
        return seeding.problems;

    // A record that cannot be read is not written over: what it knows is
    // lost only to this start, which replaces nothing it would have told.
    const fs::path recordPath = target / kShippedRecordName;
    const std::error_code unreadRecord = seeding.record.Load(recordPath);
    if (unreadRecord)
        seeding.Note(recordPath, unreadRecord);

    // Walks source and target side by side; a target folder that could not be
    // made is left out together with everything below it.
    struct Pending {
        fs::path from;
        fs::path to;
        std::string relative; // of from below source, with a trailing '/'
    };
    std::vector<Pending> folders{{source, target, {}}};
    while (!folders.empty()) {
        const Pending current = std::move(folders.back());
        folders.pop_back();
        for (fs::directory_iterator it(current.from, ec), end; it != end; it.increment(ec)) {
            if (ec)
                break;
            const std::string name = it->path().filename().string();
            const fs::path existing = FindEntryNoCase(current.to, Utf8ToCp1252(name));
            const fs::path to = existing.empty() ? current.to / it->path().filename() : existing;
            std::error_code step;
            if (it->is_directory(step)) {
                if (fs::equivalent(it->path(), target, step))
                    continue; // the program folder placed inside its own seed
                if (existing.empty() && !fs::create_directory(to, step) && step) {
                    seeding.Note(to, step);
                    continue;
                }
                folders.push_back({it->path(), to, current.relative + name + '/'});
            } else if (it->is_regular_file(step)) {
                const bool own =
                    current.relative.empty() && (name == kShippedRecordName || name == kEarlierVersionsName);
                if (name == ".keep" || own)
                    continue;
                seeding.Ship(it->path(), to, existing, current.relative + name);
            }
        }
        if (ec) {
            seeding.Note(current.from, ec);
            ec.clear();
        }
    }
    if (!unreadRecord && seeding.record.Changed()) {
        if (const std::error_code unwritten = seeding.record.Save(recordPath))
            seeding.Note(recordPath, unwritten);
    }
    return seeding.problems;
}

fs::path ProgramFolderPath()
{
    static std::mutex lock;
    static std::set<std::pair<fs::path, fs::path>> prepared;

    const fs::path asked = AskedProgramFolder();
    const fs::path folder = ProgramFolderLocation();
    std::vector<std::string> messages;
    {
        std::lock_guard guard(lock);
        if (prepared.insert({asked, folder}).second) {
            auto unable = [](const fs::path& path, const std::string& problem) {
                return "Unable to prepare the program folder " + TextFromPath(path) + ":\n" + problem;
            };
            if (!asked.empty() && asked != folder)
                messages.push_back(unable(asked, kUnnameable) + ".\nThe program folder " + TextFromPath(folder) +
                                   " is used instead.");
            if (!ExactTextFromPath(folder)) {
                // Neither folder can be named: nothing is made, and start-up
                // ends on it (ProgramFolderUsable).
                messages.push_back(unable(folder, kUnnameable));
            } else if (const auto problems = SeedProgramFolder(folder, ProgramDataSource()); !problems.empty()) {
                std::string text = unable(folder, problems.front());
                if (problems.size() > 1)
                    text += "\n(and " + std::to_string(problems.size() - 1) + " more)";
                messages.push_back(std::move(text));
            }
        }
    }
    for (const std::string& text : messages)
        ShowMessage(text, MB_OK | MB_ICONEXCLAMATION);
    return folder;
}

bool ProgramFolderUsable()
{
    return ExactTextFromPath(ProgramFolderPath()).has_value();
}

std::string GetProgramFolder()
{
    return TextFromPath(ProgramFolderPath());
}

std::string DefaultFolder(std::string_view relative)
{
    return TextFromPath(ResolveNoCase(ProgramFolderPath(), relative));
}

std::string FormFolder()
{
    return GetSettingText(Setting::FormDirectory);
}

std::string DatabaseFolder()
{
    return GetSettingText(Setting::DatabaseDirectory);
}

std::string DictionaryFolder()
{
    return GetSettingText(Setting::DictionaryDirectory);
}

std::string TemplateFolder()
{
    return GetSettingText(Setting::TemplateDirectory);
}

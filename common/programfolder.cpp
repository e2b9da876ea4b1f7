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

std::vector<std::string> SeedProgramFolder(const fs::path& target, const fs::path& source)
{
    std::vector<std::string> problems;
    auto note = [&problems](const fs::path& path, const std::error_code& ec) {
        problems.push_back(TextFromPath(path) + ": " + ec.message());
    };

    std::error_code ec;
    fs::create_directories(target, ec);
    if (ec) {
        note(target, ec);
        return problems;
    }
    if (source.empty() || !fs::is_directory(source, ec))
        return problems;

    // Walks source and target side by side; a target folder that could not be
    // made is left out together with everything below it.
    struct Pending {
        fs::path from;
        fs::path to;
    };
    std::vector<Pending> folders{{source, target}};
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
                    note(to, step);
                    continue;
                }
                folders.push_back({it->path(), to});
            } else if (it->is_regular_file(step)) {
                if (!existing.empty() || name == ".keep")
                    continue;
                // Through a temporary file renamed into place: a copy cut
                // short (a full disk, a kill) leaves no part of a file that
                // later seedings would take for the user's own and skip.
                if (const std::error_code copy = CopyFileReplacing(it->path(), to)) {
                    note(to, copy);
                    continue;
                }
                fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, step);
                if (step)
                    note(to, step);
            }
        }
        if (ec) {
            note(current.from, ec);
            ec.clear();
        }
    }
    return problems;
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

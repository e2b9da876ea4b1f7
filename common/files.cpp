#include "common/files.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include <unistd.h>

#include "platform/cp1252.h"
#include "platform/db/filehold.h"
#include "platform/safefile.h"
#include "platform/services/messagebox.h"
#include "common/programfolder.h"
#include "common/strings.h"

namespace fs = std::filesystem;

namespace {

bool EndsWithNoCase(std::string_view name, std::string_view extension)
{
    return name.size() >= extension.size() &&
           Cp1252EqualNoCase(name.substr(name.size() - extension.size()), extension);
}

// Whether two names of files are one: in any case where program text spells
// both, else byte for byte as the file system spells them.
bool SameFileName(const fs::path& a, const fs::path& b)
{
    const std::optional<std::string> textA = ExactTextFromPath(a), textB = ExactTextFromPath(b);
    return textA && textB ? Cp1252EqualNoCase(*textA, *textB) : a.native() == b.native();
}

// Whether folder holds an entry of the name (as SameFileName tells names).
bool EntryTaken(const fs::path& folder, const fs::path& name)
{
    if (const std::optional<std::string> text = ExactTextFromPath(name))
        return !FindEntryNoCase(folder, *text).empty();
    std::error_code ec;
    return fs::exists(fs::symlink_status(folder / name, ec));
}

// How long the move of a database waits for the saves of other runs: as long
// as a save waits for another (the databases' busy timeout).
constexpr auto kDatabaseWait = std::chrono::seconds(2);

bool IsLink(const fs::path& path)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

// A link to another file system: the same link (its text unchanged) made in
// the new folder, never over another entry, and the old one removed once the
// new one is on the disk.
std::error_code MakeLinkAnew(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    const fs::path text = fs::read_symlink(from, ec);
    if (!ec)
        fs::create_symlink(text, to, ec);
    if (ec)
        return ec;
    ec = SyncToDisk(to.parent_path());
    if (!ec)
        fs::remove(from, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(to, ignored);
    }
    return ec;
}

// Moves one file without ever replacing another; a symbolic link moves as a
// link. Across file systems the file is copied into a file made new (never
// over another one) that takes the original's modification time, and the
// original is removed only once the copy and its folder entry are on the
// disk; a copy that fails is removed. A database held (hold) is copied
// through its hold, which a plain opening of the file would release.
std::error_code MoveOneFile(const fs::path& from, const fs::path& to, const db::FileHold* hold = nullptr)
{
    std::error_code ec;
    if (EntryTaken(to.parent_path(), to.filename()))
        return std::make_error_code(std::errc::file_exists);
    ec = MoveWithoutReplacing(from, to); // never over an entry made since the look above
    if (ec != std::errc::cross_device_link)
        return ec;
    if (IsLink(from))
        return MakeLinkAnew(from, to);
    ec.clear();
    std::error_code ignored;
    if (hold && hold->Held()) {
        if ((ec = hold->CopyToNewFile(to)))
            return ec;
    } else if (!fs::copy_file(from, to, fs::copy_options::none, ec)) {
        // Made new for this copy, so what stands there cut short is ours.
        if (ec != std::errc::file_exists)
            fs::remove(to, ignored);
        return ec;
    }
    if (const fs::file_time_type written = fs::last_write_time(from, ec); !ec)
        fs::last_write_time(to, written, ec);
    if (!ec)
        ec = SyncToDisk(to);
    if (!ec)
        ec = SyncToDisk(to.parent_path());
    if (!ec)
        fs::remove(from, ec);
    if (ec)
        fs::remove(to, ignored); // keep the one original rather than two copies
    return ec;
}

// Moves one file of a folder move; a database (a link to one aside) under its
// lock, which hold keeps until released, so that no other run writes into the
// file while it goes.
std::error_code MoveFolderFile(const MovedFile& file, db::FileHold& hold)
{
    if (file.database && !IsLink(file.from))
        if (const std::error_code ec = hold.Take(file.from, kDatabaseWait))
            return ec;
    return MoveOneFile(file.from, file.to, &hold);
}

void ReportUnmoved(const fs::path& from, const fs::path& to)
{
    ShowMessage("Unable to move file" + TextFromPath(from) + "\nto\n" + TextFromPath(to) +
                    "\n\nFile may be in use? Please manually move it using Windows Explorer.",
                MB_OK | MB_ICONEXCLAMATION);
}

std::string_view WithoutTrailingSeparators(std::string_view folder)
{
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.remove_suffix(1);
    return folder;
}

} // namespace

std::vector<std::string> ListFilesWithExtension(std::string_view folder, std::string_view extension)
{
    std::vector<std::string> paths;
    for (const fs::path& path : ListFilePathsWithExtension(PathFromText(folder), extension))
        // A name text cannot spell would be listed as a file that does not exist.
        if (std::optional<std::string> text = ExactTextFromPath(path))
            paths.push_back(std::move(*text));
    return paths;
}

bool PutMovedFilesBack(std::span<const MovedFile> moved, bool showErrors)
{
    bool back = true;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        db::FileHold hold;
        if (MoveFolderFile({it->to, it->from, it->database}, hold)) {
            if (showErrors)
                ReportUnmoved(it->to, it->from);
            back = false;
        }
    }
    return back;
}

bool MoveFolderFilesTogether(std::string_view oldFolder, std::string_view newFolder,
                             std::span<const char* const> extensions, bool showErrors,
                             std::span<const char* const> companions, std::vector<MovedFile>* moved)
{
    if (moved)
        moved->clear();
    oldFolder = WithoutTrailingSeparators(oldFolder);
    newFolder = WithoutTrailingSeparators(newFolder);
    const fs::path source = PathFromText(oldFolder);
    const fs::path target = PathFromText(newFolder);
    std::error_code ec;
    if (fs::equivalent(source, target, ec))
        return true;
    struct Move {
        MovedFile file;
        // The new names that must be free for this move: a file's own and its
        // companions', whether it has them or not.
        std::vector<fs::path> names;
        // Where its companions would go; those there when it moves go along.
        std::vector<MovedFile> companions;
    };
    std::vector<Move> moves;
    for (const std::string_view extension : extensions)
        for (const fs::path& file : ListFilePathsWithExtension(source, extension)) {
            // Spelled as the file system spells it; only the extension takes the given case.
            std::string name = file.filename().native();
            name.replace(name.size() - extension.size(), extension.size(), extension);
            const fs::path to = target / name;
            Move& move = moves.emplace_back(Move{{file, to, !companions.empty()}, {to.filename()}, {}});
            for (const char* companion : companions) {
                fs::path from = file, companionTo = to;
                from += companion;
                companionTo += companion;
                move.names.push_back(companionTo.filename());
                move.companions.push_back({std::move(from), std::move(companionTo)});
            }
        }
    if (moves.empty())
        return true;

    const bool writable = fs::is_directory(target, ec) && access(target.c_str(), W_OK | X_OK) == 0;
    for (auto it = moves.begin(); it != moves.end(); ++it) {
        const auto isFree = [&](const fs::path& name) {
            const auto claims = [&](const Move& other) {
                return std::any_of(other.names.begin(), other.names.end(),
                                   [&](const fs::path& taken) { return SameFileName(taken, name); });
            };
            return !EntryTaken(target, name) && std::none_of(moves.begin(), it, claims);
        };
        if (writable && std::all_of(it->names.begin(), it->names.end(), isFree))
            continue;
        if (showErrors)
            ReportUnmoved(it->file.from, it->file.to);
        return false;
    }
    std::vector<MovedFile> done;
    for (const Move& move : moves) {
        db::FileHold hold;
        const MovedFile* failed = &move.file;
        bool ok = !MoveFolderFile(move.file, hold);
        if (ok)
            done.push_back(move.file);
        // Looked for under the database's lock, where no save is under way:
        // a journal or log there is one a crash left, and goes with its database.
        for (auto c = move.companions.begin(); ok && c != move.companions.end(); ++c) {
            if (!fs::exists(fs::symlink_status(c->from, ec)))
                continue;
            if ((ok = !MoveOneFile(c->from, c->to)))
                done.push_back(*c);
            else
                failed = &*c;
        }
        if (ok)
            continue;
        hold.Release(); // the way back takes it again
        if (showErrors)
            ReportUnmoved(failed->from, failed->to);
        PutMovedFilesBack(done, showErrors);
        return false;
    }
    if (moved)
        *moved = std::move(done);
    return true;
}

std::vector<std::string> ListFormFiles(bool showError)
{
    std::vector<std::string> files = ListFilesWithExtension(FormFolder(), ".crf");
    if (files.empty() && showError)
        ShowMessage("Unable to find any valid form files", MB_OK | MB_ICONEXCLAMATION);
    return files;
}

std::string FormFileName(std::string_view title)
{
    std::string name = std::string(title) + ".crf";
    std::error_code ec;
    if (fs::is_regular_file(PathFromText(JoinPath(FormFolder(), name)), ec))
        return name;
    for (const std::string& path : ListFormFiles(false))
        if (FileTitleFromPath(path, true) == title)
            return TextFromPath(PathFromText(path).filename());
    return name;
}

std::vector<std::string> ListDictionaryFiles(bool showError)
{
    std::vector<std::string> files{"None"};
    std::vector<std::string> found = ListFilesWithExtension(DictionaryFolder(), ".txt");
    if (found.empty() && showError)
        ShowMessage("Unable to find any valid dictionary files", MB_OK | MB_ICONEXCLAMATION);
    files.insert(files.end(), found.begin(), found.end());
    return files;
}

std::vector<std::string> ListDatabaseFiles(bool showError)
{
    const std::string folder = DatabaseFolder();
    std::vector<std::string> files = ListFilesWithExtension(folder, ".mdb");
    if (files.empty() && showError)
        ShowMessage("Unable to find any valid database files in:\n" + folder + "\nor\n" + DefaultFolder("Databases"),
                    MB_OK | MB_ICONEXCLAMATION);
    return files;
}

bool IsInsideFolder(const fs::path& folder, const fs::path& path)
{
    std::error_code ec;
    const fs::path realFolder = fs::weakly_canonical(folder, ec);
    if (ec || realFolder.empty())
        return false;
    const fs::path realPath = fs::weakly_canonical(path, ec);
    if (ec)
        return false;
    auto f = realFolder.begin();
    auto p = realPath.begin();
    for (; f != realFolder.end(); ++f, ++p) {
        // A trailing separator of the folder is an empty last part.
        if (f->empty() && std::next(f) == realFolder.end())
            break;
        if (p == realPath.end() || *f != *p)
            return false;
    }
    return p != realPath.end();
}

std::optional<fs::path> PathInFolder(const fs::path& folder, std::string_view name)
{
    std::string relative(name);
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path rel = PathFromText(relative);
    if (relative.empty() || rel.is_absolute() || rel.has_root_name())
        return std::nullopt;
    for (const auto& part : rel)
        if (part == "..")
            return std::nullopt;
    fs::path candidate = folder / rel;
    if (!IsInsideFolder(folder, candidate))
        return std::nullopt;
    return candidate;
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file)
{
    if (file.empty())
        return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return content.str();
}

int ImageTypeFromExtension(std::string_view extension)
{
    const std::string ext = Cp1252ToLower(extension);
    if (ext == "fim") return 0;
    if (ext == "bmp") return 1;
    if (ext == "jpg" || ext == "jpeg") return 2;
    if (ext == "png") return 3;
    if (ext == "tif" || ext == "tiff") return 4;
    return kImageTypeUnknown;
}

std::vector<fs::path> ListFilePathsWithExtension(const fs::path& folder, std::string_view extension)
{
    struct Entry {
        std::string name; // as program text, which the order and the extension go by
        fs::path path;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        if (!it->is_regular_file(ignored))
            continue;
        std::string name = TextFromPath(it->path().filename());
        // A name that is only the extension has no title to list.
        if (name.size() > extension.size() && EndsWithNoCase(name, extension))
            entries.push_back({std::move(name), it->path()});
    }
    // Names that read alike as program text keep an order of their own.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.name != b.name ? ListOrderLess(a.name, b.name) : a.path < b.path;
    });
    std::vector<fs::path> paths;
    paths.reserve(entries.size());
    for (Entry& entry : entries)
        paths.push_back(std::move(entry.path));
    return paths;
}

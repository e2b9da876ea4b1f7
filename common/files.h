// Moving a folder's files, and the listings of form, dictionary and database
// files in the folders the settings name. Patterns match the extension
// without regard to case; listings are sorted by name.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A file a folder move put into the new folder: where it was and where it is,
// and whether it is a database (moved under its lock).
struct MovedFile {
    std::filesystem::path from, to;
    bool database = false;
};

// Moves the files of oldFolder whose extension (given with its dot, matched in
// any case) is one of extensions into newFolder, each named as the file system
// spells it (letters outside cp1252 too) with that extension as given: all of
// them or none. A symbolic link to such a file moves as a link, its text
// unchanged (a dangling one is no such file and stays). Given companions, the
// files are databases, and a file named as a moved one followed by one of
// companions (a database's "-journal" or "-wal") moves with it, to its new name
// followed by the same. A database moves under the engine's lock on it
// (db::FileHold), so no other run saves into it meanwhile: the move waits up to
// two seconds for a save under way, else the database cannot move; its
// companions are looked for under that lock. Before anything moves each file is
// checked: newFolder must be a folder that can be written, and no entry of the
// file's new name or of its companions' (in any case; byte for byte for a name
// with letters outside cp1252; whether the file has them or not) may be there
// or be the new name of another file of the move. The first file that fails is
// reported when showErrors is set and nothing moves. Should a move still fail,
// the files already moved are put back. Across file systems a file is copied,
// keeping its modification time, and the original removed only once the copy is
// on the disk; a copy that fails leaves nothing behind; a link is made anew
// there. True when every file moved (or there was none, or the folders are
// one); moved, when given, then lists the files moved, in the order they went,
// and is empty otherwise.
bool MoveFolderFilesTogether(std::string_view oldFolder, std::string_view newFolder,
                             std::span<const char* const> extensions, bool showErrors,
                             std::span<const char* const> companions = {}, std::vector<MovedFile>* moved = nullptr);
// Moves the files a folder move moved back where they were, the last first,
// never over another file, links as links and databases under their lock; a
// file that cannot go back is reported when showErrors is set and the others
// still go. True when every one is back.
bool PutMovedFilesBack(std::span<const MovedFile> moved, bool showErrors);

// Full paths of the form files (.crf) of the form folder.
std::vector<std::string> ListFormFiles(bool showError);
// The name of the form file of the form folder whose file title (blanks kept,
// as the form lists show it) is title, spelled as the file is: ListFormFiles
// matches the extension in any case, so a listed form may be "Survey.CRF".
// title and ".crf" when that file exists or no listed form has that title.
std::string FormFileName(std::string_view title);
// "None", then the full paths of the dictionaries (.txt) of the dictionary folder.
std::vector<std::string> ListDictionaryFiles(bool showError);
// Full paths of the form databases (.mdb) of the database folder.
std::vector<std::string> ListDatabaseFiles(bool showError);

// Full paths of the regular files of folder whose extension (with its dot)
// matches without regard to case, sorted by name. Left out: a file whose name
// has no cp1252 spelling (program text cannot name it) and one named only the
// extension (it has no title).
std::vector<std::string> ListFilesWithExtension(std::string_view folder, std::string_view extension);
// The same files, those named outside cp1252 included, as the file system
// names them, so that such a name still opens its file.
std::vector<std::filesystem::path> ListFilePathsWithExtension(const std::filesystem::path& folder,
                                                              std::string_view extension);

// A name from outside the program (a link of a report page, a template or
// image name) as a path inside folder: '\\' and '/' both separate folders; an
// empty or absolute name, a ".." part, or a name whose file (links followed)
// lies outside the folder gives nothing.
std::optional<std::filesystem::path> PathInFolder(const std::filesystem::path& folder, std::string_view name);

// Whether path lies below folder, both taken where they really are (links
// followed); the folder itself is not inside it.
bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& path);

// The whole content of the regular file at path; nothing when the path is
// empty or names no regular file that can be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// The image type of a file extension (without its dot, any case), as the
// file dialogs and the page-image documents know them: "fim" 0, "bmp" 1,
// "jpg" and "jpeg" 2, "png" 3, "tif" and "tiff" 4, anything else
// kImageTypeUnknown. A .fim file is a BMP file.
constexpr int kImageTypeUnknown = -5;
int ImageTypeFromExtension(std::string_view extension);

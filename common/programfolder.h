// The program folder: the root of the program's folder tree (Forms, Databases,
// charSets, Training Files, Dictionary, Reports, ...). It is a writable folder
// of the user: $ORDAVO_HOME when set, else "Ordavo" in the XDG data folder
// ($XDG_DATA_HOME, or ~/.local/share). The first use in a run seeds it from the
// read-only data the install ships ($ORDAVO_DATA_DIR, else the data folder of
// the build): folders and files that are missing are copied, a copy that still
// holds what an earlier version shipped takes the newer one, and a file the
// user changed or made is never overwritten. A folder named with letters outside
// cp1252 cannot be the program folder (see below): the one in the XDG data
// folder stands in for $ORDAVO_HOME then, and the first use says so; when that
// one cannot be named either, start-up ends (ProgramFolderUsable).
//
// Paths inside the program are cp1252 text like every other string; they
// become file-system paths (UTF-8) only through PathFromText. Sub-folder names
// match without regard to case, as they always did: "databases" and
// "Databases" name one folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The program folder as text, without a trailing separator.
std::string GetProgramFolder();
std::filesystem::path ProgramFolderPath();
// Whether the program can name its folder in text; when not (after the message
// of ProgramFolderPath), start-up ends before anything uses the folder.
bool ProgramFolderUsable();

// The program folder followed by relative (components separated by '\' or '/'),
// each component spelled as an existing entry of any case when there is one.
// This is how every default folder is formed: DefaultFolder("Forms"),
// DefaultFolder("Training Files\\SecondEngine").
std::string DefaultFolder(std::string_view relative);

// base followed by relative, each component matched as above. Where no entry
// of that name exists, the rest is taken as spelled.
std::filesystem::path ResolveNoCase(const std::filesystem::path& base, std::string_view relative);

// The entry of folder whose name equals name without regard to case: the exact
// spelling when it exists, else the first match in byte order; empty when none.
std::filesystem::path FindEntryNoCase(const std::filesystem::path& folder, std::string_view name);

// Conversions between program text (cp1252) and file-system paths (UTF-8).
std::filesystem::path PathFromText(std::string_view cp1252);
std::string TextFromPath(const std::filesystem::path& path);
// TextFromPath(path) when it names path itself; nothing for a path holding a
// letter outside cp1252 (or bytes that are not UTF-8), which text cannot name.
std::optional<std::string> ExactTextFromPath(const std::filesystem::path& path);
// folder and name joined with the one separator of the platform.
std::string JoinPath(std::string_view folder, std::string_view name);

// Where the program folder is (without seeding it) and where its seed comes from.
std::filesystem::path ProgramFolderLocation();
std::filesystem::path ProgramDataSource();

// Copies what source holds and target lacks into target (folders and files,
// matched without regard to case). A file target already has is replaced by
// source's only when source holds another version and target's copy holds a
// version the program shipped: the one the folder's record names (shippedfiles.h)
// or one the list of earlier versions beside source names. A copy the user
// changed, a file the user made, a folder or a link in a file's place stays, also at
// later seedings. A record that cannot be read is reported and not written
// over; that seeding knows only the list. While the shipped file's size and
// time are as recorded, nothing is read.
// Each file is copied through a temporary file beside it and renamed into
// place, so a copy that fails leaves nothing (or the file as it was) and a
// later seeding copies it again; the record is written the same way, so runs
// that seed at once each find it whole. A record one of them writes over
// loses at most what makes a later seeding replace an untouched copy, never
// a file of the user's. Copied files are made writable by the user. ".keep"
// files only hold empty folders in place; they, the record and the list of
// earlier versions are not copied. Returns the problems met; the copy goes on
// past each of them.
std::vector<std::string> SeedProgramFolder(const std::filesystem::path& target, const std::filesystem::path& source);

// The form, database and dictionary folders of the settings, with their defaults.
std::string FormFolder();       // FormDirectory, default "Forms"
std::string DatabaseFolder();   // DatabaseDirectory, default "Databases"
std::string DictionaryFolder(); // DictionaryDirectory, default "Dictionary"
std::string TemplateFolder();   // TemplateDirectory, default "Templates"

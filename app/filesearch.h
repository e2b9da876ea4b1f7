// The file search of the unattended jobs: what an entry of a file list names.
// An entry is a file, a folder, or a pattern whose last part holds the
// wildcards "*" and "?" (matched without regard to letter case, "*.*" taking
// every name, as the file lists of the program have always been written).
// Entries and the paths found are file-system paths, spelled as the system
// spells them (UTF-8), so any name the system holds can be named and found.
// Nothing here shows anything.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

struct FileMatch {
    std::filesystem::path path;
    bool folder = false;       // a folder (or a link to one named as the entry itself)
    bool linkedFolder = false; // a link to a folder found by a pattern: never followed
};

// What the entry names, in name order, each by its full path (a relative
// entry is taken from the current folder); "." and ".." never. A file or
// folder named without wildcards is its one match. Empty when nothing matches.
std::vector<FileMatch> FindFileMatches(const std::filesystem::path& entry);

// The entries of a folder, in name order: its files, its folders, and the
// links to folders it holds marked as such (so a search through the folder
// does not follow them, and a loop of links ends). None when it cannot be
// read whole.
std::optional<std::vector<FileMatch>> ListFolder(const std::filesystem::path& folder);

// Whether name matches the pattern, both UTF-8 ("*" any run, "?" one
// character; letter case aside for the letters of the program's code page; a
// pattern ending in ".*" also takes names without an extension).
bool WildcardMatch(std::string_view pattern, std::string_view name);

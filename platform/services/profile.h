// The user's settings profile: sections of named integer and string values,
// read at the moment they are needed with the reader's own default. A read
// never creates a value; every write reaches the file at once, and a value
// whose write failed is not read back. The profile is
// a wxFileConfig file under the user's XDG config folder (Brenlow/Ordavo.conf
// in $XDG_CONFIG_HOME when that is absolute, else in ~/.config; see
// userfolders.h), so every run finds the same file whatever its current folder;
// ORDAVO_PROFILE names another file, and tests point it at a temporary one.
// A user without any home has no profile: reads give their defaults, writes fail.
// Several runs of the program may share the profile: a read sees the file as
// it stands (read again once another run changed it), and a write sets its one
// value into the file as it then stands, under a lock on NAME.lock beside it,
// so no run undoes another's values.
// A profile file that cannot be read or parsed whole still gives what could
// be read (of a file ending in NUL bytes, as a crash leaves one, the whole
// lines before the first of them; the file is UTF-8, and a line that is not is
// one that could not be read, as are the lines below a section header that is
// not); before the first write replaces it, it is renamed beside itself to
// NAME.unreadable (NAME.unreadable-2, ... when taken), and once that write is
// done the message service says so; the file written in its place holds only
// what was read, so it reads whole. When that write fails, the file goes back
// under its name as it was. When it cannot be renamed, writes fail and the file stays. A key
// or a section found twice loses no line: such a file is read whole, the later
// value of a key counting.
// The profile file may be a symbolic link: writes replace the file it names.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// A stored number that is no int (beyond its range, or no number) reads as defaultValue.
int GetProfileInt(std::string_view section, std::string_view key, int defaultValue);
// Strings are cp1252 inside the program and UTF-8 in the file; a character
// without a cp1252 byte (a hand edit may write one) reads as "?".
std::string GetProfileString(std::string_view section, std::string_view key, std::string_view defaultValue = {});
// The stored string as it is; nothing when it is absent or holds a character
// without a cp1252 byte.
std::optional<std::string> GetProfileStringExact(std::string_view section, std::string_view key);
bool WriteProfileInt(std::string_view section, std::string_view key, int value);
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);
// True when the value exists (for first-start decisions).
bool ProfileHasValue(std::string_view section, std::string_view key);

// The file behind the profile; empty when the user has no home.
std::filesystem::path ProfilePath();
// Points the profile at another file (tests); an empty path restores the default.
void SetProfilePath(const std::filesystem::path& path);

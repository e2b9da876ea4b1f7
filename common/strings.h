// String, file-name and number helpers shared by every subsystem. Text is
// cp1252; comparisons are byte-wise and case-sensitive. The splitting rules
// (empty tokens, separators at the ends) are relied on by stored values and by
// the list options of the command-line jobs, so each function keeps its own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends the tokens of text: each token runs up to the first character that
// belongs to separator, then the token and separator.size() further characters
// are dropped. A trailing separator gives no trailing empty token; empty text
// gives none.
void SplitString(std::vector<std::string>& tokens, std::string_view text, std::string_view separator);

// Cuts text at every character that occurs in separators, appending each piece
// and its start position. Leading and inner empty pieces are kept; a trailing
// separator gives no trailing empty piece.
void SplitAtAnyOf(std::vector<std::string>& tokens, std::vector<int>& starts, std::string_view text,
                  std::string_view separators);

// Appends the parts of text between occurrences of separator, empty parts
// included; the part after the last separator is always appended (so empty
// text gives one empty part). An empty separator does not split.
void SplitAtString(std::vector<std::string>& parts, std::string_view text, std::string_view separator);

// Appends the part before the '@' (dots included), then each '.'-separated
// part behind it; the split ends at the first empty part.
void SplitEmailAddress(std::vector<std::string>& parts, std::string_view address);

// Blanks, tabs, line ends, vertical tabs and form feeds.
inline bool IsWhiteSpace(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
// text without the white space at both ends.
std::string_view TrimWhiteSpace(std::string_view text) noexcept;

// The words of text: the runs of characters between blanks, tabs, line ends,
// vertical tabs and form feeds, in order; words of any length are kept whole.
std::vector<std::string_view> SplitAtWhiteSpace(std::string_view text);

// Replaces every occurrence of search, left to right; a replacement is never
// searched again. An empty search leaves the text unchanged.
std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement);

// The file name of path (after the last '/' or '\') without its extension
// (from its last '.'). Without keepBlanks the blanks are removed word by word,
// stopping at the first empty word: a leading blank gives an empty title and
// two adjacent blanks drop the rest.
std::string FileTitleFromPath(std::string_view path, bool keepBlanks);

// The extension of the file name of path, in its own case and without the
// dot; empty when the file name has no '.'.
std::string GetFileExtension(std::string_view path);

// The order of sorted lists (file listings, list boxes, word lists): without
// regard to case under the cp1252 tables, then byte by byte.
bool ListOrderLess(std::string_view a, std::string_view b) noexcept;

// Rounds half away from zero (2.5 -> 3, -2.5 -> -3). Values beyond the int
// range give the nearest end of the range; NaN gives 0.
int RoundToInt(double x) noexcept;

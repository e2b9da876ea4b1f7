/*
 * Implements the string, file-name and number helpers on string_view: splitting and trimming look
 * at views of the caller's text and copy only the pieces they append. Every split function appends
 * to the vector it is given and never clears it. FileTitleFromPath and GetFileExtension share
 * FileNameOf, so both treat '/' and '\' alike. ListOrderLess orders by the cp1252 case-insensitive
 * comparison first.
 */
#include "common/strings.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/cp1252.h"

// With separator ", ", the text "a, b" gives "a" and "b". An empty separator matches nothing, so
// the whole text becomes one token.
void SplitString(std::vector<std::string>& tokens, std::string_view text, std::string_view separator)
{
    while (!text.empty()) {
        const std::size_t end = std::min(text.find_first_of(separator), text.size());
        tokens.emplace_back(text.substr(0, end));
        // Capped at the text size so that dropping never runs past the end.
        const std::size_t drop = end + separator.size();
        text.remove_prefix(std::min(drop, text.size()));
    }
}

// With ",", the text ",a,,b," gives "" at 0, "a" at 1, "" at 3 and "b" at 4.
void SplitAtAnyOf(std::vector<std::string>& tokens, std::vector<int>& starts, std::string_view text,
                  std::string_view separators)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (separators.find(text[i]) == std::string_view::npos)
            continue;
        tokens.emplace_back(text.substr(start, i - start));
        starts.push_back(static_cast<int>(start));
        start = i + 1;
    }
    if (start < text.size()) {
        tokens.emplace_back(text.substr(start));
        starts.push_back(static_cast<int>(start));
    }
}

void SplitAtString(std::vector<std::string>& parts, std::string_view text, std::string_view separator)
{
    if (separator.empty()) {
        parts.emplace_back(text);
        return;
    }
    std::size_t pos = 0;
    // With "::", the text "a::b::" gives "a", "b" and a final "".
    for (std::size_t found; (found = text.find(separator, pos)) != std::string_view::npos;
         pos = found + separator.size())
        parts.emplace_back(text.substr(pos, found - pos));
    parts.emplace_back(text.substr(pos));
}

void SplitEmailAddress(std::vector<std::string>& parts, std::string_view address)
{
    char separator = '@';
    for (;;) {
        const std::size_t end = std::min(address.find(separator), address.size());
        // This also ends the loop once the address is used up, since empty text gives an end of 0.
        if (end == 0)
            return;
        parts.emplace_back(address.substr(0, end));
        address.remove_prefix(std::min(end + 1, address.size()));
        separator = '.';
    }
}

std::string_view TrimWhiteSpace(std::string_view text) noexcept
{
    // The result views the caller's text, which must outlive it.
    while (!text.empty() && IsWhiteSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> SplitAtWhiteSpace(std::string_view text)
{
    const auto blank = IsWhiteSpace;
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && blank(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !blank(text[i]))
            ++i;
        // Skips the empty run found when text ends in white space.
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement)
{
    if (search.empty())
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    // The search resumes after each replaced occurrence, so "aaa" with "aa" replaced by "b" gives
    // "ba".
    for (std::size_t found; (found = text.find(search, pos)) != std::string_view::npos;
         pos = found + search.size()) {
        out.append(text.substr(pos, found - pos));
        out.append(replacement);
    }
    out.append(text.substr(pos));
    return out;
}

namespace {

// The last component of a path; both separators count, so names kept from
// older files with '\' work as well as our own paths.
std::string_view FileNameOf(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string FileTitleFromPath(std::string_view path, bool keepBlanks)
{
    std::string_view title = FileNameOf(path);
    // "a.tar.gz" gives "a.tar", and ".crf" gives an empty title.
    if (const std::size_t dot = title.rfind('.'); dot != std::string_view::npos)
        title = title.substr(0, dot);
    if (keepBlanks)
        return std::string(title);

    std::string joined;
    // "A Form" gives "AForm", and "My  Form" stops at the empty word and gives "My".
    while (!title.empty()) {
        const std::size_t blank = std::min(title.find(' '), title.size());
        if (blank == 0)
            break;
        joined.append(title.substr(0, blank));
        title.remove_prefix(std::min(blank + 1, title.size()));
    }
    return joined;
}

std::string GetFileExtension(std::string_view path)
{
    const std::string_view name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    // Only the file name is searched, so in "dir.d/file" the dot of the folder gives no extension.
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

bool ListOrderLess(std::string_view a, std::string_view b) noexcept
{
    const int c = Cp1252CompareNoCase(a, b);
    // Strings equal apart from case fall back to byte order, so "A" sorts before "a" and two
    // different strings never count as equal in a sorted list.
    return c != 0 ? c < 0 : a < b;
}

int RoundToInt(double x) noexcept
{
    if (std::isnan(x))
        return 0;
    const double magnitude = std::fabs(x);
    double whole = std::floor(magnitude);
    // Rounding the magnitude gives half away from zero: -2.5 has magnitude 2.5, whole 2 and
    // fraction 0.5, so it becomes 3 and then -3. For infinity the fraction is NaN, the test fails,
    // and the clamp below gives INT_MAX.
    if (magnitude - whole >= 0.5)
        whole += 1.0;
    const double rounded = std::signbit(x) ? -whole : whole;
    // The clamps come before the cast because converting an out-of-range double to int is
    // undefined.
    if (rounded >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(rounded);
}

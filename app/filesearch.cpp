#include "app/filesearch.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "platform/cp1252.h"
#include "platform/utf8.h"

namespace fs = std::filesystem;

namespace {

// The characters of a UTF-8 name, each folded to lower case where the
// program's code page knows its case; a byte that is no UTF-8 stays a
// character of its own, equal only to itself.
std::u32string Characters(std::string_view text)
{
    std::u32string out;
    while (!text.empty()) {
        const Utf8Char ch = FirstUtf8Char(text);
        if (ch.code == kNotUtf8) {
            out += static_cast<char32_t>(0x110000 + static_cast<unsigned char>(text[0]));
        } else {
            const int c = UnicodeToCp1252(ch.code);
            out += c < 0 ? ch.code : Cp1252ToUnicode(static_cast<unsigned char>(Cp1252ToLower(static_cast<char>(c))));
        }
        text.remove_prefix(ch.length);
    }
    return out;
}

bool MatchFrom(std::string_view pattern, std::string_view name)
{
    const std::u32string p = Characters(pattern), n = Characters(name);
    // Iterative matching with one back-track point per star.
    std::size_t pi = 0, ni = 0, star = std::u32string::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == U'*') {
            star = pi++;
            mark = ni;
        } else if (star != std::u32string::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == U'*')
        ++pi;
    return pi == p.size();
}

bool HasWildcard(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

FileMatch MatchOf(const fs::directory_entry& entry)
{
    std::error_code ec;
    FileMatch m{entry.path(), false, false};
    const bool link = entry.is_symlink(ec);
    const bool folder = entry.is_directory(ec);
    if (folder && link)
        m.linkedFolder = true;
    else
        m.folder = folder;
    return m;
}

// The entry as a full path, its "." parts dropped: what is found through it
// is named wherever the program runs from.
fs::path FullPath(const fs::path& entry)
{
    std::error_code ec;
    const fs::path full = fs::absolute(entry, ec);
    if (ec)
        return entry;
    fs::path out;
    for (const fs::path& part : full)
        if (part != ".")
            out /= part;
    return out;
}

void SortByName(std::vector<FileMatch>& matches)
{
    std::sort(matches.begin(), matches.end(),
              [](const FileMatch& a, const FileMatch& b) { return a.path.filename() < b.path.filename(); });
}

} // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*" || MatchFrom(pattern, name))
        return true;
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
        return MatchFrom(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

std::optional<std::vector<FileMatch>> ListFolder(const fs::path& folder)
{
    std::vector<FileMatch> matches;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        matches.push_back(MatchOf(*it));
    if (ec)
        return std::nullopt;
    SortByName(matches);
    return matches;
}

std::vector<FileMatch> FindFileMatches(const fs::path& entry)
{
    std::vector<FileMatch> matches;
    if (entry.empty())
        return matches;
    std::string text = entry.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    const fs::path path = FullPath(text);
    const std::string last = path.filename().string();
    std::error_code ec;
    if (!HasWildcard(last)) {
        if (last == "." || last == "..") {
            // A folder named by its dots is still that folder.
            if (fs::is_directory(path, ec))
                matches.push_back({path, true, false});
            return matches;
        }
        // Named as the entry itself: a link to a folder is followed once.
        const fs::file_status status = fs::status(path, ec);
        if (fs::exists(status))
            matches.push_back({path, fs::is_directory(status), false});
        return matches;
    }
    const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (HasWildcard(parent.string()))
        return matches; // wildcards only in the last part
    if (std::optional<std::vector<FileMatch>> entries = ListFolder(parent))
        for (FileMatch& m : *entries)
            if (WildcardMatch(last, m.path.filename().string()))
                matches.push_back(std::move(m));
    return matches;
}

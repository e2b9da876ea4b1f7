#include "app/filesearch.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool MatchFrom(std::string_view p, std::string_view n)
{
    // Iterative matching with one back-track point per star.
    std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || Lower(p[pi]) == Lower(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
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

std::vector<FileMatch> ListFolder(const fs::path& folder)
{
    std::vector<FileMatch> matches;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        matches.push_back(MatchOf(*it));
    SortByName(matches);
    return matches;
}

std::vector<FileMatch> FindFileMatches(std::string_view entry)
{
    std::vector<FileMatch> matches;
    if (entry.empty())
        return matches;
    std::string text(entry);
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    const fs::path path(text);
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
    for (FileMatch& m : ListFolder(parent))
        if (WildcardMatch(last, m.path.filename().string()))
            matches.push_back(std::move(m));
    return matches;
}

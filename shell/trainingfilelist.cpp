/*
 * Keeps the chosen training files as a sorted list without duplicate titles. AddChosen filters
 * paths by extension, drops titles already listed and inserts each new one at its sorted place, so
 * Titles and Paths can just copy the entries out in stored order.
 */
#include "shell/trainingfilelist.h"

#include <algorithm>

#include "common/programfolder.h"
#include "common/strings.h"
#include "platform/cp1252.h"

void CTrainingFileList::AddChosen(const std::vector<std::string>& paths, std::string_view extension)
{
    for (const std::string& path : paths) {
        if (!std::string_view(path).ends_with(extension))
            continue;
        std::string title = FileTitleFromPath(path, true);
        // The duplicate check ignores case, so "Words" is skipped when "words" is listed, even
        // though the sort itself would place the two as different entries.
        const bool listed = std::any_of(m_entries.begin(), m_entries.end(),
                                        [&](const Entry& e) { return Cp1252EqualNoCase(e.title, title); });
        if (listed)
            continue;
        // upper_bound needs m_entries already in ListOrderLess order, and inserting here keeps
        // that order. For example, with "alpha" and "delta" listed, "Beta" goes between them.
        const auto at =
            std::upper_bound(m_entries.begin(), m_entries.end(), title,
                             [](const std::string& t, const Entry& e) { return ListOrderLess(t, e.title); });
        m_entries.insert(at, Entry{std::move(title), path});
    }
}

std::vector<std::string> CTrainingFileList::Titles() const
{
    std::vector<std::string> titles;
    for (const Entry& e : m_entries)
        titles.push_back(e.title);
    return titles;
}

std::vector<std::filesystem::path> CTrainingFileList::Paths() const
{
    std::vector<std::filesystem::path> paths;
    // Each stored path is turned back from program text into a filesystem path.
    for (const Entry& e : m_entries)
        paths.push_back(PathFromText(e.path));
    return paths;
}

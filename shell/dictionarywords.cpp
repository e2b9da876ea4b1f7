#include "shell/dictionarywords.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <unordered_set>

#include "common/strings.h"
#include "platform/cp1252.h"
#include "platform/numtext.h"

std::size_t MinWordSize(std::string_view text)
{
    // Only digits can be typed, but anything can be pasted: the number is
    // read from the leading digits, as a C conversion reads it.
    const std::size_t start = std::min(text.find_first_not_of(" \t\r\n\f\v"), text.size());
    std::size_t end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    if (end == start)
        return 2;
    const std::optional<long long> value = ParseInt(text.substr(start, end - start));
    if (!value) // a number too large to read
        return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(*value);
}

WordList WordsToAdd(const WordList& fileWords, const WordLoadRules& rules)
{
    WordList taken;
    std::unordered_set<std::string> seen;
    for (const std::string& word : fileWords) {
        if (word.size() < rules.minSize)
            continue;
        std::string lower = Cp1252ToLower(word);
        if (rules.removeDuplicates && seen.contains(lower))
            continue;
        if (rules.textOnly && lower.find_first_of(kExcludedCharacters) != std::string::npos)
            continue;
        if (rules.removeDuplicates)
            seen.insert(lower);
        taken.push_back(std::move(lower));
    }
    return taken;
}

void CEditorWordList::Reset(bool sorted)
{
    m_sorted = sorted;
    m_entries.clear();
}

bool CEditorWordList::AddWord(std::string_view word)
{
    std::string lower = Cp1252ToLower(word);
    const bool listed = std::any_of(m_entries.begin(), m_entries.end(),
                                    [&](const std::string& entry) { return Cp1252EqualNoCase(entry, lower); });
    if (listed)
        return false;
    Insert(std::move(lower));
    return true;
}

std::size_t CEditorWordList::Insert(std::string entry)
{
    // A sorted list puts an entry after those equal to it.
    const auto at = m_sorted ? std::upper_bound(m_entries.begin(), m_entries.end(), entry, ListOrderLess)
                             : m_entries.end();
    return static_cast<std::size_t>(m_entries.insert(at, std::move(entry)) - m_entries.begin());
}

void CEditorWordList::InsertAll(WordList entries)
{
    // Word by word, a sorted list would move its tail once per word.
    const auto added = static_cast<std::ptrdiff_t>(m_entries.size());
    m_entries.insert(m_entries.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    if (!m_sorted)
        return;
    // Stable: an entry equal to one listed before comes after it, as Insert puts it.
    std::stable_sort(m_entries.begin() + added, m_entries.end(), ListOrderLess);
    std::inplace_merge(m_entries.begin(), m_entries.begin() + added, m_entries.end(), ListOrderLess);
}

void CEditorWordList::Remove(const std::vector<std::size_t>& positions)
{
    // One pass over the list however many entries go: erasing them one by
    // one would move the list's tail once per entry.
    std::vector<bool> gone(m_entries.size());
    for (std::size_t position : positions)
        if (position < gone.size())
            gone[position] = true;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (gone[i])
            continue;
        if (kept != i)
            m_entries[kept] = std::move(m_entries[i]);
        ++kept;
    }
    m_entries.resize(kept);
}

std::string CEditorWordList::FileText() const
{
    std::string text;
    for (const std::string& entry : m_entries)
        text += entry + "\n";
    return text;
}

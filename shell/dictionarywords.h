// The word list that the dictionary editor builds, and its rules for taking
// the words of a loaded file; the editor's window (CDictionaryDlg) only shows
// them. Entries are lower case, cp1252. No GUI.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shell/dictionary.h"

// The characters that Allow Text Only refuses in a word: punctuation and digits.
inline constexpr std::string_view kExcludedCharacters = "-/\\~`!@#$%^&*()[]{};:'\"<>,.?0123456789";

struct WordLoadRules {
    std::size_t minSize = 2;       // shorter words (in characters) are skipped
    bool textOnly = true;          // words holding an excluded character are skipped
    bool removeDuplicates = true;  // a word taken before in the same load is skipped
};

// The minimum word size of the Min Word Size text: the decimal value of its
// leading digits, after any blanks ("3a" gives 3); 2 when it has none, the
// empty text among them. A value too large for a size skips every word.
std::size_t MinWordSize(std::string_view text);

// The words of one loaded file that go into the list, lower-cased, in file
// order. The duplicate test covers this file's words only.
WordList WordsToAdd(const WordList& fileWords, const WordLoadRules& rules);

class CEditorWordList {
public:
    explicit CEditorWordList(bool sorted = true) : m_sorted(sorted) {}

    bool IsSorted() const noexcept { return m_sorted; }
    const WordList& Entries() const noexcept { return m_entries; }

    // A new, empty list, sorted or in the order of adding.
    void Reset(bool sorted);

    // Adds a typed word, lower-cased, unless the list holds an entry equal to
    // it without regard to case. The empty word is a word like any other.
    bool AddWord(std::string_view word);

    // Adds an entry without the duplicate test; returns its position.
    std::size_t Insert(std::string entry);
    // Adds the entries without the duplicate test, each where Insert would
    // put it, in one pass: a loaded file of many thousand words.
    void InsertAll(WordList entries);

    // Removes the entries at the given positions (any order; positions out of
    // range are ignored).
    void Remove(const std::vector<std::size_t>& positions);
    void Clear() noexcept { m_entries.clear(); }

    // The word file of the list: every entry in list order, each followed by "\n".
    std::string FileText() const;

private:
    bool m_sorted;
    WordList m_entries;
};

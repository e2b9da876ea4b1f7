// The word lists that recognised words are corrected against. The program's
// dictionaries are loaded by the shell and implement this lookup; a word list
// held in memory serves tests and callers that build their own list (form
// identification's list of form IDs).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace processing {

// A list of words in file order, read only. Words are cp1252 text as loaded,
// in any case; corrections compare them in upper case.
class Dictionary {
public:
    virtual ~Dictionary() = default;
    virtual std::size_t WordCount() const noexcept = 0;
    // Word i, 0 <= i < WordCount(); the view stays valid while the dictionary
    // is unchanged.
    virtual std::string_view Word(std::size_t i) const noexcept = 0;
};

class WordListDictionary final : public Dictionary {
public:
    WordListDictionary() = default;
    explicit WordListDictionary(std::vector<std::string> words) : m_words(std::move(words)) {}

    std::size_t WordCount() const noexcept override { return m_words.size(); }
    std::string_view Word(std::size_t i) const noexcept override { return m_words[i]; }

private:
    std::vector<std::string> m_words;
};

// Where a field's dictionaries come from: the program's loaded dictionaries,
// or none. A name is a dictionary name or a path as the form stores it.
class DictionarySource {
public:
    virtual ~DictionarySource() = default;
    // The dictionary of that name, loading it when needed; null when there is
    // none or it cannot be read. The dictionary stays valid while the source lives.
    virtual const Dictionary* LoadDictionary(std::string_view name) = 0;
};

} // namespace processing

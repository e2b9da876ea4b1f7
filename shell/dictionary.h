// Dictionaries: named word lists that correct recognised words and that the
// value editors offer as choices. A dictionary is a word file (.txt) of the
// dictionary folder (DictionaryDirectory), named by the file's title; its
// words are the runs of characters between white space, in file order, case
// and duplicates kept. Word files are cp1252 text like all program text.
//
// CDictionaries is the application's set of loaded dictionaries. It owns
// them; a word list handed out stays valid and unchanged until Clear or the
// set's end, for no dictionary is removed or read again while the program
// runs. No GUI; nothing here shows a message: missing, unreadable and empty
// word files simply give no dictionary.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "processing/dictionary.h"

using WordList = std::vector<std::string>;

// The words of a word file (SplitAtWhiteSpace); nothing when the file cannot be read.
std::optional<WordList> ReadWordFile(const std::filesystem::path& path);

class CDictionary {
public:
    CDictionary(std::string name, WordList words) : m_name(std::move(name)), m_words(std::move(words)) {}

    const std::string& Name() const noexcept { return m_name; }
    const WordList& Words() const noexcept { return m_words; }

private:
    std::string m_name;
    WordList m_words;
};

class CDictionaries {
public:
    // The words of the first loaded dictionary whose name equals name exactly
    // (case counts); null when none does.
    const WordList* FindDictionary(std::string_view name) const;

    // The words of the dictionary that nameOrPath names, loading its word file
    // when it is not loaded yet. A name (no folder part) is a dictionary's
    // title: its file is the .txt file of that title in the dictionary folder.
    // A path is taken only when it lies in the dictionary folder, so a name
    // that a form gives never reads a file elsewhere. Null when there is no
    // such file, it cannot be read or holds no word.
    const WordList* LoadDictionary(std::string_view nameOrPath);

    // Loads every word file of the dictionary folder.
    void LoadDictionaries();

    const std::vector<std::unique_ptr<CDictionary>>& All() const noexcept { return m_dictionaries; }
    void Clear() noexcept { m_dictionaries.clear(); }

private:
    const WordList* Add(std::string name, const std::filesystem::path& file);

    std::vector<std::unique_ptr<CDictionary>> m_dictionaries;
};

// The dictionaries as the field recognition looks them up: each name goes to
// a loader (the application's, which loads a word file when needed), and the
// word list it gives is read in place, not copied.
class CDictionarySource final : public processing::DictionarySource {
public:
    using Loader = std::function<const WordList*(std::string_view)>;
    explicit CDictionarySource(Loader loader);
    ~CDictionarySource() override;

    const processing::Dictionary* LoadDictionary(std::string_view name) override;

private:
    class View;
    Loader m_loader;
    std::map<const WordList*, std::unique_ptr<View>> m_views;
};

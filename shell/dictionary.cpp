/*
 * Loads word lists from text files in the dictionary folder and caches each one under its name.
 * LoadDictionary answers from the cache first, and reads a file through Add only when that file
 * lies in the dictionary folder. CDictionarySource wraps each loaded list in a View for the
 * processing code, with one View per list address.
 */
#include "shell/dictionary.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "common/files.h"
#include "common/programfolder.h"
#include "common/strings.h"

namespace fs = std::filesystem;

std::optional<WordList> ReadWordFile(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // The whole file is read as bytes and then split at white space into words.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return std::nullopt;
    const std::vector<std::string_view> words = SplitAtWhiteSpace(text);
    return WordList(words.begin(), words.end());
}

const WordList* CDictionaries::FindDictionary(std::string_view name) const
{
    for (const auto& dictionary : m_dictionaries)
        if (dictionary->Name() == name)
            return &dictionary->Words();
    return nullptr;
}

const WordList* CDictionaries::LoadDictionary(std::string_view nameOrPath)
{
    if (const WordList* words = FindDictionary(nameOrPath))
        return words;
    // An empty name is refused after the cache lookup, so no file is searched for it.
    if (nameOrPath.empty())
        return nullptr;
    const std::string folder = DictionaryFolder();

    // A name without a separator is matched against the titles of the folder's .txt files.
    if (nameOrPath.find_first_of("/\\") == std::string_view::npos) {
        for (const std::string& file : ListFilesWithExtension(folder, ".txt"))
            if (FileTitleFromPath(file, true) == nameOrPath)
                return Add(std::string(nameOrPath), PathFromText(file));
        return nullptr;
    }

    std::string title = FileTitleFromPath(nameOrPath, true);
    if (const WordList* words = FindDictionary(title))
        return words;
    const fs::path file = PathFromText(nameOrPath);
    std::error_code ec;
    // A path is accepted only when its parent is the dictionary folder itself. equivalent also
    // answers false when either folder is missing, and the error code absorbs that case.
    if (title.empty() || !fs::equivalent(file.parent_path(), PathFromText(folder), ec))
        return nullptr;
    return Add(std::move(title), file);
}

void CDictionaries::LoadDictionaries()
{
    // The catalogue's leading "None" names no word file and loads nothing.
    for (const std::string& entry : ListDictionaryFiles(false))
        LoadDictionary(entry);
}

const WordList* CDictionaries::Add(std::string name, const fs::path& file)
{
    std::optional<WordList> words = ReadWordFile(file);
    // An unreadable or empty file is not cached, so a later call tries it again.
    if (!words || words->empty())
        return nullptr;
    // Each list sits in its own heap object, so pointers already handed out stay valid as the
    // vector grows.
    m_dictionaries.push_back(std::make_unique<CDictionary>(std::move(name), std::move(*words)));
    return &m_dictionaries.back()->Words();
}

class CDictionarySource::View final : public processing::Dictionary {
public:
    explicit View(const WordList& words) : m_words(words) {}
    std::size_t WordCount() const noexcept override { return m_words.size(); }
    std::string_view Word(std::size_t i) const noexcept override { return m_words[i]; }

private:
    // This is a reference to a list held elsewhere, so the View is usable only while that list
    // lives.
    const WordList& m_words;
};

CDictionarySource::CDictionarySource(Loader loader) : m_loader(std::move(loader)) {}

CDictionarySource::~CDictionarySource() = default;

const processing::Dictionary* CDictionarySource::LoadDictionary(std::string_view name)
{
    const WordList* words = m_loader ? m_loader(name) : nullptr;
    if (!words)
        return nullptr;
    // Keyed by the list's address, so repeated loads of one dictionary return the same View.
    auto& view = m_views[words];
    if (!view)
        view = std::make_unique<View>(*words);
    return view.get();
}

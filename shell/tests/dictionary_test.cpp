#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "common/settings.h"
#include "common/strings.h"
#include "shell/dictionary.h"
#include "shell/dictionarywords.h"
#include "testsupport/testfolder.h"

namespace {

using Words = std::vector<std::string>;

class Dictionaries : public ProgramFolderTest {
protected:
    void Write(const char* name, const std::string& text) { WriteFile(Home("Dictionary") / name, text); }
    CDictionaries dictionaries;
};

Words WordsOf(std::string_view text)
{
    const auto words = SplitAtWhiteSpace(text);
    return Words(words.begin(), words.end());
}

} // namespace

TEST_F(Dictionaries, EveryNonEmptyWordFileOfTheFolderIsLoadedUnderItsTitle)
{
    Write("Names.txt", "John Joan\nJoan\n");
    Write("Standard Words.TXT", "the of and");
    Write("empty.txt", " \n");
    Write("notes.doc", "not a word file");
    dictionaries.LoadDictionaries();

    ASSERT_EQ(dictionaries.All().size(), 2u);
    const WordList* names = dictionaries.FindDictionary("Names");
    ASSERT_NE(names, nullptr);
    EXPECT_EQ(*names, (Words{"John", "Joan", "Joan"}));
    EXPECT_NE(dictionaries.FindDictionary("Standard Words"), nullptr);
    EXPECT_EQ(dictionaries.FindDictionary("names"), nullptr) << "names match with case";
    EXPECT_EQ(dictionaries.FindDictionary("empty"), nullptr) << "an empty file gives no dictionary";
    EXPECT_EQ(dictionaries.LoadDictionary("empty"), nullptr);
    EXPECT_EQ(dictionaries.LoadDictionary("None"), nullptr);

    // A loaded dictionary is found, not read again, whether named or given by path.
    Write("Names.txt", "Changed");
    EXPECT_EQ(dictionaries.LoadDictionary("Names"), names);
    EXPECT_EQ(dictionaries.LoadDictionary(HomeText("Dictionary/Names.txt")), names);
    EXPECT_EQ(dictionaries.All().size(), 2u);
}

TEST_F(Dictionaries, ANameLoadsItsWordFileFromTheDictionaryFolderOnly)
{
    Write("Cities.txt", "Oslo Lima");
    WriteFile(Home("Forms") / "Secret.txt", "password");
    WriteFile(m_tmp / "outside.txt", "outside");
    WriteFile(m_tmp / "outside", "outside");

    // A word file added after start-up is read at its first use.
    const WordList* cities = dictionaries.LoadDictionary("Cities");
    ASSERT_NE(cities, nullptr);
    EXPECT_EQ(*cities, (Words{"Oslo", "Lima"}));

    // Whatever a form names, no file outside the dictionary folder is read.
    for (const std::string& name :
         {HomeText("Forms/Secret.txt"), (m_tmp / "outside.txt").string(), (m_tmp / "outside").string(),
          std::string("../Forms/Secret"), std::string("..\\Forms\\Secret"), HomeText("Dictionary/../Forms/Secret.txt"),
          std::string("Secret"), std::string("outside"), std::string("")}) {
        EXPECT_EQ(dictionaries.LoadDictionary(name), nullptr) << name;
    }
    EXPECT_EQ(dictionaries.All().size(), 1u);
}

TEST_F(Dictionaries, TheFolderIsTheOneTheSettingsName)
{
    WriteFile(m_tmp / "words" / "Colours.txt", "red green");
    WriteSettingText(Setting::DictionaryDirectory, (m_tmp / "words").string());
    dictionaries.LoadDictionaries();
    EXPECT_NE(dictionaries.FindDictionary("Colours"), nullptr);
    EXPECT_NE(dictionaries.LoadDictionary((m_tmp / "words" / "Colours.txt").string()), nullptr);
}

TEST(DictionaryEditorRules, WordsOfALoadedFile)
{
    const std::string file = "a I bb Apple apple APPLE it's e-mail x2 na\xEFve CAF\xC9 ok.";
    const struct {
        const char* name;
        WordLoadRules rules;
        Words taken;
    } cases[] = {
        {"as the dialog opens (3, text only, no duplicates)", {3, true, true}, {"apple", "na\xEFve", "caf\xE9"}},
        {"empty Min Word Size skips one-letter words", {MinWordSize(""), true, true},
         {"bb", "apple", "na\xEFve", "caf\xE9"}},
        {"size 1 keeps them", {MinWordSize("1"), true, true}, {"a", "i", "bb", "apple", "na\xEFve", "caf\xE9"}},
        {"duplicates kept", {3, true, false}, {"apple", "apple", "apple", "na\xEFve", "caf\xE9"}},
        {"any text", {2, false, true}, {"bb", "apple", "it's", "e-mail", "x2", "na\xEFve", "caf\xE9", "ok."}},
        {"too large a size takes nothing", {MinWordSize("99999999999999999999"), false, false}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordsToAdd(WordsOf(file), c.rules), c.taken) << c.name;

    // Every excluded character refuses a word, and only those do.
    for (char excluded : kExcludedCharacters)
        EXPECT_TRUE(WordsToAdd({std::string("ab") + excluded}, {1, true, true}).empty()) << excluded;
    EXPECT_EQ(kExcludedCharacters.size(), 38u);
    EXPECT_EQ(WordsToAdd({"a_b", "a+b", "a=b", "a|b"}, {1, true, true}).size(), 4u);
}

TEST(DictionaryEditorRules, MinWordSizeReadsTheLeadingNumberOfPastedText)
{
    // Only digits can be typed into the field, but anything can be pasted.
    const struct {
        const char* text;
        std::size_t size;
    } cases[] = {
        {"", 2},    {"3", 3},   {"3a", 3}, {" 4 ", 4}, {"\t12x7", 12}, {"007", 7},
        {"abc", 2}, {"   ", 2}, {"a3", 2}, {"0", 0},   {"-3", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MinWordSize(c.text), c.size) << '"' << c.text << '"';
    EXPECT_EQ(MinWordSize("99999999999999999999x"), std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(WordsToAdd({"a", "bb", "ccc"}, {MinWordSize("3a"), true, true}), (Words{"ccc"}));
}

TEST(DictionaryEditorRules, TheWordList)
{
    CEditorWordList sorted(true);
    // Duplicates of one load, and words of a second load of the same file,
    // stand side by side in a sorted list.
    for (int load = 0; load < 2; ++load)
        for (std::string& word : WordsToAdd({"pear", "Zebra", "apple", "pear"}, {2, true, true}))
            sorted.Insert(std::move(word));
    EXPECT_EQ(sorted.Entries(), (Words{"apple", "apple", "pear", "pear", "zebra", "zebra"}));

    // A whole load at once lands where word-by-word insertion puts it, in a
    // sorted list and in one kept in the order of adding.
    for (const bool sortedList : {true, false}) {
        const Words load{"\xE9t\xE9", "fig", "apple", "Apple", "b", "fig", "", "zebra", "\xC9T\xC9"};
        CEditorWordList one(sortedList), all(sortedList);
        for (CEditorWordList* list : {&one, &all})
            for (const char* word : {"kiwi", "apple", "fig"})
                list->Insert(word);
        for (const std::string& word : load)
            one.Insert(word);
        all.InsertAll(load);
        EXPECT_EQ(all.Entries(), one.Entries()) << sortedList;
    }

    // A typed word is lower-cased and added only when no entry equals it without regard to case.
    EXPECT_FALSE(sorted.AddWord("Zebra"));
    EXPECT_TRUE(sorted.AddWord("Mango"));
    EXPECT_TRUE(sorted.AddWord(""));
    EXPECT_FALSE(sorted.AddWord(""));
    EXPECT_EQ(sorted.Entries(), (Words{"", "apple", "apple", "mango", "pear", "pear", "zebra", "zebra"}));

    sorted.Remove({7, 0, 3, 3, 42});
    EXPECT_EQ(sorted.Entries(), (Words{"apple", "apple", "pear", "pear", "zebra"}));
    EXPECT_EQ(sorted.FileText(), "apple\napple\npear\npear\nzebra\n");

    // A list without sorting keeps the order of adding; a reset empties it.
    sorted.Reset(false);
    EXPECT_TRUE(sorted.Entries().empty());
    for (const char* word : {"pear", "Apple", "fig"})
        sorted.AddWord(word);
    EXPECT_EQ(sorted.Entries(), (Words{"pear", "apple", "fig"}));
    sorted.Clear();
    EXPECT_EQ(sorted.FileText(), "");
}

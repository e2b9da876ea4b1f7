// Dictionary correction: near misses corrected, far words left alone, and a
// replaced character never made certain.
#include <gtest/gtest.h>

#include "processing/dictionarycorrection.h"
#include "processing/enginevote.h"

using namespace processing;

// Each row runs MatchDictionaryWord against three names and checks the result, the output and the
// candidates. Any word of more than one letter comes out upper case whether or not it matched,
// while a one-letter word is returned as given.
TEST(DictionaryWord, TakesTheClosestWordOfTheSameLengthAndListsTheCloseOnes)
{
    // "Jo" has two letters, so it is never a candidate for the four-letter words: only names of
    // the word's length are listed.
    const WordListDictionary names({"Joan", "John", "Jo"});
    const struct {
        const char* word;
        bool matched;
        const char* out;
        std::vector<std::string> candidates;
    } cases[] = {
        {"J0HN", true, "JOHN", {"JOAN", "JOHN"}}, // 2 and 3 of 4 agree; 2 are needed
        {"john", true, "JOHN", {"JOAN", "JOHN"}}, // an exact word ends the search
        {"XQZV", false, "XQZV", {}},
        {"xqzv", false, "XQZV", {}},
        {"j", false, "j", {}}, // one letter: never changed
    };
    for (const auto& c : cases) {
        std::string out;
        std::vector<std::string> candidates;
        // The candidates are compared as a whole vector, so both their upper-case spelling and
        // their dictionary order must match.
        EXPECT_EQ(MatchDictionaryWord(&names, c.word, out, &candidates), c.matched) << c.word;
        EXPECT_EQ(out, c.out) << c.word;
        EXPECT_EQ(candidates, c.candidates) << c.word;
    }
    // With no dictionary the call fails and the word comes back untouched, not even upper-cased; a
    // null candidate list is accepted.
    std::string out;
    EXPECT_FALSE(MatchDictionaryWord(nullptr, "J0HN", out, nullptr));
    EXPECT_EQ(out, "J0HN");
}

TEST(DictionaryText, WordByWordKeepsTheBlanksBetweenWords)
{
    const WordListDictionary words({"John", "Smith"});
    std::string out;
    // The two blanks between the words survive, while the two after the last word are dropped.
    EXPECT_TRUE(CorrectWithDictionary(&words, "J0HN  SM1TH  ", out, true, nullptr));
    EXPECT_EQ(out, "JOHN  SMITH");
    // Two leading blanks come out as one, so the text is not simply trimmed on the left.
    EXPECT_TRUE(CorrectWithDictionary(&words, "  J0HN", out, true, nullptr));
    EXPECT_EQ(out, " JOHN");
    EXPECT_FALSE(CorrectWithDictionary(&words, "QQQQ", out, true, nullptr));
    EXPECT_EQ(out, "QQQQ");
    // A text of blanks alone holds no word to correct, so the call returns false and the blank is
    // kept.
    EXPECT_FALSE(CorrectWithDictionary(&words, " ", out, true, nullptr));
    EXPECT_EQ(out, " ");
}

TEST(DictionaryFragments, ReplacesWordsInsideAStringWithLowEntries)
{
    const struct {
        std::vector<std::string> words;
        const char* text;
        bool applied;
        const char* out;
        const char* entries; // of the field string
    } cases[] = {
        {{"Apple"}, "xxappiexx", true, "XXAPPLEXX", "0.90 0.90 0.90 0.90 0.90 0.32 0.90 0.90 0.90"},
        {{"Cat", "Dog"}, "C4TXD0G", true, "CATXDOG", "0.90 0.32 0.90 0.90 0.90 0.32 0.90"},
        {{"Apple"}, "ZZZZZZ", false, "ZZZZZZ", "0.90 0.90 0.90 0.90 0.90 0.90"},
    };
    for (const auto& c : cases) {
        Reading word;
        for (const char* p = c.text; *p; ++p)
            AppendAnswer(word, *p, "0.90");
        const WordListDictionary dictionary(c.words);
        // In "xxappiexx" the inner "APPIE" is one letter from APPLE. The whole text is
        // upper-cased, and only the replaced cell's entry changes, from 0.90 to 0.32.
        EXPECT_EQ(MatchDictionaryFragments(&dictionary, word), c.applied) << c.text;
        EXPECT_EQ(word.text, c.out) << c.text;
        EXPECT_EQ(FieldConfidences(word), c.entries) << c.text;
    }
}

TEST(DictionaryCorrection, AFieldKeepsItsEntriesWhereTheWordIsKept)
{
    const WordListDictionary words({"John", "Smith"});
    const struct {
        const char* text;
        const char* entries;
        const char* out;
        const char* confidences;
        std::vector<std::string> candidates;
    } cases[] = {
        {"J0HN", "0.90 0.40 0.95 0.99", "JOHN", "0.90 0.32 0.95 0.99", {"JOHN"}}, // near miss corrected
        {"JOHN", "0.90 0.40 0.95 0.99", "JOHN", "0.90 0.40 0.95 0.99", {"JOHN"}}, // exact: nothing raised
        {"XQZV", "0.90 0.40 0.95 0.99", "XQZV", "0.90 0.40 0.95 0.99", {}},       // too far: left alone
        {"J0HN SM1TH",
         "0.90 0.40 0.95 0.99 1.00 0.80 0.80 0.10 0.80 0.80",
         "JOHN SMITH",
         "0.90 0.32 0.95 0.99 1.00 0.80 0.80 0.10 0.80 0.80",
         {"JOHN", "SMITH"}}, // never raised
    };
    for (const auto& c : cases) {
        std::string raw;
        std::vector<std::string> candidates;
        // The entry string gets a trailing blank, as the engines write it, while the expected
        // confidences have none; only the first of the three readings carries text.
        const FieldReading out =
            CombineEngineResults(32, true, {Reading{c.text, std::string(c.entries) + " "}, Reading{}, Reading{}}, 1, 0,
                                 &words, &raw, &candidates);
        EXPECT_EQ(out.text, c.out) << c.text;
        // A replaced cell's entry is capped at 0.32: J0HN's 0.40 falls to 0.32, while SM1TH's
        // replaced cell keeps its lower 0.10, so a correction never raises an entry.
        EXPECT_EQ(out.confidences, c.confidences) << c.text;
        // raw receives the reading from before correction, so "J0HN" stays "J0HN" there.
        EXPECT_EQ(raw, c.text) << "the text before correction";
        EXPECT_EQ(candidates, c.candidates) << c.text;
    }
    // A lower-case field stays lower case after correction.
    const FieldReading lower = CombineEngineResults(
        8, true, {Reading{"jo4n", "0.90 0.90 0.20 0.90 "}, Reading{}, Reading{}}, 1, 0, &words, nullptr, nullptr);
    // The replaced '4' keeps its 0.20 because that is already below the 0.32 cap, and the
    // lower-case input stays lower case.
    EXPECT_EQ(lower.text, "john");
    EXPECT_EQ(lower.confidences, "0.90 0.90 0.20 0.90");
}

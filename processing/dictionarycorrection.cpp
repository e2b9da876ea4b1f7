/*
 * Corrects recognised text against a Dictionary. MatchDictionaryWord compares an upper-cased word
 * position by position with every dictionary word of the same length and stops at an exact match.
 * CorrectWithDictionary applies it to the whole text or to each blank-separated word.
 * MatchDictionaryFragments instead looks for dictionary words inside a Reading and writes the best
 * ones over it through WriteCorrection, which lowers the entry of every character it changes.
 */
#include "processing/dictionarycorrection.h"

#include <algorithm>

#include "platform/cp1252.h"

namespace processing {

namespace {

bool HasWords(const Dictionary* dictionary)
{
    return dictionary && dictionary->WordCount() > 0;
}

// Counts the positions that hold the same byte, over the shorter length only; "CAT" and "COT"
// agree on 2.
int Agreement(std::string_view a, std::string_view b)
{
    int n = 0;
    for (std::size_t k = 0; k < a.size() && k < b.size(); ++k)
        n += a[k] == b[k];
    return n;
}

} // namespace

bool MatchDictionaryWord(const Dictionary* dictionary, std::string_view word, std::string& out,
                         std::vector<std::string>* candidates)
{
    if (!HasWords(dictionary) || word.size() < 2) {
        out = word;
        return false;
    }
    const std::string w = Cp1252ToUpper(word);
    const int n = static_cast<int>(w.size());
    // The product is truncated, so a five-letter word needs 3 matching positions and a two-letter
    // word needs 1.
    const int needed = static_cast<int>(0.6 * n);
    std::string best;
    int bestScore = 0;
    bool exact = false;
    for (std::size_t i = 0; i < dictionary->WordCount(); ++i) {
        const std::string_view entry = dictionary->Word(i);
        if (entry.size() != w.size())
            continue;
        std::string d = Cp1252ToUpper(entry);
        const int score = Agreement(d, w);
        // candidates collects, in dictionary order, every same-length word that reaches the
        // threshold, up to and including an exact match, which ends the scan.
        if (candidates && score >= needed)
            candidates->push_back(d);
        if (score == n) {
            best = std::move(d);
            exact = true;
            break;
        }
        // Strictly greater keeps the earliest of equally good words.
        if (score > bestScore) {
            best = std::move(d);
            bestScore = score;
        }
    }
    // True means a dictionary word was chosen, even one identical to the input; without one the
    // upper-cased input is returned.
    if (exact || (!best.empty() && bestScore >= needed)) {
        out = std::move(best);
        return true;
    }
    out = w;
    return false;
}

bool CorrectWithDictionary(const Dictionary* dictionary, std::string_view text, std::string& out, bool wordByWord,
                           std::vector<std::string>* candidates)
{
    if (!HasWords(dictionary) || text == " ") {
        out = text;
        return false;
    }
    bool changed = false;
    std::string result;
    if (wordByWord) {
        std::string_view rest = text;
        // A leading run of blanks becomes a single blank.
        if (!rest.empty() && rest.front() == ' ') {
            result = " ";
            rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
        }
        while (!rest.empty()) {
            // Two blanks in a row give an empty word, which MatchDictionaryWord returns unchanged,
            // so inner blanks survive. Words shorter than two characters keep their case, while
            // other unmatched words come back upper-cased.
            const std::size_t end = std::min(rest.find(' '), rest.size());
            std::string corrected;
            changed = MatchDictionaryWord(dictionary, rest.substr(0, end), corrected, candidates) || changed;
            result += corrected;
            result += ' ';
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    } else {
        changed = MatchDictionaryWord(dictionary, text, result, candidates);
    }
    // Trailing blanks are removed. For text made only of blanks, npos + 1 wraps to 0 and the
    // result is empty.
    result.erase(std::min(result.find_last_not_of(' ') + 1, result.size()));
    out = std::move(result);
    return changed;
}

bool MatchDictionaryFragments(const Dictionary* dictionary, Reading& word)
{
    if (!HasWords(dictionary) || word.Size() < 2)
        return false;
    // The reading's text is upper-cased in place even when no match follows.
    word.text = Cp1252ToUpper(word.text);
    const std::string& t = word.text;
    const int n = word.Size();

    struct Match {
        int start, end;
        std::string word;
        double ratio;
    };
    std::vector<Match> matches;
    for (std::size_t i = 0; i < dictionary->WordCount(); ++i) {
        const std::string_view entry = dictionary->Word(i);
        const int length = static_cast<int>(entry.size());
        if (length == 0 || length > n)
            continue;
        const std::string d = Cp1252ToUpper(entry);
        for (int s = 0; s + length <= n; ++s) {
            // Since s + length <= n, the score covers the whole dictionary word and ratio is its
            // share of agreeing letters; "HOUSE" against "MOUSE" agrees on 4, a ratio of 0.8.
            const int score = Agreement(std::string_view(t).substr(static_cast<std::size_t>(s)), d);
            const double ratio = static_cast<double>(score) / length;
            // A score of n happens only when the word is as long as the text and matches all of
            // it; the remaining starts are then skipped.
            if (score == n) {
                matches.push_back({s, s + length - 1, d, ratio});
                break;
            }
            if (ratio > 0.6)
                matches.push_back({s, s + length - 1, d, ratio});
        }
    }
    // The best ratio comes first, then the match ending furthest right, then the leftmost start;
    // stable_sort keeps dictionary order among full ties.
    std::stable_sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        if (a.ratio != b.ratio)
            return a.ratio > b.ratio;
        if (a.end != b.end)
            return a.end > b.end;
        return a.start < b.start;
    });

    bool applied = false;
    // low holds the leftmost start written so far. It begins past the text, so the first match in
    // sorted order is always applied; after that, a match starting left of low is applied too.
    int low = n + 1, high = n + 1;
    for (const Match& m : matches) {
        if (!((m.start < low && m.end < high) || (m.start > low && m.end > high)))
            continue;
        WriteCorrection(word, m.start, m.word);
        applied = true;
        if (m.start < low)
            low = m.start;
        else
            high = m.end;
    }
    return applied;
}

void WriteCorrection(Reading& reading, int start, std::string_view corrected)
{
    for (int k = 0; k < static_cast<int>(corrected.size()); ++k) {
        const int at = start + k;
        const char c = corrected[static_cast<std::size_t>(k)];
        // A character counts as kept when the reading already has the same letter there, ignoring
        // case. It is still rewritten with the dictionary's character and keeps its entry.
        const bool kept = at < reading.Size() && Cp1252ToUpper(reading.At(at)) == Cp1252ToUpper(c);
        std::string entry(reading.EntryAt(at));
        // A changed character's entry is capped at 0.32: "0.90" becomes "0.32", "0.10" stays
        // "0.10", and a missing entry becomes "0.32".
        if (!kept)
            entry = entry.empty() ? std::string(kReplacedEntry)
                                  : FormatConfidence(std::min(ConfidenceValue(entry), ConfidenceValue(kReplacedEntry)));
        // SetAnswer pads the reading when the correction runs past its end.
        SetAnswer(reading, at, c, entry);
    }
}

} // namespace processing

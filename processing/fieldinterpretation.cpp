/*
 * Rewrites the recognisers' readings cell by cell before they are combined, so each cell keeps its
 * position. Alphanumeric words take the cells of whichever of the four passes scores highest over
 * the word. Formatted fields are corrected run by run along the format. Both record the hand-print
 * text before changing it.
 */
#include "processing/fieldinterpretation.h"

#include <algorithm>
#include <vector>

#include "common/strings.h"
#include "platform/cp1252.h"
#include "processing/dictionarycorrection.h"

namespace processing {

namespace {

constexpr std::string_view kWordDelimiters = " @_-.";

bool Has(int engineMask, int r)
{
    return (engineMask & kEngineBits[r]) != 0;
}

std::string TrimBlanks(std::string_view text)
{
    // An all-blank text gives an empty string; otherwise find_last_not_of cannot fail, so the
    // length is at least 1.
    const std::size_t begin = text.find_first_not_of(' ');
    if (begin == std::string_view::npos)
        return {};
    return std::string(text.substr(begin, text.find_last_not_of(' ') - begin + 1));
}

// Characters start .. start + n - 1 of a reading that it has, with their entries.
Reading Slice(const Reading& reading, int start, int n)
{
    Reading out;
    // Stops at the reading's end, so a word from a shorter pass comes back with fewer cells.
    for (int k = start; k < start + n && k < reading.Size(); ++k)
        AppendAnswer(out, reading.At(k), reading.EntryAt(k));
    return out;
}

double Score(const Reading& reading, int start, int n)
{
    double sum = 0;
    for (int k = start; k < start + n; ++k)
        sum += ConfidenceValue(reading.EntryAt(k));
    return sum;
}

enum class Cell { Letter, Digit, Other };

Cell CellClass(char formatLetter)
{
    // Format letters match in either case; 'P' and any other letter are Other and end a run.
    switch (Cp1252ToUpper(formatLetter)) {
    case 'M':
    case 'U':
    case 'L':
    case 'X': return Cell::Letter;
    case 'N': return Cell::Digit;
    default: return Cell::Other;
    }
}

struct Run {
    int start, end; // end exclusive
};

// A run ends wherever the cell class changes and reaches only as far as the reading: "NNN-UU" at
// length 6 gives {0,3} and {4,6}; "UUNN" gives {0,2} and {2,4}.
std::vector<Run> FormatRuns(std::string_view format, int length)
{
    std::vector<Run> runs;
    Cell open = Cell::Other;
    int start = 0;
    int i = 0;
    for (; i < static_cast<int>(format.size()) && i < length; ++i) {
        const Cell c = CellClass(format[static_cast<std::size_t>(i)]);
        if (c == open)
            continue;
        if (open != Cell::Other)
            runs.push_back({start, i});
        open = c;
        start = i;
    }
    if (open != Cell::Other)
        runs.push_back({start, i});
    return runs;
}

} // namespace

void ChooseAlphanumericReadings(bool useDictionary, FieldPasses& passes, int engineMask, std::string* uncorrectedText,
                                const Dictionary* dictionary)
{
    for (int r = 0; r < 3; ++r) {
        if (!Has(engineMask, r))
            continue;
        Reading& field = passes[kFieldPass][r];
        // Taken before the field pass is rewritten below, so it holds the text as read.
        if (r == kHandPrint && uncorrectedText)
            *uncorrectedText = TrimBlanks(field.text);
        std::vector<std::string> words;
        std::vector<int> starts;
        SplitAtAnyOf(words, starts, field.text, kWordDelimiters);
        for (std::size_t w = 0; w < words.size(); ++w) {
            const int s = starts[w], n = static_cast<int>(words[w].size());
            // Two delimiters in a row give an empty word, which has nothing to choose.
            if (n == 0)
                continue;
            std::array<double, 4> score{};
            for (int q = 0; q < 4; ++q)
                score[q] = Score(passes[q][r], s, n);
            // Comparisons are strict, so ties keep the earlier choice: field 2.0, digit 2.4, lower
            // 2.4, upper 1.0 picks lower, because digit does not beat lower.
            int chosen = kFieldPass;
            if (score[kDigitPass] > score[kFieldPass] && score[kDigitPass] > score[kLowerPass] &&
                score[kDigitPass] > score[kUpperPass])
                chosen = kDigitPass;
            else if (score[kLowerPass] > score[kFieldPass] && score[kLowerPass] > score[kUpperPass])
                chosen = kLowerPass;
            else if (score[kUpperPass] > score[kFieldPass])
                chosen = kUpperPass;
            Reading word = Slice(passes[chosen][r], s, n);
            if (useDictionary && dictionary)
                MatchDictionaryFragments(dictionary, word);
            // Only the word's own cells are set, so delimiters keep the field pass's characters
            // and entries.
            for (int k = 0; k < word.Size(); ++k)
                SetAnswer(field, s + k, word.At(k), std::string(word.EntryAt(k)));
        }
    }
}

void CorrectFormattedWords(std::string_view format, bool useDictionary, PassReadings& readings, int engineMask,
                           std::string* uncorrectedText, const Dictionary* dictionary)
{
    for (int r = 0; r < 3; ++r) {
        if (!Has(engineMask, r))
            continue;
        Reading& t = readings[r];
        if (r == kHandPrint && uncorrectedText)
            *uncorrectedText = TrimBlanks(t.text);
        if (!useDictionary || !dictionary)
            continue;
        for (const Run& run : FormatRuns(format, t.Size())) {
            const std::string_view text = std::string_view(t.text).substr(
                static_cast<std::size_t>(run.start), static_cast<std::size_t>(run.end - run.start));
            // An all-blank run gives npos, which is clamped to the run's length; its trimmed word
            // is empty and skipped.
            const std::size_t lead = std::min(text.find_first_not_of(' '), text.size());
            const std::string word = TrimBlanks(text);
            std::string corrected;
            if (word.empty() || !CorrectWithDictionary(dictionary, word, corrected, true, nullptr))
                continue;
            const int start = run.start + static_cast<int>(lead);
            const int n = static_cast<int>(word.size());
            const int kept = std::min(n, static_cast<int>(corrected.size()));
            WriteCorrection(t, start, std::string_view(corrected).substr(0, static_cast<std::size_t>(kept)));
            // When a correction is shorter than the word, its last cells are blanked with
            // kMissingEntry instead of shifting later cells off their format letters.
            for (int k = kept; k < n; ++k)
                SetAnswer(t, start + k, ' ', kMissingEntry);
        }
    }
}

} // namespace processing

/*
 * Picks one reading of a field from the recognisers' readings (by vote when all three are
 * selected), trims it, and corrects it word by word against the dictionary. Every reading is
 * folded to the field's case first, so 'a' and 'A' count as agreement in the vote.
 */
#include "processing/enginevote.h"

#include <algorithm>

#include "formmodel/textbox.h"
#include "platform/cp1252.h"
#include "processing/dictionarycorrection.h"

namespace processing {

namespace {

bool LowerCaseMask(int charMask)
{
    return charMask == CM_LOWER_BOXED || charMask == CM_LOWER_FREE;
}

std::string FoldCase(std::string_view text, int charMask)
{
    return LowerCaseMask(charMask) ? Cp1252ToLower(text) : Cp1252ToUpper(text);
}

bool Answered(char c)
{
    return c != ' ';
}

Reading Vote(const PassReadings& readings, bool preferClassifiers)
{
    const Reading& hp = readings[kHandPrint];
    const Reading& sec = readings[kSecondary];
    const Reading& ter = readings[kTertiary];
    const int n = std::max({hp.Size(), sec.Size(), ter.Size()});
    Reading voted;
    for (int i = 0; i < n; ++i) {
        // Worked cases: p 'A', s 'A', t 'B' gives 'A' with "0.50"; p blank, s 'B', t 'B' gives 'B'
        // with "0.50", or with "1.00" when classifiers are preferred.
        const char p = hp.At(i), s = sec.At(i), t = ter.At(i);
        if (p == s && s == t) {
            AppendAnswer(voted, p, "1.00");
        } else if (Answered(p) && (p == s || p == t)) {
            AppendAnswer(voted, p, "0.50");
        } else if (preferClassifiers && Answered(s) && Answered(t)) {
            if (s == t)
                AppendAnswer(voted, s, "1.00");
            else
                AppendAnswer(voted, sec.EntryAt(i) > ter.EntryAt(i) ? s : t, "0.50");
        } else if (Answered(p)) {
            AppendAnswer(voted, p, "0.25");
        } else if (Answered(s) && s == t) {
            AppendAnswer(voted, s, "0.50");
        } else {
            // This branch is reached only with p blank and the cells not all equal, so when s is
            // blank t has answered and a character is always appended.
            AppendAnswer(voted, Answered(s) ? s : t, "0.25");
        }
    }
    return voted;
}

} // namespace

FieldReading CombineEngineResults(int charMask, bool useDictionary, PassReadings readings, int engineMask,
                                  int charSetFlags, const Dictionary* dictionary, std::string* uncorrectedText,
                                  std::vector<std::string>* candidates)
{
    for (Reading& r : readings)
        r.text = FoldCase(r.text, charMask);
    if (engineMask == 7) {
        // The vote goes into the hand-print slot and the mask becomes 1, so the loop below takes
        // it and uncorrectedText can receive it.
        readings[kHandPrint] = Vote(readings, (charSetFlags & CHARSET_EXTENDED) != 0);
        engineMask = 1;
    }

    int taken = -1;
    for (int r = 0; r < 3 && taken < 0; ++r)
        if (engineMask & kEngineBits[r])
            taken = r;
    if (taken < 0)
        return {};
    Reading result = std::move(readings[taken]);
    TrimBlankAnswers(result);
    if (result.Empty())
        return {};

    if (taken == kHandPrint && uncorrectedText)
        *uncorrectedText = result.text;
    std::string corrected;
    if (useDictionary && dictionary && CorrectWithDictionary(dictionary, result.text, corrected, true, candidates)) {
        // The dictionary returns upper case; refolding keeps lower-case fields lower.
        corrected = FoldCase(corrected, charMask);
        WriteCorrection(result, 0, corrected);
        // Drops any cells past the corrected text so that each character keeps exactly one entry.
        while (result.Size() > static_cast<int>(corrected.size()))
            EraseAnswer(result, result.Size() - 1);
    }
    return FieldReading{result.text, FieldConfidences(result)};
}

} // namespace processing

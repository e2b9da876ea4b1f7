// Combining the recognisers' readings of one field into its text and
// confidence string.
//
// With all three recognisers selected (engine mask 7) their readings are
// voted cell by cell, before anything is trimmed; a blank cell is an
// abstention, not a vote:
//   1. all three the same (all blank included): that character, "1.00";
//   2. the hand-print engine agrees with a classifier: its character, "0.50";
//   3. in a field that prefers the classifiers (Extended sets) where both
//      classifiers answered: their character with "1.00" when they agree,
//      else the more confident one's (ties to the tertiary) with "0.50";
//   4. the hand-print engine answered: its character, "0.25";
//   5. it abstained and the classifiers agree: theirs, "0.50";
//   6. otherwise the secondary's answer, else the tertiary's, with "0.25".
// With fewer recognisers the reading of the first selected one in the order
// hand-print, secondary, tertiary is taken with its own entries. Then the
// blank cells at both ends go, each with its entry, and the text is corrected
// against the dictionary word by word.
//
// Texts are compared and returned in upper case, in lower case for the
// lower-case masks 8 and 4.
#pragma once

#include <string>
#include <vector>

#include "processing/confidence.h"
#include "processing/dictionary.h"

namespace processing {

// A field's text and its confidence string: one entry per character, joined
// by single blanks (5n - 1 characters for n characters; empty for none).
struct FieldReading {
    std::string text;
    std::string confidences;

    int Count() const noexcept { return static_cast<int>(text.size()); }
};

// uncorrectedText, when given, receives the hand-print engine's text before
// dictionary correction, but only when the hand-print reading (or the vote)
// is taken and is not empty. candidates, when given, receives the dictionary
// words close to each word. The dictionary is used when given and
// useDictionary is set.
FieldReading CombineEngineResults(int charMask, bool useDictionary, PassReadings readings, int engineMask,
                                  int charSetFlags, const Dictionary* dictionary, std::string* uncorrectedText,
                                  std::vector<std::string>* candidates);

} // namespace processing

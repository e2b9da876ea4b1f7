// The field-level passes of alphanumeric and formatted fields, made after
// every cell was read and before the recognisers' readings are combined.
//
// An alphanumeric field (masks 1024, 2048) is read in four passes: its own
// mask and the digit, lower-case and upper-case masks. Each word of a
// recogniser's field-pass reading (words end at a blank, "@", "_", "-" or
// ".") takes the characters and entries of the pass whose entries over the
// word sum highest, ties to the field pass, then upper case, lower case and
// digits; with a dictionary the chosen word is corrected by the dictionary
// words found inside it.
//
// A formatted field (masks 8192, 16384) follows its format, one letter per
// cell: "M", "U", "L" and "X" are letter cells, "N" digit cells. Each run of
// letter or of digit cells is corrected against the dictionary word by word.
//
// Both work on the readings of the recognisers in the engine mask, cell by
// cell as read: nothing is trimmed here, so a word's entries and the format's
// letters stay with their cells. Delimiters keep the field pass's characters.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "processing/confidence.h"
#include "processing/dictionary.h"

namespace processing {

enum PassIndex { kFieldPass = 0, kDigitPass = 1, kLowerPass = 2, kUpperPass = 3 };
// The four reading passes of a field; only alphanumeric fields fill more than
// the field pass.
using FieldPasses = std::array<PassReadings, 4>;

// Rewrites the field pass of every recogniser in engineMask. uncorrectedText,
// when given, receives the hand-print field-pass text without its outer blanks
// (when the hand-print engine is in the mask). The dictionary is used when
// given and useDictionary is set.
void ChooseAlphanumericReadings(bool useDictionary, FieldPasses& passes, int engineMask, std::string* uncorrectedText,
                                const Dictionary* dictionary);

// Corrects the letter and digit runs of every recogniser's reading in
// engineMask against the dictionary; positions past the format are in no run.
// uncorrectedText as above. Without a dictionary, or with useDictionary unset,
// the readings stay as they are.
void CorrectFormattedWords(std::string_view format, bool useDictionary, PassReadings& readings, int engineMask,
                           std::string* uncorrectedText, const Dictionary* dictionary);

} // namespace processing

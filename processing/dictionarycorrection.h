// Correction of recognised words against a dictionary: a whole word by the
// nearest dictionary word of the same length, a text word by word, and the
// dictionary words found inside a longer alphanumeric string.
//
// Comparisons are made in upper case (cp1252) and corrected texts come back
// in upper case. A null or empty dictionary corrects nothing. Correction never
// makes a reading more certain: a character it keeps keeps its entry, and a
// character it replaces gets kReplacedEntry, or its own entry when lower.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "processing/confidence.h"
#include "processing/dictionary.h"

namespace processing {

// True when a dictionary word of the word's length agrees with it in at least
// trunc(0.6 x length) positions; out is then the best such word (the first
// with the most agreeing positions, an exact word at once), otherwise the word
// in upper case. Words of fewer than two characters are never corrected (out
// is the word unchanged, as it is without a dictionary). candidates, when
// given, receives every dictionary word that agreed closely enough, in
// dictionary order, until an exact word ends the search.
bool MatchDictionaryWord(const Dictionary* dictionary, std::string_view word, std::string& out,
                         std::vector<std::string>* candidates);

// Corrects a text word by word (wordByWord) or as one word. Word by word, the
// blanks between words are kept, leading blanks become one and trailing blanks
// are dropped. True when some word had a close dictionary word (an exact one
// included). Without a dictionary, or for the text " ", out is the text.
bool CorrectWithDictionary(const Dictionary* dictionary, std::string_view text, std::string& out, bool wordByWord,
                           std::vector<std::string>* candidates);

// Replaces the parts of an alphanumeric word that match dictionary words
// (more than 60 per cent of a dictionary word's characters in place, or the
// whole word): the best match first, ties to the one ending further right,
// then only matches that start further left. The word's text becomes upper
// case; replaced characters get low entries as above. True when a match was
// applied.
bool MatchDictionaryFragments(const Dictionary* dictionary, Reading& word);

// Writes a corrected text over a reading from position start on: equal
// characters (in either case) keep their entries; a replaced character gets
// kReplacedEntry or its own entry, whichever is lower.
void WriteCorrection(Reading& reading, int start, std::string_view corrected);

} // namespace processing

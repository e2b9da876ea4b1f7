// Confidence strings and the readings they belong to.
//
// A confidence entry is a value from 0.00 to 1.00 written as four characters
// ("0.87"). A reading is what one recogniser answered for a run of cells: one
// character per cell (a blank where it had no answer) and, aligned with it,
// one entry per character, each followed by a blank. A field's confidence
// string joins the entries of its final text with single blanks and has no
// blank after the last (5n - 1 characters for n characters).
//
// Entries always travel with their characters: a character is added, set or
// removed together with its entry, never by cutting characters out of the
// confidence string. Nothing here throws for a position beyond the end: a
// reading that is too short is padded with blanks of entry "0.00".
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace processing {

// The entry of a recogniser that had no answer for a cell (it appends a blank).
inline constexpr std::string_view kNoAnswerEntry = "1.00";
// The entry of a position that no recogniser filled.
inline constexpr std::string_view kMissingEntry = "0.00";
// The highest entry of a character that dictionary correction replaced: low
// enough (below 0.33) that verification shows the field for checking.
inline constexpr std::string_view kReplacedEntry = "0.32";

// value as an entry: two decimals, limited to 0.00 .. 1.00 (NaN gives 0.00).
std::string FormatConfidence(double value);
// Entry k (four characters), or empty when the string holds no entry k.
std::string_view ConfidenceEntry(std::string_view confidences, int k);
// The value of an entry; 0 for anything that is not a number.
double ConfidenceValue(std::string_view entry);
// Entries start .. start + n - 1 joined by single blanks; only those that exist.
std::string ConfidenceEntries(std::string_view confidences, int start, int n);
// Sum of the values of all entries.
double SumConfidenceEntries(std::string_view confidences);
// Confidence level of a field by its lowest entry: 1 below 0.33, 2 below 0.66,
// otherwise 3 (also for an empty string). For the check-box masks 256 and 512
// entries of 0.00 are not counted.
int ConfidenceLevel(std::string_view confidences, int mask);

// One recogniser's characters and their entries ("0.87 0.50 ").
struct Reading {
    std::string text;
    std::string confidences;

    int Size() const noexcept { return static_cast<int>(text.size()); }
    bool Empty() const noexcept { return text.empty(); }
    // Character k, a blank when the reading has none.
    char At(int k) const noexcept;
    std::string_view EntryAt(int k) const noexcept { return ConfidenceEntry(confidences, k); }
};

// Adds one character with its entry (the first four characters of entry).
void AppendAnswer(Reading& reading, char character, std::string_view entry);
// Sets character k and its entry; positions before k that the reading lacks
// become blanks with entry "0.00".
void SetAnswer(Reading& reading, int k, char character, std::string_view entry);
// Removes character k together with its entry.
void EraseAnswer(Reading& reading, int k);
// Removes the blanks at both ends of the text, each with its entry.
void TrimBlankAnswers(Reading& reading);
// The field confidence string of a reading: its entries joined by single
// blanks, one per character, without a blank after the last.
std::string FieldConfidences(const Reading& reading);

// The three recognisers, in the order they are always taken, and their bits
// in an item's engine mask.
enum RecogniserIndex { kHandPrint = 0, kSecondary = 1, kTertiary = 2 };
inline constexpr std::array<int, 3> kEngineBits = {1, 2, 4};

// The readings of the three recognisers in one reading pass. A recogniser
// outside the field's engine mask leaves its reading empty.
using PassReadings = std::array<Reading, 3>;

} // namespace processing

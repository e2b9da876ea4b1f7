/*
 * Implements the confidence-string helpers and the editing of Readings. Fixed-width access at k ×
 * 5 serves reading strings, whose entries each carry a blank. ConfidenceLevel instead splits on
 * blanks, so it also reads field strings that have no trailing blank. Every Reading edit first
 * calls AlignEntries, which leaves exactly five confidence characters per text character before an
 * entry is added, replaced or removed.
 */
#include "processing/confidence.h"

#include <algorithm>
#include <cmath>

#include "platform/numtext.h"

namespace processing {

namespace {

constexpr std::size_t kEntryWidth = 5; // four characters and a blank

} // namespace

std::string FormatConfidence(double value)
{
    // The negated test also sends NaN to 0, since every comparison with NaN is false.
    if (!(value > 0))
        value = 0;
    return FormatFixed(std::min(value, 1.0), 2);
}

std::string_view ConfidenceEntry(std::string_view confidences, int k)
{
    if (k < 0)
        return {};
    // For "0.87 0.50 " and k = 1, at is 5 and the entry is "0.50". An entry cut short at the end
    // comes back shorter than four characters.
    const std::size_t at = static_cast<std::size_t>(k) * kEntryWidth;
    if (at >= confidences.size())
        return {};
    return confidences.substr(at, 4);
}

double ConfidenceValue(std::string_view entry)
{
    return ParseDouble(entry).value_or(0.0);
}

std::string ConfidenceEntries(std::string_view confidences, int start, int n)
{
    std::string out;
    // A negative start is raised to 0 while the end stays start + n, so start -2 with n 3 yields
    // only entry 0. The scan stops at the first entry that does not exist.
    for (int k = std::max(start, 0); k < start + n; ++k) {
        const std::string_view entry = ConfidenceEntry(confidences, k);
        if (entry.empty())
            break;
        if (!out.empty())
            out += ' ';
        out += entry;
    }
    return out;
}

double SumConfidenceEntries(std::string_view confidences)
{
    double sum = 0;
    for (int k = 0; !ConfidenceEntry(confidences, k).empty(); ++k)
        sum += ConfidenceValue(ConfidenceEntry(confidences, k));
    return sum;
}

int ConfidenceLevel(std::string_view confidences, int mask)
{
    const bool checkBox = mask == 256 || mask == 512;
    double lowest = 1.0;
    while (!confidences.empty()) {
        const std::size_t blank = confidences.find(' ');
        const std::string_view entry = confidences.substr(0, blank);
        // An empty piece, from a leading blank or two blanks in a row, ends the scan; the entries
        // after it are not looked at.
        if (entry.empty())
            break;
        const double v = ConfidenceValue(entry);
        if (v < lowest && !(checkBox && v == 0))
            lowest = v;
        // "0.87 0.30" gives a lowest value of 0.30 and level 1. For a check box, "0.00 0.50" gives
        // level 2, since the zero is skipped.
        confidences.remove_prefix(blank == std::string_view::npos ? confidences.size() : blank + 1);
    }
    if (lowest < 0.33)
        return 1;
    if (lowest < 0.66)
        return 2;
    return 3;
}

char Reading::At(int k) const noexcept
{
    return k >= 0 && k < Size() ? text[static_cast<std::size_t>(k)] : ' ';
}

namespace {

// Exactly four characters of an entry, "0.00" for anything shorter.
std::string_view FourCharacters(std::string_view entry)
{
    return entry.size() >= 4 ? entry.substr(0, 4) : kMissingEntry;
}

// Gives every character of the reading its five-character entry slot.
void AlignEntries(Reading& r)
{
    const std::size_t want = r.text.size() * kEntryWidth;
    // Entries beyond the last character are dropped first.
    r.confidences.resize(std::min(r.confidences.size(), want));
    // A last entry without its blank, or one cut short, is completed.
    while (r.confidences.size() % kEntryWidth != 0)
        r.confidences += ' ';
    while (r.confidences.size() < want) {
        r.confidences += kMissingEntry;
        r.confidences += ' ';
    }
}

} // namespace

void AppendAnswer(Reading& reading, char character, std::string_view entry)
{
    // Aligning first puts the new entry exactly at text size × 5.
    AlignEntries(reading);
    reading.text += character;
    reading.confidences += FourCharacters(entry);
    reading.confidences += ' ';
}

void SetAnswer(Reading& reading, int k, char character, std::string_view entry)
{
    if (k < 0)
        return;
    // The text grows with blanks before AlignEntries, so the padding gives every new blank the
    // entry "0.00". Text "AB" with k = 4 becomes "AB", two blanks and the new character, with 25
    // characters of entries.
    if (k >= reading.Size())
        reading.text.resize(static_cast<std::size_t>(k) + 1, ' ');
    AlignEntries(reading);
    reading.text[static_cast<std::size_t>(k)] = character;
    // Only four characters are replaced, so the entry's trailing blank stays in place.
    reading.confidences.replace(static_cast<std::size_t>(k) * kEntryWidth, 4, FourCharacters(entry));
}

void EraseAnswer(Reading& reading, int k)
{
    if (k < 0 || k >= reading.Size())
        return;
    AlignEntries(reading);
    reading.text.erase(static_cast<std::size_t>(k), 1);
    reading.confidences.erase(static_cast<std::size_t>(k) * kEntryWidth, kEntryWidth);
}

void TrimBlankAnswers(Reading& reading)
{
    AlignEntries(reading);
    // Each erase removes a whole five-character slot, so alignment holds through both loops;
    // trailing blanks go first, then leading ones.
    while (!reading.Empty() && reading.text.back() == ' ')
        EraseAnswer(reading, reading.Size() - 1);
    while (!reading.Empty() && reading.text.front() == ' ')
        EraseAnswer(reading, 0);
}

std::string FieldConfidences(const Reading& reading)
{
    std::string out;
    for (int k = 0; k < reading.Size(); ++k) {
        if (k > 0)
            out += ' ';
        // The reading is not aligned here. A missing or short entry is written as "0.00", so the
        // result always has 5n - 1 characters.
        out += FourCharacters(reading.EntryAt(k));
    }
    return out;
}

} // namespace processing

// Class records of the two trainable classifiers: what a classifier knows of
// one character (class name, character, image size, sample count, and per
// line of each line group the sums, minima and maxima of the sample
// measures), and their stored form, which training files (.apc, .apd) hold
// alone and character-set files (.icr, .icd) one after another.
//
// Stored form (archive primitives, little-endian, no tag of its own): name,
// character, width, height, samples, factor; then per group the six double
// arrays (ink sum, min, max, white sum, min, max) and the nine int arrays
// (runs, lead and trail, each sum, min, max). The secondary stores group 1
// (rows), group 2 (columns), then the stroke triples of both groups; the
// tertiary stores, per group, its arrays, its stroke triple and its line
// lengths.
//
// Reading checks the whole record: a character of one byte, a positive image
// size, at least one sample, every array as long as the group has lines for
// that size and every real finite. A record that fails is an ArchiveError, so
// the other classifier's record never reads as one of these.
#pragma once

#include <string>
#include <vector>

#include "platform/archive/archive.h"
#include "processing/classifierfeatures.h"

namespace processing {

// Engine codes of the two classifiers.
inline constexpr int kSecondaryEngine = 2;
inline constexpr int kTertiaryEngine = 4;

// Largest image side a record may claim.
inline constexpr int kMaxRecordSide = 4096;

// Statistics of one line group over the samples of a class. Sums, minima and
// maxima have one element per line; line lengths (tertiary) are those of the
// latest sample.
struct LineGroupStats {
    int stroke = 0, strokeMin = 100000, strokeMax = 0;
    std::vector<double> inkSum, inkMin, inkMax;
    std::vector<double> whiteSum, whiteMin, whiteMax;
    std::vector<int> leadSum, leadMin, leadMax;
    std::vector<int> trailSum, trailMin, trailMax;
    std::vector<int> runsSum, runsMin, runsMax;
    std::vector<int> lineLengths;

    // A group of lines lines before its first sample: sums and maxima 0,
    // minima 100000.
    void Start(long lines, bool withLengths);
    // Adds one sample's measures (as many lines as the group has).
    void Add(const GroupMeasures& sample, bool withLengths);
    bool operator==(const LineGroupStats&) const = default;
};

// Header and groups, common to both records.
struct CharClassRecord {
    std::string m_name;      // the field the samples came from, trailing digits included
    std::string m_character; // the character the class stands for
    double m_factor = 1.0;   // kept, not used
    int m_width = 0, m_height = 0;
    int m_samples = 0;
    LineGroupStats m_group1, m_group2;
    bool operator==(const CharClassRecord&) const = default;
};

// Secondary record: group 1 the rows (height lines), group 2 the columns
// (width lines).
class CSecondaryCharClass : public CharClassRecord {
public:
    static constexpr int kEngine = kSecondaryEngine;
    static constexpr LineFamily kFamily1 = LineFamily::Rows;
    static constexpr LineFamily kFamily2 = LineFamily::Columns;
    static constexpr bool kLineLengths = false;

    void Load(CArchive& ar);
    void Store(CArchive& ar) const;
};

// Tertiary record: both groups the width + height - 1 anti-diagonals.
class CTertiaryCharClass : public CharClassRecord {
public:
    static constexpr int kEngine = kTertiaryEngine;
    static constexpr LineFamily kFamily1 = LineFamily::Diagonals;
    static constexpr LineFamily kFamily2 = LineFamily::DiagonalsBack;
    static constexpr bool kLineLengths = true;

    void Load(CArchive& ar);
    void Store(CArchive& ar) const;
};

// A new record of the given size with no sample yet.
template <class Record>
Record StartRecord(std::string name, std::string character, int width, int height)
{
    Record r;
    r.m_name = std::move(name);
    r.m_character = std::move(character);
    r.m_width = width;
    r.m_height = height;
    r.m_group1.Start(LineCount(Record::kFamily1, width, height), Record::kLineLengths);
    r.m_group2.Start(LineCount(Record::kFamily2, width, height), Record::kLineLengths);
    return r;
}

// Whether one more sample keeps the sample count and every int sum within
// the int range; a damaged file may hold any count and sums.
bool CanTakeSample(const CharClassRecord& record) noexcept;

// Adds one sample image (of the record's size; Valid()) to a record that
// CanTakeSample().
template <class Record>
void AddSample(Record& record, const CellImage& image)
{
    ++record.m_samples;
    record.m_group1.Add(MeasureGroup(image, Record::kFamily1), Record::kLineLengths);
    record.m_group2.Add(MeasureGroup(image, Record::kFamily2), Record::kLineLengths);
}

// One record as stored; throws ArchiveError as described above.
template <class Record>
Record ReadRecord(CArchive& ar)
{
    Record r;
    r.Load(ar);
    return r;
}

} // namespace processing

/*
 * Keeps the class records of the two trainable classifiers: it builds them up from samples, reads
 * them from an archive with checks, and writes them back. Loading reads the header first, because
 * LineCount of the record's width and height gives the length that every array after it must have;
 * any check that fails throws ArchiveError through Malformed, so no half-read record is returned.
 * Each Store function writes its fields in the same order as the matching Load function reads
 * them. Start readies a group before its first sample, Add folds one sample's per-line measures
 * into the group, and CanTakeSample keeps the int sums from overflowing.
 */
#include "processing/charclass.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace processing {

namespace {

// The starting value of every running minimum, the same as strokeMin's default in the header, so a
// first sample below 100000 always replaces it.
constexpr int kMinStart = 100000;

// Strict comparisons: on a tie the stored minimum or maximum stays as it is.
template <class T>
void Lower(T& min, T value)
{
    if (value < min)
        min = value;
}
template <class T>
void Raise(T& max, T value)
{
    if (value > max)
        max = value;
}

// The prefix tells a reader of the message, such as the set loader's error text, that the fault
// lies inside a class record.
[[noreturn]] void Malformed(const std::string& what)
{
    throw ArchiveError(ArchiveError::Kind::Malformed, "class record: " + what);
}

// Reads one double array whose stored count must equal the group's line count; for a 60 x 76
// secondary record that is 76 for the rows and 60 for the columns.
void ReadDoubles(CArchive& ar, std::vector<double>& to, long lines)
{
    const DWORD n = ar.ReadCount(8);
    if (static_cast<long>(n) != lines)
        Malformed("an array has " + std::to_string(n) + " elements where the image has " + std::to_string(lines) +
                  " lines");
    // Memory is sized only after the count matches, so it is bounded by the line count, and the
    // header's size check bounds that.
    to.resize(n);
    for (double& v : to) {
        v = ar.ReadDouble();
        // NaN and infinities are rejected so that later sums and min/max comparisons stay
        // meaningful.
        if (!std::isfinite(v))
            Malformed("a measure is not a finite number");
    }
}

// Ints get only the length check; CanTakeSample keeps their sums in range later.
void ReadInts(CArchive& ar, std::vector<int>& to, long lines)
{
    const DWORD n = ar.ReadCount(4);
    if (static_cast<long>(n) != lines)
        Malformed("an array has " + std::to_string(n) + " elements where the image has " + std::to_string(lines) +
                  " lines");
    to.resize(n);
    for (int& v : to)
        v = ar.ReadInt();
}

// The count goes first so that ReadDoubles can check it against the reader's line count.
void WriteDoubles(CArchive& ar, const std::vector<double>& from)
{
    ar.WriteCount(from.size());
    for (const double v : from)
        ar.WriteDouble(v);
}

void WriteInts(CArchive& ar, const std::vector<int>& from)
{
    ar.WriteCount(from.size());
    for (const int v : from)
        ar.WriteInt(v);
}

// The header; checks what the arrays' lengths depend on.
void LoadHeader(CArchive& ar, CharClassRecord& r)
{
    // The order must match StoreHeader: name, character, width, height, samples, factor. The
    // checks run only after all six have been read.
    r.m_name = ar.ReadString();
    r.m_character = ar.ReadString();
    r.m_width = ar.ReadInt();
    r.m_height = ar.ReadInt();
    r.m_samples = ar.ReadInt();
    r.m_factor = ar.ReadDouble();
    if (r.m_character.size() != 1)
        Malformed("the character is " + std::to_string(r.m_character.size()) + " bytes long");
    if (r.m_character[0] == '\0')
        Malformed("the character is a zero byte");
    // Capping both sides at kMaxRecordSide bounds every array length that LoadArrays will then
    // demand.
    if (r.m_width < 1 || r.m_height < 1 || r.m_width > kMaxRecordSide || r.m_height > kMaxRecordSide)
        Malformed("impossible image size " + std::to_string(r.m_width) + " x " + std::to_string(r.m_height));
    if (r.m_samples < 1)
        Malformed("a record without samples");
}

void StoreHeader(CArchive& ar, const CharClassRecord& r)
{
    ar.WriteString(r.m_name);
    ar.WriteString(r.m_character);
    ar.WriteInt(r.m_width);
    ar.WriteInt(r.m_height);
    ar.WriteInt(r.m_samples);
    ar.WriteDouble(r.m_factor);
}

// Six double arrays, then nine int arrays in runs, lead, trail order. This is not the struct's
// declaration order, so StoreArrays must keep this same order.
void LoadArrays(CArchive& ar, LineGroupStats& g, long lines)
{
    ReadDoubles(ar, g.inkSum, lines);
    ReadDoubles(ar, g.inkMin, lines);
    ReadDoubles(ar, g.inkMax, lines);
    ReadDoubles(ar, g.whiteSum, lines);
    ReadDoubles(ar, g.whiteMin, lines);
    ReadDoubles(ar, g.whiteMax, lines);
    ReadInts(ar, g.runsSum, lines);
    ReadInts(ar, g.runsMin, lines);
    ReadInts(ar, g.runsMax, lines);
    ReadInts(ar, g.leadSum, lines);
    ReadInts(ar, g.leadMin, lines);
    ReadInts(ar, g.leadMax, lines);
    ReadInts(ar, g.trailSum, lines);
    ReadInts(ar, g.trailMin, lines);
    ReadInts(ar, g.trailMax, lines);
}

void StoreArrays(CArchive& ar, const LineGroupStats& g)
{
    for (const auto* a : {&g.inkSum, &g.inkMin, &g.inkMax, &g.whiteSum, &g.whiteMin, &g.whiteMax})
        WriteDoubles(ar, *a);
    for (const auto* a : {&g.runsSum, &g.runsMin, &g.runsMax, &g.leadSum, &g.leadMin, &g.leadMax, &g.trailSum,
                          &g.trailMin, &g.trailMax})
        WriteInts(ar, *a);
}

// The stroke triple is read without range checks.
void LoadStroke(CArchive& ar, LineGroupStats& g)
{
    g.stroke = ar.ReadInt();
    g.strokeMin = ar.ReadInt();
    g.strokeMax = ar.ReadInt();
}

void StoreStroke(CArchive& ar, const LineGroupStats& g)
{
    ar.WriteInt(g.stroke);
    ar.WriteInt(g.strokeMin);
    ar.WriteInt(g.strokeMax);
}

} // namespace

// Minima start at kMinStart and sums and maxima at 0, so the first Add sets each minimum and
// maximum to that sample's value.
void LineGroupStats::Start(long lines, bool withLengths)
{
    const auto n = static_cast<std::size_t>(lines);
    stroke = 0;
    strokeMin = kMinStart;
    strokeMax = 0;
    for (auto* a : {&inkSum, &inkMax, &whiteSum, &whiteMax})
        a->assign(n, 0.0);
    for (auto* a : {&inkMin, &whiteMin})
        a->assign(n, static_cast<double>(kMinStart));
    for (auto* a : {&leadSum, &leadMax, &trailSum, &trailMax, &runsSum, &runsMax})
        a->assign(n, 0);
    for (auto* a : {&leadMin, &trailMin, &runsMin})
        a->assign(n, kMinStart);
    // Only tertiary records keep line lengths; the secondary group leaves them empty.
    lineLengths.assign(withLengths ? n : 0, 0);
}

void LineGroupStats::Add(const GroupMeasures& sample, bool withLengths)
{
    // Bounded by both sizes: a sample whose line count differs touches only the lines the two
    // share.
    for (std::size_t i = 0; i < sample.lines.size() && i < inkSum.size(); ++i) {
        const LineMeasures& m = sample.lines[i];
        inkSum[i] += m.normInk;
        Lower(inkMin[i], m.normInk);
        Raise(inkMax[i], m.normInk);
        whiteSum[i] += m.normWhite;
        Lower(whiteMin[i], m.normWhite);
        Raise(whiteMax[i], m.normWhite);
        runsSum[i] += m.runs;
        Lower(runsMin[i], m.runs);
        Raise(runsMax[i], m.runs);
        leadSum[i] += m.lead;
        Lower(leadMin[i], m.lead);
        Raise(leadMax[i], m.lead);
        trailSum[i] += m.trail;
        Lower(trailMin[i], m.trail);
        Raise(trailMax[i], m.trail);
        // Overwritten, not summed, so it holds the latest sample's lengths.
        if (withLengths && i < lineLengths.size())
            lineLengths[i] = m.length;
    }
    // The stroke itself is the latest sample's, while its minimum and maximum cover all the
    // samples.
    stroke = sample.stroke;
    Lower(strokeMin, sample.stroke);
    Raise(strokeMax, sample.stroke);
}

bool CanTakeSample(const CharClassRecord& record) noexcept
{
    // The sample count could not be incremented.
    if (record.m_samples == INT_MAX)
        return false;
    // A line's runs, lead and trail are at most its length, and no line is
    // longer than the longer side of the image.
    const int longest = std::max({record.m_width, record.m_height, 0});
    // Each runs, lead and trail sum of either group must leave room for one more value of up to
    // the longest side. For a 60 x 76 record a runs sum above INT_MAX - 76 refuses the sample.
    for (const LineGroupStats* group : {&record.m_group1, &record.m_group2})
        for (const std::vector<int>* sums : {&group->runsSum, &group->leadSum, &group->trailSum})
            for (const int sum : *sums)
                if (sum > INT_MAX - longest)
                    return false;
    return true;
}

// Group 1's arrays, then group 2's, then both stroke triples, in the order Store writes them.
void CSecondaryCharClass::Load(CArchive& ar)
{
    LoadHeader(ar, *this);
    const long rows = LineCount(kFamily1, m_width, m_height), columns = LineCount(kFamily2, m_width, m_height);
    LoadArrays(ar, m_group1, rows);
    LoadArrays(ar, m_group2, columns);
    LoadStroke(ar, m_group1);
    LoadStroke(ar, m_group2);
    // Secondary records store no line lengths; clearing them makes a loaded record match
    // StartRecord's form, and operator== compares this field too.
    m_group1.lineLengths.clear();
    m_group2.lineLengths.clear();
}

void CSecondaryCharClass::Store(CArchive& ar) const
{
    StoreHeader(ar, *this);
    StoreArrays(ar, m_group1);
    StoreArrays(ar, m_group2);
    StoreStroke(ar, m_group1);
    StoreStroke(ar, m_group2);
}

// Both groups use the family-1 line count, width + height - 1 (135 for 60 x 76). Unlike the
// secondary, each group's arrays, stroke and line lengths come one after another.
void CTertiaryCharClass::Load(CArchive& ar)
{
    LoadHeader(ar, *this);
    const long lines = LineCount(kFamily1, m_width, m_height);
    for (LineGroupStats* g : {&m_group1, &m_group2}) {
        LoadArrays(ar, *g, lines);
        LoadStroke(ar, *g);
        ReadInts(ar, g->lineLengths, lines);
    }
}

void CTertiaryCharClass::Store(CArchive& ar) const
{
    StoreHeader(ar, *this);
    for (const LineGroupStats* g : {&m_group1, &m_group2}) {
        StoreArrays(ar, *g);
        StoreStroke(ar, *g);
        WriteInts(ar, g->lineLengths);
    }
}

} // namespace processing

/*
 * Merges decoded hits into a candidate table and promotes candidates to the reported results.
 * RecordBarcode first maps a reversed-pass hit back to page x. It drops hits outside the working
 * region's left and right. It then joins the hit to a candidate on the same page with the same
 * text and place, or adds a new candidate. Once a candidate's hit count reaches hitsNeeded, Report
 * writes it into a result slot, reusing the slot it already holds. The texts and types tables
 * point into strings owned by the candidates; they are not copies.
 */
#include "merge.h"

#include <algorithm>
#include <cstring>

namespace stavik {
namespace {

// Fills result slot `slot` from the candidate, so the result's strings stay tied to the
// candidate's owned text and type.
void Report(Session& s, int candidateIndex, std::size_t slot)
{
    Tables& t = s.tables;
    Candidate& c = t.candidates[static_cast<std::size_t>(candidateIndex)];
    Result& r = t.results[slot];
    r.candidate = candidateIndex;
    r.rect = c.rect;
    r.page = c.page;
    r.pageWidth = c.pageWidth;
    t.texts[slot] = c.text.get();
    t.types[slot] = c.type.get();
}

} // namespace

bool SameSymbolPlace(const Session& s, const Candidate& c, int row, int x0, int x1)
{
    // d is 0.3 inch in pixels: at 300 dpi it is 90, so a hit may lie up to 90 rows beyond the
    // rectangle and 90 pixels off its centre.
    const int d = static_cast<int>(static_cast<double>(s.read.dpi) * 0.3);
    if (row < c.rect.top - d || row > c.rect.bottom + d)
        return false;
    const int centre = (x0 + x1) / 2;
    const int candidateCentre = (c.rect.left + c.rect.right) / 2;
    if (std::abs(centre - candidateCentre) > d)
        return false;
    // A hit from the rotated pass never joins a candidate from the horizontal pass, since their
    // coordinates differ.
    return c.rect.rotated == (s.read.rotated ? 1 : 0);
}

int RecordBarcode(Session& s, const char* text, const char* type, int row, int x0, int x1)
{
    // Mirrors back a hit from a reversed row: with width 1000, reversed x 100..300 becomes
    // 700..900. l holds the new left before x1 is overwritten.
    if (s.read.mirrorWidth != 0) {
        const int m = s.read.mirrorWidth;
        const int l = m - x1;
        x1 = m - x0;
        x0 = l;
    }
    // Only the left (index 0) and right (index 2) limit hits here, and -1 means no limit; the scan
    // itself keeps rows inside the region.
    const auto& region = s.read.working;
    if (region[0] != -1 && x0 < region[0])
        return -1;
    if (region[2] != -1 && x1 > region[2])
        return -1;
    Tables& t = s.tables;
    // Once kMaxSymbols results are reported, every later hit is ignored, even one for a known
    // candidate.
    if (t.reported >= kMaxSymbols)
        return -1;

    int index = -1;
    for (int k = 0; k < t.candidateCount; ++k) {
        const Candidate& c = t.candidates[static_cast<std::size_t>(k)];
        // The first matching candidate wins; comparing the page keeps equal texts on different
        // pages apart.
        if (c.page == s.read.pageIndex && std::strcmp(c.text.get(), text) == 0 && SameSymbolPlace(s, c, row, x0, x1)) {
            index = k;
            break;
        }
    }
    if (index < 0) {
        if (t.candidateCount >= kMaxSymbols)
            return -1;
        index = t.candidateCount++;
        Candidate& c = t.candidates[static_cast<std::size_t>(index)];
        c.text = CopyText(text);
        c.type = CopyText(type);
        c.hits = 1;
        // A new candidate starts as a rectangle one row high.
        c.rect = SymbolRect{x0, row, x1, row, static_cast<std::int16_t>(s.read.rotated ? 1 : 0)};
        c.page = s.read.pageIndex;
        c.pageWidth = s.read.lastWidth;
    } else {
        Candidate& c = t.candidates[static_cast<std::size_t>(index)];
        ++c.hits;
        c.rect.left = std::min(c.rect.left, x0);
        c.rect.right = std::max(c.rect.right, x1);
        // Left and right only widen. Top takes the latest row, while bottom keeps the first one.
        c.rect.top = row;
    }

    const Candidate& c = t.candidates[static_cast<std::size_t>(index)];
    // Below the threshold the hit only counts: with hitsNeeded 5, the fifth hit is the first that
    // reports.
    if (c.hits < s.params.hitsNeeded)
        return 0;
    int slot = -1;
    // Every hit past the threshold reports again. Finding the candidate's existing slot refreshes
    // that result with the grown rectangle instead of adding a duplicate.
    for (int k = 0; k < t.reported; ++k) {
        const Result& r = t.results[static_cast<std::size_t>(k)];
        if (r.candidate == index && r.page == c.page && std::strcmp(t.texts[static_cast<std::size_t>(k)], c.text.get()) == 0) {
            slot = k;
            break;
        }
    }
    if (slot < 0)
        slot = t.reported++;
    Report(s, index, static_cast<std::size_t>(slot));
    return 0;
}

// The strict > keeps the first candidate on a tie. The result table is overwritten to hold this
// one candidate in slot 0.
void SelectFallbackResult(Session& s)
{
    Tables& t = s.tables;
    int best = -1;
    for (int k = 0; k < t.candidateCount; ++k)
        if (best < 0 || t.candidates[static_cast<std::size_t>(k)].hits > t.candidates[static_cast<std::size_t>(best)].hits)
            best = k;
    // With no candidates, or with the best below fallbackHits, the results stay as they were.
    if (best < 0 || t.candidates[static_cast<std::size_t>(best)].hits < s.params.fallbackHits)
        return;
    t.reported = 1;
    Report(s, best, 0);
}

} // namespace stavik

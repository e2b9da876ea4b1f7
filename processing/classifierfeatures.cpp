/*
 * Measures one line family of a cell image. Walk turns a line index into a start pixel, a step and
 * a length, and MeasureGroup follows each line pixel by pixel. It fills the per-line counts and
 * pools the lengths of ink runs, background runs and gaps between ink pixels across the whole
 * group. The pooled run lengths give the group means that every line's ink and background counts
 * are divided by, so the per-line results are only final once all lines have been walked.
 */
#include "processing/classifierfeatures.h"

#include <algorithm>

#include "processing/arraystats.h"

namespace processing {

namespace {

// Where line i starts, how it steps and how many pixels it has.
struct LineWalk {
    long row = 0, col = 0;
    long dRow = 0, dCol = 0;
    long length = 0;
};

LineWalk Walk(LineFamily family, long i, long w, long h) noexcept
{
    switch (family) {
    case LineFamily::Rows: return {i, 0, 0, 1, w};
    case LineFamily::Columns: return {0, i, 1, 0, h};
    case LineFamily::Diagonals: {
        const long row = i < h ? i : h - 1;
        const long col = i < h ? 0 : i - h + 1;
        return {row, col, -1, 1, std::min(row + 1, w - col)};
    }
    case LineFamily::DiagonalsBack: {
        const long row = i < w ? 0 : i - w + 1;
        const long col = i < w ? i : w - 1;
        return {row, col, 1, -1, std::min(h - row, col + 1)};
    }
    }
    // Reached only for a value outside the enum; its zero length makes the line contribute
    // nothing.
    return {};
}

} // namespace

long LineCount(LineFamily family, long width, long height) noexcept
{
    switch (family) {
    case LineFamily::Rows: return height;
    case LineFamily::Columns: return width;
    case LineFamily::Diagonals:
    case LineFamily::DiagonalsBack: return width > 0 && height > 0 ? width + height - 1 : 0;
    }
    return 0;
}

GroupMeasures MeasureGroup(const CellImage& image, LineFamily family)
{
    GroupMeasures g;
    const long w = image.Width(), h = image.Height();
    const long count = LineCount(family, w, h);
    // The line count depends only on width and height, so two images of the same size give line
    // vectors of equal length.
    g.lines.resize(static_cast<std::size_t>(count));
    std::vector<int> inkRuns, whiteRuns, gaps;

    for (long i = 0; i < count; ++i) {
        LineMeasures& m = g.lines[static_cast<std::size_t>(i)];
        const LineWalk walk = Walk(family, i, w, h);
        m.length = static_cast<int>(walk.length);
        int inkRun = 0, whiteRun = 0;
        bool seenInk = false;
        long row = walk.row, col = walk.col;
        // Walking W I I W W I W (W background) ends with lead 1, trail 1 and runs 2. It adds ink
        // runs 2 and 1, background runs 1, 2 and 1, and gaps 0 and 2. The second ink pixel of a
        // run pushes a zero gap because whiteRun was already reset.
        for (long k = 0; k < walk.length; ++k, row += walk.dRow, col += walk.dCol) {
            if (!image.Ink(col, row)) {
                ++m.white;
                ++whiteRun;
                if (inkRun > 0) {
                    inkRuns.push_back(inkRun);
                    ++m.runs;
                }
                inkRun = 0;
                if (!seenInk)
                    ++m.lead;
                ++m.trail;
            } else {
                ++m.ink;
                ++inkRun;
                // trail restarts at every ink pixel, so at the end it counts only the background
                // after the last ink; without ink it equals the line's background count, as lead
                // does.
                m.trail = 0;
                if (whiteRun > 0)
                    whiteRuns.push_back(whiteRun);
                if (seenInk)
                    gaps.push_back(whiteRun);
                whiteRun = 0;
                seenInk = true;
            }
        }
        // An ink run or background stretch that reaches the line's end is closed here, since no
        // opposite pixel followed to close it.
        if (inkRun > 0) {
            inkRuns.push_back(inkRun);
            ++m.runs;
        }
        if (whiteRun > 0)
            whiteRuns.push_back(whiteRun);
        g.inkTotal += m.ink;
    }

    // Run lengths reach TrimmedMean in ascending order. The gaps are counted against the mean of
    // the whole group, not of one line.
    std::sort(inkRuns.begin(), inkRuns.end());
    g.inkMean = TrimmedMean(inkRuns);
    g.stroke = CountAtLeast(gaps, g.inkMean);
    std::sort(whiteRuns.begin(), whiteRuns.end());
    g.whiteMean = TrimmedMean(whiteRuns);
    g.inkRuns = static_cast<int>(inkRuns.size());
    for (LineMeasures& m : g.lines) {
        // The counts are divided only by a nonzero mean; otherwise the raw count is kept.
        m.normInk = g.inkMean != 0 ? m.ink / g.inkMean : m.ink;
        m.normWhite = g.whiteMean != 0 ? m.white / g.whiteMean : m.white;
    }
    return g;
}

} // namespace processing

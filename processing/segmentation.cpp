/*
 * Cuts a cell image into character images through a list of column segments. InkRuns finds runs of
 * ink columns with the rows they span. Spaces are then inserted before far-apart runs, wide runs
 * are cut into mean-width pieces, and low segments are widened before each segment is copied into
 * its own image. Segment bounds are exclusive on the right and top, and the returned handles own
 * their images.
 */
#include "processing/segmentation.h"

#include <algorithm>
#include <cstring>

#include "processing/cellimage.h"

namespace processing {

namespace {

// Columns left .. right - 1 and stored rows bottom .. top - 1 of the cell.
struct Segment {
    long left = 0, right = 0, bottom = 0, top = 0;
};

constexpr int kMaxPieces = 1000;

// Runs of ink columns, each from the column before its first ink column to
// the column after its last (within the cell), over the rows its ink spans.
std::vector<Segment> InkRuns(const CellImage& cell)
{
    const long w = cell.Width(), h = cell.Height();
    std::vector<Segment> runs;
    bool open = false;
    long start = 0, lastInk = 0, low = 0, high = 0;
    auto close = [&] {
        // The run ends at the column after its last ink column and the row above its highest ink
        // row, each capped at the image's last index.
        runs.push_back(Segment{start, std::min(lastInk + 1, w - 1), low, std::min(high + 1, h - 1)});
        open = false;
    };
    for (long col = 0; col < w; ++col) {
        long lowest = -1, highest = -1;
        for (long row = 0; row < h; ++row)
            if (cell.Ink(col, row)) {
                if (lowest < 0)
                    lowest = row;
                highest = row;
            }
        if (lowest < 0) {
            if (open)
                close();
            continue;
        }
        if (!open) {
            open = true;
            // One column of paper before the first ink column is included, except at the left
            // edge.
            start = col > 0 ? col - 1 : 0;
            low = lowest;
            high = highest;
        }
        lastInk = col;
        low = std::min(low, lowest);
        high = std::max(high, highest);
    }
    if (open)
        close();
    return runs;
}

} // namespace

std::vector<GlobalHandle> SegmentCharacters(HGLOBAL cellImage)
{
    std::vector<GlobalHandle> images;
    const CellImage cell(cellImage);
    if (!cell.Valid())
        return images;
    const long w = cell.Width(), h = cell.Height();
    const std::vector<Segment> runs = InkRuns(cell);
    if (runs.empty())
        return images;

    const double n = static_cast<double>(runs.size());
    double widths = 0, gaps = 0;
    // With one run there is no gap, so smallestGap stays w - 1; at i == 1 the first gap replaces
    // it outright.
    long smallestGap = w - 1;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        widths += static_cast<double>(runs[i].right - runs[i].left);
        if (i > 0) {
            const long gap = runs[i].left - runs[i - 1].right;
            gaps += static_cast<double>(gap);
            smallestGap = i == 1 ? gap : std::min(smallestGap, gap);
        }
    }
    const double meanWidth = widths / n;
    // The gaps are summed over n - 1 neighbouring pairs and divided by n: three runs with gaps 4
    // and 6 give 10 / 3, about 3.3.
    const double meanGap = gaps / n;
    // With a mean gap of 4 and a mean width of 20, the limit is max(7, 10) = 10 columns.
    const long gapLimit = static_cast<long>(std::max(1.75 * meanGap, 0.5 * meanWidth));

    // Spaces before runs that stand far from the one before.
    std::vector<Segment> spaced;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Segment& s = runs[i];
        if (i > 0 && s.left - runs[i - 1].right > gapLimit)
            spaced.push_back(
                Segment{std::min(runs[i - 1].right + 1, s.left - 1), std::min(s.left - 1, w - 1), s.bottom, s.top});
        spaced.push_back(s);
    }

    // Touching characters: wide runs cut into pieces of the mean width.
    std::vector<Segment> segments;
    for (Segment s : spaced) {
        const long height = s.top - s.bottom;
        for (int pieces = 0; pieces < kMaxPieces; ++pieces) {
            const long width = s.right - s.left;
            // A run 60 wide and 20 high with a mean width of 18 gives pieces 0 to 18 and 19 to 37.
            // The rest, 38 to 60, is 22 wide, no longer over 40, and is kept whole.
            if (!(width > 2 * height && static_cast<double>(width) > meanWidth))
                break;
            Segment piece = s;
            piece.right =
                static_cast<long>(std::min(static_cast<double>(s.left) + meanWidth, static_cast<double>(s.right)));
            segments.push_back(piece);
            s.left = std::min(piece.right + 1, s.right);
        }
        segments.push_back(s);
    }

    // Low marks (punctuation) take the full height and the room beside them.
    for (std::size_t i = 0; i < segments.size(); ++i) {
        Segment& s = segments[i];
        // Shorter than half the cell: for h = 40, a segment of 15 rows counts as a low mark.
        if (static_cast<double>(s.top - s.bottom) < h / 2.0) {
            s.bottom = 0;
            s.top = h - 1;
            // Neighbours' bounds are read as they stand, so the previous segment's right may
            // already have been widened by this pass.
            if (i > 0 && i + 1 < segments.size()) {
                s.left = segments[i - 1].right + 1;
                s.right = segments[i + 1].left - 1;
            } else {
                s.left -= smallestGap;
                s.right += smallestGap;
            }
            s.left = std::clamp(s.left, 0L, w - 1);
            s.right = std::clamp(s.right, 0L, w - 1);
        }
        // Rows bottom to top - 1 and columns left to right - 1 are copied one byte per pixel, so a
        // zero width gives an image with nothing copied. An allocation failure drops that segment
        // and shortens the list.
        GlobalHandle image(NewCellImage(cell, s.right - s.left, s.top - s.bottom, 1));
        if (!image)
            continue;
        const CellImage out(image.get());
        for (long row = s.bottom; row < s.top; ++row)
            if (s.right > s.left)
                std::memcpy(out.Row(row - s.bottom), cell.Row(row) + s.left,
                            static_cast<std::size_t>(s.right - s.left));
        images.push_back(std::move(image));
    }
    return images;
}

} // namespace processing

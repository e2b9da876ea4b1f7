/*
 * Turns segmented blobs into fixed-size 8-bit character entries of an image set, and straightens
 * their slant. normBlobs8 measures each blob's ink box and scales the blob with zoomColumns and
 * zoomRows. Both are built on zoomAxis, which fills each destination line from one nearest source
 * line. The result is centred in an entry, then thinned or thickened by its ink count with
 * thicknessPass. shearSet8 runs shearChar8 on every entry of such a set, shifting rows to undo a
 * slope measured near the top and bottom of the ink. Both functions return their per-entry factors
 * or slopes through optional vectors, which they clear first.
 */
#include "icrengine/normalise.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace icr {

namespace {

// Zooms along one axis: copyLine(dst index, src index) copies one column or row.
template <class CopyLine>
int zoomAxis(int size, double f, CopyLine copyLine)
{
    // Rounded to nearest: 7 lines at f = 1.5 give 11.
    const int newSize = static_cast<int>(size * f + 0.5);
    if (f == 1.0) {
        for (int i = 0; i < size; ++i)
            copyLine(i, i);
        return size;
    }
    if (f > 1.0) {
        float run = -1.0f;
        int previous = -1;
        for (int i = 0; i < size; ++i) {
            const double sum = static_cast<double>(run) + f;
            const int e = static_cast<int>(sum + 0.5);
            for (int d = previous + 1; d <= e && d < newSize; ++d)
                copyLine(d, i);
            previous = e;
            run = static_cast<float>(sum);
        }
        return newSize;
    }
    if (newSize > 0)
        copyLine(0, 0);
    const float step = static_cast<float>(1.0 / f);
    float run = 0.0f;
    for (int d = 1; d < newSize; ++d) {
        run += step;
        copyLine(d, std::min(size - 1, static_cast<int>(static_cast<double>(run) + 0.5)));
    }
    return newSize;
}

void checkFactor(double f)
{
    // Written as !(f > 0) so that NaN is rejected along with zero, negative and infinite factors.
    if (!(f > 0.0) || !std::isfinite(f))
        fatal("zoom", "zoom factor must be positive");
}

// Erosion (keep only pixels with ink on all four sides) or dilation (fill
// pixels with ink on any side) of one 32 x 32 entry; outside counts as empty.
void thicknessPass(std::uint8_t* e, bool erode)
{
    // Neighbour tests read this snapshot, so pixels changed earlier in the pass do not affect
    // later ones; without it an erosion would cascade across the entry.
    std::uint8_t before[CharSize * CharSize];
    std::memcpy(before, e, sizeof before);
    const auto ink = [&](int x, int y) {
        // Because of the bounds test, ink on the entry's border never survives an erosion.
        return x >= 0 && y >= 0 && x < CharSize && y < CharSize && before[y * CharSize + x] != 0;
    };
    for (int y = 0; y < CharSize; ++y)
        for (int x = 0; x < CharSize; ++x) {
            const bool l = ink(x - 1, y), r = ink(x + 1, y), u = ink(x, y - 1), d = ink(x, y + 1);
            std::uint8_t& p = e[y * CharSize + x];
            if (erode && p && !(l && r && u && d))
                p = 0;
            else if (!erode && !p && (l || r || u || d))
                p = 1;
        }
}

} // namespace

Image zoomColumns(const Image& src, double f)
{
    checkFactor(f);
    // Allocated width is at least 1 even where zoomAxis yields 0 lines, because allocateImage
    // rejects zero widths; such a column stays blank.
    Image out = allocateImage(std::max(1, static_cast<int>(src.width * f + 0.5)), src.height);
    const int w = zoomAxis(src.width, f, [&](int d, int s) {
        for (int y = 0; y < src.height; ++y)
            out.at(d, y) = src.at(s, y);
    });
    (void)w;
    return out;
}

Image zoomRows(const Image& src, double f)
{
    checkFactor(f);
    Image out = allocateImage(src.width, std::max(1, static_cast<int>(src.height * f + 0.5)));
    // One memcpy per row works because every image from allocateImage has depth 8, one byte per
    // pixel.
    zoomAxis(src.height, f, [&](int d, int s) { std::memcpy(out.row(d), src.row(s), static_cast<std::size_t>(src.width)); });
    return out;
}

ImgSet normBlobs8(const BlobList& blobs, std::vector<float>* fxList, std::vector<float>* fyList)
{
    // Lists are cleared first, so on return they hold exactly one factor per entry, in blob order.
    if (fxList)
        fxList->clear();
    if (fyList)
        fyList->clear();
    if (blobs.empty())
        return ImgSet{};
    // Each blob is written to entry set.entries, which is advanced after the entry is filled.
    ImgSet set = allocImgSet("", 8, 0, CharSize, CharSize, static_cast<int>(blobs.size()));
    for (const Blob& b : blobs) {
        Image raster;
        raster.width = b.w;
        raster.height = b.h;
        raster.pixels = b.raster;
        const int top = firstInkRow(raster);
        const int bottom = lastInkRow(raster);
        if (top < 0)
            fatal("norm_blobs8", "blob without ink");
        // left starts past the last column and right before the first, so the first ink pixel
        // found sets both.
        int left = raster.width;
        int right = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < raster.width; ++x)
                if (raster.at(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // Factors map the ink box, not the whole raster, onto the target: ink 4 rows tall gives fy
        // = CharSize / 4. The zoom still covers the raster's blank margins, which the centring
        // below may clip.
        const double fx = static_cast<double>(CharInkWidth) / (right - left + 1);
        const double fy = static_cast<double>(CharSize) / (bottom - top + 1);
        if (fxList)
            fxList->push_back(static_cast<float>(fx));
        if (fyList)
            fyList->push_back(static_cast<float>(fy));

        // Rows are shrunk first when fy ≤ 1 and grown last when fy > 1, so the column pass always
        // runs on the smaller of the two heights.
        const Image zoomed = fy <= 1.0 ? zoomColumns(zoomRows(raster, fy), fx) : zoomRows(zoomColumns(raster, fx), fy);

        std::uint8_t* e = set.entry(set.entries);
        // Offsets are negative when the zoomed image is larger than the entry; the bounds tests
        // then drop the overhang on both sides.
        const int ox = (CharSize - zoomed.width) / 2;
        const int oy = (CharSize - zoomed.height) / 2;
        for (int y = 0; y < zoomed.height; ++y) {
            const int ty = y + oy;
            if (ty < 0 || ty >= CharSize)
                continue;
            for (int x = 0; x < zoomed.width; ++x) {
                const int tx = x + ox;
                if (tx >= 0 && tx < CharSize)
                    e[ty * CharSize + tx] = zoomed.at(x, y) ? 1 : 0;
            }
        }

        // The ink count, taken once, picks the adjustment. At 413 or more the entry erodes once,
        // and at 561 or more twice. Below 256 it dilates once, and at 107 or less twice. For
        // example, 600 set pixels get two erosions.
        const long n = std::count(e, e + CharSize * CharSize, std::uint8_t{1});
        if (n >= 413) {
            thicknessPass(e, true);
            if (n >= 561)
                thicknessPass(e, true);
        } else if (n < 256) {
            thicknessPass(e, false);
            if (n <= 107)
                thicknessPass(e, false);
        }
        ++set.entries;
    }
    return set;
}

// Returns the slope used, or 0 when the entry is copied unchanged. That happens with no ink, ink
// at most 5 rows tall, an empty sample row, or equal leftmost columns in both sample rows.
float shearChar8(const std::uint8_t* in, std::uint8_t* out, int w, int h)
{
    const auto copyUnchanged = [&] {
        std::memcpy(out, in, static_cast<std::size_t>(w) * h);
        return 0.0f;
    };
    const auto rowInk = [&](int r) {
        for (int c = 0; c < w; ++c)
            if (in[r * w + c])
                return c;
        return -1;
    };
    int top = -1;
    int bottom = -1;
    for (int r = 0; r < h; ++r)
        if (rowInk(r) >= 0) {
            if (top < 0)
                top = r;
            bottom = r;
        }
    if (top < 0 || bottom - top + 1 <= 5)
        return copyUnchanged();
    // Sample rows sit 2 rows inside each end of the ink; with more than 5 ink rows they stay at
    // least one row apart and the h - 1 cap is not reached.
    top = std::min(top + 2, h - 1);
    bottom = bottom - 2 < 1 ? 0 : bottom - 2;
    const int ct = rowInk(top);
    const int cb = rowInk(bottom);
    if (ct < 0 || cb < 0 || ct == cb)
        return copyUnchanged();
    if (bottom == top)
        fatal("shear_char8", "top row of character should not equal bottom row of character");
    // Slope is leftmost-ink columns per row, positive when the top leans right: ct = 10 and cb = 4
    // over rows 2 and 14 give 0.5.
    const float slope = static_cast<float>(ct - cb) / static_cast<float>(bottom - top);
    std::memset(out, 0, static_cast<std::size_t>(w) * h);
    for (int r = 0; r < h; ++r) {
        // Each row shifts by round(slope × (r − h/2)), so the middle row stays put and the ends
        // move in opposite directions. With slope 0.5 and h = 32, row 0 shifts −8 (its content
        // moves left). Row 31 shifts +8, since 7.5 rounds away from zero. Rows shifted by w or
        // more stay blank, as do cells whose source column falls outside.
        const long shift = std::lround(slope * static_cast<float>(r - h / 2));
        if (shift >= w || shift <= -w)
            continue;
        for (int c = 0; c < w; ++c) {
            const long from = c - shift;
            if (from >= 0 && from < w)
                out[r * w + c] = in[r * w + from];
        }
    }
    return slope;
}

ImgSet shearSet8(const ImgSet& set, std::vector<float>* slopes)
{
    if (set.depth != 8)
        fatal("shear_set8", "image must be of depth 8");
    if (slopes)
        slopes->clear();
    // An empty set returns a default ImgSet, because allocImgSet rejects a count of zero.
    if (set.entries == 0)
        return ImgSet{};
    ImgSet out = allocImgSet("", 8, 0, set.entw, set.enth, set.entries);
    for (int k = 0; k < set.entries; ++k) {
        const float s = shearChar8(set.entry(k), out.entry(k), set.entw, set.enth);
        if (slopes)
            slopes->push_back(s);
    }
    // The output gets the input's entry count, since every entry was written.
    out.entries = set.entries;
    return out;
}

} // namespace icr

/*
 * Groups connected-component blobs into character blobs. composeChars8 sorts blobs by height,
 * sends tiny ones to the rejects and holds small ones aside. It merges each remaining short blob
 * into a horizontally overlapping partner chosen by mergePartner. It then re-sorts by centre x and
 * gives specks and small pieces to a containing, nearby or attached character. composeFieldChars
 * derives the stroke width esw from run lengths, calls composeChars8, joins attached neighbours
 * and moves noise to the rejects. Thresholds scale with esw and the tallest height, and merges go
 * through blobUnion via mergeWithinBlobs or mergeAmongBlobs, which erase the source blob.
 */
#include "icrengine/segment.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace icr {

namespace {

// Half away from zero, as every threshold of segmentation.
int roundHalfAway(double v)
{
    return static_cast<int>(std::lround(v));
}

int atLeastOne(double v)
{
    // The clamp keeps size thresholds from reaching 0, which would make blobIsTiny and blobIsSmall
    // never true.
    return std::max(1, roundHalfAway(v));
}

Blob mergedBlob(const Blob& dst, const Blob& src)
{
    const Blob* parts[] = {&src, &dst};
    return blobUnion(parts);
}

double diagonal(const Blob& b)
{
    // Length of the bounding-box diagonal; the validity and stroke tests compare stroke length
    // against it.
    return std::sqrt(static_cast<double>(b.w) * b.w + static_cast<double>(b.h) * b.h);
}

// Distance from d's centre to c's left edge line, in pixels.
double edgeDistance(const Blob& d, const Blob& c)
{
    // The left edge line joins the first ink column of c's top row to that of its bottom row, both
    // in page coordinates; a top or bottom row without ink is fatal.
    int top = -1;
    int bottom = -1;
    for (int col = 0; col < c.w && top < 0; ++col)
        if (c.at(col, 0))
            top = c.x + col;
    for (int col = 0; col < c.w && bottom < 0; ++col)
        if (c.at(col, c.h - 1))
            bottom = c.x + col;
    if (top < 0 || bottom < 0)
        fatal("dist_dot2blob", "black pixel not found in either top or bottom row of blob");
    // A vertical edge makes the distance just the horizontal offset.
    if (top == bottom)
        return std::abs(d.cx - top);
    // Otherwise the line is y − c.y = s (x − top), and the distance is |Δy − s Δx| / √(s² + 1).
    // Example: h = 11, top = 20, bottom = 25 give s = 2. A centre 4 rows above c.y at x = 20 then
    // lies 4/√5 ≈ 1.79 away.
    const double s = static_cast<double>(c.h - 1) / (bottom - top);
    return std::fabs((d.cy - c.y) - (d.cx - top) * s) / std::sqrt(s * s + 1.0);
}

bool blobIsValid(const Blob& b, int esw, int maxh)
{
    // Valid means at least 40% of the tallest height, rounded, with a stroke length (pixels / esw)
    // no longer than the box diagonal.
    return b.h >= roundHalfAway(0.4 * maxh) && static_cast<double>(b.pixels) / esw <= diagonal(b);
}

bool blobIsNoise(const Blob& b, int esw, int maxh)
{
    // Noise is an invalid blob whose ink is also under esw × (maxh / 2), the half taken in integer
    // division: maxh = 41 and esw = 3 give 60 pixels.
    return !blobIsValid(b, esw, maxh) && b.pixels < esw * (maxh / 2);
}

// The blob of list (other than i) that L[i] should join, or -1.
int mergePartner(const BlobList& list, int i, int maxh, int h30)
{
    const Blob& a = list[static_cast<std::size_t>(i)];
    std::vector<std::pair<int, int>> overlaps;   // index, overlap in pixels
    for (int j = 0; j < static_cast<int>(list.size()); ++j) {
        if (j == i)
            continue;
        const Blob& b = list[static_cast<std::size_t>(j)];
        // Any horizontal overlap qualifies; the stored value reduces to min(x2) − max(x) + 1, the
        // number of shared columns.
        if (b.x <= a.x2 && a.x <= b.x2)
            overlaps.emplace_back(j, a.w + b.w + std::min(a.x, b.x) - std::max(a.x2, b.x2) - 1);
    }
    if (overlaps.empty())
        return -1;
    int p;
    // One candidate is taken as is. Of two, the right one wins only with more than 1.6 times the
    // left's overlap: 9 against 5 wins, 8 against 5 does not. Of three or more, the largest
    // overlap wins, and the earliest in the list takes ties.
    if (overlaps.size() == 1) {
        p = overlaps[0].first;
    } else if (overlaps.size() == 2) {
        const Blob& b0 = list[static_cast<std::size_t>(overlaps[0].first)];
        const Blob& b1 = list[static_cast<std::size_t>(overlaps[1].first)];
        // On equal left columns the one later in the list counts as the left one.
        const bool firstIsLeft = b0.x < b1.x;
        const auto& left = firstIsLeft ? overlaps[0] : overlaps[1];
        const auto& right = firstIsLeft ? overlaps[1] : overlaps[0];
        p = right.second > 1.6 * left.second ? right.first : left.first;
    } else {
        auto best = overlaps.begin();
        for (auto it = overlaps.begin(); it != overlaps.end(); ++it)
            if (it->second > best->second)
                best = it;
        p = best->first;
    }
    const Blob& b = list[static_cast<std::size_t>(p)];
    // A pair where both reach 60% of maxh and the shorter is over 90% of the taller is never
    // merged.
    const int tall = roundHalfAway(0.6 * maxh);
    if (a.h >= tall && b.h >= tall &&
        static_cast<double>(std::min(a.h, b.h)) / std::max(a.h, b.h) > 0.9)
        return -1;
    // Otherwise they merge when both are under 30% of maxh, or when their centres lie less than
    // 0.3 maxh apart horizontally.
    if ((a.h < h30 && b.h < h30) || std::abs(a.cx - b.cx) / static_cast<double>(maxh) < 0.3)
        return p;
    return -1;
}

void moveBlob(BlobList& from, int i, BlobList& to)
{
    // The blob is moved out before removeBlob drops slot i.
    to.push_back(std::move(from[static_cast<std::size_t>(i)]));
    removeBlob(from, i);
}

} // namespace

// The result box covers all parts, and its raster ORs each part's ink at its offset. pixels is the
// sum of the parts' counts, so ink at overlapping positions counts more than once. makeBlob gets
// AttrAll without AttrPixels, and pixels is set afterwards.
Blob blobUnion(std::span<const Blob* const> parts)
{
    if (parts.empty())
        fatal("blob_union", "no blob to join");
    // The box starts from the first part, which relies on the non-empty check above.
    int x = parts.front()->x;
    int y = parts.front()->y;
    int x2 = parts.front()->x2;
    int y2 = parts.front()->y2;
    int pixels = 0;
    for (const Blob* b : parts) {
        x = std::min(x, b->x);
        y = std::min(y, b->y);
        x2 = std::max(x2, b->x2);
        y2 = std::max(y2, b->y2);
        pixels += b->pixels;
    }
    const int w = x2 - x + 1;
    const int h = y2 - y + 1;
    std::vector<std::uint8_t> raster(static_cast<std::size_t>(w) * h, 0);
    for (const Blob* b : parts)
        for (int r = 0; r < b->h; ++r)
            for (int c = 0; c < b->w; ++c)
                raster[static_cast<std::size_t>(b->y - y + r) * w + (b->x - x + c)] |= b->at(c, r);
    Blob m = makeBlob(std::move(raster), x, y, w, h, AttrAll & ~AttrPixels);
    m.pixels = pixels;
    return m;
}

// Equal indices do nothing. Erasing src shifts every later blob down by one, so a dst after src
// ends up at dst − 1; callers holding indices must allow for this.
void mergeWithinBlobs(BlobList& list, int dst, int src)
{
    const int n = static_cast<int>(list.size());
    if (dst < 0 || dst >= n)
        fatal("merge_within_blobs", "dst blob index not within blob list");
    if (src < 0 || src >= n)
        fatal("merge_within_blobs", "src blob index not within blob list");
    if (src == dst)
        return;
    list[static_cast<std::size_t>(dst)] = mergedBlob(list[static_cast<std::size_t>(dst)], list[static_cast<std::size_t>(src)]);
    list.erase(list.begin() + src);
}

// Only srcList loses an entry; dstList keeps its order and size.
void mergeAmongBlobs(BlobList& dstList, int dst, BlobList& srcList, int src)
{
    if (dst < 0 || dst >= static_cast<int>(dstList.size()))
        fatal("merge_among_blobs", "dst blob index not within blob list");
    if (src < 0 || src >= static_cast<int>(srcList.size()))
        fatal("merge_among_blobs", "src blob index not within blob list");
    dstList[static_cast<std::size_t>(dst)] =
        mergedBlob(dstList[static_cast<std::size_t>(dst)], srcList[static_cast<std::size_t>(src)]);
    srcList.erase(srcList.begin() + src);
}

bool blobIsTiny(const Blob& b, int esw)
{
    // Tiny means an area below half of esw², rounded and at least 1: esw = 3 gives 4.5 → 5, so
    // areas up to 4 are tiny.
    return b.area < atLeastOne(0.5 * esw * esw);
}

bool blobIsSmall(const Blob& b, int esw)
{
    // Small needs both conditions: narrower than 2 esw and shorter than 3 esw, each limit rounded
    // and at least 1.
    return b.w < atLeastOne(2.0 * esw) && b.h < atLeastOne(3.0 * esw);
}

bool blobIsStrokeLike(const Blob& b, int esw)
{
    // The stroke length estimate pixels / esw may exceed the diagonal by at most esw.
    const double strokeLength = static_cast<double>(b.pixels) / esw;
    const double diag = diagonal(b);
    return strokeLength <= diag || strokeLength - diag <= esw;
}

bool blobIsNear(const Blob& d, const Blob& c, int esw)
{
    // Near means d lies wholly above c's top row and its centre is within 2 esw of c's left edge
    // line.
    return d.y2 < c.y && edgeDistance(d, c) / esw < 2.0;
}

bool blobIsAttached(const Blob& a, const Blob& b, int esw)
{
    // Attached means b is shorter than a, and b's left column lies strictly between a.x − c and
    // a.x2 + c, with c half the narrower width in integer division. b's bottom row must also lie
    // above a's middle row, and b must be stroke-like.
    const int c = std::min(a.w / 2, b.w / 2);
    return b.h < a.h && b.x - a.x2 < c && a.x - b.x < c && b.y2 - a.y < a.h / 2 && blobIsStrokeLike(b, esw);
}

void composeChars8(BlobList& list, BlobList& rejects, int esw)
{
    if (list.empty())
        return;
    if (esw < 1)
        fatal("compose_chars8", "stroke width must be at least 1");
    BlobList smalls;
    // Height-descending order puts the shortest blobs at the end, where the loop starts; maxh and
    // h30 stay fixed from this initial list.
    sortBlobs(list, BlobKey::Height, SortDescending);
    const int maxh = tallestHeight(list);
    const int h30 = roundHalfAway(0.3 * maxh);

    // Index 0, the tallest, is never offered as a merge source. Moving blob i leaves the unvisited
    // lower indices in place, so --i continues. A merge can shift any index, so the scan restarts
    // from the end; each merge shortens the list, so the loop ends.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0;) {
        const Blob& b = list[static_cast<std::size_t>(i)];
        if (blobIsTiny(b, esw)) {
            moveBlob(list, i, rejects);
        } else if (blobIsSmall(b, esw)) {
            moveBlob(list, i, smalls);
        } else if (i > 0) {
            const int p = mergePartner(list, i, maxh, h30);
            if (p >= 0) {
                mergeWithinBlobs(list, p, i);
                i = static_cast<int>(list.size()) - 1;
                continue;
            }
        }
        --i;
    }

    if (!list.empty())
        sortBlobs(list, BlobKey::CentreX, SortAscending);

    // Specks inside a character's box go back to it.
    for (int r = static_cast<int>(rejects.size()) - 1; r >= 0; --r) {
        // Going backwards keeps the unvisited indices valid when mergeAmongBlobs erases entry r.
        const int c = containingBlob(list, rejects[static_cast<std::size_t>(r)]);
        if (c >= 0)
            mergeAmongBlobs(list, c, rejects, r);
    }

    // Small blobs: dots, bars and broken pieces.
    for (int s = static_cast<int>(smalls.size()) - 1; s >= 0; --s) {
        const Blob& d = smalls[static_cast<std::size_t>(s)];
        const int c = containingBlob(list, d);
        if (c >= 0) {
            mergeAmongBlobs(list, c, smalls, s);
            continue;
        }
        const int count = static_cast<int>(list.size());
        if (count == 0)
            continue;
        // k is the first character whose centre is not left of d's, so d sits between characters k
        // − 1 and k.
        int k = 0;
        while (k < count && list[static_cast<std::size_t>(k)].cx < d.cx)
            ++k;
        int target = -1;
        if (k > 0 && k < count) {
            const Blob& left = list[static_cast<std::size_t>(k - 1)];
            const Blob& right = list[static_cast<std::size_t>(k)];
            const bool nearLeft = blobIsNear(d, left, esw);
            const bool nearRight = blobIsNear(d, right, esw);
            if (nearLeft && !nearRight) {
                target = k - 1;
            } else if (nearLeft && nearRight) {
                // When both are near, distances run from d's centre to each character's top-centre
                // point (cx, y), and a tie goes left.
                const double toLeft = std::hypot(d.cx - left.cx, d.cy - left.y);
                const double toRight = std::hypot(d.cx - right.cx, d.cy - right.y);
                target = toRight >= toLeft ? k - 1 : k;
            } else if (nearRight) {
                target = k;
            } else if (blobIsAttached(left, d, esw)) {
                target = k - 1;
            }
        } else {
            // At either end only the first or last character is tried; with one character, both
            // cases pick it.
            const int only = k == 0 ? 0 : count - 1;
            const Blob& c1 = list[static_cast<std::size_t>(only)];
            if (blobIsNear(d, c1, esw) || blobIsAttached(c1, d, esw))
                target = only;
        }
        if (target >= 0)
            mergeAmongBlobs(list, target, smalls, s);
    }
    // Small blobs still unassigned end up in rejects.
    for (Blob& b : smalls)
        rejects.push_back(std::move(b));
}

void composeFieldChars(BlobList& list, std::span<const int> runLengths, BlobList& rejects)
{
    if (list.empty())
        return;
    // esw is the median run length, at least 1; an empty runLengths is fatal in intListMedian.
    const int esw = std::max(1, intListMedian(runLengths));
    composeChars8(list, rejects, esw);

    // These joins use the same esw as composeChars8, and the grown blob keeps index i − 1.
    for (int i = 1; i < static_cast<int>(list.size()); ++i)
        if (blobIsAttached(list[static_cast<std::size_t>(i - 1)], list[static_cast<std::size_t>(i)], esw))
            mergeWithinBlobs(list, i - 1, i);

    // maxh is taken again after the joins, and the noise test uses it; i advances only when the
    // blob stays.
    const int maxh = tallestHeight(list);
    for (int i = 0; i < static_cast<int>(list.size());) {
        if (blobIsNoise(list[static_cast<std::size_t>(i)], esw, maxh))
            moveBlob(list, i, rejects);
        else
            ++i;
    }
}

} // namespace icr

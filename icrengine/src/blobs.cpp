/*
 * Finds the connected ink blobs of an engine image and keeps the lists of them. findBlob picks a
 * seed column by column and grows it run by run with 4- or 8-connectivity. It clears every run it
 * takes from the working image, so the next scan moves on to the next component. findFieldBlobs
 * repeats this inside a rectangle, on a copy of the source, and collects the blobs and their run
 * lengths; getCharsFromImage first refuses a nearly blank image. The other routines recompute
 * derived attributes, remove a blob, look for a containing box, pick the largest value of a key
 * and sort by a key.
 */
#include "icrengine/blobs.h"

#include <algorithm>

namespace icr {

// Each flag recomputes its fields from x, y, w, h or the raster. For example x = 10 and w = 5 give
// x2 = 14 and cx = 12. Pixels counts the nonzero raster bytes.
void recomputeAttributes(Blob& b, int flags)
{
    if (flags & AttrCorner) {
        b.x2 = b.x + b.w - 1;
        b.y2 = b.y + b.h - 1;
    }
    if (flags & AttrCentre) {
        b.cx = b.x + b.w / 2;
        b.cy = b.y + b.h / 2;
    }
    if (flags & AttrArea)
        b.area = b.w * b.h;
    if (flags & AttrPixels)
        b.pixels = static_cast<int>(std::count_if(b.raster.begin(), b.raster.end(), [](std::uint8_t p) { return p != 0; }));
}

Blob makeBlob(std::vector<std::uint8_t> raster, int x, int y, int w, int h, int flags)
{
    Blob b;
    b.raster = std::move(raster);
    b.x = x;
    b.y = y;
    b.w = w;
    b.h = h;
    recomputeAttributes(b, flags);
    return b;
}

void removeBlob(BlobList& list, int i)
{
    // An index outside the list is fatal rather than ignored.
    if (i < 0 || i >= static_cast<int>(list.size()))
        fatal("remove_blobs", "blob index out of range of current list");
    list.erase(list.begin() + i);
}

// Returns the first blob whose box covers b's box, edges included, or -1. It reads x2 and y2, so
// the corners must be current. A blob that is in the list matches itself.
int containingBlob(const BlobList& list, const Blob& b)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Blob& c = list[i];
        if (c.x <= b.x && c.y <= b.y && c.x2 >= b.x2 && c.y2 >= b.y2)
            return static_cast<int>(i);
    }
    return -1;
}

int blobAttribute(const Blob& b, BlobKey key)
{
    switch (key) {
    case BlobKey::Height: return b.h;
    case BlobKey::Width: return b.w;
    case BlobKey::CentreX: return b.cx;
    case BlobKey::CentreY: return b.cy;
    case BlobKey::Area: return b.area;
    case BlobKey::Pixels: return b.pixels;
    }
    // A key outside the switch reads as 0.
    return 0;
}

int largestAttribute(const BlobList& list, BlobKey key, int* value)
{
    // The strict comparison keeps the first of equal values. An empty list gives -1 and leaves
    // *value unchanged.
    int best = -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (best < 0 || blobAttribute(list[i], key) > blobAttribute(list[static_cast<std::size_t>(best)], key))
            best = static_cast<int>(i);
    if (value && best >= 0)
        *value = blobAttribute(list[static_cast<std::size_t>(best)], key);
    return best;
}

// indexSort gives the order of the keys, and the blobs are moved into a new list in that order.
void sortBlobs(BlobList& list, BlobKey key, int order)
{
    std::vector<int> keys;
    keys.reserve(list.size());
    for (const Blob& b : list)
        keys.push_back(blobAttribute(b, key));
    const std::vector<int> perm = indexSort(keys, order);
    BlobList sorted;
    sorted.reserve(list.size());
    for (int i : perm)
        sorted.push_back(std::move(list[static_cast<std::size_t>(i)]));
    list = std::move(sorted);
}

int tallestHeight(const BlobList& list)
{
    int h = 0;
    for (const Blob& b : list)
        h = std::max(h, b.h);
    return h;
}

bool findBlob(Image& img, int& scanX, int& scanY, int connectivity, Blob& blob, std::vector<Run>& runs)
{
    if (connectivity != Connect4 && connectivity != Connect8)
        fatal("findblobnruns", "connectivity flag", "must be CONNECT4 or CONNECT8");
    // Run stores its row as uint16_t, so rows must fit in 16 bits.
    if (img.width >= 65536 || img.height >= 65536)
        fatal("findblobnruns", "image width and height must be below 65536");
    if (scanX < 0 || scanY < 0 || scanX >= img.width || scanY >= img.height)
        fatal("findblobnruns", "scan start position is off raster", "start_x, start_y");

    // Column-major scan for the seed.
    int sx = -1;
    int sy = -1;
    // The search starts at the scan position, and every later column starts again from row 0.
    // Returns false when no ink is left.
    for (int x = scanX, y0 = scanY; x < img.width && sx < 0; ++x, y0 = 0)
        for (int y = y0; y < img.height; ++y)
            if (img.at(x, y)) {
                sx = x;
                sy = y;
                break;
            }
    if (sx < 0)
        return false;

    runs.clear();
    // Clearing each taken run in the image stops the flood from finding it twice, which is what
    // makes the flood end. It also lets the next findBlob skip this component.
    const auto take = [&](int row, int start, int end) {
        if (runs.size() >= RunListMaxSize)
            fatal("findblob_realloc_list", "list would exceed LIST_MAXSIZE elts");
        std::uint8_t* r = img.row(row);
        std::fill(r + start, r + end, std::uint8_t{0});
        runs.push_back(Run{static_cast<std::uint16_t>(row), start, end});
    };
    {
        const std::uint8_t* r = img.row(sy);
        int start = sx;
        int end = sx + 1;
        while (start > 0 && r[start - 1])
            --start;
        while (end < img.width && r[end])
            ++end;
        take(sy, start, end);
    }
    // The box starts from the seed run and widens with each run taken.
    int left = runs[0].start, right = runs[0].end - 1, top = sy, bottom = sy;
    // With 8-connectivity the neighbouring rows are scanned one column past each end of the run,
    // so diagonal touches join. For example the run [5,8) scans columns 4..8.
    const int reach = connectivity == Connect8 ? 1 : 0;
    // The run list doubles as the queue: new runs are appended while it is walked. An index is
    // used, and each run is copied out, because push_back may reallocate.
    for (std::size_t q = 0; q < runs.size(); ++q) {
        const Run run = runs[q];
        for (int dy : {-1, 1}) {
            const int row = run.row + dy;
            if (row < 0 || row >= img.height)
                continue;
            const std::uint8_t* r = img.row(row);
            const int from = std::max(0, run.start - reach);
            const int to = std::min(img.width, run.end + reach);   // exclusive
            int x = from;
            while (x < to) {
                if (!r[x]) {
                    ++x;
                    continue;
                }
                // Any ink found is widened to its full run, even past the scanned span, because it
                // touches this run.
                int start = x;
                int end = x + 1;
                while (start > 0 && r[start - 1])
                    --start;
                while (end < img.width && r[end])
                    ++end;
                take(row, start, end);
                left = std::min(left, start);
                right = std::max(right, end - 1);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
                x = end;
            }
        }
    }

    const int w = right - left + 1;
    const int h = bottom - top + 1;
    std::vector<std::uint8_t> raster(static_cast<std::size_t>(w) * h, 0);
    for (const Run& run : runs)
        std::fill(raster.begin() + static_cast<std::ptrdiff_t>((run.row - top) * w + (run.start - left)),
                  raster.begin() + static_cast<std::ptrdiff_t>((run.row - top) * w + (run.end - left)), std::uint8_t{1});
    // Pixels are added up from the run lengths rather than by recounting the raster.
    blob = makeBlob(std::move(raster), left, top, w, h, AttrPosition | AttrCorner | AttrCentre | AttrSize | AttrArea);
    for (const Run& run : runs)
        blob.pixels += run.end - run.start;
    // The seed is handed back so the caller's next scan resumes there; its pixels are already
    // cleared.
    scanX = sx;
    scanY = sy;
    return true;
}

bool getCharsFromImage(const Image& source, const Rect& rect, FieldBlobs& out)
{
    // The whole source is summed, not only the rectangle. With ink stored as 1 this counts ink
    // pixels, so 19 of them make the image count as blank.
    long long sum = 0;
    for (std::uint8_t p : source.pixels)
        sum += p;
    if (sum < 20) {
        out.blobs.clear();
        out.runLengths.clear();
        return false;
    }
    return findFieldBlobs(source, rect, out);
}

bool findFieldBlobs(const Image& source, const Rect& rect, FieldBlobs& out)
{
    out.blobs.clear();
    out.runLengths.clear();
    // The rectangle is clamped to the image with inclusive edges. If nothing is left, no blob is
    // found.
    const int left = std::max(0, rect.left);
    const int top = std::max(0, rect.top);
    const int right = std::min(source.width - 1, rect.right);
    const int bottom = std::min(source.height - 1, rect.bottom);
    if (left > right || top > bottom)
        return false;

    // Works on a copy because findBlob clears the pixels it takes.
    Image img = source;
    std::vector<Run> runs;
    int sx = left;
    int sy = top;
    for (;;) {
        // Next pixel of value 1 inside the rectangle, column by column.
        bool found = false;
        for (int x = sx, y0 = sy; x <= right && !found; ++x, y0 = top)
            for (int y = y0; y <= bottom; ++y)
                if (img.at(x, y) == 1) {
                    sx = x;
                    sy = y;
                    found = true;
                    break;
                }
        if (!found)
            break;
        Blob blob;
        // The flood is not clipped to the rectangle, so a blob seeded inside it follows its ink
        // beyond it.
        if (!findBlob(img, sx, sy, Connect8, blob, runs))
            fatal("getCharsformImage", "no blob found when black pixel detected");
        // findBlob has counted the pixels from the same runs.
        for (const Run& r : runs)
            out.runLengths.push_back(r.end - r.start);
        out.blobs.push_back(std::move(blob));
    }
    return !out.blobs.empty();
}

} // namespace icr

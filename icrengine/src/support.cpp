/*
 * Shared helpers for the engine: error reporting, 8-bit image buffers and pixel operations,
 * image-set headers, and small numeric routines. fatal and systemError build an "ERROR: routine:
 * ..." text and throw EngineError, so failed checks end the call by exception. allocateImage
 * accepts only depth 8, one byte per pixel, and rejects sizes whose pixel count exceeds int. Image
 * sets stack fixed-size entries vertically in one zeroed buffer, with a header of decimal-string
 * fields. The remaining routines sort, take medians and histograms, trace lines and minimise
 * functions on plain values.
 */
#include "icrengine/support.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/numtext.h"

namespace icr {

std::string fatalText(const char* routine, const char* message, const char* detail)
{
    // Detail is appended only together with a message, and a null routine gives an empty name:
    // fatalText("zoom", "bad", nullptr) gives "ERROR: zoom: bad".
    std::string text = "ERROR: ";
    text += routine ? routine : "";
    if (message) {
        text += ": ";
        text += message;
        if (detail) {
            text += ": ";
            text += detail;
        }
    }
    return text;
}

std::string systemErrorText(const char* routine, const char* call, const char* detail, int err)
{
    std::string text = "ERROR: ";
    text += routine ? routine : "";
    text += ": ";
    text += call ? call : "";
    if (detail) {
        text += ": ";
        text += detail;
    }
    // The error number always appears in parentheses, followed by strerror's text only for
    // positive values; err = 0 ends the text with " (0)".
    text += " (" + FormatInt(err);
    if (err >= 1) {
        text += "; ";
        text += std::strerror(err);
    }
    text += ")";
    return text;
}

// Never returns, because the text is thrown as EngineError.
void fatal(const char* routine, const char* message, const char* detail)
{
    throw EngineError(fatalText(routine, message, detail));
}

void fatal(const char* routine, const std::string& message, const char* detail)
{
    throw EngineError(fatalText(routine, message.c_str(), detail));
}

void systemError(const char* routine, const char* call, const char* detail, int err)
{
    throw EngineError(systemErrorText(routine, call, detail, err));
}

// ---------------------------------------------------------------------------
// Images

std::size_t imageBytes(int width, int height, int depth)
{
    // Rows are padded to whole bytes: width 10 at depth 1 takes (10 + 7) / 8 = 2 bytes per row.
    // Non-positive sizes give 0.
    if (width <= 0 || height <= 0 || depth <= 0)
        return 0;
    const std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(depth);
    return (bits + 7) / 8 * static_cast<std::size_t>(height);
}

Image allocateImage(int width, int height, int depth)
{
    if (width <= 0)
        fatal("allocate_image", "Invalid dimension", ("width = " + FormatInt(width)).c_str());
    if (height <= 0)
        fatal("allocate_image", "Invalid dimension", ("height = " + FormatInt(height)).c_str());
    if (depth != 8)
        fatal("allocate_image", "Invalid dimension", ("depth = " + FormatInt(depth)).c_str());
    // Pixel counts, blob areas and ink sums are kept in int.
    if (static_cast<long long>(width) * height > std::numeric_limits<int>::max())
        fatal("allocate_image", "Invalid dimension",
              ("width x height = " + FormatInt(static_cast<long long>(width) * height)).c_str());
    Image img;
    img.width = width;
    img.height = height;
    // Every pixel starts at 0.
    img.pixels.assign(imageBytes(width, height, depth), 0);
    return img;
}

int countInk(const Image& img)
{
    // The cast to int holds for images from allocateImage, whose pixel count is capped at the int
    // maximum.
    return static_cast<int>(std::count_if(img.pixels.begin(), img.pixels.end(), [](std::uint8_t p) { return p != 0; }));
}

namespace {
bool rowHasInk(const Image& img, int y)
{
    const std::uint8_t* r = img.row(y);
    return std::any_of(r, r + img.width, [](std::uint8_t p) { return p != 0; });
}

void checkRegion(const char* routine, const Image& img, int x, int y, int w, int h)
{
    // The rectangle must lie wholly inside the image; an empty one (w or h of 0) passes even at
    // the far edge.
    if (w < 0 || h < 0 || x < 0 || y < 0 || x + w > img.width || y + h > img.height)
        fatal(routine, "coordinates exceed image dimensions");
}
} // namespace

int firstInkRow(const Image& img)
{
    for (int y = 0; y < img.height; ++y)
        if (rowHasInk(img, y))
            return y;
    return -1;
}

int lastInkRow(const Image& img)
{
    for (int y = img.height - 1; y >= 0; --y)
        if (rowHasInk(img, y))
            return y;
    return -1;
}

int firstInkColumn(const Image& img, int row)
{
    if (row < 0 || row >= img.height)
        return -1;
    const std::uint8_t* r = img.row(row);
    for (int x = 0; x < img.width; ++x)
        if (r[x])
            return x;
    return -1;
}

void copyRegion(const Image& src, int x, int y, int w, int h, Image& dst, int dx, int dy)
{
    // Both rectangles are checked before any byte is written, so a failure leaves dst untouched.
    checkRegion("copy_region", src, x, y, w, h);
    checkRegion("copy_region", dst, dx, dy, w, h);
    for (int r = 0; r < h; ++r)
        std::memcpy(dst.row(dy + r) + dx, src.row(y + r) + x, static_cast<std::size_t>(w));
}

void orRegion(const Image& src, int x, int y, int w, int h, Image& dst, int dx, int dy)
{
    checkRegion("or_region", src, x, y, w, h);
    checkRegion("or_region", dst, dx, dy, w, h);
    // Byte-wise OR adds ink without clearing what dst already holds.
    for (int r = 0; r < h; ++r) {
        const std::uint8_t* s = src.row(y + r) + x;
        std::uint8_t* d = dst.row(dy + r) + dx;
        for (int c = 0; c < w; ++c)
            d[c] |= s[c];
    }
}

namespace {
void checkPixel(const char* routine, const Image& img, int x, int y, int value, const char* valueMessage)
{
    if (x < 0 || y < 0 || x >= img.width || y >= img.height)
        fatal(routine, "coordinates exceed image dimensions");
    if (value < 0 || value > 255)
        fatal(routine, valueMessage);
}

template <class Step>
int findPix(const char* routine, const Image& img, int x, int y, int value, int dx, int dy, Step result)
{
    // The start pixel must be inside the image and is tested first; the walk stops at the first
    // edge it reaches.
    checkPixel(routine, img, x, y, value, "pixel value must be [0..255]");
    for (; x >= 0 && y >= 0 && x < img.width && y < img.height; x += dx, y += dy)
        if (img.at(x, y) == value)
            return result(x, y);
    return -1;
}
} // namespace

// Returns the row of the first match going up from (x, y), or −1 if none is found.
int findPixNorth(const Image& img, int x, int y, int value)
{
    return findPix("find_pix_north", img, x, y, value, 0, -1, [](int, int r) { return r; });
}
int findPixSouth(const Image& img, int x, int y, int value)
{
    return findPix("find_pix_south", img, x, y, value, 0, 1, [](int, int r) { return r; });
}
// Returns the column of the first match going right from (x, y), or −1 if none is found.
int findPixEast(const Image& img, int x, int y, int value)
{
    return findPix("find_pix_east", img, x, y, value, 1, 0, [](int c, int) { return c; });
}
int findPixWest(const Image& img, int x, int y, int value)
{
    return findPix("find_pix_west", img, x, y, value, -1, 0, [](int c, int) { return c; });
}

bool subRowEq(const Image& img, int x, int y, int len, int value)
{
    checkPixel("sub_row_eq", img, x, y, value, "pixel values not in range [0..255]");
    // The run must have length at least 1 and end inside the row; checkPixel has already checked
    // the start.
    if (len < 1 || x + len > img.width)
        fatal("sub_row_eq", "coordinates exceed image dimensions");
    const std::uint8_t* r = img.row(y) + x;
    return std::all_of(r, r + len, [&](std::uint8_t p) { return p == value; });
}

bool subColumnEq(const Image& img, int x, int y, int len, int value)
{
    checkPixel("sub_column_eq", img, x, y, value, "pixel values not in range [0..255]");
    if (len < 1 || y + len > img.height)
        fatal("sub_column_eq", "coordinates exceed image dimensions");
    for (int r = y; r < y + len; ++r)
        if (img.at(x, r) != value)
            return false;
    return true;
}

// Fills column x from row top to row bottom, both inclusive.
void drawSliceHori(Image& img, int x, int top, int bottom, int value)
{
    if (value < 0 || value > 255)
        fatal("draw_slice_hori", "pixel values must be [0..255]");
    if (x < 0 || x >= img.width || top < 0 || bottom >= img.height || top > bottom)
        fatal("draw_slice_hori", "coordinates exceed image dimensions");
    for (int r = top; r <= bottom; ++r)
        img.at(x, r) = static_cast<std::uint8_t>(value);
}

// Rows must be equally wide, because the whole row is copied in one memcpy.
void copyRow(const Image& src, int srcRow, Image& dst, int dstRow)
{
    if (src.width != dst.width)
        fatal("copy_row", "length of rows not equal");
    if (srcRow < 0 || srcRow >= src.height || dstRow < 0 || dstRow >= dst.height)
        fatal("copy_row", "coordinates exceed image dimensions");
    std::memcpy(dst.row(dstRow), src.row(srcRow), static_cast<std::size_t>(src.width));
}

void copyCol(const Image& src, int srcCol, Image& dst, int dstCol)
{
    if (src.height != dst.height)
        fatal("copy_col", "length of columns not equal");
    if (srcCol < 0 || srcCol >= src.width || dstCol < 0 || dstCol >= dst.width)
        fatal("copy_col", "coordinates exceed image dimensions");
    for (int r = 0; r < src.height; ++r)
        dst.at(dstCol, r) = src.at(srcCol, r);
}

// Rotates clockwise: (x, y) goes to (height − 1 − y, x), so the top-left pixel lands top-right.
Image turnRight(const Image& img)
{
    Image out = allocateImage(img.height, img.width);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            out.at(img.height - 1 - y, x) = img.at(x, y);
    return out;
}

// Rotates counter-clockwise: (x, y) goes to (y, width − 1 − x), so the top-left pixel lands
// bottom-left.
Image turnLeft(const Image& img)
{
    Image out = allocateImage(img.height, img.width);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            out.at(y, img.width - 1 - x) = img.at(x, y);
    return out;
}

Image imagePad(const Image& img, int newWidth, int newHeight, std::uint8_t fill)
{
    if (newWidth <= 0)
        fatal("image_pad", "pad width is zero");
    if (newHeight <= 0)
        fatal("image_pad", "pad height is zero");
    if (newWidth < img.width || newHeight < img.height)
        fatal("image_pad", "pad size below image size");
    Image out = allocateImage(newWidth, newHeight);
    // The original sits at the top-left, and the rest of the new area takes fill.
    std::fill(out.pixels.begin(), out.pixels.end(), fill);
    copyRegion(img, 0, 0, img.width, img.height, out, 0, 0);
    return out;
}

// Each output pixel is 1 when any pixel of its n × n block has ink. Sizes round up, so 10 × 7 with
// n = 3 gives 4 × 3, with partial last blocks.
Image reduceBy(const Image& img, int n)
{
    if (n < 1)
        fatal("reduce_image", "reduction factor must be at least 1");
    Image out = allocateImage((img.width + n - 1) / n, (img.height + n - 1) / n);
    for (int y = 0; y < img.height; ++y) {
        const std::uint8_t* r = img.row(y);
        for (int x = 0; x < img.width; ++x)
            if (r[x])
                out.at(x / n, y / n) = 1;
    }
    return out;
}

// Unpacks most significant bit first: byte 0xA0 gives 1, 0, 1, 0, 0, 0, 0, 0.
void bits2bytes(std::span<const std::uint8_t> bits, std::span<std::uint8_t> bytes)
{
    if (bytes.size() > bits.size() * 8)
        fatal("bits2bytes", "source data pointer is", "too short");
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>((bits[i / 8] >> (7 - i % 8)) & 1);
}

// Packs 0/1 bytes into bits, most significant bit first, after zeroing bits. Any byte above 1
// throws with its value in hex, leaving bits partly filled.
void bytes2bits(std::span<const std::uint8_t> bytes, std::span<std::uint8_t> bits)
{
    if (bits.size() * 8 < bytes.size())
        fatal("bytes2bits", "null dst pointer", "too short");
    std::fill(bits.begin(), bits.end(), 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] > 1) {
            char text[40];
            std::snprintf(text, sizeof text, "bytes2bits: bad value %x", bytes[i]);
            throw EngineError(text);
        }
        if (bytes[i])
            bits[i / 8] = static_cast<std::uint8_t>(bits[i / 8] | (0x80 >> (i % 8)));
    }
}

// ---------------------------------------------------------------------------
// Image sets

namespace {
void setFlag(std::string& field, int value, const char* routine, const char* message)
{
    // Accepts either the integer 0 or 1, or the character '0' or '1', and stores the one-character
    // text; anything else is fatal.
    if (value == 0 || value == '0')
        field = std::string(1, '0');
    else if (value == 1 || value == '1')
        field = std::string(1, '1');
    else
        fatal(routine, message);
}
} // namespace

void setSigbit(SetHead& h, int v) { setFlag(h.sigbit, v, "set_sigbit", "Sigbit must equal 1 (MSB Last) or 0 (MSB First)."); }
void setByteOrder(SetHead& h, int v) { setFlag(h.byte_order, v, "set_byte_order", "Byte_order must equal 1 (Low-High) or 0 (High-Low)."); }
void setIssigned(SetHead& h, int v) { setFlag(h.issigned, v, "set_issigned", "Issigned must equal 1 (signed) or 0 (unsigned)."); }
void setRmCm(SetHead& h, int v) { setFlag(h.rm_cm, v, "set_rm_cm", "Rm_cm must equal 1 (Column Major) or 0 (Row Major)."); }
void setTbBt(SetHead& h, int v) { setFlag(h.tb_bt, v, "set_tb_bt", "Tb_bt must equal 1 (bottom2top) or 0 (top2bottom)."); }
void setLrRl(SetHead& h, int v) { setFlag(h.lr_rl, v, "set_lr_rl", "Lr_rl must equal 1 (right2left) or 0 (left2right)."); }

// Values outside 0..6 return false and leave the header unchanged.
bool setCompression(SetHead& h, int value)
{
    if (value < 0 || value > 6)
        return false;
    h.compression = FormatInt(value);
    return true;
}

void setParent(SetHead& h, const std::string& name)
{
    std::size_t start = 0;
    // While 80 or more characters remain, leading path components are dropped one at a time. A
    // 100-character name with its first slash at position 30 keeps the last 69 characters. When no
    // further slash exists, the parent becomes empty.
    while (name.size() - start >= 80) {
        const std::size_t slash = name.find('/', start);
        if (slash == std::string::npos) {
            start = name.size();
            break;
        }
        start = slash + 1;
    }
    h.parent = name.substr(start);
}

SetHead buildSetHead(const std::string& name, int width, int height, int depth, int density, int entw, int enth)
{
    SetHead h;
    // id is the part after the last slash, or the whole name if it has none.
    const std::size_t slash = name.rfind('/');
    h.id = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::time_t now = std::time(nullptr);
    char created[32] = {};
    // created uses local time in a fixed asctime-like layout; if localtime_r fails, it stays
    // empty.
    if (std::tm tmv{}; localtime_r(&now, &tmv))
        std::strftime(created, sizeof created, "%a %b %e %H:%M:%S %Y", &tmv);
    h.created = created;
    h.width = FormatInt(width);
    h.height = FormatInt(height);
    h.depth = FormatInt(depth);
    h.density = FormatInt(density);
    h.compression = FormatInt(0);
    h.complen = FormatInt(0);
    h.align = FormatInt(16);
    h.unitsize = FormatInt(16);
    // Every format flag starts as "0", the same text the flag setters store for 0.
    h.sigbit = h.byte_order = h.issigned = h.rm_cm = h.tb_bt = h.lr_rl = FormatInt(0);
    h.pix_offset = FormatInt(0);
    h.whitepix = FormatInt(0);
    h.par_x = FormatInt(entw);
    h.par_y = FormatInt(enth);
    return h;
}

ImgSet allocImgSet(const std::string& name, int depth, int density, int entw, int enth, int count)
{
    if (entw < 1 || enth < 1 || count < 1)
        fatal("allocimgset", "non positive parameter supplied", "either entw enth ent_alloc");
    if (depth != 8)
        fatal("allocimgset", "image set depth must be 8");
    ImgSet set;
    // The set is one entry wide and count entries tall, held in one zeroed buffer; allocated
    // records the capacity.
    set.width = entw;
    set.height = enth * count;
    set.depth = depth;
    set.entw = entw;
    set.enth = enth;
    set.allocated = count;
    set.data.assign(static_cast<std::size_t>(entw) * enth * count, 0);
    set.head = buildSetHead(name, set.width, set.height, depth, density, entw, enth);
    return set;
}

// ---------------------------------------------------------------------------
// Index sort: quicksort with an explicit stack and a median-of-three pivot that
// moves during partitioning, so that equal keys are never swapped.

namespace {

// Sorts items[first..last], each an index into key, by key[item] in the given order.
void sortRange(std::vector<int>& items, std::span<const int> key, int order, int first, int last)
{
    const auto less = [&](int a, int b) { return key[items[a]] < key[items[b]]; };
    const auto before = [&](int a, int b) { return order == SortAscending ? less(a, b) : less(b, a); };
    std::vector<std::pair<int, int>> stack;
    stack.emplace_back(first, last);
    while (!stack.empty()) {
        const auto [lo, hi] = stack.back();
        stack.pop_back();
        if (hi - lo < 1)
            continue;
        // The pivot index p is the median of the keys at lo, mid and hi, chosen by raw key value
        // whatever the order.
        const int mid = (lo + hi) / 2;
        const auto k = [&](int i) { return key[items[i]]; };
        int p;
        if (k(mid) < k(lo)) {
            if (k(lo) < k(hi))
                p = lo;
            else if (k(hi) >= k(mid))
                p = hi;
            else
                p = mid;
        } else {
            if (k(hi) >= k(mid))
                p = mid;
            else if (k(lo) >= k(hi))
                p = lo;
            else
                p = hi;
        }
        int l = lo;
        int r = hi;
        // The pivot stays in items[p]: an element on the wrong side is swapped with it, which
        // moves the pivot to that place. This repeats until both scans meet p, which is then the
        // pivot's final slot.
        for (;;) {
            while (l < p) {
                if (before(p, l)) {
                    std::swap(items[l], items[p]);
                    p = l;
                } else {
                    ++l;
                }
            }
            while (r > p) {
                if (before(r, p)) {
                    std::swap(items[r], items[p]);
                    p = r;
                    ++l;
                } else {
                    --r;
                }
            }
            if (l >= p && r <= p)
                break;
        }
        // The smaller part is pushed last and so sorted first.
        if (p - lo <= hi - p) {
            // Sorting the smaller part first keeps the stack to about log2 n pending ranges.
            stack.emplace_back(p + 1, hi);
            stack.emplace_back(lo, p - 1);
        } else {
            stack.emplace_back(lo, p - 1);
            stack.emplace_back(p + 1, hi);
        }
    }
}

} // namespace

std::vector<int> indexSort(std::span<const int> key1, int order1, std::span<const int> key2, int order2)
{
    // A key takes part only with order SortAscending or SortDescending, and key2 must also have
    // key1's length.
    const bool use1 = order1 == SortAscending || order1 == SortDescending;
    const bool use2 = (order2 == SortAscending || order2 == SortDescending) && key2.size() == key1.size();
    if (!use1 && !use2)
        fatal("sort_index", "No index array specified");
    // The result is a permutation of 0..n−1 over key1's length; the keys themselves are not
    // reordered.
    std::vector<int> items(key1.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] = static_cast<int>(i);
    const int n = static_cast<int>(items.size());
    if (!use1) {
        sortRange(items, key2, order2, 0, n - 1);
        return items;
    }
    sortRange(items, key1, order1, 0, n - 1);
    if (use2) {
        // Each run of equal key1 values is then ordered by key2 on its own.
        int start = 0;
        while (start < n) {
            int end = start;
            while (end + 1 < n && key1[items[end + 1]] == key1[items[start]])
                ++end;
            sortRange(items, key2, order2, start, end);
            start = end + 1;
        }
    }
    return items;
}

int intListMedian(std::span<const int> values)
{
    if (values.empty())
        fatal("int_list_median", "empty list");
    std::vector<int> copy(values.begin(), values.end());
    // This is the element at size / 2 in sorted order, the upper of the two middles for even
    // counts: {4, 1, 3, 2} gives 3.
    const auto rank = copy.begin() + static_cast<std::ptrdiff_t>(copy.size() / 2);
    std::nth_element(copy.begin(), rank, copy.end());
    return *rank;
}

std::vector<int> intHistogram(std::span<const int> values, int max)
{
    if (max < 0)
        fatal("int_histogram", "negative bin count");
    // There are max + 1 bins, for values 0 through max; a value outside them is fatal.
    std::vector<int> bins(static_cast<std::size_t>(max) + 1, 0);
    for (int v : values) {
        if (v < 0 || v > max)
            fatal("int_histogram", "value outside the bins");
        ++bins[static_cast<std::size_t>(v)];
    }
    return bins;
}

// Both endpoints are included, giving max(dx, dy) + 1 points, and err decides when the minor axis
// steps: (0,0)–(4,2) yields (0,0), (1,0), (2,1), (3,1), (4,2).
std::vector<std::pair<int, int>> bresLine(int x1, int y1, int x2, int y2)
{
    std::vector<std::pair<int, int>> points;
    const int dx = std::abs(x2 - x1);
    const int dy = std::abs(y2 - y1);
    const int sx = x1 < x2 ? 1 : -1;
    const int sy = y1 < y2 ? 1 : -1;
    points.reserve(static_cast<std::size_t>(std::max(dx, dy)) + 1);
    int x = x1;
    int y = y1;
    if (dx >= dy) {
        int err = 2 * dy - dx;
        for (int i = 0; i <= dx; ++i) {
            points.emplace_back(x, y);
            if (err > 0) {
                y += sy;
                err -= 2 * dx;
            }
            err += 2 * dy;
            x += sx;
        }
    } else {
        int err = 2 * dx - dy;
        for (int i = 0; i <= dy; ++i) {
            points.emplace_back(x, y);
            if (err > 0) {
                x += sx;
                err -= 2 * dy;
            }
            err += 2 * dx;
            y += sy;
        }
    }
    return points;
}

// Brent's one-dimensional minimisation of f within [min(ax, cx), max(ax, cx)], starting from bx.
// It returns the smallest f found and stores its x in xmin when given. x holds the best point so
// far, w the second best, and v the previous w.
double brent(double ax, double bx, double cx, const std::function<double(double)>& f, double tol, double* xmin)
{
    // Fraction of the larger segment taken by a golden-section step.
    constexpr double golden = 0.381966;
    constexpr double tiny = 1.0e-10;
    double a = std::min(ax, cx);
    double b = std::max(ax, cx);
    double x = bx, w = bx, v = bx;
    double fx = f(x), fw = fx, fv = fx;
    double d = 0.0, e = 0.0;
    for (int iter = 0; iter < 100; ++iter) {
        const double m = 0.5 * (a + b);
        const double tol1 = tol + tiny; // tol is an absolute tolerance
        const double tol2 = 2.0 * tol1;
        // Stops once |x − m| ≤ 2·tol1 − (b − a)/2, which needs the bracket shrunk to at most
        // 4·tol1 around x.
        if (std::fabs(x - m) <= tol2 - 0.5 * (b - a)) {
            if (xmin)
                *xmin = x;
            return fx;
        }
        bool goldenStep = true;
        if (std::fabs(e) > tol1) {
            // Vertex of the parabola through x, w and v.
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0)
                p = -p;
            else
                q = -q;
            const double older = e;
            e = d;
            // A parabolic step is used only when it lands strictly inside (a, b) and moves less
            // than half the step before last. If it lands within tol2 of an end, it is replaced by
            // a tol1 step toward the midpoint.
            if (std::fabs(p) < std::fabs(0.5 * q * older) && p > q * (a - x) && p < q * (b - x)) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2)
                    d = m >= x ? tol1 : -tol1;
                goldenStep = false;
            }
        }
        if (goldenStep) {
            // A golden step goes into the larger of the two segments on either side of x.
            e = x >= m ? a - x : b - x;
            d = golden * e;
        }
        // Steps never go below tol1, so f is not evaluated twice at nearly the same point.
        const double u = std::fabs(d) >= tol1 ? x + d : x + (d >= 0 ? tol1 : -tol1);
        const double fu = f(u);
        // The bracket shrinks to the side of x where u lies; when u is no worse than x, it becomes
        // the best point and the old x and w move down to w and v.
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w; fv = fw;
            w = x; fw = fx;
            x = u; fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w; fv = fw;
                w = u; fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u; fv = fu;
            }
        }
    }
    // Reaching 100 iterations without meeting the tolerance is fatal.
    fatal("brent", "exceeded max iterations", "no return");
}

} // namespace icr

/*
 * Turns a caller's bitmap into a packed one-bit ink bitmap and turns ink bitmaps by quarter turns.
 * InkBitmap::Allocate sizes zeroed rows of width rounded up to whole bytes, guarded by
 * CheckedBlockSize. PrepareInk walks source rows at their padded stride and marks ink from bits or
 * from grey values against a threshold scaled to the depth. RotateQuarterBack maps the result of
 * RotateQuarter back to the original layout.
 */
#include "bitmap.h"

#include <algorithm>
#include <new>

namespace stavik {

// Zero means no block: non-positive sizes, or either factor or their product above kMaxBlockBytes.
std::size_t CheckedBlockSize(std::int64_t rows, std::int64_t bytesPerRow)
{
    if (rows <= 0 || bytesPerRow <= 0)
        return 0;
    const auto r = static_cast<std::uint64_t>(rows);
    const auto b = static_cast<std::uint64_t>(bytesPerRow);
    if (r > kMaxBlockBytes || b > kMaxBlockBytes || r * b > kMaxBlockBytes)
        return 0;
    return static_cast<std::size_t>(r * b);
}

bool InkBitmap::Allocate(int w, int h)
{
    // Width 13 gives 2 bytes per row.
    const std::int64_t rowBytes = (static_cast<std::int64_t>(w) + 7) / 8;
    const std::size_t size = CheckedBlockSize(h, rowBytes);
    if (size == 0)
        return false;
    // The fields change only on success, so a failed call leaves the previous size in place.
    try {
        bits.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    width = w;
    height = h;
    stride = static_cast<std::size_t>(rowBytes);
    return true;
}

std::int64_t PaddedRowBytes(const StavikBitmap& b)
{
    // 78 becomes 80.
    return (static_cast<std::int64_t>(b.bmWidthBytes) + 3) / 4 * 4;
}

namespace {

// Grey value of pixel x of a source row (x is within the row).
inline unsigned Grey(const std::uint8_t* row, int x, int bpp)
{
    switch (bpp) {
    case 4: {
        const std::uint8_t b = row[x >> 1];
        // An even x is the high nibble.
        return (x & 1) ? (b & 0x0Fu) : (b >> 4);
    }
    case 8:
        return row[x];
    case 16: {
        const std::uint8_t* p = row + 2 * x;
        // The mean of three 4-bit fields, so 0 to 15, matching maxGrey for 16 bits.
        return ((p[0] & 0x0Fu) + (p[0] >> 4) + (p[1] >> 4)) / 3;
    }
    case 24: {
        const std::uint8_t* p = row + 3 * x;
        return (static_cast<unsigned>(p[0]) + p[1] + p[2]) / 3;
    }
    case 32: {
        const std::uint8_t* p = row + 4 * x;
        return (static_cast<unsigned>(p[0]) + p[1] + p[2]) / 3;
    }
    default:
        return 0;
    }
}

} // namespace

int PrepareInk(const StavikBitmap& src, int photometric, unsigned greyThreshold, InkBitmap& out)
{
    if (!out.Allocate(src.bmWidth, src.bmHeight))
        return STAVIK_ERR_MEMORY;
    const std::int64_t rowBytes = PaddedRowBytes(src);
    const auto* bits = static_cast<const std::uint8_t*>(src.bmBits);
    const int bpp = src.bmBitsPixel;
    // A bitmap with no bits stays all blank and still counts as read.
    if (!bits || rowBytes <= 0)
        return 0;

    if (bpp == 1) {
        // Copies the shorter of the two row lengths; photometric 0 keeps bits as they are, others
        // invert them.
        const std::size_t n = std::min<std::size_t>(out.stride, static_cast<std::size_t>(rowBytes));
        const int tail = src.bmWidth % 8;
        for (int r = 0; r < out.height; ++r) {
            const std::uint8_t* s = bits + static_cast<std::size_t>(r) * static_cast<std::size_t>(rowBytes);
            std::uint8_t* d = out.Row(r);
            for (std::size_t k = 0; k < n; ++k)
                d[k] = photometric != 0 ? static_cast<std::uint8_t>(~s[k]) : s[k];
            // Clears padding bits past the width: width 13 gives tail 5, and 0xFF00 >> 5 as a byte
            // is 0xF8, keeping five bits.
            if (tail && n == out.stride)
                d[n - 1] &= static_cast<std::uint8_t>(0xFF00 >> tail);
        }
        return 0;
    }
    if (bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return 0; // a depth we do not know reads as a blank page

    const unsigned scale = (bpp == 4 || bpp == 16) ? 8u : 128u;
    // Scales the 0-255 threshold to the depth: 128 gives (8 * 128) >> 7 = 8 for 4 and 16 bits, 128
    // for deeper ones.
    const unsigned threshold = static_cast<std::uint16_t>(scale * greyThreshold) >> 7;
    const unsigned maxGrey = (bpp == 4 || bpp == 16) ? 15u : 255u;
    // Stops at the pixels the padded row holds: width 100 with 80-byte 8-bit rows reads 80.
    const int pixels = static_cast<int>(std::min<std::int64_t>(src.bmWidth, rowBytes * 8 / bpp));
    for (int r = 0; r < out.height; ++r) {
        const std::uint8_t* s = bits + static_cast<std::size_t>(r) * static_cast<std::size_t>(rowBytes);
        for (int x = 0; x < pixels; ++x) {
            const unsigned g = Grey(s, x, bpp);
            // Under photometric 0 grey is inverted into brightness; a pixel is ink when brightness
            // is at or below the threshold.
            const unsigned brightness = photometric == 0 ? maxGrey - std::min(g, maxGrey) : g;
            if (brightness <= threshold)
                out.SetInk(x, r);
        }
    }
    return 0;
}

namespace {

// Calls at(x, memoryRow) for every ink pixel of b, skipping blank bytes.
template <typename At>
void ForEachInk(const InkBitmap& b, At at)
{
    for (int r = 0; r < b.height; ++r) {
        const std::uint8_t* row = b.Row(r);
        for (std::size_t k = 0; k < b.stride; ++k) {
            const std::uint8_t byte = row[k];
            if (!byte)
                continue;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = static_cast<int>(k * 8) + bit;
                // x < width drops the padding bits of the last byte.
                if ((byte & (0x80 >> bit)) && x < b.width)
                    at(x, r);
            }
        }
    }
}

} // namespace

bool RotateQuarter(const InkBitmap& src, InkBitmap& out)
{
    // The result is h wide and w tall; ink at column x, row r moves to column h - 1 - r, row x.
    if (!out.Allocate(src.height, src.width))
        return false;
    ForEachInk(src, [&](int x, int r) { out.SetInk(src.height - 1 - r, x); });
    return true;
}

bool RotateQuarterBack(const InkBitmap& src, InkBitmap& out)
{
    // src memory row x is column x of the result; src column c is result row h - 1 - c.
    if (!out.Allocate(src.height, src.width))
        return false;
    // Undoes RotateQuarter: a pixel it put at column h - 1 - r, row x returns to row h - 1 - (h -
    // 1 - r) = r, column x.
    ForEachInk(src, [&](int c, int x) { out.SetInk(x, out.height - 1 - c); });
    return true;
}

} // namespace stavik

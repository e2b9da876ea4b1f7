// Prepared bitmaps: 1 bit per pixel, a set bit is ink, the first pixel of a
// row in the most significant bit of its first byte, memory rows bottom row
// first. Also the size check every allocation of pixels goes through, the
// reduction of the caller's or a page's bitmap to ink, and the quarter turn
// of the rotated pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stavik.h"

namespace stavik {

// Largest block of pixel memory the library asks for.
inline constexpr std::uint64_t kMaxBlockBytes = 256ull << 20;

// rows x bytesPerRow as a size, or 0 when either is not positive or the
// product exceeds kMaxBlockBytes: checked before any allocation.
std::size_t CheckedBlockSize(std::int64_t rows, std::int64_t bytesPerRow);

struct InkBitmap {
    int width = 0;
    int height = 0;
    std::size_t stride = 0; // ceil(width / 8)
    std::vector<std::uint8_t> bits;

    // Zero-filled; false when the size check fails or memory runs out.
    bool Allocate(int w, int h);
    std::uint8_t* Row(int memoryRow) { return bits.data() + static_cast<std::size_t>(memoryRow) * stride; }
    const std::uint8_t* Row(int memoryRow) const { return bits.data() + static_cast<std::size_t>(memoryRow) * stride; }
    bool Ink(int x, int memoryRow) const { return (Row(memoryRow)[x >> 3] >> (7 - (x & 7))) & 1; }
    void SetInk(int x, int memoryRow) { Row(memoryRow)[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7)); }
};

// Row length of a bitmap as the library reads it: bmWidthBytes rounded up to
// a multiple of 4.
std::int64_t PaddedRowBytes(const StavikBitmap& b);

// Reduces a bitmap of any supported depth to ink, reading only within each
// row of PaddedRowBytes and the given height. photometric as in TIFF: 0 is
// min-is-white (a set bit or a high grey value is dark), any other value
// means 0 is black; deeper pixels are ink when their brightness is at most
// the grey threshold (0-255 scale; 4- and 16-bit pixels use it / 16).
// Returns STAVIK_ERR_MEMORY (or 0 on success).
int PrepareInk(const StavikBitmap& source, int photometric, unsigned greyThreshold, InkBitmap& out);

// A quarter turn counter-clockwise: the page's top edge becomes the left edge.
// Result memory row x (from the bottom) is source column x, and a result
// pixel's column is the source row counted from the top. Width and height swap.
bool RotateQuarter(const InkBitmap& source, InkBitmap& out);
// The inverse of RotateQuarter.
bool RotateQuarterBack(const InkBitmap& source, InkBitmap& out);

} // namespace stavik

// Unpacking the packed-DIB kinds whose rows are not plain pixels: run-length
// rows (RLE8, RLE4) and 16- or 32-bit pixels read through colour masks (bit
// fields, or the 5-5-5 and 8-8-8 layouts of uncompressed 16 and 32 bits).
// The image library's readers and the DIB painter both unpack through here.
#pragma once

#include <cstddef>

#include "platform/globalmem.h"
#include "platform/win32types.h"

// Ended at the end-of-bitmap code, or the data ran out before it.
enum class RleResult { Ended, DataEnded };

// Decodes run-length rows (RLE8 at 8 bits, RLE4 at 4 bits) into height rows
// of width pixels at that depth: row 0, the first decoded (bottom) row,
// starts at rows, each further row stride bytes after the one before. Pixels
// beyond a row or the picture are dropped; pixels the codes skip keep their bytes.
RleResult DecodeDibRle(const BYTE* data, std::size_t length, int bits, long width, long height, BYTE* rows,
                       std::size_t stride) noexcept;

struct DibMasks {
    DWORD red = 0;
    DWORD green = 0;
    DWORD blue = 0;
};

// The masks of uncompressed pixels: 5-5-5 at 16 bits, 8-8-8 at 32.
DibMasks DefaultDibMasks(int bits) noexcept;

// Converts 16- or 32-bit pixels (rows padded to four bytes, as many whole
// rows as length holds, at most height) through the masks into 24-bit
// blue-green-red rows laid out as for DecodeDibRle. A channel narrower than
// 8 bits is widened so that its full scale stays full scale.
void UnpackDibBitFields(const BYTE* pixels, std::size_t length, int bits, DibMasks masks, long width, long height,
                        BYTE* rows, std::size_t stride) noexcept;

// True for a packed DIB of blockSize bytes that must be unpacked before it
// can be painted: run-length or bit-field rows, or 16-bit pixels.
bool DibNeedsUnpacking(const BITMAPINFOHEADER* h, std::size_t blockSize) noexcept;

// The largest unpacked picture UnpackDib makes.
constexpr std::size_t kMaxUnpackedDibBytes = std::size_t{512} << 20;

// A new uncompressed packed DIB (40-byte header, BI_RGB) with the picture of a
// block DibNeedsUnpacking takes: run-length pictures keep their depth and
// colour table, 16 and 32-bit ones become 24-bit; the row order and the
// resolution stay. Null when the block does not hold the picture its header
// promises (run-length data ending before the end-of-bitmap code included),
// for any other kind of block, and when out of memory.
HGLOBAL UnpackDib(HGLOBAL dib) noexcept;

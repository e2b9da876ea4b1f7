// Packed device-independent bitmaps: a BITMAPINFOHEADER, its colour table and
// the pixel rows (bottom row first, rows padded to four bytes) in one movable
// global memory block.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>

#include "platform/globalmem.h"
#include "platform/win32types.h"

LONG DibWidth(const BITMAPINFOHEADER* h) noexcept;
LONG DibHeight(const BITMAPINFOHEADER* h) noexcept;
// Bytes of the colour table: biClrUsed x 4, else 8, 64 or 1024 for 1, 4 or 8 bits, else 0.
WORD DibPaletteSize(const BITMAPINFOHEADER* h) noexcept;
// First byte of the pixel rows.
BYTE* DibBits(BITMAPINFOHEADER* h) noexcept;
const BYTE* DibBits(const BITMAPINFOHEADER* h) noexcept;

// Bytes of one padded row of width pixels at the given depth.
constexpr std::size_t DibRowBytes(long width, int bits) noexcept
{
    return ((static_cast<std::size_t>(bits) * static_cast<std::size_t>(width) + 31) / 32) * 4;
}

// Checks that an uncompressed packed DIB of blockSize bytes holds its whole
// header, colour table and every row its header promises (biSizeImage may be
// 0; a negative height, top-down rows, is accepted). False for compressed or
// bit-field images and for any header that would read past the block.
bool DibIsWellFormed(const BITMAPINFOHEADER* h, std::size_t blockSize) noexcept;

// A new block with the same bytes; null for a null handle or when out of memory.
HGLOBAL CopyGlobalHandle(HGLOBAL h) noexcept;

// Reads a .bmp whose packed DIB follows the 14-byte file header directly.
HGLOBAL ReadDibFile(std::istream& in);
// Writes the file header and the packed DIB; false when the handle is null or a write fails.
bool WriteDibFile(HGLOBAL h, std::ostream& out);
// Writes the packed DIB as a .bmp file. The target is replaced only when the
// whole file was written.
bool SaveDibToFile(HGLOBAL h, const std::filesystem::path& path);


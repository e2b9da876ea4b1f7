/*
 * Reads, checks, copies and writes packed DIBs held in movable global memory blocks. The header's
 * own biSize, the colour table length from colourCount and the padded row size from DibRowBytes
 * locate the pixel rows. DibIsWellFormed checks those offsets against the block size before a
 * caller reads any pixels. ReadDibFile and WriteDibFile convert between a block and a .bmp stream
 * by dropping or adding the 14-byte file header, and SaveDibToFile builds the whole file in memory
 * before writing it.
 */
#include "platform/dib.h"
#include "platform/safefile.h"

#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>


namespace {

// Entries in the colour table: a nonzero biClrUsed wins, otherwise the full table of a 1, 4 or
// 8-bit depth, and none for deeper images. A 4-bit header with biClrUsed 0 gives 16 entries, 64
// bytes.
DWORD colourCount(const BITMAPINFOHEADER* h) noexcept
{
    if (h->biClrUsed)
        return h->biClrUsed;
    switch (h->biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

} // namespace

LONG DibWidth(const BITMAPINFOHEADER* h) noexcept { return h->biWidth; }
LONG DibHeight(const BITMAPINFOHEADER* h) noexcept { return h->biHeight; }

WORD DibPaletteSize(const BITMAPINFOHEADER* h) noexcept
{
    return static_cast<WORD>(colourCount(h) * 4);
}

BYTE* DibBits(BITMAPINFOHEADER* h) noexcept
{
    // Skips the header by its own biSize rather than sizeof, so longer header versions work, then
    // four bytes per table entry. A 40-byte 8-bit header with no biClrUsed puts the rows at offset
    // 1064.
    return reinterpret_cast<BYTE*>(h) + h->biSize + static_cast<WORD>(colourCount(h) * 4);
}

const BYTE* DibBits(const BITMAPINFOHEADER* h) noexcept
{
    return reinterpret_cast<const BYTE*>(h) + h->biSize + static_cast<WORD>(colourCount(h) * 4);
}

bool DibIsWellFormed(const BITMAPINFOHEADER* h, std::size_t blockSize) noexcept
{
    if (!h || blockSize < sizeof(BITMAPINFOHEADER) || h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > blockSize)
        return false;
    if (h->biCompression != BI_RGB || h->biWidth <= 0 || h->biHeight == 0 || h->biHeight == INT32_MIN)
        return false;
    switch (h->biBitCount) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return false;
    }
    // No depth addresses more than 256 table entries; a larger table count
    // would not even fit the palette size the helpers give (a WORD).
    const std::size_t colours = colourCount(h);
    if (colours > (h->biBitCount <= 8 ? (1u << h->biBitCount) : 256u))
        return false;
    const std::size_t rows = static_cast<std::size_t>(h->biHeight < 0 ? -static_cast<long long>(h->biHeight) : h->biHeight);
    const std::size_t rowBytes = DibRowBytes(h->biWidth, h->biBitCount);
    const std::size_t offset = static_cast<std::size_t>(h->biSize) + colours * 4;
    if (offset > blockSize)
        return false;
    // Dividing instead of multiplying keeps rows x rowBytes from overflowing. A 10-pixel 24-bit
    // row takes 32 bytes, so a 40-byte header with no table needs 40 + 32 x rows bytes.
    if (rowBytes && rows > (blockSize - offset) / rowBytes)
        return false;
    return true;
}

HGLOBAL CopyGlobalHandle(HGLOBAL h) noexcept
{
    if (!h)
        return nullptr;
    const std::size_t size = GlobalSize(h);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!copy)
        return nullptr;
    GlobalLockGuard<> from(h);
    GlobalLockGuard<> to(copy);
    if (size)
        std::memcpy(to.get(), from.get(), size);
    return copy;
}

HGLOBAL ReadDibFile(std::istream& in)
{
    // The stream is measured by seeking to its end. A stream shorter than the 14-byte file header,
    // or one whose type field is not the .bmp signature, gives null.
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (!in || length < 14)
        return nullptr;
    BITMAPFILEHEADER fh;
    in.read(reinterpret_cast<char*>(&fh), sizeof fh);
    if (in.gcount() != 14 || fh.bfType != 0x4D42)
        return nullptr;
    // Everything after the file header is taken as the packed DIB, whatever bfOffBits says, and a
    // short read gives null.
    const auto bytes = static_cast<std::size_t>(length - 14);
    GlobalHandle h(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
    if (!h)
        return nullptr;
    {
        GlobalLockGuard<char> p(h.get());
        in.read(p.get(), static_cast<std::streamsize>(bytes));
        if (static_cast<std::size_t>(in.gcount()) != bytes)
            return nullptr;
    }
    return h.release();
}

bool WriteDibFile(HGLOBAL h, std::ostream& out)
{
    if (!h)
        return false;
    GlobalLockGuard<BITMAPINFOHEADER> hdr(h);
    if (!hdr || GlobalSize(h) < sizeof(BITMAPINFOHEADER))
        return false;
    DWORD imageSize;
    // Run-length images keep the header's biSizeImage. Uncompressed ones get it recomputed from
    // width, depth and row count, and the result is written back into the block's own header.
    if (hdr->biCompression == BI_RLE8 || hdr->biCompression == BI_RLE4) {
        imageSize = hdr->biSizeImage;
    } else {
        const long long rows = hdr->biHeight < 0 ? -static_cast<long long>(hdr->biHeight) : hdr->biHeight;
        imageSize = static_cast<DWORD>(DibRowBytes(hdr->biWidth, hdr->biBitCount) * static_cast<std::size_t>(rows));
        hdr->biSizeImage = imageSize;
    }
    const std::size_t packed = static_cast<std::size_t>(hdr->biSize) + DibPaletteSize(hdr.get()) + imageSize;
    if (packed > GlobalSize(h))
        return false; // the block does not hold what its header promises
    BITMAPFILEHEADER fh;
    fh.bfSize = static_cast<DWORD>(packed + 14);
    // A 40-byte 8-bit header with a 1024-byte table puts the pixels 1078 bytes into the file.
    fh.bfOffBits = 14 + hdr->biSize + DibPaletteSize(hdr.get());
    out.write(reinterpret_cast<const char*>(&fh), sizeof fh);
    out.write(reinterpret_cast<const char*>(hdr.get()), static_cast<std::streamsize>(packed));
    return static_cast<bool>(out);
}

bool SaveDibToFile(HGLOBAL h, const std::filesystem::path& path)
{
    std::ostringstream bytes;
    // Building the file in memory first means the target is never touched when the header check
    // fails.
    if (!h || !WriteDibFile(h, bytes))
        return false;
    const std::string data = bytes.str();
    return WriteFileReplacing(path, [&data](std::FILE* file) {
               return std::fwrite(data.data(), 1, data.size(), file) == data.size();
           }) == FileReplace::Done;
}

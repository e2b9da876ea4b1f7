/*
 * Turns run-length and mask-coded DIB pixels into plain rows. UnpackDib checks a locked block,
 * sizes and allocates a new DIB with a 40-byte header, then fills its rows with one of two
 * decoders. DecodeDibRle keeps the depth and writes indices through putNibbleOrByte.
 * UnpackDibBitFields reads each pixel through three Channel extractors into 24-bit blue-green-red.
 * Both decoders write rows at a stride the caller gives and keep their writes within width and
 * height, and UnpackDib uses their results along with its own checks to decide whether to return
 * the block.
 */
#include "platform/dibunpack.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/dib.h"

namespace {

// At 4 bits two pixels share a byte: an even x goes in the high nibble and an odd x in the low
// one, and the other nibble is kept. For example, x = 3 writes the low nibble of byte 1.
inline void putNibbleOrByte(BYTE* row, long x, int bits, int value) noexcept
{
    if (bits == 8) {
        row[x] = static_cast<BYTE>(value);
    } else if (x & 1) {
        row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0xF0) | (value & 0x0F));
    } else {
        row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0x0F) | ((value & 0x0F) << 4));
    }
}

// One colour channel of a mask, read out as 8 bits.
struct Channel {
    DWORD mask;
    int shift;
    int width;

    // shift is the position of the mask's lowest set bit and width the number of bits it sets. For
    // 0x03E0 both are 5.
    explicit Channel(DWORD m) noexcept : mask(m), shift(m ? std::countr_zero(m) : 0), width(std::popcount(m)) {}

    BYTE Of(DWORD v) const noexcept
    {
        if (!mask)
            return 0;
        const DWORD c = (v & mask) >> shift;
        // A channel of 8 bits or more keeps only its top 8 bits.
        if (width >= 8)
            return static_cast<BYTE>(c >> (width - 8));
        // widen by repeating the top bits, so full scale stays full scale
        DWORD out = c << (8 - width);
        // A 5-bit 31 becomes 248, then 248 | 7 = 255, while 16 becomes 128 | 4 = 132.
        for (int have = width; have < 8; have += width)
            out |= out >> have;
        return static_cast<BYTE>(out);
    }
};

bool isRunLength(const BITMAPINFOHEADER* h) noexcept
{
    // Each run-length code counts only at its own depth, so RLE8 at 4 bits is neither kind.
    return (h->biCompression == BI_RLE8 && h->biBitCount == 8) || (h->biCompression == BI_RLE4 && h->biBitCount == 4);
}

bool isMasked(const BITMAPINFOHEADER* h) noexcept
{
    // 32-bit BI_RGB is not masked here, which matches DibNeedsUnpacking's answer for it.
    return (h->biBitCount == 16 && (h->biCompression == BI_RGB || h->biCompression == BI_BITFIELDS)) ||
           (h->biBitCount == 32 && h->biCompression == BI_BITFIELDS);
}

} // namespace

RleResult DecodeDibRle(const BYTE* d, std::size_t n, int bits, long width, long height, BYTE* rows,
                       std::size_t stride) noexcept
{
    long row = 0;
    long x = 0;
    std::size_t i = 0;
    auto put = [&](int value) {
        if (row < height && x < width)
            putNibbleOrByte(rows + static_cast<std::size_t>(row) * stride, x, bits, value);
        ++x;
    };
    // Every pass consumes at least two bytes, so the loop always ends.
    while (i + 2 <= n) {
        const int count = d[i];
        const int code = d[i + 1];
        i += 2;
        // An encoded run repeats the code count times, and at 4 bits its two nibbles alternate,
        // high first. Pixels past the row's width end the run early.
        if (count) {
            for (int k = 0; k < count && x < width; ++k)
                put(bits == 8 ? code : ((k & 1) ? (code & 0x0F) : (code >> 4)));
            continue;
        }
        switch (code) {
        case 0: // end of line
            ++row;
            x = 0;
            break;
        case 1: // end of bitmap
            return RleResult::Ended;
        case 2: // delta
            // A delta whose two bytes are cut off by the end of the data stops decoding as
            // DataEnded.
            if (i + 2 > n)
                return RleResult::DataEnded;
            x += d[i];
            row += d[i + 1];
            i += 2;
            // Delta moves are clamped so that x and row never go past the picture.
            if (x > width)
                x = width;
            if (row > height)
                row = height;
            break;
        default: { // absolute run
            const std::size_t bytes = bits == 8 ? static_cast<std::size_t>(code) : (static_cast<std::size_t>(code) + 1) / 2;
            if (i + bytes > n)
                return RleResult::DataEnded;
            for (int k = 0; k < code; ++k)
                put(bits == 8 ? d[i + k] : ((k & 1) ? (d[i + k / 2] & 0x0F) : (d[i + k / 2] >> 4)));
            // Absolute data is padded to an even byte count: RLE4 with code 5 takes 3 bytes and
            // skips 4.
            i += bytes + (bytes & 1);
            break;
        }
        }
    }
    return RleResult::DataEnded;
}

DibMasks DefaultDibMasks(int bits) noexcept
{
    if (bits == 16)
        return DibMasks{0x7C00u, 0x03E0u, 0x001Fu};
    return DibMasks{0xFF0000u, 0xFF00u, 0xFFu};
}

void UnpackDibBitFields(const BYTE* pixels, std::size_t length, int bits, DibMasks masks, long width, long height,
                        BYTE* rows, std::size_t stride) noexcept
{
    if (!pixels || !rows || width <= 0 || height <= 0 || (bits != 16 && bits != 32))
        return;
    const Channel r(masks.red), g(masks.green), b(masks.blue);
    const std::size_t srcStride = DibRowBytes(width, bits);
    // Only whole source rows within length are converted. A 3-pixel 16-bit row is 8 bytes, so 20
    // bytes give two rows.
    const long count = static_cast<long>(std::min<std::size_t>(static_cast<std::size_t>(height), length / srcStride));
    for (long y = 0; y < count; ++y) {
        const BYTE* src = pixels + static_cast<std::size_t>(y) * srcStride;
        BYTE* dst = rows + static_cast<std::size_t>(y) * stride;
        for (long x = 0; x < width; ++x) {
            DWORD v;
            // Pixels are little-endian, 2 or 4 bytes each.
            if (bits == 16)
                v = DWORD{src[2 * x]} | (DWORD{src[2 * x + 1]} << 8);
            else
                v = DWORD{src[4 * x]} | (DWORD{src[4 * x + 1]} << 8) | (DWORD{src[4 * x + 2]} << 16) |
                    (DWORD{src[4 * x + 3]} << 24);
            dst[3 * x] = b.Of(v);
            dst[3 * x + 1] = g.Of(v);
            dst[3 * x + 2] = r.Of(v);
        }
    }
}

bool DibNeedsUnpacking(const BITMAPINFOHEADER* h, std::size_t blockSize) noexcept
{
    if (!h || blockSize < sizeof(BITMAPINFOHEADER) || h->biSize < sizeof(BITMAPINFOHEADER))
        return false;
    // 16-bit pixels count even when uncompressed. The header-size checks come first, so these
    // fields are read only from a block that holds a full header.
    return h->biCompression == BI_RLE8 || h->biCompression == BI_RLE4 || h->biCompression == BI_BITFIELDS ||
           h->biBitCount == 16;
}

HGLOBAL UnpackDib(HGLOBAL dib) noexcept
{
    const std::size_t size = GlobalSize(dib);
    GlobalLockGuard<BITMAPINFOHEADER> lock(dib);
    const BITMAPINFOHEADER* h = lock.get();
    if (!h || !DibNeedsUnpacking(h, size) || h->biSize > size)
        return nullptr;
    const bool runLength = isRunLength(h);
    if (!runLength && !isMasked(h))
        return nullptr;
    const long width = h->biWidth;
    const long long rows = h->biHeight < 0 ? -static_cast<long long>(h->biHeight) : h->biHeight;
    // Run-length rows are always stored bottom-up.
    if (width <= 0 || rows <= 0 || rows > INT32_MAX || (runLength && h->biHeight < 0))
        return nullptr;

    const int inBits = h->biBitCount;
    // Masked images need no table. A run-length image without biClrUsed gets the full table of its
    // depth, 16 or 256 entries.
    const std::size_t colours = h->biClrUsed ? h->biClrUsed : (runLength ? std::size_t{1} << inBits : 0);
    if (colours > 256 || (runLength && colours > (std::size_t{1} << inBits)))
        return nullptr;
    // Bit-field masks follow a 40-byte header and sit at the same place inside longer ones.
    const bool bitFields = h->biCompression == BI_BITFIELDS;
    const std::size_t maskBytes = bitFields && h->biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
    const std::size_t offset = h->biSize + maskBytes + colours * 4;
    if (offset > size)
        return nullptr;
    const BYTE* block = reinterpret_cast<const BYTE*>(h);
    const std::size_t available = size - offset;
    // Mask-coded images must hold every row. Run-length data is judged instead by whether it
    // reaches the end-of-bitmap code.
    if (!runLength && available / DibRowBytes(width, inBits) < static_cast<std::size_t>(rows))
        return nullptr;

    const int outBits = runLength ? inBits : 24;
    const std::size_t outColours = runLength ? colours : 0;
    const std::size_t stride = DibRowBytes(width, outBits);
    // The cap is tested by division so that stride x rows cannot overflow. For example, 1000 x
    // 1000 at 24 bits is 3000 x 1000 = 3,000,000 bytes, well inside it.
    if (stride > kMaxUnpackedDibBytes / static_cast<std::size_t>(rows))
        return nullptr;
    const std::size_t image = stride * static_cast<std::size_t>(rows);
    BITMAPINFOHEADER out;
    out.biWidth = h->biWidth;
    out.biHeight = h->biHeight;
    out.biBitCount = static_cast<WORD>(outBits);
    out.biCompression = BI_RGB;
    out.biSizeImage = static_cast<DWORD>(image);
    out.biXPelsPerMeter = h->biXPelsPerMeter;
    out.biYPelsPerMeter = h->biYPelsPerMeter;
    out.biClrUsed = static_cast<DWORD>(outColours);
    // The block is zeroed, so pixels that run-length codes skip end up as colour index 0.
    GlobalHandle result(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof out + outColours * 4 + image));
    if (!result)
        return nullptr;
    {
        GlobalLockGuard<BYTE> to(result.get());
        std::memcpy(to.get(), &out, sizeof out);
        if (outColours)
            std::memcpy(to.get() + sizeof out, block + h->biSize, outColours * 4);
        BYTE* outRows = to.get() + sizeof out + outColours * 4;
        if (runLength) {
            if (DecodeDibRle(block + offset, available, inBits, width, static_cast<long>(rows), outRows, stride) !=
                RleResult::Ended)
                return nullptr;
        } else {
            DibMasks masks = DefaultDibMasks(inBits);
            // Without bit fields, or in a block too short to hold them, the default 5-5-5 or 8-8-8
            // masks stay.
            if (bitFields && sizeof(BITMAPINFOHEADER) + 12 <= size)
                std::memcpy(&masks, block + sizeof(BITMAPINFOHEADER), 12);
            UnpackDibBitFields(block + offset, available, inBits, masks, width, static_cast<long>(rows), outRows,
                               stride);
        }
    }
    return result.release();
}

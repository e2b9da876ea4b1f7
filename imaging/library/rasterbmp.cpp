/*
 * Decodes BMP files and bare packed DIBs into a CRasterImage and writes images back out as BMP
 * files. Decode reads the optional file header, then ReadBitmapInfo turns a 12-byte core header, a
 * 40-byte header or a longer one into a single BITMAPINFOHEADER and hands back any bytes past the
 * first 40. Decode then checks the depth and compression, and checks that the palette and pixel
 * data the header promises fit in what is left of the stream, before Create allocates anything.
 * After that it reads the palette, seeks to the pixel offset and fills the rows by run-length
 * decoding, bit-field unpacking or a straight read. Encode writes a file header and then the
 * image's own header, palette and pixels as one block that ends at RowBits(0).
 */
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/library/rastercoders.h"
#include "platform/dib.h"
#include "platform/dibunpack.h"

namespace {

// Zero bytes counts as success, so callers can pass an empty palette or table without a special
// case.
bool ReadExact(CRasterStream& s, void* buffer, std::size_t bytes)
{
    return bytes == 0 || s.Read(buffer, 1, bytes) == bytes;
}

} // namespace

bool CRasterBMP::ReadBitmapInfo(CRasterStream& stream, BITMAPINFOHEADER& head, std::vector<BYTE>* extra)
{
    // This always reads 40 bytes. For a 12-byte core header that takes in 28 bytes of what follows
    // it, which is undone below.
    if (stream.Read(&head, 1, sizeof head) != sizeof head)
        return false;
    if (head.biSize == 12) {
        BITMAPCOREHEADER core;
        // The core header's fields lie in the first 12 of the 40 bytes just read, so they are
        // copied out before the record is cleared.
        std::memcpy(static_cast<void*>(&core), &head, sizeof core);
        head = BITMAPINFOHEADER{};
        head.biSize = 12;
        head.biWidth = core.bcWidth;
        head.biHeight = core.bcHeight;
        head.biPlanes = core.bcPlanes;
        head.biBitCount = core.bcBitCount;
        head.biCompression = BI_RGB;
        // 40 bytes read minus 12 of header is 28, so stepping back 28 leaves the stream just after
        // the core header, where its 3-byte palette entries begin.
        if (!stream.Seek(-28, SEEK_CUR))
            return false;
    } else if (head.biSize > 40) {
        // The later header versions (52, 56, 64, 108, 124 bytes) only add
        // masks, colour-space and profile fields after the first 40 bytes.
        const bool known = head.biSize == 52 || head.biSize == 56 || head.biSize == 64 || head.biSize == 108 ||
                           head.biSize == 124;
        if (!known) {
            // A header of unknown size is accepted only for an uncompressed image with positive
            // width, one plane and no palette count, and only when biSizeImage is exactly the row
            // bytes times the rows.
            if (head.biWidth <= 0 || head.biPlanes != 1 || head.biCompression != BI_RGB || head.biClrUsed != 0)
                return false;
            // A negative height marks a top-down image, so its magnitude is the row count.
            const unsigned long long rows =
                head.biHeight < 0 ? -static_cast<long long>(head.biHeight) : static_cast<long long>(head.biHeight);
            unsigned long long expected = 0;
            // A product that overflows is refused outright, so it cannot wrap round to a value
            // that happens to equal biSizeImage.
            if (__builtin_mul_overflow(static_cast<unsigned long long>(DibRowBytes(head.biWidth, head.biBitCount)),
                                       rows, &expected) ||
                head.biSizeImage != expected)
                return false;
        }
        // The bytes past 40 must fit in the rest of the stream before the vector is sized from
        // biSize, so a huge biSize cannot force a huge allocation.
        const long rest = stream.Size() - stream.Tell();
        const std::size_t more = head.biSize - 40;
        if (rest < 0 || more > static_cast<std::size_t>(rest))
            return false;
        std::vector<BYTE> bytes(more);
        if (!ReadExact(stream, bytes.data(), more))
            return false;
        if (extra)
            *extra = std::move(bytes);
    } else if (head.biSize != 40) {
        return false;
    }
    // A zero image size is filled in from the geometry so that later code can rely on it.
    if (head.biSizeImage == 0 && head.biWidth > 0)
        head.biSizeImage = static_cast<DWORD>(DibRowBytes(head.biWidth, head.biBitCount) *
                                              static_cast<std::size_t>(head.biHeight < 0 ? -static_cast<long long>(head.biHeight) : head.biHeight));
    // A zero palette count means a full table: 2, 16 or 256 entries for 1, 4 or 8 bits.
    if (head.biClrUsed == 0 && head.biBitCount <= 8)
        head.biClrUsed = 1u << head.biBitCount;
    return true;
}

bool CRasterBMP::Decode(CRasterStream& stream)
{
    // All offsets below are taken from start, so a BMP that begins partway into a stream decodes
    // the same way.
    const long start = stream.Tell();
    const long fileSize = stream.Size();
    if (start < 0 || fileSize < start) {
        SetLastError("Not a BMP");
        return false;
    }
    const std::size_t available = static_cast<std::size_t>(fileSize - start);

    BITMAPFILEHEADER fh;
    if (stream.Read(&fh, 1, sizeof fh) != sizeof fh) {
        SetLastError("Not a BMP");
        return false;
    }
    // 0x4D42 is the "BM" signature read little-endian; without it the stream is rewound and read
    // as a header-less DIB.
    if (fh.bfType != 0x4D42) {
        // A bare packed DIB: no file header.
        if (!stream.Seek(start, SEEK_SET)) {
            SetLastError("Not a BMP");
            return false;
        }
        // An offset of 0 tells the code below to take the pixels straight after the palette.
        fh = BITMAPFILEHEADER{};
        fh.bfOffBits = 0;
    }

    BITMAPINFOHEADER head;
    std::vector<BYTE> extra;
    if (!ReadBitmapInfo(stream, head, &extra)) {
        SetLastError("Error reading BMP info");
        return false;
    }
    const int bits = head.biBitCount;
    const DWORD comp = head.biCompression;
    const bool topDown = head.biHeight < 0;
    const long long height = topDown ? -static_cast<long long>(head.biHeight) : head.biHeight;
    const long width = head.biWidth;
    const bool depthOk = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    // A palette count above what the depth allows is refused, as is any count above 256 at every
    // depth; for example a 16-bit file with biClrUsed 300 fails here.
    if (!depthOk || width <= 0 || height <= 0 || height > 0x7FFFFFFF ||
        (bits <= 8 && head.biClrUsed > (1u << bits)) || head.biClrUsed > 256) {
        SetLastError("Error reading BMP info");
        return false;
    }
    if ((comp == BI_RLE8 || comp == BI_RLE4) && topDown) {
        // Run-length rows are always stored bottom-up.
        SetLastError("Error reading BMP info");
        return false;
    }
    if (bits <= 8) {
        // RLE8 is accepted only with 8 bits and RLE4 only with 4.
        const bool rle = (comp == BI_RLE8 && bits == 8) || (comp == BI_RLE4 && bits == 4);
        if (comp != BI_RGB && !rle) {
            SetLastError("compression type not supported");
            return false;
        }
    } else if (bits == 24 ? comp != BI_RGB : (comp != BI_RGB && comp != BI_BITFIELDS)) {
        SetLastError("unknown compression");
        return false;
    }

    // Bit-field masks: inside a long header, else right after a 40-byte one.
    DibMasks masks = DefaultDibMasks(bits);
    // The 12 bytes are the red, green and blue masks. A longer header already carried them in
    // extra; after a 40-byte header they are the next bytes of the stream.
    if ((bits == 16 || bits == 32) && comp == BI_BITFIELDS) {
        if (extra.size() >= 12)
            std::memcpy(&masks, extra.data(), 12);
        else if (!ReadExact(stream, &masks, 12)) {
            SetLastError("Error reading BMP info");
            return false;
        }
    }

    // Everything the header promises must lie inside the file.
    const std::size_t entrySize = head.biSize == 12 ? 3 : 4;
    // For example, 256 entries take 1024 bytes after a 40-byte header, and 768 bytes after a core
    // header.
    const std::size_t tableBytes = static_cast<std::size_t>(head.biClrUsed) * entrySize;
    const long here = stream.Tell();
    // here - start is the number of bytes consumed so far, including the masks just read.
    if (here < start || static_cast<std::size_t>(here - start) + tableBytes > available) {
        SetLastError("Error reading BMP info");
        return false;
    }
    const std::size_t tableEnd = static_cast<std::size_t>(here - start) + tableBytes;
    // An explicit offset from the file header wins; a bare DIB's pixels start where the palette
    // ends.
    const std::size_t pixelStart = fh.bfOffBits ? fh.bfOffBits : tableEnd;
    const bool compressed = comp == BI_RLE8 || comp == BI_RLE4;
    const std::size_t rowBytes = DibRowBytes(width, bits);
    const std::size_t rawBytes = rowBytes * static_cast<std::size_t>(height);
    // For uncompressed data, height rows of rowBytes must fit after pixelStart; dividing instead
    // of multiplying avoids overflow. Run-length data has no length known in advance, so only its
    // start is checked.
    if (pixelStart > available || (!compressed && (rowBytes == 0 || static_cast<std::size_t>(height) >
                                                                          (available - pixelStart) / rowBytes))) {
        SetLastError("Error reading BMP info");
        return false;
    }

    // An escape of -1 is a size query: the width and height go into the header and the call
    // returns false with its own message, without allocating.
    if (m_info.escape == -1) {
        m_head.biWidth = static_cast<LONG>(width);
        m_head.biHeight = static_cast<LONG>(height);
        SetLastError("output dimensions returned");
        return false;
    }
    if (!Create(width, static_cast<long>(height), bits, RASTER_FORMAT_BMP)) {
        // Create's allocation failure message is turned into the decoder's own wording.
        if (std::strstr(LastError(), "can't allocate"))
            SetLastError("Can't allocate memory");
        return false;
    }
    // The file's pixels per metre stay in the header; the DPI follows them.
    const LONG xppm = head.biXPelsPerMeter > 0 ? head.biXPelsPerMeter : 0;
    const LONG yppm = head.biYPelsPerMeter > 0 ? head.biYPelsPerMeter : 0;
    // There are 0.0254 metres to the inch, so 11811 pixels per metre gives 299.9994, which rounds
    // to 300 dpi.
    m_info.xDpi = static_cast<int>(std::floor(xppm * 0.0254 + 0.5));
    m_info.yDpi = static_cast<int>(std::floor(yppm * 0.0254 + 0.5));
    m_head.biXPelsPerMeter = xppm;
    m_head.biYPelsPerMeter = yppm;
    // The header is written again after the resolution changes, so the stored header carries it.
    WriteHeaderToBuffer();

    if (tableBytes) {
        std::vector<BYTE> table(tableBytes);
        if (!ReadExact(stream, table.data(), tableBytes)) {
            SetLastError("Error reading BMP info");
            Release();
            return false;
        }
        RGBQUAD* entries = PaletteEntries();
        // Only as many entries as both the file and the image's table hold are copied. The fourth
        // byte of a 4-byte entry is dropped and set to 0.
        const std::size_t n = std::min<std::size_t>(head.biClrUsed, ColoursUsed());
        for (std::size_t i = 0; entries && i < n; ++i)
            entries[i] = RGBQUAD{table[i * entrySize], table[i * entrySize + 1], table[i * entrySize + 2], 0};
    }
    // The seek happens only when there is a file header; a bare DIB is already positioned at the
    // end of its palette.
    if (fh.bfOffBits && !stream.Seek(start + static_cast<long>(fh.bfOffBits), SEEK_SET)) {
        SetLastError("Error reading BMP info");
        Release();
        return false;
    }

    bool ok = true;
    if (compressed) {
        // Everything left after pixelStart is read and may be shorter than asked. Only the Ended
        // result of the decoder counts as success.
        std::vector<BYTE> data(available - pixelStart);
        const std::size_t got = stream.Read(data.data(), 1, data.size());
        ok = DecodeDibRle(data.data(), got, bits, Width(), Height(), RowBits(0), RowStride()) == RleResult::Ended;
    } else if (bits == 16 || bits == 32) {
        // Bit-field pixels go through a scratch buffer and are then handed to UnpackBitFields
        // together with the masks.
        std::vector<BYTE> data(rawBytes);
        ok = ReadExact(stream, data.data(), rawBytes);
        if (ok)
            UnpackBitFields(data.data(), data.size(), masks.red, masks.green, masks.blue, bits);
    } else {
        // Exactly stride x height bytes, whatever biSizeImage says.
        ok = ReadExact(stream, m_info.pixels, rawBytes);
    }
    // Every failure after Create calls Release, so a partly filled image is not left behind.
    if (!ok) {
        SetLastError("Corrupted BMP file");
        Release();
        return false;
    }
    // Rows were read in the file's order, so a top-down file is flipped to match the order of a
    // bottom-up one.
    if (topDown)
        FlipRows();
    return true;
}

bool CRasterBMP::Encode(CRasterStream& stream)
{
    if (!CheckEncodable(&stream))
        return false;
    // The image size is set from the stride times the height before the header is written into the
    // buffer.
    m_head.biSizeImage = static_cast<DWORD>(static_cast<std::size_t>(m_info.rowStride) * Height());
    WriteHeaderToBuffer();
    BITMAPFILEHEADER fh;
    // bfSize is the packed header, palette and pixels plus the file header. bfOffBits points past
    // the file header, the info header and the palette.
    fh.bfSize = static_cast<DWORD>(PackedSize() + sizeof fh);
    fh.bfOffBits = static_cast<DWORD>(sizeof fh + m_head.biSize + PaletteBytes());
    // The header, palette and pixels lie in one run that ends at row 0, so they are written with a
    // single call.
    const BYTE* packed = RowBits(0) - m_head.biSize - PaletteBytes();
    if (stream.Write(&fh, 1, sizeof fh) != sizeof fh || stream.Write(packed, 1, PackedSize()) != PackedSize()) {
        SetLastError("Error writing BMP file");
        return false;
    }
    return true;
}

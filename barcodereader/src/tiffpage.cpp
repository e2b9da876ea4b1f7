/*
 * Reads TIFF documents for the barcode pipeline. LoadTiffPage turns the current directory into a
 * bitmap with its bottom row first, either kept at its 1, 4 or 8 grey bits or converted to 24-bit
 * blue-green-red, and ReadCurrentPage passes it to ReadBitmap. ReadTiff opens the file through
 * OpenTiffAtPage and reads either one page or every page in turn. When it reads every page, a
 * second handle on the same file walks the directories in step, so CopyTiffPage can copy each
 * page's raw strips or tiles into output files. Every open goes through OpenRegularTiff. Failures
 * are stored in the session's read.error as well as returned.
 */
#include "tiffpage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include "bitmap.h"
#include "pipeline.h"
#include "session.h"

namespace stavik {
namespace {

// Deleter for TiffHandle, so a handle is closed on every return path; a null handle is ignored.
struct TiffCloser {
    void operator()(TIFF* t) const noexcept
    {
        if (t)
            TIFFClose(t);
    }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

// Every TIFF the library reads is opened here. Only a regular file is read:
// a named pipe, a device or a socket is refused at once, as a file that
// cannot be opened, where opening it could wait for ever for a writer. The
// check is made on the descriptor that is then read, not on the name.
TIFF* OpenRegularTiff(const char* path)
{
    // O_NONBLOCK makes opening a named pipe return at once instead of waiting for a writer, so the
    // type check below can refuse it; O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    // The non-blocking flag was only needed for the open and is cleared before libtiff reads; if
    // F_GETFL fails the flag is left set.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    TIFF* tif = TIFFFdOpen(fd, path, "r");
    if (!tif)
        ::close(fd); // TIFFClose closes it once the handle exists
    return tif;
}

// The warning handler is process-wide in libtiff and nothing here restores it, so once removed
// every later libtiff call stays silent too.
void QuietWarnings(const Session& s)
{
    if (s.params.keepTiffWarnings == 0)
        TIFFSetWarningHandler(nullptr);
}

// Whether the linked libtiff decodes the page's compression (JPEG, the
// usual output of grey and colour scanners, among the others).
bool CompressionSupported(TIFF* tif)
{
    uint16_t c = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &c);
    return TIFFIsCODECConfigured(c) != 0;
}

// Copies a tiled page's rows, as TIFFReadScanline would give them, into
// bits (bottom row first, rowBytes apart). Tile columns start on whole
// bytes when tiles are a multiple of 8 pixels wide, as the standard's
// multiple of 16 is; libtiff also reads other widths, whose tiles are
// placed bit by bit. Stops at the first tile
// that fails to read, what it did not reach keeping its zeros, as the
// row-by-row reading stops at a damaged strip. Returns false when the tile
// buffer cannot be had or is larger than the library's largest block.
bool ReadTiles(TIFF* tif, uint32_t width, uint32_t height, std::size_t scanline, std::uint8_t* bits, std::size_t rowBytes)
{
    uint32_t tileWidth = 0, tileLength = 0;
    uint16_t bps = 1, samples = 1;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const tmsize_t tileSize = TIFFTileSize(tif);
    const tmsize_t tileRowSize = TIFFTileRowSize(tif);
    // Returning true lets LoadTiffPage go on with a page left all zeros.
    if (tileWidth == 0 || tileLength == 0 || tileSize <= 0 || tileRowSize <= 0)
        return true; // libtiff has refused the layout already: nothing to read
    // Checked before malloc so a tile size taken from the file cannot ask for more than the
    // library's block limit; false makes LoadTiffPage report STAVIK_ERR_MEMORY.
    if (static_cast<std::uint64_t>(tileSize) > kMaxBlockBytes)
        return false;
    std::unique_ptr<std::uint8_t, FreeDeleter> tile(static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(tileSize))));
    if (!tile)
        return false;
    const std::uint64_t bitsPixel = static_cast<std::uint64_t>(bps) * samples;
    const auto tileRow = static_cast<std::size_t>(tileRowSize);
    // Tile rows are visited top to bottom and the last may be short, e.g. a 100-row page with
    // 64-row tiles gives 64 rows and then 36.
    for (uint32_t y = 0; y < height; y += tileLength) {
        const uint32_t rows = std::min(tileLength, height - y);
        for (uint32_t x = 0; x < width; x += tileWidth) {
            // A read failure ends the whole copy, not just this tile, so everything from here on
            // keeps its zeros.
            if (TIFFReadTile(tif, tile.get(), x, y, 0, 0) < 0)
                return true;
            // firstBit is the tile's first pixel as a bit offset in a scanline; e.g. 1-bit pixels
            // in 16-wide tiles put the second tile at bit 16, byte 2.
            const std::uint64_t firstBit = x * bitsPixel;
            // A tile starting past the scanline holds only padding, so the rest of this tile row
            // is skipped.
            if (firstBit >= static_cast<std::uint64_t>(scanline) * 8)
                break;
            for (uint32_t r = 0; r < rows; ++r) {
                // Page row y + r goes to memory row height - 1 - (y + r), since the bitmap keeps
                // its bottom row first.
                std::uint8_t* to = bits + static_cast<std::size_t>(height - 1 - (y + r)) * rowBytes;
                const std::uint8_t* from = tile.get() + static_cast<std::size_t>(r) * tileRow;
                if (firstBit % 8 == 0) {
                    const auto at = static_cast<std::size_t>(firstBit / 8);
                    // Byte-aligned tiles are copied a row at a time, clipped at the scanline so
                    // the right-hand tile's padding is not copied.
                    std::memcpy(to + at, from, std::min(tileRow, scanline - at));
                    continue;
                }
                // A later tile's padding bits are overwritten here, as each is set.
                const std::uint64_t count = std::min<std::uint64_t>(std::uint64_t{tileWidth} * bitsPixel,
                                                                    std::uint64_t{scanline} * 8 - firstBit);
                for (std::uint64_t b = 0; b < count; ++b) {
                    const std::uint64_t at = firstBit + b;
                    const auto mask = static_cast<std::uint8_t>(0x80u >> (at % 8));
                    // Bits are taken most significant first from the tile row and set or cleared
                    // one by one at their target, so unaligned tiles need no byte shifting.
                    if ((from[b / 8] >> (7 - b % 8)) & 1)
                        to[at / 8] |= mask;
                    else
                        to[at / 8] &= static_cast<std::uint8_t>(~mask);
                }
            }
        }
    }
    return true;
}

} // namespace

int LoadTiffPage(Session& s, TIFF* tif, TiffPage& page)
{
    QuietWarnings(s);
    DebugLog& log = s.log;
    uint32_t height = 0, width = 0;
    uint16_t bps = 1, planar = PLANARCONFIG_CONTIG, photometric = 0;
    float resolution = 0;
    // Absent tags leave height and width at 0, which the size check below rejects.
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    if (!TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps))
        bps = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar);
    // A missing, zero, negative, NaN or infinite X resolution falls back to 300, so page.dpi is
    // always positive and finite.
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &resolution) || !(resolution > 0) || !std::isfinite(resolution))
        resolution = 300.0f;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    log.Printf("TIF File attributes:\n");
    log.Printf("Length = %u\n", height);
    log.Printf("Width = %u\n", width);
    log.Printf("PlanarConfig = %d\n", planar);
    log.Printf("Resolution = %f\n", static_cast<double>(resolution));
    log.Printf("Photometric = %d\n", photometric);

    // dpi and photometric are stored before the checks below, so a page refused later still
    // carries them.
    page.dpi = resolution;
    page.photometric = static_cast<short>(photometric);
    if (planar != PLANARCONFIG_CONTIG)
        return s.read.error = STAVIK_ERR_LAYOUT;
    if (!CompressionSupported(tif))
        return s.read.error = STAVIK_ERR_OPEN;
    // Width is held to a quarter of INT32_MAX so the four-byte RGBA rows of the colour path stay
    // within 32-bit sizes.
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(std::numeric_limits<int32_t>::max() / 4) ||
        height > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        return s.read.error = STAVIK_ERR_MEMORY;

    // Grey pages of 1, 4 or 8 bits and one sample are kept as they are;
    // every other page (colour, palette, grey of another depth or with an
    // alpha sample) becomes blue-green-red through libtiff's RGBA reader.
    uint16_t samples = 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // A 1-bit min-is-white page (photometric 0, one sample) stays 1-bit; an RGB page (photometric
    // 2), a palette page (3), 16-bit grey and grey with an alpha sample all become 24-bit.
    const bool colour = photometric > 1 || samples != 1 || (bps != 1 && bps != 4 && bps != 8);
    const int bitsPixel = colour ? 24 : bps;
    // Such a grey page's values are brightness now, whatever its photometric.
    if (colour && photometric <= 1)
        page.photometric = PHOTOMETRIC_MINISBLACK;
    const tmsize_t scanline = TIFFScanlineSize(tif);
    log.Printf("TIFFSCanLineSize = %ld\n", static_cast<long>(scanline));
    // Rows are padded to a multiple of 4 bytes: a colour page 101 pixels wide needs 303 bytes and
    // gets 304; a 1-bit page 100 pixels wide has a 13-byte scanline and gets 16.
    const std::int64_t rowBytes = ((colour ? static_cast<std::int64_t>(width) * 3 : static_cast<std::int64_t>(scanline)) + 3) / 4 * 4;
    // A zero from CheckedBlockSize is taken as a size that cannot be allocated; rowBytes must also
    // fit the header's 32-bit bmWidthBytes.
    const std::size_t size = CheckedBlockSize(height, rowBytes);
    if (size == 0 || rowBytes > std::numeric_limits<int32_t>::max())
        return s.read.error = STAVIK_ERR_MEMORY;
    // calloc zero-fills the block, so any row or tile not read afterwards stays zero.
    page.bits.reset(static_cast<std::uint8_t*>(std::calloc(size, 1)));
    if (!page.bits)
        return s.read.error = STAVIK_ERR_MEMORY;
    std::uint8_t* bits = page.bits.get();

    if (colour) {
        const std::size_t rasterSize = CheckedBlockSize(height, static_cast<std::int64_t>(width) * 4);
        if (rasterSize == 0)
            return s.read.error = STAVIK_ERR_MEMORY;
        std::unique_ptr<uint32_t, FreeDeleter> raster(static_cast<uint32_t*>(std::calloc(rasterSize / 4, 4)));
        if (!raster)
            return s.read.error = STAVIK_ERR_MEMORY;
        // The call's result is not checked; with the raster zero-filled, a failed decode leaves
        // those pixels zero. libtiff puts the image's bottom row first in this raster, matching
        // the bitmap, so rows are copied in order here while the scanline path below flips them.
        TIFFReadRGBAImage(tif, width, height, raster.get(), 0);
        for (uint32_t r = 0; r < height; ++r) {
            const uint32_t* from = raster.get() + static_cast<std::size_t>(r) * width;
            std::uint8_t* to = bits + static_cast<std::size_t>(r) * static_cast<std::size_t>(rowBytes);
            for (uint32_t x = 0; x < width; ++x) {
                // Each pixel is stored blue, green, red in that order.
                to[3 * x] = static_cast<std::uint8_t>(TIFFGetB(from[x]));
                to[3 * x + 1] = static_cast<std::uint8_t>(TIFFGetG(from[x]));
                to[3 * x + 2] = static_cast<std::uint8_t>(TIFFGetR(from[x]));
            }
        }
    } else if (scanline > 0 && TIFFIsTiled(tif)) {
        if (!ReadTiles(tif, width, height, static_cast<std::size_t>(scanline), bits, static_cast<std::size_t>(rowBytes)))
            return s.read.error = STAVIK_ERR_MEMORY;
    } else if (scanline > 0) {
        std::unique_ptr<std::uint8_t, FreeDeleter> line(static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(scanline))));
        if (!line)
            return s.read.error = STAVIK_ERR_MEMORY;
        for (uint32_t r = 0; r < height; ++r) {
            // Rows are read in increasing order, which libtiff's scanline access to compressed
            // strips needs; the first failing row ends reading.
            if (TIFFReadScanline(tif, line.get(), r, 0) < 0)
                break; // the rows left keep paper
            // Row r from the top goes to memory row height - 1 - r, e.g. the first scanline of a
            // 100-row page lands in memory row 99.
            std::memcpy(bits + static_cast<std::size_t>(height - 1 - r) * static_cast<std::size_t>(rowBytes), line.get(),
                        static_cast<std::size_t>(scanline));
        }
    }

    // bmBits points into page.bits, so the bitmap is only usable while page lives.
    page.bitmap.bmType = 0;
    page.bitmap.bmWidth = static_cast<int32_t>(width);
    page.bitmap.bmHeight = static_cast<int32_t>(height);
    page.bitmap.bmWidthBytes = static_cast<int32_t>(rowBytes);
    page.bitmap.bmPlanes = 1;
    page.bitmap.bmBitsPixel = static_cast<uint16_t>(bitsPixel);
    page.bitmap.bmBits = bits;
    return 0;
}

namespace {

// The page's bits are freed when page leaves scope after ReadBitmap returns, so ReadBitmap must
// not keep bmBits.
int ReadCurrentPage(Session& s, TIFF* tif)
{
    s.log.Printf("_SVReadBarCodeFromTiff: Call _SVLoadTifImage\n");
    TiffPage page;
    const int loaded = LoadTiffPage(s, tif, page);
    if (loaded != 0)
        return loaded;
    s.log.Printf("_SVReadBarCodeFromTiff: Call _SVReadBarCodeFromBitmap\n");
    const int result = ReadBitmap(s, page.bitmap, page.dpi, page.photometric);
    s.log.Printf("_SVReadBarCodeFromTiff: Call _SVFreeBitmap\n");
    s.log.Printf("_SVReadBarCodeFromTiff: Call free\n");
    s.log.Printf("_SVReadBarCodeFromTiff: End\n");
    return result;
}

// True only when both names resolve to the same file; an error, or an output name that does not
// exist yet, gives false.
bool SameFile(const char* a, const std::string& b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

} // namespace

TIFF* OpenTiffAtPage(Session& s, const char* path, int page)
{
    QuietWarnings(s);
    TIFF* tif = OpenRegularTiff(path);
    if (!tif)
        return nullptr;
    // A directory that fails partway leaves the handle on a half-read page:
    // the page before it is then the last one.
    for (int k = 1; k < page && !TIFFLastDirectory(tif); ++k) {
        if (!TIFFReadDirectory(tif)) {
            // At step k the handle was on directory k - 1 (from 0) before the failed read; e.g.
            // page 5 with a failure at k = 3 leaves it on directory 2, the third page.
            TIFFSetDirectory(tif, static_cast<tdir_t>(k - 1));
            break;
        }
    }
    return tif;
}

int ReadTiff(Session& s, const char* path)
{
    s.log.Printf("SVReadBarCodeFromTiff: Start: %s\n", path);
    s.log.Printf("SVReadBarCodeFromTiff: Call _sv_init_results\n");
    // Results are cleared before the file is opened, so a failed open leaves empty tables.
    InitResults(s);
    // 0 selects every page; a positive value reads that page, and a negative one the first page
    // with pageIndex 0.
    const int onePage = s.params.page;
    TiffHandle tif(OpenTiffAtPage(s, path, onePage));
    if (!tif)
        return s.read.error = STAVIK_ERR_OPEN;

    if (onePage != 0) {
        s.read.pageIndex = onePage > 0 ? onePage - 1 : 0;
        s.log.Printf("SVReadBarCodeFromTiff A: Call _SVReadBarCodeFromTiffPage for page %d\n", onePage);
        return ReadCurrentPage(s, tif.get());
    }

    const std::string pattern(s.params.pattern.data());
    // Output files are written only when the pattern is usable; otherwise copy stays null and the
    // loop only reads.
    const bool splitting = IsOutputPatternUsable(pattern.c_str());
    // A second handle walks the same directories as tif, so copying raw data never moves the
    // handle being decoded.
    TiffHandle copy(splitting ? OpenRegularTiff(path) : nullptr);
    TiffHandle output;
    int previous = 0;
    int fileNumber = 0;
    int result = 0;
    for (int index = 0;; ++index) {
        s.read.pageIndex = index;
        s.log.Printf("SVReadBarCodeFromTiff B: Call _SVReadBarCodeFromTiffPage for page %d\n", index + 1);
        result = ReadCurrentPage(s, tif.get());
        // A negative result ends the document at once; the output file and both handles close
        // through their deleters.
        if (result < 0)
            return result;
        if (copy) {
            // A new file starts each time the result differs from the previous page's, and
            // previous starts at 0: results 0, 2, 2, 0 write nothing for page 1, pages 2 and 3 to
            // file 1, and page 4 to file 2.
            if (result != previous) {
                // The previous output is closed, and so written out, before the next name is
                // opened.
                output.reset();
                ++fileNumber;
                const std::string name = FormatOutputName(pattern.c_str(), fileNumber);
                // A name that is the document being read would destroy it.
                if (!name.empty() && !SameFile(path, name))
                    output.reset(TIFFOpen(name.c_str(), "w"));
            }
            if (output) {
                CopyTiffPage(copy.get(), output.get());
                TIFFWriteDirectory(output.get());
            }
            // copy advances whether or not a page was written, so it stays on the same page as
            // tif.
            TIFFReadDirectory(copy.get());
        }
        previous = result;
        if (!TIFFReadDirectory(tif.get()))
            break;
    }
    return result;
}

bool CopyTiffPage(TIFF* src, TIFF* dst)
{
    uint32_t u32 = 0;
    uint16_t u16 = 0, u16b = 0;
    float f = 0;
    char* text = nullptr;
    // The helpers share one variable per type and copy a tag only when src has it, so absent tags
    // stay unset on dst.
    auto copy32 = [&](ttag_t tag) {
        if (TIFFGetField(src, tag, &u32))
            TIFFSetField(dst, tag, u32);
    };
    auto copy16 = [&](ttag_t tag) {
        if (TIFFGetField(src, tag, &u16))
            TIFFSetField(dst, tag, u16);
    };
    auto copyFloat = [&](ttag_t tag) {
        if (TIFFGetField(src, tag, &f))
            TIFFSetField(dst, tag, static_cast<double>(f));
    };
    auto copyText = [&](ttag_t tag) {
        if (TIFFGetField(src, tag, &text) && text)
            TIFFSetField(dst, tag, text);
    };
    copy32(TIFFTAG_SUBFILETYPE);
    copy32(TIFFTAG_TILEWIDTH);
    copy32(TIFFTAG_TILELENGTH);
    copy32(TIFFTAG_IMAGEWIDTH);
    copy32(TIFFTAG_IMAGELENGTH);
    copy16(TIFFTAG_BITSPERSAMPLE);
    copy16(TIFFTAG_COMPRESSION);
    copy16(TIFFTAG_PREDICTOR);
    copy16(TIFFTAG_PHOTOMETRIC);
    copy16(TIFFTAG_THRESHHOLDING);
    copy16(TIFFTAG_FILLORDER);
    copy16(TIFFTAG_ORIENTATION);
    copy16(TIFFTAG_SAMPLESPERPIXEL);
    copy16(TIFFTAG_MINSAMPLEVALUE);
    copy16(TIFFTAG_MAXSAMPLEVALUE);
    copyFloat(TIFFTAG_XRESOLUTION);
    copyFloat(TIFFTAG_YRESOLUTION);
    copy32(TIFFTAG_GROUP3OPTIONS);
    copy32(TIFFTAG_GROUP4OPTIONS);
    copy16(TIFFTAG_RESOLUTIONUNIT);
    copy16(TIFFTAG_PLANARCONFIG);
    copy32(TIFFTAG_ROWSPERSTRIP);
    copyFloat(TIFFTAG_XPOSITION);
    copyFloat(TIFFTAG_YPOSITION);
    copy32(TIFFTAG_IMAGEDEPTH);
    copy32(TIFFTAG_TILEDEPTH);
    copy16(TIFFTAG_SAMPLEFORMAT);
    {
        // Extra samples are passed as a count and an array, the colour map as three channel
        // arrays, the form libtiff returns them in.
        uint16_t count = 0;
        uint16_t* values = nullptr;
        if (TIFFGetField(src, TIFFTAG_EXTRASAMPLES, &count, &values))
            TIFFSetField(dst, TIFFTAG_EXTRASAMPLES, count, values);
    }
    {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(src, TIFFTAG_COLORMAP, &red, &green, &blue))
            TIFFSetField(dst, TIFFTAG_COLORMAP, red, green, blue);
    }
    if (TIFFGetField(src, TIFFTAG_PAGENUMBER, &u16, &u16b))
        TIFFSetField(dst, TIFFTAG_PAGENUMBER, u16, u16b);
    copyText(TIFFTAG_ARTIST);
    copyText(TIFFTAG_IMAGEDESCRIPTION);
    copyText(TIFFTAG_MAKE);
    copyText(TIFFTAG_MODEL);
    copyText(TIFFTAG_SOFTWARE);
    copyText(TIFFTAG_DATETIME);
    copyText(TIFFTAG_HOSTCOMPUTER);
    copyText(TIFFTAG_PAGENAME);
    copyText(TIFFTAG_DOCUMENTNAME);
    // A JPEG page's raw strips also need the tables they share and, in
    // colour, the layout of their YCbCr samples; without them the copy
    // cannot be decoded.
    if (TIFFGetField(src, TIFFTAG_COMPRESSION, &u16) && u16 == COMPRESSION_JPEG) {
        uint32_t count = 0;
        void* tables = nullptr;
        if (TIFFGetField(src, TIFFTAG_JPEGTABLES, &count, &tables) && tables)
            TIFFSetField(dst, TIFFTAG_JPEGTABLES, count, tables);
    }
    if (TIFFGetField(src, TIFFTAG_YCBCRSUBSAMPLING, &u16, &u16b))
        TIFFSetField(dst, TIFFTAG_YCBCRSUBSAMPLING, u16, u16b);
    copy16(TIFFTAG_YCBCRPOSITIONING);
    for (ttag_t tag : {TIFFTAG_YCBCRCOEFFICIENTS, TIFFTAG_REFERENCEBLACKWHITE}) {
        float* values = nullptr;
        if (TIFFGetField(src, tag, &values) && values)
            TIFFSetField(dst, tag, values);
    }

    const bool tiled = TIFFIsTiled(src);
    uint64_t* counts = nullptr;
    // Without byte counts no raw data can be copied, and the copy fails after the tags have been
    // set.
    if (!TIFFGetField(src, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) || !counts)
        return false;
    const uint32_t pieces = tiled ? TIFFNumberOfTiles(src) : TIFFNumberOfStrips(src);
    std::vector<std::uint8_t> buffer;
    try {
        // The buffer starts at the decoded strip or tile size, at least 1 byte, and grows to any
        // larger raw piece; a piece over kMaxBlockBytes fails the copy instead.
        buffer.resize(static_cast<std::size_t>(std::max<tmsize_t>(tiled ? TIFFTileSize(src) : TIFFStripSize(src), 1)));
        for (uint32_t k = 0; k < pieces; ++k) {
            if (counts[k] > kMaxBlockBytes)
                return false;
            if (counts[k] > buffer.size())
                buffer.resize(static_cast<std::size_t>(counts[k]));
            // The bytes keep their compression, which is why the compression, predictor and JPEG
            // tags above must be copied for dst to decode them.
            const tmsize_t n = static_cast<tmsize_t>(counts[k]);
            if (tiled) {
                if (TIFFReadRawTile(src, k, buffer.data(), n) < 0 || TIFFWriteRawTile(dst, k, buffer.data(), n) < 0)
                    return false;
            } else {
                if (TIFFReadRawStrip(src, k, buffer.data(), n) < 0 || TIFFWriteRawStrip(dst, k, buffer.data(), n) < 0)
                    return false;
            }
        }
    } catch (const std::bad_alloc&) {
        // A failed resize makes the copy fail instead of letting std::bad_alloc leave the
        // function.
        return false;
    }
    return true;
}

int CountTiffPages(const char* path)
{
    TiffHandle tif(OpenRegularTiff(path));
    if (!tif)
        return 0;
    // Opening reads the first directory, so counting starts at 1; the count stops at 32767 so it
    // fits a short.
    int count = 1;
    while (TIFFReadDirectory(tif.get()) && count < std::numeric_limits<short>::max())
        ++count;
    return count;
}

} // namespace stavik

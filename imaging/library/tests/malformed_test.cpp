// Broken and lying files: every one fails with the library's error text and
// leaves the image empty; run under AddressSanitizer and UBSan it must never
// read or write out of bounds.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <tiffio.h>
#include <zlib.h>

#include "imaging/library/rasterimage.h"
#include "imaging/library/tests/childcost.h"
#include "imaging/library/tests/testsupport.h"

using namespace imagetest;

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& b, std::size_t at, unsigned v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint32_t Get32(const Bytes& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

void Put32Be(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * (3 - i)));
}

// A BMP file: 14-byte file header, 40-byte info header, colour table, data.
Bytes Bmp(long w, long h, int bits, unsigned compression, const Bytes& data)
{
    const std::size_t colours = bits <= 8 ? (std::size_t{1} << bits) : 0;
    Bytes b(14 + 40 + colours * 4, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<std::uint32_t>(b.size() + data.size()));
    Put32(b, 10, static_cast<std::uint32_t>(b.size()));
    Put32(b, 14, 40);
    Put32(b, 18, static_cast<std::uint32_t>(w));
    Put32(b, 22, static_cast<std::uint32_t>(h));
    Put16(b, 26, 1);
    Put16(b, 28, static_cast<unsigned>(bits));
    Put32(b, 30, compression);
    Put32(b, 34, static_cast<std::uint32_t>(data.size()));
    for (std::size_t i = 0; i < colours; ++i)
        b[54 + 4 * i] = b[55 + 4 * i] = b[56 + 4 * i] = static_cast<unsigned char>(i * 255 / (colours - 1));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes OneBitBmp() { return Bmp(16, 4, 1, 0, Bytes(16, 0x5A)); }

Bytes Encoded(int type, int bits)
{
    CRasterImage image(24, 16, bits);
    image.MakeGreyPalette();
    for (long y = 0; y < 16; ++y)
        for (long x = 0; x < 24; ++x)
            image.StorePixelColor(x, y, RGBQUAD{static_cast<BYTE>(x * 10), static_cast<BYTE>(y * 15), 90, 0});
    std::FILE* f = std::tmpfile();
    image.Encode(f, type);
    std::fflush(f);
    Bytes out(static_cast<std::size_t>(std::ftell(f)));
    std::rewind(f);
    const std::size_t got = std::fread(out.data(), 1, out.size(), f);
    out.resize(got);
    std::fclose(f);
    return out;
}

Bytes Cut(Bytes b, std::size_t keep)
{
    b.resize(std::min(keep, b.size()));
    return b;
}

// A PNG with its IHDR width and height replaced (CRC made right again).
Bytes PngWithSize(std::uint32_t w, std::uint32_t h)
{
    Bytes b = Encoded(RASTER_FORMAT_PNG, 8);
    Put32Be(b, 16, w);
    Put32Be(b, 20, h);
    Put32Be(b, 29, static_cast<std::uint32_t>(crc32(0, b.data() + 12, 17)));
    return b;
}

// A progressive 16 x 16 grey JPEG whose frame header claims w x h pixels: a
// few hundred bytes that make libjpeg buffer the whole picture's coefficients.
Bytes ProgressiveJpegClaiming(unsigned w, unsigned h)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = 16;
    c.image_height = 16;
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    unsigned char row[16];
    for (int x = 0; x < 16; ++x)
        row[x] = static_cast<unsigned char>(x * 16);
    for (int y = 0; y < 16; ++y) {
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    Bytes b(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&c);
    for (std::size_t i = 2; i + 8 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xC2) { // start of a progressive frame
            b[i + 5] = static_cast<unsigned char>(h >> 8);
            b[i + 6] = static_cast<unsigned char>(h);
            b[i + 7] = static_cast<unsigned char>(w >> 8);
            b[i + 8] = static_cast<unsigned char>(w);
            break;
        }
    return b;
}

// An 82-byte PNG: a 1 x 1 grey header, then a text chunk that claims 2 GB and
// holds a few bytes before the file ends.
Bytes PngWithTextClaiming2Gb()
{
    Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const Bytes header{0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0};
    b.insert(b.end(), header.begin(), header.end());
    b.resize(b.size() + 4);
    Put32Be(b, b.size() - 4, static_cast<std::uint32_t>(crc32(0, header.data() + 4, 17)));
    const Bytes text{0x7F, 0xFF, 0xFF, 0xFF, 't', 'E', 'X', 't', 'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    b.insert(b.end(), text.begin(), text.end());
    b.resize(82, 'x');
    return b;
}

// A start marker, an EXIF block whose one directory holds n EXIF
// sub-directory pointers all naming that directory itself, and the end
// marker: no picture at all.
Bytes JpegWithSelfPointingExif(unsigned n)
{
    Bytes tiff{'I', 'I', 42, 0, 8, 0, 0, 0, static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8)};
    for (unsigned i = 0; i < n; ++i)
        tiff.insert(tiff.end(), {0x69, 0x87, 4, 0, 1, 0, 0, 0, 8, 0, 0, 0});
    tiff.insert(tiff.end(), {0, 0, 0, 0});
    Bytes b{0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    b.insert(b.end(), tiff.begin(), tiff.end());
    b[4] = static_cast<unsigned char>((b.size() - 4) >> 8);
    b[5] = static_cast<unsigned char>(b.size() - 4);
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// The bytes of an uncompressed little-endian TIFF written by libtiff: an
// 8-bit grey page of width x height, its pixels written by write.
Bytes GreyTiff(std::uint32_t width, std::uint32_t height, const std::function<void(TIFF*)>& write)
{
    ScratchDir dir;
    const std::string path = (dir / "p.tif").string();
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    write(t);
    TIFFClose(t);
    return ReadBytes(path);
}

// 40 x 30 in one strip.
Bytes PlainTiff()
{
    return GreyTiff(40, 30, [](TIFF* t) {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 30u);
        std::vector<unsigned char> line(40, 0x33);
        for (uint32_t r = 0; r < 30; ++r)
            TIFFWriteScanline(t, line.data(), r, 0);
    });
}

// Offset of the value of tag in the first directory of a little-endian TIFF.
std::size_t TiffTagValue(const Bytes& b, unsigned tag)
{
    const std::size_t dir = b[4] | (b[5] << 8) | (b[6] << 16) | (std::size_t{b[7]} << 24);
    const unsigned n = b[dir] | (b[dir + 1] << 8);
    for (unsigned i = 0; i < n; ++i) {
        const std::size_t e = dir + 2 + 12 * i;
        if (static_cast<unsigned>(b[e] | (b[e + 1] << 8)) == tag)
            return e + 8;
    }
    return 0;
}

// Sets one strip's entry of a strip table (offsets or byte counts, SHORT or
// LONG, held in the entry or elsewhere) in the first directory.
Bytes WithStripEntry(Bytes b, unsigned tag, unsigned strip, std::uint32_t value)
{
    const std::size_t at = TiffTagValue(b, tag);
    const bool shortValues = b[at - 6] == 3;
    const std::size_t size = shortValues ? 2 : 4;
    const std::size_t table = Get32(b, at - 4) * size > 4 ? Get32(b, at) : at;
    if (shortValues)
        Put16(b, table + 2 * strip, value);
    else
        Put32(b, table + 4 * strip, value);
    return b;
}

// A 64 x 64 page in eight compressed strips of eight rows, each strip with a
// dark mark in a column of its own: 1-bit min-is-white, or 8-bit RGB.
Bytes StripedTiff(bool colour, uint16_t compression)
{
    ScratchDir dir;
    const std::string path = (dir / "s.tif").string();
    TIFF* t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 64u);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 64u);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, colour ? 8 : 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, colour ? 3 : 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8u);
    std::vector<unsigned char> line(static_cast<std::size_t>(TIFFScanlineSize(t)));
    for (uint32_t r = 0; r < 64; ++r) {
        const uint32_t x = r / 8 * 8;
        if (colour) {
            std::fill(line.begin(), line.end(), 255);
            std::fill_n(line.begin() + 3 * x, 3, 0);
        } else {
            std::fill(line.begin(), line.end(), 0);
            line[x / 8] = 0x80;
        }
        TIFFWriteScanline(t, line.data(), r, 0);
    }
    TIFFClose(t);
    return ReadBytes(path);
}

Bytes TiffWithTag(unsigned tag, std::uint32_t value)
{
    Bytes b = PlainTiff();
    const std::size_t at = TiffTagValue(b, tag);
    if (at)
        Put32(b, at, value);
    return b;
}

// A 16 x 16 grey page in one tile whose length the header then claims to be
// tileLength rows.
Bytes TiledTiffClaiming(std::uint32_t tileLength)
{
    Bytes b = GreyTiff(16, 16, [](TIFF* t) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16u);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16u);
        std::vector<unsigned char> tile(256, 0x33);
        TIFFWriteTile(t, tile.data(), 0, 0, 0, 0);
    });
    const std::size_t at = TiffTagValue(b, TIFFTAG_TILELENGTH);
    b[at - 6] = 4; // a LONG, whatever type the writer chose
    b[at - 5] = 0;
    Put32(b, at, tileLength);
    return b;
}

// A CIE L*a*b* page of width x height whose pixels carry samples bytes each
// (three colour samples and the rest extra), in one Deflate strip of 16 bytes
// that holds nothing.
Bytes LabTiffWithSamples(std::uint32_t width, std::uint32_t height, unsigned samples)
{
    constexpr unsigned kEntries = 11;
    constexpr std::size_t kDirectory = 8;
    const std::size_t bitsAt = kDirectory + 2 + 12 * kEntries + 4;
    const std::size_t extraAt = bitsAt + 2 * samples;
    const std::size_t stripAt = extraAt + 2 * (samples - 3);
    Bytes b(stripAt + 16, 0);
    b[0] = b[1] = 'I';
    b[2] = 42;
    b[4] = kDirectory;
    Put16(b, kDirectory, kEntries);
    std::size_t at = kDirectory + 2;
    auto entry = [&](unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
        Put16(b, at, tag);
        Put16(b, at + 2, type);
        Put32(b, at + 4, count);
        Put32(b, at + 8, value);
        at += 12;
    };
    constexpr unsigned kShort = 3, kLong = 4;
    entry(TIFFTAG_IMAGEWIDTH, kLong, 1, width);
    entry(TIFFTAG_IMAGELENGTH, kLong, 1, height);
    entry(TIFFTAG_BITSPERSAMPLE, kShort, samples, static_cast<std::uint32_t>(bitsAt));
    entry(TIFFTAG_COMPRESSION, kShort, 1, COMPRESSION_ADOBE_DEFLATE);
    entry(TIFFTAG_PHOTOMETRIC, kShort, 1, PHOTOMETRIC_CIELAB);
    entry(TIFFTAG_STRIPOFFSETS, kLong, 1, static_cast<std::uint32_t>(stripAt));
    entry(TIFFTAG_SAMPLESPERPIXEL, kShort, 1, samples);
    entry(TIFFTAG_ROWSPERSTRIP, kLong, 1, height);
    entry(TIFFTAG_STRIPBYTECOUNTS, kLong, 1, 16);
    entry(TIFFTAG_PLANARCONFIG, kShort, 1, PLANARCONFIG_CONTIG);
    entry(TIFFTAG_EXTRASAMPLES, kShort, samples - 3, static_cast<std::uint32_t>(extraAt));
    for (unsigned i = 0; i < samples; ++i)
        Put16(b, bitsAt + 2 * i, 8);
    b[stripAt] = 0x78;
    b[stripAt + 1] = 0x9C;
    return b;
}

struct Broken {
    const char* name;
    std::function<Bytes()> make;
    int type;
    const char* error; // null: the codec library's own text, whatever it is
};

const Broken kBroken[] = {
    // BMP
    {"bmp_empty", [] { return Bytes{}; }, RASTER_FORMAT_BMP, "Not a BMP"},
    {"bmp_only_file_header", [] { return Cut(OneBitBmp(), 20); }, RASTER_FORMAT_BMP, "Error reading BMP info"},
    {"bmp_rows_cut", [] { return Cut(OneBitBmp(), OneBitBmp().size() - 5); }, RASTER_FORMAT_BMP, "Error reading BMP info"},
    {"bmp_zero_height", [] { Bytes b = OneBitBmp(); Put32(b, 22, 0); return b; }, RASTER_FORMAT_BMP, "Error reading BMP info"},
    {"bmp_negative_width", [] { Bytes b = OneBitBmp(); Put32(b, 18, 0xFFFFFFF0u); return b; }, RASTER_FORMAT_BMP,
     "Error reading BMP info"},
    {"bmp_many_colours", [] { Bytes b = OneBitBmp(); Put32(b, 46, 100000); return b; }, RASTER_FORMAT_BMP,
     "Error reading BMP info"},
    {"bmp_table_past_end", [] { Bytes b = Bmp(4, 1, 8, 0, Bytes(4, 0)); return Cut(b, 300); }, RASTER_FORMAT_BMP,
     "Error reading BMP info"},
    {"bmp_offset_past_end", [] { Bytes b = OneBitBmp(); Put32(b, 10, 0x10000000); return b; }, RASTER_FORMAT_BMP,
     "Error reading BMP info"},
    {"bmp_header_size_huge", [] { Bytes b = OneBitBmp(); Put32(b, 14, 0x7FFFFFF0); return b; }, RASTER_FORMAT_BMP,
     "Error reading BMP info"},
    {"bmp_odd_depth", [] { Bytes b = OneBitBmp(); Put16(b, 28, 7); return b; }, RASTER_FORMAT_BMP, "Error reading BMP info"},
    {"bmp_unknown_compression", [] { return Bmp(4, 4, 8, 5, Bytes(16, 0)); }, RASTER_FORMAT_BMP,
     "compression type not supported"},
    {"bmp_rle_on_24_bits", [] { return Bmp(4, 4, 24, 1, Bytes(48, 0)); }, RASTER_FORMAT_BMP, "unknown compression"},
    {"bmp_rle8_without_end", [] { return Bmp(8, 8, 8, 1, Bytes{4, 9, 0, 0, 4, 9, 0, 0}); }, RASTER_FORMAT_BMP,
     "Corrupted BMP file"},
    {"bmp_rle8_absolute_past_data", [] { return Bmp(8, 8, 8, 1, Bytes{0, 200, 1, 2, 3}); }, RASTER_FORMAT_BMP,
     "Corrupted BMP file"},
    {"bmp_rle4_without_end", [] { return Bmp(8, 8, 4, 2, Bytes{6, 0x12, 0, 0, 0, 2, 3, 3}); }, RASTER_FORMAT_BMP,
     "Corrupted BMP file"},
    {"bmp_rle_top_down", [] { Bytes b = Bmp(8, 8, 8, 1, Bytes{0, 1}); Put32(b, 22, static_cast<std::uint32_t>(-8)); return b; },
     RASTER_FORMAT_BMP, "Error reading BMP info"},
    {"bmp_rle_zero_bytes", [] { return Bmp(8, 8, 8, 1, Bytes{}); }, RASTER_FORMAT_BMP, "Corrupted BMP file"},
    // JPEG
    {"jpeg_header_only", [] { return Cut(Encoded(RASTER_FORMAT_JPG, 24), 120); }, RASTER_FORMAT_JPG, nullptr},
    {"jpeg_cut_in_scan", [] { Bytes b = Encoded(RASTER_FORMAT_JPG, 24); return Cut(b, b.size() - 40); },
     RASTER_FORMAT_JPG, "Premature end of JPEG file"},
    {"jpeg_soi_only", [] { return Bytes{0xFF, 0xD8}; }, RASTER_FORMAT_JPG, nullptr},
    // PNG
    {"png_cut_in_data", [] { Bytes b = Encoded(RASTER_FORMAT_PNG, 24); return Cut(b, b.size() - 30); },
     RASTER_FORMAT_PNG, nullptr},
    {"png_signature_only", [] { return Cut(Encoded(RASTER_FORMAT_PNG, 8), 8); }, RASTER_FORMAT_PNG, "Read Error"},
    {"png_bad_crc", [] { Bytes b = Encoded(RASTER_FORMAT_PNG, 8); b[20] ^= 1; return b; }, RASTER_FORMAT_PNG, nullptr},
    // TIFF
    {"tiff_header_only", [] { return Cut(PlainTiff(), 8); }, RASTER_FORMAT_TIF,
     "Error encountered while opening TIFF file"},
    {"tiff_directory_past_end", [] { Bytes b = PlainTiff(); Put32(b, 4, 0x7FFFFFF0); return b; }, RASTER_FORMAT_TIF,
     "Error encountered while opening TIFF file"},
    {"tiff_strip_cut", [] { Bytes b = PlainTiff(); Put32(b, TiffTagValue(b, TIFFTAG_STRIPOFFSETS), static_cast<std::uint32_t>(b.size() - 100)); return b; },
     RASTER_FORMAT_TIF, "Corrupted TIFF file!"},
    {"tiff_zero_width", [] { return TiffWithTag(TIFFTAG_IMAGEWIDTH, 0); }, RASTER_FORMAT_TIF, nullptr},
    // A colour strip whose data lies past the end, and a JPEG or fax strip cut
    // short (which libtiff only warns of): no page opens with rows missing.
    {"tiff_rgb_strip_past_end",
     [] { return WithStripEntry(StripedTiff(true, COMPRESSION_LZW), TIFFTAG_STRIPOFFSETS, 4, 0x7FFFFF00); },
     RASTER_FORMAT_TIF, "Corrupted TIFF file!"},
    {"tiff_rgb_jpeg_strip_cut_short",
     [] { return WithStripEntry(StripedTiff(true, COMPRESSION_JPEG), TIFFTAG_STRIPBYTECOUNTS, 4, 40); },
     RASTER_FORMAT_TIF, "Corrupted TIFF file!"},
    {"tiff_group4_strip_cut_short",
     [] { return WithStripEntry(StripedTiff(false, COMPRESSION_CCITTFAX4), TIFFTAG_STRIPBYTECOUNTS, 4, 2); },
     RASTER_FORMAT_TIF, "Corrupted TIFF file!"},
    // nothing at all
    {"garbage", [] { Bytes b(3000); for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(i * 131 + 7); return b; },
     RASTER_FORMAT_UNKNOWN, "Decode: Unknown or wrong format"},
};

// Files that claim far more than they hold: each is refused right after its
// header, before the codec allocates for the picture it claims or spends its
// time on what the header describes.
const Broken kClaims[] = {
    {"bmp_huge_size", [] { Bytes b = OneBitBmp(); Put32(b, 18, 0x40000000); Put32(b, 22, 0x40000000); return b; },
     RASTER_FORMAT_BMP, "Error reading BMP info"},
    {"bmp_huge_width_24", [] { Bytes b = Bmp(4, 4, 24, 0, Bytes(48, 1)); Put32(b, 18, 0x7FFFFFFF); return b; },
     RASTER_FORMAT_BMP, "Error reading BMP info"},
    {"jpeg_huge_frame",
     [] {
         Bytes b = Encoded(RASTER_FORMAT_JPG, 24);
         for (std::size_t i = 2; i + 8 < b.size(); ++i)
             if (b[i] == 0xFF && b[i + 1] == 0xC0) {
                 b[i + 5] = b[i + 7] = 0xFF; // 65280+ rows and columns
                 b[i + 6] = b[i + 8] = 0x00;
                 break;
             }
         return b;
     },
     RASTER_FORMAT_JPG, "RASTER_MAX_MEMORY exceeded"},
    {"png_width_past_limit", [] { return PngWithSize(0x7FFFFF00u, 16); }, RASTER_FORMAT_PNG, nullptr},
    {"png_too_big_for_memory", [] { return PngWithSize(900000, 900000); }, RASTER_FORMAT_PNG,
     "RASTER_MAX_MEMORY exceeded"},
    {"tiff_huge_width", [] { return TiffWithTag(TIFFTAG_IMAGEWIDTH, 0x40000000u); }, RASTER_FORMAT_TIF, nullptr},
    {"jpeg_progressive_claims_65000_square", [] { return ProgressiveJpegClaiming(65000, 65000); }, RASTER_FORMAT_JPG,
     RASTER_TOO_LARGE},
    // The picture itself would fit; libjpeg's coefficient buffers would not.
    {"jpeg_progressive_coefficients_past_limit", [] { return ProgressiveJpegClaiming(20000, 20000); },
     RASTER_FORMAT_JPG, RASTER_TOO_LARGE},
    {"png_text_chunk_claims_2gb", [] { return PngWithTextClaiming2Gb(); }, RASTER_FORMAT_PNG, "Read Error"},
    {"tiff_tile_length_claims_2pow28", [] { return TiledTiffClaiming(1u << 28); }, RASTER_FORMAT_TIF,
     RASTER_TOO_LARGE},
    // A 3 MB picture whose rows the file spreads over a thousand samples a pixel.
    {"tiff_lab_many_samples", [] { return LabTiffWithSamples(1024, 1024, 1000); }, RASTER_FORMAT_TIF,
     RASTER_TOO_LARGE},
    // Each sub-directory pointer would read the directory again, level under level.
    {"jpeg_exif_directory_points_at_itself", [] { return JpegWithSelfPointingExif(80); }, RASTER_FORMAT_JPG, nullptr},
};

void PrintTo(const Broken& b, std::ostream* os) { *os << b.name; }
std::string CaseName(const ::testing::TestParamInfo<Broken>& info) { return info.param.name; }

class Malformed : public ::testing::TestWithParam<Broken> {};

TEST_P(Malformed, FailsWithTheLibrarysTextAndLeavesNoImage)
{
    const Broken& c = GetParam();
    ScratchDir dir;
    const auto path = dir / "broken";
    WriteBytes(path, c.make());

    CRasterImage image;
    EXPECT_FALSE(image.LoadFromFile(path, c.type));
    EXPECT_FALSE(image.IsValid());
    if (c.error)
        EXPECT_STREQ(image.LastError(), c.error);
    else
        EXPECT_STRNE(image.LastError(), "");

    CRasterImage detected;
    EXPECT_FALSE(detected.LoadFromFile(path, RASTER_FORMAT_UNKNOWN));
    EXPECT_STREQ(detected.LastError(), "Decode: Unknown or wrong format");

    // A failed decode leaves the image it was asked to fill as it was.
    CRasterImage kept(3, 2, 8);
    kept.FillBits(9);
    EXPECT_FALSE(kept.LoadFromFile(path, c.type));
    ASSERT_TRUE(kept.IsValid());
    EXPECT_EQ(kept.Width(), 3);
    EXPECT_EQ(kept.RowBits(1)[2], 9);
}

INSTANTIATE_TEST_SUITE_P(Files, Malformed, ::testing::ValuesIn(kBroken), CaseName);
INSTANTIATE_TEST_SUITE_P(Claims, Malformed, ::testing::ValuesIn(kClaims), CaseName);

// The refusal costs next to nothing: in a child process held to a few seconds
// of CPU time, the load (with detection after the named format fails) ends by
// itself with the expected text and never holds more than a few megabytes.
class ClaimedSize : public ::testing::TestWithParam<Broken> {};

TEST_P(ClaimedSize, IsRefusedBeforeTheCodecAllocatesForIt)
{
    const Broken& c = GetParam();
    ScratchDir dir;
    const auto path = dir / "claims";
    WriteBytes(path, c.make());
    constexpr std::size_t kBudget = std::size_t{32} << 20;
    const ChildCost cost = RunInChild(
        [&] {
            CRasterImage image;
            return image.LoadFromFile(path, c.type) ? std::string("decoded") : std::string(image.LastError());
        },
        20, kBudget);
    ASSERT_TRUE(cost.finished) << "ended by signal " << cost.signal << " (" << strsignal(cost.signal) << ")";
    if (c.error) {
        EXPECT_EQ(cost.text, c.error);
    } else {
        EXPECT_NE(cost.text, "decoded");
    }
    if (cost.heapMeasured) {
        EXPECT_LT(cost.peakHeap, kBudget);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ClaimedSize, ::testing::ValuesIn(kClaims), CaseName);

TEST(MalformedSurvivable, LyingSizesRunawayRunsAndDirectoryLoopsStillDecode)
{
    ScratchDir dir;
    {
        // The next-directory link points back at the first one: one page.
        Bytes b = PlainTiff();
        const std::size_t at = b[4] | (b[5] << 8) | (b[6] << 16) | (std::size_t{b[7]} << 24);
        const unsigned n = b[at] | (b[at + 1] << 8);
        Put32(b, at + 2 + 12 * n, static_cast<std::uint32_t>(at));
        WriteBytes(dir / "loop.tif", b);
        CRasterImage page(dir / "loop.tif", RASTER_FORMAT_TIF);
        ASSERT_TRUE(page.IsValid()) << page.LastError();
        EXPECT_EQ(page.FrameCount(), 1);
        EXPECT_EQ(page.PixelIndexAt(5, 5), 0x33);
    }
    {
        // A tag libtiff does not know only draws a warning as the directory is read.
        Bytes b = GreyTiff(40, 30, [](TIFF* t) {
            TIFFSetField(t, TIFFTAG_SOFTWARE, "scanner");
            std::vector<unsigned char> line(40, 0x33);
            for (uint32_t r = 0; r < 30; ++r)
                TIFFWriteScanline(t, line.data(), r, 0);
        });
        const std::size_t software = TiffTagValue(b, TIFFTAG_SOFTWARE);
        ASSERT_NE(software, 0u);
        Put16(b, software - 8, 65000); // still the last tag, so the directory stays in order
        WriteBytes(dir / "unknown.tif", b);
        CRasterImage page(dir / "unknown.tif", RASTER_FORMAT_TIF);
        ASSERT_TRUE(page.IsValid()) << page.LastError();
        EXPECT_EQ(page.PixelIndexAt(39, 29), 0x33);
    }
    for (std::uint32_t count : {10u, 0xFFFFFFF0u}) {
        // A lying byte count of a single uncompressed strip is recomputed by libtiff.
        WriteBytes(dir / "count.tif", TiffWithTag(TIFFTAG_STRIPBYTECOUNTS, count));
        CRasterImage page(dir / "count.tif", RASTER_FORMAT_TIF);
        ASSERT_TRUE(page.IsValid()) << page.LastError();
        EXPECT_EQ(page.PixelIndexAt(39, 29), 0x33);
    }
    // biSizeImage says far more, or far less, than the rows: exactly stride x height is read.
    for (std::uint32_t lie : {0u, 3u, 0x7FFFFFFFu}) {
        Bytes b = OneBitBmp();
        Put32(b, 34, lie);
        WriteBytes(dir / "lie.bmp", b);
        CRasterImage image(dir / "lie.bmp", RASTER_FORMAT_BMP);
        ASSERT_TRUE(image.IsValid()) << lie << " " << image.LastError();
        EXPECT_EQ(image.RowBits(3)[0], 0x5A);
    }
    // Runs longer than a row, deltas past the image and end-of-line past the
    // last row are cut at the image; the end code ends the picture.
    const Bytes rle{255, 7, 0, 2, 250, 250, 200, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    WriteBytes(dir / "runs.bmp", Bmp(8, 4, 8, 1, rle));
    CRasterImage image(dir / "runs.bmp", RASTER_FORMAT_BMP);
    ASSERT_TRUE(image.IsValid()) << image.LastError();
    for (long x = 0; x < 8; ++x)
        EXPECT_EQ(image.PixelIndexAt(x, 0), 7);
    EXPECT_EQ(image.PixelIndexAt(0, 1), 0);
}

TEST(MalformedSurvivable, JpegWithoutItsEndMarkerLoadsWhole)
{
    ScratchDir dir;
    CRasterImage picture(64, 48, 24);
    for (long y = 0; y < 48; ++y)
        for (long x = 0; x < 64; ++x)
            picture.StorePixelColor(x, y, RGBQUAD{static_cast<BYTE>(x * 4), static_cast<BYTE>(y * 5), 100, 0});
    picture.SetHorzDpi(300);
    picture.SetVertDpi(300);
    ASSERT_TRUE(picture.SaveToFile(dir / "full.jpg", RASTER_FORMAT_JPG)) << picture.LastError();
    const Bytes full = ReadBytes(dir / "full.jpg");
    ASSERT_EQ(full[full.size() - 2], 0xFF);
    ASSERT_EQ(full[full.size() - 1], JPEG_EOI);
    WriteBytes(dir / "open.jpg", Cut(full, full.size() - 2));

    CRasterImage whole(dir / "full.jpg", RASTER_FORMAT_JPG);
    CRasterImage open(dir / "open.jpg", RASTER_FORMAT_JPG);
    ASSERT_TRUE(whole.IsValid()) << whole.LastError();
    ASSERT_TRUE(open.IsValid()) << open.LastError();
    EXPECT_EQ(open.Width(), 64);
    EXPECT_EQ(open.Height(), 48);
    EXPECT_EQ(open.XDpi(), 300);
    EXPECT_EQ(open.YDpi(), 300);
    for (long y = 0; y < 48; ++y)
        ASSERT_EQ(std::memcmp(open.RowBits(y), whole.RowBits(y), 64 * 3), 0) << "row " << y;

    // A few bytes more gone, the last rows lack their data.
    WriteBytes(dir / "cut.jpg", Cut(full, full.size() - 6));
    CRasterImage cut(dir / "cut.jpg", RASTER_FORMAT_JPG);
    EXPECT_FALSE(cut.IsValid());
    EXPECT_STREQ(cut.LastError(), "Premature end of JPEG file");
}

TEST(BmpLayouts, TopDownRowsAndMissingResolution)
{
    ScratchDir dir;
    // Two rows of 8-bit pixels stored top row first; no pixels per metre.
    Bytes b = Bmp(4, 2, 8, 0, Bytes{1, 1, 1, 1, 2, 2, 2, 2});
    Put32(b, 22, static_cast<std::uint32_t>(-2));
    WriteBytes(dir / "top.bmp", b);
    CRasterImage image(dir / "top.bmp", RASTER_FORMAT_BMP);
    ASSERT_TRUE(image.IsValid()) << image.LastError();
    EXPECT_EQ(image.Height(), 2);
    EXPECT_EQ(image.PixelIndexAt(0, 1), 1); // the first stored row is the top row
    EXPECT_EQ(image.PixelIndexAt(0, 0), 2);
    EXPECT_EQ(image.XDpi(), 0);
    EXPECT_EQ(image.Header().biXPelsPerMeter, 0);
}

} // namespace

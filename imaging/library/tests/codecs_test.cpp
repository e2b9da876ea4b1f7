// The coders checked against ImageMagick and libtiff-tools: pixels, resolution,
// page counts and the files we write. Fixtures are made at test time.
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include "imaging/library/rastercoders.h"
#include "imaging/library/rasterimage.h"
#include "imaging/library/tests/testsupport.h"

using namespace imagetest;

namespace {

// A small picture with odd width (row padding), colour, edges and flat areas.
const char* kSource = "-size 37x23 gradient:red-blue -fill lime -draw 'circle 18,11 24,15' "
                      "-fill black -draw 'rectangle 2,2 8,6' -fill white -draw 'rectangle 28,14 34,20' -alpha off -depth 8";

// Describes one fixture that ImageMagick makes: the shared source picture converted with options
// into output. The loader must then read it with the pixels, size, depth and resolution that
// ImageMagick itself reports.
struct MagickCase {
    const char* name;
    const char* output;   // file name, with an ImageMagick format prefix when needed
    const char* options;  // applied to the source picture
    // The format constant passed to LoadFromFile. FormatType must report it afterwards, also when
    // the loader is given RASTER_FORMAT_UNKNOWN and has to find the format itself.
    int type;
    // This need not be the file's own depth. A 2-bit grey PNG is expected at 4, 16-bit RGB at 24
    // and 16-bit grey at 8, both with tolerance 1.
    int bits;             // expected depth after our decode, 0 = not checked
    // Largest allowed difference in any channel against ImageMagick's pixels. It is nonzero only
    // for lossy or reduced storage, such as RGB565 BMP (4), TIFF JPEG (2) or CMYK JPEG (1).
    int tolerance;        // per channel
    // When nonzero, XDpi must equal this. The per-centimetre cases expect the inch figure: 118 per
    // cm is 299.72 per inch, expected as 300, and 150 per cm is exactly 381.
    int dpi;              // expected resolution, 0 = as identify says
};

// Each name becomes part of a test name, so names must be unique and made only of letters, digits
// and underscores.
const MagickCase kMagickCases[] = {
    {"bmp1", "BMP3:p1.bmp", "-monochrome -density 300 -units PixelsPerInch", RASTER_FORMAT_BMP, 1, 0, 300},
    {"bmp4", "BMP3:p4.bmp", "-colors 12 -type Palette -depth 4", RASTER_FORMAT_BMP, 0, 0, 0},
    {"bmp8rle", "BMP3:p8.bmp", "-colors 60 -type Palette -compress RLE", RASTER_FORMAT_BMP, 8, 0, 0},
    {"bmp24", "BMP3:p24.bmp", "-type TrueColor -density 200 -units PixelsPerInch", RASTER_FORMAT_BMP, 24, 0, 200},
    {"bmpv5", "BMP:pv5.bmp", "-type TrueColor", RASTER_FORMAT_BMP, 24, 0, 0},
    {"bmp565", "BMP:p565.bmp", "-define bmp:subtype=RGB565", RASTER_FORMAT_BMP, 24, 4, 0},
    {"jpgrgb", "q.jpg", "-quality 90 -density 300 -units PixelsPerInch", RASTER_FORMAT_JPG, 24, 0, 300},
    {"jpggrey", "g.jpg", "-colorspace Gray -density 200 -units PixelsPerInch", RASTER_FORMAT_JPG, 8, 0, 200},
    {"jpgcm", "c.jpg", "-density 118 -units PixelsPerCentimeter", RASTER_FORMAT_JPG, 24, 0, 300},
    {"jpgcmyk", "k.jpg", "-colorspace CMYK -quality 95", RASTER_FORMAT_JPG, 24, 1, 0},
    {"jpgprogressive", "pr.jpg", "-interlace Plane", RASTER_FORMAT_JPG, 24, 0, 0},
    {"png1", "m.png", "-monochrome -density 300 -units PixelsPerInch", RASTER_FORMAT_PNG, 1, 0, 300},
    {"png2", "PNG:g2.png", "-colorspace Gray -define png:bit-depth=2 -define png:color-type=0", RASTER_FORMAT_PNG, 4, 0, 0},
    {"png8pal", "PNG8:p8.png", "", RASTER_FORMAT_PNG, 8, 0, 0},
    {"pnggrey", "gr.png", "-colorspace Gray -depth 8", RASTER_FORMAT_PNG, 8, 0, 0},
    {"pngrgb", "PNG24:rgb.png", "-density 200 -units PixelsPerInch", RASTER_FORMAT_PNG, 24, 0, 200},
    {"pngrgba", "PNG32:rgba.png", "-alpha set -channel A -evaluate set 50% +channel", RASTER_FORMAT_PNG, 24, 0, 0},
    {"png16", "PNG48:d16.png", "-depth 16", RASTER_FORMAT_PNG, 24, 1, 0},
    {"pnginterlaced", "PNG24:il.png", "-interlace PNG", RASTER_FORMAT_PNG, 24, 0, 0},
    {"pnginterlaced1", "il1.png", "-monochrome -interlace PNG", RASTER_FORMAT_PNG, 1, 0, 0},
    {"tifg4", "g4.tif", "-monochrome -compress Group4 -density 300 -units PixelsPerInch", RASTER_FORMAT_TIF, 1, 0, 300},
    {"tifg3", "g3.tif", "-monochrome -compress Fax", RASTER_FORMAT_TIF, 1, 0, 0},
    {"tiflzwgrey", "lg.tif", "-colorspace Gray -compress LZW -density 150 -units PixelsPerCentimeter", RASTER_FORMAT_TIF, 8, 0, 381},
    {"tifpalette", "pal.tif", "-type Palette -colors 40 -compress LZW", RASTER_FORMAT_TIF, 8, 0, 0},
    {"tifrgb", "rgb.tif", "-type TrueColor -compress None", RASTER_FORMAT_TIF, 24, 0, 0},
    {"tifrgbjpeg", "rgbj.tif", "-type TrueColor -compress JPEG", RASTER_FORMAT_TIF, 24, 2, 0},
    {"tifrgba", "rgba.tif", "-alpha set -type TrueColorAlpha -compress Zip", RASTER_FORMAT_TIF, 24, 0, 0},
    {"tifgrey16", "g16.tif", "-colorspace Gray -depth 16", RASTER_FORMAT_TIF, 8, 1, 0},
    {"tiflsbfirst", "lsb.tif", "-monochrome -depth 1 -define tiff:fill-order=lsb -compress None", RASTER_FORMAT_TIF, 1, 0, 0},
    {"tifplanar", "pl.tif", "-type TrueColor -interlace Plane", RASTER_FORMAT_TIF, 24, 0, 0},
    {"tiftiled1", "t1.tif", "-monochrome -depth 1 -define tiff:tile-geometry=16x16", RASTER_FORMAT_TIF, 1, 0, 0},
    {"tiftiledgrey", "tg.tif", "-colorspace Gray -define tiff:tile-geometry=16x16", RASTER_FORMAT_TIF, 8, 0, 0},
};

// gtest prints parameters through this in failure messages, so a failing case shows its name and
// not the raw bytes of the struct.
void PrintTo(const MagickCase& c, std::ostream* os) { *os << c.name; }

class MagickCodecs : public ::testing::TestWithParam<MagickCase> {};

// Drops an ImageMagick format prefix: "BMP3:p1.bmp" gives "p1.bmp". A name without a colon comes
// back whole.
std::string PlainName(const char* output)
{
    const char* colon = std::strchr(output, ':');
    return colon ? colon + 1 : output;
}

TEST_P(MagickCodecs, DecodesAsImageMagickDoes)
{
    REQUIRE_TOOL("convert");
    const MagickCase& c = GetParam();
    ScratchDir dir;
    const std::string out = (dir / PlainName(c.output)).string();
    // The prefix keeps its colon, e.g. "BMP3:". It is put back in front of the full scratch path
    // only for convert, so ImageMagick writes that sub-format while our loader opens the plain
    // path.
    const std::string prefix = std::strchr(c.output, ':') ? std::string(c.output, std::strchr(c.output, ':') + 1) : "";
    ASSERT_TRUE(Shell(std::string("convert ") + kSource + " " + c.options + " " + Quote(prefix + out)));
    // The reference is ImageMagick's reading of the same file. An empty result stops the case
    // before any comparison.
    const auto expected = MagickRgb(out);
    ASSERT_FALSE(expected.empty());

    // Decodes twice: once told the format, once with RASTER_FORMAT_UNKNOWN. Detecting the format
    // from content must reach the same type and the same pixels.
    for (int type : {c.type, RASTER_FORMAT_UNKNOWN}) {
        CRasterImage image;
        ASSERT_TRUE(image.LoadFromFile(out, type)) << image.LastError();
        EXPECT_EQ(image.FormatType(), c.type);
        if (c.bits) {
            EXPECT_EQ(image.BitsPerPixel(), c.bits);
        }
        EXPECT_EQ(image.Width(), 37);
        EXPECT_EQ(image.Height(), 23);
        // Together with the next line this holds the difference between 0 and the tolerance. A
        // negative result from MaxDifference fails even though it is below the tolerance.
        EXPECT_LE(MaxDifference(image, expected), c.tolerance);
        EXPECT_GE(MaxDifference(image, expected), 0);
        // Resolution is compared with identify's figure on both axes, and the horizontal one also
        // with the table's number.
        if (c.dpi) {
            int x = 0, y = 0;
            ASSERT_TRUE(MagickDpi(out, x, y));
            EXPECT_EQ(image.XDpi(), x);
            EXPECT_EQ(image.YDpi(), y);
            EXPECT_EQ(image.XDpi(), c.dpi);
        }
    }
}

// The name generator turns each case into a test called
// Files/MagickCodecs.DecodesAsImageMagickDoes/<name>.
INSTANTIATE_TEST_SUITE_P(Files, MagickCodecs, ::testing::ValuesIn(kMagickCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// ---- TIFF pages written directly with libtiff ----

struct TiffSpec {
    // Defaults give an 11 x 7, 8-bit, one-sample grey page, stored top-left and uncompressed. The
    // makers below change only what their case needs.
    uint32_t width = 11, height = 7;
    uint16_t bps = 8, spp = 1, photometric = PHOTOMETRIC_MINISBLACK, orientation = ORIENTATION_TOPLEFT;
    uint16_t compression = COMPRESSION_NONE;
    // libtiff takes a colour map as three arrays of 2^bps entries each. So when red is set, all
    // three must have that length: 2 for 1 bit, 16 for 4 bits.
    std::vector<uint16_t> red, green, blue;
    std::vector<uint16_t> extraSamples;
    // Called once per row with a zeroed line of TIFFScanlineSize bytes. It must pack the samples
    // exactly as the file stores them.
    std::function<void(uint32_t row, std::vector<unsigned char>& line)> fill;
};

bool WriteTiff(const std::string& path, const TiffSpec& s)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t)
        return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, s.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bps);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, s.spp);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, s.orientation);
    TIFFSetField(t, TIFFTAG_COMPRESSION, s.compression);
    // Three rows a strip splits the 7 rows into strips of 3, 3 and 1, so the decoder must handle a
    // short last strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 3u);
    // Every page written here says 300 pixels per inch, which TiffPages checks through XDpi.
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // Only red is tested, and green and blue are passed along with it. A spec with a colour map
    // must fill all three.
    if (!s.red.empty())
        TIFFSetField(t, TIFFTAG_COLORMAP, s.red.data(), s.green.data(), s.blue.data());
    if (!s.extraSamples.empty())
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, static_cast<uint16_t>(s.extraSamples.size()), s.extraSamples.data());
    // Asked after every tag is set, because the size depends on width, bits and samples. For
    // example, 11 pixels at 2 bits is 22 bits, rounded up to 3 bytes.
    std::vector<unsigned char> line(static_cast<std::size_t>(TIFFScanlineSize(t)));
    bool ok = true;
    for (uint32_t r = 0; r < s.height && ok; ++r) {
        // The fill functions OR bits into the line, so it has to be cleared for every row.
        std::fill(line.begin(), line.end(), 0);
        s.fill(r, line);
        // TIFFWriteScanline returns -1 on failure. That ends the loop, but the file is still
        // closed before false is returned.
        ok = TIFFWriteScanline(t, line.data(), r, 0) >= 0;
    }
    TIFFClose(t);
    return ok;
}

struct TiffCase {
    const char* name;
    std::function<TiffSpec()> make;
    // Options ImageMagick applies before handing back its reference pixels. "-auto-orient" turns
    // the reference upright, so our decoder must undo the stored orientation itself.
    const char* magickOptions;
    int bits;
    int tolerance;
};

// Four 2-bit pixels a byte, first pixel in the top bits, with value (x + r) % 4. For x = 5 and r =
// 0 that is value 1, in byte 1, shifted left by 4.
TiffSpec TwoBitGrey()
{
    TiffSpec s;
    s.bps = 2;
    s.fill = [](uint32_t r, std::vector<unsigned char>& line) {
        for (uint32_t x = 0; x < 11; ++x)
            line[x / 4] |= static_cast<unsigned char>(((x + r) % 4) << (6 - 2 * (x % 4)));
    };
    return s;
}

// Index 0 maps to red and 1 to blue. A pixel is 1 when (3x + r) % 5 < 2, packed first pixel in the
// top bit: x = 9 sets 0x40 in byte 1.
TiffSpec OneBitPalette()
{
    TiffSpec s;
    s.bps = 1;
    s.photometric = PHOTOMETRIC_PALETTE;
    s.red = {65535, 0};
    s.green = {0, 0};
    s.blue = {0, 65535};
    s.fill = [](uint32_t r, std::vector<unsigned char>& line) {
        for (uint32_t x = 0; x < 11; ++x)
            if ((x * 3 + r) % 5 < 2)
                line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
    };
    return s;
}

TiffSpec FourBitPalette()
{
    TiffSpec s;
    s.bps = 4;
    s.photometric = PHOTOMETRIC_PALETTE;
    // 4369 times 15 is 65535, so the 16 steps span the whole 16-bit range of a TIFF colour map.
    // Green runs the other way and blue jumps by 7 modulo 16, so every entry differs.
    for (int i = 0; i < 16; ++i) {
        s.red.push_back(static_cast<uint16_t>(i * 4369));
        s.green.push_back(static_cast<uint16_t>((15 - i) * 4369));
        s.blue.push_back(static_cast<uint16_t>((i * 7 % 16) * 4369));
    }
    s.fill = [](uint32_t r, std::vector<unsigned char>& line) {
        for (uint32_t x = 0; x < 11; ++x)
            line[x / 2] |= static_cast<unsigned char>(((x + 2 * r) % 16) << ((x % 2) ? 0 : 4));
    };
    return s;
}

TiffSpec Lab()
{
    TiffSpec s;
    s.spp = 3;
    s.photometric = PHOTOMETRIC_CIELAB;
    // L rises with the row from 100 to 250 (r = 6). a runs from -20 to 20 across the row and b
    // from 20 down to -16 down the page. The decoder gets a tolerance of 3 for this conversion.
    s.fill = [](uint32_t r, std::vector<unsigned char>& line) {
        for (uint32_t x = 0; x < 11; ++x) {
            line[3 * x] = static_cast<unsigned char>(100 + 25 * r);
            // a and b are signed in a CIELab TIFF. Going through signed char stores the two's
            // complement byte, so -20 is written as 236.
            line[3 * x + 1] = static_cast<unsigned char>(static_cast<signed char>(static_cast<int>(x) * 4 - 20));
            line[3 * x + 2] = static_cast<unsigned char>(static_cast<signed char>(20 - static_cast<int>(r) * 6));
        }
    };
    return s;
}

// An 11 x 7 page stored turned or mirrored: grey, or colour (which libtiff's
// RGBA reader decodes) with each channel running its own way.
TiffSpec Oriented(uint16_t orientation, uint16_t spp = 1)
{
    TiffSpec s;
    s.orientation = orientation;
    s.spp = spp;
    if (spp == 3)
        s.photometric = PHOTOMETRIC_RGB;
    // spp is captured by value, because the returned spec outlives this call.
    s.fill = [spp](uint32_t r, std::vector<unsigned char>& line) {
        for (uint32_t x = 0; x < 11; ++x) {
            // This is the grey sample, or red when spp is 3. It peaks at 6 * 30 + 10 * 7 = 250, so
            // no byte wraps.
            line[x * spp] = static_cast<unsigned char>(r * 30 + x * 7);
            if (spp == 3) {
                // Green falls across the row while red rises and blue repeats every three columns.
                // A flip of either axis therefore changes every channel in a different way.
                line[x * 3 + 1] = static_cast<unsigned char>(250 - x * 20);
                line[x * 3 + 2] = static_cast<unsigned char>(r * 35 + (x % 3) * 9);
            }
        }
    };
    return s;
}

// Every case keeps the 300-per-inch resolution WriteTiff sets, and all but Lab must match
// ImageMagick exactly.
const TiffCase kTiffCases[] = {
    {"twobitgrey", TwoBitGrey, "", 4, 0},
    {"onebitpalette", OneBitPalette, "", 1, 0},
    {"fourbitpalette", FourBitPalette, "", 4, 0},
    {"lab", Lab, "", 24, 3},
    {"orientation2", [] { return Oriented(ORIENTATION_TOPRIGHT); }, "-auto-orient", 8, 0},
    {"orientation3", [] { return Oriented(ORIENTATION_BOTRIGHT); }, "-auto-orient", 8, 0},
    {"orientation4", [] { return Oriented(ORIENTATION_BOTLEFT); }, "-auto-orient", 8, 0},
    {"orientation5", [] { return Oriented(ORIENTATION_LEFTTOP); }, "-auto-orient", 8, 0},
    {"orientation6", [] { return Oriented(ORIENTATION_RIGHTTOP); }, "-auto-orient", 8, 0},
    {"orientation7", [] { return Oriented(ORIENTATION_RIGHTBOT); }, "-auto-orient", 8, 0},
    {"orientation8", [] { return Oriented(ORIENTATION_LEFTBOT); }, "-auto-orient", 8, 0},
    {"orientation2rgb", [] { return Oriented(ORIENTATION_TOPRIGHT, 3); }, "-auto-orient", 24, 0},
    {"orientation3rgb", [] { return Oriented(ORIENTATION_BOTRIGHT, 3); }, "-auto-orient", 24, 0},
    {"orientation4rgb", [] { return Oriented(ORIENTATION_BOTLEFT, 3); }, "-auto-orient", 24, 0},
    {"orientation5rgb", [] { return Oriented(ORIENTATION_LEFTTOP, 3); }, "-auto-orient", 24, 0},
    {"orientation6rgb", [] { return Oriented(ORIENTATION_RIGHTTOP, 3); }, "-auto-orient", 24, 0},
    {"orientation7rgb", [] { return Oriented(ORIENTATION_RIGHTBOT, 3); }, "-auto-orient", 24, 0},
    {"orientation8rgb", [] { return Oriented(ORIENTATION_LEFTBOT, 3); }, "-auto-orient", 24, 0},
};

void PrintTo(const TiffCase& c, std::ostream* os) { *os << c.name; }

class TiffPages : public ::testing::TestWithParam<TiffCase> {};

TEST_P(TiffPages, DecodeToImageMagicksPixels)
{
    REQUIRE_TOOL("convert");
    const TiffCase& c = GetParam();
    ScratchDir dir;
    const std::string path = (dir / "page.tif").string();
    // Each run builds a fresh spec, so fill functions and colour maps are never shared between
    // cases.
    ASSERT_TRUE(WriteTiff(path, c.make()));
    CRasterImage image;
    ASSERT_TRUE(image.LoadFromFile(path, RASTER_FORMAT_TIF)) << image.LastError();
    EXPECT_EQ(image.BitsPerPixel(), c.bits);
    EXPECT_EQ(image.XDpi(), 300);
    const auto expected = MagickRgb(path, c.magickOptions);
    ASSERT_FALSE(expected.empty());
    const int diff = MaxDifference(image, expected);
    // On a negative result the decoded size is printed as a hint.
    EXPECT_GE(diff, 0) << "size " << image.Width() << "x" << image.Height();
    EXPECT_LE(diff, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Pages, TiffPages, ::testing::ValuesIn(kTiffCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Colour with an alpha sample keeps its stored colour beside the alpha plane,
// however the file marks its alpha: paper stored white under alpha 0 is white
// paper once the page is made two-colour, and ink stays ink.
TEST(TiffAlpha, StoredColourIsKeptBesideTheAlphaPlane)
{
    // All four alpha kinds, one of them with 16-bit samples, must decode to the same stored
    // colours and alpha.
    const struct {
        const char* name;
        uint16_t bps;
        uint16_t extra;
    } cases[] = {
        {"unassociated", 8, EXTRASAMPLE_UNASSALPHA},
        {"unassociated16", 16, EXTRASAMPLE_UNASSALPHA},
        {"associated", 8, EXTRASAMPLE_ASSOCALPHA},
        {"unspecified", 8, EXTRASAMPLE_UNSPECIFIED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string path = (dir / "rgba.tif").string();
        TiffSpec s;
        s.width = 5;
        s.height = 2;
        s.bps = c.bps;
        s.spp = 4;
        s.photometric = PHOTOMETRIC_RGB;
        s.extraSamples = {c.extra};
        // Even columns: white paper at alpha 0; odd columns: black ink at 255.
        s.fill = [bytes = c.bps / 8](uint32_t, std::vector<unsigned char>& line) {
            for (std::size_t x = 0; x < 5; ++x) {
                const bool paper = x % 2 == 0;
                // Samples are 1 or 2 bytes (bps / 8) and 4 to a pixel. Filling every byte with 0
                // or 255 gives 0 or 65535 at 16 bits whatever the byte order.
                unsigned char* px = line.data() + x * 4 * bytes;
                std::fill(px, px + 3 * bytes, paper ? 255 : 0);
                std::fill(px + 3 * bytes, px + 4 * bytes, paper ? 0 : 255);
            }
        };
        ASSERT_TRUE(WriteTiff(path, s));
        CRasterImage image;
        ASSERT_TRUE(image.LoadFromFile(path, RASTER_FORMAT_TIF)) << image.LastError();
        ASSERT_TRUE(image.HasAlphaPlane());
        // Each pixel as red, green, blue and alpha.
        std::vector<std::array<int, 4>> pixels, stored;
        // Both 8-bit and 16-bit files are expected as 0 or 255 per channel.
        for (long y = 0; y < 2; ++y)
            for (long x = 0; x < 5; ++x) {
                const RGBQUAD px = image.PixelColorAt(x, y);
                pixels.push_back({px.rgbRed, px.rgbGreen, px.rgbBlue, image.AlphaAt(x, y)});
                // The expected colour is what the file stores. Associated alpha with white under
                // alpha 0 is not divided out or zeroed.
                stored.push_back(x % 2 == 0 ? std::array<int, 4>{255, 255, 255, 0} : std::array<int, 4>{0, 0, 0, 255});
            }
        EXPECT_EQ(pixels, stored);
        // After thresholding at 128, row 1 alternates white and black by column. So stored white
        // under alpha 0 stays paper and opaque black stays ink.
        ASSERT_TRUE(image.ThresholdToMono(128));
        std::vector<int> mono;
        for (long x = 0; x < 5; ++x)
            mono.push_back(image.PixelColorAt(x, 1).rgbRed);
        EXPECT_EQ(mono, (std::vector<int>{255, 0, 255, 0, 255}));
    }
}

// ---- what we write ----

// A two-colour page with colour 0 black, the way thresholding leaves it.
CRasterImage MakePage(long w, long h, int dpi)
{
    // A 1-bit page with index 0 black and 1 white. A pixel is white unless (x / 3 + y / 2) % 3 ==
    // 0, so x 0 to 2 on rows 0 and 1 are black.
    CRasterImage page(w, h, 1);
    page.SetPaletteEntry(0, 0, 0, 0);
    page.SetPaletteEntry(1, 255, 255, 255);
    page.SetHorzDpi(dpi);
    page.SetVertDpi(dpi);
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x)
            page.StorePixelIndex(x, y, ((x / 3 + y / 2) % 3) != 0);
    return page;
}

TEST(WrittenFiles, TiffIsGroup4MinIsWhiteAt300Dpi)
{
    REQUIRE_TOOL("tiffinfo");
    REQUIRE_TOOL("convert");
    ScratchDir dir;
    const std::string path = (dir / "page.tif").string();
    CRasterImage page = MakePage(45, 31, 300);
    // A copy from before the save, since saving TIFF changes the palette of page itself, as the
    // later checks show.
    CRasterImage before(page);
    // Before the save white is entry 1. After it, white must be found at entry 0.
    ASSERT_EQ(page.ClosestPaletteIndex(RGBQUAD{255, 255, 255, 0}), 1);
    ASSERT_TRUE(page.SaveToFile(path, RASTER_FORMAT_TIF)) << page.LastError();
    // Checks that ClosestPaletteIndex answers from the new palette, not from a lookup made before
    // the save swapped the entries.
    EXPECT_EQ(page.ClosestPaletteIndex(RGBQUAD{255, 255, 255, 0}), 0) << "no stale lookup of the swapped colours";
    std::string info;
    ASSERT_TRUE(Shell("tiffinfo " + Quote(path), &info));
    EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
    EXPECT_NE(info.find("min-is-white"), std::string::npos) << info;
    // These lines are matched against tiffinfo's text, so the encoder must write Group 4,
    // min-is-white and 300 per inch.
    EXPECT_NE(info.find("Resolution: 300, 300 pixels/inch"), std::string::npos) << info;
    // The page in memory was turned to white-at-0 but looks the same.
    EXPECT_EQ(page.PaletteEntry(0).rgbRed, 255);
    // Both the old copy and the swapped page must match the file, so swapping palette and bits
    // together left the picture unchanged.
    EXPECT_EQ(MaxDifference(before, MagickRgb(path)), 0);
    EXPECT_EQ(MaxDifference(page, MagickRgb(path)), 0);
}

TEST(WrittenFiles, BmpHeaderByteByByteAndFimReopensAtItsResolution)
{
    REQUIRE_TOOL("convert");
    ScratchDir dir;
    const std::string path = (dir / "page.fim").string();
    CRasterImage page = MakePage(45, 31, 300);
    ASSERT_TRUE(page.SaveToFile(path, RASTER_FORMAT_BMP));
    const auto bytes = ReadBytes(path);
    // 45 pixels at 1 bit is 6 bytes, and BMP rows pad to a multiple of 4, giving 8.
    const std::size_t stride = 8; // 45 bits padded to 4 bytes
    // 14-byte file header, 40-byte info header, two 4-byte palette entries and 31 rows of 8 bytes:
    // 310 bytes in all.
    const std::size_t fileSize = 14 + 40 + 8 + stride * 31;
    ASSERT_EQ(bytes.size(), fileSize);
    auto u16 = [&](std::size_t o) { return bytes[o] | (bytes[o + 1] << 8); };
    auto u32 = [&](std::size_t o) {
        return static_cast<std::uint32_t>(bytes[o] | (bytes[o + 1] << 8) | (bytes[o + 2] << 16) | (bytes[o + 3] << 24));
    };
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(u32(2), fileSize);
    EXPECT_EQ(u32(6), 0u);
    // Pixel data starts right after the palette, at byte 62.
    EXPECT_EQ(u32(10), 14u + 40 + 8);
    EXPECT_EQ(u32(14), 40u);
    EXPECT_EQ(u32(18), 45u);
    EXPECT_EQ(u32(22), 31u);
    // One plane and one bit per pixel.
    EXPECT_EQ(u16(26), 1);
    EXPECT_EQ(u16(28), 1);
    // Compression 0, then the size of the pixel data (248).
    EXPECT_EQ(u32(30), 0u);
    EXPECT_EQ(u32(34), stride * 31);
    // 300 per inch divided by 0.0254 metres is 11811.02, written as 11811 pixels per metre.
    EXPECT_EQ(u32(38), 11811u);
    EXPECT_EQ(u32(42), 11811u);
    // Two palette entries used, and 0 marked important.
    EXPECT_EQ(u32(46), 2u);
    EXPECT_EQ(u32(50), 0u);
    // BMP palette entries are blue, green, red, reserved: black at 0 and white at 1, as MakePage
    // set them.
    const std::vector<unsigned char> table{0, 0, 0, 0, 255, 255, 255, 0};
    EXPECT_TRUE(std::equal(table.begin(), table.end(), bytes.begin() + 54));
    // One memcmp over all 248 bytes. The rows in memory from row 0 on must match the file's pixel
    // data in stride and order alike.
    EXPECT_EQ(std::memcmp(bytes.data() + 62, page.RowBits(0), stride * 31), 0);

    // The .fim name tells ImageMagick nothing, so the "BMP:" prefix names the format.
    EXPECT_EQ(MaxDifference(page, MagickRgb("BMP:" + path)), 0);
    // The format is given explicitly for the same reason. The 300 per inch must come back from the
    // 11811 in the header.
    CRasterImage again(path, RASTER_FORMAT_BMP);
    ASSERT_TRUE(again.IsValid()) << again.LastError();
    EXPECT_EQ(again.XDpi(), 300);
    EXPECT_EQ(again.YDpi(), 300);
}

TEST(WrittenFiles, PngOfAPageIsPaletteOneBitWithWhiteBackground)
{
    REQUIRE_TOOL("convert");
    ScratchDir dir;
    const std::string path = (dir / "page.png").string();
    CRasterImage page = MakePage(45, 31, 300);
    ASSERT_TRUE(page.SaveToFile(path, RASTER_FORMAT_PNG));
    const auto bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 33u);
    // A PNG begins with the 8-byte signature, then IHDR's length (4), type (4), width (4) and
    // height (4). Bit depth and colour type are therefore bytes 24 and 25.
    EXPECT_EQ(bytes[24], 1);                   // bit depth
    EXPECT_EQ(bytes[25], 3);                   // colour type: palette
    // The chunk names are found by searching the whole file as text.
    const std::string text(bytes.begin(), bytes.end());
    const auto plte = text.find("PLTE");
    ASSERT_NE(plte, std::string::npos);
    // The byte before "PLTE" is the low byte of the big-endian chunk length: 2 entries of 3 bytes
    // is 6.
    EXPECT_EQ(bytes[plte - 1], 6);             // two entries
    const auto bkgd = text.find("bKGD");
    ASSERT_NE(bkgd, std::string::npos);
    // A palette file's bKGD holds one byte, the palette index. It sits right after the 4-byte
    // chunk name.
    EXPECT_EQ(bytes[bkgd + 4], 1);             // the white entry
    EXPECT_EQ(MaxDifference(page, MagickRgb(path)), 0);
    int x = 0, y = 0;
    ASSERT_TRUE(MagickDpi(path, x, y));
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 300);
}

TEST(WrittenFiles, GreyAndColourPagesRoundTripThroughImageMagick)
{
    REQUIRE_TOOL("convert");
    ScratchDir dir;
    // Grey index (9x + 5y) % 256 and colour channels x * 8 (up to 224) and y * 15 (up to 240).
    // Both vary in every direction, so any row or column mix-up shows.
    CRasterImage grey(29, 17, 8);
    grey.MakeGreyPalette();
    grey.SetHorzDpi(200);
    grey.SetVertDpi(200);
    for (long y = 0; y < 17; ++y)
        for (long x = 0; x < 29; ++x)
            grey.StorePixelIndex(x, y, static_cast<int>((x * 9 + y * 5) % 256));
    CRasterImage colour(29, 17, 24);
    for (long y = 0; y < 17; ++y)
        for (long x = 0; x < 29; ++x)
            colour.StorePixelColor(x, y, RGBQUAD{static_cast<BYTE>(x * 8), static_cast<BYTE>(y * 15), 200, 0});

    // The tolerance bounds only our picture against ImageMagick's reading. Our own reading of the
    // same file must then match ImageMagick exactly, lossy or not.
    struct Out { const char* file; CRasterImage* image; int type; int tolerance; };
    const Out outs[] = {
        {"g.tif", &grey, RASTER_FORMAT_TIF, 0},  {"g.png", &grey, RASTER_FORMAT_PNG, 0},
        {"g.bmp", &grey, RASTER_FORMAT_BMP, 0},  {"c.png", &colour, RASTER_FORMAT_PNG, 0},
        {"c.bmp", &colour, RASTER_FORMAT_BMP, 0}, {"c.tif", &colour, RASTER_FORMAT_TIF, 40},
        {"g.jpg", &grey, RASTER_FORMAT_JPG, 40}, {"c.jpg", &colour, RASTER_FORMAT_JPG, 60},
    };
    for (const Out& o : outs) {
        SCOPED_TRACE(o.file);
        const std::string path = (dir / o.file).string();
        ASSERT_TRUE(o.image->SaveToFile(path, o.type)) << o.image->LastError();
        const auto magick = MagickRgb(path);
        EXPECT_LE(MaxDifference(*o.image, magick), o.tolerance);
        CRasterImage back;
        ASSERT_TRUE(back.LoadFromFile(path, o.type)) << back.LastError();
        EXPECT_EQ(MaxDifference(back, magick), 0);
        // Grey is 200 per inch. Colour keeps whatever resolution a new image has, and either must
        // survive the save.
        EXPECT_EQ(back.XDpi(), o.image->XDpi());
    }
}

// ---- multi-page TIFF ----

TEST(MultiPageTiff, EveryFrameDecodesAndCountsAsImageMagickSays)
{
    REQUIRE_TOOL("convert");
    ScratchDir dir;
    const std::string path = (dir / "three.tif").string();
    // Three frames from the same source: two-colour, grey turned 90 degrees (so 23 x 37), and
    // negated colour, all in one LZW file.
    ASSERT_TRUE(Shell(std::string("convert \\( ") + kSource + " -monochrome \\) \\( " + kSource +
                    " -colorspace Gray -rotate 90 \\) \\( " + kSource + " -negate \\) -compress LZW " + Quote(path)));
    ASSERT_EQ(MagickFrames(path), 3);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        CRasterImage image;
        // The frame is chosen before LoadFromFile, which reads only that page.
        image.SetFrameIndex(frame);
        ASSERT_TRUE(image.LoadFromFile(path, RASTER_FORMAT_TIF)) << image.LastError();
        EXPECT_EQ(image.FrameCount(), 3);
        // The "[n]" suffix makes ImageMagick read just frame n.
        EXPECT_EQ(MaxDifference(image, MagickRgb(path + "[" + std::to_string(frame) + "]")), 0);
    }
    // Frame 3 is one past the last. Loading fails with that message, yet FrameCount still reports
    // 3 and the image stays invalid.
    CRasterImage missing;
    missing.SetFrameIndex(3);
    EXPECT_FALSE(missing.LoadFromFile(path, RASTER_FORMAT_TIF));
    EXPECT_STREQ(missing.LastError(), "Error: page not present in TIFF file");
    EXPECT_EQ(missing.FrameCount(), 3);
    EXPECT_FALSE(missing.IsValid());
}

TEST(MultiPageTiff, AppendingEncoderWritesPagesImageMagickCounts)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("tiffinfo");
    ScratchDir dir;
    const std::string path = (dir / "pages.tif").string();
    // Sizes 20 x 15, 27 x 16 and 34 x 17, so pages written in the wrong order or size would not
    // match.
    std::vector<CRasterImage> pages;
    for (int i = 0; i < 3; ++i)
        pages.push_back(MakePage(20 + 7 * i, 15 + i, 300));
    {
        // w+b creates or empties the file, and all pages go through one stream.
        std::FILE* f = std::fopen(path.c_str(), "w+b");
        ASSERT_NE(f, nullptr);
        CRasterFileStream stream(f);
        CRasterTIF coder;
        for (CRasterImage& page : pages) {
            // The one coder takes each page in turn, and Encode with true adds it to the same
            // file.
            coder.ShareFrom(page);
            ASSERT_TRUE(coder.Encode(stream, true)) << coder.LastError();
        }
        // Close must come before fclose and before any tool reads the file.
        ASSERT_TRUE(coder.Close());
        std::fclose(f);
    }
    EXPECT_EQ(MagickFrames(path), 3);
    std::string info;
    ASSERT_TRUE(Shell("tiffinfo " + Quote(path), &info));
    // tiffinfo's text must include "Page Number: 3-3" for the pages the encoder wrote.
    EXPECT_NE(info.find("Page Number: 3-3"), std::string::npos) << info;
    for (int frame = 0; frame < 3; ++frame) {
        CRasterImage image;
        image.SetFrameIndex(frame);
        ASSERT_TRUE(image.LoadFromFile(path, RASTER_FORMAT_UNKNOWN));
        EXPECT_EQ(MaxDifference(image, MagickRgb(path + "[" + std::to_string(frame) + "]")), 0);
        // The frame read back and the page written must differ from ImageMagick's frame by the
        // same amount.
        EXPECT_EQ(MaxDifference(image, MagickRgb(path + "[" + std::to_string(frame) + "]")),
                  MaxDifference(pages[static_cast<std::size_t>(frame)], MagickRgb(path + "[" + std::to_string(frame) + "]")));
    }
}

// ---- compression and resolution carried through ----

TEST(Carried, OneBitPageKeepsItsCompressionWhenSavedBack)
{
    REQUIRE_TOOL("convert");
    REQUIRE_TOOL("tiffinfo");
    ScratchDir dir;
    // Each ImageMagick option is paired with the name tiffinfo prints for the scheme. RLE for TIFF
    // is expected to show as PackBits, and Fax as CCITT Group 3.
    const struct { const char* options; const char* scheme; } cases[] = {
        {"-depth 1 -compress LZW", "LZW"},
        {"-compress Fax", "CCITT Group 3"},
        {"-depth 1 -compress RLE", "PackBits"},
        {"-depth 1 -compress None", "None"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string in = (dir / "in.tif").string();
        const std::string out = (dir / "out.tif").string();
        // in.tif and out.tif are rewritten on each pass, so each case starts from its own file.
        ASSERT_TRUE(Shell(std::string("convert ") + kSource + " -monochrome " + c.options + " " + Quote(in)));
        CRasterImage page(in, RASTER_FORMAT_TIF);
        ASSERT_EQ(page.BitsPerPixel(), 1);
        ASSERT_TRUE(page.SaveToFile(out, RASTER_FORMAT_TIF)) << page.LastError();
        std::string info;
        ASSERT_TRUE(Shell("tiffinfo " + Quote(out), &info));
        // Saving a page read from a TIFF, without naming a compression, must write the scheme the
        // page came with.
        EXPECT_NE(info.find(std::string("Compression Scheme: ") + c.scheme), std::string::npos) << info;
        EXPECT_EQ(MaxDifference(page, MagickRgb(out)), 0);
    }
}

TEST(Carried, ResolutionAndPagesSurviveConversionsAndSaves)
{
    REQUIRE_TOOL("convert");
    ScratchDir dir;
    const std::string tif = (dir / "grey.tif").string();
    // Three grey JPEG-compressed pages at 300 per inch. Each step below starts again from this
    // file.
    ASSERT_TRUE(Shell(std::string("convert \\( ") + kSource + " \\) \\( " + kSource + " \\) \\( " + kSource +
                    " \\) -colorspace Gray -compress JPEG -density 300 -units PixelsPerInch " + Quote(tif)));
    using Step = std::function<bool(CRasterImage&)>;
    // Each step converts the page's pixels. Resolution, frame count and the header's pixels per
    // metre (11811 for 300 per inch) must all come through.
    const struct { const char* name; Step step; } steps[] = {
        {"threshold", [](CRasterImage& i) { return i.ThresholdToMono(128); }},
        {"dither", [](CRasterImage& i) { return i.DitherToMono(0); }},
        {"ordered", [](CRasterImage& i) { return i.DitherToMono(1); }},
        {"reduce", [](CRasterImage& i) { return i.ReduceBitDepth(1, false, nullptr, 0); }},
        {"grey", [](CRasterImage& i) { return i.ConvertToGrey(); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        CRasterImage page(tif, RASTER_FORMAT_TIF);
        ASSERT_TRUE(page.IsValid()) << page.LastError();
        ASSERT_TRUE(s.step(page));
        EXPECT_EQ(page.XDpi(), 300);
        EXPECT_EQ(page.YDpi(), 300);
        EXPECT_EQ(page.FrameCount(), 3);
        EXPECT_EQ(page.Header().biXPelsPerMeter, 11811);
        for (int type : {RASTER_FORMAT_BMP, RASTER_FORMAT_PNG, RASTER_FORMAT_TIF}) {
            // One output name per format. The .fim extension and RASTER_FORMAT_UNKNOWN make the
            // reload find the format from the content.
            const std::string out = (dir / ("out" + std::to_string(type) + ".fim")).string();
            ASSERT_TRUE(page.SaveToFile(out, type)) << page.LastError();
            CRasterImage again(out, RASTER_FORMAT_UNKNOWN);
            ASSERT_TRUE(again.IsValid()) << again.LastError();
            EXPECT_EQ(again.XDpi(), 300);
            EXPECT_EQ(again.YDpi(), 300);
            int x = 0, y = 0;
            ASSERT_TRUE(MagickDpi(out, x, y));
            EXPECT_EQ(x, 300);
        }
    }
    // A converted page is expected to report RASTER_FORMAT_UNKNOWN rather than the TIFF it was
    // read from.
    CRasterImage thresholded(tif, RASTER_FORMAT_TIF);
    ASSERT_TRUE(thresholded.ThresholdToMono(128));
    EXPECT_EQ(thresholded.FormatType(), RASTER_FORMAT_UNKNOWN);
}

TEST(SafeSave, RefusedSaveLeavesTheOldFileAndNoLitter)
{
    ScratchDir dir;
    const auto path = dir / "old.jpg";
    // Seven bytes that are not a picture. They only have to come back unchanged.
    const std::vector<unsigned char> old{'k', 'e', 'e', 'p', ' ', 'm', 'e'};
    WriteBytes(path, old);
    CRasterImage page = MakePage(40, 20, 300);
    // A 1-bit page cannot be saved as JPEG. The old file keeps its bytes and the directory still
    // holds one entry, so nothing was left beside it.
    EXPECT_FALSE(page.SaveToFile(path, RASTER_FORMAT_JPG));
    EXPECT_STREQ(page.LastError(), "JPEG can save only RGB or GreyScale images");
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    // An unknown format, and a directory that does not exist, both fail without touching old.jpg.
    EXPECT_FALSE(page.SaveToFile(path, RASTER_FORMAT_UNKNOWN));
    EXPECT_STREQ(page.LastError(), "Encode: Unknown format");
    EXPECT_FALSE(page.SaveToFile(dir / "missing" / "x.bmp", RASTER_FORMAT_BMP));
    EXPECT_EQ(ReadBytes(path), old);

    // A successful save replaces the file whole.
    ASSERT_TRUE(page.SaveToFile(dir / "old.png", RASTER_FORMAT_PNG));
    // A successful save leaves exactly two entries, old.jpg and old.png.
    CRasterImage back(dir / "old.png", RASTER_FORMAT_PNG);
    EXPECT_TRUE(back.IsValid());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(JpegSave, OnlyAnEightBitGreyRampSavesAsGrey)
{
    // Colour tables whose entry i is (i, i, i) but whose pixels are not bytes.
    const struct { const char* name; int bits; int colours; } refused[] = {{"two colours", 1, 2}, {"sixteen greys", 4, 16}};
    // Both pages below have palettes with entry i equal to (i, i, i), so HasGreyRamp is true. They
    // still hold 1 or 4 bits per pixel and must be refused.
    ScratchDir dir;
    for (const auto& c : refused) {
        CRasterImage page(200, 50, c.bits);
        for (int i = 0; i < c.colours; ++i)
            page.SetPaletteEntry(i, static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i));
        ASSERT_TRUE(page.HasGreyRamp()) << c.name;
        EXPECT_FALSE(page.SaveToFile(dir / "page.jpg", RASTER_FORMAT_JPG)) << c.name;
        EXPECT_STREQ(page.LastError(), "JPEG can save only RGB or GreyScale images") << c.name;
    }
    // A refused save creates no file at all.
    EXPECT_FALSE(fs::exists(dir / "page.jpg"));

    CRasterImage grey(200, 50, 8);
    grey.MakeGreyPalette();
    // Every byte is 0x60, which at 8 bits is every pixel at index 96.
    grey.FillBits(0x60);
    ASSERT_TRUE(grey.SaveToFile(dir / "grey.jpg", RASTER_FORMAT_JPG)) << grey.LastError();
    CRasterImage back(dir / "grey.jpg", RASTER_FORMAT_JPG);
    ASSERT_TRUE(back.IsValid()) << back.LastError();
    EXPECT_EQ(back.BitsPerPixel(), 8);
    EXPECT_EQ(back.Width(), 200);
    // JPEG may be off by one after rounding.
    EXPECT_NEAR(back.PixelIndexAt(100, 25), 0x60, 1);
}

TEST(TiffCodecs, TheListedCodecsAreInTheLinkedLibtiff)
{
    // Every codec in the list must be configured in the libtiff the program is linked with.
    for (const TiffCodec& c : RasterTiffCodecs())
        EXPECT_TRUE(c.configured) << c.name;
}

} // namespace

namespace {

// An APP1 block with the EXIF resolution, inserted after the start marker.
std::vector<unsigned char> WithExif(std::vector<unsigned char> jpeg, std::uint32_t xres, std::uint16_t unit)
{
    // A little-endian TIFF header ("II", 42, first directory at 8), then the directory's entry
    // count of 3.
    std::vector<unsigned char> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0};
    // Each 12-byte entry is tag, type, count and value, all little-endian.
    auto entry = [&](std::uint16_t tag, std::uint16_t format, std::uint32_t count, std::uint32_t value) {
        for (int i = 0; i < 2; ++i) tiff.push_back(static_cast<unsigned char>(tag >> (8 * i)));
        for (int i = 0; i < 2; ++i) tiff.push_back(static_cast<unsigned char>(format >> (8 * i)));
        for (int i = 0; i < 4; ++i) tiff.push_back(static_cast<unsigned char>(count >> (8 * i)));
        for (int i = 0; i < 4; ++i) tiff.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    // The rational comes after the 8-byte header, the 2-byte count, 3 entries of 12 bytes and the
    // 4-byte next offset: offset 50. X and Y resolution both point at it.
    const std::uint32_t rational = 8 + 2 + 3 * 12 + 4;
    entry(0x011A, 5, 1, rational);
    entry(0x011B, 5, 1, rational);
    // The unit is a SHORT, stored in the low bytes of the value field.
    entry(0x0128, 3, 1, unit);
    for (int i = 0; i < 4; ++i) tiff.push_back(0); // no next directory
    // The rational is xres / 1, so the resolution is xres itself.
    for (std::uint32_t v : {xres, 1u})
        for (int i = 0; i < 4; ++i) tiff.push_back(static_cast<unsigned char>(v >> (8 * i)));
    // APP1 marker, a length to fill in, then "Exif" and two zero bytes before the TIFF data.
    std::vector<unsigned char> app1 = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
    app1.insert(app1.end(), tiff.begin(), tiff.end());
    // A JPEG segment length counts its own two bytes and the payload but not the marker, so size
    // minus 2, big-endian.
    const std::size_t length = app1.size() - 2;
    app1[2] = static_cast<unsigned char>(length >> 8);
    app1[3] = static_cast<unsigned char>(length);
    // Inserted after the first two bytes, the start-of-image marker of plain.
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

TEST(JpegExif, ExifResolutionWinsOverTheJfifDensity)
{
    ScratchDir dir;
    CRasterImage grey(16, 8, 8);
    grey.MakeGreyPalette();
    grey.SetHorzDpi(72);
    grey.SetVertDpi(72);
    ASSERT_TRUE(grey.SaveToFile(dir / "plain.jpg", RASTER_FORMAT_JPG));
    const auto plain = ReadBytes(dir / "plain.jpg");
    // Unit 2 is inches: 300 stays 300. Unit 3 is centimetres: 118 is 299.72 per inch, expected as
    // 300. Unit 1 gives no unit and 200 is expected as is.
    const struct { std::uint32_t xres; std::uint16_t unit; int dpi; } cases[] = {{300, 2, 300}, {118, 3, 300}, {200, 1, 200}};
    for (const auto& c : cases) {
        WriteBytes(dir / "exif.jpg", WithExif(plain, c.xres, c.unit));
        CRasterImage image(dir / "exif.jpg", RASTER_FORMAT_JPG);
        ASSERT_TRUE(image.IsValid()) << image.LastError();
        EXPECT_EQ(image.XDpi(), c.dpi);
        EXPECT_EQ(image.YDpi(), c.dpi);

        // The same file is also read through the JPEG coder alone.
        std::FILE* f = std::fopen((dir / "exif.jpg").c_str(), "rb");
        CRasterFileStream stream(f);
        CRasterJPG coder;
        EXPECT_TRUE(coder.ReadExifInfo(stream));
        // After ReadExifInfo the stream must be back at its start, ready for a decode.
        EXPECT_EQ(stream.Tell(), 0);
        EXPECT_DOUBLE_EQ(coder.Exif().xResolution, c.xres);
        // The width is 16, the picture's own. The block built here has no width tag.
        EXPECT_EQ(coder.Exif().width, 16);
        std::fclose(f);
    }
    // Without the APP1 block the JFIF density of 72 is used.
    CRasterImage jfif(dir / "plain.jpg", RASTER_FORMAT_JPG);
    EXPECT_EQ(jfif.XDpi(), 72);
}

TEST(JpegExif, DirectoriesThatPointBackAreReadOnceAndStillRead)
{
    // The first directory (at 8) names itself and a sub-directory (at 74) as
    // its EXIF directory; the sub-directory names the first one and itself.
    std::vector<unsigned char> b = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
    // Appends v as bytes little-endian, matching the "II" header.
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    // Each entry has a count of 1 and its value in the value field.
    auto entry = [&](unsigned tag, unsigned format, std::uint32_t value) { put(tag, 2); put(format, 2); put(1, 4); put(value, 4); };
    // The first directory at offset 8 has 5 entries: 2 + 60 + 4 bytes, so it ends at 74.
    put(5, 2);
    // 0x8769 is the EXIF sub-directory tag. Here it points at this directory itself and at the one
    // at 74, making two loops.
    entry(0x8769, 4, 8);
    entry(0x8769, 4, 74);
    entry(0x011A, 5, 116);
    entry(0x011B, 5, 116);
    entry(0x0128, 3, 2);
    put(0, 4);
    // The directory at 74 has 3 entries: 2 + 36 + 4 bytes, so it ends at 116.
    put(3, 2);
    // 0xA005 points back at the first directory and 0x8769 at this one. The parser must follow
    // each at most once and still read both.
    entry(0xA005, 4, 8);
    entry(0x8769, 4, 74);
    // Exposure time is the rational at 124.
    entry(0x829A, 5, 124);
    put(0, 4);
    // At 116 sits 300 / 1, the resolution. At 124 sits 1 / 50, the 0.02 exposure time.
    for (std::uint32_t v : {300u, 1u, 1u, 50u})
        put(v, 4);
    // 6 bytes of "Exif" header plus the 132 bytes of TIFF data.
    ASSERT_EQ(b.size(), 6u + 132u);

    ExifRecord exif;
    ASSERT_TRUE(CRasterJPG::ParseExifBlock(b.data(), b.size(), exif));
    EXPECT_DOUBLE_EQ(exif.xResolution, 300);
    EXPECT_DOUBLE_EQ(exif.yResolution, 300);
    EXPECT_DOUBLE_EQ(exif.resolutionUnit, 1.0);
    EXPECT_DOUBLE_EQ(exif.exposureTime, 0.02);
}

} // namespace

namespace {

// ---- PNG transparency, written directly with libpng ----

// One row of three pixels, packed as the file stores it: a fully transparent
// pixel whose stored colour is black, opaque ink and opaque paper.
struct PngTransparency {
    const char* name;
    int colourType;
    int depth;
    std::vector<png_byte> row;
    std::vector<png_byte> paletteAlpha; // tRNS of a palette file (black, black, white)
    std::optional<png_color_16> transparent; // tRNS of a grey or RGB file
    std::optional<png_color_16> background;  // bKGD
    // Only ink below 90 and paper at 255 are checked for the other two pixels, so this field alone
    // differs between most cases.
    int composed; // grey level the transparent pixel decodes to; -1: the alpha plane is kept
};

void PrintTo(const PngTransparency& c, std::ostream* os) { *os << c.name; }

bool WritePng(const std::string& path, const PngTransparency& c)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // The write struct is made without error handlers.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    // One row of three pixels. Depth and colour type come from the case.
    png_set_IHDR(png, info, 3, 1, c.depth, c.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Entries 0 and 1 are both black, so entry 0 differs from ink only by its tRNS alpha.
    png_color palette[3] = {{0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    if (c.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 3);
    // Palette tRNS gives alphas for the first entries. Entries past the list are opaque, so {0}
    // makes only entry 0 transparent.
    if (!c.paletteAlpha.empty())
        png_set_tRNS(png, info, c.paletteAlpha.data(), static_cast<int>(c.paletteAlpha.size()), nullptr);
    png_color_16 transparent = c.transparent.value_or(png_color_16{});
    // One tRNS colour for a grey or RGB file. Pixels of exactly that value are transparent.
    if (c.transparent)
        png_set_tRNS(png, info, nullptr, 1, &transparent);
    png_color_16 background = c.background.value_or(png_color_16{});
    if (c.background)
        png_set_bKGD(png, info, &background);
    png_write_info(png, info);
    std::vector<png_byte> row = c.row;
    png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// png_color_16 holds index, red, green, blue and gray. Setting all four channels to v lets one
// value serve as a grey or an RGB tRNS or bKGD.
constexpr png_color_16 Grey(png_uint_16 v) { return png_color_16{0, v, v, v, v}; }

// Without bKGD the transparent pixel is expected at grey 192, and with a white bKGD at 255.
const PngTransparency kPngTransparency[] = {
    {"grey_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0, 0, 0, 255, 255, 255}, {}, {}, {}, 192},
    {"grey_alpha_background", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0, 0, 0, 255, 255, 255}, {}, {}, Grey(255), 255},
    {"palette", PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {0}, {}, {}, 192},
    {"palette_alphas", PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}, {0, 255, 255}, {}, {}, 192},
    {"palette_background", PNG_COLOR_TYPE_PALETTE, 4, {0x01, 0x20}, {0}, {}, png_color_16{2, 0, 0, 0, 0}, 255},
    {"grey_transparent", PNG_COLOR_TYPE_GRAY, 8, {0, 10, 255}, {}, Grey(0), {}, 192},
    {"grey2_transparent", PNG_COLOR_TYPE_GRAY, 2, {0x1C}, {}, Grey(0), {}, 170},
    {"grey16_transparent", PNG_COLOR_TYPE_GRAY, 16, {0, 0, 10, 0, 255, 255}, {}, Grey(0), {}, 192},
    {"rgb_transparent", PNG_COLOR_TYPE_RGB, 8, {0, 0, 0, 10, 10, 10, 255, 255, 255}, {}, Grey(0), {}, 192},
    {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16,
     {0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 10, 0, 10, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255}, {}, {}, {}, 192},
    // Four bytes a pixel keep their alpha as a plane of the image.
    {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, {0, 0, 0, 0, 10, 10, 10, 255, 255, 255, 255, 255}, {}, {}, {}, -1},
    {"grey16_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0, 0, 0, 0, 10, 0, 255, 255, 255, 255, 255, 255}, {}, {}, {}, -1},
};

class PngTransparencyCases : public ::testing::TestWithParam<PngTransparency> {};

TEST_P(PngTransparencyCases, TransparentPixelsAreComposedOntoTheBackground)
{
    const PngTransparency& c = GetParam();
    ScratchDir dir;
    const std::string path = (dir / "t.png").string();
    ASSERT_TRUE(WritePng(path, c));
    CRasterImage image(path, RASTER_FORMAT_PNG);
    ASSERT_TRUE(image.IsValid()) << image.LastError();
    ASSERT_EQ(image.Width(), 3);
    // Cases with -1 must keep alpha as a plane. Only the first two alphas are checked, and nothing
    // is thresholded.
    if (c.composed < 0) {
        ASSERT_TRUE(image.HasAlphaPlane());
        EXPECT_EQ(image.AlphaAt(0, 0), 0);
        EXPECT_EQ(image.AlphaAt(1, 0), 255);
        return;
    }
    // All other cases must be composed into plain pixels, with no alpha plane left.
    EXPECT_FALSE(image.HasAlphaPlane());
    const RGBQUAD composed = image.PixelColorAt(0, 0);
    EXPECT_EQ(composed.rgbRed, c.composed);
    EXPECT_EQ(composed.rgbGreen, c.composed);
    EXPECT_EQ(composed.rgbBlue, c.composed);
    // Ink is stored as 0, 10 or 85 depending on the case, and all are below 90.
    EXPECT_LT(image.PixelColorAt(1, 0).rgbRed, 90);
    EXPECT_EQ(image.PixelColorAt(2, 0).rgbRed, 255);

    // A page made two-colour has paper where the picture was transparent.
    ASSERT_TRUE(image.ThresholdToMono(128));
    // Thresholding at 128 turns 192 and 170 into paper, so the transparent pixel joins the white
    // one.
    EXPECT_EQ(image.PixelColorAt(0, 0).rgbRed, 255);
    EXPECT_EQ(image.PixelColorAt(1, 0).rgbRed, 0);
    EXPECT_EQ(image.PixelColorAt(2, 0).rgbRed, 255);
}

INSTANTIATE_TEST_SUITE_P(Files, PngTransparencyCases, ::testing::ValuesIn(kPngTransparency),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace

/*
 * Reads and writes TIFF pages with libtiff, driving it through callbacks over a CRasterStream.
 * libtiff errors can go into a CRasterImage's last error, while warnings only set a flag that
 * decoding checks around each strip or tile read. A page whose layout OwnPath accepts is read
 * strip by strip, or one row of tiles at a time, into a band and stored bottom-up through
 * StoreRow. Any other page goes through libtiff's RGBA reader into a 24-bit picture, and both
 * kinds are then turned by Orient. Encoding keeps one libtiff handle in m_out across calls so that
 * pages can be appended, and EncodeBody writes each page row by row.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <tiffio.h>

#include "imaging/library/rastercoders.h"

namespace {

// ---- libtiff over a CRasterStream ----

tmsize_t StreamRead(thandle_t h, void* buffer, tmsize_t size)
{
    // libtiff passes signed sizes, and a size of zero or less reads nothing. Reading with an item
    // size of 1 makes the returned count a byte count, which is what libtiff expects.
    if (size <= 0)
        return 0;
    return static_cast<tmsize_t>(static_cast<CRasterStream*>(h)->Read(buffer, 1, static_cast<std::size_t>(size)));
}

tmsize_t StreamWrite(thandle_t h, void* buffer, tmsize_t size)
{
    if (size <= 0)
        return 0;
    return static_cast<tmsize_t>(static_cast<CRasterStream*>(h)->Write(buffer, 1, static_cast<std::size_t>(size)));
}

toff_t StreamSeek(thandle_t h, toff_t offset, int origin)
{
    auto* s = static_cast<CRasterStream*>(h);
    // Offsets past 0x7FFFFFFF cannot pass through the long taken by Seek, so they are refused with
    // libtiff's failure value.
    if (offset == static_cast<toff_t>(-1) || offset > 0x7FFFFFFF)
        return static_cast<toff_t>(-1);
    if (!s->Seek(static_cast<long>(offset), origin))
        return static_cast<toff_t>(-1);
    // The new absolute position is what libtiff wants back from a seek.
    const long at = s->Tell();
    return at < 0 ? static_cast<toff_t>(-1) : static_cast<toff_t>(at);
}

// Does nothing, so TIFFClose leaves the caller's stream open.
int StreamClose(thandle_t) { return 0; }

toff_t StreamSize(thandle_t h)
{
    const long size = static_cast<CRasterStream*>(h)->Size();
    // An unknown size of -1 is reported as 0.
    return size < 0 ? 0 : static_cast<toff_t>(size);
}

// Returning 0 refuses mapping, so libtiff reads everything through the callbacks above.
int StreamMap(thandle_t, void**, toff_t*) { return 0; }
void StreamUnmap(thandle_t, void*, toff_t) {}

// Formats the module name and message into the sink image's last error, cut to fit the buffers.
// With a null sink the message is dropped.
int OnTiffError(TIFF*, void* sink, const char* module, const char* format, va_list args)
{
    if (sink) {
        char text[256];
        std::vsnprintf(text, sizeof text, format, args);
        char line[600];
        std::snprintf(line, sizeof line, "%s: %s", module ? module : "TIFF", text);
        static_cast<CRasterImage*>(sink)->SetLastError(line);
    }
    return 1;
}

int OnTiffWarning(TIFF*, void* warned, const char*, const char*, va_list)
{
    // A warning only sets the caller's flag, if one was given. Decode resets the flag before each
    // read and refuses the page when it is set.
    if (warned)
        *static_cast<bool*>(warned) = true;
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* t) const noexcept { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

struct Failure {
    const char* text;
};

// Any exception from assign becomes false, so a size too large to allocate reports failure instead
// of throwing. The elements are value-initialised, which is zero for the byte and integer buffers
// used here.
template <class T>
bool Allocate(std::vector<T>& v, std::size_t n) noexcept
{
    try {
        v.assign(n, T{});
        return true;
    } catch (...) {
        return false;
    }
}

BYTE Clamp255(double v) noexcept
{
    // Rounds to nearest by adding 0.5 before truncating: 127.6 gives 128. Values below 0 give 0,
    // and values above 255 give 255.
    return static_cast<BYTE>(v < 0 ? 0 : (v > 255 ? 255 : v + 0.5));
}

double LinearToSrgb(double v) noexcept
{
    // 0.41667 is about 1/2.4. For example, 1.0 gives 1.055 - 0.055 = 1, so full linear light maps
    // to full sRGB.
    return v > 0.00304 ? 1.055 * std::pow(v, 0.41667) - 0.055 : 12.92 * v;
}

// One CIE L*a*b* sample (L 0-255 for 0-100, a and b signed) to blue, green, red.
void LabToBgr(BYTE l8, signed char a8, signed char b8, BYTE* out) noexcept
{
    // Scales the stored byte back to L: 255 gives 100.
    const double L = l8 * 100.0 / 255.0;
    const double fy = (L + 16.0) / 116.0;
    const double fx = fy + a8 / 500.0;
    const double fz = fy - b8 / 200.0;
    // Cubes the f values and scales by the white point. For white (L 100, a and b 0), fy is 1,
    // giving X 0.95047, Y 1 and Z 1.0883.
    const double X = 0.95047 * fx * fx * fx;
    const double Y = fy * fy * fy;
    const double Z = 1.0883 * fz * fz * fz;
    // Converts XYZ to linear red, green and blue. White comes out at about 1.0 in each, which ends
    // as 255 below.
    const double r = 3.240479 * X - 1.53715 * Y - 0.498535 * Z;
    const double g = -0.969256 * X + 1.875992 * Y + 0.041556 * Z;
    const double b = 0.055648 * X - 0.204043 * Y + 1.057311 * Z;
    // Written in blue, green, red order, as 24-bit picture rows keep it.
    out[0] = Clamp255(LinearToSrgb(b) * 255.0);
    out[1] = Clamp255(LinearToSrgb(g) * 255.0);
    out[2] = Clamp255(LinearToSrgb(r) * 255.0);
}

// Entries marked writable are the codecs Encode may choose. Whether libtiff was built with each
// codec is asked at run time.
constexpr TiffCodec kCodecs[] = {
    {COMPRESSION_NONE, "None", false, true},
    {COMPRESSION_LZW, "LZW", false, true},
    {COMPRESSION_PACKBITS, "PackBits", false, true},
    {COMPRESSION_THUNDERSCAN, "ThunderScan", false, false},
    {COMPRESSION_NEXT, "NeXT", false, false},
    {COMPRESSION_JPEG, "JPEG", false, true},
    {COMPRESSION_OJPEG, "Old-style JPEG", false, false},
    {COMPRESSION_CCITTRLE, "CCITT RLE", false, false},
    {COMPRESSION_CCITTRLEW, "CCITT RLE/W", false, false},
    {COMPRESSION_CCITTFAX3, "CCITT Group 3", false, true},
    {COMPRESSION_CCITTFAX4, "CCITT Group 4", false, true},
    {COMPRESSION_ADOBE_DEFLATE, "Deflate", false, true},
    {COMPRESSION_DEFLATE, "Deflate (old code)", false, true},
    {COMPRESSION_SGILOG, "SGILog", false, false},
    {COMPRESSION_SGILOG24, "SGILog24", false, false},
};

// A code must be in the table, be marked writable and be configured in libtiff. Any other code
// gives false, so EncodeBody falls back to a default.
bool Writable(unsigned code) noexcept
{
    for (const TiffCodec& c : kCodecs)
        if (c.code == code)
            return c.writable && TIFFIsCODECConfigured(static_cast<uint16_t>(code));
    return false;
}

} // namespace

std::vector<TiffCodec> RasterTiffCodecs()
{
    std::vector<TiffCodec> list;
    // Copies the table, filling in for each entry whether the linked libtiff has that codec.
    for (TiffCodec c : kCodecs) {
        c.configured = TIFFIsCODECConfigured(static_cast<uint16_t>(c.code)) != 0;
        list.push_back(c);
    }
    return list;
}

// Opens libtiff on the stream with per-handle error and warning targets, either of which may be
// null. The stream's address becomes the handle passed to every callback, so the stream must
// outlive the returned TIFF. libtiff's largest single allocation is held to RASTER_MAX_MEMORY.
TIFF* OpenTiffOverStream(CRasterStream& stream, const char* mode, CRasterImage* sink, bool* warned) noexcept
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    // The caller reports a null result as an open failure.
    if (!options)
        return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnTiffError, sink);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnTiffWarning, warned);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(RASTER_MAX_MEMORY));
    TIFF* tif = TIFFClientOpenExt("TIFF IMAGE", mode, &stream, StreamRead, StreamWrite, StreamSeek, StreamClose,
                                  StreamSize, StreamMap, StreamUnmap, options);
    TIFFOpenOptionsFree(options);
    return tif;
}

// ---- decoding ----

namespace {

// Tells StoreRow how to turn one file row into a picture row.
enum class Sample { Copy, TwoBit, High16, GreyAlpha, Lab };

struct PageLayout {
    // Width and height stay 0 when their tags are missing, and Decode refuses a page with either
    // at 0.
    uint32_t width = 0, height = 0;
    uint16_t spp = 1, bps = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    uint16_t orientation = ORIENTATION_TOPLEFT;
};

// Decides whether a page can be stored without libtiff's RGBA reader, and how. One-sample grey, or
// palette up to 8 bits, is copied as is at 1, 4 or 8 bits, widened to 4 bits at 2 bits, and cut to
// its high byte at 16-bit grey. Grey with alpha, and Lab, need contiguous 8-bit samples. Returning
// false sends the page to the RGBA path.
bool OwnPath(const PageLayout& p, Sample& kind) noexcept
{
    const bool grey = p.photometric == PHOTOMETRIC_MINISBLACK || p.photometric == PHOTOMETRIC_MINISWHITE;
    if (p.spp == 1 && (grey || (p.photometric == PHOTOMETRIC_PALETTE && p.bps <= 8))) {
        switch (p.bps) {
        // One-sample rows are stored whatever the planar configuration, since there is only one
        // plane.
        case 1: case 4: case 8: kind = Sample::Copy; return true;
        case 2: kind = Sample::TwoBit; return true;
        case 16: if (grey) { kind = Sample::High16; return true; } return false;
        default: return false;
        }
    }
    if (p.planar != PLANARCONFIG_CONTIG)
        return false;
    if (p.spp == 2 && p.bps == 8 && grey) {
        kind = Sample::GreyAlpha;
        return true;
    }
    if (p.spp >= 3 && p.bps == 8 && p.photometric == PHOTOMETRIC_CIELAB) {
        kind = Sample::Lab;
        return true;
    }
    return false;
}

// Stores one file row, given in src, in a picture row. Copy never writes more than the smaller of
// the file row and the picture row.
void StoreRow(CRasterImage& image, Sample kind, const BYTE* src, std::size_t srcBytes, long row, int spp) noexcept
{
    BYTE* dst = image.RowBits(row);
    const long w = image.Width();
    switch (kind) {
    case Sample::Copy:
        std::memcpy(dst, src, srcBytes < image.RowStride() ? srcBytes : image.RowStride());
        break;
    case Sample::TwoBit:
        for (long x = 0; x < w; ++x) {
            // Pixel x sits in byte x/4, with the first pixel in the high bits. For x=5 it is byte
            // 1 shifted by 4, and the result goes into the low nibble of picture byte 2, keeping
            // values 0 to 3 as 4-bit indices.
            const int v = (src[x >> 2] >> (6 - 2 * (x & 3))) & 3;
            if (x & 1)
                dst[x >> 1] = static_cast<BYTE>((dst[x >> 1] & 0xF0) | v);
            else
                dst[x >> 1] = static_cast<BYTE>((dst[x >> 1] & 0x0F) | (v << 4));
        }
        break;
    case Sample::High16:
        for (long x = 0; x < w; ++x) {
            uint16_t v;
            // memcpy reads the 16-bit sample in the host's byte order without an unaligned access;
            // only the high byte is kept.
            std::memcpy(&v, src + 2 * x, 2);
            dst[x] = static_cast<BYTE>(v >> 8);
        }
        break;
    case Sample::GreyAlpha:
        for (long x = 0; x < w; ++x) {
            dst[x] = src[2 * x];
            image.SetAlphaAt(x, row, src[2 * x + 1]);
        }
        break;
    case Sample::Lab:
        for (long x = 0; x < w; ++x) {
            // Stepping by spp skips any extra samples after L, a and b.
            const BYTE* p = src + static_cast<std::size_t>(x) * spp;
            LabToBgr(p[0], static_cast<signed char>(p[1]), static_cast<signed char>(p[2]), dst + 3 * x);
        }
        break;
    }
}

// Fills the picture's colour table for a one-sample page. A palette page uses its colormap;
// otherwise a grey ramp of 1 << bits levels is built, capped at 256 and at the picture's colour
// count.
void SetPagePalette(CRasterImage& image, TIFF* tif, const PageLayout& p)
{
    const int bits = p.bps > 8 ? 8 : p.bps;
    const int n = 1 << bits;
    if (p.photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) && red && green && blue) {
            bool wide = false;
            // TIFF colormaps hold 16-bit values, but when no entry is above 255 the table is taken
            // as already 8-bit.
            for (int i = 0; i < n; ++i)
                wide = wide || red[i] > 255 || green[i] > 255 || blue[i] > 255;
            for (int i = 0; i < n && i < image.ColoursUsed(); ++i) {
                if (wide)
                    image.SetPaletteEntry(i, static_cast<BYTE>(red[i] * 255 / 65535),
                                          static_cast<BYTE>(green[i] * 255 / 65535),
                                          static_cast<BYTE>(blue[i] * 255 / 65535));
                else
                    image.SetPaletteEntry(i, static_cast<BYTE>(red[i]), static_cast<BYTE>(green[i]),
                                          static_cast<BYTE>(blue[i]));
            }
            return;
        }
    }
    const bool inverted = p.photometric == PHOTOMETRIC_MINISWHITE;
    // The ramp is evenly spaced. 4 bits gives a step of 17 (0, 17, ..., 255), and 2 bits gives 0,
    // 85, 170, 255 in the first four entries of the 4-bit picture. Min-is-white runs the ramp
    // backwards, so index 0 is white.
    const int step = 255 / (n - 1);
    for (int i = 0; i < n && i < image.ColoursUsed(); ++i) {
        const BYTE v = static_cast<BYTE>(inverted ? 255 - i * step : i * step);
        image.SetPaletteEntry(i, v, v, v);
    }
}

// Turns a page read as stored (first file row at the top) the way its
// orientation says.
void Orient(CRasterImage& image, uint16_t orientation) noexcept
{
    switch (orientation) {
    case ORIENTATION_TOPRIGHT: image.MirrorColumns(); break;
    // Flipping both rows and columns gives a half turn.
    case ORIENTATION_BOTRIGHT: image.FlipRows(); image.MirrorColumns(); break;
    case ORIENTATION_BOTLEFT: image.FlipRows(); break;
    case ORIENTATION_LEFTTOP: image.RotateQuarterRight(); image.MirrorColumns(); break;
    case ORIENTATION_RIGHTTOP: image.RotateQuarterRight(); break;
    case ORIENTATION_RIGHTBOT: image.RotateQuarterLeft(); image.MirrorColumns(); break;
    case ORIENTATION_LEFTBOT: image.RotateQuarterLeft(); break;
    // Top-left and any unknown value leave the page as read.
    default: break;
    }
}

} // namespace

CRasterTIF::~CRasterTIF()
{
    // Finishes a multi-page file left open by appending Encode calls.
    Close();
}

// Flushes and closes an open output handle and resets the page state, so the next Encode starts a
// new file. The result is the flush's.
bool CRasterTIF::Close() noexcept
{
    if (!m_out)
        return true;
    const bool ok = TIFFFlush(m_out) == 1;
    TIFFClose(m_out);
    m_out = nullptr;
    m_multiPage = false;
    m_pages = 0;
    return ok;
}

bool CRasterTIF::Decode(CRasterStream& stream)
{
    // libtiff meets some damage in the picture data (a fax or JPEG strip that
    // ends early) with only a warning and leaves the rows it could not decode
    // as they were, so a warning while strips or tiles are decoded refuses the
    // page. Warnings before that, such as one of an unknown tag, are harmless.
    bool warned = false;
    // Opened with 'm' so libtiff does not map the file. With a null error sink libtiff's messages
    // are dropped, and the texts set below are what callers see.
    TiffPtr tif(OpenTiffOverStream(stream, "rm", nullptr, &warned));
    if (!tif) {
        SetLastError("Error encountered while opening TIFF file");
        return false;
    }
    const tdir_t pages = TIFFNumberOfDirectories(tif.get());
    // The page count is stored before the page check, so DecodeWith can report it even when the
    // requested page is absent. It is capped at 0xFFFF.
    m_info.frameCount = static_cast<int>(pages > 0xFFFF ? 0xFFFF : pages);
    if (m_info.frameIndex < 0 || m_info.frameIndex >= m_info.frameCount ||
        !TIFFSetDirectory(tif.get(), static_cast<tdir_t>(m_info.frameIndex))) {
        SetLastError("Error: page not present in TIFF file");
        return false;
    }
    TIFF* t = tif.get();
    PageLayout p;
    uint16_t compression = COMPRESSION_NONE;
    // Tags with a TIFF default are read defaulted. Width, height and photometric have no default
    // and are handled below.
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &p.height);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &p.spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &p.bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &p.planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &p.orientation);
    uint32_t rowsPerStrip = p.height;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // A missing photometric tag is guessed: 3 or more samples as RGB, 1-bit as min-is-white,
    // anything else as min-is-black.
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &p.photometric))
        p.photometric = p.spp >= 3 ? PHOTOMETRIC_RGB : (p.bps == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    // Remembers the page's compression so a later EncodeBody can reuse it.
    m_info.codecOption = compression;

    // Sizes past 0x7FFFFFFF could not become the long width and height used below.
    if (p.width == 0 || p.height == 0 || p.width > 0x7FFFFFFF || p.height > 0x7FFFFFFF || p.spp == 0) {
        SetLastError("Corrupted TIFF file!");
        return false;
    }
    // An escape of -1 asks only for the size, which goes into the header while the decode stops
    // with false.
    if (m_info.escape == -1) {
        m_head.biWidth = static_cast<LONG>(p.width);
        m_head.biHeight = static_cast<LONG>(p.height);
        SetLastError("output dimensions returned");
        return false;
    }

    Sample kind = Sample::Copy;
    const bool own = OwnPath(p, kind);
    int bits = 24;
    if (own && kind != Sample::Lab)
        bits = p.bps == 1 ? 1 : (p.bps <= 4 ? 4 : 8);
    if (!Create(static_cast<long>(p.width), static_cast<long>(p.height), bits, RASTER_FORMAT_TIF)) {
        // Create's own message is kept when it names the memory limit.
        if (!std::strstr(LastError(), "RASTER_MAX_MEMORY"))
            SetLastError("CRasterTIF can't create image");
        return false;
    }

    // Resolution, and the page position.
    float xres = 0, yres = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(t, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Converts pixels per centimetre to pixels per inch and rounds: 118.11 per centimetre gives
    // 300. Zero, negative, NaN and absurd values give 0.
    auto dpi = [unit](float v) {
        const double d = unit == RESUNIT_CENTIMETER ? v * 2.54 : v;
        return static_cast<int>(d > 0 && d < 1e6 ? std::floor(d + 0.5) : 0);
    };
    if (TIFFGetField(t, TIFFTAG_XRESOLUTION, &xres))
        SetHorzDpi(dpi(xres));
    if (TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres))
        SetVertDpi(dpi(yres));
    float xpos = 0, ypos = 0;
    // Infinite or NaN positions are skipped, and the rest are held to ±1e9 so the int conversion
    // cannot overflow.
    if (TIFFGetField(t, TIFFTAG_XPOSITION, &xpos) && std::isfinite(xpos))
        m_info.xOffset = static_cast<int>(std::fmax(-1e9f, std::fmin(1e9f, xpos)));
    if (TIFFGetField(t, TIFFTAG_YPOSITION, &ypos) && std::isfinite(ypos))
        m_info.yOffset = static_cast<int>(std::fmax(-1e9f, std::fmin(1e9f, ypos)));
    m_info.transparentIndex = -1;
    // The TIFF default strip height is far larger than any page, so it is cut to the page height.
    if (rowsPerStrip > p.height)
        rowsPerStrip = p.height;

    // On the RGBA path, 4 samples (colour and alpha) or 2 samples (grey and alpha) are taken to
    // carry alpha.
    const bool alpha = (own && kind == Sample::GreyAlpha) || (!own && (p.spp == 4 || p.spp == 2));
    if (alpha && !CreateAlphaPlane()) {
        SetLastError("No space for raster buffer");
        Release();
        return false;
    }
    const long h = static_cast<long>(p.height);
    const long w = static_cast<long>(p.width);

    // Releases the half-built picture, so a failed decode leaves no partial image.
    auto fail = [this](const char* text) {
        SetLastError(text);
        Release();
        return false;
    };

    if (!own) {
        char message[1024];
        if (!TIFFRGBAImageOK(t, message))
            return fail("Corrupted TIFF file!");
        {
            std::vector<uint32_t> raster;
            // The RGBA raster takes 4 bytes per pixel, so the pixel count is checked against a
            // quarter of the limit before allocating.
            if (static_cast<std::size_t>(p.width) * p.height > RASTER_MAX_MEMORY / 4 ||
                !Allocate(raster, static_cast<std::size_t>(p.width) * p.height))
                return fail("No space for raster buffer");
            // libtiff's RGBA reader can flip a page but not turn it, so the
            // pixels are read as stored and turned below, as on the own path.
            TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
            // The reader multiplies colour by an unassociated alpha, where the
            // picture keeps the stored colour beside its alpha plane; marked
            // associated (here only, the file is not written) the colour
            // comes back as stored.
            uint16_t extraCount = 0;
            uint16_t* extraKinds = nullptr;
            if (TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds) && extraCount > 0 && extraKinds &&
                extraKinds[0] == EXTRASAMPLE_UNASSALPHA) {
                std::vector<uint16_t> kinds(extraKinds, extraKinds + extraCount); // libtiff frees its own array
                kinds[0] = EXTRASAMPLE_ASSOCALPHA;
                TIFFSetField(t, TIFFTAG_EXTRASAMPLES, extraCount, kinds.data());
            }
            // Only warnings raised during the pixel read refuse the page.
            warned = false;
            // Asking for bottom-left puts the file's last row first, matching the picture's
            // bottom-up rows, so raster row y fills picture row y.
            if (!TIFFReadRGBAImageOriented(t, p.width, p.height, raster.data(), ORIENTATION_BOTLEFT, 1) || warned)
                return fail("Corrupted TIFF file!");
            for (long y = 0; y < h; ++y) {
                BYTE* dst = RowBits(y);
                const uint32_t* src = raster.data() + static_cast<std::size_t>(y) * p.width;
                for (long x = 0; x < w; ++x) {
                    // Unpacks each packed pixel into blue, green, red order, with alpha going to
                    // the alpha plane.
                    dst[3 * x] = static_cast<BYTE>(TIFFGetB(src[x]));
                    dst[3 * x + 1] = static_cast<BYTE>(TIFFGetG(src[x]));
                    dst[3 * x + 2] = static_cast<BYTE>(TIFFGetR(src[x]));
                    if (alpha)
                        SetAlphaAt(x, y, static_cast<BYTE>(TIFFGetA(src[x])));
                }
            }
        }
        // The orientation tag was forced to top-left above, so the page is turned here from the
        // value read earlier.
        Orient(*this, p.orientation);
        return true;
    }

    if (kind != Sample::Lab)
        SetPagePalette(*this, t, p);

    // The byte length of one file row as libtiff decodes it for this page.
    const tmsize_t scanline = TIFFScanlineSize(t);
    if (scanline <= 0)
        return fail("Corrupted TIFF file!");
    const std::size_t line = static_cast<std::size_t>(scanline);
    // The file's rows are read into a band before they become the picture's.
    // Every layout read here keeps a file row within a few picture rows (Lab
    // with an extra sample or two, 16-bit grey, grey and alpha), and the band
    // is held to the picture limit too: a row of many more samples or a band
    // of that many rows is refused before anything is allocated for it.
    if (line > 4 * static_cast<std::size_t>(RowStride()))
        return fail(RASTER_TOO_LARGE);
    // Compares by division so that rows times line cannot overflow.
    auto bandAllowed = [line](uint32_t rows) { return rows <= RASTER_MAX_MEMORY / line; };
    // A band of whole rows: one strip, or one row of tiles.
    auto emit = [&](const BYTE* band, long firstRow, long rows) {
        for (long r = 0; r < rows && firstRow + r < h; ++r)
            StoreRow(*this, kind, band + static_cast<std::size_t>(r) * line, line, h - 1 - (firstRow + r), p.spp);
    };
    std::vector<BYTE> band;
    if (TIFFIsTiled(t)) {
        uint32_t tw = 0, th = 0;
        TIFFGetField(t, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(t, TIFFTAG_TILELENGTH, &th);
        const tmsize_t tileSize = TIFFTileSize(t);
        const tmsize_t tileRow = TIFFTileRowSize(t);
        // A tile row times the tile height larger than the tile would make the copy below read
        // past the tile buffer.
        if (tw == 0 || th == 0 || tileSize <= 0 || tileRow <= 0 ||
            static_cast<std::size_t>(tileRow) * th > static_cast<std::size_t>(tileSize))
            return fail("Corrupted tiled TIFF file!");
        // A tile is read whole, so its size is held to the working-memory
        // bound; the band holds only the rows of the picture.
        if (static_cast<std::size_t>(tileSize) > RASTER_MAX_MEMORY)
            return fail(RASTER_TOO_LARGE);
        // The band needs no more rows than the page has, even when tiles are taller.
        const uint32_t bandRows = std::min(th, p.height);
        if (!bandAllowed(bandRows))
            return fail(RASTER_TOO_LARGE);
        std::vector<BYTE> tile;
        if (!Allocate(tile, static_cast<std::size_t>(tileSize)) || !Allocate(band, line * bandRows))
            return fail("No space for raster buffer");
        const std::size_t bitsPerPixel = std::size_t{p.bps} * p.spp;
        for (uint32_t ty = 0; ty < p.height; ty += th) {
            // Any nonzero escape cancels between bands of rows.
            if (m_info.escape)
                return fail("Cancelled");
            for (uint32_t tx = 0; tx < p.width; tx += tw) {
                warned = false;
                if (TIFFReadTile(t, tile.data(), tx, ty, 0, 0) < 0 || warned)
                    return fail("Corrupted tiled TIFF file!");
                // The tile's first byte within the file row. With 16 bits per pixel, tx 256 starts
                // at byte 512.
                const std::size_t column = tx * bitsPerPixel / 8;
                if (column >= line)
                    continue;
                // Right-edge tiles are cut to the bytes left in the row. With 8-bit grey 300 wide
                // and 256-wide tiles, the second tile copies 44 bytes per row.
                const std::size_t bytes = std::min<std::size_t>(static_cast<std::size_t>(tileRow), line - column);
                for (uint32_t r = 0; r < std::min(th, p.height - ty); ++r)
                    std::memcpy(band.data() + r * line + column, tile.data() + r * static_cast<std::size_t>(tileRow),
                                bytes);
            }
            emit(band.data(), static_cast<long>(ty), static_cast<long>(std::min(th, p.height - ty)));
            // Progress is reported as the first row of the band just stored.
            SetProgress(static_cast<long>(ty));
        }
    } else {
        // A strip height of 0 is taken as one strip for the whole page.
        if (rowsPerStrip == 0)
            rowsPerStrip = p.height;
        if (!bandAllowed(rowsPerStrip))
            return fail(RASTER_TOO_LARGE);
        if (!Allocate(band, line * rowsPerStrip))
            return fail("No space for raster buffer");
        const tstrip_t strips = TIFFNumberOfStrips(t);
        for (tstrip_t s = 0; s < strips; ++s) {
            if (m_info.escape)
                return fail("Cancelled");
            const uint64_t first = static_cast<uint64_t>(s) * rowsPerStrip;
            if (first >= p.height)
                break;
            // The last strip may be shorter. With height 100 and 16 rows per strip, strip 6 starts
            // at row 96 and reads 4 rows.
            const uint32_t rows = static_cast<uint32_t>(std::min<uint64_t>(rowsPerStrip, p.height - first));
            warned = false;
            // The size limit keeps the decoded strip within the rows the band holds.
            if (TIFFReadEncodedStrip(t, s, band.data(), static_cast<tmsize_t>(line * rows)) < 0 || warned)
                return fail("Corrupted TIFF file!");
            emit(band.data(), static_cast<long>(first), static_cast<long>(rows));
            SetProgress(static_cast<long>(first));
        }
    }

    Orient(*this, p.orientation);
    return true;
}

// ---- encoding ----

bool CRasterTIF::Encode(CRasterStream& stream, bool append)
{
    // Needs a stream and a valid picture before any handle is opened.
    if (!CheckEncodable(&stream))
        return false;
    // Closes any open handle and resets the page state, so the next Encode starts a new file.
    auto fail = [this](const char* text) {
        if (m_out) {
            TIFFClose(m_out);
            m_out = nullptr;
        }
        m_multiPage = false;
        m_pages = 0;
        SetLastError(text);
        return false;
    };
    // Only the first call opens a handle on the stream. While m_out stays open, later calls keep
    // writing to the stream it was opened on.
    if (!m_out) {
        m_out = OpenTiffOverStream(stream, "w", this);
        if (!m_out)
            return fail("initialization fail");
    }
    // Pages count from 1, and the page number and page count are both given as the pages written
    // so far.
    m_multiPage = append || m_pages > 0;
    ++m_pages;
    if (!EncodeBody(m_out, m_multiPage, m_pages, m_pages))
        return fail(std::strcmp(LastError(), "Cancelled") == 0 ? "Cancelled" : "Error saving TIFF file");
    if (append) {
        // Finishing the directory ends this page and leaves the handle open for the next append or
        // for Close.
        if (!TIFFWriteDirectory(m_out))
            return fail("Error saving TIFF directory");
        return true;
    }
    // Without append, flushing writes out the page and closing ends the file.
    if (!TIFFFlush(m_out))
        return fail("Error saving TIFF file");
    TIFFClose(m_out);
    m_out = nullptr;
    m_multiPage = false;
    m_pages = 0;
    return true;
}

// Sets the tags for one page from the picture and writes its rows top first. For 1-bit pictures it
// can change the colour table and pixels in place.
bool CRasterTIF::EncodeBody(TIFF* tif, bool multiPage, int page, int pageCount)
{
    if (!tif || !IsValid())
        return false;
    const int bits = BitsPerPixel();
    // Alpha is written only for 24-bit and 8-bit pictures, as a fourth or second sample.
    const bool alpha = HasAlphaPlane() && (bits == 24 || bits == 8);
    uint16_t spp = bits == 24 ? 3 : 1;
    if (alpha)
        ++spp;
    const uint16_t bps = static_cast<uint16_t>(bits == 24 ? 8 : bits);
    const long w = Width();
    const long h = Height();

    uint16_t photometric = PHOTOMETRIC_RGB;
    if (bits == 1) {
        photometric = PHOTOMETRIC_MINISWHITE;
        // When entry 0 is darker than entry 1, the colours are swapped and every bit inverted. For
        // example, black at 0 and white at 1 become white at 0, with each pixel's bit flipped, so
        // every pixel keeps its colour.
        if (RasterGreyLevel(PaletteEntry(0)) < RasterGreyLevel(PaletteEntry(1))) {
            // Min-is-white wants white at 0: swap the colours and invert the
            // bits, which keeps the page's appearance.
            RGBQUAD* table = PaletteEntries();
            std::swap(table[0], table[1]);
            for (long y = 0; y < h; ++y) {
                BYTE* row = RowBits(y);
                for (DWORD i = 0; i < RowStride(); ++i)
                    row[i] = static_cast<BYTE>(~row[i]);
            }
            m_info.nearestValid = false;
        }
    } else if (bits == 4 || bits == 8) {
        const int n = ColoursUsed();
        // Only an exact rising grey ramp, with steps of 17 at 4 bits or 1 at 8 bits, is written as
        // min-is-black. An inverted ramp, like the one a min-is-white page decodes to, is written
        // as a palette.
        const int step = 255 / (n - 1);
        bool ramp = true;
        for (int i = 0; i < n && ramp; ++i) {
            const RGBQUAD e = PaletteEntry(i);
            ramp = e.rgbRed == i * step && e.rgbGreen == i * step && e.rgbBlue == i * step;
        }
        photometric = ramp ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE;
    }

    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(h));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (alpha) {
        // Marked unassociated: colour is stored as is, next to the alpha.
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // Always inches, so the dpi values go out unchanged. A dpi of 0 is left out.
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (XDpi() > 0)
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(XDpi()));
    if (YDpi() > 0)
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(YDpi()));
    // Pages of a multi-page file are tagged as pages with their number, count and a name like Page
    // 2.
    if (multiPage) {
        char name[32];
        std::snprintf(name, sizeof name, "Page %d", page);
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, static_cast<uint16_t>(page), static_cast<uint16_t>(pageCount));
        TIFFSetField(tif, TIFFTAG_PAGENAME, name);
    } else {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        // ×257 maps 255 to 65535, the full 16-bit range that the decoder scales back by /65535.
        // Entries past 1 << bits stay 0.
        std::vector<uint16_t> red(256), green(256), blue(256);
        for (int i = 0; i < (1 << bits); ++i) {
            const RGBQUAD e = PaletteEntry(i);
            red[i] = static_cast<uint16_t>(e.rgbRed * 257);
            green[i] = static_cast<uint16_t>(e.rgbGreen * 257);
            blue[i] = static_cast<uint16_t>(e.rgbBlue * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }

    // Compression: the one the page came with when it suits the page, else
    // the usual one for the depth.
    unsigned compression = m_info.codecOption;
    const bool fax = compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
    const bool jpeg = compression == COMPRESSION_JPEG;
    // The page's own compression is kept unless it is unset, not writable, fax on anything but
    // 1-bit one-sample pixels, or JPEG on anything but 8-bit non-palette samples. Otherwise a
    // default for the depth is chosen, and no compression is used when that default is not
    // configured.
    if (compression == 0 || !Writable(compression) || (fax && !(bits == 1 && spp == 1)) ||
        (jpeg && !(bps == 8 && photometric != PHOTOMETRIC_PALETTE))) {
        switch (bits) {
        case 1: compression = COMPRESSION_CCITTFAX4; break;
        case 8: compression = alpha ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_PACKBITS; break;
        case 24: compression = alpha ? COMPRESSION_ADOBE_DEFLATE : COMPRESSION_JPEG; break;
        default: compression = COMPRESSION_NONE; break;
        }
        if (!Writable(compression))
            compression = COMPRESSION_NONE;
    }
    if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_PALETTE)
        compression = COMPRESSION_PACKBITS;
    TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<uint16_t>(compression));
    // The horizontal predictor is added for LZW and Deflate only with samples of 8 bits or more.
    if ((compression == COMPRESSION_LZW || compression == COMPRESSION_ADOBE_DEFLATE ||
         compression == COMPRESSION_DEFLATE) && bps >= 8)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // libtiff's default strip height. For JPEG it is rounded up to a multiple of 8, so 13 becomes
    // 16.
    uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
    if (compression == COMPRESSION_JPEG) {
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, static_cast<int>(m_info.jpegQuality));
        rowsPerStrip = (rowsPerStrip + 7) / 8 * 8;
    }
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

    const tmsize_t scanline = TIFFScanlineSize(tif);
    if (scanline <= 0)
        return false;
    std::vector<BYTE> row;
    // The row buffer gets a few bytes of slack beyond the scanline size.
    if (!Allocate(row, static_cast<std::size_t>(scanline) + 4))
        return false;
    for (long y = 0; y < h; ++y) {
        if (m_info.escape) {
            SetLastError("Cancelled");
            return false;
        }
        // File rows run top first and picture rows bottom first, so file row y comes from picture
        // row h-1-y.
        const long src = h - 1 - y;
        const BYTE* in = RowBits(src);
        BYTE* out = row.data();
        // Blue, green, red becomes red, green, blue, with any alpha after the colour.
        if (bits == 24) {
            for (long x = 0; x < w; ++x) {
                *out++ = in[3 * x + 2];
                *out++ = in[3 * x + 1];
                *out++ = in[3 * x];
                if (alpha)
                    *out++ = AlphaAt(x, src);
            }
        } else if (alpha) {
            for (long x = 0; x < w; ++x) {
                *out++ = in[x];
                *out++ = AlphaAt(x, src);
            }
        } else {
            // 1-, 4- and 8-bit rows without alpha are copied as stored, up to the smaller of the
            // scanline and the picture row.
            std::memcpy(out, in, std::min<std::size_t>(static_cast<std::size_t>(scanline), RowStride()));
        }
        // Rows go to libtiff in order from 0, which line-by-line writing needs for compressed
        // strips.
        if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0)
            return false;
    }
    return true;
}

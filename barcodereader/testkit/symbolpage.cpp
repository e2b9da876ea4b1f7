/*
 * Builds synthetic barcode pages for tests. StandardSamples lists one sample per symbology,
 * EncodeElements turns a spec into alternating bar and space widths in half modules (from zint, or
 * a fixed table for patch codes), and DrawSymbol paints them with anti-aliased edges onto a white
 * page from BlankPage. Pages can then be turned in quarter turns, skewed, blurred and noised. They
 * are then either written as TIFF files of chosen depth, compression and tiling, or laid out in
 * memory as a StavikBitmap. GreyPage pixels are 8-bit grey with 255 as white.
 */
#include "testkit/symbolpage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>

#include <tiffio.h>
#include <zint.h>

namespace stavik_testkit {

// A value outside the enumeration falls through the switch and gives an empty string.
const char* TypeName(Symbology s)
{
    switch (s) {
    case Symbology::Code39: return "CODE39";
    case Symbology::Code128: return "CODE128";
    case Symbology::Itf: return "CODE25";
    case Symbology::Ean13: return "EAN13";
    case Symbology::Ean8: return "EAN8";
    case Symbology::UpcA: return "UPCA";
    case Symbology::UpcE: return "UPCE";
    case Symbology::Patch: return "PATCH";
    }
    return "";
}

const std::vector<Sample>& StandardSamples()
{
    // Built once, on first call, and shared by every caller for the rest of the program.
    static const std::vector<Sample> samples = {
        {Symbology::Code39, "STAVIK-39", "STAVIK-39", 0.013, nullptr},
        {Symbology::Code128, "Stavik 128/ok", "Stavik 128/ok", 0.013, nullptr},
        {Symbology::Itf, "0123456789", "0123456789", 0.013, nullptr},
        {Symbology::Ean13, "400638133393", "4006381333931", 0.013, nullptr},
        {Symbology::Ean8, "1234567", "12345670", 0.013, nullptr},
        {Symbology::UpcA, "01234567890", "012345678905", 0.013, nullptr},
        {Symbology::UpcE, "0425261", "042100005264", 0.013, nullptr},
        {Symbology::Patch, "T", "Type T", 0.03, "Type III"},
    };
    return samples;
}

std::vector<int> EncodeElements(const SymbolSpec& spec, std::string* error)
{
    // Patch codes are not encoded by zint but looked up by name in the table below; an unknown
    // name gives an empty list.
    if (spec.symbology == Symbology::Patch) {
        static const struct {
            const char* name;
            int wide;
        } kPatch[] = {{"I", 80}, {"II", 65}, {"III", 68}, {"IV", 20}, {"VI", 5}, {"T", 17}};
        for (const auto& p : kPatch) {
            if (spec.data != p.name)
                continue;
            std::vector<int> e;
            for (int k = 0; k < 7; ++k)
                e.push_back((p.wide >> (6 - k)) & 1 ? 5 : 2);
            return e;
        }
        if (error)
            *error = "no such patch code";
        return {};
    }
    int code = 0;
    switch (spec.symbology) {
    case Symbology::Code39: code = BARCODE_CODE39; break;
    case Symbology::Code128: code = BARCODE_CODE128; break;
    case Symbology::Itf: code = BARCODE_C25INTER; break;
    case Symbology::Ean13:
    // zint's EANX type chooses EAN-13 or EAN-8 from the length of the data, so both share one
    // code.
    case Symbology::Ean8: code = BARCODE_EANX; break;
    case Symbology::UpcA: code = BARCODE_UPCA; break;
    case Symbology::UpcE: code = BARCODE_UPCE; break;
    default: break;
    }
    // ZBarcode_Delete is the deleter, so the symbol is freed on every return.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    s->symbology = code;
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(spec.data.data()), static_cast<int>(spec.data.size()));
    // Return codes below ZINT_ERROR are warnings and the symbol is used; errors give an empty list
    // and zint's message.
    if (rc >= ZINT_ERROR) {
        if (error)
            *error = s->errtxt;
        return {};
    }
    std::vector<int> elements;
    // Runs are measured along row 0 of zint's encoded data, column x being bit x & 7 of byte x >>
    // 3, starting in a bar; each run is stored as twice its module count, i.e. in half modules.
    bool bar = true;
    int run = 0;
    for (int x = 0; x < s->width; ++x) {
        const bool set = (s->encoded_data[0][x >> 3] >> (x & 7)) & 1;
        if (set != bar) {
            // As bar starts true, a symbol whose first column is a space begins with a zero-width
            // bar, keeping bars at even indexes; columns bar, bar, space, bar give 4, 2, 2.
            elements.push_back(2 * run);
            run = 0;
            bar = set;
        }
        ++run;
    }
    elements.push_back(2 * run);
    return elements;
}

GreyPage BlankPage(double widthInches, double heightInches, int dpi)
{
    GreyPage p;
    p.dpi = dpi;
    // Sizes are rounded to whole pixels, e.g. 8.5 by 11 inches at 200 dpi gives 1700 by 2200, all
    // set to 255.
    p.width = static_cast<int>(std::lround(widthInches * dpi));
    p.height = static_cast<int>(std::lround(heightInches * dpi));
    p.pixels.assign(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height), 255);
    return p;
}

PixelRect DrawSymbol(GreyPage& page, const SymbolSpec& spec, double xInches, double yInches, double grow)
{
    const std::vector<int> elements = EncodeElements(spec);
    // unit is pixels per half module: 0.013-inch modules at 300 dpi give 1.95, so a one-module
    // bar, element 2, is 3.9 pixels wide.
    const double unit = spec.moduleInches * page.dpi / 2.0;
    const double x0 = xInches * page.dpi;
    const int top = static_cast<int>(std::lround(yInches * page.dpi));
    // Only the bottom is clipped to the page; rows above 0 are skipped by the drawing loop.
    const int bottom = std::min(page.height, top + static_cast<int>(std::lround(spec.heightInches * page.dpi)));
    // Ink coverage of each column.
    std::vector<double> cover(static_cast<std::size_t>(page.width), 0.0);
    double x = x0;
    for (std::size_t k = 0; k < elements.size(); ++k) {
        const double w = elements[k] * unit;
        if (k % 2 == 0) {
            // Each bar is widened by grow pixels, half on each side; a negative grow thins it.
            const double a = x - grow / 2, b = x + w + grow / 2;
            // Each column gets the length of its overlap with the bar: a bar from 10.4 to 14.3
            // adds 0.6 to column 10, 1 to columns 11 to 13 and 0.3 to column 14.
            for (int c = std::max(0, static_cast<int>(std::floor(a))); c < std::min(page.width, static_cast<int>(std::ceil(b))); ++c)
                cover[static_cast<std::size_t>(c)] += std::max(0.0, std::min<double>(b, c + 1) - std::max<double>(a, c));
        }
        x += w;
    }
    for (int y = std::max(0, top); y < bottom; ++y)
        for (int c = 0; c < page.width; ++c) {
            // Clamped because grown bars can overlap and add more than 1 to one column.
            const double v = std::clamp(cover[static_cast<std::size_t>(c)], 0.0, 1.0);
            if (v > 0)
                page.At(c, y) = static_cast<std::uint8_t>(std::lround(std::min<double>(page.At(c, y), 255.0 * (1.0 - v))));
        }
    // The rectangle runs from the start rounded down to the end of the last element rounded up,
    // with the clipped bottom; top is not clipped.
    return PixelRect{static_cast<int>(std::floor(x0)), top, static_cast<int>(std::ceil(x)), bottom};
}

GreyPage Rotate(const GreyPage& page, int quarterTurns)
{
    // Any integer is reduced to 0 to 3, so -1 is the same as 3.
    quarterTurns = ((quarterTurns % 4) + 4) % 4;
    if (quarterTurns == 0)
        return page;
    GreyPage out;
    out.dpi = page.dpi;
    const bool swap = quarterTurns % 2 == 1;
    out.width = swap ? page.height : page.width;
    out.height = swap ? page.width : page.height;
    out.pixels.resize(page.pixels.size());
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sx = 0, sy = 0;
            switch (quarterTurns) {
            // One quarter turn moves the source's bottom-left pixel to the output's top-left and
            // swaps width and height; three turns move its top-right pixel there, and two reverse
            // both axes.
            case 1: sx = y; sy = page.height - 1 - x; break;
            case 2: sx = page.width - 1 - x; sy = page.height - 1 - y; break;
            default: sx = page.width - 1 - y; sy = x; break;
            }
            out.At(x, y) = page.At(sx, sy);
        }
    return out;
}

GreyPage Degrade(const GreyPage& page, const Degradation& d)
{
    GreyPage out = page;
    // Each output pixel is mapped back through a rotation about the page centre and takes the
    // bilinear mix of its four nearest source pixels; sources outside the page read as white.
    if (d.skewDegrees != 0) {
        const double a = d.skewDegrees * M_PI / 180.0, cs = std::cos(a), sn = std::sin(a);
        const double cx = page.width / 2.0, cy = page.height / 2.0;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                const double sx = cs * dx + sn * dy + cx - 0.5, sy = -sn * dx + cs * dy + cy - 0.5;
                const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
                const double fx = sx - ix, fy = sy - iy;
                auto at = [&](int px, int py) -> double {
                    return px < 0 || py < 0 || px >= page.width || py >= page.height ? 255.0 : page.At(px, py);
                };
                const double v = (1 - fy) * ((1 - fx) * at(ix, iy) + fx * at(ix + 1, iy)) + fy * ((1 - fx) * at(ix, iy + 1) + fx * at(ix + 1, iy + 1));
                out.At(x, y) = static_cast<std::uint8_t>(std::lround(v));
            }
    }
    if (d.blurSigma > 0) {
        // The kernel reaches three sigmas, e.g. sigma 0.8 gives r = 3 and 7 taps, and is
        // normalized to sum 1; it runs along rows, then columns, clamping at the edges.
        const int r = static_cast<int>(std::ceil(3 * d.blurSigma));
        std::vector<double> kernel(static_cast<std::size_t>(2 * r + 1));
        double sum = 0;
        for (int k = -r; k <= r; ++k)
            sum += kernel[static_cast<std::size_t>(k + r)] = std::exp(-k * k / (2 * d.blurSigma * d.blurSigma));
        for (double& k : kernel)
            k /= sum;
        std::vector<double> tmp(out.pixels.size());
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                double v = 0;
                for (int k = -r; k <= r; ++k)
                    v += kernel[static_cast<std::size_t>(k + r)] * out.At(std::clamp(x + k, 0, out.width - 1), y);
                tmp[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)] = v;
            }
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                double v = 0;
                for (int k = -r; k <= r; ++k)
                    v += kernel[static_cast<std::size_t>(k + r)] *
                         tmp[static_cast<std::size_t>(std::clamp(y + k, 0, out.height - 1)) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)];
                out.At(x, y) = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
            }
    }
    if (d.noise > 0) {
        // Seeding from d.seed makes the same degradation give the same pixels each run.
        std::mt19937 rng(d.seed);
        std::normal_distribution<double> grey(0.0, d.noise);
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        // noise 20 gives speck 0.005: a quarter percent of pixels turn black and a quarter percent
        // white, and the rest move by Gaussian noise of deviation 20, clamped to 0..255.
        const double speck = d.noise / 4000.0;
        for (std::uint8_t& p : out.pixels) {
            const double u = uniform(rng);
            if (u < speck / 2)
                p = 0;
            else if (u < speck)
                p = 255;
            else
                p = static_cast<std::uint8_t>(std::lround(std::clamp(p + grey(rng), 0.0, 255.0)));
        }
    }
    return out;
}

bool WriteTiff(const std::string& path, const std::vector<GreyPage>& pages, const TiffOptions& o)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    bool ok = true;
    for (const GreyPage& page : pages) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(page.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(page.height));
        // A 1-bit page is always grey and written min-is-white, with a set bit for each pixel
        // darker than 128.
        const bool colour = o.colour && !o.oneBit;
        const int samples = colour ? 3 : 1;
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, o.oneBit ? 1 : 8);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        const bool minIsWhite = !colour && (o.oneBit || o.minIsWhite);
        // Compression 0 selects Group 4 fax for 1-bit pages and LZW otherwise.
        const int compression = o.compression ? o.compression : (o.oneBit ? COMPRESSION_CCITTFAX4 : COMPRESSION_LZW);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        // Colour JPEG pages are stored as YCbCr, and JPEGCOLORMODE_RGB has libtiff convert the RGB
        // rows written below.
        if (colour && compression == COMPRESSION_JPEG) {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        } else {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, colour ? PHOTOMETRIC_RGB : minIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        }
        if (o.tileSize) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, o.tileSize);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, o.tileSize);
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, o.oneBit ? static_cast<uint32_t>(page.height) : 64u);
        }
        if (o.writeResolution) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<double>(page.dpi));
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<double>(page.dpi));
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        }
        // 1-bit rows round up to whole bytes, e.g. 100 pixels give 13; other rows take one byte
        // per sample.
        const std::size_t rowBytes = o.oneBit ? (static_cast<std::size_t>(page.width) + 7) / 8 : static_cast<std::size_t>(page.width) * samples;
        std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(page.height), 0);
        for (int y = 0; y < page.height; ++y) {
            std::uint8_t* row = rows.data() + rowBytes * static_cast<std::size_t>(y);
            for (int x = 0; x < page.width; ++x) {
                const std::uint8_t g = page.At(x, y);
                if (o.oneBit) {
                    if (g < 128)
                        row[static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                } else {
                    for (int k = 0; k < samples; ++k)
                        row[static_cast<std::size_t>(x * samples + k)] = minIsWhite ? static_cast<std::uint8_t>(255 - g) : g;
                }
            }
        }
        if (o.tileSize) {
            // Tiles past the page's right or bottom edge are padded with zeros.
            const std::size_t tileRowBytes = static_cast<std::size_t>(TIFFTileRowSize(tif));
            std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize(tif)));
            const std::size_t bitsPixel = o.oneBit ? 1 : 8 * static_cast<std::size_t>(samples);
            for (uint32_t ty = 0; ty < static_cast<uint32_t>(page.height) && ok; ty += o.tileSize)
                for (uint32_t tx = 0; tx < static_cast<uint32_t>(page.width) && ok; tx += o.tileSize) {
                    std::fill(tile.begin(), tile.end(), 0);
                    // offset is the tile's first byte in a page row, on a byte boundary for 1-bit
                    // pages only when the tile size is a multiple of 8; n clips the right-hand
                    // tile, whose rest stays zero.
                    const std::size_t offset = tx * bitsPixel / 8;
                    const std::size_t n = std::min(tileRowBytes, rowBytes - offset);
                    for (uint32_t y = 0; y < o.tileSize && ty + y < static_cast<uint32_t>(page.height); ++y)
                        std::memcpy(tile.data() + y * tileRowBytes, rows.data() + (ty + y) * rowBytes + offset, n);
                    // Writing stops at the first failed tile, scanline or directory, yet the file
                    // is still closed and false returned.
                    ok = TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) >= 0;
                }
        } else {
            for (int y = 0; y < page.height && ok; ++y)
                ok = TIFFWriteScanline(tif, rows.data() + rowBytes * static_cast<std::size_t>(y), static_cast<uint32_t>(y), 0) >= 0;
        }
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return ok;
}

// Rows are padded to 32 bits and stored bottom row first; bmBits points into storage, which must
// outlive the bitmap and not be resized.
StavikBitmap ToBitmap(const GreyPage& page, int bitsPixel, std::vector<std::uint8_t>& storage)
{
    StavikBitmap b{};
    b.bmWidth = page.width;
    b.bmHeight = page.height;
    b.bmPlanes = 1;
    b.bmBitsPixel = static_cast<uint16_t>(bitsPixel);
    // E.g. 100 pixels at 1 bit: (100 + 31) / 32 × 4 = 16 bytes; at 8 bits, 100 bytes.
    const std::size_t rowBytes = ((static_cast<std::size_t>(page.width) * static_cast<std::size_t>(bitsPixel) + 31) / 32) * 4;
    b.bmWidthBytes = static_cast<int32_t>(rowBytes);
    storage.assign(rowBytes * static_cast<std::size_t>(page.height), 0);
    for (int y = 0; y < page.height; ++y) {
        std::uint8_t* row = storage.data() + static_cast<std::size_t>(page.height - 1 - y) * rowBytes;
        for (int x = 0; x < page.width; ++x) {
            const std::uint8_t g = page.At(x, y);
            // Any depth other than 8 is packed one bit per pixel, a bit being set for pixels of
            // 128 and brighter, so a set bit is white.
            if (bitsPixel == 8)
                row[x] = g;
            else if (g >= 128)
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    b.bmBits = storage.data();
    return b;
}

} // namespace stavik_testkit

/*
 * Converts the colour depth of a CRasterImage: it builds the standard 2-, 16- and 256-colour
 * palettes, converts to 8-bit grey, thresholds or dithers to 1 bit, and reduces to a lower depth
 * with optional error diffusion. Apart from the in-place 8-bit grey case, each conversion builds
 * its result in a temporary image and ends with Transfer into this one. ThresholdToMono and
 * DitherToMono call ConvertToGrey first, so this image is already grey if the later step fails.
 * Their row loops, and that of ReduceBitDepth, update m_info.progress and stop early when
 * m_info.escape is set, which leaves the remaining rows of the result as they were created.
 */
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "imaging/library/rasterimage.h"

namespace {

// The byte order is blue, green, red, reserved, as RGBQUAD stores it.
constexpr RGBQUAD kBlack{0, 0, 0, 0};
constexpr RGBQUAD kWhite{255, 255, 255, 0};

// The 4x4 ordered-dither thresholds use each value from 0 to 15 exactly once.
constexpr BYTE kDither[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// The sixteen colours: red, green, blue.
constexpr BYTE kSixteen[16][3] = {
    {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},     {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},     {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// The arguments come red first, but RGBQUAD stores blue first, so the order is reversed here.
RGBQUAD Quad(int r, int g, int b) noexcept
{
    return RGBQUAD{static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r), 0};
}

// The 256-colour table: eight dark colours, two pale ones, eighteen hue
// ramps of twelve (six tints, the hue, five shades), twenty greys and the
// ten system colours.
void StandardPalette256(RGBQUAD* out) noexcept
{
    // The count comes to 8 + 2 + 12 + 17 x 12 + 20 + 3 + 7 = 256 entries, which fills the table
    // exactly.
    int n = 0;
    for (int i = 0; i < 8; ++i)
        out[n++] = Quad(kSixteen[i][0], kSixteen[i][1], kSixteen[i][2]);
    out[n++] = Quad(192, 220, 192);
    out[n++] = Quad(166, 202, 240);
    static constexpr BYTE kFirstRamp[12][3] = {
        {255, 240, 212}, {255, 226, 177}, {255, 212, 142}, {255, 198, 107}, {255, 184, 72}, {255, 170, 37},
        {255, 170, 0},   {220, 146, 0},   {185, 122, 0},   {150, 98, 0},    {115, 74, 0},   {80, 50, 0}};
    for (const auto& c : kFirstRamp)
        out[n++] = Quad(c[0], c[1], c[2]);
    for (int ramp = 1; ramp < 18; ++ramp) {
        // Hues 20 degrees apart, starting at orange.
        const int hue = (40 + ramp * 20) % 360;
        const int sector = hue / 60;
        // f is the position within the 60-degree sector scaled to 0..255. For hue 100, sector is 1
        // and f is 40 x 255 / 60 = 170, giving r 85, g 255, b 0.
        const int f = (hue % 60) * 255 / 60;
        int r = 0, g = 0, b = 0;
        switch (sector) {
        case 0: r = 255; g = f; break;
        case 1: r = 255 - f; g = 255; break;
        case 2: g = 255; b = f; break;
        case 3: g = 255 - f; b = 255; break;
        case 4: r = f; b = 255; break;
        default: r = 255; b = 255 - f; break;
        }
        // Tints in steps of 35/255 of the way to white, shades in steps of 35/255 to black.
        for (int k = 0; k < 6; ++k) {
            // k = 0 gives t = 210, which moves the colour 210/255 of the way to white; k = 5 gives
            // t = 35.
            const int t = (6 - k) * 35;
            out[n++] = Quad(r + (255 - r) * t / 255, g + (255 - g) * t / 255, b + (255 - b) * t / 255);
        }
        out[n++] = Quad(r, g, b);
        for (int k = 1; k <= 5; ++k) {
            // t runs from 220 down to 80, so each shade scales the hue's channels toward black.
            const int t = 255 - 35 * k;
            out[n++] = Quad(r * t / 255, g * t / 255, b * t / 255);
        }
    }
    // This gives 20 greys, from 242 down to 14 in steps of 12.
    for (int v = 242; v >= 14; v -= 12)
        out[n++] = Quad(v, v, v);
    out[n++] = Quad(255, 251, 240);
    out[n++] = Quad(160, 160, 164);
    out[n++] = Quad(128, 128, 128);
    for (int i = 9; i < 16; ++i)
        out[n++] = Quad(kSixteen[i][0], kSixteen[i][1], kSixteen[i][2]);
}

} // namespace

void CRasterImage::MakeStandardPalette() noexcept
{
    RGBQUAD* table = PaletteEntries();
    if (!table)
        return;
    // A 4-bit image gets the sixteen colours, an 8-bit image the 256-entry table, and a 1-bit
    // image black and white. Other depths are left unchanged.
    if (BitsPerPixel() == 4) {
        for (int i = 0; i < 16; ++i)
            table[i] = Quad(kSixteen[i][0], kSixteen[i][1], kSixteen[i][2]);
    } else if (BitsPerPixel() == 8) {
        StandardPalette256(table);
    } else if (BitsPerPixel() == 1) {
        table[0] = kBlack;
        table[1] = kWhite;
    }
    // nearestValid is cleared because the palette has just changed.
    m_info.nearestValid = false;
}

bool CRasterImage::ConvertToGrey() noexcept
{
    if (!IsValid())
        return false;
    const long w = Width(), h = Height();
    // An 8-bit image is converted in place. Each index is mapped to its entry's grey level and the
    // palette is then replaced by the grey one, so each pixel's new index is its old colour's
    // level.
    if (BitsPerPixel() == 8) {
        RGBQUAD* table = PaletteEntries();
        BYTE grey[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = static_cast<BYTE>(RasterGreyLevel(table[i]));
        // A transparent index is remapped the same way as the pixels.
        if (m_info.transparentIndex >= 0 && m_info.transparentIndex < 256)
            m_info.transparentIndex = grey[m_info.transparentIndex];
        for (long y = 0; y < h; ++y) {
            BYTE* row = RowBits(y);
            for (long x = 0; x < w; ++x)
                row[x] = grey[row[x]];
        }
        MakeGreyPalette();
        return true;
    }
    // Every other depth is converted into a new 8-bit image that keeps the selection, alpha plane
    // and resolution.
    CRasterImage tmp;
    tmp.TakeInfoFrom(*this);
    if (!tmp.Create(w, h, 8, m_info.formatType))
        return false;
    tmp.MakeGreyPalette();
    tmp.CopySelection(*this);
    tmp.CopyAlphaPlane(*this);
    tmp.m_head.biXPelsPerMeter = m_head.biXPelsPerMeter;
    tmp.m_head.biYPelsPerMeter = m_head.biYPelsPerMeter;
    tmp.WriteHeaderToBuffer();
    if (BitsPerPixel() == 24) {
        for (long y = 0; y < h; ++y) {
            const BYTE* src = RowBits(y);
            BYTE* dst = tmp.RowBits(y);
            for (long x = 0; x < w; ++x, src += 3)
                dst[x] = static_cast<BYTE>((306 * src[2] + 601 * src[1] + 117 * src[0]) >> 10);
        }
    } else {
        // The transparent index becomes the grey level of the transparent colour.
        if (m_info.transparentIndex >= 0)
            tmp.m_info.transparentIndex = RasterGreyLevel(PaletteEntry(m_info.transparentIndex));
        for (long y = 0; y < h; ++y) {
            BYTE* dst = tmp.RowBits(y);
            for (long x = 0; x < w; ++x)
                dst[x] = static_cast<BYTE>(RasterGreyLevel(PaletteEntry(PixelIndexAt(x, y))));
        }
    }
    return Transfer(tmp);
}

bool CRasterImage::ThresholdToMono(int level) noexcept
{
    if (!IsValid())
        return false;
    if (BitsPerPixel() == 1)
        return true;
    if (!ConvertToGrey())
        return false;
    // A fresh info record that keeps the resolution and the page data.
    CRasterImage tmp;
    // Only the resolution and frame fields carry over, and the result's format type is unknown.
    tmp.m_info.xDpi = m_info.xDpi;
    tmp.m_info.yDpi = m_info.yDpi;
    tmp.m_info.frameIndex = m_info.frameIndex;
    tmp.m_info.frameCount = m_info.frameCount;
    const long w = Width(), h = Height();
    if (!tmp.Create(w, h, 1, RASTER_FORMAT_UNKNOWN))
        return false;
    for (long y = 0; y < h; ++y) {
        m_info.progress = static_cast<int>(y * 100 / h);
        if (m_info.escape)
            break;
        const BYTE* src = RowBits(y);
        BYTE* dst = tmp.RowBits(y);
        for (long x = 0; x < w; ++x)
            if (src[x] > level)
                dst[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    }
    tmp.SetPaletteEntry(0, 0, 0, 0);
    tmp.SetPaletteEntry(1, 255, 255, 255);
    return Transfer(tmp);
}

bool CRasterImage::DitherToMono(int method) noexcept
{
    if (!IsValid())
        return false;
    if (BitsPerPixel() == 1)
        return true;
    if (!ConvertToGrey())
        return false;
    const long w = Width(), h = Height();
    CRasterImage tmp;
    tmp.TakeInfoFrom(*this);
    if (!tmp.Create(w, h, 1, m_info.formatType))
        return false;
    tmp.CopySelection(*this);
    tmp.CopyAlphaPlane(*this);
    auto set = [&tmp](long x, long y) {
        tmp.RowBits(y)[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    };
    // In method 1, d is the grey level scaled to 0..16, and a pixel is white when its cell's
    // threshold is below d or d is 16. Grey 128 gives d = 8, so 8 of the 16 cells are white.
    if (method == 1) {
        for (long y = 0; y < h; ++y) {
            m_info.progress = static_cast<int>(y * 100 / h);
            if (m_info.escape)
                break;
            const BYTE* src = RowBits(y);
            for (long x = 0; x < w; ++x) {
                const int d = src[x] * 16 / 255;
                if (d == 16 || kDither[y & 3][x & 3] < d)
                    set(x, y);
            }
        }
    } else {
        // Every other method diffuses error in place over this image's grey rows. add clamps each
        // value to 0..255 and drops any share that falls outside the image.
        auto add = [this, w, h](long x, long y, int amount) {
            if (x < 0 || x >= w || y >= h)
                return;
            BYTE& v = RowBits(y)[x];
            v = static_cast<BYTE>(std::clamp(v + amount, 0, 255));
        };
        for (long y = 0; y < h; ++y) {
            m_info.progress = static_cast<int>(y * 100 / h);
            if (m_info.escape)
                break;
            for (long x = 0; x < w; ++x) {
                const int g = RowBits(y)[x];
                int error;
                // A value above 128 becomes white and carries a negative error. For example, g =
                // 200 gives an error of -55, and the right neighbour receives -55 x 7 / 16 = -24.
                if (g > 128) {
                    set(x, y);
                    error = g - 255;
                } else {
                    error = g;
                }
                add(x + 1, y, error * 7 / 16);
                add(x - 1, y + 1, error * 3 / 16);
                add(x, y + 1, error * 5 / 16);
                add(x + 1, y + 1, error * 1 / 16);
            }
        }
    }
    tmp.SetPaletteEntry(0, 0, 0, 0);
    tmp.SetPaletteEntry(1, 255, 255, 255);
    return Transfer(tmp);
}

bool CRasterImage::ReduceBitDepth(int bits, bool diffusion, const RGBQUAD* palette, int important) noexcept
{
    // The depth can only be lowered or kept, never raised.
    if (!IsValid() || BitsPerPixel() < bits)
        return false;
    // At the same depth the call returns at once when no limit is asked, or when the header
    // already declares fewer important colours than asked.
    if (BitsPerPixel() == bits &&
        (important == 0 || (m_head.biClrImportant != 0 && static_cast<int>(m_head.biClrImportant) < important)))
        return true;
    const long w = Width(), h = Height();
    CRasterImage tmp;
    tmp.TakeInfoFrom(*this);
    if (!tmp.Create(w, h, bits, m_info.formatType))
        return false;
    // A 24-bit target is refused only after Create has run.
    if (tmp.BitsPerPixel() == 24)
        return false;
    if (important)
        tmp.LimitImportantColours(important);
    tmp.CopySelection(*this);
    tmp.CopyAlphaPlane(*this);
    switch (tmp.BitsPerPixel()) {
    case 1:
        // A palette from the caller takes precedence; without one the standard palette for the
        // depth is used.
        if (palette)
            tmp.LoadPalette(palette, 2);
        else
            tmp.MakeStandardPalette();
        break;
    case 4:
    case 8:
        if (palette)
            tmp.LoadPalette(palette, tmp.ColoursUsed());
        else
            tmp.MakeStandardPalette();
        break;
    default:
        break;
    }

    // Diffused errors per channel for this row and the next.
    std::vector<int> here, next;
    // Each error row has one spare entry on each side, holding three channels each (blue, green,
    // red). Pixel x uses slot x + 1, so its neighbours at x and x + 2 need no bounds check.
    if (diffusion) {
        try {
            here.assign(static_cast<std::size_t>(w + 2) * 3, 0);
            next.assign(static_cast<std::size_t>(w + 2) * 3, 0);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    for (long y = 0; y < h; ++y) {
        m_info.progress = static_cast<int>(y * 100 / h);
        if (m_info.escape)
            break;
        for (long x = 0; x < w; ++x) {
            RGBQUAD c = PixelColorAt(x, y);
            if (!diffusion) {
                tmp.StorePixelColor(x, y, c);
                continue;
            }
            // e holds the error gathered for this pixel from earlier pixels.
            int* e = &here[static_cast<std::size_t>(x + 1) * 3];
            const int want[3] = {std::clamp(c.rgbBlue + e[0], 0, 255), std::clamp(c.rgbGreen + e[1], 0, 255),
                                 std::clamp(c.rgbRed + e[2], 0, 255)};
            c = RGBQUAD{static_cast<BYTE>(want[0]), static_cast<BYTE>(want[1]), static_cast<BYTE>(want[2]), 0};
            // The colour stored is whatever the target depth holds for the wanted colour. Reading
            // it back gives the difference to spread onward.
            tmp.StorePixelColor(x, y, c);
            const RGBQUAD got = tmp.PixelColorAt(x, y);
            const int diff[3] = {want[0] - got.rgbBlue, want[1] - got.rgbGreen, want[2] - got.rgbRed};
            for (int k = 0; k < 3; ++k) {
                // The shares are 7/16 to the right, and 2/16, 4/16 and 1/16 to the next row's
                // pixels at x - 1, x and x + 1.
                here[static_cast<std::size_t>(x + 2) * 3 + k] += diff[k] * 7 / 16;
                next[static_cast<std::size_t>(x) * 3 + k] += diff[k] * 2 / 16;
                next[static_cast<std::size_t>(x + 1) * 3 + k] += diff[k] * 4 / 16;
                next[static_cast<std::size_t>(x + 2) * 3 + k] += diff[k] * 1 / 16;
            }
        }
        // The next row's errors become the current ones, and the buffer for the row after is
        // cleared.
        if (diffusion) {
            here.swap(next);
            std::fill(next.begin(), next.end(), 0);
        }
    }
    // When this image is itself 1-bit, the result's two entries are reset to black and white.
    if (BitsPerPixel() == 1) {
        tmp.SetPaletteEntry(0, 0, 0, 0);
        tmp.SetPaletteEntry(1, 255, 255, 255);
    }
    // The resolution is copied over and then written into the result's stored header.
    tmp.m_head.biXPelsPerMeter = m_head.biXPelsPerMeter;
    tmp.m_head.biYPelsPerMeter = m_head.biYPelsPerMeter;
    tmp.WriteHeaderToBuffer();
    return Transfer(tmp);
}

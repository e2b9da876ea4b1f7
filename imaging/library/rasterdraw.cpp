// Drawing a CRasterImage on a device context: pixel for pixel, resampled
// over the visible part, or blended over what the device already shows.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "imaging/library/rasterimage.h"
#include "platform/dc/dc.h"
#include "platform/dib.h"

namespace {

// Clamps a 64-bit sum to the LONG range, so an edge such as x + cx near the top of the range stops
// at the limit instead of wrapping to a negative coordinate.
LONG saturate(long long v) noexcept
{
    return static_cast<LONG>(std::clamp<long long>(v, std::numeric_limits<LONG>::min(),
                                                   std::numeric_limits<LONG>::max()));
}

// Narrows the device's clip for one drawing call and puts the clip that was
// in force back afterwards.
class ClipScope {
public:
    // The clip in force is saved before any narrowing. With a null clip nothing is intersected,
    // and the destructor leaves the clip alone.
    ClipScope(CDC& dc, const RECT* clip) : m_dc(dc), m_saved(dc.GetClip()), m_active(clip != nullptr)
    {
        if (clip)
            dc.IntersectClipRect(*clip);
    }
    ~ClipScope()
    {
        if (m_active)
            m_dc.SelectClip(m_saved);
    }
    // Copies are refused so that the saved clip is put back exactly once.
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    CDC& m_dc;
    CDC::ClipState m_saved;
    bool m_active;
};

// Weighted average of two channels with truncating division: alpha 255 gives over, 0 gives under,
// and alpha 128 with over 255 and under 0 gives 128.
BYTE blend(int alpha, int over, int under) noexcept
{
    return static_cast<BYTE>((alpha * over + (255 - alpha) * under) / 255);
}

} // namespace

// The size is worked out in 64 bits and saturated. A rectangle with right below left gives a
// negative width, which DrawToDevice reads as the image's own width.
int CRasterImage::DrawToRect(CDC* dc, const RECT& rect, const RECT* clip) const
{
    return DrawToDevice(dc, rect.left, rect.top, saturate(static_cast<long long>(rect.right) - rect.left),
                        saturate(static_cast<long long>(rect.bottom) - rect.top), clip);
}

// Stretches the whole image over the target with the given raster operation, without alpha,
// transparency or the enabled flag; it returns 1 when the device reports at least one row drawn.
int CRasterImage::StretchToDevice(CDC* dc, int x, int y, int cx, int cy, DWORD rop) const
{
    if (!m_dib || !dc)
        return 0;
    dc->SetStretchBltMode(COLORONCOLOR);
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(m_dib);
    const int rows = dc->StretchDIBits(x, y, cx, cy, 0, 0, Width(), Height(), m_info.pixels, header,
                                       DIB_RGB_COLORS, rop);
    return rows > 0 ? 1 : 0;
}

// Returns 0 when there is nothing to draw or a device call fails, and 1 both on success and when
// no device pixel is covered or visible.
int CRasterImage::DrawToDevice(CDC* dc, int x, int y, int cx, int cy, const RECT* clip) const
{
    if (!m_dib || !dc || cx == 0 || cy == 0 || !m_info.enabled)
        return 0;
    const LONG width = Width(), height = Height();
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(m_dib);

    // The destination in device pixels.
    const POINT origin = dc->LPtoDP(POINT{x, y});
    // A negative cx or cy means the image's own size in device pixels; otherwise the far corner is
    // mapped to device pixels and the difference taken.
    const LONG dw = cx < 0 ? width : dc->LPtoDP(POINT{saturate(static_cast<long long>(x) + cx), y}).x - origin.x;
    const LONG dh = cy < 0 ? height : dc->LPtoDP(POINT{x, saturate(static_cast<long long>(y) + cy)}).y - origin.y;

    // The scope has to exist before the clip box is asked for, so both paths below already see the
    // caller's clip; it restores the clip on every return.
    ClipScope scope(*dc, clip);

    const bool keyed = m_info.transparentIndex >= 0;
    // Blending is needed for a transparent key, an alpha plane, per-entry palette alpha or an
    // overall alpha below 255.
    const bool blended = keyed || m_alpha || m_info.paletteAlpha || m_info.alphaMax < 255;
    // Unblended, at exactly one device pixel per image pixel, the rows go straight to the device
    // without a copy.
    if (!blended && dw == width && dh == height) {
        dc->SetStretchBltMode(COLORONCOLOR);
        // Only the rows and columns the device shows: a whole page at 100 %
        // in a window costs the window's pixels, not the page's.
        const RECT whole{origin.x, origin.y, saturate(static_cast<long long>(origin.x) + width),
                         saturate(static_cast<long long>(origin.y) + height)};
        const RECT shown = IntersectRect(whole, dc->GetDeviceClipBox());
        if (shown.IsEmpty())
            return 1;
        if (shown == whole)
            return dc->SetDIBitsToDevice(x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                                         static_cast<UINT>(height), m_info.pixels, header, DIB_RGB_COLORS) > 0
                       ? 1
                       : 0;
        const POINT at = dc->DPtoLP(POINT{shown.left, shown.top});
        // The source's lower-left corner, counted from the bottom row.
        const LONG srcY = height - (shown.bottom - origin.y);
        return dc->SetDIBitsToDevice(at.x, at.y, static_cast<DWORD>(shown.Width()),
                                     static_cast<DWORD>(shown.Height()), shown.left - origin.x, srcY, 0,
                                     static_cast<UINT>(height), m_info.pixels, header, DIB_RGB_COLORS) > 0
                   ? 1
                   : 0;
    }
    if (dw <= 0 || dh <= 0)
        return 1; // nothing covers a device pixel

    // Only the part the device shows is built.
    const RECT box = dc->GetDeviceClipBox();
    const RECT dest{origin.x, origin.y, saturate(static_cast<long long>(origin.x) + dw),
                    saturate(static_cast<long long>(origin.y) + dh)};
    const RECT visible = IntersectRect(dest, box);
    if (visible.IsEmpty())
        return 1;
    const LONG vw = visible.Width(), vh = visible.Height();

    // A 24-bit buffer covering only the visible rectangle, whatever the image's depth.
    BITMAPINFOHEADER out;
    out.biWidth = vw;
    out.biHeight = vh;
    out.biBitCount = 24;
    const std::size_t stride = DibRowBytes(vw, 24);
    // The byte count is capped at the largest 32-bit value so that the header field can't wrap.
    out.biSizeImage = static_cast<DWORD>(std::min<std::size_t>(stride * static_cast<std::size_t>(vh), UINT32_MAX));

    std::vector<BYTE> bits;
    std::vector<LONG> columns;
    // Every byte starts at 0xFF; an allocation failure is reported as 0.
    try {
        bits.assign(stride * static_cast<std::size_t>(vh), 0xFF);
        columns.resize(static_cast<std::size_t>(vw));
    } catch (const std::bad_alloc&) {
        return 0;
    }

    const POINT at = dc->DPtoLP(POINT{visible.left, visible.top});
    // Only blended drawing needs what the device already shows, because unblended pixels overwrite
    // every byte.
    if (blended)
        dc->GetDeviceBits(at.x, at.y, &out, bits.data()); // unreadable devices show white paper

    // Destination column c takes source column floor(c * width / dw);
    // destination row r (from the top) the source row
    // height - ceil((r + 1) * height / dh) counted from the bottom.
    const float ratioX = static_cast<float>(width) / static_cast<float>(dw);
    const float ratioY = static_cast<float>(height) / static_cast<float>(dh);
    for (LONG i = 0; i < vw; ++i) {
        const float c = static_cast<float>(visible.left - dest.left + i);
        // Source columns are worked out once and reused on every row: with width 100 and dw 50,
        // ratioX is 2 and column 10 takes source column 20. The clamp keeps float error inside the
        // image.
        columns[static_cast<std::size_t>(i)] = std::clamp<LONG>(static_cast<LONG>(std::floor(c * ratioX)), 0, width - 1);
    }

    const int bpp = BitsPerPixel();
    const RGBQUAD* palette = PaletteEntries();
    const int paletteSize = palette ? ColoursUsed() : 0;
    const RGBQUAD key = m_info.transparentColour;
    const int alphaMax = m_info.alphaMax;
    for (LONG j = 0; j < vh; ++j) {
        const float r = static_cast<float>(visible.top - dest.top + j);
        // With height 100 and dh 50, ratioY is 2: the top row r = 0 takes stored row 100 - 2 = 98,
        // and the last row r = 49 takes row 0.
        const LONG sr = std::clamp<LONG>(height - static_cast<LONG>(std::ceil((r + 1) * ratioY)), 0, height - 1);
        const BYTE* src = RowBits(sr);
        const BYTE* alphaRow = m_alpha ? m_alpha + static_cast<std::size_t>(sr) * static_cast<std::size_t>(width) : nullptr;
        // The buffer is bottom-up too, so the top visible row j = 0 fills its last row.
        BYTE* dst = bits.data() + stride * static_cast<std::size_t>(vh - 1 - j);
        for (LONG i = 0; i < vw; ++i, dst += 3) {
            const LONG sc = columns[static_cast<std::size_t>(i)];
            RGBQUAD colour{};
            int index = -1;
            // Depths 1, 4 and 8 yield a palette index, packed most significant bit first; any
            // other depth is read as blue, green and red bytes.
            switch (bpp) {
            case 1: index = (src[sc >> 3] >> (7 - (sc & 7))) & 1; break;
            case 4: index = (src[sc >> 1] >> ((sc & 1) ? 0 : 4)) & 0x0F; break;
            case 8: index = src[sc]; break;
            default:
                colour.rgbBlue = src[3 * sc];
                colour.rgbGreen = src[3 * sc + 1];
                colour.rgbRed = src[3 * sc + 2];
                break;
            }
            // An index outside the palette leaves the colour black.
            if (index >= 0 && index < paletteSize)
                colour = palette[index];
            if (!blended) {
                dst[0] = colour.rgbBlue;
                dst[1] = colour.rgbGreen;
                dst[2] = colour.rgbRed;
                continue;
            }
            if (keyed) {
                // Indexed pixels are transparent by index and direct-colour pixels by an exact RGB
                // match with the key; skipped pixels keep the background.
                const bool transparent = index >= 0 ? index == m_info.transparentIndex
                                                    : colour.rgbBlue == key.rgbBlue && colour.rgbGreen == key.rgbGreen
                                                          && colour.rgbRed == key.rgbRed;
                if (transparent)
                    continue;
            }
            int a = alphaRow ? alphaRow[sc] : 255;
            // Scaling by (alphaMax + 1) / 256 leaves alpha unchanged when alphaMax is 255, and
            // turns 255 into 127 when alphaMax is 127.
            a = a * (alphaMax + 1) / 256;
            // Palette alpha sits in each entry's reserved byte and applies only to indexed pixels.
            if (m_info.paletteAlpha && index >= 0)
                a = a * (colour.rgbReserved + 1) / 256;
            dst[0] = blend(a, colour.rgbBlue, dst[0]);
            dst[1] = blend(a, colour.rgbGreen, dst[1]);
            dst[2] = blend(a, colour.rgbRed, dst[2]);
        }
    }
    // The finished buffer goes back at the logical point of the visible corner.
    return dc->SetDIBitsToDevice(at.x, at.y, static_cast<DWORD>(vw), static_cast<DWORD>(vh), 0, 0, 0,
                                 static_cast<UINT>(vh), bits.data(), &out, DIB_RGB_COLORS) > 0
               ? 1
               : 0;
}

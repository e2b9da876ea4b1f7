/*
 * Keeps a bitmap as one packed DIB block, with the header first, then the palette, then the rows,
 * beside optional alpha and selection planes of one byte per pixel. m_head mirrors the header
 * inside the block, so WriteHeaderToBuffer has to follow every header change. Create, Transfer and
 * the plane creators own what they hold; ShareFrom borrows another image's planes and sets owner,
 * so Release refuses to free or replace them. Create always releases first; copying, flattening,
 * rotating and loading a global DIB all build through it, and flattening and rotation fill a
 * temporary image that Transfer then moves in. Palette edits clear the one-entry cache kept by
 * ClosestPaletteIndex.
 */
#include "imaging/library/rasterimage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "imaging/library/rastercoders.h"
#include "platform/dib.h"
#include "platform/dibunpack.h"

namespace {

// 39.370... is inches per metre: 96 dpi gives 3779.53, which rounds to 3780. Zero or negative dpi
// stores 0, and results past the LONG range stop at its maximum.
LONG PelsPerMeter(int dpi) noexcept
{
    if (dpi <= 0)
        return 0;
    const double ppm = std::floor(dpi * 39.37007874015748 + 0.5);
    return ppm >= 2147483647.0 ? 2147483647 : static_cast<LONG>(ppm);
}

// Rounds to the nearest whole dpi, so 3780 gives 96.01, which becomes 96.
int DpiFromPels(LONG ppm) noexcept
{
    return static_cast<int>(std::floor(ppm * 0.0254 + 0.5));
}

// Packed pixels are read most significant bit first, and at 4 bits an even x is the high nibble.
// Any depth other than 1, 4 or 8 reads as 0.
inline int GetIndex(const BYTE* row, long x, int bits) noexcept
{
    switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    case 8: return row[x];
    default: return 0;
    }
}

// Only the low bits of index that fit the depth are stored. Neighbours sharing the byte are kept
// by masking, and depths other than 1, 4 and 8 are ignored.
inline void PutIndex(BYTE* row, long x, int bits, int index) noexcept
{
    switch (bits) {
    case 1: {
        const BYTE mask = static_cast<BYTE>(0x80 >> (x & 7));
        if (index & 1)
            row[x >> 3] |= mask;
        else
            row[x >> 3] &= static_cast<BYTE>(~mask);
        break;
    }
    case 4:
        if (x & 1)
            row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0xF0) | (index & 0x0F));
        else
            row[x >> 1] = static_cast<BYTE>((row[x >> 1] & 0x0F) | ((index & 0x0F) << 4));
        break;
    case 8:
        row[x] = static_cast<BYTE>(index);
        break;
    default:
        break;
    }
}

// Copies pixel (sx, srow) of one image to pixel (dx, drow) of another of the same depth.
inline void CopyPixel(const BYTE* srow, long sx, BYTE* drow, long dx, int bits) noexcept
{
    // 24-bit pixels are copied as three bytes; lower depths go through the packed index, so no
    // other pixel in the byte changes.
    if (bits == 24)
        std::memcpy(drow + dx * 3, srow + sx * 3, 3);
    else
        PutIndex(drow, dx, bits, GetIndex(srow, sx, bits));
}

// A request for zero bytes still allocates one, so a null return always means the allocation
// failed.
BYTE* AllocZeroed(std::size_t bytes) noexcept
{
    return static_cast<BYTE*>(std::calloc(bytes ? bytes : 1, 1));
}

} // namespace

// True only when Write reports exactly one item of one byte written.
bool CRasterStream::PutC(unsigned char byte)
{
    return Write(&byte, 1, 1) == 1;
}

CRasterImage::CRasterImage(int type) noexcept
{
    m_info.formatType = type;
}

// If Create fails, the image stays empty and the reason is left in lastError.
CRasterImage::CRasterImage(long width, long height, int bits, int type) noexcept
{
    m_info.formatType = type;
    Create(width, height, bits, type);
}

CRasterImage::CRasterImage(const CRasterImage& source, bool copyPixels, bool copySelection, bool copyAlpha) noexcept
{
    CopyFrom(source, copyPixels, copySelection, copyAlpha);
}

CRasterImage::CRasterImage(const std::filesystem::path& path, int type) noexcept
{
    m_info.formatType = type;
    LoadFromFile(path, type);
}

// Only planes this image owns are freed; borrowed ones are left to their owner.
CRasterImage::~CRasterImage()
{
    FreeOwned();
}

// The flag goes back to owned, so whatever is allocated into the plane next is freed by this
// image.
void CRasterImage::FreePlane(BYTE*& plane, bool& owned) noexcept
{
    if (plane && owned)
        std::free(plane);
    plane = nullptr;
    owned = true;
}

void CRasterImage::FreeOwned() noexcept
{
    FreePlane(m_dib, m_ownsDib);
    FreePlane(m_selection, m_ownsSelection);
    FreePlane(m_alpha, m_ownsAlpha);
}

// Text longer than the buffer is cut off, and a null text stores an empty string.
void CRasterImage::SetLastError(const char* text) noexcept
{
    std::snprintf(m_info.lastError, sizeof m_info.lastError, "%s", text ? text : "");
}

// Any request maps onto a stored depth: 2 becomes 4, while 16 and 32 both become 24.
int CRasterImage::RoundBits(int bits) noexcept
{
    if (bits <= 1)
        return 1;
    if (bits <= 4)
        return 4;
    if (bits <= 8)
        return 8;
    return 24;
}

// An image that borrows another's planes can't be released, so Create, CopyFrom and loading fail
// on it. Settings in m_info other than the pixel pointer, stride and cache survive.
bool CRasterImage::Release() noexcept
{
    if (m_info.owner)
        return false;
    FreeOwned();
    m_head = BITMAPINFOHEADER{};
    m_info.pixels = nullptr;
    m_info.rowStride = 0;
    m_info.nearestValid = false;
    return true;
}

// The limit check divides instead of multiplying, so stride times height can't overflow before it
// is compared with RASTER_MAX_MEMORY.
bool RasterSizeAllowed(long long width, long long height, int bits) noexcept
{
    if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return false;
    const std::size_t stride = DibRowBytes(static_cast<long>(width), CRasterImage::RoundBits(bits));
    return stride <= RASTER_MAX_MEMORY && static_cast<std::size_t>(height) <= RASTER_MAX_MEMORY / stride;
}

// The weights add up to 1024, so white gives 1024 * 255 >> 10 = 255 and black gives 0.
int RasterGreyLevel(RGBQUAD c) noexcept
{
    return (306 * c.rgbRed + 601 * c.rgbGreen + 117 * c.rgbBlue) >> 10;
}

BYTE* CRasterImage::Create(long width, long height, int bits, int type) noexcept
{
    if (!Release())
        return nullptr;
    if (width <= 0 || height <= 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) {
        SetLastError("CRasterImage::Create: invalid image size");
        return nullptr;
    }
    bits = RoundBits(bits);
    if (!RasterSizeAllowed(width, height, bits)) {
        SetLastError(RASTER_TOO_LARGE);
        return nullptr;
    }
    const std::size_t stride = DibRowBytes(width, bits);
    const std::size_t imageSize = stride * static_cast<std::size_t>(height);
    // Indexed depths get a full table of 2, 16 or 256 entries; 24-bit images have none.
    const DWORD colours = bits <= 8 ? (1u << bits) : 0;

    BITMAPINFOHEADER head;
    head.biSize = sizeof(BITMAPINFOHEADER);
    head.biWidth = static_cast<LONG>(width);
    head.biHeight = static_cast<LONG>(height);
    head.biPlanes = 1;
    head.biBitCount = static_cast<WORD>(bits);
    head.biCompression = BI_RGB;
    head.biSizeImage = static_cast<DWORD>(imageSize);
    head.biXPelsPerMeter = PelsPerMeter(m_info.xDpi);
    head.biYPelsPerMeter = PelsPerMeter(m_info.yDpi);
    head.biClrUsed = colours;
    head.biClrImportant = 0;

    // Rows are zeroed too, so a page never shows stale memory.
    BYTE* block = AllocZeroed(sizeof head + colours * 4 + imageSize);
    if (!block) {
        SetLastError("CRasterImage::Create can't allocate memory");
        return nullptr;
    }
    m_dib = block;
    m_ownsDib = true;
    m_head = head;
    m_info.formatType = type;
    m_info.rowStride = static_cast<DWORD>(stride);
    m_info.pixels = block + sizeof head + colours * 4;
    m_info.owner = nullptr;
    m_info.nearestValid = false;
    // A fresh image selects everything.
    m_info.selectionBox = RECT{0, 0, head.biWidth, head.biHeight};
    WriteHeaderToBuffer();
    return block;
}

void CRasterImage::WriteHeaderToBuffer() noexcept
{
    if (m_dib)
        std::memcpy(m_dib, &m_head, sizeof m_head);
}

void CRasterImage::CopyFrom(const CRasterImage& source, bool copyPixels, bool copySelection, bool copyAlpha) noexcept
{
    // m_info is taken before Create, so the source's dpi reaches the new header. The source's
    // pixel pointer, stride and owner are cleared, because they point into memory this image will
    // never own.
    if (this == &source || !Release())
        return;
    m_info = source.m_info;
    m_info.owner = nullptr;
    m_info.pixels = nullptr;
    m_info.rowStride = 0;
    if (!source.m_dib)
        return;
    if (!Create(source.Width(), source.Height(), source.BitsPerPixel(), source.m_info.formatType))
        return;
    // With pixels, the whole block is copied, header and palette included. Without them, only the
    // resolution, the important-colour count and the palette come across, and the rows stay
    // zeroed.
    if (copyPixels) {
        std::memcpy(m_dib, source.m_dib, PackedSize());
        m_head = source.m_head;
    } else {
        m_head.biXPelsPerMeter = source.m_head.biXPelsPerMeter;
        m_head.biYPelsPerMeter = source.m_head.biYPelsPerMeter;
        m_head.biClrImportant = source.m_head.biClrImportant;
        WriteHeaderToBuffer();
        if (PaletteBytes())
            std::memcpy(PaletteEntries(), source.PaletteEntries(), PaletteBytes());
    }
    // Create reset the selection box to the whole image, so the source's box is put back here.
    m_info.selectionBox = source.m_info.selectionBox;
    if (copySelection && source.m_selection)
        CopySelection(source);
    if (copyAlpha && source.m_alpha)
        CopyAlphaPlane(source);
}

// Refuses a source that borrows its planes; otherwise this image takes the pointers and owns them,
// and the source is left empty with default settings.
bool CRasterImage::Transfer(CRasterImage& source) noexcept
{
    if (this == &source)
        return true;
    if (source.m_info.owner || !Release())
        return false;
    m_head = source.m_head;
    m_info = source.m_info;
    m_info.owner = nullptr;
    m_dib = std::exchange(source.m_dib, nullptr);
    m_selection = std::exchange(source.m_selection, nullptr);
    m_alpha = std::exchange(source.m_alpha, nullptr);
    m_ownsDib = m_ownsSelection = m_ownsAlpha = true;
    source.m_head = BITMAPINFOHEADER{};
    source.m_info = CRasterInfo{};
    return true;
}

// The planes stay valid only while the source keeps them. This image never frees them, because the
// ownership flags are false and owner blocks Release.
void CRasterImage::ShareFrom(CRasterImage& source) noexcept
{
    if (this == &source)
        return;
    FreeOwned();
    m_head = source.m_head;
    m_info = source.m_info;
    m_info.owner = &source;
    m_dib = source.m_dib;
    m_selection = source.m_selection;
    m_alpha = source.m_alpha;
    m_ownsDib = m_ownsSelection = m_ownsAlpha = false;
}

// Copies settings only into an image that holds no pixels yet, without any pointers, so a
// following Create uses the source's dpi and flags.
void CRasterImage::TakeInfoFrom(const CRasterImage& source) noexcept
{
    if (m_dib || this == &source)
        return;
    m_info = source.m_info;
    m_info.owner = nullptr;
    m_info.pixels = nullptr;
    m_info.rowStride = 0;
}

// The dpi in m_info and the pixels per metre in both copies of the header are kept in step.
void CRasterImage::SetHorzDpi(int dpi) noexcept
{
    m_info.xDpi = dpi;
    m_head.biXPelsPerMeter = PelsPerMeter(dpi);
    WriteHeaderToBuffer();
}

void CRasterImage::SetVertDpi(int dpi) noexcept
{
    m_info.yDpi = dpi;
    m_head.biYPelsPerMeter = PelsPerMeter(dpi);
    WriteHeaderToBuffer();
}

void CRasterImage::SetProgress(long row) noexcept
{
    // Progress is a whole percentage of the height: row 50 of 200 gives 25. A zero height leaves
    // it unchanged.
    if (m_head.biHeight > 0)
        m_info.progress = static_cast<int>(row * 100 / m_head.biHeight);
}

// Rows are counted in stored order, which the drawing code treats as counted from the bottom; an
// index outside 0 to height - 1 gives null.
BYTE* CRasterImage::RowBits(long row) const noexcept
{
    if (!m_dib || row < 0 || row >= m_head.biHeight)
        return nullptr;
    return m_info.pixels + static_cast<std::size_t>(row) * m_info.rowStride;
}

std::size_t CRasterImage::PackedSize() const noexcept
{
    if (!m_dib)
        return 0;
    return m_head.biSize + PaletteBytes() + static_cast<std::size_t>(m_info.rowStride) * m_head.biHeight;
}

std::size_t CRasterImage::PaletteBytes() const noexcept
{
    // Zero for direct-colour images and for an empty image.
    return m_dib ? static_cast<std::size_t>(m_head.biClrUsed) * 4 : 0;
}

RGBQUAD* CRasterImage::PaletteEntries() const noexcept
{
    if (!m_dib || m_head.biClrUsed == 0)
        return nullptr;
    // The table starts right after the header, at biSize bytes.
    return reinterpret_cast<RGBQUAD*>(m_dib + m_head.biSize);
}

RGBQUAD CRasterImage::PaletteEntry(int index) const noexcept
{
    // The index wraps modulo 256, so -1 reads entry 255 and 300 reads entry 44; entries past the
    // table read as all zero.
    index = ((index % 256) + 256) % 256;
    const RGBQUAD* table = PaletteEntries();
    if (!table || static_cast<DWORD>(index) >= m_head.biClrUsed)
        return RGBQUAD{};
    return table[index];
}

void CRasterImage::SetPaletteEntry(int index, BYTE red, BYTE green, BYTE blue, BYTE alpha) noexcept
{
    RGBQUAD* table = PaletteEntries();
    if (!table || index < 0 || static_cast<DWORD>(index) >= m_head.biClrUsed)
        return;
    table[index] = RGBQUAD{blue, green, red, alpha};
    m_info.nearestValid = false;
}

void CRasterImage::SetPaletteEntry(int index, COLORREF colour) noexcept
{
    // A COLORREF carries no alpha, so the reserved byte is set to 0.
    SetPaletteEntry(index, GetRValue(colour), GetGValue(colour), GetBValue(colour), 0);
}

void CRasterImage::LoadPalette(const RGBQUAD* entries, int count) noexcept
{
    RGBQUAD* table = PaletteEntries();
    if (!table || !entries || count <= 0)
        return;
    // Extra entries are ignored, and a shorter list leaves the rest of the table unchanged.
    const int n = std::min(count, static_cast<int>(m_head.biClrUsed));
    std::memcpy(table, entries, static_cast<std::size_t>(n) * 4);
    m_info.nearestValid = false;
}

void CRasterImage::LoadPaletteRgb(const BYTE* red, const BYTE* green, const BYTE* blue, int count) noexcept
{
    RGBQUAD* table = PaletteEntries();
    if (!table || !red || !green || !blue || count <= 0)
        return;
    const int n = std::min(count, static_cast<int>(m_head.biClrUsed));
    for (int i = 0; i < n; ++i)
        table[i] = RGBQUAD{blue[i], green[i], red[i], 0};
    m_info.nearestValid = false;
}

void CRasterImage::LoadPaletteRgb(const BYTE* triples, int count) noexcept
{
    RGBQUAD* table = PaletteEntries();
    if (!table || !triples || count <= 0)
        return;
    const int n = std::min(count, static_cast<int>(m_head.biClrUsed));
    for (int i = 0; i < n; ++i)
        table[i] = RGBQUAD{triples[3 * i + 2], triples[3 * i + 1], triples[3 * i], 0};
    m_info.nearestValid = false;
}

void CRasterImage::MakeGreyPalette() noexcept
{
    RGBQUAD* table = PaletteEntries();
    const int n = static_cast<int>(m_head.biClrUsed);
    if (!table || n < 2)
        return;
    // The step is an integer: 2 entries give 0 and 255, 16 give steps of 17 up to 255, and 256
    // give 0 to 255.
    const int step = 255 / (n - 1);
    for (int i = 0; i < n; ++i) {
        const BYTE v = static_cast<BYTE>(i * step);
        table[i] = RGBQUAD{v, v, v, 0};
    }
    m_info.nearestValid = false;
}

bool CRasterImage::HasGreyRamp() const noexcept
{
    const RGBQUAD* table = PaletteEntries();
    if (!table)
        return false;
    // Entry i must equal i in every channel, so only an identity ramp passes; a two-entry table of
    // 0 and 255 fails.
    for (DWORD i = 0; i < m_head.biClrUsed; ++i)
        if (table[i].rgbBlue != i || table[i].rgbGreen != i || table[i].rgbRed != i)
            return false;
    return true;
}

// The two table entries and every pixel using them are swapped, so the picture looks the same with
// its indices exchanged.
void CRasterImage::ExchangeIndices(int a, int b) noexcept
{
    RGBQUAD* table = PaletteEntries();
    const int n = static_cast<int>(m_head.biClrUsed);
    if (!table || a == b || a < 0 || b < 0 || a >= n || b >= n)
        return;
    std::swap(table[a], table[b]);
    const int bits = BitsPerPixel();
    for (long y = 0; y < Height(); ++y) {
        BYTE* row = RowBits(y);
        for (long x = 0; x < Width(); ++x) {
            const int v = GetIndex(row, x, bits);
            if (v == a)
                PutIndex(row, x, bits, b);
            else if (v == b)
                PutIndex(row, x, bits, a);
        }
    }
    m_info.nearestValid = false;
}

void CRasterImage::LimitImportantColours(int count) noexcept
{
    if (!m_dib)
        return;
    DWORD n;
    // Out-of-range counts store 0, which ClosestPaletteIndex reads as the whole table; the count
    // is capped at 2 or 16 for small depths, and 24-bit images are left unchanged.
    if (count <= 0 || count > 256)
        n = 0;
    else if (BitsPerPixel() == 1)
        n = static_cast<DWORD>(std::min(count, 2));
    else if (BitsPerPixel() == 4)
        n = static_cast<DWORD>(std::min(count, 16));
    else if (BitsPerPixel() == 8)
        n = static_cast<DWORD>(count);
    else
        return;
    m_head.biClrImportant = n;
    WriteHeaderToBuffer();
}

bool CRasterImage::Contains(long x, long y) const noexcept
{
    return m_dib && x >= 0 && y >= 0 && x < Width() && y < Height();
}

int CRasterImage::InkIndex() const noexcept
{
    // Picks whichever of entries 0 and 1 is darker by grey level; a tie gives 0.
    return RasterGreyLevel(PaletteEntry(1)) < RasterGreyLevel(PaletteEntry(0)) ? 1 : 0;
}

int CRasterImage::PixelIndexAt(long x, long y) const noexcept
{
    if (!m_dib)
        return 0;
    // Outside the image, it returns the transparent index if one is set, and otherwise the raw
    // first byte of the pixel data.
    if (!Contains(x, y))
        return m_info.transparentIndex >= 0 ? m_info.transparentIndex : m_info.pixels[0];
    return GetIndex(RowBits(y), x, BitsPerPixel());
}

void CRasterImage::StorePixelIndex(long x, long y, int index) noexcept
{
    if (Contains(x, y))
        PutIndex(RowBits(y), x, BitsPerPixel(), index);
}

RGBQUAD CRasterImage::PixelColorAt(long x, long y, bool withAlpha) const noexcept
{
    if (!m_dib)
        return RGBQUAD{};
    // Outside the image, it returns the transparent palette entry or transparent colour when a key
    // is set, and otherwise reads pixel (0, 0).
    if (!Contains(x, y)) {
        if (m_info.transparentIndex >= 0)
            return m_head.biClrUsed ? PaletteEntry(m_info.transparentIndex) : m_info.transparentColour;
        x = 0;
        y = 0;
    }
    RGBQUAD c;
    if (m_head.biClrUsed) {
        c = PaletteEntry(GetIndex(RowBits(y), x, BitsPerPixel()));
    } else {
        const BYTE* p = RowBits(y) + x * 3;
        c = RGBQUAD{p[0], p[1], p[2], 0};
    }
    // For indexed pixels the reserved byte comes from the palette entry unless the alpha plane
    // overrides it.
    if (withAlpha && m_alpha)
        c.rgbReserved = AlphaAt(x, y);
    return c;
}

void CRasterImage::StorePixelColor(long x, long y, RGBQUAD colour, bool withAlpha) noexcept
{
    if (!Contains(x, y))
        return;
    // Indexed images store the nearest palette entry and return early, so alpha is only written
    // for direct-colour pixels.
    if (m_head.biClrUsed) {
        StorePixelIndex(x, y, ClosestPaletteIndex(colour));
        return;
    }
    BYTE* p = RowBits(y) + x * 3;
    p[0] = colour.rgbBlue;
    p[1] = colour.rgbGreen;
    p[2] = colour.rgbRed;
    if (withAlpha)
        SetAlphaAt(x, y, colour.rgbReserved);
}

int CRasterImage::ClosestPaletteIndex(RGBQUAD colour) noexcept
{
    const RGBQUAD* table = PaletteEntries();
    if (!table)
        return 0;
    const RGBQUAD& last = m_info.nearestColour;
    // A repeat of the last colour returns the cached index without searching; palette changes
    // clear the cache.
    if (m_info.nearestValid && last.rgbBlue == colour.rgbBlue && last.rgbGreen == colour.rgbGreen &&
        last.rgbRed == colour.rgbRed)
        return m_info.nearestIndex;
    // A nonzero important-colour count limits the search to the first entries of the table.
    const DWORD n = m_head.biClrImportant ? std::min(m_head.biClrImportant, m_head.biClrUsed) : m_head.biClrUsed;
    // 200000 is above the largest possible distance, 3 * 255 * 255 = 195075, so the first entry is
    // always taken. Ties keep the lower index, and an exact match ends the search.
    long best = 200000;
    int answer = 0;
    for (DWORD i = 0; i < n; ++i) {
        const long db = long{table[i].rgbBlue} - colour.rgbBlue;
        const long dg = long{table[i].rgbGreen} - colour.rgbGreen;
        const long dr = long{table[i].rgbRed} - colour.rgbRed;
        const long d = db * db + dg * dg + dr * dr;
        if (d < best) {
            best = d;
            answer = static_cast<int>(i);
            if (d == 0)
                break;
        }
    }
    m_info.nearestColour = colour;
    m_info.nearestIndex = static_cast<BYTE>(answer);
    m_info.nearestValid = true;
    return answer;
}

void CRasterImage::SwapRedBlue(BYTE* buffer, std::size_t length) const noexcept
{
    // Only direct-colour data is swapped. With an image present, at most one row's bytes are
    // touched, and a trailing partial triple is left as it is.
    if (!buffer || m_head.biClrUsed)
        return;
    if (m_dib)
        length = std::min<std::size_t>(length, m_info.rowStride);
    for (std::size_t i = 0; i + 2 < length; i += 3)
        std::swap(buffer[i], buffer[i + 2]);
}

void CRasterImage::FillBits(BYTE value) noexcept
{
    // The fill covers the padding bytes of each row too.
    if (m_dib)
        std::memset(m_info.pixels, value, static_cast<std::size_t>(m_info.rowStride) * Height());
}

// ---- alpha and selection planes ----

bool CRasterImage::CreateAlphaPlane() noexcept
{
    if (!m_dib)
        return false;
    const std::size_t n = static_cast<std::size_t>(Width()) * Height();
    if (!m_alpha) {
        m_alpha = AllocZeroed(n);
        m_ownsAlpha = true;
        if (!m_alpha)
            return false;
    }
    // An existing plane is also reset, so after this call every pixel is fully opaque.
    std::memset(m_alpha, 255, n);
    return true;
}

void CRasterImage::DropAlphaPlane() noexcept
{
    FreePlane(m_alpha, m_ownsAlpha);
}

bool CRasterImage::CopyAlphaPlane(const CRasterImage& source) noexcept
{
    // Planes are copied only between images of equal size, and the overall alpha limit comes with
    // the plane.
    if (!m_dib || !source.m_alpha || source.Width() != Width() || source.Height() != Height())
        return false;
    if (!m_alpha && !CreateAlphaPlane())
        return false;
    std::memcpy(m_alpha, source.m_alpha, static_cast<std::size_t>(Width()) * Height());
    m_info.alphaMax = source.m_info.alphaMax;
    return true;
}

void CRasterImage::SetAlphaAt(long x, long y, BYTE value) noexcept
{
    // The plane has no row padding: pixel (x, y) sits at y * width + x, and writes outside the
    // image are ignored.
    if (m_alpha && Contains(x, y))
        m_alpha[static_cast<std::size_t>(y) * Width() + x] = value;
}

BYTE CRasterImage::AlphaAt(long x, long y) const noexcept
{
    // Reads outside the image, or without a plane, give 0.
    if (!m_alpha || !Contains(x, y))
        return 0;
    return m_alpha[static_cast<std::size_t>(y) * Width() + x];
}

void CRasterImage::DropSelection() noexcept
{
    FreePlane(m_selection, m_ownsSelection);
    // Without a selection plane, the box goes back to the whole image.
    m_info.selectionBox = RECT{0, 0, m_head.biWidth, m_head.biHeight};
}

bool CRasterImage::CopySelection(const CRasterImage& source) noexcept
{
    // Like the alpha copy, this needs equal sizes and allocates the plane on first use.
    if (!m_dib || !source.m_selection || source.Width() != Width() || source.Height() != Height())
        return false;
    const std::size_t n = static_cast<std::size_t>(Width()) * Height();
    if (!m_selection) {
        m_selection = AllocZeroed(n);
        m_ownsSelection = true;
        if (!m_selection)
            return false;
    }
    std::memcpy(m_selection, source.m_selection, n);
    m_info.selectionBox = source.m_info.selectionBox;
    return true;
}

// ---- packed DIBs in global memory ----

HGLOBAL CRasterImage::CopyToGlobalDib() const noexcept
{
    if (!m_dib)
        return nullptr;
    // The handle holds a zero-initialised copy of the whole packed block, and the caller owns it.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PackedSize());
    if (!h)
        return nullptr;
    GlobalLockGuard<> p(h);
    std::memcpy(p.get(), m_dib, PackedSize());
    return h;
}

bool CRasterImage::CreateFromGlobalDib(HGLOBAL handle) noexcept
{
    // Any earlier image is released before the handle is even checked, so a failed load always
    // leaves this image empty.
    if (!Release())
        return false;
    const std::size_t size = GlobalSize(handle);
    if (size == 0)
        return false;
    GlobalLockGuard<> lock(handle);
    if (!lock)
        return false;
    const BYTE* block = lock.get();

    BITMAPINFOHEADER head;
    std::size_t entrySize = 4;
    // A 12-byte core header is widened to the info layout; its palette entries take 3 bytes
    // instead of 4.
    if (size >= sizeof(BITMAPCOREHEADER) && reinterpret_cast<const BITMAPCOREHEADER*>(block)->bcSize == 12) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, block, sizeof core);
        head.biSize = 12;
        head.biWidth = core.bcWidth;
        head.biHeight = core.bcHeight;
        head.biPlanes = core.bcPlanes;
        head.biBitCount = core.bcBitCount;
        entrySize = 3;
    } else if (size >= sizeof head) {
        std::memcpy(&head, block, sizeof head);
        // A header claiming to be shorter than the info layout, or longer than the block, is
        // refused.
        if (head.biSize < sizeof head || head.biSize > size) {
            SetLastError("Invalid DIB header");
            return false;
        }
    } else {
        SetLastError("Invalid DIB header");
        return false;
    }
    const int bits = head.biBitCount;
    const bool topDown = head.biHeight < 0;
    const long width = head.biWidth;
    // A negative height marks top-down rows; the size is kept positive and the rows are flipped at
    // the end.
    const long height = topDown ? -static_cast<long>(head.biHeight) : head.biHeight;
    if (width <= 0 || height <= 0 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        SetLastError("Invalid DIB header");
        return false;
    }
    const DWORD comp = head.biCompression;
    if (topDown && (comp == BI_RLE8 || comp == BI_RLE4)) {
        SetLastError("Invalid DIB header"); // run-length rows are always bottom-up
        return false;
    }
    // Direct depths accept plain rows or, except at 24 bits, bit-field masks; indexed depths
    // accept plain rows or run-lengths of their own depth only.
    if (bits == 32 || bits == 16 || bits == 24) {
        if (!(comp == BI_RGB || (comp == BI_BITFIELDS && bits != 24))) {
            SetLastError("unknown compression");
            return false;
        }
    } else if (!(comp == BI_RGB || (comp == BI_RLE8 && bits == 8) || (comp == BI_RLE4 && bits == 4))) {
        SetLastError("compression type not supported");
        return false;
    }
    const std::size_t maxColours = bits <= 8 ? (std::size_t{1} << bits) : 0;
    // A zero count means a full table for the depth, and counts above 256 are refused.
    std::size_t colours = head.biClrUsed ? head.biClrUsed : maxColours;
    if (colours > 256) {
        SetLastError("Invalid DIB header");
        return false;
    }
    // Bit-field masks follow a 40-byte header and sit at the same place inside longer ones.
    const std::size_t masksAt = sizeof head;
    // The pixels start after the header and palette: a 40-byte header at 8 bits with no count
    // gives 40 + 256 * 4 = 1064, and bit-fields with a 40-byte header add 12 bytes of masks.
    std::size_t offset = head.biSize + colours * entrySize;
    if (comp == BI_BITFIELDS && head.biSize == sizeof head)
        offset += 12;
    if (offset > size) {
        SetLastError("Invalid DIB header");
        return false;
    }
    // Create rounds 16 and 32 bits up to 24, so those depths are unpacked into 24-bit rows.
    if (!Create(width, height, bits, RASTER_FORMAT_UNKNOWN))
        return false;
    SetHorzDpi(head.biXPelsPerMeter > 0 ? DpiFromPels(head.biXPelsPerMeter) : 96);
    SetVertDpi(head.biYPelsPerMeter > 0 ? DpiFromPels(head.biYPelsPerMeter) : 96);
    // The file's own pixels per metre are put back after the dpi setters, so they survive
    // unchanged: 3000 would otherwise become 76 dpi and then 2992.
    if (head.biXPelsPerMeter > 0)
        m_head.biXPelsPerMeter = head.biXPelsPerMeter;
    if (head.biYPelsPerMeter > 0)
        m_head.biYPelsPerMeter = head.biYPelsPerMeter;
    WriteHeaderToBuffer();

    if (RGBQUAD* table = PaletteEntries()) {
        const BYTE* src = block + head.biSize;
        // Only as many entries as the table holds are read; entries the file leaves out stay zero.
        const std::size_t n = std::min(colours, maxColours);
        for (std::size_t i = 0; i < n; ++i)
            table[i] = RGBQUAD{src[i * entrySize], src[i * entrySize + 1], src[i * entrySize + 2], 0};
    }

    const BYTE* rows = block + offset;
    const std::size_t available = size - offset;
    bool ok = true;
    if (comp == BI_RLE8 || comp == BI_RLE4) {
        // Run-length data has to reach its end marker, or the load fails.
        ok = DecodeDibRle(rows, available, bits, width, height, RowBits(0), RowStride()) == RleResult::Ended;
        if (!ok)
            SetLastError("Invalid DIB: RLE data ends before the end of the bitmap");
    } else if (bits == 16 || bits == 32) {
        DibMasks masks = DefaultDibMasks(bits);
        if (comp == BI_BITFIELDS && masksAt + 12 <= size)
            std::memcpy(&masks, block + masksAt, 12);
        // The row length needed is measured at the file's depth, not at the 24 bits stored.
        const std::size_t need = DibRowBytes(width, bits) * static_cast<std::size_t>(height);
        ok = available >= need;
        if (ok)
            UnpackBitFields(rows, available, masks.red, masks.green, masks.blue, bits);
        else
            SetLastError("Invalid DIB: rows missing");
    } else {
        // At 1, 4, 8 and 24 bits the file's stride equals this image's, so the rows are copied in
        // one block.
        const std::size_t need = static_cast<std::size_t>(m_info.rowStride) * height;
        ok = available >= need;
        if (ok)
            std::memcpy(m_info.pixels, rows, need);
        else
            SetLastError("Invalid DIB: rows missing");
    }
    if (!ok) {
        Release();
        return false;
    }
    // Top-down input is flipped so that rows are always stored bottom-up.
    if (topDown)
        FlipRows();
    return true;
}

void CRasterImage::UnpackBitFields(const BYTE* buffer, std::size_t length, DWORD redMask, DWORD greenMask,
                                   DWORD blueMask, int bits) noexcept
{
    // Unpacks only into a 24-bit image.
    if (!m_dib || BitsPerPixel() != 24)
        return;
    UnpackDibBitFields(buffer, length, bits, DibMasks{redMask, greenMask, blueMask}, Width(), Height(), RowBits(0),
                       RowStride());
}

void CRasterImage::FlattenAlpha() noexcept
{
    // Pixels are blended over transparentColour, which serves as the background; without an alpha
    // plane or palette alpha nothing changes.
    if (!m_dib || (!m_alpha && !m_info.paletteAlpha))
        return;
    const RGBQUAD bg = m_info.transparentColour;
    auto blend = [](int a, int c, int back) { return static_cast<BYTE>((a * c + (255 - a) * back) / 255); };
    // 24-bit images are blended in place and then lose the plane.
    if (BitsPerPixel() == 24) {
        for (long y = 0; y < Height(); ++y) {
            BYTE* p = RowBits(y);
            for (long x = 0; x < Width(); ++x, p += 3) {
                const int a = m_alpha ? AlphaAt(x, y) : 255;
                p[0] = blend(a, p[0], bg.rgbBlue);
                p[1] = blend(a, p[1], bg.rgbGreen);
                p[2] = blend(a, p[2], bg.rgbRed);
            }
        }
        DropAlphaPlane();
        return;
    }
    // Other depths build a 24-bit copy; palette alpha scales the plane alpha, so 255 with a
    // reserved byte of 128 gives 128.
    CRasterImage tmp;
    tmp.TakeInfoFrom(*this);
    if (!tmp.Create(Width(), Height(), 24, m_info.formatType))
        return;
    for (long y = 0; y < Height(); ++y) {
        BYTE* p = tmp.RowBits(y);
        for (long x = 0; x < Width(); ++x, p += 3) {
            const RGBQUAD c = PixelColorAt(x, y);
            int a = m_alpha ? AlphaAt(x, y) : 255;
            if (m_info.paletteAlpha)
                a = a * c.rgbReserved / 255;
            p[0] = blend(a, c.rgbBlue, bg.rgbBlue);
            p[1] = blend(a, c.rgbGreen, bg.rgbGreen);
            p[2] = blend(a, c.rgbRed, bg.rgbRed);
        }
    }
    // The copy has no palette, so palette alpha is cleared, and the raw resolution is carried over
    // before Transfer replaces this image.
    tmp.m_info.paletteAlpha = false;
    tmp.m_head.biXPelsPerMeter = m_head.biXPelsPerMeter;
    tmp.m_head.biYPelsPerMeter = m_head.biYPelsPerMeter;
    tmp.WriteHeaderToBuffer();
    Transfer(tmp);
}

// ---- orientation ----

bool CRasterImage::FlipRows() noexcept
{
    if (!m_dib)
        return false;
    const std::size_t stride = m_info.rowStride;
    const std::size_t w = static_cast<std::size_t>(Width());
    // Rows are swapped pairwise from both ends, and a middle row of an odd height stays where it
    // is; alpha rows move with them.
    for (long top = 0, bottom = Height() - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(RowBits(top), RowBits(top) + stride, RowBits(bottom));
        if (m_alpha)
            std::swap_ranges(m_alpha + top * w, m_alpha + top * w + w, m_alpha + bottom * w);
    }
    return true;
}

bool CRasterImage::MirrorColumns() noexcept
{
    if (!m_dib)
        return false;
    const int bits = BitsPerPixel();
    const long w = Width();
    for (long y = 0; y < Height(); ++y) {
        BYTE* row = RowBits(y);
        // Columns are swapped pairwise from both ends within each row; the alpha row is reversed
        // to match.
        for (long l = 0, r = w - 1; l < r; ++l, --r) {
            if (bits == 24) {
                std::swap_ranges(row + 3 * l, row + 3 * l + 3, row + 3 * r);
            } else {
                const int a = GetIndex(row, l, bits);
                PutIndex(row, l, bits, GetIndex(row, r, bits));
                PutIndex(row, r, bits, a);
            }
        }
        if (m_alpha)
            std::reverse(m_alpha + y * w, m_alpha + y * w + w);
    }
    return true;
}

namespace {

// new (x, y) = old (srcX(x, y), srcY(x, y)); the result is height x width.
template <class Map>
bool RotateInto(CRasterImage& self, CRasterImage& tmp, Map map) noexcept
{
    // The result is h wide and w high, with the dpi swapped, the palette copied and an alpha plane
    // created if the source has one. If anything fails, this image is left unchanged.
    const long w = self.Width(), h = self.Height();
    const int bits = self.BitsPerPixel();
    tmp.TakeInfoFrom(self);
    if (!tmp.Create(h, w, bits, self.FormatType()))
        return false;
    tmp.SetHorzDpi(self.YDpi());
    tmp.SetVertDpi(self.XDpi());
    if (self.PaletteBytes())
        std::memcpy(tmp.PaletteEntries(), self.PaletteEntries(), self.PaletteBytes());
    if (self.HasAlphaPlane() && !tmp.CreateAlphaPlane())
        return false;
    // Each new pixel is pulled from its source position, so every destination pixel is written
    // exactly once.
    for (long y = 0; y < w; ++y) {
        BYTE* drow = tmp.RowBits(y);
        for (long x = 0; x < h; ++x) {
            long sx, sy;
            map(x, y, sx, sy);
            CopyPixel(self.RowBits(sy), sx, drow, x, bits);
            if (self.HasAlphaPlane())
                tmp.SetAlphaAt(x, y, self.AlphaAt(sx, sy));
        }
    }
    return true;
}

} // namespace

bool CRasterImage::RotateQuarterLeft() noexcept
{
    if (!m_dib)
        return false;
    const long h = Height();
    CRasterImage tmp;
    // New (x, y) takes old (y, h - 1 - x): with h = 2, new (0, 0) comes from old (0, 1).
    if (!RotateInto(*this, tmp, [h](long x, long y, long& sx, long& sy) { sx = y; sy = h - 1 - x; }))
        return false;
    return Transfer(tmp);
}

bool CRasterImage::RotateQuarterRight() noexcept
{
    if (!m_dib)
        return false;
    const long w = Width();
    CRasterImage tmp;
    // New (x, y) takes old (w - 1 - y, x): with w = 3, new (0, 0) comes from old (2, 0).
    if (!RotateInto(*this, tmp, [w](long x, long y, long& sx, long& sy) { sx = w - 1 - y; sy = x; }))
        return false;
    return Transfer(tmp);
}

// The image library: one raster picture held as a packed DIB (header, colour
// table, rows bottom-up) with an info record, byte streams the format coders
// read and write through, format detection, and the depth conversions that
// turn any page into a two-colour page.
//
// Nothing is thrown out of the library: every operation answers failure with
// a false or null result and leaves its reason in LastError().
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>

#include "platform/globalmem.h"
#include "platform/win32types.h"

class CDC;
class CRasterImage;

// Format type codes.
constexpr int RASTER_FORMAT_UNKNOWN = 0;
constexpr int RASTER_FORMAT_BMP = 1;
constexpr int RASTER_FORMAT_JPG = 2;
constexpr int RASTER_FORMAT_PNG = 3;
constexpr int RASTER_FORMAT_TIF = 4;

// Largest pixel area (bytes of rows) an image may have. A letter page at
// 600 dpi in 24 bits needs about 100 MB.
constexpr std::size_t RASTER_MAX_MEMORY = std::size_t{512} << 20;
// The last error of a picture, or of a codec's working memory, beyond it.
constexpr char RASTER_TOO_LARGE[] = "RASTER_MAX_MEMORY exceeded";

// Whether a picture of width x height pixels at bits per pixel (rounded up to
// 1, 4, 8 or 24 as Create rounds them) fits in RASTER_MAX_MEMORY. Decoders ask
// right after the header, before the codec allocates anything for the picture.
bool RasterSizeAllowed(long long width, long long height, int bits) noexcept;

// Grey level of a colour, 0-255: (306 red + 601 green + 117 blue) / 1024.
int RasterGreyLevel(RGBQUAD colour) noexcept;

// Everything about an image except its buffers; copied as one block.
struct CRasterInfo {
    DWORD rowStride = 0;             // bytes per row, padded to 4
    BYTE* pixels = nullptr;          // bottom row inside the packed DIB
    CRasterImage* owner = nullptr;   // set while this is a shared view
    int formatType = RASTER_FORMAT_UNKNOWN;
    char lastError[256] = {};
    int progress = 0;                // percentage of rows done
    int escape = 0;                  // non-zero stops loops; -1 asks for dimensions only
    int transparentIndex = -1;
    RGBQUAD transparentColour{};
    BYTE jpegQuality = 90;
    BYTE jpegScale = 0;
    int frameIndex = 0;              // page of a multi-page file, from 0
    int frameCount = 0;              // pages found in the last decoded file
    int xDpi = 96;
    int yDpi = 96;
    RECT selectionBox{};
    BYTE alphaMax = 255;
    bool paletteAlpha = false;
    bool enabled = true;
    int xOffset = 0;
    int yOffset = 0;
    DWORD codecOption = 0;           // TIFF compression code; JPEG option bits
    RGBQUAD nearestColour{};
    BYTE nearestIndex = 0;
    bool nearestValid = false;
    int layerCount = 0;
};

// A byte stream the coders read and write.
class CRasterStream {
public:
    virtual ~CRasterStream() = default;
    virtual bool Close() = 0;
    virtual std::size_t Read(void* buffer, std::size_t size, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t size, std::size_t count) = 0;
    // origin 0 start, 1 current, 2 end
    virtual bool Seek(long offset, int origin) = 0;
    virtual long Tell() = 0;
    virtual long Size() = 0;
    virtual bool Flush() = 0;
    virtual bool Eof() = 0;
    virtual long Error() = 0;
    virtual bool PutC(unsigned char byte);
    virtual int GetC() = 0;
};

// A stream over a stdio file. A file given to the constructor stays open for
// its caller; only a stream built without a file would own one.
class CRasterFileStream : public CRasterStream {
public:
    explicit CRasterFileStream(std::FILE* file = nullptr) noexcept : m_file(file), m_owns(file == nullptr) {}
    CRasterFileStream(const CRasterFileStream&) = delete;
    CRasterFileStream& operator=(const CRasterFileStream&) = delete;
    ~CRasterFileStream() override;

    bool Close() override;
    std::size_t Read(void* buffer, std::size_t size, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t size, std::size_t count) override;
    bool Seek(long offset, int origin) override;
    long Tell() override;
    long Size() override;
    bool Flush() override;
    bool Eof() override;
    long Error() override;
    bool PutC(unsigned char byte) override;
    int GetC() override;

private:
    std::FILE* m_file;
    bool m_owns;
};

class CRasterImage {
public:
    explicit CRasterImage(int type = RASTER_FORMAT_UNKNOWN) noexcept;
    CRasterImage(long width, long height, int bits, int type = RASTER_FORMAT_UNKNOWN) noexcept;
    CRasterImage(const CRasterImage& source, bool copyPixels = true, bool copySelection = true,
                 bool copyAlpha = true) noexcept;
    CRasterImage(const std::filesystem::path& path, int type) noexcept;
    CRasterImage& operator=(const CRasterImage&) = delete;
    virtual ~CRasterImage();

    // Life. Create rounds bits up to 1, 4, 8 or 24 and returns the packed DIB.
    BYTE* Create(long width, long height, int bits, int type = RASTER_FORMAT_UNKNOWN) noexcept;
    static int RoundBits(int bits) noexcept;
    bool Release() noexcept;
    void CopyFrom(const CRasterImage& source, bool copyPixels = true, bool copySelection = true,
                  bool copyAlpha = true) noexcept;
    bool Transfer(CRasterImage& source) noexcept;
    void ShareFrom(CRasterImage& source) noexcept;
    void TakeInfoFrom(const CRasterImage& source) noexcept;
    bool IsValid() const noexcept { return m_dib != nullptr; }

    // Header and info.
    const BITMAPINFOHEADER& Header() const noexcept { return m_head; }
    const CRasterInfo& Info() const noexcept { return m_info; }
    CRasterInfo& Info() noexcept { return m_info; }
    long Width() const noexcept { return m_head.biWidth; }
    long Height() const noexcept { return m_head.biHeight; }
    int BitsPerPixel() const noexcept { return m_head.biBitCount; }
    int ColoursUsed() const noexcept { return static_cast<int>(m_head.biClrUsed); }
    DWORD RowStride() const noexcept { return m_info.rowStride; }
    int FormatType() const noexcept { return m_info.formatType; }
    int XDpi() const noexcept { return m_info.xDpi; }
    int YDpi() const noexcept { return m_info.yDpi; }
    int FrameIndex() const noexcept { return m_info.frameIndex; }
    void SetFrameIndex(int index) noexcept { m_info.frameIndex = index; }
    int FrameCount() const noexcept { return m_info.frameCount; }
    DWORD CodecOption() const noexcept { return m_info.codecOption; }
    void SetCodecOption(DWORD option) noexcept { m_info.codecOption = option; }
    const char* LastError() const noexcept { return m_info.lastError; }
    void SetLastError(const char* text) noexcept;
    void SetHorzDpi(int dpi) noexcept;
    void SetVertDpi(int dpi) noexcept;

    // Pixels and palette.
    BYTE* RowBits(long row) const noexcept;
    std::size_t PackedSize() const noexcept;
    std::size_t PaletteBytes() const noexcept;
    RGBQUAD* PaletteEntries() const noexcept;
    RGBQUAD PaletteEntry(int index) const noexcept;
    void SetPaletteEntry(int index, BYTE red, BYTE green, BYTE blue, BYTE alpha = 0) noexcept;
    void SetPaletteEntry(int index, COLORREF colour) noexcept;
    void LoadPalette(const RGBQUAD* entries, int count) noexcept;
    void LoadPaletteRgb(const BYTE* red, const BYTE* green, const BYTE* blue, int count) noexcept;
    void LoadPaletteRgb(const BYTE* triples, int count) noexcept; // red, green, blue per entry
    void MakeGreyPalette() noexcept;
    bool HasGreyRamp() const noexcept;
    void ExchangeIndices(int a, int b) noexcept;
    void LimitImportantColours(int count) noexcept;
    // The bit value that is ink on a two-colour page: 1 when colour 1 is
    // darker than colour 0, otherwise 0. Every reader of two-colour pages
    // tells ink from paper by it, whatever order the colours come in.
    int InkIndex() const noexcept;
    int PixelIndexAt(long x, long y) const noexcept;
    void StorePixelIndex(long x, long y, int index) noexcept;
    RGBQUAD PixelColorAt(long x, long y, bool withAlpha = false) const noexcept;
    void StorePixelColor(long x, long y, RGBQUAD colour, bool withAlpha = false) noexcept;
    int ClosestPaletteIndex(RGBQUAD colour) noexcept;
    void SwapRedBlue(BYTE* buffer, std::size_t length) const noexcept;
    void FillBits(BYTE value) noexcept;
    bool Contains(long x, long y) const noexcept;

    // Alpha plane (one byte per pixel, row 0 the bottom row, 255 opaque).
    bool CreateAlphaPlane() noexcept;
    void DropAlphaPlane() noexcept;
    bool CopyAlphaPlane(const CRasterImage& source) noexcept;
    void SetAlphaAt(long x, long y, BYTE value) noexcept;
    BYTE AlphaAt(long x, long y) const noexcept;
    bool HasAlphaPlane() const noexcept { return m_alpha != nullptr; }
    bool PaletteHasAlpha() const noexcept { return m_info.paletteAlpha; }
    BYTE* AlphaPlane() const noexcept { return m_alpha; }

    // Selection plane (one byte per pixel).
    void DropSelection() noexcept;
    bool CopySelection(const CRasterImage& source) noexcept;
    bool HasSelection() const noexcept { return m_selection != nullptr; }

    // Exchange with packed DIBs in global memory; the caller owns the handle.
    HGLOBAL CopyToGlobalDib() const noexcept;
    bool CreateFromGlobalDib(HGLOBAL handle) noexcept;
    void FlattenAlpha() noexcept;

    // Drawing. Positions and sizes are logical units of the device; a
    // negative cx or cy is the image's own width or height in device pixels.
    // Drawn pixel for pixel when the destination covers as many device
    // pixels as the image has, otherwise resampled nearest-neighbour; either
    // way only the part the device shows is copied. A transparent index (the transparent colour at 24
    // bits) leaves the device's pixels showing; the alpha plane, palette alpha
    // and the alpha maximum blend over them. The clip rectangle, when given,
    // narrows the device's clip for this call only. 0 when nothing could be
    // drawn (empty image, no device, zero size, drawing disabled).
    int DrawToDevice(CDC* dc, int x, int y, int cx = -1, int cy = -1, const RECT* clip = nullptr) const;
    int DrawToRect(CDC* dc, const RECT& rect, const RECT* clip = nullptr) const;
    // The whole image stretched into the rectangle with one device call.
    int StretchToDevice(CDC* dc, int x, int y, int cx, int cy, DWORD rop) const;

    // Orientation.
    bool FlipRows() noexcept;
    bool MirrorColumns() noexcept;
    bool RotateQuarterLeft() noexcept;
    bool RotateQuarterRight() noexcept;

    // 16- or 32-bit pixels in buffer (width x height of them, rows padded to
    // 4 bytes) into this 24-bit image.
    void UnpackBitFields(const BYTE* buffer, std::size_t length, DWORD redMask, DWORD greenMask, DWORD blueMask,
                         int bits) noexcept;

    // Streams and files. Type 0 detects the format on decode.
    bool Decode(CRasterStream& stream, int type) noexcept;
    bool Decode(std::FILE* file, int type) noexcept;
    bool Encode(CRasterStream& stream, int type) noexcept;
    bool Encode(std::FILE* file, int type) noexcept;
    bool LoadFromFile(const std::filesystem::path& path, int type) noexcept;
    // Writes beside the target and replaces it only when the whole file was
    // written, so a failed save leaves the old file as it was.
    bool SaveToFile(const std::filesystem::path& path, int type) noexcept;
    bool CheckEncodable(CRasterStream* stream) noexcept;

    // Depth conversions.
    bool ConvertToGrey() noexcept;
    bool ThresholdToMono(int level) noexcept;
    bool DitherToMono(int method) noexcept;
    bool ReduceBitDepth(int bits, bool diffusion, const RGBQUAD* palette, int important) noexcept;
    void MakeStandardPalette() noexcept;

protected:
    void WriteHeaderToBuffer() noexcept;
    bool StopRequested() const noexcept { return m_info.escape != 0; }
    void SetProgress(long row) noexcept;

    BITMAPINFOHEADER m_head{};
    CRasterInfo m_info{};

private:
    void FreeOwned() noexcept;

    void FreePlane(BYTE*& plane, bool& owned) noexcept;

    // A shared view points at its owner's buffers and frees none of them;
    // a plane it creates itself (an encoder's temporary alpha) is its own.
    BYTE* m_dib = nullptr;        // packed DIB: header, table, rows
    BYTE* m_selection = nullptr;  // width x height bytes
    BYTE* m_alpha = nullptr;      // width x height bytes
    bool m_ownsDib = true;
    bool m_ownsSelection = true;
    bool m_ownsAlpha = true;
};

/*
 * Adapts a stdio FILE to the CRasterStream interface and routes CRasterImage's decode, encode,
 * load and save calls to the per-format coders. A known format goes straight to its coder. An
 * unknown one is found by trying each format from BMP to TIF, rewinding the stream to its starting
 * position between tries. Each coder hands back either the picture or its error message. Loading
 * falls back from the requested format to detection, and saving turns WriteFileReplacing's result
 * into a message.
 */
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "imaging/library/rastercoders.h"
#include "imaging/library/rasterimage.h"
#include "platform/dib.h"
#include "platform/safefile.h"

// ---- stdio file stream ----

CRasterFileStream::~CRasterFileStream()
{
    // Only a handle the stream owns is closed; a borrowed FILE stays open for whoever passed it
    // in.
    if (m_file && m_owns)
        std::fclose(m_file);
}

bool CRasterFileStream::Close()
{
    // There is nothing to close for a null or borrowed handle. A borrowed one stays in m_file, so
    // the stream keeps working after Close.
    if (!m_file || !m_owns)
        return true;
    const bool ok = std::fclose(m_file) == 0;
    // Cleared even when fclose fails, so the destructor never closes the same handle again.
    m_file = nullptr;
    return ok;
}

std::size_t CRasterFileStream::Read(void* buffer, std::size_t size, std::size_t count)
{
    return m_file ? std::fread(buffer, size, count, m_file) : 0;
}

std::size_t CRasterFileStream::Write(const void* buffer, std::size_t size, std::size_t count)
{
    return m_file ? std::fwrite(buffer, size, count, m_file) : 0;
}

bool CRasterFileStream::Seek(long offset, int origin)
{
    return m_file && std::fseek(m_file, offset, origin) == 0;
}

long CRasterFileStream::Tell()
{
    return m_file ? std::ftell(m_file) : 0;
}

long CRasterFileStream::Size()
{
    if (!m_file)
        return -1;
    // Finds the length by seeking to the end and then back to where the caller was. The result is
    // the end offset, not the bytes left, and no file gives -1.
    const long here = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    const long end = std::ftell(m_file);
    std::fseek(m_file, here, SEEK_SET);
    return end;
}

bool CRasterFileStream::Flush()
{
    return m_file && std::fflush(m_file) == 0;
}

bool CRasterFileStream::Eof()
{
    return !m_file || std::feof(m_file) != 0;
}

long CRasterFileStream::Error()
{
    // -1 tells a missing file apart from ferror's 0 for a clean stream.
    return m_file ? std::ferror(m_file) : -1;
}

bool CRasterFileStream::PutC(unsigned char byte)
{
    // fputc returns the byte it wrote, so any other value, such as EOF on failure, gives false.
    return m_file && std::fputc(byte, m_file) == byte;
}

int CRasterFileStream::GetC()
{
    return m_file ? std::fgetc(m_file) : -1;
}

// ---- format dispatch ----

namespace {

// Runs one decode attempt with a fresh coder that takes over the target's info. Only a successful
// coder hands its picture to the target through Transfer, so a failed attempt leaves the target's
// picture untouched and passes back only the error text. Because the function is noexcept, running
// out of memory anywhere in the attempt becomes an error message instead.
template <class Coder>
bool DecodeWith(CRasterImage& target, CRasterStream& stream) noexcept
try {
    auto coder = std::make_unique<Coder>();
    coder->TakeInfoFrom(target);
    // Clears any message taken over with the target's info, so a failure reports this coder's own
    // reason.
    coder->SetLastError("");
    // What the last picture said about transparency is not this one's.
    CRasterInfo& info = coder->Info();
    info.transparentIndex = -1;
    info.transparentColour = RGBQUAD{};
    info.paletteAlpha = false;
    if (coder->Decode(stream)) {
        target.Transfer(*coder);
        return true;
    }
    target.SetLastError(coder->LastError());
    // A TIFF coder knows the page count even when the requested page is missing. For example,
    // frameIndex 3 in a two-page file fails after frameCount has been set to 2, so the caller can
    // still read the count.
    if constexpr (std::is_same_v<Coder, CRasterTIF>)
        target.Info().frameCount = coder->FrameCount();
    return false;
} catch (const std::bad_alloc&) {
    target.SetLastError("can't allocate memory");
    return false;
}

// Encodes through a coder that shares the source's data. Any extra arguments go to the coder's
// Encode, which for TIFF is the append flag.
template <class Coder, class... Args>
bool EncodeWith(CRasterImage& source, CRasterStream& stream, Args... args) noexcept
try {
    Coder coder;
    coder.ShareFrom(source);
    const bool ok = coder.Encode(stream, args...);
    // The coder may have changed the colour table through the shared view
    // (a two-colour TIFF page turns white-at-0): forget the last lookup.
    source.Info().nearestValid = false;
    if (!ok)
        source.SetLastError(coder.LastError());
    return ok;
} catch (const std::bad_alloc&) {
    source.SetLastError("can't allocate memory");
    return false;
}

bool DecodeAs(CRasterImage& target, CRasterStream& stream, int type) noexcept
{
    switch (type) {
    case RASTER_FORMAT_BMP: return DecodeWith<CRasterBMP>(target, stream);
    case RASTER_FORMAT_JPG: return DecodeWith<CRasterJPG>(target, stream);
    case RASTER_FORMAT_PNG: return DecodeWith<CRasterPNG>(target, stream);
    case RASTER_FORMAT_TIF: return DecodeWith<CRasterTIF>(target, stream);
    // An out-of-range type fails without setting a message; the callers set their own.
    default: return false;
    }
}

// Gives every fopen in LoadFromFile an fclose on each return path.
struct FileCloser {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

bool CRasterImage::Decode(CRasterStream& stream, int type) noexcept
{
    // An image whose info names an owner refuses to decode into itself.
    if (m_info.owner) {
        SetLastError("Decode: shared image");
        return false;
    }
    // A format given explicitly is tried alone, and its coder's error is the one reported.
    if (type >= RASTER_FORMAT_BMP && type <= RASTER_FORMAT_TIF)
        return DecodeAs(*this, stream, type);
    if (type != RASTER_FORMAT_UNKNOWN) {
        SetLastError("Decode: Unknown or wrong format");
        return false;
    }
    // Detection walks every format value from BMP to TIF, the same range accepted above. A failed
    // coder may already have read some bytes, so the stream goes back to where the caller left it
    // before the next try.
    const long start = stream.Tell();
    for (int t = RASTER_FORMAT_BMP; t <= RASTER_FORMAT_TIF; ++t) {
        if (DecodeAs(*this, stream, t))
            return true;
        stream.Seek(start, SEEK_SET);
    }
    // Replaces the last coder's message, which would only describe the TIFF attempt.
    SetLastError("Decode: Unknown or wrong format");
    return false;
}

bool CRasterImage::Decode(std::FILE* file, int type) noexcept
{
    CRasterFileStream stream(file);
    if (!file) {
        SetLastError("null file handler");
        return false;
    }
    return Decode(stream, type);
}

bool CRasterImage::Encode(CRasterStream& stream, int type) noexcept
{
    switch (type) {
    case RASTER_FORMAT_BMP: return EncodeWith<CRasterBMP>(*this, stream);
    case RASTER_FORMAT_JPG: return EncodeWith<CRasterJPG>(*this, stream);
    case RASTER_FORMAT_PNG: return EncodeWith<CRasterPNG>(*this, stream);
    // TIFF is written as a single page: append false makes the coder finish and close its libtiff
    // handle within this call.
    case RASTER_FORMAT_TIF: return EncodeWith<CRasterTIF>(*this, stream, false);
    default:
        SetLastError("Encode: Unknown format");
        return false;
    }
}

bool CRasterImage::Encode(std::FILE* file, int type) noexcept
{
    CRasterFileStream stream(file);
    if (!file) {
        SetLastError("null file handler");
        return false;
    }
    return Encode(stream, type);
}

// Checked by a coder before it writes anything: a stream must be given and the image must hold a
// valid picture.
bool CRasterImage::CheckEncodable(CRasterStream* stream) noexcept
{
    if (!stream) {
        SetLastError("null file handler");
        return false;
    }
    if (!IsValid()) {
        SetLastError("null image!!!");
        return false;
    }
    return true;
}

// Tries the requested format first, then reopens the file and lets detection find the format. When
// both fail, the reason the requested format failed is restored, because it says more than
// detection's generic message. With RASTER_FORMAT_UNKNOWN, detection's message stands.
bool CRasterImage::LoadFromFile(const std::filesystem::path& path, int type) noexcept
{
    if (type >= RASTER_FORMAT_BMP && type <= RASTER_FORMAT_TIF) {
        FilePtr file(std::fopen(path.c_str(), "rb"));
        if (!file) {
            SetLastError("Can't open the image file");
            return false;
        }
        if (Decode(file.get(), type))
            return true;
    }
    // Taken before detection overwrites the error.
    char remembered[sizeof m_info.lastError];
    std::memcpy(remembered, m_info.lastError, sizeof remembered);
    // A fresh handle starts detection at byte 0, whatever the first attempt read.
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        SetLastError("Can't open the image file");
        return false;
    }
    const bool ok = Decode(file.get(), RASTER_FORMAT_UNKNOWN);
    if (!ok && type != RASTER_FORMAT_UNKNOWN)
        SetLastError(remembered);
    return ok;
}

bool CRasterImage::SaveToFile(const std::filesystem::path& path, int type) noexcept
{
    // Checked before any file is made, so an unknown type never leaves a temporary file behind.
    if (type < RASTER_FORMAT_BMP || type > RASTER_FORMAT_TIF) {
        SetLastError("Encode: Unknown format");
        return false;
    }
    // The new content goes to a temporary file in the target's folder and is
    // renamed over the target only when every byte of it was written.
    FileReplace result;
    try {
        result = WriteFileReplacing(path, [this, type](std::FILE* file) { return Encode(file, type); });
    } catch (const std::bad_alloc&) {
        SetLastError("can't allocate memory");
        return false;
    }
    switch (result) {
    case FileReplace::Done: return true;
    case FileReplace::CannotCreate: SetLastError("Can't create the image file"); return false;
    // WriterFailed means Encode returned false and has already set the error.
    case FileReplace::WriterFailed: return false; // the coder said why
    case FileReplace::WriteError: SetLastError("Error writing the image file"); return false;
    case FileReplace::CannotReplace: SetLastError("Can't replace the image file"); return false;
    }
    // Reached only for a value outside the listed results.
    return false;
}

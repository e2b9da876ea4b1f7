/*
 * Reads and writes JPEG pictures for CRasterJPG through libjpeg, using source and destination
 * managers that pass bytes between libjpeg and a CRasterStream. Decode first scans the segments
 * ahead of the picture data with ReadExifInfo, which rewinds the stream when it is done. RunDecode
 * then reads the header, checks the size, creates the image and copies each scanline into the
 * bottom-up DIB, swapping red and blue. Encode accepts 24-bit pictures and 8-bit grey ramps, and
 * RunEncode writes the rows top-down. Every libjpeg failure comes back as false through
 * ErrorExit's jump, with the reason left in LastError.
 */
#include <csetjmp>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "imaging/library/rastercoders.h"

// libjpeg reports fatal errors through a callback that must not return; ours
// records the message in the image and jumps back to the coder. The functions
// that set the jump point keep no objects with destructors on their frames.

namespace {

// Both the source and the destination move data in chunks of this many bytes, and each keeps its
// own buffer of this size.
constexpr std::size_t kBufferSize = 4096;

// pub must stay the first member: libjpeg holds only a pointer to pub, and ErrorExit casts that
// pointer back to the whole record.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    CRasterImage* image;
};

// libjpeg calls this on any fatal error and it must never return, so the message is formatted,
// stored in the image, and control jumps to the setjmp in RunDecode or RunEncode.
void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    // libjpeg wants backing store only when its working memory would pass
    // the limit the decoder sets: the picture is too large.
    err->image->SetLastError(cinfo->err->msg_code == JERR_NO_BACKING_STORE ? RASTER_TOO_LARGE : text);
    std::longjmp(err->jump, 1);
}

// Used by the encoder so that libjpeg's warnings and trace messages are dropped rather than
// printed.
void QuietMessage(j_common_ptr, int) {}

// When the file ends early the source supplies an end-of-image marker, and
// libjpeg fills with zeros whatever picture data it still needs, warning of
// that; a warning after the end means part of the picture is missing.
struct Source {
    jpeg_source_mgr pub;
    CRasterStream* stream;
    bool startOfFile;
    bool prematureEnd;
    bool dataMissing;
    JOCTET buffer[kBufferSize];
};

// A negative level is a warning. Once FillInput has supplied the fake end marker, any warning
// other than the end-of-file one it raised itself means libjpeg padded real picture data.
void DecodeMessage(j_common_ptr cinfo, int level)
{
    auto* src = reinterpret_cast<Source*>(reinterpret_cast<j_decompress_ptr>(cinfo)->src);
    if (level < 0 && src && src->prematureEnd && cinfo->err->msg_code != JWRN_JPEG_EOF)
        src->dataMissing = true;
}

// Cleared by the first successful FillInput, so an empty read can be told apart from a truncated
// one.
void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<Source*>(cinfo->src)->startOfFile = true;
}

// An empty first read is fatal. A later empty read warns and feeds the two bytes FF D9, an
// end-of-image marker, so libjpeg can finish. Because it always returns TRUE, the decoder never
// suspends.
boolean FillInput(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    std::size_t n = src->stream->Read(src->buffer, 1, kBufferSize);
    if (n == 0) {
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->prematureEnd = true;
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    src->startOfFile = false;
    return TRUE;
}

// Refills until the remaining skip fits inside the buffer. Past the end of the stream, each refill
// is the two-byte fake marker, so a long skip ends on those bytes.
void SkipInput(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<Source*>(cinfo->src);
    if (count <= 0)
        return;
    while (static_cast<std::size_t>(count) > src->pub.bytes_in_buffer) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

struct Destination {
    jpeg_destination_mgr pub;
    CRasterStream* stream;
    JOCTET buffer[kBufferSize];
};

// libjpeg calls this once when compression starts, handing it the whole empty buffer.
void InitDestination(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kBufferSize;
}

// libjpeg calls this only when the buffer is full, and it ignores free_in_buffer, so the full
// kBufferSize is written each time. A short write turns into a fatal error through ErrorExit.
boolean EmptyOutput(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    if (dst->stream->Write(dst->buffer, 1, kBufferSize) != kBufferSize)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dst->pub.next_output_byte = dst->buffer;
    dst->pub.free_in_buffer = kBufferSize;
    return TRUE;
}

// Writes whatever is left after the last full buffer. A failed write, flush or stream error at the
// end still fails the encode.
void TermDestination(j_compress_ptr cinfo)
{
    auto* dst = reinterpret_cast<Destination*>(cinfo->dest);
    const std::size_t rest = kBufferSize - dst->pub.free_in_buffer;
    if (rest && dst->stream->Write(dst->buffer, 1, rest) != rest)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    if (!dst->stream->Flush() || dst->stream->Error())
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// The libjpeg structures and the row buffer live here, outside the frame that calls setjmp. That
// way the vector is still destroyed after a longjmp. The context is allocated on the heap because
// the buffers inside it are large.
struct DecodeContext {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    Source src{};
    std::vector<BYTE> row;
    bool created = false;
};

struct EncodeContext {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    Destination dst{};
    std::vector<BYTE> row;
    bool created = false;
};

// A resolution as a whole number of dots per inch; nonsense gives 0.
long RoundDpi(double v) noexcept
{
    if (!(v > 0) || v > 1e6)
        return 0;
    return static_cast<long>(std::floor(v + 0.5));
}

} // namespace

namespace {

// The body of a decode, with the jump point; see the note at the top.
bool RunDecode(DecodeContext& c, CRasterImage& image, bool haveExif, const ExifRecord& exif)
{
    // setjmp returns non-zero only after ErrorExit has jumped back. By then the error text is
    // already stored in the image.
    if (setjmp(c.err.jump))
        return false;
    jpeg_read_header(&c.cinfo, TRUE);

    // Option bits: 0x80 asks for grey output, 0x100 quantises to jpegQuality colours (never fewer
    // than 8), 0x400 makes that quantisation single-pass, and 0x800 turns off smooth upsampling. A
    // jpegScale of 4, for example, decodes at one quarter size.
    const DWORD option = image.Info().codecOption;
    if (option & 0x80)
        c.cinfo.out_color_space = JCS_GRAYSCALE;
    if (option & 0x100) {
        c.cinfo.quantize_colors = TRUE;
        const int colours = image.Info().jpegQuality;
        c.cinfo.desired_number_of_colors = colours < 8 ? 8 : colours;
        if (option & 0x400)
            c.cinfo.two_pass_quantize = FALSE;
    }
    if (option & 0x800)
        c.cinfo.do_fancy_upsampling = FALSE;
    if (image.Info().jpegScale > 1) {
        c.cinfo.scale_num = 1;
        c.cinfo.scale_denom = image.Info().jpegScale;
    }
    // The size the header claims is checked before libjpeg allocates for it
    // (a progressive file buffers the whole picture's coefficients).
    jpeg_calc_output_dimensions(&c.cinfo);
    // The bit count matches what Create will be asked for: 8 for quantised output, otherwise 8 per
    // component. A three-component file is therefore checked at 24 bits.
    if (!RasterSizeAllowed(c.cinfo.output_width, c.cinfo.output_height,
                           c.cinfo.quantize_colors ? 8 : 8 * c.cinfo.output_components)) {
        image.SetLastError(RASTER_TOO_LARGE);
        return false;
    }
    jpeg_start_decompress(&c.cinfo);

    const int components = c.cinfo.output_components;
    const bool quantised = c.cinfo.quantize_colors != 0;
    if (!image.Create(c.cinfo.output_width, c.cinfo.output_height, quantised ? 8 : 8 * components,
                      RASTER_FORMAT_JPG))
        return false; // Create's text says why

    // Resolution: EXIF first, else the JFIF density.
    if (haveExif && exif.xResolution > 0 && exif.resolutionUnit > 0) {
        // resolutionUnit already holds the scale from UnitScale. For example, 118 dots per
        // centimetre divided by 0.3937008 gives 299.72, which rounds to 300 dpi. When there is no
        // vertical value, the horizontal one is used for both directions.
        image.SetHorzDpi(static_cast<int>(RoundDpi(exif.xResolution / exif.resolutionUnit)));
        image.SetVertDpi(static_cast<int>(RoundDpi((exif.yResolution > 0 ? exif.yResolution : exif.xResolution) /
                                                   exif.resolutionUnit)));
    } else if (c.cinfo.density_unit == 2) {
        // Density unit 2 is dots per centimetre, so it is multiplied by 2.54. Any other unit is
        // copied across unchanged.
        image.SetHorzDpi(static_cast<int>(std::floor(c.cinfo.X_density * 2.54 + 0.5)));
        image.SetVertDpi(static_cast<int>(std::floor(c.cinfo.Y_density * 2.54 + 0.5)));
    } else {
        image.SetHorzDpi(c.cinfo.X_density);
        image.SetVertDpi(c.cinfo.Y_density);
    }

    // Quantised output gets libjpeg's colour map as its palette. A single-component map repeats
    // its one channel into red, green and blue.
    if (quantised) {
        const int n = c.cinfo.actual_number_of_colors;
        for (int i = 0; i < n && i < 256; ++i) {
            const BYTE r = c.cinfo.colormap[0][i];
            const BYTE g = components > 1 ? c.cinfo.colormap[1][i] : r;
            const BYTE b = components > 2 ? c.cinfo.colormap[2][i] : r;
            image.SetPaletteEntry(i, r, g, b);
        }
    } else if (components == 1) {
        image.MakeGreyPalette();
    }

    const std::size_t rowBytes = static_cast<std::size_t>(c.cinfo.output_width) * components;
    c.row.resize(rowBytes);
    const long height = image.Height();
    const std::size_t stride = image.RowStride();
    while (c.cinfo.output_scanline < c.cinfo.output_height) {
        if (image.Info().escape) {
            image.SetLastError("Cancelled");
            return false;
        }
        // The DIB stores rows bottom-up, so scanline r goes to row height-1-r. In a picture 100
        // rows high, scanline 0 lands in row 99.
        const long r = static_cast<long>(c.cinfo.output_scanline);
        JSAMPROW rows[1] = {c.row.data()};
        if (jpeg_read_scanlines(&c.cinfo, rows, 1) != 1)
            break;
        BYTE* dst = image.RowBits(height - 1 - r);
        // Each of the first three channels is scaled by the fourth and written in reverse order.
        // With a fourth value of 128, a channel value of 200 becomes 100.
        if (components == 4 && !quantised) {
            for (JDIMENSION x = 0; x < c.cinfo.output_width; ++x) {
                const BYTE* p = c.row.data() + 4 * x;
                const int k = p[3];
                dst[3 * x] = static_cast<BYTE>(k * p[2] / 255);
                dst[3 * x + 1] = static_cast<BYTE>(k * p[1] / 255);
                dst[3 * x + 2] = static_cast<BYTE>(k * p[0] / 255);
            }
        } else if (components == 3 && !quantised) {
            for (JDIMENSION x = 0; x < c.cinfo.output_width; ++x) {
                dst[3 * x] = c.row[3 * x + 2];
                dst[3 * x + 1] = c.row[3 * x + 1];
                dst[3 * x + 2] = c.row[3 * x];
            }
        } else {
            // Grey and quantised rows are one byte per pixel, so they copy directly. The shorter
            // of the row and the stride is used, so padding is never overrun.
            std::memcpy(dst, c.row.data(), rowBytes < stride ? rowBytes : stride);
        }
    }
    // A file that lacks only its end marker holds the whole picture. Where
    // the picture comes in several scans, or arithmetic coded, a missing
    // part gives no warning, so any early end is refused.
    const bool warnsOfMissingData = !jpeg_has_multiple_scans(&c.cinfo) && !c.cinfo.arith_code;
    jpeg_finish_decompress(&c.cinfo);
    if (c.src.prematureEnd && (c.src.dataMissing || !warnsOfMissingData)) {
        image.SetLastError("Premature end of JPEG file");
        return false;
    }
    return true;
}

bool RunEncode(EncodeContext& c, CRasterImage& image)
{
    if (setjmp(c.err.jump))
        return false;
    // Encode has already made sure that any colour table here is an 8-bit grey ramp, so a non-zero
    // colour count means one byte per pixel.
    const bool grey = image.ColoursUsed() != 0;
    c.cinfo.image_width = static_cast<JDIMENSION>(image.Width());
    c.cinfo.image_height = static_cast<JDIMENSION>(image.Height());
    c.cinfo.input_components = grey ? 1 : 3;
    c.cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c.cinfo);
    // Bit 0x01 of the codec option is passed as force_baseline, which limits the quantisation
    // tables to 8-bit values.
    jpeg_set_quality(&c.cinfo, image.Info().jpegQuality, (image.Info().codecOption & 0x01) ? TRUE : FALSE);
    // Unit 1 is dots per inch. The density fields are 16 bits wide, so the dpi is clamped to the
    // range 0 to 65535.
    c.cinfo.density_unit = 1;
    auto clampDensity = [](int dpi) { return static_cast<UINT16>(dpi < 0 ? 0 : (dpi > 65535 ? 65535 : dpi)); };
    c.cinfo.X_density = clampDensity(image.XDpi());
    c.cinfo.Y_density = clampDensity(image.YDpi());
    jpeg_start_compress(&c.cinfo, TRUE);
    const std::size_t rowBytes = static_cast<std::size_t>(image.Width()) * (grey ? 1 : 3);
    c.row.resize(rowBytes);
    const long height = image.Height();
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        // Rows are read from the bottom of the DIB upwards. Colour pixels are turned from
        // blue-green-red into red-green-blue.
        const BYTE* src = image.RowBits(height - 1 - static_cast<long>(c.cinfo.next_scanline));
        if (grey) {
            std::memcpy(c.row.data(), src, rowBytes);
        } else {
            for (long x = 0; x < image.Width(); ++x) {
                c.row[3 * x] = src[3 * x + 2];
                c.row[3 * x + 1] = src[3 * x + 1];
                c.row[3 * x + 2] = src[3 * x];
            }
        }
        JSAMPROW rows[1] = {c.row.data()};
        jpeg_write_scanlines(&c.cinfo, rows, 1);
    }
    jpeg_finish_compress(&c.cinfo);
    return true;
}

} // namespace

bool CRasterJPG::Decode(CRasterStream& stream)
{
    // Reads the EXIF and frame-header data first. The stream is back at its starting position
    // afterwards, so libjpeg sees the whole file.
    const bool haveExif = ReadExifInfo(stream);
    auto c = std::make_unique<DecodeContext>();
    // The error manager is installed before the decompressor is created, as libjpeg requires.
    c->cinfo.err = jpeg_std_error(&c->err.pub);
    c->err.pub.error_exit = ErrorExit;
    c->err.pub.emit_message = DecodeMessage;
    c->err.image = this;
    jpeg_create_decompress(&c->cinfo);
    // libjpeg's own working memory (whole-picture coefficient buffers of
    // progressive files above all) is held to the picture limit as well.
    c->cinfo.mem->max_memory_to_use = static_cast<long>(RASTER_MAX_MEMORY);
    c->src.pub.init_source = InitSource;
    c->src.pub.fill_input_buffer = FillInput;
    c->src.pub.skip_input_data = SkipInput;
    c->src.pub.resync_to_restart = jpeg_resync_to_restart;
    c->src.pub.term_source = TermSource;
    c->src.stream = &stream;
    c->cinfo.src = &c->src.pub;
    const bool ok = RunDecode(*c, *this, haveExif, m_exif);
    jpeg_destroy_decompress(&c->cinfo);
    if (!ok)
        Release();
    return ok;
}

bool CRasterJPG::Encode(CRasterStream& stream)
{
    // Nothing is allocated before these checks, so a refusal needs no cleanup.
    if (!CheckEncodable(&stream))
        return false;
    // A colour table is saved as grey one byte a pixel: only 8-bit pixels
    // whose table is the grey ramp are that (a 1- or 4-bit ramp is not).
    if (ColoursUsed() && !(BitsPerPixel() == 8 && HasGreyRamp())) {
        SetLastError("JPEG can save only RGB or GreyScale images");
        return false;
    }
    auto c = std::make_unique<EncodeContext>();
    c->cinfo.err = jpeg_std_error(&c->err.pub);
    c->err.pub.error_exit = ErrorExit;
    c->err.pub.emit_message = QuietMessage;
    c->err.image = this;
    jpeg_create_compress(&c->cinfo);
    c->dst.pub.init_destination = InitDestination;
    c->dst.pub.empty_output_buffer = EmptyOutput;
    c->dst.pub.term_destination = TermDestination;
    c->dst.stream = &stream;
    c->cinfo.dest = &c->dst.pub;
    const bool ok = RunEncode(*c, *this);
    jpeg_destroy_compress(&c->cinfo);
    return ok;
}

// ---- EXIF ----

namespace {

// Offsets are measured from the TIFF header at base. "motorola" selects big-endian reads, and
// little-endian is used otherwise.
struct ExifReader {
    const BYTE* base; // the TIFF header inside the APP1 block
    std::size_t size;
    bool motorola;

    // Written as a subtraction so that a large offset plus byte count cannot overflow. For
    // example, with a size of 100, offset 98 and 2 bytes fits, but offset 98 and 3 bytes does not.
    bool Has(std::size_t offset, std::size_t bytes) const noexcept { return offset <= size && bytes <= size - offset; }
    unsigned U16(std::size_t o) const noexcept
    {
        return motorola ? (unsigned{base[o]} << 8 | base[o + 1]) : (unsigned{base[o + 1]} << 8 | base[o]);
    }
    std::uint32_t U32(std::size_t o) const noexcept
    {
        return motorola ? (std::uint32_t{base[o]} << 24 | std::uint32_t{base[o + 1]} << 16 |
                           std::uint32_t{base[o + 2]} << 8 | base[o + 3])
                        : (std::uint32_t{base[o + 3]} << 24 | std::uint32_t{base[o + 2]} << 16 |
                           std::uint32_t{base[o + 1]} << 8 | base[o]);
    }
    // Format codes 1 to 12 are the TIFF value types. Rationals divide numerator by denominator,
    // with a zero denominator giving 0, and the two floating types are bit-copied from their
    // integer reads.
    double Number(std::size_t o, unsigned format) const noexcept
    {
        switch (format) {
        case 1: case 7: return base[o];
        case 6: return static_cast<signed char>(base[o]);
        case 3: return U16(o);
        case 8: return static_cast<std::int16_t>(U16(o));
        case 4: return U32(o);
        case 9: return static_cast<std::int32_t>(U32(o));
        case 5: { const std::uint32_t d = U32(o + 4); return d ? static_cast<double>(U32(o)) / d : 0.0; }
        case 10: {
            const auto d = static_cast<std::int32_t>(U32(o + 4));
            return d ? static_cast<double>(static_cast<std::int32_t>(U32(o))) / d : 0.0;
        }
        case 11: { float f; const std::uint32_t v = U32(o); std::memcpy(&f, &v, 4); return f; }
        case 12: {
            std::uint64_t v = motorola ? (std::uint64_t{U32(o)} << 32 | U32(o + 4)) : (std::uint64_t{U32(o + 4)} << 32 | U32(o));
            double d; std::memcpy(&d, &v, 8); return d;
        }
        default: return 0;
        }
    }
};

// A tag value as an int, or an offset; values out of range give 0.
int Whole(double v) noexcept
{
    return (v >= -2147483648.0 && v <= 2147483647.0) ? static_cast<int>(v) : 0;
}

std::size_t Offset(double v) noexcept
{
    return (v >= 0 && v < 4294967296.0) ? static_cast<std::size_t>(v) : 0;
}

// Turns a unit code into the factor that divides a per-unit value to give a per-inch value. Codes
// 1 and 2 give 1, 3 (centimetres) gives 0.3937, and unknown codes give 0, which the callers treat
// as having no unit.
double UnitScale(double unit) noexcept
{
    switch (Whole(unit)) {
    case 1: case 2: return 1.0;
    case 3: return 0.3937008;
    case 4: return 0.03937008;
    case 5: return 0.00003937008;
    default: return 0.0;
    }
}

// Copies at most cap-1 bytes and always terminates the result. For example, 20 bytes into a
// 10-byte field keeps 9 bytes and a zero. cap must be at least 1.
void CopyText(char* dst, std::size_t cap, const BYTE* src, std::size_t n) noexcept
{
    const std::size_t k = n < cap - 1 ? n : cap - 1;
    std::memcpy(dst, src, k);
    dst[k] = 0;
}

// The directories read from one block. Sub-directory pointers and links may
// name a directory already read, or many overlapping ones: each offset is
// read once and the whole walk reads a handful of directories at most, so a
// block of a few kilobytes costs a few thousand entries however it is linked.
struct ExifWalk {
    static constexpr std::size_t kMaxDirectories = 16;
    std::size_t read[kMaxDirectories] = {};
    std::size_t count = 0;

    // Refuses a directory that has already been read, and any directory once 16 have been entered.
    bool Enter(std::size_t dir) noexcept
    {
        if (count == kMaxDirectories)
            return false;
        for (std::size_t i = 0; i < count; ++i)
            if (read[i] == dir)
                return false;
        read[count++] = dir;
        return true;
    }
};

bool ReadDirectory(const ExifReader& r, std::size_t dir, ExifRecord& exif, ExifWalk& walk, int depth,
                   bool first) noexcept
{
    // Depth is capped at four levels of nesting on top of the directory count limit. The whole
    // entry table, at 12 bytes per entry, must lie inside the block.
    if (depth > 4 || !r.Has(dir, 2) || !walk.Enter(dir))
        return false;
    const unsigned entries = r.U16(dir);
    if (!r.Has(dir + 2, std::size_t{entries} * 12))
        return false;
    // Bytes per item, indexed by format code. Index 0 is unused because format 0 is refused.
    static constexpr int kItemSize[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    for (unsigned e = 0; e < entries; ++e) {
        const std::size_t entry = dir + 2 + std::size_t{e} * 12;
        const unsigned tag = r.U16(entry);
        const unsigned format = r.U16(entry + 2);
        const std::uint32_t count = r.U32(entry + 4);
        // An unknown format ends this directory, because its entries can no longer be trusted.
        if (format < 1 || format > 12)
            return false;
        const std::uint64_t bytes = std::uint64_t{count} * kItemSize[format];
        std::size_t value = entry + 8;
        // Values of up to 4 bytes sit inside the entry itself. Longer values are found at an
        // offset from base, and an entry whose value lies outside the block is skipped.
        if (bytes > 4) {
            value = r.U32(entry + 8);
            if (!r.Has(value, static_cast<std::size_t>(bytes)))
                continue;
        }
        if (count == 0)
            continue;
        const double number = r.Number(value, format);
        const std::size_t textLength = static_cast<std::size_t>(bytes);
        switch (tag) {
        case 0x010F: CopyText(exif.cameraMake, sizeof exif.cameraMake, r.base + value, textLength); break;
        case 0x0110: CopyText(exif.cameraModel, sizeof exif.cameraModel, r.base + value, textLength); break;
        case 0x0132:
        case 0x9003: CopyText(exif.dateTime, sizeof exif.dateTime, r.base + value, textLength); break;
        case 0x9000: CopyText(exif.version, sizeof exif.version, r.base + value, textLength); break;
        case 0x9286: CopyText(exif.comments, sizeof exif.comments, r.base + value, textLength); break;
        case 0x0112: exif.orientation = (number >= 1 && number <= 8) ? Whole(number) : 0; break;
        // first is true for the main directory and its sub-directories and false for the linked
        // thumbnail directory. Resolution is taken only from the main one, and thumbnail position
        // only from the other.
        case 0x011A: if (first) exif.xResolution = number; break;
        case 0x011B: if (first) exif.yResolution = number; break;
        case 0x0128: if (first) exif.resolutionUnit = UnitScale(number); break;
        case 0x829A: exif.exposureTime = number; break;
        case 0x829D: exif.apertureFNumber = number; break;
        // Used only when no f-number has been read yet. The value becomes 2 to the power of half
        // of itself, so 4 gives an f-number of 4.
        case 0x9202: if (exif.apertureFNumber == 0) exif.apertureFNumber = std::exp(number * std::log(2.0) * 0.5); break;
        case 0x9203: exif.brightness = number; break;
        case 0x9204: exif.exposureBias = number; break;
        case 0x9206: exif.distance = number; break;
        case 0x9207: exif.meteringMode = Whole(number); break;
        case 0x9209: exif.flashUsed = Whole(number); break;
        case 0x920A: exif.focalLength = number; break;
        case 0x9102: exif.compressionLevel = number; break;
        case 0x8822: exif.exposureProgram = Whole(number); break;
        case 0x8827: exif.isoEquivalent = Whole(number); break;
        case 0xA403: exif.whiteBalance = Whole(number); break;
        case 0xA20E: exif.focalPlaneXRes = number; break;
        case 0xA20F: exif.focalPlaneYRes = number; break;
        case 0xA210: exif.focalPlaneUnits = UnitScale(number); break;
        case 0x0201: if (!first) exif.thumbnailOffset = static_cast<unsigned>(Offset(number)); break;
        case 0x0202: if (!first) exif.thumbnailSize = static_cast<unsigned>(Offset(number)); break;
        // These two tags hold offsets to further directories. They are read with the same first
        // flag, and the result is ignored, so a bad sub-directory keeps the tags already read.
        case 0x8769:
        case 0xA005: {
            const std::size_t sub = Offset(number);
            if (r.Has(sub, 2))
                ReadDirectory(r, sub, exif, walk, depth + 1, first);
            break;
        }
        default: break;
        }
    }
    // The link to the next directory (the thumbnail's), from the first one only.
    const std::size_t link = dir + 2 + std::size_t{entries} * 12;
    if (first && depth == 0 && r.Has(link, 4)) {
        const std::uint32_t next = r.U32(link);
        if (next > 8 && r.Has(next, 2))
            ReadDirectory(r, next, exif, walk, depth + 1, false);
    }
    return true;
}

} // namespace

bool CRasterJPG::ParseExifBlock(const BYTE* data, std::size_t length, ExifRecord& exif) noexcept
{
    // The block must hold the six-byte "Exif" header plus the eight-byte TIFF header. That header
    // is the byte order, the number 42 and the offset of the first directory.
    if (!data || length < 6 + 8 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return false;
    ExifReader r{data + 6, length - 6, false};
    if (r.base[0] == 'M' && r.base[1] == 'M')
        r.motorola = true;
    else if (!(r.base[0] == 'I' && r.base[1] == 'I'))
        return false;
    if (r.U16(2) != 42)
        return false;
    const std::uint32_t first = r.U32(4);
    // A first directory at an offset below 8 would overlap the TIFF header.
    if (first < 8 || !r.Has(first, 2))
        return false;
    ExifWalk walk;
    if (!ReadDirectory(r, first, exif, walk, 0, true))
        return false;
    // width comes from whatever frame header was seen before this block, because the caller passes
    // a copy of its record. For example, a width of 2000 at 4000 dots per inch gives 0.5.
    if (exif.focalPlaneXRes != 0 && exif.focalPlaneUnits != 0)
        exif.ccdWidth = exif.width * exif.focalPlaneUnits / exif.focalPlaneXRes;
    return true;
}

bool CRasterJPG::ReadExifInfo(CRasterStream& stream) noexcept
{
    // Both outputs are cleared, so a file without these segments leaves nothing from an earlier
    // decode.
    m_exif = ExifRecord{};
    m_comment.clear();
    const long start = stream.Tell();
    bool found = false;
    // The answer is whether a valid EXIF block was met before the scan.
    auto finish = [&](bool) {
        stream.Seek(start, SEEK_SET);
        return found;
    };
    BYTE soi[2];
    if (stream.Read(soi, 1, 2) != 2 || soi[0] != 0xFF || soi[1] != 0xD8)
        return finish(false);
    std::vector<BYTE> section;
    // At most 20 segments are examined before the scan gives up.
    for (int s = 0; s < 20; ++s) {
        int marker = 0;
        int fills = 0;
        // Skips up to six stray bytes looking for the 0xFF that starts a marker. The next loop
        // then allows up to seven 0xFF fill bytes.
        do {
            marker = stream.GetC();
            if (marker < 0)
                return finish(false);
        } while (marker != 0xFF && ++fills <= 6);
        if (marker != 0xFF)
            return finish(false);
        fills = 0;
        do {
            marker = stream.GetC();
            if (marker < 0 || ++fills > 7)
                return finish(false);
        } while (marker == 0xFF);
        // End of image or start of scan ends the search. No segment that follows is read.
        if (marker == 0xD9)
            return finish(false);
        if (marker == 0xDA)
            return finish(true);
        const int hi = stream.GetC();
        const int lo = stream.GetC();
        if (hi < 0 || lo < 0)
            return finish(false);
        // The length counts its own two bytes, so the payload is length-2. A length below 2 is
        // malformed.
        const int length = (hi << 8) | lo;
        if (length < 2)
            return finish(false);
        section.resize(static_cast<std::size_t>(length - 2));
        if (!section.empty() && stream.Read(section.data(), 1, section.size()) != section.size())
            return finish(false);
        switch (marker) {
        // These are the start-of-frame markers. C4, C8 and CC are left out because they are not
        // frame headers. The payload is precision, height, width and component count, and three
        // components is taken as colour.
        case 0xC0: case 0xC1: case 0xC2: case 0xC3: case 0xC5: case 0xC6: case 0xC7:
        case 0xC9: case 0xCA: case 0xCB: case 0xCD: case 0xCE: case 0xCF:
            if (section.size() >= 6) {
                m_exif.process = marker;
                m_exif.height = (section[1] << 8) | section[2];
                m_exif.width = (section[3] << 8) | section[4];
                m_exif.isColour = section[5] == 3;
            }
            break;
        case 0xE1:
            // Parsed into a copy, so a block that fails leaves m_exif as it was.
            if (section.size() >= 6 && std::memcmp(section.data(), "Exif", 4) == 0) {
                ExifRecord exif = m_exif;
                found = ParseExifBlock(section.data(), section.size(), exif);
                if (found) {
                    m_exif = exif;
                    m_exif.isExif = true;
                }
            }
            break;
        case 0xFE:
            // Only the first comment is kept, up to 1000 characters. CR LF becomes LF, and control
            // characters other than newline and tab become '?'.
            if (m_comment.empty()) {
                for (std::size_t i = 0; i < section.size() && m_comment.size() < 1000; ++i) {
                    const BYTE ch = section[i];
                    if (ch == '\r' && i + 1 < section.size() && section[i + 1] == '\n')
                        continue;
                    m_comment.push_back((ch >= 32 || ch == '\n' || ch == '\t') ? static_cast<char>(ch) : '?');
                }
            }
            break;
        default:
            break;
        }
    }
    return finish(false);
}

/*
 * Reads and writes PNG pictures for a CRasterImage through libpng. Decode and Encode build a heap
 * PngContext and hand it to libpng as both error and I/O pointer. RunDecode and RunEncode then set
 * the jump point and do all the libpng work. Any libpng error, stream failure or size refusal
 * records a message in the image and longjmps back, so those functions return false; the caller
 * then destroys the libpng structures either way. The image keeps its rows bottom-up, so picture
 * row y lives in image row h-1-y in both directions.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

#include "imaging/library/rastercoders.h"

// libpng reports errors through a callback that must not return; ours records
// the message and jumps back to the coder. The functions that set the jump
// point keep no objects with destructors on their frames.

namespace {

// What libpng may spend on a file before its rows: the widest and tallest
// picture (the area is held to RASTER_MAX_MEMORY as soon as the header is
// read), the largest ancillary chunk and the number of ancillary chunks it
// keeps. The ancillary chunks the coder reads (transparency, background,
// resolution) are a few bytes; every other one (texts, profiles, EXIF) is
// skipped unread, so a length it claims costs nothing.
constexpr png_uint_32 kMaxSide = 1000000;
// 8 << 20 bytes is 8 MiB per ancillary chunk.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{8} << 20;
constexpr png_uint_32 kMaxChunks = 1000;
// Each name is four letters followed by a NUL, which is the five-byte entry layout libpng's chunk
// list expects; the list holds two entries.
constexpr png_byte kChunksRead[] = "bKGD\0pHYs\0";

// Must run before png_read_info, since the limits only act on the header and chunks read after
// they are set.
void LimitReading(png_structp png)
{
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxChunks);
    // Every chunk but the critical ones and tRNS is skipped, then the two
    // the coder reads are handed back to libpng.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kChunksRead, 2);
}

// Shared through libpng's error and I/O pointers, so every callback reaches the image and stream.
// row is the scratch line for rows that cannot go straight into the image.
struct PngContext {
    png_structp png = nullptr;
    png_infop info = nullptr;
    CRasterImage* image = nullptr;
    CRasterStream* stream = nullptr;
    std::vector<BYTE> row;
    bool writing = false;
    // While writing, this replaces whatever text libpng or the stream callbacks pass to the error
    // handler.
    const char* writeError = "Error saving PNG file";
};

// Sets the image's error unless the text is the very pointer LastError already returns, as when
// Create's own message is raised. It never returns.
void OnError(png_structp png, png_const_charp message)
{
    auto* c = static_cast<PngContext*>(png_get_error_ptr(png));
    const char* text = c->writing ? c->writeError : message;
    if (text != c->image->LastError())
        c->image->SetLastError(text);
    // Lands in the setjmp of RunDecode or RunEncode, which then returns false.
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop a read or write.
void OnWarning(png_structp, png_const_charp) {}

// A short read becomes a libpng error, so a truncated file ends in the jump back rather than a
// partial image.
void ReadData(png_structp png, png_bytep data, png_size_t length)
{
    auto* c = static_cast<PngContext*>(png_get_io_ptr(png));
    if (c->stream->Read(data, 1, length) != length)
        png_error(png, "Read Error");
}

void WriteData(png_structp png, png_bytep data, png_size_t length)
{
    auto* c = static_cast<PngContext*>(png_get_io_ptr(png));
    if (c->stream->Write(data, 1, length) != length)
        png_error(png, "Write Error");
}

void FlushData(png_structp png)
{
    auto* c = static_cast<PngContext*>(png_get_io_ptr(png));
    if (!c->stream->Flush())
        png_error(png, "Flush Error");
}

// Four-bit pixel x: even x is the high nibble and odd x the low nibble of byte x/2, so x = 3 gives
// row[1] & 0x0F.
inline int Nibble(const BYTE* row, long x) noexcept
{
    return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
}

// The jump point is set before any libpng call, so an error raised anywhere below returns false
// here.
bool RunDecode(PngContext& c)
{
    CRasterImage& image = *c.image;
    png_structp png = c.png;
    png_infop info = c.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    LimitReading(png);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int depth = png_get_bit_depth(png, info);
    const int colourType = png_get_color_type(png, info);
    // Transparency is composed onto the background (below) for every layout
    // but four bytes a pixel (8-bit RGBA, 16-bit grey and alpha), whose alpha
    // becomes a plane of the image; so a page made two-colour has paper where
    // the picture was transparent, whatever colour it stored there.
    const bool fourBytes = depth * png_get_channels(png, info) == 32;
    const bool composed = !fourBytes && ((colourType & PNG_COLOR_MASK_ALPHA) != 0 ||
                                         png_get_valid(png, info, PNG_INFO_tRNS) != 0);
    // True only for the two 32-bit alpha layouts. 16-bit grey-alpha is widened to RGB and stripped
    // to 8 bits below, so both become 8-bit BGRA.
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 && !composed;
    const bool greyType = (colourType & PNG_COLOR_MASK_COLOR) == 0;
    // Palette and opaque grey keep their depth capped at 8 (16-bit grey gives 8, 4-bit gives 4);
    // everything else, composed grey-alpha aside, is 24-bit.
    int bits;
    if (colourType == PNG_COLOR_TYPE_PALETTE || (greyType && !alpha))
        bits = depth > 8 ? 8 : depth;
    else
        bits = 24;
    // Checked before any image memory is taken.
    if (!RasterSizeAllowed(width, height, bits)) {
        image.SetLastError(RASTER_TOO_LARGE);
        return false;
    }

    png_color_16p background = nullptr;
    // The file's bKGD colour becomes the image's transparentColour, reduced to 8-bit BGR.
    if (png_get_bKGD(png, info, &background) && background) {
        RGBQUAD bg{};
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            png_colorp palette = nullptr;
            int count = 0;
            // The index is used only when it falls inside the stored palette.
            if (png_get_PLTE(png, info, &palette, &count) && background->index < count)
                bg = RGBQUAD{palette[background->index].blue, palette[background->index].green,
                             palette[background->index].red, 0};
        } else {
            const int shift = depth == 16 ? 8 : 0;
            if (colourType & PNG_COLOR_MASK_COLOR)
                bg = RGBQUAD{static_cast<BYTE>(background->blue >> shift), static_cast<BYTE>(background->green >> shift),
                             static_cast<BYTE>(background->red >> shift), 0};
            else {
                // Low-depth grey is scaled to 0..255: at depth 2 a grey of 1 gives 1*255/3 = 85.
                // 16-bit keeps the high byte.
                const int grey = depth < 8 ? background->gray * 255 / ((1 << depth) - 1) : background->gray >> shift;
                bg = RGBQUAD{static_cast<BYTE>(grey), static_cast<BYTE>(grey), static_cast<BYTE>(grey), 0};
            }
        }
        image.Info().transparentColour = bg;
    }
    if (composed) {
        if (background) {
            // The file's background is in the file's own format, hence need_expand = 1.
            png_set_background(png, background, PNG_BACKGROUND_GAMMA_FILE, 1, 1.0);
        } else {
            // Light grey: palette entries are composed in 8 bits, samples at
            // the file's own depth.
            const bool palette = colourType == PNG_COLOR_TYPE_PALETTE;
            const int top = palette ? 255 : (1 << depth) - 1;
            // 192 out of 255 rounded at the right scale: 192 for 8-bit and palettes, 49344
            // (192*257) for 16-bit.
            const auto light = static_cast<png_uint_16>((192 * top + 127) / 255);
            png_color_16 lightGrey{0, light, light, light, light};
            // A palette background is given as 8-bit RGB, so it is not expanded; grey and RGB
            // values are.
            png_set_background(png, &lightGrey, PNG_BACKGROUND_GAMMA_SCREEN, palette ? 0 : 1, 1.0);
        }
    }

    if (depth == 16)
        png_set_strip_16(png);
    if (alpha) {
        if (!(colourType & PNG_COLOR_MASK_COLOR))
            png_set_gray_to_rgb(png);
        png_set_bgr(png);
    } else if (bits == 24) {
        png_set_bgr(png);
    } else if (depth == 2) {
        png_set_packing(png); // one byte per pixel, widened to 4 bits below
    }
    // Adam7 gives seven passes, otherwise one. Each pass reads every row, so rows built in a
    // scratch buffer must be refilled with what earlier passes stored.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // Create's failure text goes through the error handler so the jump back still happens.
    if (!image.Create(static_cast<long>(width), static_cast<long>(height), bits, RASTER_FORMAT_PNG))
        png_error(png, image.LastError());

    // Resolution from pHYs; none gives 0.
    png_uint_32 xppu = 0, yppu = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xppu, &yppu, &unit)) {
        if (unit == PNG_RESOLUTION_METER) {
            // Metres to inches: 3780 pixels a metre * 0.0254 = 96.01, rounded to 96.
            image.SetHorzDpi(static_cast<int>(std::floor(xppu * 0.0254 + 0.5)));
            image.SetVertDpi(static_cast<int>(std::floor(yppu * 0.0254 + 0.5)));
        } else {
            // With an unknown unit the raw counts are kept, clamped to the largest int.
            image.SetHorzDpi(static_cast<int>(xppu > 0x7FFFFFFF ? 0x7FFFFFFF : xppu));
            image.SetVertDpi(static_cast<int>(yppu > 0x7FFFFFFF ? 0x7FFFFFFF : yppu));
        }
    } else {
        image.SetHorzDpi(0);
        image.SetVertDpi(0);
    }

    // Colour table.
    png_colorp palette = nullptr;
    int paletteCount = 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &palette, &paletteCount)) {
        // Only as many entries as both the file and the image's table hold are copied.
        for (int i = 0; i < paletteCount && i < image.ColoursUsed(); ++i)
            image.SetPaletteEntry(i, palette[i].red, palette[i].green, palette[i].blue);
    } else if (bits <= 8 && depth == 2) {
        // Two-bit grey gets the four levels 0, 85, 170 and 255.
        for (int i = 0; i < 4; ++i)
            image.SetPaletteEntry(i, static_cast<BYTE>(85 * i), static_cast<BYTE>(85 * i), static_cast<BYTE>(85 * i));
    } else if (bits <= 8) {
        image.MakeGreyPalette();
    }

    // Transparency.
    png_bytep trans = nullptr;
    int transCount = 0;
    png_color_16p transColour = nullptr;
    // Palette alpha goes into rgbReserved, with entries past the tRNS list opaque (255). A list of
    // exactly one fully clear entry is kept as transparentIndex 0 instead, with every reserved
    // byte zeroed.
    if (png_get_tRNS(png, info, &trans, &transCount, &transColour)) {
        if (colourType == PNG_COLOR_TYPE_PALETTE && trans && transCount > 0) {
            RGBQUAD* table = image.PaletteEntries();
            for (int i = 0; i < image.ColoursUsed(); ++i)
                table[i].rgbReserved = i < transCount ? trans[i] : 255;
            if (transCount == 1 && trans[0] == 0) {
                image.Info().transparentIndex = 0;
                for (int i = 0; i < image.ColoursUsed(); ++i)
                    table[i].rgbReserved = 0;
            } else {
                image.Info().paletteAlpha = true;
            }
        } else if (transColour && colourType == PNG_COLOR_TYPE_GRAY) {
            // A 16-bit key keeps its high byte; it is used only if it falls within the palette.
            const int grey = depth == 16 ? transColour->gray >> 8 : transColour->gray;
            if (grey < image.ColoursUsed())
                image.Info().transparentIndex = grey;
        } else if (transColour && colourType == PNG_COLOR_TYPE_RGB) {
            const int shift = depth == 16 ? 8 : 0;
            image.Info().transparentColour = RGBQUAD{static_cast<BYTE>(transColour->blue >> shift),
                                                     static_cast<BYTE>(transColour->green >> shift),
                                                     static_cast<BYTE>(transColour->red >> shift), 0};
            // transparentIndex 0 marks that transparentColour holds a key; RunEncode tests it the
            // same way for 24-bit images.
            image.Info().transparentIndex = 0;
        }
    }
    if (alpha && !image.CreateAlphaPlane())
        png_error(png, "CRasterImage::Create can't allocate memory");

    // Read after png_read_update_info, so it reflects the strip, BGR and packing changes.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    // Only rows whose layout matches the image row are read straight into it; that needs them to
    // fit in RowStride.
    const bool direct = !alpha && depth != 2;
    if (!direct)
        c.row.assign(rowBytes + 10, 0);
    if (direct && rowBytes > image.RowStride())
        png_error(png, "PNG row larger than the image row");
    const long h = static_cast<long>(height);
    const long w = static_cast<long>(width);
    for (int pass = 0; pass < passes; ++pass) {
        for (long y = 0; y < h; ++y) {
            // Cancellation is polled once per row; the false return makes Decode release the
            // half-built image.
            if (image.Info().escape) {
                image.SetLastError("Cancelled");
                return false;
            }
            BYTE* dst = image.RowBits(h - 1 - y);
            if (direct) {
                png_read_row(png, dst, nullptr);
                continue;
            }
            BYTE* buf = c.row.data();
            if (alpha) {
                for (long x = 0; x < w; ++x) {
                    // The current BGR pixel and its alpha are loaded first so an interlaced pass
                    // only overwrites its own pixels.
                    std::memcpy(buf + 4 * x, dst + 3 * x, 3);
                    buf[4 * x + 3] = image.AlphaAt(x, h - 1 - y);
                }
                png_read_row(png, buf, nullptr);
                for (long x = 0; x < w; ++x) {
                    std::memcpy(dst + 3 * x, buf + 4 * x, 3);
                    image.SetAlphaAt(x, h - 1 - y, buf[4 * x + 3]);
                }
            } else { // two bits a pixel, unpacked to a byte each
                // The 2-bit image row is read back as nibbles into one byte per pixel, the shape
                // png_set_packing produces.
                for (long x = 0; x < w; ++x)
                    buf[x] = static_cast<BYTE>(Nibble(dst, x));
                png_read_row(png, buf, nullptr);
                for (long x = 0; x < w; ++x)
                    image.StorePixelIndex(x, h - 1 - y, buf[x] & 0x03);
            }
        }
    }
    // Trailing chunks are read and discarded because no info structure is passed.
    png_read_end(png, nullptr);
    return true;
}

// tempAlpha belongs to the caller, so no object with a destructor sits on this frame when the
// handler jumps back.
bool RunEncode(PngContext& c, std::vector<BYTE>& tempAlpha)
{
    CRasterImage& image = *c.image;
    png_structp png = c.png;
    png_infop info = c.info;
    if (setjmp(png_jmpbuf(png)))
        return false;
    const long w = image.Width();
    const long h = image.Height();
    const int bits = image.BitsPerPixel();
    const bool paletted = image.ColoursUsed() != 0;
    const CRasterInfo& ri = image.Info();

    // A 24-bit image with a transparent colour is written with an alpha
    // channel in which that colour is clear.
    const BYTE* alpha = image.AlphaPlane();
    // A 24-bit image with a key colour and no alpha plane gets a mask: 255 everywhere, 0 where the
    // BGR pixel exactly matches the key. It is indexed y*w+x like the alpha plane.
    if (!paletted && !alpha && ri.transparentIndex >= 0) {
        tempAlpha.assign(static_cast<std::size_t>(w) * h, 255);
        for (long y = 0; y < h; ++y) {
            const BYTE* p = image.RowBits(y);
            for (long x = 0; x < w; ++x, p += 3)
                if (p[0] == ri.transparentColour.rgbBlue && p[1] == ri.transparentColour.rgbGreen &&
                    p[2] == ri.transparentColour.rgbRed)
                    tempAlpha[static_cast<std::size_t>(y) * w + x] = 0;
        }
        alpha = tempAlpha.data();
    }
    const bool withAlpha = !paletted && alpha;

    int colourType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    if (paletted) {
        colourType = PNG_COLOR_TYPE_PALETTE;
        depth = bits;
    } else if (withAlpha) {
        colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), depth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

    // bKGD is the transparent entry or colour when there is one; otherwise it is the palette entry
    // closest to white, or white itself.
    png_color_16 background{};
    if (paletted) {
        background.index = static_cast<png_byte>(
            ri.transparentIndex >= 0 ? ri.transparentIndex : image.ClosestPaletteIndex(RGBQUAD{255, 255, 255, 0}));
    } else {
        const RGBQUAD bg = ri.transparentIndex >= 0 ? ri.transparentColour : RGBQUAD{255, 255, 255, 0};
        background.red = bg.rgbRed;
        background.green = bg.rgbGreen;
        background.blue = bg.rgbBlue;
    }

    const BITMAPINFOHEADER& head = image.Header();
    if (head.biXPelsPerMeter > 0 && head.biYPelsPerMeter > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(head.biXPelsPerMeter),
                     static_cast<png_uint_32>(head.biYPelsPerMeter), PNG_RESOLUTION_METER);

    png_color palette[256];
    png_byte trans[256];
    if (paletted) {
        int count = image.ColoursUsed();
        // Images under 65536 pixels with more than two colours have their table cut to the highest
        // index used plus one. A 256-entry table using only 0..9 writes 10 entries.
        if (count > 2 && static_cast<long long>(w) * h < 65536) {
            int highest = 0;
            for (long y = 0; y < h; ++y)
                for (long x = 0; x < w; ++x)
                    highest = std::max(highest, image.PixelIndexAt(x, y));
            count = highest + 1;
        }
        // The table is widened again if needed so the bKGD index stays valid.
        if (background.index >= count)
            count = background.index + 1;
        for (int i = 0; i < count; ++i) {
            const RGBQUAD e = image.PaletteEntry(i);
            palette[i] = png_color{e.rgbRed, e.rgbGreen, e.rgbBlue};
            trans[i] = ri.paletteAlpha ? e.rgbReserved : 255;
        }
        png_set_PLTE(png, info, palette, count);
        if (ri.paletteAlpha) {
            png_set_tRNS(png, info, trans, count, nullptr);
        } else if (ri.transparentIndex >= 0 && ri.transparentIndex < count) {
            // A single clear index writes a tRNS list up to that index, opaque before it: index 3
            // gives 255, 255, 255, 0.
            trans[ri.transparentIndex] = 0;
            png_set_tRNS(png, info, trans, ri.transparentIndex + 1, nullptr);
        }
    }
    png_set_bKGD(png, info, &background);
    png_write_info(png, info);

    if (withAlpha) {
        c.row.assign(static_cast<std::size_t>(w) * 4, 0);
        // Image rows are written from h-1 down to 0, so the file starts with the top of the
        // picture.
        for (long y = h - 1; y >= 0; --y) {
            const BYTE* p = image.RowBits(y);
            BYTE* out = c.row.data();
            for (long x = 0; x < w; ++x, p += 3, out += 4) {
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                // Alpha is rescaled by alphaMax/255: with alphaMax 128, a stored 200 is written as
                // 200*128/255 = 100.
                out[3] = static_cast<BYTE>(alpha[static_cast<std::size_t>(y) * w + x] * ri.alphaMax / 255);
            }
            png_write_row(png, c.row.data());
        }
    } else {
        // 24-bit rows are BGR in the image, so libpng swaps them to RGB as it writes. Palette rows
        // go out as stored.
        if (!paletted)
            png_set_bgr(png);
        for (long y = h - 1; y >= 0; --y)
            png_write_row(png, image.RowBits(y));
    }
    png_write_end(png, info);
    return true;
}

} // namespace

// The context lives on the heap, outside RunDecode's jump frame, and libpng's structures are
// destroyed on both outcomes. On failure the image is released.
bool CRasterPNG::Decode(CRasterStream& stream)
{
    auto c = std::make_unique<PngContext>();
    c->image = this;
    c->stream = &stream;
    c->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, c.get(), OnError, OnWarning);
    if (!c->png) {
        SetLastError("Failed to create PNG structure");
        return false;
    }
    c->info = png_create_info_struct(c->png);
    if (!c->info) {
        png_destroy_read_struct(&c->png, nullptr, nullptr);
        SetLastError("Failed to initialize PNG info structure");
        return false;
    }
    png_set_read_fn(c->png, c.get(), ReadData);
    const bool ok = RunDecode(*c);
    png_destroy_read_struct(&c->png, &c->info, nullptr);
    if (!ok)
        Release();
    return ok;
}

bool CRasterPNG::Encode(CRasterStream& stream)
{
    // Images CheckEncodable refuses are rejected before any libpng structure is made.
    if (!CheckEncodable(&stream))
        return false;
    auto c = std::make_unique<PngContext>();
    c->image = this;
    c->stream = &stream;
    c->writing = true;
    c->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, c.get(), OnError, OnWarning);
    if (!c->png) {
        SetLastError("Failed to create PNG structure");
        return false;
    }
    c->info = png_create_info_struct(c->png);
    if (!c->info) {
        png_destroy_write_struct(&c->png, nullptr);
        SetLastError("Failed to initialize PNG info structure");
        return false;
    }
    png_set_write_fn(c->png, c.get(), WriteData, FlushData);
    std::vector<BYTE> tempAlpha;
    const bool ok = RunEncode(*c, tempAlpha);
    // Destroyed whether RunEncode finished or jumped back.
    png_destroy_write_struct(&c->png, &c->info);
    return ok;
}

// Fuzz target over the image library's entry points for outside bytes: format
// detection and every decoder behind it, the EXIF reader, packed DIBs from
// global memory, and a re-encode in each writable format and a conversion of
// whatever decoded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imaging/library/rastercoders.h"
#include "imaging/library/rasterimage.h"

namespace {

void DecodeAll(const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = ::fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!f)
        return;
    CRasterImage image;
    image.Decode(f, RASTER_FORMAT_UNKNOWN);
    if (!image.IsValid() && image.FrameCount() > 1) {
        std::rewind(f);
        image.SetFrameIndex(1);
        image.Decode(f, RASTER_FORMAT_TIF);
    }
    std::fclose(f);
    // A few bytes of run-length data may make a page of any size; converting
    // a huge one only costs time.
    if (!image.IsValid() || static_cast<long long>(image.Width()) * image.Height() > (1 << 22))
        return;

    char* buffer = nullptr;
    std::size_t length = 0;
    std::FILE* out = ::open_memstream(&buffer, &length);
    if (out) {
        for (int type : {RASTER_FORMAT_PNG, RASTER_FORMAT_JPG, RASTER_FORMAT_TIF})
            image.Encode(out, type);
        if (image.ThresholdToMono(128))
            image.Encode(out, RASTER_FORMAT_BMP);
        std::fclose(out);
    }
    std::free(buffer);
}

void DecodeGlobalDib(const std::uint8_t* data, std::size_t size)
{
    GlobalHandle h(GlobalAlloc(GHND, size));
    if (!h)
        return;
    {
        GlobalLockGuard<> p(h.get());
        std::memcpy(p.get(), data, size);
    }
    CRasterImage image;
    if (image.CreateFromGlobalDib(h.get()) && static_cast<long long>(image.Width()) * image.Height() <= (1 << 22))
        image.DitherToMono(0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!data || size == 0)
        return 0;
    DecodeAll(data, size);
    DecodeGlobalDib(data, size);
    if (size > 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
        ExifRecord exif;
        CRasterJPG::ParseExifBlock(data, size, exif);
    }
    return 0;
}

// Feeds arbitrary files to the TIFF entry points of libstavik. The first byte
// chooses a few parameters (directions, noise filter, vote, page, every
// symbol), the rest is the file, less an optional trailer with the scan
// region and Code 39 mode (fuzz_options.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <tiffio.h>
#include <unistd.h>

#include "fuzz_options.h"
#include "stavik.h"

namespace {

// Made before the exit handler that removes it is registered, so the name
// outlives that handler.
const std::string& TempPath()
{
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string name = std::string(folder && *folder ? folder : "/tmp") + "/stavik_tiff_fuzz_XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd >= 0)
            close(fd);
        return name;
    }();
    return path;
}

void SetShort(short number, int value)
{
    const short v = static_cast<short>(value);
    SetBarCodeParam(number, &v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        (void)TempPath();
        std::atexit([] { std::remove(TempPath().c_str()); });
        return true;
    }();
    (void)quiet;
    const stavik_fuzz::Trailer trailer = stavik_fuzz::ReadTrailer(data, size);
    size = trailer.size;
    if (size < 1)
        return 0;
    const std::uint8_t options = data[0];
    std::FILE* f = std::fopen(TempPath().c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    InitBarCodeDLL();
    stavik_fuzz::ApplyTrailer(trailer);
    SetShort(28, (options & 0x0F) ? (options & 0x0F) : 15);
    SetShort(10, (options & 0x10) ? 3 : 0);
    SetShort(29, (options & 0x20) ? 1 : 0);
    SetShort(13, (options & 0x40) ? 2 : 0);
    SetShort(6, (options & 0x80) ? 1 : 0);
    SetShort(27, 1);
    SetShort(19, 1);

    char** texts = nullptr;
    char** types = nullptr;
    const int count = ReadBarCode(TempPath().c_str(), &texts, &types);
    for (int n = 1; n <= count; ++n) {
        int32_t l, t, r, b;
        GetBarCodePos(n, &l, &t, &r, &b);
        volatile std::size_t touch = 0;
        for (const char* c = texts[n - 1]; *c; ++c)
            touch = touch + static_cast<unsigned char>(*c);
        for (const char* c = types[n - 1]; *c; ++c)
            touch = touch + static_cast<unsigned char>(*c);
    }
    GetTIFPageCount(TempPath().c_str());
    short photometric = 0;
    if (StavikBitmap* page = LoadTIFImage(TempPath().c_str(), 1, &photometric)) {
        StavikFree(page->bmBits);
        StavikFree(page);
    }
    return 0;
}

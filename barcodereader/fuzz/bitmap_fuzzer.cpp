// Feeds arbitrary bitmaps to ReadBarCodeFromBitmap. Header bytes choose the
// size, depth, row length, planes, resolution and a few parameters; the rest
// fills the rows (repeated as needed), less an optional trailer with the scan
// region and Code 39 mode (fuzz_options.h). Checks that the caller's bitmap
// is left as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_options.h"
#include "stavik.h"

namespace {

// Converts value to a short before passing its address, since SetBarCodeParam reads a signed
// 16-bit value for these parameter numbers.
void SetShort(short number, int value)
{
    const short v = static_cast<short>(value);
    SetBarCodeParam(number, &v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The trailer is cut off first, so the header and fill come only from the bytes before it.
    const stavik_fuzz::Trailer trailer = stavik_fuzz::ReadTrailer(data, size);
    size = trailer.size;
    // At least 8 header bytes and 2 fill bytes remain, so fillSize is never zero in the modulo
    // below.
    if (size < 10)
        return 0;
    // Entries 6 and 7 give depths outside the interface's list of 1, 4, 8, 16, 24 and 32.
    static const int kDepths[] = {1, 4, 8, 16, 24, 32, 2, 0};
    const int width = (data[0] | (data[1] << 8)) % 1500 + 1;
    const int height = (data[2] | (data[3] << 8)) % 1500 + 1;
    const int bpp = kDepths[data[4] & 7];
    // data[4] >> 3 is 0 to 31, so the row is 8 bytes short to 23 bytes over the least length.
    const int extraBytes = (data[4] >> 3) - 8; // row length from 8 bytes short to 23 over
    const std::uint16_t planes = (data[5] & 0x80) ? 2 : 1;
    // 0 to 127 gives -100 to 916 dpi, so values of 0 or less, which the library reads as 300, also
    // occur.
    const float dpi = static_cast<float>(data[5] & 0x7F) * 8.0f - 100.0f;
    const std::uint8_t options = data[6];
    const int threshold = data[7];
    const std::uint8_t* fill = data + 8;
    const std::size_t fillSize = size - 8;

    // Least bytes per row, with depth 0 counted as 1 bit: width 13 at 24 bits gives (312 + 7) / 8
    // = 39.
    const std::int64_t minimum = (static_cast<std::int64_t>(width) * (bpp ? bpp : 1) + 7) / 8;
    std::int64_t widthBytes = minimum + extraBytes;
    if (widthBytes < 1)
        widthBytes = 1;
    // Rows are stored at the interface's rounded stride, as it requires: 78 bytes become 80.
    const std::size_t padded = static_cast<std::size_t>((widthBytes + 3) / 4 * 4);
    std::vector<std::uint8_t> bits(padded * static_cast<std::size_t>(height));
    for (std::size_t k = 0; k < bits.size(); ++k)
        bits[k] = fill[k % fillSize];
    const std::vector<std::uint8_t> before = bits;

    InitBarCodeDLL();
    // After InitBarCodeDLL, which would otherwise reopen the region the trailer sets.
    stavik_fuzz::ApplyTrailer(trailer);
    // A zero direction mask becomes 15, so at least one direction is scanned.
    SetShort(28, (options & 0x0F) ? (options & 0x0F) : 15);
    SetShort(10, (options & 0x10) ? 2 : 0);
    SetShort(9, (options & 0x10) ? 1 : 0);
    SetShort(29, (options & 0x20) ? 1 : 0);
    SetShort(6, (options & 0x40) ? 1 : 0);
    SetShort(8, (options & 0x80) ? 1 : 5);
    SetShort(27, 1);
    SetShort(19, 1);
    const unsigned short grey = static_cast<unsigned short>(threshold);
    SetBarCodeParam(25, &grey);
    const std::int32_t step = (options & 0x80) ? 1 : 9;
    SetBarCodeParam(3, &step);

    StavikBitmap b{};
    b.bmWidth = width;
    b.bmHeight = height;
    b.bmWidthBytes = static_cast<std::int32_t>(widthBytes);
    b.bmPlanes = planes;
    b.bmBitsPixel = static_cast<std::uint16_t>(bpp);
    b.bmBits = bits.data();
    const StavikBitmap copy = b;
    char** texts = nullptr;
    char** types = nullptr;
    const int count = ReadBarCodeFromBitmap(&b, dpi, &texts, &types);
    // Results count from 1 here and from 0 in the arrays; strlen reads every string byte, and
    // volatile keeps those reads.
    for (int n = 1; n <= count; ++n) {
        int32_t l, t, r, bottom;
        GetBarCodePos(n, &l, &t, &r, &bottom);
        volatile std::size_t touch = std::strlen(texts[n - 1]) + std::strlen(types[n - 1]);
        (void)touch;
    }
    // Aborts if either the record or its pixels changed during the read.
    if (std::memcmp(&copy, &b, sizeof b) != 0 || bits != before)
        std::abort();
    return 0;
}

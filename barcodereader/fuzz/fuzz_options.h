// Options that the Stavik fuzzers take from an optional trailer at the end of
// their input: the scan region (parameter 26, four little-endian 32-bit
// sides) and the Code 39 start/stop mode (parameter 22, the low bit of one
// byte), followed by the mark "STVK". An input without the trailer reads the
// whole page in start/stop mode, as inputs did before the trailer existed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "stavik.h"

namespace stavik_fuzz {

struct Trailer {
    std::size_t size = 0; // of the input without the trailer
    std::int32_t region[5] = {-1, -1, -1, -1, 0};
    short startStop = 1;
};

inline constexpr char kTrailerMark[4] = {'S', 'T', 'V', 'K'};
inline constexpr std::size_t kTrailerSize = 4 * 4 + 1 + sizeof kTrailerMark;

inline Trailer ReadTrailer(const std::uint8_t* data, std::size_t size)
{
    Trailer t;
    t.size = size;
    if (size < kTrailerSize || std::memcmp(data + size - sizeof kTrailerMark, kTrailerMark, sizeof kTrailerMark) != 0)
        return t;
    const std::uint8_t* p = data + size - kTrailerSize;
    for (int k = 0; k < 4; ++k, p += 4)
        t.region[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                                static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
    t.startStop = static_cast<short>(*p & 1);
    t.size = size - kTrailerSize;
    return t;
}

// After InitBarCodeDLL, which opens the region again.
inline void ApplyTrailer(const Trailer& t)
{
    SetBarCodeParam(26, t.region);
    SetBarCodeParam(22, &t.startStop);
}

} // namespace stavik_fuzz

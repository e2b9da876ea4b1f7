// The numbered parameter table: values, defaults and the byte forms in which
// SetBarCodeParam and GetBarCodeParam pass them. Values take effect at the
// next read. Strings (12 and 14) are kept in 260-byte buffers; a longer
// string is cut at 259 characters.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace stavik {

class DebugLog;

inline constexpr std::size_t kStringParamSize = 260;

struct Params {
    float code39MaxRatio = 4.0f;   // 1
    float code39MinRatio = 1.5f;   // 2
    std::int32_t rowStep = 9;      // 3
    std::int16_t fallbackHits = 2; // 4
    std::int16_t keepTiffWarnings = 0; // 5
    std::int16_t multiple = 0;     // 6
    std::int16_t singleDirection = 0; // 7
    std::int16_t hitsNeeded = 5;   // 8
    std::int16_t closeGaps = 0;    // 9
    std::int16_t noiseLimit = 0;   // 10
    std::int16_t quietZone = 0;    // 11
    std::array<char, kStringParamSize> logPath{}; // 12
    std::int16_t page = 0;         // 13
    std::array<char, kStringParamSize> pattern{}; // 14
    std::size_t patternLength = 0;
    std::int16_t code39 = 1;       // 16
    std::int16_t ean13 = 1;        // 17
    std::int16_t ean8 = 1;         // 18
    std::int16_t upca = 0;         // 19
    std::int16_t upce = 1;         // 20
    std::int16_t keepCheckDigit = 0; // 21
    std::int16_t code39StartStop = 1; // 22
    std::int16_t code128 = 1;      // 23
    std::int16_t itf = 1;          // 24
    std::uint16_t greyThreshold = 128; // 25
    std::array<std::int32_t, 5> region{-1, -1, -1, -1, 0}; // 26
    std::int16_t patch = 0;        // 27
    std::int16_t directions = 15;  // 28
    std::int16_t vote = 0;         // 29

    // Row step as the scan uses it: never below 1.
    std::int32_t EffectiveRowStep() const noexcept { return rowStep < 1 ? 1 : rowStep; }
};

// Copies the value at `value` into parameter `number` (12 and 14: a C
// string, opening or closing the log for 12). Unknown numbers and a null
// value do nothing.
void SetParameter(Params& params, DebugLog& log, short number, const void* value);
// Writes parameter `number` to `value` in its form (12 and 14: a const char*).
void GetParameter(Params& params, const DebugLog& log, short number, void* value);

// True when the output pattern holds exactly one integer conversion (flags,
// width and precision allowed, no length modifier) and no other conversion
// than "%%".
bool IsOutputPatternUsable(const char* pattern);
// The pattern formatted with the file number; empty when it is not usable.
std::string FormatOutputName(const char* pattern, int fileNumber);

} // namespace stavik

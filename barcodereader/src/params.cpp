/*
 * Maps numbered parameters onto Params fields and back. Each value is copied as the raw bytes of
 * its field's type, so the caller's pointer must point at a float, a 32-bit int, a 16-bit short, a
 * C string or five 32-bit ints, according to the number. Strings 12 and 14 go into fixed buffers,
 * and setting 12 also opens or closes the debug log. The output-pattern helpers check a printf
 * pattern before formatting a file number with it.
 */
#include "params.h"

#include <cstdio>
#include <cstring>

#include "debuglog.h"

namespace stavik {
namespace {

template <typename T>
void Load(T& into, const void* from)
{
    // memcpy places no alignment or type demands on the caller's pointer.
    std::memcpy(&into, from, sizeof(T));
}

template <typename T>
void Store(void* into, const T& from)
{
    std::memcpy(into, &from, sizeof(T));
}

// Copies at most 259 characters and always terminates; returns the length.
// text may point into buffer itself (a caller cutting the string it read back).
std::size_t CopyString(std::array<char, kStringParamSize>& buffer, const char* text)
{
    // strnlen stops at 259, so the terminator at buffer[n] is always inside the 260 bytes. memmove
    // allows text to overlap buffer.
    std::size_t n = ::strnlen(text, kStringParamSize - 1);
    std::memmove(buffer.data(), text, n);
    buffer[n] = '\0';
    return n;
}

// Returns null for every number that is not a 16-bit field; SetParameter and GetParameter handle
// the other types in their own switch first.
std::int16_t* ShortParam(Params& p, short number)
{
    switch (number) {
    case 4: return &p.fallbackHits;
    case 5: return &p.keepTiffWarnings;
    case 6: return &p.multiple;
    case 7: return &p.singleDirection;
    case 8: return &p.hitsNeeded;
    case 9: return &p.closeGaps;
    case 10: return &p.noiseLimit;
    case 11: return &p.quietZone;
    case 13: return &p.page;
    case 16: return &p.code39;
    case 17: return &p.ean13;
    case 18: return &p.ean8;
    case 19: return &p.upca;
    case 20: return &p.upce;
    case 21: return &p.keepCheckDigit;
    case 22: return &p.code39StartStop;
    case 23: return &p.code128;
    case 24: return &p.itf;
    case 27: return &p.patch;
    case 28: return &p.directions;
    case 29: return &p.vote;
    default: return nullptr;
    }
}

} // namespace

void SetParameter(Params& p, DebugLog& log, short number, const void* value)
{
    if (!value)
        return;
    switch (number) {
    case 1: Load(p.code39MaxRatio, value); return;
    case 2: Load(p.code39MinRatio, value); return;
    case 3: Load(p.rowStep, value); return;
    // A non-empty path opens the log there, and an empty one closes it.
    case 12:
        CopyString(p.logPath, static_cast<const char*>(value));
        if (p.logPath[0] != '\0')
            log.Open(p.logPath.data());
        else
            log.Close();
        return;
    // patternLength records the cut length alongside the copied pattern.
    case 14: p.patternLength = CopyString(p.pattern, static_cast<const char*>(value)); return;
    case 25: Load(p.greyThreshold, value); return;
    // All five 32-bit values of the region are copied at once.
    case 26: std::memcpy(p.region.data(), value, sizeof(p.region)); return;
    default: break;
    }
    if (std::int16_t* s = ShortParam(p, number)) {
        Load(*s, value);
        // A single direction 0..3 replaces the whole mask with one bit, so 2 gives directions 4.
        // Other values leave the mask unchanged.
        if (number == 7 && p.singleDirection >= 0 && p.singleDirection <= 3)
            p.directions = static_cast<std::int16_t>(1 << p.singleDirection);
    }
}

void GetParameter(Params& p, const DebugLog& log, short number, void* value)
{
    if (!value)
        return;
    switch (number) {
    case 1: Store(value, p.code39MaxRatio); return;
    case 2: Store(value, p.code39MinRatio); return;
    case 3: Store(value, p.rowStep); return;
    case 12:
        // If the log is not open, the stored path is emptied, so reading 12 does not report a path
        // the log is not using.
        if (!log.IsOpen())
            p.logPath[0] = '\0';
        // Stores a pointer to the internal buffer, so its contents change at the next set of 12.
        Store(value, static_cast<const char*>(p.logPath.data()));
        return;
    case 14: Store(value, static_cast<const char*>(p.pattern.data())); return;
    case 25: Store(value, p.greyThreshold); return;
    case 26: std::memcpy(value, p.region.data(), sizeof(p.region)); return;
    default: break;
    }
    if (const std::int16_t* s = ShortParam(p, number))
        Store(value, *s);
}

bool IsOutputPatternUsable(const char* pattern)
{
    if (!pattern || !*pattern)
        return false;
    int conversions = 0;
    for (const char* c = pattern; *c; ++c) {
        if (*c != '%')
            continue;
        ++c;
        // "%%" is a literal percent sign and does not count.
        if (*c == '%')
            continue;
        while (*c && std::strchr("-+ #0", *c))
            ++c;
        while (*c >= '0' && *c <= '9')
            ++c;
        if (*c == '.') {
            ++c;
            while (*c >= '0' && *c <= '9')
                ++c;
        }
        // Only d, i, o, u, x and X end a conversion. "%05d" passes, while "%s", "%ld" or a pattern
        // ending in "%" fail.
        if (!*c || !std::strchr("diouxX", *c))
            return false;
        ++conversions;
    }
    // "%d-%d" has two conversions and is rejected.
    return conversions == 1;
}

std::string FormatOutputName(const char* pattern, int fileNumber)
{
    if (!IsOutputPatternUsable(pattern))
        return {};
    // Width and precision come from the pattern, which is at most 259
    // characters, so the name is bounded; measure it first all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(nullptr, 0, pattern, fileNumber);
    // A negative result is a formatting error. Zero or over 4096 characters yields no name either.
    if (n <= 0 || n > 4096)
        return {};
    // The size of n + 1 lets snprintf put its terminator at the string's own end.
    std::string name(static_cast<std::size_t>(n), '\0');
    std::snprintf(name.data(), name.size() + 1, pattern, fileNumber);
#pragma GCC diagnostic pop
    return name;
}

} // namespace stavik

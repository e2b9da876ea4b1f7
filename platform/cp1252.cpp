/*
 * Converts between single-byte cp1252 text and Unicode as code points, UTF-8 and UTF-16, and folds
 * letter case with fixed tables. Bytes 0x80-0x9F map through kHigh; every other byte maps to the
 * code point of the same value, and the reverse direction searches that same table. UTF-8 input is
 * decoded one character at a time by FirstUtf8Char, and any character with no cp1252 byte, or any
 * malformed sequence, becomes the caller's replacement byte. Case conversion and comparison read
 * the compile-time CaseTables, so they ignore the C locale.
 */
#include "platform/cp1252.h"

#include <array>

#include "platform/utf8.h"

namespace {

// Code points for bytes 0x80 through 0x9F, indexed by byte minus 0x80.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
    // Starts from identity so digits, punctuation and unpaired bytes map to themselves, then
    // overwrites only the paired entries in both directions.
    constexpr CaseTables()
    {
        for (int i = 0; i < 256; ++i)
            upper[i] = lower[i] = static_cast<unsigned char>(i);
        auto pair = [this](int up, int low) {
            upper[low] = static_cast<unsigned char>(up);
            lower[up] = static_cast<unsigned char>(low);
        };
        for (int c = 'A'; c <= 'Z'; ++c)
            pair(c, c + 32);
        // Each byte from 0xC0 to 0xDE is paired with the byte 32 above it, e.g. 0xC9 with 0xE9;
        // 0xD7 is left out.
        for (int c = 0xC0; c <= 0xDE; ++c)
            if (c != 0xD7)
                pair(c, c + 32);
        pair(0x8A, 0x9A); // S caron
        pair(0x8C, 0x9C); // OE
        pair(0x8E, 0x9E); // Z caron
        pair(0x9F, 0xFF); // Y diaeresis
    }
};
constexpr CaseTables kCase;

// Encodes one code point as UTF-8; e.g. 0xE9 gives 0xC0|(0xE9>>6)=0xC3 and then
// 0x80|(0xE9&0x3F)=0xA9.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

char32_t Cp1252ToUnicode(unsigned char c) noexcept
{
    if (c >= 0x80 && c < 0xA0)
        return kHigh[c - 0x80];
    return c;
}

int UnicodeToCp1252(char32_t cp) noexcept
{
    // Code points below 0x80 or from 0xA0 to 0xFF are their own byte; the rest must be found in
    // kHigh.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    return -1;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        appendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

Utf8Char FirstUtf8Char(std::string_view s) noexcept
{
    if (s.empty())
        return {};
    const auto b = static_cast<unsigned char>(s[0]);
    char32_t cp = 0;
    std::size_t len = 0;
    if (b < 0x80) {
        cp = b;
        len = 1;
    } else if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F;
        len = 2;
    } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        len = 3;
    } else if ((b & 0xF8) == 0xF0) {
        cp = b & 0x07;
        len = 4;
    }
    // A stray continuation byte or a lead byte of 0xF8 or above leaves len at 0, and a sequence
    // cut short by the end of s fails here.
    bool ok = len != 0 && len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
        const auto cb = static_cast<unsigned char>(s[k]);
        if ((cb & 0xC0) != 0x80)
            ok = false;
        else
            cp = (cp << 6) | (cb & 0x3F);
    }
    // The shortest form only, and no surrogate halves: anything else is malformed.
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // Overlong forms fail by value, e.g. C0 80 decodes to 0, which is below kLeast[2]=0x80.
    if (ok && (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)))
        ok = false;
    // Malformed input consumes one byte, so a caller looping on length always advances.
    if (!ok)
        return {kNotUtf8, 1};
    return {cp, len};
}

std::string Utf8ToCp1252(std::string_view s, char replacement)
{
    std::string out;
    out.reserve(s.size());
    while (!s.empty()) {
        const Utf8Char ch = FirstUtf8Char(s);
        const int c = ch.code == kNotUtf8 ? -1 : UnicodeToCp1252(ch.code);
        out += c < 0 ? replacement : static_cast<char>(c);
        s.remove_prefix(ch.length);
    }
    return out;
}

std::string Utf16ToCp1252(std::u16string_view s, char replacement)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // Combines a high and a following low surrogate, e.g. D83D DE00 gives
        // 0x10000+(0x3D<<10)+0x200=0x1F600; a lone surrogate stays as is and maps to the
        // replacement.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        const int c = UnicodeToCp1252(cp);
        out += c < 0 ? replacement : static_cast<char>(c);
    }
    return out;
}

char Cp1252ToUpper(char c) noexcept { return static_cast<char>(kCase.upper[static_cast<unsigned char>(c)]); }
char Cp1252ToLower(char c) noexcept { return static_cast<char>(kCase.lower[static_cast<unsigned char>(c)]); }

std::string Cp1252ToUpper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = Cp1252ToUpper(c);
    return out;
}

std::string Cp1252ToLower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = Cp1252ToLower(c);
    return out;
}

int Cp1252CompareNoCase(std::string_view a, std::string_view b) noexcept
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Lowered bytes are compared as unsigned, so bytes at or above 0x80 sort after ASCII.
        const int ca = static_cast<unsigned char>(Cp1252ToLower(a[i]));
        const int cb = static_cast<unsigned char>(Cp1252ToLower(b[i]));
        if (ca != cb)
            return ca - cb;
    }
    // With equal common parts, the shorter text sorts first.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

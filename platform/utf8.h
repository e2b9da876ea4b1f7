// Reading UTF-8 text one character at a time: file names and other outside
// text that must be taken as the system spells it, without a detour through
// the program's code page.
#pragma once

#include <cstddef>
#include <string_view>

// One character at the start of a UTF-8 text: its code point and its length
// in bytes. A byte that starts no well-formed sequence (an overlong form, a
// surrogate half, a cut sequence) is a character of one byte whose code point
// is kNotUtf8.
struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;
};
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The first character of text; length 0 for an empty text.
Utf8Char FirstUtf8Char(std::string_view text) noexcept;

// Internal text is single-byte Windows code page 1252: one byte per character,
// as the file formats and the recognisers' results store it. These helpers
// convert at the edges (UI, file names, database, HTML) and give the
// locale-independent case tables.
#pragma once

#include <string>
#include <string_view>

// Unicode code point of one cp1252 byte. The five bytes the code page leaves
// undefined map to the C1 control of the same value.
char32_t Cp1252ToUnicode(unsigned char c) noexcept;
// The cp1252 byte of a code point, or -1 when the code page has none.
int UnicodeToCp1252(char32_t cp) noexcept;

std::string Cp1252ToUtf8(std::string_view text);
// Characters without a cp1252 byte (and malformed UTF-8) become the replacement byte.
std::string Utf8ToCp1252(std::string_view utf8, char replacement = '?');
// UTF-16 code units (the Unicode string form of the archive files) to cp1252.
std::string Utf16ToCp1252(std::u16string_view text, char replacement = '?');

char Cp1252ToUpper(char c) noexcept;
char Cp1252ToLower(char c) noexcept;
std::string Cp1252ToUpper(std::string_view text);
std::string Cp1252ToLower(std::string_view text);
// Case-insensitive comparison under the cp1252 tables: <0, 0 or >0.
int Cp1252CompareNoCase(std::string_view a, std::string_view b) noexcept;
inline bool Cp1252EqualNoCase(std::string_view a, std::string_view b) noexcept
{
    return Cp1252CompareNoCase(a, b) == 0;
}

/*
 * Builds JSON text by appending to m_text. Every value-writing call first runs Separate, which
 * puts a comma before each value except the first at its level and writes none straight after a
 * key. Program text is converted from cp1252 and then takes the same path as UTF-8 names. Callers
 * must pair each Begin with its End and follow each Key with exactly one value.
 */
#include "json.h"

#include <cstdio>

#include "platform/cp1252.h"

namespace pageread {

void JsonWriter::Separate()
{
    // A value after a key follows the colon directly; the flag is used up by that one value.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first)
        m_text += ',';
    m_first = false;
}

JsonWriter& JsonWriter::BeginObject()
{
    Separate();
    m_text += '{';
    m_first = true;
    return *this;
}

JsonWriter& JsonWriter::EndObject()
{
    // End does not separate, but clearing m_first makes the next sibling get its comma.
    m_text += '}';
    m_first = false;
    return *this;
}

JsonWriter& JsonWriter::BeginArray()
{
    Separate();
    m_text += '[';
    m_first = true;
    return *this;
}

JsonWriter& JsonWriter::EndArray()
{
    m_text += ']';
    m_first = false;
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key)
{
    // The key is written through String, so it is separated and escaped like any value before the
    // colon.
    String(key);
    m_text += ':';
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view cp1252)
{
    return Utf8String(Cp1252ToUtf8(cp1252));
}

namespace {

// The length of the well-formed UTF-8 sequence that starts at text[at], or 0
// when none does (a stray or missing continuation byte, an overlong form, a
// surrogate, a code point past U+10FFFF).
std::size_t SequenceAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(at);
    if (lead < 0x80)
        return 1;
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    if (length == 0)
        return 0;
    // The second byte's range keeps out overlong forms (E0, F0), surrogates
    // (ED) and code points past U+10FFFF (F4).
    const unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    // The length check comes before any continuation byte is read, so a sequence cut off by the
    // end of the text gives 0.
    if (text.size() - at < length || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF)
            return 0;
    return length;
}

} // namespace

JsonWriter& JsonWriter::Utf8String(std::string_view utf8)
{
    Separate();
    m_text += '"';
    for (std::size_t at = 0; at < utf8.size();) {
        const std::size_t length = SequenceAt(utf8, at);
        // Length 1 means ASCII, which is escaped below. A stray 0x80 gives 0, is written as
        // U+FFFD, and the scan moves on by one byte, so "\xC3(" becomes U+FFFD then '('.
        if (length != 1) {
            // A character past ASCII as it is; a byte of none as U+FFFD.
            m_text += length ? utf8.substr(at, length) : std::string_view("\xEF\xBF\xBD");
            at += length ? length : 1;
            continue;
        }
        const char c = utf8[at++];
        switch (c) {
        case '"': m_text += "\\\""; break;
        case '\\': m_text += "\\\\"; break;
        case '\n': m_text += "\\n"; break;
        case '\r': m_text += "\\r"; break;
        case '\t': m_text += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                m_text += escaped;
            } else {
                m_text += c;
            }
        }
    }
    m_text += '"';
    return *this;
}

JsonWriter& JsonWriter::Int(long long value)
{
    Separate();
    m_text += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value)
{
    Separate();
    m_text += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null()
{
    Separate();
    m_text += "null";
    return *this;
}

JsonWriter& JsonWriter::OptionalString(const std::optional<std::string>& cp1252)
{
    // An empty optional writes null; any present string, even an empty one, writes a string.
    return cp1252 ? String(*cp1252) : Null();
}

} // namespace pageread

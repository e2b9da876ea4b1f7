#include "json.h"

#include <cstdio>

#include "platform/cp1252.h"

namespace pageread {

void JsonWriter::Separate()
{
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
    String(key);
    m_text += ':';
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view cp1252)
{
    return Utf8String(Cp1252ToUtf8(cp1252));
}

JsonWriter& JsonWriter::Utf8String(std::string_view utf8)
{
    Separate();
    m_text += '"';
    for (const char c : utf8) {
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
    return cp1252 ? String(*cp1252) : Null();
}

} // namespace pageread

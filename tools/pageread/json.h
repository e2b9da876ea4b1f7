// A small writer of one JSON object per line: keys in the order written,
// program text (cp1252) written as UTF-8 strings, and text that is UTF-8
// already (file names as given on the command line) as it is, save that each
// byte of it that is not part of a well-formed UTF-8 sequence is written as
// U+FFFD, so the line is UTF-8 whatever the name held.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pageread {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view cp1252);
    JsonWriter& Utf8String(std::string_view utf8);
    JsonWriter& Int(long long value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    // A string, or null when there is none.
    JsonWriter& OptionalString(const std::optional<std::string>& cp1252);

    const std::string& Text() const noexcept { return m_text; }

private:
    void Separate();

    std::string m_text;
    bool m_first = true; // no value yet at the current level
    bool m_afterKey = false;
};

} // namespace pageread

// Conversion between internal cp1252 text and wxString, for the UI edge only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <wx/string.h>

#include "platform/cp1252.h"

inline wxString ToWx(std::string_view cp1252)
{
    return wxString::FromUTF8(Cp1252ToUtf8(cp1252));
}

inline std::string FromWx(const wxString& s)
{
    return Utf8ToCp1252(s.utf8_string());
}

// The text as program text, or nothing when a character of it has no cp1252
// byte (FromWx would give '?' for it).
inline std::optional<std::string> FromWxExact(const wxString& s)
{
    std::string text = FromWx(s);
    if (ToWx(text) != s)
        return std::nullopt;
    return text;
}

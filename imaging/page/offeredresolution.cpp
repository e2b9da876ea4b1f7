/*
 * Lists the offered resolutions and reads a chosen or typed one, taking any whole number from the
 * least to the greatest offered value.
 */
#include "imaging/page/offeredresolution.h"

#include <charconv>

const std::vector<int>& OfferedResolutions()
{
    static const std::vector<int> values = [] {
        std::vector<int> v;
        for (int dpi = 200; dpi <= 600; dpi += 50)
            v.push_back(dpi);
        return v;
    }();
    return values;
}

std::optional<int> ChosenResolution(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    // Trims blanks at both ends; first found a non-blank, so find_last_not_of cannot return npos
    // here.
    text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    int dpi = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), dpi);
    // from_chars must use up the whole trimmed text, so "300dpi" gives nothing, as does a number
    // too large for int.
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    const auto& offered = OfferedResolutions();
    if (dpi < offered.front() || dpi > offered.back())
        return std::nullopt;
    return dpi;
}

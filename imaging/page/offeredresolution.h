// The resolutions a page may be given when its image reports one outside
// 200-600 dpi: the values the resolution question offers, and the reading of
// what was chosen or typed there, which takes any whole number of that range
// (the range the page road accepts), offered or not.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

// "200", "250", ... "600": 200 to 600 dpi in steps of 50.
const std::vector<int>& OfferedResolutions();
// The dpi of a chosen or typed text, blanks around it ignored: any whole
// number from the least to the greatest offered value; nothing for any
// other text.
std::optional<int> ChosenResolution(std::string_view text);

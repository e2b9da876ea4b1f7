// The tiny hand-made set in memory, once per character set, each told apart
// by its own class map.
#pragma once

#include <span>

#include "fixtures.h"
#include "icrengine/field.h"

namespace fixtures {

inline icr::CharSet tinySet(const char* labels)
{
    const std::string evt = tinyBasis();
    icr::CharSet s;
    s.basis = icr::prepareBasis(
        icr::parseBasis(std::span(reinterpret_cast<const std::uint8_t*>(evt.data()), evt.size()), "tiny"));
    s.net = icr::parseWeights(tinyWeights(), "tiny");
    s.packed = icr::packMlp(s.net);
    s.classMap = labels;
    return s;
}

// Digits "01", lower "ab", upper "AB", mixed "xy".
inline icr::LoadedSets fourTinySets()
{
    icr::LoadedSets sets;
    sets.digit = tinySet("01");
    sets.lower = tinySet("ab");
    sets.upper = tinySet("AB");
    sets.mixed = tinySet("xy");
    return sets;
}

} // namespace fixtures

// Feeds arbitrary bytes as a packed DIB, under an arbitrary mode word, through
// the conversion and recognition of one field: every input must give a result
// or an engine error, nothing else.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../tests/fixtures.h"
#include "icrengine/field.h"

namespace {

icr::CharSet tinySet(const char* labels)
{
    const std::string evt = fixtures::tinyBasis();
    icr::CharSet s;
    s.basis = icr::prepareBasis(icr::parseBasis(std::span(reinterpret_cast<const std::uint8_t*>(evt.data()), evt.size()), "tiny"));
    s.net = icr::parseWeights(fixtures::tinyWeights(), "tiny");
    s.classMap = labels;
    return s;
}

const icr::LoadedSets& sets()
{
    static const icr::LoadedSets loaded = [] {
        icr::LoadedSets l;
        l.digit = tinySet("01");
        l.lower = tinySet("ab");
        l.upper = tinySet("AB");
        l.mixed = tinySet("xy");
        return l;
    }();
    return loaded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int mode = data[0] | ((data[1] & 0x03) << 8);
    GlobalHandle dib(GlobalAlloc(GMEM_MOVEABLE, size - 2));
    if (!dib)
        return 0;
    {
        GlobalLockGuard<> p(dib.get());
        std::memcpy(p.get(), data + 2, size - 2);
    }
    try {
        const icr::Image img = icr::convertDibToImage(dib.get());
        icr::processField(img, mode, sets());
    } catch (const icr::EngineError&) {
    }
    return 0;
}

// Feeds arbitrary bytes as a packed DIB, under an arbitrary mode word, through
// the conversion and recognition of one field: every input must give a result
// or an engine error, nothing else.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../tests/sets.h"
#include "icrengine/field.h"

namespace {

const icr::LoadedSets& sets()
{
    static const icr::LoadedSets loaded = fixtures::fourTinySets();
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

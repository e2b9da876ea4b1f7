// Feeds arbitrary bytes to the three character-set file parsers: every input
// must be either accepted or refused with an engine error, nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "icrengine/datafiles.h"
#include "icrengine/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::span<const std::uint8_t> bytes(data + 1, size - 1);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (data[0] % 3) {
        case 0:
            icr::prepareBasis(icr::parseBasis(bytes, "fuzz.evt"));
            break;
        case 1:
            icr::parseClassMap(text, "fuzz.set");
            break;
        default:
            icr::parseWeights(text, "fuzz.wts");
            break;
        }
    } catch (const icr::EngineError&) {
    }
    return 0;
}

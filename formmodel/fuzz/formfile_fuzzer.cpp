// Reads arbitrary bytes as a form file. Whatever reads must save, and what it
// saves must read back and save again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formmodel/formsdoc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CFormsDoc doc;
    doc.SetCatalogue(nullptr);
    try {
        doc.LoadFromBytes(std::span<const BYTE>(data, size));
    } catch (const ArchiveError&) {
        return 0;
    }
    const std::vector<BYTE> first = doc.SaveToBytes();
    CFormsDoc again;
    again.SetCatalogue(nullptr);
    again.LoadFromBytes(first);
    if (again.SaveToBytes() != first)
        std::abort();
    return 0;
}

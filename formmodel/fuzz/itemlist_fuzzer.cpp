// Reads arbitrary bytes as an item list. Whatever reads must store again, and
// what it stores must read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formmodel/itemio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ItemList items;
    try {
        CArchive in(std::span<const BYTE>(data, size));
        items = ReadItemList(in);
    } catch (const ArchiveError&) {
        return 0;
    }
    CArchive out;
    WriteItemList(out, items);
    const std::vector<BYTE> first = out.TakeBytes();
    CArchive again(first);
    ItemList second = ReadItemList(again);
    CArchive out2;
    WriteItemList(out2, second);
    if (out2.Bytes() != first)
        std::abort();
    return 0;
}

// Reads arbitrary bytes as a form file. Whatever reads must save, and what it
// saves must read back and save again to the same bytes. The form read is
// then drawn, each item moved, the form surveyed for items outside it and its
// bottom group duplicated, as the designer does with a form it opened.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formmodel/formsdoc.h"
#include "platform/dc/recorddc.h"
#include "platform/services/messagebox.h"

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

    MessageRecorder messages; // the checks below may refuse with a message
    CRecordingDC dc;
    for (const auto& item : doc.m_items)
        item->Draw(&dc);
    for (const auto& item : doc.m_items)
        item->Move(&doc, 1, 1);
    doc.WarnItemsOutsideForm();
    if (!doc.m_groups.empty())
        doc.DuplicateGroup(nullptr, 1, TRUE);
    return 0;
}

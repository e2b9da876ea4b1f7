#include "designer/undosteps.h"

namespace designer {

std::unique_ptr<CUndoRecord> NewStep(Step kind)
{
    switch (kind) {
    case Step::Add: return std::make_unique<CUndoRecord>("Add");
    case Step::Delete: return std::make_unique<CUndoRecord>("Delete");
    case Step::Edit: return std::make_unique<CUndoRecord>("Edit");
    case Step::SendTo: break;
    }
    return std::make_unique<CUndoRecord>("SendTo");
}

void RecordState(CUndoRecord& record, const CFormItem& item)
{
    // An Edit record owns the clones it holds.
    record.Append(std::string(), item.Clone().release(), item.GetDisplayName());
}

void RecordNewItem(CUndoRecord& record, const CFormsDoc& doc, CFormItem& item)
{
    const std::string behind = doc.m_items.empty() ? std::string() : doc.m_items.back()->GetDisplayName();
    record.Append(behind, &item, item.GetDisplayName());
}

bool CanUndo(const CFormsDoc& doc) noexcept
{
    return !doc.m_undoRecords.empty();
}

bool CanRedo(const CFormsDoc& doc) noexcept
{
    return !doc.m_redoRecords.empty();
}

} // namespace designer

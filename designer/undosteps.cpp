#include "designer/undosteps.h"

namespace designer {

std::unique_ptr<CUndoRecord> NewStep(Step kind)
{
    switch (kind) {
    case Step::Add: return std::make_unique<CUndoRecord>(UndoKind::Add);
    case Step::Delete: return std::make_unique<CUndoRecord>(UndoKind::Delete);
    case Step::Edit: return std::make_unique<CUndoRecord>(UndoKind::Edit);
    case Step::SendTo: break;
    }
    return std::make_unique<CUndoRecord>(UndoKind::SendTo);
}

void RecordState(CUndoRecord& record, const CFormItem& item)
{
    // An Edit record owns the copies it holds: exact ones, so that undoing
    // brings back the item's values and whether the user may edit it.
    record.Append(std::string(), CopyItemExactly(item), item.GetDisplayName());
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

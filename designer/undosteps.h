// The undo records the designer's commands build: one step per command, of
// the kinds of the form model (Add, Delete, Edit, SendTo).
#pragma once

#include <memory>

#include "formmodel/formsdoc.h"

namespace designer {

enum class Step { Add, Delete, Edit, SendTo };

std::unique_ptr<CUndoRecord> NewStep(Step kind);
// Edit steps: an exact copy of the item's state before the change.
void RecordState(CUndoRecord& record, const CFormItem& item);
// Delete steps: an item about to be appended to the form, with the item that
// will stand behind it (the form's front-most item now).
void RecordNewItem(CUndoRecord& record, const CFormsDoc& doc, CFormItem& item);
// Whether the document keeps an undo (redo) step.
bool CanUndo(const CFormsDoc& doc) noexcept;
bool CanRedo(const CFormsDoc& doc) noexcept;

} // namespace designer

// Registering the serializable classes of the form model, and reading and
// writing lists of items as form, template and clipboard files store them.
#pragma once

#include <memory>
#include <vector>

#include "formmodel/formitem.h"
#include "platform/archive/archive.h"

using ItemList = std::vector<std::unique_ptr<CFormItem>>;

// Registers the ten serializable classes (idempotent; reading an item list
// does it itself).
void RegisterFormModelClasses();

// Reads a count and that many item references. Null references,
// back-references and classes that are not items are refused with an
// ArchiveError; nothing read so far leaks.
ItemList ReadItemList(CArchive& ar);
// The same, appending each item to items as soon as it is read: after an
// ArchiveError, items holds every item that was read whole before the fault.
void ReadItemList(CArchive& ar, ItemList& items);
void WriteItemList(CArchive& ar, const ItemList& items);

// An exact copy of an item, as the form file keeps it (its attributes, its
// values and whether the user may edit it), with its cached rectangle. A
// clone, by contrast, comes back editable and without values; undo states
// are exact copies, so that undoing brings an item back as it was.
std::unique_ptr<CFormItem> CopyItemExactly(const CFormItem& item);

// Where the designer gets the attribute dialogs of the items from: the
// program installs a factory that makes, for a view, the ItemEditor (the
// form model's seam for the dialogs) that opens them over that view. Until
// one is installed, the commands that need the dialogs (the Add commands,
// Edit, double-clicking an item) stay disabled.
#pragma once

#include <functional>
#include <memory>

#include "formmodel/itemeditor.h"

class CFormsView;

using ItemDialogsFactory = std::function<std::unique_ptr<ItemEditor>(CFormsView& view)>;

// Installs the factory (an empty one removes it); views created afterwards use it.
void SetItemDialogsFactory(ItemDialogsFactory factory);
const ItemDialogsFactory& GetItemDialogsFactory() noexcept;

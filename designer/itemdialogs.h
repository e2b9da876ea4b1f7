// Where the designer gets the attribute dialogs of the items from: the
// program installs a factory that makes, for a view, the ItemEditor (the
// form model's seam for the dialogs) that opens them over that view. Until
// one is installed, the commands that need the dialogs (the Add commands,
// Edit, double-clicking an item) stay disabled.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "formmodel/itemeditor.h"

class CFormsDoc;
class CFormsView;

using ItemDialogsFactory = std::function<std::unique_ptr<ItemEditor>(CFormsView& view)>;

// Installs the factory (an empty one removes it); views created afterwards use it.
void SetItemDialogsFactory(ItemDialogsFactory factory);
const ItemDialogsFactory& GetItemDialogsFactory() noexcept;

// Where Form Attributes hands a changed database name or password: the
// program installs the form's database part here, which keeps the form's
// new settings and renames and re-keys the database file when the form is
// saved. Without one the form only takes the new settings.
using DatabaseSettingsHandler =
    std::function<void(CFormsDoc& doc, const std::string& databaseName, const std::string& password)>;
void SetDatabaseSettingsHandler(DatabaseSettingsHandler handler);

// The program's factory: the attribute dialogs open over the view's window,
// after its in-place value editor was closed.
std::unique_ptr<ItemEditor> AttributeDialogsFor(CFormsView& view);

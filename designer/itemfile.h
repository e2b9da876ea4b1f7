// The designer's item files: the clipboard file copy.tmp and template files
// (.fit) hold an item list in the archive format of the form file, followed by
// the bounding rectangle of the saved items (four 32-bit integers, form
// units). The clipboard list that Copy fills and Paste reads lives here too,
// one per process, mirrored in the clipboard file so that a later run pastes
// what an earlier run copied. No GUI.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "formmodel/itemio.h"

namespace designer {

struct ItemFile {
    ItemList items;
    RECT rect{};
};

// The bytes of an item file.
std::vector<BYTE> StoreItemFile(const ItemList& items, const RECT& rect);
// Reads an item file; throws ArchiveError when the bytes are not one, or hold
// a text box no form can draw.
ItemFile LoadItemFile(std::span<const BYTE> bytes);

// Writes the file (through a temporary file beside it); false with the
// reason in error when it cannot be written.
bool WriteItemFile(const std::filesystem::path& path, const ItemList& items, const RECT& rect, std::string& error);
// Reads the file; nothing, with the reason in error, when it cannot be read
// or is not an item file. Files larger than 256 MB are refused unread.
std::optional<ItemFile> ReadItemFile(const std::filesystem::path& path, std::string& error);

// Where the clipboard file lives: Ordavo/copy.tmp in the user's runtime
// folder ($XDG_RUNTIME_DIR), or, without one, in the user's cache folder
// ($XDG_CACHE_HOME, else .cache in the user's home, found even without HOME);
// the temporary folder only for a user with no home at all. Never in the
// program folder.
std::filesystem::path ClipboardFilePath();

// The copied items of this run, shared by every designer view; they are
// deleted with it at the end of the program.
class ItemClipboard {
public:
    ItemList& Items() noexcept { return m_items; }
    // Takes the clones of a Copy and writes them with their rectangle to the
    // clipboard file; false, with the reason, when the file cannot be written
    // (the list keeps the clones).
    bool Store(ItemList items, const RECT& rect, std::string& error);
    // When the list is empty, fills it from the clipboard file and sets rect
    // to the file's rectangle; nothing is read while the list holds items.
    // Without a file (nothing was ever copied) the list stays empty. False,
    // with the reason, when the file was needed and cannot be read.
    bool LoadIfEmpty(RECT& rect, std::string& error);

private:
    ItemList m_items;
};

ItemClipboard& DesignerClipboard();

} // namespace designer

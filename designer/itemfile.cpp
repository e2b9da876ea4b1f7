/*
 * Turns an item list and its bounding rectangle into item-file bytes and back, and moves those
 * bytes to and from disk. ReadItemFile checks the size, reads the whole file, then passes the
 * bytes to LoadItemFile and turns any exception it throws into an error text. The process-wide
 * clipboard keeps copied items in memory and mirrors them to a file: Store writes the file on each
 * Copy, and LoadIfEmpty reads it back only while the list is empty.
 */
#include "designer/itemfile.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <sys/stat.h>

#include "formmodel/textbox.h"
#include "platform/safefile.h"
#include "platform/userfolders.h"

namespace designer {

namespace {

// No form reaches this far, in form units (a hundred thousand inches).
constexpr LONG kFarthestCorner = 100'000'000;

// Yields the variable only when it is an absolute path; unset, empty or relative values give an
// empty path, which callers treat as no folder.
std::filesystem::path EnvFolder(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::filesystem::path(value) : std::filesystem::path();
}

} // namespace

// LoadItemFile reads the list and then left, top, right, bottom in exactly this order, so the two
// functions must change together.
std::vector<BYTE> StoreItemFile(const ItemList& items, const RECT& rect)
{
    CArchive ar;
    WriteItemList(ar, items);
    ar.WriteInt(rect.left);
    ar.WriteInt(rect.top);
    ar.WriteInt(rect.right);
    ar.WriteInt(rect.bottom);
    return ar.TakeBytes();
}

ItemFile LoadItemFile(std::span<const BYTE> bytes)
{
    CArchive ar(bytes);
    ItemFile file;
    file.items = ReadItemList(ar);
    file.rect.left = ar.ReadInt();
    file.rect.top = ar.ReadInt();
    file.rect.right = ar.ReadInt();
    file.rect.bottom = ar.ReadInt();
    // Each coordinate must lie within plus or minus kFarthestCorner; a left of 100'000'001 is
    // refused even though it fits in a LONG.
    for (const LONG v : {file.rect.left, file.rect.top, file.rect.right, file.rect.bottom})
        if (v < -kFarthestCorner || v > kFarthestCorner)
            throw ArchiveError(ArchiveError::Kind::Malformed, "the rectangle of its items lies outside any form");
    for (const auto& item : file.items)
        if (const auto* box = dynamic_cast<const CTextBox*>(item.get()); box && !box->Drawable())
            throw ArchiveError(ArchiveError::Kind::Malformed, "the text box " + box->m_name + " cannot be drawn on any form");
    return file;
}

bool WriteItemFile(const std::filesystem::path& path, const ItemList& items, const RECT& rect, std::string& error)
{
    const std::vector<BYTE> bytes = StoreItemFile(items, rect);
    if (WriteFileReplacing(path, bytes) == FileReplace::Done)
        return true;
    error = "Unable to write the file " + path.string();
    return false;
}

std::optional<ItemFile> ReadItemFile(const std::filesystem::path& path, std::string& error)
{
    std::error_code ec;
    // Taking the size first makes a missing path fail as "Unable to open", and refuses an
    // oversized file before any buffer is allocated.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "Unable to open the file " + path.string();
        return std::nullopt;
    }
    if (size > kLargestFormFile) {
        error = "The file " + path.string() + " is too large to be an item file.";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<BYTE> bytes(static_cast<std::size_t>(size));
    // The read fails when the file yields fewer bytes than the size taken above.
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        error = "Unable to read the file " + path.string();
        return std::nullopt;
    }
    try {
        return LoadItemFile(bytes);
    } catch (const std::exception& e) {
        error = "The file " + path.string() + " is not a valid item file: " + e.what();
        return std::nullopt;
    }
}

std::filesystem::path ClipboardFilePath()
{
    std::filesystem::path base = EnvFolder("XDG_RUNTIME_DIR");
    std::error_code ec;
    // The runtime folder is used only when it is an existing directory; failing that, the cache
    // folder is tried.
    if (base.empty() || !std::filesystem::is_directory(base, ec)) {
        base = XdgBaseFolder("XDG_CACHE_HOME", ".cache");
        if (base.empty()) // no home anywhere
            base = std::filesystem::temp_directory_path();
    }
    return base / "Ordavo" / "copy.tmp";
}

bool ItemClipboard::Store(ItemList items, const RECT& rect, std::string& error)
{
    // The list takes the clones before the write, so this run can still paste them when the write
    // fails.
    m_items = std::move(items);
    const std::filesystem::path path = ClipboardFilePath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Copied items are the user's own: the folder is theirs alone.
    ::chmod(path.parent_path().c_str(), S_IRWXU);
    return WriteItemFile(path, m_items, rect, error);
}

bool ItemClipboard::LoadIfEmpty(RECT& rect, std::string& error)
{
    if (!m_items.empty())
        return true;
    const std::filesystem::path path = ClipboardFilePath();
    std::error_code ec;
    // Only a path known not to exist counts as nothing copied; when the existence check itself
    // fails, the read goes ahead and reports its error.
    if (!std::filesystem::exists(path, ec) && !ec)
        return true; // nothing was ever copied: nothing to paste
    std::optional<ItemFile> file = ReadItemFile(path, error);
    if (!file)
        return false;
    m_items = std::move(file->items);
    rect = file->rect;
    return true;
}

ItemClipboard& DesignerClipboard()
{
    static ItemClipboard clipboard;
    return clipboard;
}

} // namespace designer

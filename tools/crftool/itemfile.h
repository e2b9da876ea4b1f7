// Reading, dumping and writing files that hold an item list, optionally
// followed by the bounding rectangle of the items (template and clipboard files).
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include "formmodel/itemio.h"

class CFormsDoc;

struct ItemFile {
    ItemList items;
    std::optional<RECT> bounds;
};

// Throws ArchiveError when the bytes are not such a file (bytes left over
// after the list that are not exactly one rectangle included).
ItemFile ParseItemFile(std::span<const BYTE> bytes);
std::vector<BYTE> StoreItemFile(const ItemFile& file);

// Every item with all its members, one "name = value" line each, in file order.
void DumpItemFile(const ItemFile& file, std::ostream& out);

// The members a form file stores, one "form.name = value" line each, then its
// items as above.
void DumpFormFile(const CFormsDoc& doc, std::ostream& out);

// Filling the shell's sorted lists and drop-down lists: entries are inserted
// in list order (ListOrderLess: without regard to case, then byte by byte),
// so the order does not depend on the toolkit's own sorting.
#pragma once

#include <string_view>

class wxItemContainer;

// Inserts text (cp1252) after the entries that sort before it or equal it;
// returns its position.
unsigned InsertInListOrder(wxItemContainer& items, std::string_view text);

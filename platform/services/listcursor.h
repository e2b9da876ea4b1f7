// The keyboard cursor of a list. A row chosen by the program is selected, but
// the desktop's list keeps its cursor where it was (on the first row as the
// list opens), so the arrow keys would start from there instead of from the
// chosen row: from "No" chosen, Up would stay on the first row.
#pragma once

class wxListBox;

// Selects row n of the list, keeping the rows selected before in a list of
// several choices, and puts the list's keyboard cursor on it. An index outside
// the list changes nothing. Sends no selection event.
void SelectWithCursor(wxListBox& list, int n);

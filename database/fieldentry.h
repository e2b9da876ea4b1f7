// What becomes of a value typed or chosen for a field: the check that belongs
// to its field type and character type, and the values it is stored as. The
// verification view and the designer's Edit Value commit through these; they
// show the message and keep the editor open when one comes back.
#pragma once

#include <string>
#include <vector>

class CCheckBox;
class CTextBox;

namespace formdb {

// Checks the entry for the text box and, when it passes, stores it (value
// text, and the number or date the field type keeps) and returns an empty
// string. A refused entry returns the message and leaves the box as it was.
// The entry is converted first where the type asks for it (upper or lower
// case, "." to "-" in phone, zip and social security numbers); a number is
// stored as exactly the number its text shows: a Number field's entry that is
// no whole number, whatever its character type ("NONE", "None", a lone sign
// and the empty entry store 0), or is out of range, and a decimal number
// beyond what a double holds are refused.
std::string CommitTextBoxValue(CTextBox& box, std::string entry);

// The chosen labels of a check box, in list order: a single-selection box
// needs one.
std::string CommitCheckBoxValue(CCheckBox& box, const std::vector<std::string>& chosen);

} // namespace formdb

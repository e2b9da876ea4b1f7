// What the in-place value editors ask of the rest of the program: the check
// and storing of an entry by the field's type, and the words of a dictionary.
// The program installs one set of rules at start-up (the form database's
// value checks); the designer's Edit Value and the verification view commit
// through the same rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CCheckBox;
class CTextBox;

class CellValueRules {
public:
    virtual ~CellValueRules() = default;
    // Checks the entry for the text box and, when it passes, stores it (value
    // text and the number or date its field type keeps). Returns an empty
    // string on success, else the message to show; the box is then unchanged.
    virtual std::string CommitTextBox(CTextBox& box, std::string entry) = 0;
    // The chosen labels, in list order, for the check box; as above.
    virtual std::string CommitCheckBox(CCheckBox& box, const std::vector<std::string>& chosen) = 0;
    // The words of the dictionary of that name (loaded when needed); null
    // when there is no such dictionary.
    virtual const std::vector<std::string>* DictionaryWords(std::string_view name) = 0;
};

// The rules in force: those installed, else plain rules that store an entry
// unchecked (a text box's value text; a single-selection check box still
// needs one label) and know no dictionary.
CellValueRules& GetCellValueRules();
// Installs the program's rules (not owned; null goes back to the plain ones).
void SetCellValueRules(CellValueRules* rules) noexcept;

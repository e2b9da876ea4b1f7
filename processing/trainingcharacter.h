// Which character a cell of a text box stands for while the classifiers are
// trained: the text box's character names when the designer set them, else
// the class name table (field names such as "Comma" or "SpecialUpper_E2"
// stand for characters a field name cannot hold), else the field name's last
// character.
//
// The field name is the one the cell pipeline reads: the text box's field
// name, or for a field read in parts (dates, times, fractions, phone and
// e-mail parts) the field name followed by the part word. The text box is
// found by its field name whether or not it is grouped, and a part's cells
// index the character names after the cells of the parts before it.
#pragma once

#include <string>
#include <string_view>

class CFormsDoc;
class CTextBox;

namespace processing {

// The 32 punctuation characters, in the order they are tested.
inline constexpr std::string_view kPunctuationCharacters = "!@#$%^&*(){}[]-_:;\"'~?/\\,.<>`+=|";

// The character of a punctuation class name ("Comma" -> ','), or 0.
char PunctuationClassCharacter(std::string_view className) noexcept;
// The accented character of a special class name ("SpecialUpper_E2" -> 0xC9), or 0.
char SpecialClassCharacter(std::string_view className) noexcept;

// The text box of a field name as the cell pipeline passes it, and the index
// of the part's first cell among the field's cells (0 for a whole field).
// Null when the form has no such text box.
const CTextBox* FindTrainingTextBox(const CFormsDoc& form, std::string_view fieldName, int& firstCell);

// The character a cell trains. form may be null (no character names then).
// isPunctuation is set when the character names gave the character (1 for one
// of the 32 punctuation characters, else 0) or cleared by the last two rules;
// a punctuation class name leaves it as the caller preset it. character is
// empty only for an empty field name.
void GetTrainingCharacter(const CFormsDoc* form, std::string_view fieldName, int cellIndex, std::string& character,
                          char& isPunctuation);

} // namespace processing

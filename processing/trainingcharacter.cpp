/*
 * Works out the character a training cell stands for from a form and a field or class name.
 * GetTrainingCharacter first looks for a text box with that name, whole or as one of its parts,
 * and takes the character at the cell's place in the box's character names; failing that, the name
 * itself decides, as a punctuation class name, as an accented-vowel class name or by its last
 * character. PartsOf lists, per field type, the part words and the first cell of each part, and
 * the lookup uses it to turn a part's name into an offset into the box's character names.
 */
#include "processing/trainingcharacter.h"

#include <array>
#include <utility>
#include <vector>

#include "formmodel/formsdoc.h"
#include "formmodel/textbox.h"

namespace processing {

namespace {

// Searched from the start; an unknown name gives 0.
constexpr std::array<std::pair<std::string_view, char>, 32> kPunctuationNames = {{
    {"ExclamationMark", '!'}, {"AtSign", '@'},
    {"PoundSign", '#'},       {"DollarSign", '$'},
    {"PercentSign", '%'},     {"Caret", '^'},
    {"Ampersand", '&'},       {"Asterisk", '*'},
    {"LeftParentheses", '('}, {"RightParentheses", ')'},
    {"LeftBrace", '{'},       {"RightBrace", '}'},
    {"LeftBracket", '['},     {"RightBracket", ']'},
    {"Hyphen", '-'},          {"Underscore", '_'},
    {"Colon", ':'},           {"SemiColon", ';'},
    {"Quote", '"'},           {"Apostrophe", '\''},
    {"Tilde", '~'},           {"QuestionMark", '?'},
    {"Slash", '/'},           {"BackSlash", '\\'},
    {"Comma", ','},           {"Period", '.'},
    {"LessThen", '<'},        {"GreaterThen", '>'},
    {"BackQuote", '`'},       {"PlusSign", '+'},
    {"EqualSign", '='},       {"VerticalBar", '|'},
}};

// The accented vowels of cp1252 by vowel and accent number (1 diaeresis,
// 2 acute, 3 grave, 4 circumflex, 5 tilde); 0 where there is none.
constexpr std::string_view kVowels = "aeiouAEIOU";
// Rows follow the order of kVowels, lower-case vowels in rows 0 to 4 and upper-case in rows 5 to
// 9; the column is the accent number minus one.
constexpr unsigned char kAccented[10][5] = {
    {0xE4, 0xE1, 0xE0, 0xE2, 0xE3}, {0xEB, 0xE9, 0xE8, 0xEA, 0}, {0xEF, 0xED, 0xEC, 0xEE, 0},
    {0xF6, 0xF3, 0xF2, 0xF4, 0xF5}, {0xFC, 0xFA, 0xF9, 0xFB, 0}, {0xC4, 0xC1, 0xC0, 0xC2, 0xC3},
    {0xCB, 0xC9, 0xC8, 0xCA, 0},    {0xCF, 0xCD, 0xCC, 0xCE, 0}, {0xD6, 0xD3, 0xD2, 0xD4, 0xD5},
    {0xDC, 0xDA, 0xD9, 0xDB, 0},
};

// The parts a field type is read in, with the index of each part's first
// cell among the cells read; the whole field name is a part at cell 0.
struct Part {
    std::string_view word;
    int firstCell;
};

// The first cells add up the cell counts used when each part is read: the fraction starts at
// m_boxCount, and the e-mail extension after the user and ISP cells.
std::vector<Part> PartsOf(const CTextBox& box)
{
    switch (box.m_fieldFormat) {
    case FF_DATE_US:
    case FF_DATE_EURO:
    case FF_DATE_US_LONG:
    case FF_DATE_EURO_LONG: return {{"Month", 0}, {"Day", 2}, {"Year", 4}};
    case FF_TIME: return {{"Hour", 0}, {"Minute", 2}, {"Second", 4}};
    case FF_FLOAT_1:
    case FF_FLOAT_2:
    case FF_FRACTION_1:
    case FF_FRACTION_2:
    case FF_DOLLARS_CENTS_US:
    case FF_DOLLARS_CENTS_EURO: return {{"Fraction", box.m_boxCount}};
    case FF_PHONE_US: return {{"AreaCode", 0}, {"Prefix", 3}, {"Suffix", 6}};
    case FF_ZIP4_US: return {{"Ext", 5}};
    case FF_SOCIAL_SECURITY: return {{"Prefix", 0}, {"Mid", 3}, {"Suffix", 5}};
    case FF_EMAIL_FIXED: return {{"User", 0}, {"ISP", box.m_boxCount}, {"Ext", box.m_boxCount + box.m_boxCount2}};
    default: return {};
    }
}

} // namespace

char PunctuationClassCharacter(std::string_view className) noexcept
{
    for (const auto& [name, c] : kPunctuationNames)
        if (name == className)
            return c;
    return 0;
}

// The two prefixes have the same length, so the vowel and accent sit at the same place in either;
// the name must end just after them, and the prefix must agree with the vowel's case.
// "SpecialLower_o5" picks row 3, column 4; "SpecialLower_e5" hits a 0 entry, so 0 comes back and
// the caller falls back to the last letter.
char SpecialClassCharacter(std::string_view className) noexcept
{
    constexpr std::string_view lower = "SpecialLower_", upper = "SpecialUpper_";
    const bool isLower = className.starts_with(lower), isUpper = className.starts_with(upper);
    if ((!isLower && !isUpper) || className.size() != lower.size() + 2)
        return 0;
    const char vowel = className[lower.size()];
    const char accent = className[lower.size() + 1];
    const std::size_t v = kVowels.find(vowel);
    if (v == std::string_view::npos || (isLower != (v < 5)) || accent < '1' || accent > '5')
        return 0;
    return static_cast<char>(kAccented[v][accent - '1']);
}

// An exact match anywhere beats any part match, and the first box in item order wins among equals.
// "PriceFraction" splits into box "Price" and word "Fraction", giving first cell 3 for three whole
// cells; "MailNowhere" matches no part word and gives nullptr.
const CTextBox* FindTrainingTextBox(const CFormsDoc& form, std::string_view fieldName, int& firstCell)
{
    // The whole field first, grouped or not; then the parts.
    for (const auto& item : form.m_items)
        if (const auto* box = dynamic_cast<const CTextBox*>(item.get()); box && box->m_fieldName == fieldName) {
            firstCell = 0;
            return box;
        }
    for (const auto& item : form.m_items) {
        const auto* box = dynamic_cast<const CTextBox*>(item.get());
        if (!box || !fieldName.starts_with(box->m_fieldName))
            continue;
        const std::string_view word = fieldName.substr(box->m_fieldName.size());
        for (const Part& part : PartsOf(*box))
            if (part.word == word) {
                firstCell = part.firstCell;
                return box;
            }
    }
    return nullptr;
}

void GetTrainingCharacter(const CFormsDoc* form, std::string_view fieldName, int cellIndex, std::string& character,
                          char& isPunctuation)
{
    character.clear();
    int firstCell = 0;
    // Without a form the box lookup is skipped and only the name rules apply.
    const CTextBox* box = form ? FindTrainingTextBox(*form, fieldName, firstCell) : nullptr;
    if (box && cellIndex >= 0) {
        // Example: "BornYear" cell 3 gives 4 + 3 = 7, the last 'Y' of "MMDDYYYY"; "Short" cell 2
        // is past "xy" and falls through to the name rules, giving 't'.
        const std::size_t at = static_cast<std::size_t>(firstCell) + static_cast<std::size_t>(cellIndex);
        if (at < box->m_characterNames.size()) {
            const char c = box->m_characterNames[at];
            character.assign(1, c);
            isPunctuation = kPunctuationCharacters.find(c) != std::string_view::npos ? 1 : 0;
            return;
        }
    }
    // A punctuation class name returns without setting isPunctuation, so the caller's value is
    // left as it was.
    if (const char c = PunctuationClassCharacter(fieldName)) {
        character.assign(1, c);
        return;
    }
    isPunctuation = 0;
    if (const char c = SpecialClassCharacter(fieldName)) {
        character.assign(1, c);
        return;
    }
    // An empty name leaves the character empty.
    if (!fieldName.empty())
        character.assign(1, fieldName.back());
}

} // namespace processing

// The character a training cell stands for: character names, class names,
// the field name's last character, and the text boxes of grouped fields and
// of fields read in parts.
#include <gtest/gtest.h>

#include "formmodel/formsdoc.h"
#include "formmodel/textbox.h"
#include "processing/trainingcharacter.h"
#include "testsupport/profilesandbox.h"

using namespace processing;

namespace {

CTextBox* AddBox(CFormsDoc& doc, const char* name, int fieldFormat, const char* names, int boxes = 8)
{
    TextBoxAttributes a = TextBoxAttributes::NewField();
    a.m_fieldName = name;
    a.m_fieldFormat = fieldFormat;
    a.m_characterNames = names;
    a.m_boxCount = boxes;
    a.m_boxCount2 = 4;
    a.m_x = 1;
    a.m_y = 1 + 0.5 * static_cast<double>(doc.m_items.size());
    return doc.AddTextBox(a, 0);
}

} // namespace

TEST(TrainingCharacter, NamesTablesAndFieldNamesGiveTheCharacter)
{
    ProfileSandbox sandbox;
    CFormsDoc doc;
    AddBox(doc, "Upper", FF_TEXT, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);
    AddBox(doc, "Marks", FF_TEXT, "!?");
    AddBox(doc, "Short", FF_TEXT, "xy");
    AddBox(doc, "Grouped", FF_TEXT, "gh")->SetGroupName("G1");
    AddBox(doc, "Born", FF_DATE_US_LONG, "MMDDYYYY");
    AddBox(doc, "Mail", FF_EMAIL_FIXED, "uuuuuuuuiiiiEEE");
    AddBox(doc, "Price", FF_FLOAT_2, "123.cc", 3);
    AddBox(doc, "Comma2", FF_TEXT, "");

    const struct {
        const char* field;
        int cell;
        const char* character;
        char punctuation; // as left, preset to 1
    } cases[] = {
        {"Upper", 0, "A", 0},
        {"Upper", 25, "Z", 0},
        {"Marks", 0, "!", 1},
        {"Marks", 1, "?", 1},
        {"QuestionMark", 0, "?", 1},
        {"SpecialUpper_E2", 0, "\xC9", 0},
        {"SpecialLower_o5", 3, "\xF5", 0},
        {"SpecialLower_e5", 0, "5", 0},
        {"Digits7", 0, "7", 0},
        {"A", 0, "A", 0},
        {"Comma2", 0, "2", 0},
        {"QUOTE", 0, "E", 0},
        {"Short", 2, "t", 0},   // at the names' length: the name rules
        {"Short", 9, "t", 0},   // beyond it likewise
        {"Grouped", 1, "h", 0}, // found by its field name although grouped
        {"BornMonth", 1, "M", 0},
        {"BornDay", 0, "D", 0},
        {"BornYear", 3, "Y", 0},
        {"MailISP", 0, "i", 0},
        {"MailExt", 2, "E", 0},
        {"PriceFraction", 1, "c", 0},
        {"Price", 1, "2", 0},
        {"MailNowhere", 0, "e", 0}, // not a part of Mail: the last letter
    };
    for (const auto& c : cases) {
        std::string character = "old";
        char punctuation = 1;
        GetTrainingCharacter(&doc, c.field, c.cell, character, punctuation);
        EXPECT_EQ(character, c.character) << c.field << " cell " << c.cell;
        EXPECT_EQ(punctuation, c.punctuation) << c.field << " cell " << c.cell;
    }

    std::string character;
    char punctuation = 1;
    GetTrainingCharacter(nullptr, "Upper", 3, character, punctuation);
    EXPECT_EQ(character, "r") << "without a form, the field name";
    GetTrainingCharacter(&doc, "", 0, character, punctuation);
    EXPECT_EQ(character, "");
}

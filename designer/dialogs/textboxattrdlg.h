// "Text Box Attributes": creates or edits a hand-print entry field. Choosing
// a field type resets the controls that depend on it (cell counts, character
// type, lines, dictionary, suggested value) to that type's rules; OK checks
// every field and stores the dialog's values into the attribute set the form
// model handed over. Lengths show in centimetres in a metric form, and their
// limits follow the unit.
#pragma once

#include <string>
#include <vector>

#include "designer/dialogs/attribdialog.h"
#include "formmodel/textbox.h"

class CFormsDoc;
class wxBitmapComboBox;

class CTextBoxAttrDlg : public formdialogs::CAttribDialog {
public:
    enum Id {
        kValueFontName = 4749, kValueFont = 4750, kDictionary = 4755, kIndividualBoxes = 4756,
        kFieldFormat = 4757, kLineWidth = 4758, kStartX = 4759, kStartY = 4760, kBoxes = 4761, kBoxes1 = 4762,
        kSpacing = 4763, kFieldName = 4764, kBorderWidth = 4765, kBorderColor = 4766, kBorderColors = 4767,
        kTitleFontName = 4768, kTitleFont = 4769, kTitle = 4770, kTitleColor = 4771, kTitleColors = 4772,
        kFontSize = 4773, kVertical = 4774, kLines = 4775, kSizeX = 4776, kSizeY = 4777, kBoxShape = 4778,
        kVerify = 4779, kAllEngines = 5160, kPrimary = 5161, kSecondary = 5162, kTertiary = 5163,
        kCustomFormat = 5172, kCharType = 5174, kSuggested = 5206, kDbText = 5207, kDbMemo = 5208,
        kExtended = 5225, kStandardFonts = 5226,
    };

    // item: the text box being edited, or null for a new one; data holds its
    // attributes (or a new field's) and receives the result on OK.
    CTextBoxAttrDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, const CTextBox* item,
                    TextBoxAttributes& data);

    // The field type code of the selected Field Format entry.
    int SelectedFieldFormat() const;
    // Selects the entry of that field type and applies its rules, as picking it does.
    void ChooseFieldFormat(int code);

private:
    bool OnOK() override;
    void OnIndividualBoxes();
    void OnFieldFormatChange();
    void OnCustomFormatChange();
    void OnTitleFont();
    void OnValueFont();
    void SelectDictionary(const std::string& wanted, const std::string& fallback);
    bool Individual() const;
    void Show(int id, const std::string& text);
    void EnableControl(int id, bool enable);

    const CFormsDoc& m_doc;
    const CTextBox* m_item;
    TextBoxAttributes& m_data;
    bool m_editing;
    bool m_metric;
    double m_totalHeight;
    LOGFONT m_titleFont;
    std::vector<int> m_formatCodes; // Field Format list position -> code
    std::vector<wxRadioButton*> m_engines;
    std::vector<wxRadioButton*> m_columnKind;
    wxBitmapComboBox* m_shape = nullptr;
};

// "Check Box Attributes": creates or edits a group of check boxes read as one
// field. Besides the attributes it keeps the labels in order (add, remove,
// replace, move up and down, no two alike in any letter case), lays them out
// (proposes Spacing and Line Spacing whenever the labels, their font or their
// position change) and picks the suggested values among them. Lengths show in
// centimetres in a metric form, and their limits follow the unit.
#pragma once

#include <string>
#include <vector>

#include "designer/dialogs/attribdialog.h"
#include "formmodel/checkbox.h"

class CFormsDoc;
class wxListBox;

class CCheckBoxAttributesDlg : public formdialogs::CAttribDialog {
public:
    enum Id {
        kLineWidth = 4701, kStartX = 4702, kStartY = 4703, kSpacing = 4705, kFieldName = 4708,
        kBorderWidth = 4710, kBorderColor = 4713, kBorderColors = 4714, kTitleFontName = 4715, kTitleFont = 4716,
        kTitle = 4717, kTitleColor = 4718, kTitleColors = 4719, kLabelFontName = 4720, kLabelFont = 4721,
        kLabels = 4722, kLabel = 4724, kTitleFontSize = 4725, kLabelFontSize = 4726, kLabelColor = 4728,
        kLabelColors = 4729, kSizeX = 4730, kSizeY = 4731, kAddLabel = 4733, kRemoveLabel = 4734,
        kReplaceLabel = 4735, kMoveUp = 4736, kMoveDown = 4737, kMultiple = 4738, kVertical = 4739,
        kLabelPosition = 4740, kSquare = 4742, kBoxesPerLine = 4743, kLineSpacing = 4744, kDbText = 4745,
        kDbMemo = 4746, kAllEngines = 5164, kPrimary = 5165, kSecondary = 5166, kTertiary = 5167,
        kSuggested = 5209, kSetValues = 5210, kClearValues = 5213,
    };

    // item: the check box being edited, or null for a new one.
    CCheckBoxAttributesDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, const CCheckBox* item,
                           CheckBoxAttributes& data);

    std::vector<std::string> Labels() const;
    // Recomputes Spacing and Line Spacing from the labels as they are measured.
    void ComputeLabelLayout();

private:
    bool OnOK() override;
    void OnAddLabel();
    void OnRemoveLabel();
    void OnReplaceLabel();
    void OnMove(bool up);
    void OnLabelSelected();
    void OnSetValues();
    void OnFont(bool label);
    void OnFontSize(bool label, const std::string& size);
    bool IsDuplicate(const std::string& label) const;
    // A label that may join the list: not empty, no ";" (the item keeps its labels joined by it),
    // not there in any letter case (else a message).
    bool IsNewLabel(const std::string& label) const;

    const CFormsDoc& m_doc;
    const CCheckBox* m_item;
    CheckBoxAttributes& m_data;
    bool m_metric;
    double m_totalHeight;
    LOGFONT m_titleFont, m_labelFont;
    wxListBox* m_list = nullptr;
    std::vector<wxRadioButton*> m_engines;
    std::vector<wxRadioButton*> m_columnKind;
};

// The dialogs through which the designer sets what concerns several items of
// a form: saving and picking named value sets, the training character names
// of a text box, the points of the fields, and the parts of the name under
// which page images of the form are saved. Lists travel as texts with ";"
// between the parts. Each dialog is filled when it is built.
#pragma once

#include <array>
#include <map>
#include <string>

#include <wx/dialog.h>

class CFormItem;
class CFormsDoc;
class wxComboBox;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

// "Save Default Value Set": in save mode a new set name or the expected
// values; in pick mode ("Select value set to load") one of the form's sets.
class CSaveValueSetDlg : public wxDialog {
public:
    static constexpr int kNameId = 1021;
    static constexpr int kSetsId = 1022;
    static constexpr int kNameLabelId = 1031;
    CSaveValueSetDlg(const CFormsDoc& doc, bool saveMode, wxWindow* parent);

    std::string m_chosenName; // after wxID_OK

private:
    void OnSelEndOkValueSet();
    void OnOK(wxCommandEvent& event);

    const CFormsDoc& m_doc;
    bool m_saveMode;
    wxComboBox* m_sets = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxStaticText* m_nameLabel = nullptr;
};

// "Set Character Name(s)": the caller fills and reads m_names.
class CSetCharNameDlg : public wxDialog {
public:
    static constexpr int kNamesId = 5222;
    CSetCharNameDlg(std::string names, wxWindow* parent);

    std::string m_names; // after wxID_OK

private:
    wxTextCtrl* m_edit = nullptr;
};

// "Set Form Item Points": the check boxes and the text boxes (not form-ID
// boxes, ungrouped or of the top-most group) with their points; Apply gives
// the selected fields the points typed, OK writes every listed field's points
// into the form. The total is only shown.
class CItemPointsDlg : public wxDialog {
public:
    static constexpr int kFieldsId = 1032;
    static constexpr int kItemPointsId = 1033;
    static constexpr int kTotalId = 1034;
    static constexpr int kApplyId = 1035;
    CItemPointsDlg(CFormsDoc& doc, wxWindow* parent);

    wxListBox* Fields() const noexcept { return m_fields; }
    void OnSelChangeFields();
    bool OnApply();

private:
    void OnOK(wxCommandEvent& event);
    void ShowTotal();
    bool ReadNumbers(int& points);

    CFormsDoc& m_doc;
    std::map<CFormItem*, int> m_points;
    wxListBox* m_fields = nullptr;
    wxTextCtrl* m_itemPoints = nullptr;
    wxTextCtrl* m_total = nullptr;
};

// "Set Image Auto Save Name": six parts, each "[Form Name]", "[Current Date
// Time]", "[None]" or the name of a field whose value goes into the name.
class CSetImageSaveName : public wxDialog {
public:
    // The combos of parts 1 to 6.
    static constexpr std::array<int, 6> kPartIds{1051, 1052, 1054, 1053, 1055, 1056};
    // parts: the six parts to show (missing ones empty).
    CSetImageSaveName(const CFormsDoc& doc, const std::array<std::string, 6>& parts, wxWindow* parent);

    std::array<std::string, 6> m_parts; // after wxID_OK

private:
    void OnOK(wxCommandEvent& event);

    std::array<wxComboBox*, 6> m_combos{};
};

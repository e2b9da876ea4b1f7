// "Form Attributes Dialog" and "Form Colors Dialog": the form-wide settings
// of a form. Both are filled from their values when built and hold the
// confirmed values after OK; they change no form themselves (the designer
// view applies them).
//
// Form Attributes shows lengths in inches or, with Metric Units checked, in
// centimetres, and converts them when the box is clicked (an entry that is
// no number stays as typed, for OK to refuse); the values keep inches. OK
// refuses, with the focus on the field: a value out of its limits, a width
// and height both over 8.5 in, a database name with other than letters,
// digits and blanks, a form ID or database name another form of the form
// folder has, and a smaller page count the user does not confirm deleting
// the items of the removed pages for.
#pragma once

#include <string>
#include <vector>

#include "designer/dialogs/attribdialog.h"
#include "designer/dialogs/formattributes.h"
#include "shell/commandids.h"

class CFormsDoc;

class CFormAttribDlg : public formdialogs::CAttribDialog {
public:
    enum Id {
        kTitle = 4801, kFormSize = 4802, kHeight = 4803, kWidth = 4804, kBorderWidth = 4805, kBorderColor = 4806,
        kBorderColors = 4807, kDatabaseName = 4808, kGridSize = 4809, kSnap = 4810, kPassword = 4811,
        kFormId = 4812, kPages = 4813, kShowGrid = 4814, kFormIdBorder = 4815, kFontName = 4816, kFont = 4817,
        kShowEvery = 4818, kLeft = 4819, kTop = 4820, kRight = 4821, kBottom = 4822, kMetric = 4823, kGuids = 1053,
    };
    CFormAttribDlg(wxWindow* parent, double ppi, CFormsDoc& doc, formdialogs::FormAttributes& values);

    // What the page-size list selecting that entry does.
    void OnPageSize();
    // What clicking Metric Units does (after its check changed).
    void OnMetric();

private:
    bool OnOK() override;
    void OnFont();
    // The grid sizes of the unit shown; the one shown picked, or typed in.
    void FillGridList(bool metric, const std::string& shown);
    bool Metric() const;

    CFormsDoc& m_doc;
    formdialogs::FormAttributes& m_values;
    LOGFONT m_font;
    bool m_shownMetric;
};

class CFormColorsDlg : public formdialogs::CAttribDialog {
public:
    enum Id { kDropout = 5141, kDropoutColors = 5142, kRegMark = 5143, kRegMarkColors = 5144, kDefault = cmd::WxCommandId(36973) };
    // The colour that means the form has no dropout colour.
    static constexpr COLORREF kNoDropout = 0xFFFFCD;
    CFormColorsDlg(wxWindow* parent, COLORREF dropout, COLORREF regMark);

    COLORREF m_dropout, m_regMark; // after OK

private:
    bool OnOK() override;
    CColorSwatch* m_dropoutSwatch = nullptr;
    CColorSwatch* m_regMarkSwatch = nullptr;
};

// "Change Processing Engine Settings For All Fields": the engine mask, the
// two character-set options and the value font face for many fields at once.
// It starts from the program's settings; the caller may preload it from a field.
class CChangeFormEngine : public formdialogs::CAttribDialog {
public:
    enum Id { kAllEngines = 5168, kPrimary = 5169, kSecondary = 5170, kTertiary = 5171, kFontName = 5218,
              kFont = 5217, kExtended = 5223, kStandardFonts = 5224 };
    CChangeFormEngine(wxWindow* parent, double ppi);
    // Shows these values (a field's) in place of the settings'.
    void Preload(int engineMask, bool extended, bool standardFonts, const std::string& faceName);

    int m_engineMask = 7;
    bool m_extended = false, m_standardFonts = false;
    std::string m_faceName = "Quillet";

private:
    bool OnOK() override;
    void Show();
    std::vector<wxRadioButton*> m_radios;
};

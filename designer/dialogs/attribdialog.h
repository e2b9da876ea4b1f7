// What the form and item dialogs of the designer share: the layout of
// labelled controls with their ids, colour swatches with their "Colors"
// buttons, radio groups, the OK that checks before it closes, the font
// dialog, and lengths shown in inches or centimetres (a length left as the
// dialog showed it keeps its inches exactly).
//
// A dialog is filled from its values when it is built; OK runs its check and
// store step (OnOK) and ends the dialog with wxID_OK only when that passes,
// so a refused value keeps it open with nothing stored. Cancel stores nothing.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "platform/win32types.h"
class CFormsDoc;
#include "shell/colorswatch.h"
#include "shell/dataexchange.h"

namespace formdialogs {

// Inches to centimetres and back, as the dialogs convert them.
constexpr double kToCm = 2.54;
constexpr double kToInch = 0.39370078740157477;

// "%f" with the trailing zeros removed: 8.5 gives "8.5", 11 gives "11.".
std::string FormatTrimmed(double value);

// A number as the item dialogs show it: at most 15 significant digits
// (1.5 gives "1.5", 1 gives "1", 0.25 x 2.54 gives "0.635").
std::string FormatNumber(double value);
// A length in inches shown in the form's unit, and a shown length back in inches.
inline double Shown(double inches, bool metric) noexcept { return metric ? inches * kToCm : inches; }
inline double Stored(double shown, bool metric) noexcept { return metric ? shown * kToInch : shown; }

// The LOGFONT height of a font of that many points on a device of ppi pixels
// per inch: -(points x ppi / 72), rounded as MulDiv rounds.
LONG FontHeightForPoints(int points, double ppi);
// Whole points of a LOGFONT height on such a device.
int PointsForFontHeight(LONG height, double ppi);

// The font dialog for screen fonts with effects, starting from font (its
// face, weight, italic, underline, strike-out) at points and color. On OK
// font takes the chosen font with the height of the chosen size on a device
// of ppi, points the chosen size and color the chosen colour.
bool ChooseFont(wxWindow* parent, LOGFONT& font, int& points, COLORREF& color, double ppi);

// Radio index and engine mask: 0 all engines (7), 1 primary (1), 2 secondary
// (2), 3 tertiary (4). Any other mask gives radio 0.
int EngineRadioFor(int mask) noexcept;
int EngineMaskFor(int radio) noexcept;

class CAttribDialog : public wxDialog {
public:
    // The pixels per inch of the screen the view is on (font heights).
    double ScreenPPI() const noexcept { return m_ppi; }

protected:
    CAttribDialog(wxWindow* parent, const wxString& title, double screenPPI);

    // Checks and stores the controls; false keeps the dialog open.
    virtual bool OnOK() = 0;

    // Controls in a two-column grid (label, control).
    wxFlexGridSizer* Grid(int columns = 2);
    wxTextCtrl* Edit(wxSizer* sizer, std::string_view label, int id, std::string_view text = {},
                     long style = 0);
    wxComboBox* Combo(wxSizer* sizer, std::string_view label, int id, const std::vector<std::string>& entries,
                      bool editable, std::string_view text = {});
    wxCheckBox* Check(wxSizer* sizer, std::string_view label, int id, bool checked);
    // A swatch with its button; the button chooses the swatch's colour.
    CColorSwatch* Swatch(wxSizer* sizer, std::string_view label, int swatchId, int buttonId,
                         std::string_view buttonText, COLORREF color);
    // A group of radio buttons with consecutive or given ids, the first starting the group.
    std::vector<wxRadioButton*> Radios(wxSizer* sizer, std::string_view title, std::initializer_list<int> ids,
                                       std::initializer_list<const char*> labels, int selected);
    static int RadioIndex(const std::vector<wxRadioButton*>& radios);
    // "Processing Engine": the four engine radios with those ids, the one of mask selected.
    std::vector<wxRadioButton*> EngineRadios(wxSizer* sizer, std::initializer_list<int> ids, int mask);
    // The dialog's sizer with OK and Cancel below the body.
    void Finish(wxSizer* body);

    wxWindow* Control(int id) const { return FindWindow(id); }

    // Length controls (id, inches) as they show now, in centimetres when
    // metric. StoredLength gives such a control's inches back on OK while its
    // text is still the one noted in the unit shown, since a number read back
    // from its text may fall a hair short of the inches it came from; any
    // other text is the number shown in the form's unit. KeptInches are the
    // inches of a control still showing its noted text in that unit: a dialog
    // that switches the unit shows them anew and notes them again.
    void KeepLengths(bool metric, std::initializer_list<std::pair<int, double>> lengths);
    double StoredLength(int id, double shown, bool metric) const;
    std::optional<double> KeptInches(int id, bool metric) const;

    double m_ppi;

private:
    void OnOkButton(wxCommandEvent& event);

    struct KeptLength {
        std::string text;
        double inches;
        bool metric;
    };
    std::map<int, KeptLength> m_keptLengths;
};

// The height of all the form's pages with the gaps between them, in inches.
double FormTotalHeight(const CFormsDoc& doc);

// Whole numbers "0" to "50" in steps of 5, and the other lists the dialogs share.
std::vector<std::string> WidthList(int from = 0);
std::vector<std::string> FontSizeList();
// "0.15" to "0.5" in steps of 0.025, or the same in centimetres.
std::vector<std::string> CellSizeList(bool metric);
// A size string shown in the form's unit: value x 2.54 with six decimals and
// trailing zeros removed in a metric form.
std::string ShownSize(const std::string& inches, bool metric);

} // namespace formdialogs

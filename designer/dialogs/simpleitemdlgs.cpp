/*
 * Builds the attribute dialogs of the simpler form items on the CAttribDialog helpers (Grid, Edit,
 * Combo, Swatch, Check, Radios). Each constructor fills its controls from a caller-owned data
 * struct held by reference, with lengths turned into shown units, and hands those lengths to
 * KeepLengths. Each OnOK reads every field through one DataExchange and returns false on any
 * failure before touching the struct. Otherwise it writes the values back, converting lengths with
 * StoredLength under the same control ids. Font buttons change only a local LOGFONT copy, which
 * reaches the struct on OK.
 */
#include "designer/dialogs/simpleitemdlgs.h"

#include <filesystem>
#include <system_error>

#include <wx/button.h>
#include <wx/filedlg.h>

#include "common/programfolder.h"
#include "common/strings.h"
#include "database/validation.h"
#include "formmodel/formsdoc.h"
#include "platform/numtext.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/imagefiledialog.h"

using namespace formdialogs;

namespace {

std::string ShownLength(double inches, bool metric)
{
    // Inches become the shown unit before formatting, so a metric form's edits start in
    // centimetres.
    return FormatNumber(Shown(inches, metric));
}

// CR LF between the lines of a text item; a newline in the edit.
std::string ToEditLines(const std::string& text)
{
    return ReplaceAll(text, "\r\n", "\n");
}

std::string FromEditLines(const std::string& text)
{
    // Normalising to LF first keeps an existing CR LF from doubling: "a\r\nb\nc" becomes "a\nb\nc"
    // and then "a\r\nb\r\nc".
    return ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\n", "\r\n");
}

bool IsExistingFile(const std::string& path)
{
    std::error_code ec;
    // The error_code overload reports a missing or unreadable path as false instead of throwing,
    // and an empty path never reaches the filesystem.
    return !path.empty() && std::filesystem::is_regular_file(PathFromText(path), ec);
}

} // namespace

// ---- text -------------------------------------------------------------------

CTextAttrDlg::CTextAttrDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, TextDialogData& data)
    : CAttribDialog(parent, "Text Attributes Dialog", ppi),
      m_data(data),
      m_font(data.font),
      m_metric(doc.m_metricUnits == 1),
      m_totalHeight(FormTotalHeight(doc))
{
    // The grid comes first, then the two alignment radio groups stack below it.
    auto* body = new wxBoxSizer(wxVERTICAL);
    wxFlexGridSizer* grid = Grid();
    Edit(grid, "Text", kText, ToEditLines(data.text), wxTE_MULTILINE);
    Edit(grid, "Starting X", kStartX, ShownLength(data.x, m_metric));
    Edit(grid, "Starting Y", kStartY, ShownLength(data.y, m_metric));
    Edit(grid, "Font", kFontName, data.font.lfFaceName, wxTE_READONLY);
    grid->AddSpacer(0);
    grid->Add(new wxButton(this, kFont, "&Font"));
    Combo(grid, "Font Size", kFontSize, FontSizeList(), true, data.pointSize);
    Swatch(grid, "Color", kColor, kColors, "C&olors", data.color);
    body->Add(grid, 0, wxEXPAND);
    m_horizontal = Radios(body, "Horizontal Alignment", {kLeft, kCenter, kRight}, {"Left", "Center", "Right"},
                          data.horizontal);
    m_vertical = Radios(body, "Verticle Alignment", {kTop, kVCenter, kBottom}, {"Top", "Center", "Bottom"},
                        data.vertical);
    Finish(body);
    // Pairs with the StoredLength calls in OnOK, which name the same ids.
    KeepLengths(m_metric, {{kStartX, data.x}, {kStartY, data.y}});
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFont(); }, kFont);
}

void CTextAttrDlg::OnFont()
{
    // Starts the font chooser at the size typed in the combo, or 12 if that text isn't a whole
    // number. ChooseFont updates font, points and color through its arguments; on cancel nothing
    // in the dialog changes.
    int points = static_cast<int>(ParseInt(ControlText(Control(kFontSize))).value_or(12));
    COLORREF color = static_cast<CColorSwatch*>(Control(kColor))->Color();
    if (!ChooseFont(this, m_font, points, color, m_ppi))
        return;
    static_cast<CColorSwatch*>(Control(kColor))->SetColor(color);
    SetControlText(Control(kFontSize), std::to_string(points));
    SetControlText(Control(kFontName), m_font.lfFaceName);
}

bool CTextAttrDlg::OnOK()
{
    DataExchange dx;
    // The text is turned into CR LF form before DDV_MinChars, so an empty edit fails the check.
    const std::string text = FromEditLines(dx.Text(Control(kText)));
    dx.Check(Control(kText), DDV_MinChars(text, 1));
    const double x = dx.Double(Control(kStartX), 0.25, 14);
    // Y is capped by the form's total height rather than the 14 used for X.
    const double y = dx.Double(Control(kStartY), 0.25, m_totalHeight);
    // The size is kept as typed, up to three characters.
    const std::string size = dx.Text(Control(kFontSize), 3);
    if (dx.Failed())
        return false;
    m_data.text = text;
    m_data.x = StoredLength(kStartX, x, m_metric);
    m_data.y = StoredLength(kStartY, y, m_metric);
    m_data.pointSize = size;
    m_data.color = static_cast<CColorSwatch*>(Control(kColor))->Color();
    m_data.horizontal = RadioIndex(m_horizontal);
    m_data.vertical = RadioIndex(m_vertical);
    m_data.font = m_font;
    // The font height is recomputed only when the size parses as 1 to 9999; e.g. "10" gives
    // FontHeightForPoints(10, m_ppi). Other text leaves the height from the font chooser or the
    // original font.
    if (const std::optional<long long> points = ParseInt(size); points && *points > 0 && *points < 10000)
        m_data.font.lfHeight = FontHeightForPoints(static_cast<int>(*points), m_ppi);
    return true;
}

// ---- line -------------------------------------------------------------------

CLineAttributesDlg::CLineAttributesDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, LineDialogData& data)
    : CAttribDialog(parent, "Line Attributes Dialog", ppi),
      m_data(data),
      m_metric(doc.m_metricUnits == 1),
      m_totalHeight(FormTotalHeight(doc))
{
    wxFlexGridSizer* grid = Grid();
    Edit(grid, "Starting X", kStartX, ShownLength(data.x, m_metric));
    Edit(grid, "Starting Y", kStartY, ShownLength(data.y, m_metric));
    Edit(grid, "Length", kLength, ShownLength(data.length, m_metric));
    // The pen width is shown as text in an editable combo and read back in OnOK as an int from 1
    // to 100.
    Combo(grid, "Width", kWidth, WidthList(), true, std::to_string(data.penWidth));
    Swatch(grid, "Color", kColor, kColors, "&Colors", data.color);
    grid->AddSpacer(0);
    // The stored flag is a Windows BOOL, so any nonzero value ticks the box.
    Check(grid, "Vertical", kVertical, data.vertical != FALSE);
    Finish(grid);
    KeepLengths(m_metric, {{kStartX, data.x}, {kStartY, data.y}, {kLength, data.length}});
}

bool CLineAttributesDlg::OnOK()
{
    DataExchange dx;
    // Length is capped at 11, unlike the 14 used for X and the total height used for Y.
    const double x = dx.Double(Control(kStartX), 0, 14);
    const double y = dx.Double(Control(kStartY), 0, m_totalHeight);
    const int width = dx.Int(Control(kWidth), 1, 100);
    const double length = dx.Double(Control(kLength), 0, 11);
    if (dx.Failed())
        return false;
    m_data.x = StoredLength(kStartX, x, m_metric);
    m_data.y = StoredLength(kStartY, y, m_metric);
    m_data.length = StoredLength(kLength, length, m_metric);
    m_data.penWidth = width;
    m_data.color = static_cast<CColorSwatch*>(Control(kColor))->Color();
    // The check box's bool goes back into the struct's flag.
    m_data.vertical = static_cast<wxCheckBox*>(Control(kVertical))->GetValue();
    return true;
}

// ---- box --------------------------------------------------------------------

CBoxAttributeDlg::CBoxAttributeDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, BoxDialogData& data)
    : CAttribDialog(parent, "Box Attribute Dialog", ppi),
      m_data(data),
      m_metric(doc.m_metricUnits == 1),
      m_totalHeight(FormTotalHeight(doc))
{
    wxFlexGridSizer* grid = Grid();
    Edit(grid, "Starting X", kStartX, ShownLength(data.x, m_metric));
    Edit(grid, "Starting Y", kStartY, ShownLength(data.y, m_metric));
    Edit(grid, "Width", kWidth, ShownLength(data.width, m_metric));
    Edit(grid, "Height", kHeight, ShownLength(data.height, m_metric));
    Combo(grid, "Outline Width", kOutlineWidth, WidthList(), true, std::to_string(data.penWidth));
    Swatch(grid, "Outline Color", kOutlineColor, kOutlineColors, "&Colors", data.color);
    grid->AddSpacer(0);
    // The fill colour swatch stays live even when Fill Box is unticked.
    Check(grid, "Fill Box", kFill, data.fill != FALSE);
    Swatch(grid, "Fill Color", kFillColor, kFillColors, "&Colors", data.fillColor);
    Finish(grid);
    KeepLengths(m_metric, {{kStartX, data.x}, {kStartY, data.y}, {kWidth, data.width}, {kHeight, data.height}});
}

bool CBoxAttributeDlg::OnOK()
{
    DataExchange dx;
    const double x = dx.Double(Control(kStartX), 0, 14);
    const double y = dx.Double(Control(kStartY), 0, m_totalHeight);
    const double w = dx.Double(Control(kWidth), 0, 14);
    const double h = dx.Double(Control(kHeight), 0, 14);
    // The outline allows widths up to 255, above the line dialog's 100.
    const int outline = dx.Int(Control(kOutlineWidth), 1, 255);
    if (dx.Failed())
        return false;
    m_data.x = StoredLength(kStartX, x, m_metric);
    m_data.y = StoredLength(kStartY, y, m_metric);
    m_data.width = StoredLength(kWidth, w, m_metric);
    m_data.height = StoredLength(kHeight, h, m_metric);
    m_data.penWidth = outline;
    m_data.color = static_cast<CColorSwatch*>(Control(kOutlineColor))->Color();
    m_data.fill = static_cast<wxCheckBox*>(Control(kFill))->GetValue();
    m_data.fillColor = static_cast<CColorSwatch*>(Control(kFillColor))->Color();
    return true;
}

// ---- bitmap -------------------------------------------------------------------

CBitmapElementDlg::CBitmapElementDlg(wxWindow* parent, double ppi, const CFormsDoc& doc, BitmapAttributes& data,
                                     bool editing)
    : CAttribDialog(parent, "Bitmap Element", ppi),
      m_data(data),
      m_metric(doc.m_metricUnits == 1),
      m_editing(editing),
      m_totalHeight(FormTotalHeight(doc))
{
    wxFlexGridSizer* grid = Grid();
    // The path is shown as it was given, with no unit conversion.
    Edit(grid, "Bitmap Filename", kFileName, data.path);
    grid->AddSpacer(0);
    grid->Add(new wxButton(this, kBrowse, "Browse"));
    Edit(grid, "Starting X", kStartX, ShownLength(data.x, m_metric));
    Edit(grid, "Starting Y", kStartY, ShownLength(data.y, m_metric));
    Edit(grid, "Width", kWidth, ShownLength(data.width, m_metric));
    Edit(grid, "Height", kHeight, ShownLength(data.height, m_metric));
    Finish(grid);
    KeepLengths(m_metric, {{kStartX, data.x}, {kStartY, data.y}, {kWidth, data.width}, {kHeight, data.height}});
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); }, kBrowse);
}

// Shared by OnBrowse and OnOK so both apply the same bounds: position from 0.25, size from 0, Y
// capped by the form height. Failures are recorded in the caller's dx.
bool CBitmapElementDlg::ReadNumbers(DataExchange& dx, double& x, double& y, double& w, double& h)
{
    x = dx.Double(Control(kStartX), 0.25, 14);
    y = dx.Double(Control(kStartY), 0.25, m_totalHeight);
    w = dx.Double(Control(kWidth), 0, 14);
    h = dx.Double(Control(kHeight), 0, 14);
    return !dx.Failed();
}

void CBitmapElementDlg::OnBrowse()
{
    DataExchange dx;
    double x = 0, y = 0, w = 0, h = 0;
    // Browsing does nothing while any number is invalid.
    if (!ReadNumbers(dx, x, y, w, h))
        return;
    const std::string current = ControlText(Control(kFileName));
    const std::filesystem::path path = PathFromText(current);
    // The dialog opens in the folder, and on the file name, of the text already in the edit.
    wxFileDialog dialog(this, "Open", ToWx(TextFromPath(path.parent_path())), ToWx(TextFromPath(path.filename())),
                        ToWx(AnyCaseWildcard("Bitmap File (*.bmp)|*.bmp")), wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string chosen = FromWx(dialog.GetPath());
    // Only a .bmp file is taken; any other choice leaves the name as it was.
    const std::string extension = TextFromPath(PathFromText(chosen).extension());
    if (extension.size() == 4 && Cp1252EqualNoCase(extension, ".bmp"))
        SetControlText(Control(kFileName), chosen);
}

bool CBitmapElementDlg::OnOK()
{
    std::string path = ControlText(Control(kFileName));
    // The file check runs before the numbers, so a bad path is reported first. A new bitmap needs
    // a real file, and focus returns to the name edit. An edited one accepts an empty path.
    if (!IsExistingFile(path)) {
        if (!m_editing) {
            ShowMessage("Invalid file name, please enter a valid full file path!", MB_OK | MB_ICONEXCLAMATION);
            Control(kFileName)->SetFocus();
            return false;
        }
        // The bitmap keeps its picture.
        path.clear();
    }
    DataExchange dx;
    double x = 0, y = 0, w = 0, h = 0;
    if (!ReadNumbers(dx, x, y, w, h))
        return false;
    m_data.path = path;
    m_data.x = StoredLength(kStartX, x, m_metric);
    m_data.y = StoredLength(kStartY, y, m_metric);
    m_data.width = StoredLength(kWidth, w, m_metric);
    m_data.height = StoredLength(kHeight, h, m_metric);
    return true;
}

// ---- image box and barcode box ------------------------------------------------

CImageBoxAttributeDlg::CImageBoxAttributeDlg(wxWindow* parent, double ppi, const CFormsDoc& doc,
                                             const CFormItem* item, CaptureDialogData& data, Kind kind)
    : CAttribDialog(parent, kind == Kind::BarCode ? "BarCode Box Attribute Dialog" : "Image Box Attribute Dialog",
                    ppi),
      m_doc(doc),
      m_item(item),
      m_data(data),
      m_font(data.titleFont),
      m_offset(kind == Kind::BarCode ? kBarCodeOffset : 0),
      m_metric(doc.m_metricUnits == 1),
      m_totalHeight(FormTotalHeight(doc))
{
    wxFlexGridSizer* grid = Grid(4);
    // Every id passes through Id, so kStartX is 5011 in an image box and 5031 in a barcode box.
    Edit(grid, "Field Name", Id(kFieldName), data.name);
    Edit(grid, "Title", Id(kTitle), data.title);
    Edit(grid, "Font", Id(kFontName), data.titleFont.lfFaceName, wxTE_READONLY);
    grid->AddSpacer(0);
    grid->Add(new wxButton(this, Id(kFont), "&Font"));
    Combo(grid, "Font Size", Id(kFontSize), FontSizeList(), true, data.titlePointSize);
    Swatch(grid, "Title Color", Id(kTitleColor), Id(kTitleColors), "C&olors", data.titleColor);
    Combo(grid, "Border Width", Id(kBorderWidth), WidthList(), true, data.borderWidth);
    Swatch(grid, "Border Color", Id(kBorderColor), Id(kBorderColors), "&Colors", data.borderColor);
    Edit(grid, "Starting X", Id(kStartX), FormatNumber(Shown(data.x, m_metric)));
    Edit(grid, "Starting Y", Id(kStartY), FormatNumber(Shown(data.y, m_metric)));
    Edit(grid, "Width", Id(kWidth), FormatNumber(Shown(data.width, m_metric)));
    Edit(grid, "Height", Id(kHeight), FormatNumber(Shown(data.height, m_metric)));
    Combo(grid, "Box Width", Id(kBoxWidth), WidthList(), true, std::to_string(data.penWidth));
    Swatch(grid, "Box Color", Id(kBoxColor), Id(kBoxColors), "&Colors", data.color);
    Finish(grid);
    // The length ids are offset too, so they match the StoredLength calls in OnOK.
    KeepLengths(m_metric, {{Id(kStartX), data.x}, {Id(kStartY), data.y}, {Id(kWidth), data.width},
                           {Id(kHeight), data.height}});
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFont(); }, Id(kFont));
    // A size picked from the list sets the title font's height.
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        // Text that isn't a whole number leaves the title font's height unchanged. Typing alone
        // doesn't reach this handler; only a choice from the list does.
        if (const std::optional<long long> p = ParseInt(FromWx(e.GetString())))
            m_font.lfHeight = FontHeightForPoints(static_cast<int>(*p), m_ppi);
    }, Id(kFontSize));
}

void CImageBoxAttributeDlg::OnFont()
{
    int points = static_cast<int>(ParseInt(ControlText(Control(Id(kFontSize)))).value_or(12));
    auto* swatch = static_cast<CColorSwatch*>(Control(Id(kTitleColor)));
    COLORREF color = swatch->Color();
    if (!ChooseFont(this, m_font, points, color, m_ppi))
        return;
    swatch->SetColor(color);
    SetControlText(Control(Id(kFontSize)), std::to_string(points));
    SetControlText(Control(Id(kFontName)), m_font.lfFaceName);
}

bool CImageBoxAttributeDlg::OnOK()
{
    DataExchange dx;
    // The field name is limited to 56 characters; the title has no limit.
    const std::string name = dx.Text(Control(Id(kFieldName)), 56);
    const std::string border = dx.Text(Control(Id(kBorderWidth)), 3);
    const std::string title = dx.Text(Control(Id(kTitle)));
    const std::string size = dx.Text(Control(Id(kFontSize)), 3);
    // The title size is checked with DDV_IntRangeOrNone against 6 to 24.
    dx.Check(Control(Id(kFontSize)), DDV_IntRangeOrNone(size, 6, 24));
    const double x = dx.Double(Control(Id(kStartX)), 0, 14);
    const double y = dx.Double(Control(Id(kStartY)), 0, m_totalHeight);
    const double w = dx.Double(Control(Id(kWidth)), 0, 14);
    const double h = dx.Double(Control(Id(kHeight)), 0, 14);
    const int boxWidth = dx.Int(Control(Id(kBoxWidth)), 1, 255);
    if (dx.Failed())
        return false;
    // The name is checked against the document only after every field has passed. m_item, null for
    // a new box, is passed along. A rejected name puts focus on its edit and keeps the dialog
    // open.
    if (!m_doc.CheckItemName(m_item, name, TRUE)) {
        Control(Id(kFieldName))->SetFocus();
        return false;
    }
    m_data.name = name;
    // The border width is stored as the typed text.
    m_data.borderWidth = border;
    m_data.borderColor = static_cast<CColorSwatch*>(Control(Id(kBorderColor)))->Color();
    m_data.title = title;
    m_data.titlePointSize = size;
    m_data.titleFont = m_font;
    m_data.titleColor = static_cast<CColorSwatch*>(Control(Id(kTitleColor)))->Color();
    m_data.x = StoredLength(Id(kStartX), x, m_metric);
    m_data.y = StoredLength(Id(kStartY), y, m_metric);
    m_data.width = StoredLength(Id(kWidth), w, m_metric);
    m_data.height = StoredLength(Id(kHeight), h, m_metric);
    m_data.penWidth = boxWidth;
    m_data.color = static_cast<CColorSwatch*>(Control(Id(kBoxColor)))->Color();
    return true;
}

// ---- registration mark ----------------------------------------------------------

CAddRegMarkDlg::CAddRegMarkDlg(wxWindow* parent, const CFormsDoc& doc, const CFormItem* item,
                               RegMarkDialogData& data)
    : CAttribDialog(parent, "Add New Registration Mark", 96),
      m_doc(doc),
      m_item(item),
      m_data(data),
      m_totalHeight(FormTotalHeight(doc))
{
    wxFlexGridSizer* grid = Grid();
    Edit(grid, "Item ID", kItemId, data.name);
    // Centre and radii are shown as stored, without Shown, so this dialog works in inches whatever
    // the form's units.
    Edit(grid, "Center X", kCenterX, FormatNumber(data.x));
    Edit(grid, "Center Y", kCenterY, FormatNumber(data.y));
    Edit(grid, "Radius1", kRadius1, FormatNumber(data.radius1));
    Edit(grid, "Radius2", kRadius2, FormatNumber(data.radius2));
    Edit(grid, "Radius3", kRadius3, FormatNumber(data.radius3));
    Edit(grid, "Line Width", kLineWidth, std::to_string(data.lineWidth));
    Edit(grid, "Red", kRed, std::to_string(data.red));
    Edit(grid, "Green", kGreen, std::to_string(data.green));
    Edit(grid, "Blue", kBlue, std::to_string(data.blue));
    Finish(grid);
}

bool CAddRegMarkDlg::OnOK()
{
    DataExchange dx;
    const std::string name = dx.Text(Control(kItemId), 128);
    const double x = dx.Double(Control(kCenterX), 0, 14);
    const double y = dx.Double(Control(kCenterY), 0, m_totalHeight);
    // Each radius must lie between 0 and 1.
    const double r1 = dx.Double(Control(kRadius1), 0, 1.0);
    const double r2 = dx.Double(Control(kRadius2), 0, 1.0);
    const double r3 = dx.Double(Control(kRadius3), 0, 1.0);
    const int width = dx.Int(Control(kLineWidth), 1, 100);
    // Colour components must each lie in 0 to 255; the line width is 1 to 100.
    const int red = dx.Int(Control(kRed), 0, 255);
    const int green = dx.Int(Control(kGreen), 0, 255);
    const int blue = dx.Int(Control(kBlue), 0, 255);
    if (dx.Failed())
        return false;
    if (!m_doc.CheckItemName(m_item, name, TRUE)) {
        Control(kItemId)->SetFocus();
        return false;
    }
    m_data.name = name;
    // Stored straight back, with no StoredLength conversion, matching the unconverted display.
    m_data.x = x;
    m_data.y = y;
    m_data.radius1 = r1;
    m_data.radius2 = r2;
    m_data.radius3 = r3;
    m_data.lineWidth = width;
    m_data.red = red;
    m_data.green = green;
    m_data.blue = blue;
    return true;
}

// The document side of registration marks, form titles and form-ID fields,
// the placement check every move passes, and the form IDs checked against
// the form catalogue.
#include <algorithm>
#include <cstdio>
#include <set>

#include "formmodel/formsdoc.h"
#include "formmodel/itemeditor.h"
#include "platform/services/messagebox.h"
#include "common/programfolder.h"
#include "common/strings.h"

namespace {

// Appends n in decimal to stem, so Numbered("TopLeft", 2) gives "TopLeft2". The per-page names of
// marks, titles and form-ID boxes are all built here, and the FindItem lookups below depend on
// this exact spelling.
std::string Numbered(const char* stem, int n)
{
    return stem + std::to_string(n);
}

// Normalises both rectangles before intersecting them, so a rectangle stored with left greater
// than right, or top greater than bottom, still overlaps what it covers. An empty intersection
// means no overlap.
bool Overlap(const RECT& a, const RECT& b)
{
    return !IntersectRect(NormalizeRect(a), NormalizeRect(b)).IsEmpty();
}

// Folds only the ASCII letters A to Z, whatever the locale; every other byte, including those of
// multibyte characters, passes through unchanged. CheckFormIdUnique compares form titles with it.
std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

// ---- registration marks ---------------------------------------------------

bool CFormsDoc::EditRegMark(CRegMark* item)
{
    // A null item means a new mark is wanted. Without an editor nothing can be asked, so the call
    // returns false and the document is unchanged.
    if (!m_editor)
        return false;
    RegMarkDialogData d;
    if (item) {
        d.name = item->m_name;
        d.lineWidth = item->m_penWidth;
        d.radius1 = item->m_radius1;
        d.radius2 = item->m_radius2;
        d.radius3 = item->m_radius3;
        d.red = GetRValue(item->m_color);
        d.green = GetGValue(item->m_color);
        d.blue = GetBValue(item->m_color);
        d.x = item->m_x;
        d.y = item->m_y;
    } else {
        // A new mark starts at the view centre, converted from form units to inches: a centre of
        // (4250, 5500) at 1000 units per inch gives (4.25, 5.5).
        const POINT c = ViewCentre();
        d.x = static_cast<double>(c.x) / m_unitsPerInch;
        d.y = static_cast<double>(c.y) / m_unitsPerInch;
    }
    // A cancelled dialog leaves the document untouched.
    if (!m_editor->EditRegMark(*this, d))
        return false;
    // Snaps each coordinate to the nearest multiple of the grid size in inches: with a grid of
    // 0.25, x = 1.3 gives RoundToInt(5.2) = 5, and so 1.25. A grid of zero or less would divide by
    // zero, so snapping is skipped then.
    if (m_snapToGrid && m_gridSize > 0) {
        d.x = RoundToInt(d.x / m_gridSize) * m_gridSize;
        d.y = RoundToInt(d.y / m_gridSize) * m_gridSize;
    }
    // The pen style is always PS_INSIDEFRAME, whatever the dialog returned.
    const RegMarkAttributes a{.name = d.name,
                              .penWidth = d.lineWidth,
                              .penStyle = PS_INSIDEFRAME,
                              .color = RGB(d.red, d.green, d.blue),
                              .x = d.x,
                              .y = d.y,
                              .radius1 = d.radius1,
                              .radius2 = d.radius2,
                              .radius3 = d.radius3};
    // An existing mark is changed inside ApplyEdit. A new one is added and then passed to
    // CommitNewItem.
    if (item) {
        return ApplyEdit(*item, [&] {
            item->Set(this, a);
            return true;
        });
    }
    return CommitNewItem(AddRegMark(a));
}

// Adds three marks per page, TopLeftN, TopRightN and BottomLeftN; there is no bottom-right mark.
// GetRegMarkSpan and ValidateItemRect look the marks up by these names. Existing marks are not
// removed here, which is why PrepareBlankForm calls RemoveRegMarks first.
void CFormsDoc::CreateRegMarks()
{
    const double u = m_unitsPerInch;
    for (int p = 1; p <= m_pageCount; ++p) {
        // The centres lie 0.125 in inside the margins.
        const double top = PageTop(p);
        // Worked example with 8500 units at 1000 per inch and side margins of 0.25: left = 0.375
        // and right = 8.5 - 0.375 = 8.125. The vertical centres add the page's top to the margins,
        // all in inches.
        const double left = m_leftMargin + 0.125, right = m_width / u - (m_rightMargin + 0.125);
        const double upper = top + m_topMargin + 0.125, lower = top + m_height / u - (m_bottomMargin + 0.125);
        AddRegMark({.name = Numbered("TopLeft", p), .color = m_regMarkColor, .x = left, .y = upper});
        AddRegMark({.name = Numbered("TopRight", p), .color = m_regMarkColor, .x = right, .y = upper});
        AddRegMark({.name = Numbered("BottomLeft", p), .color = m_regMarkColor, .x = left, .y = lower});
    }
}

// Collects the marks first and deletes them afterwards, so the loop never walks m_items while it
// shrinks. IndexOf skips any pointer that an earlier deletion has already taken out of the list.
void CFormsDoc::RemoveRegMarks()
{
    std::vector<CFormItem*> marks;
    for (const auto& item : m_items)
        if (dynamic_cast<CRegMark*>(item.get()))
            marks.push_back(item.get());
    for (CFormItem* m : marks)
        if (IndexOf(m) >= 0)
            DeleteItemOrGroup(nullptr, m);
}

// m_regMarkColor is not changed here, and CreateRegMarks takes its colour from that field.
void CFormsDoc::SetRegMarkColor(COLORREF color)
{
    for (const auto& item : m_items)
        if (dynamic_cast<CRegMark*>(item.get()))
            item->SetColor(color);
}

// Measures only from the marks of page 1: dx runs from TopLeft1 to TopRight1 and dy from TopLeft1
// to BottomLeft1, in inches. With the 8.5 by 11 example above and 0.25 margins all round, dx =
// 7.75 and dy = 10.25. If any of the three is missing or is not a registration mark, the call
// returns FALSE and the outputs are left untouched.
BOOL CFormsDoc::GetRegMarkSpan(double* dx, double* dy) const
{
    const auto* tl = dynamic_cast<const CRegMark*>(FindItem("TopLeft1"));
    const auto* tr = dynamic_cast<const CRegMark*>(FindItem("TopRight1"));
    const auto* bl = dynamic_cast<const CRegMark*>(FindItem("BottomLeft1"));
    if (!tl || !tr || !bl)
        return FALSE;
    *dx = tr->m_x - tl->m_x;
    *dy = bl->m_y - tl->m_y;
    return TRUE;
}

// The outputs are zeroed first, so they are defined even when the call returns FALSE. Only
// registration marks are matched, with an exact, case-sensitive name, and the first match in list
// order wins.
BOOL CFormsDoc::GetRegMarkPos(std::string_view name, double* x, double* y) const
{
    *x = 0;
    *y = 0;
    for (const auto& item : m_items)
        if (auto* mark = dynamic_cast<const CRegMark*>(item.get()); mark && mark->m_name == name) {
            *x = mark->m_x;
            *y = mark->m_y;
            return TRUE;
        }
    return FALSE;
}

// ---- titles ---------------------------------------------------------------

void CFormsDoc::AddFormTitle(const std::string& title, int page)
{
    // The title is named FormTitleN and sits at half the form's width, 0.25 in below the top
    // margin of its page.
    const LOGFONT font = TitleTextFont();
    // Centred horizontally and vertically on its point.
    CText* text = AddText({.name = Numbered("FormTitle", page),
                           .text = title,
                           .x = (m_width / static_cast<double>(m_unitsPerInch)) * 0.5,
                           .y = PageTop(page) + m_topMargin + 0.25,
                           .alignment = 30,
                           .pointSize = 16,
                           .color = 0,
                           .font = font});
    text->m_recalc = TRUE;
}

// Removes only text items named "FormNameText" or whose names begin with "FormTitle", which covers
// every FormTitleN. The collect-then-delete pattern is the same as in RemoveRegMarks.
void CFormsDoc::RemoveFormNameText()
{
    std::vector<CFormItem*> titles;
    for (const auto& item : m_items)
        if (dynamic_cast<CText*>(item.get()) &&
            (item->m_name == "FormNameText" || item->m_name.starts_with("FormTitle")))
            titles.push_back(item.get());
    for (CFormItem* t : titles)
        if (IndexOf(t) >= 0)
            DeleteItemOrGroup(nullptr, t);
}

// ---- form-ID fields -------------------------------------------------------

TextBoxAttributes CFormsDoc::FormIdBoxAttributes(int page, bool keepName) const
{
    // Builds the standard attributes of a page's form-ID box. m_plainFormIdBoxes decides the
    // title, border width and box shape, the same three fields that UpdateFormIDNumberBoxes
    // rewrites on existing boxes. keepName copies the field name into m_customFormat; otherwise
    // that format stays empty.
    TextBoxAttributes a;
    SetFaceName(a.m_titleFont, "Arial");
    a.m_titleFont.lfHeight = -10;
    a.m_titleFont.lfWeight = FW_NORMAL;
    a.m_titleFont.lfOutPrecision = 3;
    a.m_titleFont.lfClipPrecision = 2;
    a.m_titleFont.lfQuality = 1;
    a.m_titleFont.lfPitchAndFamily = 0x31;
    a.m_title = m_plainFormIdBoxes ? "" : "Form ID";
    a.m_titleFontSize = 12;
    a.m_titleColor = 0;
    a.m_borderWidth = m_plainFormIdBoxes ? 0 : 10;
    a.m_borderColor = 0;
    a.m_fieldName = Numbered("FormIDNumber", page);
    a.m_valueFontName = "Quillet";
    a.m_customFormat = keepName ? a.m_fieldName : std::string();
    // x is measured back from the right edge: 8.5 - (0.25 + 1.35) = 6.9 in for a 0.25 in right
    // margin.
    a.m_x = m_width / static_cast<double>(m_unitsPerInch) - (m_rightMargin + 1.35);
    a.m_y = PageTop(page) + m_topMargin + 0.25;
    a.m_cellWidth = 0.1875;
    a.m_cellHeight = 0.1875;
    a.m_cellGap = 0.02;
    a.m_lineWidth = 30;
    a.m_vertical = FALSE;
    a.m_charMask = 2;
    // The four ID digits and the page number: on a form of ten pages every
    // box has a sixth cell, or page 10 would show (and read as) page 1. The
    // extra cells go on the left, so the box ends where a box of five does,
    // clear of the TopRight mark.
    a.m_boxCount = 4 + static_cast<int>(FormIdPageText(page).size());
    // With fewer than ten pages, m_boxCount is 5 and there is no shift. With ten to ninety-nine
    // pages it is 6, and x moves left by 0.1875 + 0.02 = 0.2075 in.
    a.m_x -= (a.m_boxCount - 5) * (a.m_cellWidth + a.m_cellGap);
    a.m_boxCount2 = 0;
    a.m_spare = 0;
    a.m_fieldFormat = 0;
    a.m_lineCount = 1;
    a.m_boxShape = m_plainFormIdBoxes ? 5 : 0;
    a.m_verify = TRUE;
    a.m_engineMask = 1;
    a.m_charSetFlags = 0;
    a.m_storeAsText = TRUE;
    return a;
}

CTextBox* CFormsDoc::AddFormIdBox(int page, const std::string& formId, bool keepName)
{
    // The value is the ID followed by the padded page number, for example "0042" + "03" =
    // "004203". GetFormIDNumber reads back only the first four characters, so the page digits must
    // follow a four-character ID.
    CTextBox* box = AddTextBox(FormIdBoxAttributes(page, keepName), 1);
    box->m_editable = FALSE;
    box->m_selected = FALSE;
    box->m_textValue = formId + FormIdPageText(page);
    box->m_showValue = TRUE;
    return box;
}

// Pads the page number with zeros to as many digits as m_pageCount has, treating a count below 1
// as 1. With 12 pages, page 3 gives "03"; with 9 pages it gives "3".
std::string CFormsDoc::FormIdPageText(int page) const
{
    std::string text = std::to_string(page);
    const std::size_t digits = std::to_string(std::max(m_pageCount, 1)).size();
    if (text.size() < digits)
        text.insert(0, digits - text.size(), '0');
    return text;
}

// Adds one box per page and keeps its name as the custom format. Existing boxes are not removed.
void CFormsDoc::AddFormIDNumberBoxes(const std::string& formId)
{
    for (int p = 1; p <= m_pageCount; ++p)
        AddFormIdBox(p, formId, true);
}

// With recreate, every form-ID box is removed first, so each page gets a new box from
// AddFormIdBox. Otherwise a FormIDNumberN text box found on page N is updated in place. When no
// such box exists, it is not a text box, or it lies on another page, a new box is added.
void CFormsDoc::UpdateFormIDNumberBoxes(const std::string& formId, BOOL recreate)
{
    if (recreate)
        RemoveFormIDNumberBoxes();
    for (int p = 1; p <= m_pageCount; ++p) {
        const std::string name = Numbered("FormIDNumber", p);
        auto* box = dynamic_cast<CTextBox*>(FindItem(name));
        if (box && IsItemOnPage(box, p)) {
            const TextBoxAttributes standard = FormIdBoxAttributes(p, false);
            box->m_title = m_plainFormIdBoxes ? "" : "Form ID";
            box->m_borderWidth = m_plainFormIdBoxes ? 0 : 10;
            box->m_boxShape = m_plainFormIdBoxes ? 5 : 0;
            box->m_fieldName = name;
            box->m_textValue = formId + FormIdPageText(p);
            // A box that gains or loses a cell keeps its right end where it was.
            RECT placed = box->m_rect;
            if (box->m_boxCount != standard.m_boxCount) {
                const double shift = (static_cast<double>(box->m_boxCount) - standard.m_boxCount) *
                                     (box->m_cellWidth + box->m_cellGap);
                box->m_x += shift;
                placed.left = ClampToInt(static_cast<long long>(placed.left) + TruncToInt(m_unitsPerInch * shift));
                box->m_boxCount = standard.m_boxCount;
            }
            // The new place goes through the same check as a move. Because interactive is FALSE,
            // the margin test and the out-of-form message are skipped, but overlap messages are
            // still shown. A rejected box falls back to the standard position.
            box->m_recalc = TRUE;
            if (!ValidateItemRect(box, placed, TRUE, FALSE)) {
                box->m_x = standard.m_x;
                box->m_y = standard.m_y;
                box->m_recalc = TRUE;
            }
        } else {
            AddFormIdBox(p, formId, false);
        }
    }
}

// IsFormIdItem decides which items are removed; the collect-then-delete pattern is the same as in
// RemoveRegMarks.
void CFormsDoc::RemoveFormIDNumberBoxes()
{
    std::vector<CFormItem*> boxes;
    for (const auto& item : m_items)
        if (IsFormIdItem(item.get()))
            boxes.push_back(item.get());
    for (CFormItem* b : boxes)
        if (IndexOf(b) >= 0)
            DeleteItemOrGroup(nullptr, b);
}

// Reads the first form-ID text box in list order and returns the first four characters of its
// value, or fewer if the value is shorter. Returns an empty string when there is no such box.
std::string CFormsDoc::GetFormIDNumber() const
{
    for (const auto& item : m_items)
        if (auto* box = dynamic_cast<const CTextBox*>(item.get()); box && IsFormIdItem(box))
            return box->m_textValue.substr(0, 4);
    return {};
}

// Without a catalogue nothing is known of other forms: "0000" (no free ID).
// A form whose ID could not be read may hold the ID handed out: that is said,
// naming its file, before the ID is handed out.
std::string CFormsDoc::GetFreeFormId()
{
    if (!m_catalogue)
        return "0000";
    // Every catalogue entry's ID counts as used, including the ID of an entry whose real ID could
    // not be read.
    const std::vector<CatalogueForm> forms = m_catalogue->Forms();
    std::set<std::string> used;
    std::string unknown;
    for (const CatalogueForm& form : forms) {
        used.insert(form.formId);
        if (form.FormIdUnknown())
            unknown += "\n\t" + form.path;
    }
    // Tries 0001 to 9999 in order and returns the first ID not in use: with 0001, 0002 and 0004
    // taken it returns "0003". If all are taken, the result is "0000", the same as without a
    // catalogue. The warning appears at most once, just before the free ID is returned.
    for (int n = 1; n < 10000; ++n) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d", n);
        if (used.contains(text))
            continue;
        if (!unknown.empty())
            ShowMessage(std::string("Warning: the form ID of these forms could not be read, form ID ") + text +
                            " may be one of theirs:" + unknown,
                        MB_OK | MB_ICONEXCLAMATION);
        return text;
    }
    return "0000";
}

// Without a catalogue the ID cannot be checked, and saving is not blocked.
BOOL CFormsDoc::CheckFormIdUnique(const std::string& formId, const std::string& formPath)
{
    if (!m_catalogue)
        return TRUE;
    // The form itself is recognised by its file title, compared without case, so a catalogue entry
    // with the same ID and the same title is not counted as a clash. The message calls
    // GetFreeFormId, so that call's own warning can appear before this message.
    const std::string own = Lower(FileTitleFromPath(formPath, true));
    for (const CatalogueForm& form : m_catalogue->Forms()) {
        if (form.formId == formId && Lower(form.title) != own) {
            ShowMessage("Form ID number " + formId + " is used in form \"" + form.title +
                            "\".\nPlease supply a unique form ID number, try using " + GetFreeFormId(),
                        MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    return TRUE;
}

// Each removal comes before its matching addition, so lookups by name such as TopLeft1 or
// FormIDNumber1 find only the new items.
void CFormsDoc::PrepareBlankForm()
{
    RemoveRegMarks();
    CreateRegMarks();
    RemoveFormNameText();
    AddFormTitle("Form Title", 1);
    RemoveFormIDNumberBoxes();
    AddFormIDNumberBoxes(GetFreeFormId());
}

// ---- the placement check --------------------------------------------------

BOOL CFormsDoc::ValidateItemRect(CFormItem* item, const RECT& rect, BOOL checkOutside, BOOL interactive)
{
    // rect is in form units, and the margins in inches are scaled by u. The checks run in a fixed
    // order and stop at the first failure.
    const double u = m_unitsPerInch;
    // Only interactive moves are refused for crossing the top or left margin: with a 0.25 in
    // margin at 1000 units per inch, rect.left below 250 is refused.
    if (interactive && (rect.left < u * m_leftMargin || rect.top < u * m_topMargin)) {
        ShowMessage(std::string("Error: Items can  not be moved above or to\n!") + "the left of the form boundries!",
                    MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Registration marks pass without any of the checks below, including the overlap checks.
    if (dynamic_cast<CRegMark*>(item))
        return TRUE;
    const bool formIdBox = IsFormIdItem(item);
    // A form-ID box must not overlap any other item's bounds, which for a grouped item come from
    // GetItemBounds. Any other item must avoid each page's FormIDNumberN box, except a box that is
    // the primary selection.
    if (formIdBox) {
        for (const auto& other : m_items)
            if (other.get() != item && Overlap(GetItemBounds(other.get()), rect)) {
                ShowMessage("Items can not overlap the form identification number!", MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
    } else {
        for (int p = 1; p <= m_pageCount; ++p) {
            const CFormItem* box = FindItem(Numbered("FormIDNumber", p));
            if (!box || IsPrimarySelection(box))
                continue;
            if (Overlap(box->m_rect, rect)) {
                ShowMessage("Items can not overlap the form identification number!", MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
        }
    }
    // Every item, form-ID boxes included, must avoid all three marks of every page.
    for (int p = 1; p <= m_pageCount; ++p)
        for (const char* stem : {"TopLeft", "TopRight", "BottomLeft"}) {
            const CFormItem* mark = FindItem(Numbered(stem, p));
            if (mark && Overlap(mark->m_rect, rect)) {
                ShowMessage("Items can not overlap the form registration marks!", MB_OK | MB_ICONEXCLAMATION);
                return FALSE;
            }
        }
    if (formIdBox) {
        // Finds the page band of height plus gap that holds the top-left corner; the band includes
        // the gap below the page. With a pitch of 11250, a top of 12000 falls on page 2. A corner
        // outside every band, or with x outside 0 to m_width, is judged against the last page.
        const long long pitch = static_cast<long long>(m_height) + kPageGap;
        int page = m_pageCount;
        for (int p = 1; p <= m_pageCount; ++p) {
            const long long top = (p - 1) * pitch;
            if (rect.left >= 0 && rect.left < m_width && rect.top >= top && rect.top < p * pitch) {
                page = p;
                break;
            }
        }
        const double x = rect.left / u, y = rect.top / u, W = m_width / u, H = m_height / u;
        const double top = PageTop(page);
        // For an 8.5 in form with a 0.25 in right margin, x may be at most 8.5 - 1.32 = 7.18 in. A
        // box outside these limits always fails, but the message is shown only for interactive
        // moves.
        if (!(x >= m_leftMargin + 0.045 && y >= top + m_topMargin + 0.165 && x <= W - (m_rightMargin + 1.07) &&
              y <= top + H - (m_bottomMargin + 0.24))) {
            if (interactive)
                ShowMessage("Required field form ID must remain inside of the form boundaries",
                            MB_OK | MB_ICONEXCLAMATION);
            return FALSE;
        }
    }
    // The right edge is tested against the right margin, and the bottom against the bottom margin
    // of the last page. With 1000 units per inch, a width of 8500 and a 0.25 in margin, right =
    // 8251 fails and 8250 passes.
    if (checkOutside &&
        (rect.right > m_width - u * m_rightMargin ||
         rect.bottom > static_cast<double>(m_pageCount - 1) * (static_cast<double>(m_height) + kPageGap) + m_height -
                            u * m_bottomMargin)) {
        if (interactive)
            ShowMessage("Warning: Item extends outside of the form!", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

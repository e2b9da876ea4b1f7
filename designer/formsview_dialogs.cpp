// The designer's commands that open the form's dialogs: Form Attributes,
// Form Colors, the engine settings of many fields, Move, the value sets, the
// fields' points, the image name and a text box's character names. Each
// closes an open in-place value editor first, so that no editor is left on an
// item a dialog changes or removes.

#include <wx/utils.h>

#include "common/strings.h"
#include "designer/dialogs/dialogitemeditor.h"
#include "designer/dialogs/formattribdlg.h"
#include "designer/dialogs/formattributes.h"
#include "designer/dialogs/moveitemdlg.h"
#include "designer/formsview.h"
#include "designer/itemdialogs.h"
#include "documents/formdocument.h"
#include "shell/commandids.h"
#include "shell/itemsettingsdlgs.h"

using namespace formdialogs;

namespace {

wxWindow* DialogParent(wxScrolledWindow* canvas)
{
    return canvas ? wxGetTopLevelParent(canvas) : nullptr;
}

} // namespace

std::unique_ptr<ItemEditor> AttributeDialogsFor(CFormsView& view)
{
    return std::make_unique<CDialogItemEditor>(CDialogItemEditor::Host{
        .parent = DialogParent(view.Canvas()),
        .screenPPI = view.ScreenPPI(),
        .viewCentre = [&view] { return view.ViewCentre(); },
        .prepare = [&view] { view.CloseItemEditors(); },
    });
}

void CFormsView::OnFormAttributes()
{
    CloseItemEditors();
    // Which page an item lies on goes by its rectangle: items added since
    // the last paint are measured first, so that the question about the
    // items of removed pages, their deletion and the form-ID boxes of the
    // remaining pages count them where they are.
    MeasureItems();
    CFormsDoc& doc = Doc();
    FormAttributes values = ReadFormAttributes(doc);
    CFormAttribDlg dialog(DialogParent(m_canvas), m_screenPPI, doc, values);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxBusyCursor wait;
    // The whole form as it was, so that Undo brings back the items of removed pages too.
    std::unique_ptr<CUndoRecord> before = doc.SnapshotForm();
    // A new database name or password reaches the database file with the form's save.
    std::function<void(const std::string&, const std::string&)> changeDatabase;
    if (CFormsWxDocument* document = WxDoc())
        changeDatabase = [document](const std::string& name, const std::string& password) {
            document->Form().Database().ChangeDatabaseSettings(name, password);
        };
    ApplyFormAttributes(doc, values, changeDatabase);
    doc.PushUndo(std::move(before));
    m_contextItem = nullptr;
    UpdateScrollSizes();
    doc.SetModifiedFlag(TRUE);
    doc.UpdateAllViews();
}

void CFormsView::OnFormColors()
{
    CloseItemEditors();
    CFormsDoc& doc = Doc();
    CFormColorsDlg dialog(DialogParent(m_canvas), doc.m_dropoutColor, doc.m_regMarkColor);
    if (dialog.ShowModal() != wxID_OK)
        return;
    doc.m_dropoutColor = dialog.m_dropout;
    doc.m_customDropout = dialog.m_dropout != CFormColorsDlg::kNoDropout;
    doc.m_regMarkColor = dialog.m_regMark;
    doc.SetRegMarkColor(dialog.m_regMark);
    // The colours are kept in the form file.
    doc.ForgetUndoSteps();
    doc.SetModifiedFlag(TRUE);
    Invalidate();
}

void CFormsView::OnEngineSettings()
{
    CloseItemEditors();
    CFormsDoc& doc = Doc();
    CChangeFormEngine dialog(DialogParent(m_canvas), m_screenPPI);
    const bool all = !HasSelection();
    if (!all) {
        for (const auto& item : doc.m_items) {
            if (!item->IsSelected() || !item->m_editable)
                continue;
            if (const auto* check = dynamic_cast<const CCheckBox*>(item.get())) {
                dialog.Preload(check->m_engineMask, dialog.m_extended, dialog.m_standardFonts, dialog.m_faceName);
                break;
            }
            if (const auto* field = dynamic_cast<const CTextBox*>(item.get())) {
                dialog.Preload(field->m_engineMask, (field->m_charSetFlags & 1) != 0,
                               (field->m_charSetFlags & 2) != 0, field->m_valueFontName);
                break;
            }
        }
    }
    if (dialog.ShowModal() != wxID_OK)
        return;
    for (const auto& item : doc.m_items) {
        if (!item->m_editable || !(all || item->IsSelected()))
            continue;
        if (auto* check = dynamic_cast<CCheckBox*>(item.get())) {
            check->m_engineMask = dialog.m_engineMask;
        } else if (auto* field = dynamic_cast<CTextBox*>(item.get())) {
            field->m_engineMask = dialog.m_engineMask;
            field->m_charSetFlags = (dialog.m_extended ? 1 : 0) | (dialog.m_standardFonts ? 2 : 0);
            field->m_valueFontName = dialog.m_faceName;
            field->m_recalc = TRUE;
        }
    }
    doc.ForgetUndoSteps();
    doc.SetModifiedFlag(TRUE);
    Invalidate();
}

void CFormsView::OnMoveDialog()
{
    if (!HasSelection() || EditorOpen())
        return;
    CFormsDoc& doc = Doc();
    MeasureItems();
    const double u = doc.m_unitsPerInch > 0 ? doc.m_unitsPerInch : 1000;
    const bool several = CountSelected() > 1;
    // One item starts from its own position, as its attribute dialog shows
    // it: a text is placed by its alignment point, a text box by its first
    // cell, neither by the corner of what it draws.
    double x = 0, y = 0;
    if (!several)
        for (const auto& item : doc.m_items)
            if (item->IsSelected()) {
                GetItemPosition(*item, x, y);
                break;
            }
    CMoveItemDeltaDlg dialog(DialogParent(m_canvas), doc, x, y, several);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Rounded to units, not cut: 1.15 - 1.0 in doubles is 0.14999..., which cut
    // would leave the item one unit short of the typed place.
    const int dx = RoundToInt(dialog.m_byAmount ? u * dialog.m_deltaX : (dialog.m_startX - x) * u);
    const int dy = RoundToInt(dialog.m_byAmount ? u * dialog.m_deltaY : (dialog.m_startY - y) * u);
    if (MoveSelection(dx, dy))
        doc.SetModifiedFlag(TRUE);
}

void CFormsView::OnValueSet(int command)
{
    CloseItemEditors();
    CFormsDoc& doc = Doc();
    const bool save = command == cmd::SaveValueSet;
    CSaveValueSetDlg dialog(doc, save, DialogParent(m_canvas));
    if (dialog.ShowModal() != wxID_OK)
        return;
    if (save)
        doc.SaveValueSet(dialog.m_chosenName);
    else if (command == cmd::LoadValueSet)
        doc.LoadValueSet(dialog.m_chosenName);
    else
        doc.DeleteValueSet(dialog.m_chosenName);
    doc.ForgetUndoSteps();
    doc.SetModifiedFlag(TRUE);
    Invalidate();
}

void CFormsView::OnSetFieldPoints()
{
    CloseItemEditors();
    CItemPointsDlg dialog(Doc(), DialogParent(m_canvas));
    if (dialog.ShowModal() != wxID_OK)
        return;
    Doc().ForgetUndoSteps();
    Doc().SetModifiedFlag(TRUE);
}

void CFormsView::OnSetImageName()
{
    CloseItemEditors();
    CFormsDoc& doc = Doc();
    std::vector<std::string> split;
    SplitString(split, doc.m_imageNamePattern, ";");
    std::array<std::string, 6> parts;
    for (std::size_t i = 0; i < parts.size() && i < split.size(); ++i)
        parts[i] = split[i];
    CSetImageSaveName dialog(doc, parts, DialogParent(m_canvas));
    if (dialog.ShowModal() != wxID_OK)
        return;
    std::string pattern;
    for (std::size_t i = 0; i < dialog.m_parts.size(); ++i)
        pattern += (i ? ";" : "") + dialog.m_parts[i];
    if (pattern != doc.m_imageNamePattern) {
        doc.m_imageNamePattern = pattern;
        doc.ForgetUndoSteps();
        doc.SetModifiedFlag(TRUE);
    }
}

void CFormsView::OnSetCharacterNames()
{
    CloseItemEditors();
    CTextBox* field = nullptr;
    for (const auto& item : Doc().m_items)
        if (item->IsSelected() && item->m_editable && (field = dynamic_cast<CTextBox*>(item.get())))
            break;
    CSetCharNameDlg dialog(field ? field->m_characterNames : std::string(), DialogParent(m_canvas));
    if (dialog.ShowModal() != wxID_OK || !field)
        return;
    if (dialog.m_names != field->m_characterNames) {
        field->m_characterNames = dialog.m_names;
        Doc().ForgetUndoSteps();
        Doc().SetModifiedFlag(TRUE);
    }
}

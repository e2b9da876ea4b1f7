/*
 * Implements the item editor by opening each item's attribute dialog modally over the host's
 * parent window. Every Edit method first runs the host's prepare callback. It then passes the
 * matching dialog a copy of the caller's data, with the host's screen pixels per inch for all
 * dialogs but the registration mark one. The caller's data changes, and true is returned, only
 * when the dialog ends with OK.
 */
#include "designer/dialogs/dialogitemeditor.h"

#include "designer/dialogs/checkboxattrdlg.h"
#include "designer/dialogs/simpleitemdlgs.h"
#include "designer/dialogs/textboxattrdlg.h"
#include "formmodel/formsdoc.h"

namespace {

// The dialog's values are the caller's only after OK.
template <class Dialog, class Data, class... Args>
bool Run(Data& data, Args&&... args)
{
    // The dialog holds a reference to the copy, so a cancelled dialog leaves the caller's data
    // untouched.
    Data copy = data;
    Dialog dialog(std::forward<Args>(args)..., copy);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    data = std::move(copy);
    return true;
}

} // namespace

CDialogItemEditor::CDialogItemEditor(Host host)
    : m_host(std::move(host))
{
}

void CDialogItemEditor::Prepare()
{
    // Both host callbacks may be empty; without viewCentre the centre is the point (0, 0).
    if (m_host.prepare)
        m_host.prepare();
}

POINT CDialogItemEditor::ViewCentre()
{
    return m_host.viewCentre ? m_host.viewCentre() : POINT{};
}

bool CDialogItemEditor::EditText(CFormsDoc& doc, TextDialogData& data)
{
    Prepare();
    return Run<CTextAttrDlg>(data, m_host.parent, m_host.screenPPI, doc);
}

bool CDialogItemEditor::EditTextBox(CFormsDoc& doc, const CTextBox* textBox, TextBoxAttributes& data)
{
    Prepare();
    return Run<CTextBoxAttrDlg>(data, m_host.parent, m_host.screenPPI, doc, textBox);
}

bool CDialogItemEditor::EditCheckBox(CFormsDoc& doc, const CCheckBox* checkBox, CheckBoxAttributes& data)
{
    Prepare();
    return Run<CCheckBoxAttributesDlg>(data, m_host.parent, m_host.screenPPI, doc, checkBox);
}

bool CDialogItemEditor::EditLine(CFormsDoc& doc, LineDialogData& data)
{
    Prepare();
    return Run<CLineAttributesDlg>(data, m_host.parent, m_host.screenPPI, doc);
}

bool CDialogItemEditor::EditBox(CFormsDoc& doc, BoxDialogData& data)
{
    Prepare();
    return Run<CBoxAttributeDlg>(data, m_host.parent, m_host.screenPPI, doc);
}

bool CDialogItemEditor::EditImageBox(CFormsDoc& doc, const CFormItem* item, CaptureDialogData& data)
{
    Prepare();
    return Run<CImageBoxAttributeDlg>(data, m_host.parent, m_host.screenPPI, doc, item);
}

bool CDialogItemEditor::EditBarCodeBox(CFormsDoc& doc, const CFormItem* item, CaptureDialogData& data)
{
    Prepare();
    return Run<CBarCodeBoxAttributeDlg>(data, m_host.parent, m_host.screenPPI, doc, item);
}

bool CDialogItemEditor::EditBitmap(CFormsDoc& doc, BitmapAttributes& data)
{
    Prepare();
    // The bitmap dialog is told whether the name already belongs to an item in the document, that
    // is, whether an existing bitmap is being edited.
    const bool editing = doc.FindItem(data.name) != nullptr;
    BitmapAttributes copy = data;
    CBitmapElementDlg dialog(m_host.parent, m_host.screenPPI, doc, copy, editing);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    data = std::move(copy);
    return true;
}

bool CDialogItemEditor::EditRegMark(CFormsDoc& doc, RegMarkDialogData& data)
{
    Prepare();
    // Null when no item of that name exists yet, in which case the dialog gets no existing item.
    const CFormItem* item = doc.FindItem(data.name);
    return Run<CAddRegMarkDlg>(data, m_host.parent, doc, item);
}

/*
 * Runs the Print Form dialog and hands the chosen form on to be printed. The constructor lays out
 * a label, a drop-down of forms and OK/Cancel, then binds the init and OK handlers. On init the
 * drop-down is refilled from ListFormFiles: each path is cut to its file title and inserted in
 * list order, and the first entry is selected. OK stores the chosen title and ends the dialog,
 * then passes the title to PrintForm. PrintForm reuses an open document of the "Form" template or
 * opens the file through that template, and has its first view preview the blank print when the
 * view supports it.
 */
#include "shell/printformdlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/docview.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/files.h"
#include "common/programfolder.h"
#include "common/strings.h"
#include "platform/services/dialogfocus.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/doctemplates.h"
#include "shell/formprinting.h"
#include "shell/sortedlist.h"

CPrintFormDlg::CPrintFormDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Print Form")
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, "Form"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    // wxDLG_UNIT converts 120 dialog units to pixels, so the list's width follows the dialog font;
    // -1 leaves the height to the control.
    m_formList = new wxChoice(this, kFormListId, wxDefaultPosition, wxDLG_UNIT(this, wxSize(120, -1)));
    row->Add(m_formList, 1, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 10);
    column->Add(CreateDialogButtons(*this, wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);
    CentreOnParent();

    Bind(wxEVT_INIT_DIALOG, &CPrintFormDlg::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &CPrintFormDlg::OnOK, this, wxID_OK);
}

void CPrintFormDlg::OnInitDialog(wxInitDialogEvent&)
{
    // This is called by hand because the bound handler does not call Skip, so the default init
    // handling that would transfer the data does not run.
    TransferDataToWindow();
    m_formList->Clear();
    // Titles that differ only in case stay separate entries, so a folder may list both "Survey"
    // and "survey".
    for (const std::string& path : ListFormFiles(true))
        InsertInListOrder(*m_formList, FileTitleFromPath(path, true));
    if (m_formList->GetCount() > 0)
        m_formList->SetSelection(0);
    // This handler takes the dialog's initialisation over, the first
    // control's focus included.
    FocusFirstControl(*this);
}

void CPrintFormDlg::OnOK(wxCommandEvent&)
{
    const int selected = m_formList->GetSelection();
    m_formName = selected == wxNOT_FOUND ? std::string() : FromWx(m_formList->GetString(static_cast<unsigned>(selected)));
    // The return code is wxID_OK even when no form was chosen; a caller then finds FormName()
    // empty.
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
    if (m_formName.empty()) {
        ShowMessage("Form name is missing!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    PrintForm(m_formName);
}

void CPrintFormDlg::PrintForm(std::string_view name)
{
    // The path is rebuilt from the chosen title in the form folder rather than kept from the
    // listing.
    const std::string path = JoinPath(FormFolder(), FormFileName(name));
    wxDocTemplate* form = FindDocTemplate("Form");
    if (!form) {
        ShowMessage("ERROR: Unable to locate document template!", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A form open in the designer prints as it stands there: a second copy
    // of it in another window, saved later, would undo the first one's changes.
    wxDocument* doc = FindOpenDocument(*form, ToWx(path));
    if (doc) {
        if (wxView* view = doc->GetFirstView())
            ShowOpenView(*view);
    } else if (!(doc = OpenDocumentWithTemplate(*form, ToWx(path)))) {
        return; // the document has said why
    }
    // When the document has no view, or its view does not derive from BlankFormPrinting, the cast
    // yields null and nothing is previewed.
    if (auto* printing = dynamic_cast<BlankFormPrinting*>(doc->GetFirstView()))
        printing->PreviewFormPrint();
}

#include "designer/addtemplatesdlg.h"

#include <filesystem>
#include <system_error>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clntdata.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "common/files.h"
#include "common/programfolder.h"
#include "common/strings.h"
#include "designer/formsview.h"
#include "platform/services/dialogfocus.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/imagefiledialog.h"

namespace {

constexpr const char* kStandard = "Standard";

} // namespace

CAddTemplatesDlg::CAddTemplatesDlg(wxWindow* parent, CFormsView& view)
    : wxDialog(parent, wxID_ANY, "Add Templates", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_view(view),
      m_folder(TemplateFolder())
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Template Category"), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    m_categories = new wxChoice(this, kCategoryId, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_SORT);
    sizer->Add(m_categories, 0, wxEXPAND | wxALL, 8);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Templates"), 0, wxLEFT | wxRIGHT, 8);
    m_templates = new wxListBox(this, kTemplateListId, wxDefaultPosition, wxSize(260, 200), 0, nullptr,
                                wxLB_SINGLE | wxLB_SORT);
    sizer->Add(m_templates, 1, wxEXPAND | wxALL, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, kAddId, "&Add"), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"));
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(sizer);
    FocusFirstControlOnInit(*this);

    m_categories->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { FillTemplates(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddSelected(); }, kAddId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
    FillCategories();
}

std::string CAddTemplatesDlg::CategoryFolder(const std::string& category) const
{
    return category == kStandard ? m_folder : JoinPath(m_folder, category);
}

void CAddTemplatesDlg::FillCategories()
{
    m_categories->Clear();
    const std::filesystem::path folder = PathFromText(m_folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        ShowMessage("Unable to find a valid template directory", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The folder itself holds the standard templates.
    m_categories->Append(kStandard);
    // A category is named by the folder's whole name, dots and all.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_directory(ec))
            m_categories->Append(ToWx(TextFromPath(entry.path().filename())));
    int selected = m_categories->FindString(kStandard, true);
    if (selected == wxNOT_FOUND && m_categories->GetCount() > 0)
        selected = 0;
    m_categories->SetSelection(selected);
    FillTemplates();
}

void CAddTemplatesDlg::FillTemplates()
{
    m_templates->Clear();
    const int selected = m_categories->GetSelection();
    if (selected == wxNOT_FOUND)
        return;
    const std::string category = FromWx(m_categories->GetString(static_cast<unsigned>(selected)));
    const std::vector<std::string> files = ListFilesWithExtension(CategoryFolder(category), ".fit");
    // Each entry keeps the path of its file, whose extension may be in any case.
    for (const std::string& file : files)
        m_templates->Append(ToWx(FileTitleFromPath(file, true)), new wxStringClientData(ToWx(file)));
    if (!files.empty())
        return;
    ShowMessage("Unable to find any valid templates in the selected directory!", MB_OK | MB_ICONEXCLAMATION);
    m_categories->Delete(static_cast<unsigned>(selected));
    if (m_categories->GetCount() > 0)
        m_categories->SetSelection(0);
}

void CAddTemplatesDlg::AddSelected()
{
    const int category = m_categories->GetSelection();
    const int chosen = m_templates->GetSelection();
    if (category == wxNOT_FOUND || chosen == wxNOT_FOUND)
        return;
    if (m_templates->GetString(static_cast<unsigned>(chosen)).empty())
        return;
    const auto* file = static_cast<wxStringClientData*>(m_templates->GetClientObject(static_cast<unsigned>(chosen)));
    m_view.InsertTemplate(FromWx(file->GetData()));
}

std::string AskTemplateSavePath(wxWindow* parent)
{
    wxFileDialog dialog(parent, "Save As", ToWx(TemplateFolder()), wxString(),
                        "Form Template Files (*.fit)|*.fit|All Files (*.*)|*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    std::string path = FromWx(dialog.GetPath());
    if (!AddSaveExtension(path, "fit"))
        return {};
    return path;
}

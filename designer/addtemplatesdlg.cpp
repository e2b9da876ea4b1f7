#include "designer/addtemplatesdlg.h"

#include <filesystem>
#include <system_error>

#include <wx/button.h>
#include <wx/clntdata.h>
#include <wx/combobox.h>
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

// The folder or template file an entry of the dialog's lists stands for.
struct PathData : wxClientData {
    explicit PathData(std::filesystem::path p) : path(std::move(p)) {}
    std::filesystem::path path;
};

const std::filesystem::path& PathOf(const wxItemContainer& list, int entry)
{
    return static_cast<const PathData*>(list.GetClientObject(static_cast<unsigned>(entry)))->path;
}

// A file or folder name as the lists show it.
wxString Shown(const std::string& fileSystemName)
{
    const wxString name = wxString::FromUTF8(fileSystemName);
    return name.empty() ? ToWx(Utf8ToCp1252(fileSystemName)) : name; // not UTF-8: shown as program text
}

} // namespace

CAddTemplatesDlg::CAddTemplatesDlg(wxWindow* parent, CFormsView& view)
    : wxDialog(parent, wxID_ANY, "Add Templates", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_view(view),
      m_folder(PathFromText(TemplateFolder()))
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Template Category"), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    m_categories = new wxComboBox(this, kCategoryId, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxCB_READONLY | wxCB_SORT);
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

    m_categories->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        ++m_changes;
        FillTemplates();
    });
    // Picking the entry already shown is no change the toolkit reports: the
    // drop-down closing without one is that pick. The toolkit reports the
    // change of a pick only after the drop-down has closed, so the closing
    // is looked at once both are done.
    m_categories->Bind(wxEVT_COMBOBOX_CLOSEUP, [this](wxCommandEvent&) {
        CallAfter([this, changes = m_changes] {
            if (m_changes == changes)
                FillTemplates();
        });
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddSelected(); }, kAddId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Hide(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
    FillCategories();
}

void CAddTemplatesDlg::FillCategories()
{
    m_categories->Clear();
    std::error_code ec;
    if (!std::filesystem::is_directory(m_folder, ec)) {
        ShowMessage("Unable to find a valid template directory", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The folder itself holds the standard templates.
    m_categories->Append(kStandard, new PathData(m_folder));
    // A category is named by the folder's whole name, dots and all.
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, ec))
        if (entry.is_directory(ec))
            m_categories->Append(Shown(entry.path().filename().string()), new PathData(entry.path()));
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
    const std::vector<std::filesystem::path> files =
        ListFilePathsWithExtension(PathOf(*m_categories, selected), ".fit");
    // Each entry keeps the path of its file, whose extension may be in any case.
    for (const std::filesystem::path& file : files)
        m_templates->Append(Shown(FileTitleFromPath(file.filename().string(), true)), new PathData(file));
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
    m_view.InsertTemplate(PathOf(*m_templates, chosen));
}

std::filesystem::path AskTemplateSavePath(wxWindow* parent)
{
    wxFileDialog dialog(parent, "Save As", ToWx(TemplateFolder()), wxString(),
                        "Form Template Files (*.fit)|*.fit|All Files (*.*)|*.*", wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return {};
    // The name as typed, in any letters: the dialog asked about that very file.
    return SaveDialogPath(dialog, "fit").value_or(std::filesystem::path());
}

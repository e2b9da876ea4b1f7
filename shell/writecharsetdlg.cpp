/*
 * Builds the dialog's controls and binds their handlers in the constructor. It fills them on each
 * wxEVT_INIT_DIALOG. The classifier choice decides three things: the file pattern offered by
 * Select Files..., the extension AddTrainingFiles accepts, and the engine WriteChosenSet writes
 * for. m_files holds the chosen files and their order, and m_list only mirrors its titles through
 * ShowFiles. It must be called after every change to m_files. Apply and OK both go through
 * WriteChosenSet, which passes the listed paths, in list order, to processing::WriteCharSet.
 */
#include "shell/writecharsetdlg.h"

#include <optional>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "common/programfolder.h"
#include "platform/services/dialogfocus.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "processing/charsets.h"

CWriteCharSetDlg::CWriteCharSetDlg(wxWindow* parent, processing::CCharSetStore& store)
    : wxDialog(parent, wxID_ANY, "Write Character Set"), m_store(store)
{
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(new wxStaticText(this, wxID_ANY, "Character Set Engine"), 0, wxBOTTOM, 2);
    // The width is in dialog units, so it follows the dialog font. A height of -1 keeps the
    // choice's natural height.
    m_engine = new wxChoice(this, kEngineId, wxDefaultPosition, wxDLG_UNIT(this, wxSize(180, -1)));
    left->Add(m_engine, 0, wxBOTTOM, 8);
    left->Add(new wxStaticText(this, wxID_ANY, "Character Set Type"), 0, wxBOTTOM, 2);
    m_setType = new wxChoice(this, kSetTypeId, wxDefaultPosition, wxDLG_UNIT(this, wxSize(180, -1)));
    left->Add(m_setType, 0, wxBOTTOM, 8);
    left->Add(new wxStaticText(this, wxID_ANY, "Character Training Files"), 0, wxBOTTOM, 2);
    auto* files = new wxBoxSizer(wxHORIZONTAL);
    // Entries only show the files; the list keeps its own order.
    m_list = new wxListBox(this, kFileListId, wxDefaultPosition, wxDLG_UNIT(this, wxSize(125, 186)), 0, nullptr,
                           wxLB_SINGLE | wxLB_HSCROLL | wxLB_ALWAYS_SB);
    files->Add(m_list, 1, wxEXPAND | wxRIGHT, 6);
    auto* fileButtons = new wxBoxSizer(wxVERTICAL);
    fileButtons->Add(new wxButton(this, kSelectFilesId, "Select Files..."), 0, wxEXPAND | wxBOTTOM, 6);
    fileButtons->Add(new wxButton(this, kClearFilesId, "Clear Files..."), 0, wxEXPAND);
    files->Add(fileButtons, 0);
    left->Add(files, 1, wxEXPAND);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxEXPAND | wxBOTTOM, 6);
    buttons->Add(new wxButton(this, kApplyId, "Apply"), 0, wxEXPAND | wxBOTTOM, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxEXPAND);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 1, wxEXPAND | wxALL, 10);
    row->Add(buttons, 0, wxTOP | wxRIGHT, 10);
    // The dialog takes the size its sizers ask for, so adding controls above needs no fixed size.
    SetSizerAndFit(row);
    CentreOnParent();

    // Filling the controls on init rather than in the constructor resets them each time the dialog
    // is initialised.
    Bind(wxEVT_INIT_DIALOG, &CWriteCharSetDlg::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &CWriteCharSetDlg::OnSelectFiles, this, kSelectFilesId);
    Bind(wxEVT_BUTTON, &CWriteCharSetDlg::OnClearFiles, this, kClearFilesId);
    Bind(wxEVT_BUTTON, &CWriteCharSetDlg::OnApply, this, kApplyId);
    Bind(wxEVT_BUTTON, &CWriteCharSetDlg::OnOK, this, wxID_OK);
}

void CWriteCharSetDlg::OnInitDialog(wxInitDialogEvent&)
{
    // Clearing first keeps a second init from listing the classifiers twice.
    m_engine->Clear();
    m_engine->Append("Second");
    // ThirdChosen compares against this label, so the two must change together.
    m_engine->Append("Third");
    m_engine->SetSelection(0);
    wxArrayString names;
    for (const std::string_view name : processing::kCharSetNames)
        names.push_back(ToWx(name));
    m_setType->Set(names);
    m_setType->SetSelection(0);
    // Each init starts with an empty file list.
    m_files.Clear();
    ShowFiles();
    FocusFirstControl(*this);
}

bool CWriteCharSetDlg::ThirdChosen() const
{
    return m_engine->GetStringSelection() == "Third";
}

void CWriteCharSetDlg::ShowFiles()
{
    wxArrayString shown;
    for (const std::string& title : m_files.Titles())
        shown.push_back(ToWx(title));
    m_list->Set(shown);
}

void CWriteCharSetDlg::AddTrainingFiles(const std::vector<std::filesystem::path>& chosen)
{
    std::vector<std::string> paths;
    // Each refused name is added after a newline, so the single message lists one name per line
    // after its lead sentence.
    std::string refused;
    for (const std::filesystem::path& path : chosen) {
        // The list holds program text: a name it cannot spell would name another file.
        if (std::optional<std::string> text = ExactTextFromPath(path))
            paths.push_back(std::move(*text));
        else
            refused += "\n" + TextFromPath(path);
    }
    if (!refused.empty())
        ShowMessage("The names of these files hold letters this program cannot keep; rename them to choose them:" +
                        refused,
                    MB_OK | MB_ICONEXCLAMATION);
    // The extension follows the classifier chosen at the moment of adding. Entries added before a
    // later change of classifier stay listed.
    m_files.AddChosen(paths, ThirdChosen() ? "apd" : "apc");
    ShowFiles();
}

void CWriteCharSetDlg::OnSelectFiles(wxCommandEvent&)
{
    // The same pattern is used as the default name, the filter and the filter's label.
    const wxString pattern = ThirdChosen() ? "*.apd" : "*.apc";
    wxFileDialog chooser(this, "Select Files", ToWx(DefaultFolder("Training Files")), pattern,
                         "Training File (" + pattern + ")|" + pattern,
                         wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    // A cancelled chooser leaves the list as it was.
    if (chooser.ShowModal() != wxID_OK)
        return;
    wxArrayString chosen;
    chooser.GetPaths(chosen);
    std::vector<std::filesystem::path> paths;
    // Each chosen path is passed on through its UTF-8 spelling, and AddTrainingFiles then checks
    // it has an exact program-text form.
    for (const wxString& path : chosen)
        paths.emplace_back(path.utf8_string());
    AddTrainingFiles(paths);
}

void CWriteCharSetDlg::OnClearFiles(wxCommandEvent&)
{
    m_files.Clear();
    ShowFiles();
}

bool CWriteCharSetDlg::WriteChosenSet()
{
    const int engine = ThirdChosen() ? processing::kTertiaryEngine : processing::kSecondaryEngine;
    // The set name is the selected label, one of processing::kCharSetNames as filled on init.
    const std::string setName = FromWx(m_setType->GetStringSelection());
    const std::vector<std::filesystem::path> paths = m_files.Paths();
    std::string error;
    // The busy cursor lasts until the function returns, so it covers the whole write.
    wxBusyCursor busy;
    if (processing::WriteCharSet(m_store, engine, setName, paths, error))
        return true;
    // The message text is whatever WriteCharSet put in error.
    ShowMessage(error, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CWriteCharSetDlg::OnApply(wxCommandEvent&)
{
    // Apply leaves the dialog open whatever the outcome. A failed write has already shown its
    // message.
    WriteChosenSet();
}

void CWriteCharSetDlg::OnOK(wxCommandEvent&)
{
    // The return code is set to OK before the write runs, so the caller sees wxID_OK even when the
    // write fails.
    SetReturnCode(wxID_OK);
    EndDialog(wxID_OK);
    WriteChosenSet();
}

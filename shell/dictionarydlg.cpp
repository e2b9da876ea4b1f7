/*
 * Builds and runs the Dictionary Editor dialog. Every edit goes to the word list m_words first,
 * and ShowWords then rebuilds the list box from its entries, so a list box row and an entry share
 * one position, which Remove Items relies on. Load File reads a word file through ReadWordFile and
 * filters it through WordsToAdd, using rules taken from the controls at that moment. Save checks
 * the chosen name, adds the .txt extension, and writes FileText in place of any existing file.
 */
#include "shell/dictionarydlg.h"

#include <optional>
#include <span>
#include <string>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

#include "common/programfolder.h"
#include "platform/safefile.h"
#include "platform/services/dialogfocus.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/imagefiledialog.h"

namespace {

// Word files come first, so the open and save dialogs start on that filter.
constexpr const char* kWildcard = "Dictionary Files (*.txt)|*.txt|All Files (*.*)|*.*";

} // namespace

// Each control's parent is the static box of its group's sizer, and the control ids tie the
// buttons and the Sort check box to the handlers bound at the end.
CDictionaryDlg::CDictionaryDlg(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Dictionary Editor")
{
    auto* words = new wxStaticBoxSizer(wxVERTICAL, this, "Dictionary Word List");
    wxWindow* wordsBox = words->GetStaticBox();
    auto* newWord = new wxBoxSizer(wxHORIZONTAL);
    newWord->Add(new wxStaticText(wordsBox, wxID_ANY, "New Word"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_newWord = new wxTextCtrl(wordsBox, kNewWordId);
    newWord->Add(m_newWord, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    newWord->Add(new wxButton(wordsBox, kAddId, "Add"), 0, wxALIGN_CENTER_VERTICAL);
    words->Add(newWord, 0, wxEXPAND | wxALL, 6);
    // Many selections at once, for Remove Items.
    m_list = new wxListBox(wordsBox, wxID_ANY, wxDefaultPosition, wxDLG_UNIT(this, wxSize(90, 86)), 0, nullptr,
                           wxLB_MULTIPLE | wxLB_HSCROLL | wxLB_ALWAYS_SB);
    words->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 6);
    auto* listButtons = new wxBoxSizer(wxHORIZONTAL);
    listButtons->Add(new wxButton(wordsBox, kRemoveItemsId, "Remove Items"), 0, wxRIGHT, 6);
    listButtons->Add(new wxButton(wordsBox, kRemoveAllId, "Remove All"), 0);
    words->Add(listButtons, 0, wxALL, 6);
    m_sort = new wxCheckBox(wordsBox, kSortId, "Sort Alphabetically");
    words->Add(m_sort, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);

    auto* load = new wxStaticBoxSizer(wxVERTICAL, this, "Load Dictionary File");
    wxWindow* loadBox = load->GetStaticBox();
    auto* minSize = new wxBoxSizer(wxHORIZONTAL);
    minSize->Add(new wxStaticText(loadBox, wxID_ANY, "Min Word Size"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    // The digit filter only limits typing; MinWordSize still reads whatever text is pasted in.
    m_minSize = new wxTextCtrl(loadBox, kMinSizeId, wxString(), wxDefaultPosition, wxDLG_UNIT(this, wxSize(24, -1)),
                               0, wxTextValidator(wxFILTER_DIGITS));
    minSize->Add(m_minSize, 0, wxALIGN_CENTER_VERTICAL);
    load->Add(minSize, 0, wxALL, 6);
    m_textOnly = new wxCheckBox(loadBox, kTextOnlyId, "Allow Text Only");
    load->Add(m_textOnly, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
    m_removeDuplicatesBox = new wxCheckBox(loadBox, kRemoveDuplicatesId, "Remove Duplicates");
    // The validator ties the box to m_removeDuplicates, which starts true, so TransferDataToWindow
    // checks it. LoadWordFile reads the box itself.
    m_removeDuplicatesBox->SetValidator(wxGenericValidator(&m_removeDuplicates));
    load->Add(m_removeDuplicatesBox, 0, wxLEFT | wxRIGHT | wxBOTTOM, 6);
    load->Add(new wxButton(loadBox, kLoadFileId, "Load File"), 0, wxALL, 6);

    auto* groups = new wxBoxSizer(wxHORIZONTAL);
    groups->Add(words, 1, wxEXPAND | wxRIGHT, 10);
    groups->Add(load, 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, kSaveId, "Save"), 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(groups, 1, wxEXPAND | wxALL, 10);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(column);
    CentreOnParent();

    // wxEVT_INIT_DIALOG arrives when the dialog is shown, so the defaults set in OnInitDialog
    // apply every time it opens.
    Bind(wxEVT_INIT_DIALOG, &CDictionaryDlg::OnInitDialog, this);
    Bind(wxEVT_CHECKBOX, &CDictionaryDlg::OnSortAlphabetically, this, kSortId);
    Bind(wxEVT_BUTTON, &CDictionaryDlg::OnAdd, this, kAddId);
    Bind(wxEVT_BUTTON, &CDictionaryDlg::OnRemoveItems, this, kRemoveItemsId);
    Bind(wxEVT_BUTTON, &CDictionaryDlg::OnRemoveAll, this, kRemoveAllId);
    Bind(wxEVT_BUTTON, &CDictionaryDlg::OnLoadFile, this, kLoadFileId);
    Bind(wxEVT_BUTTON, &CDictionaryDlg::OnSave, this, kSaveId);
}

// The list starts sorted to match the Sort box checked below. ChangeValue and a check box's
// SetValue send no events, so OnSortAlphabetically does not run here. A Min Word Size of "3" gives
// minSize 3.
void CDictionaryDlg::OnInitDialog(wxInitDialogEvent&)
{
    TransferDataToWindow(); // checks Remove Duplicates
    m_words.Reset(true);
    ShowWords();
    m_minSize->ChangeValue("3");
    m_sort->SetValue(true);
    m_textOnly->SetValue(true);
    FocusFirstControl(*this);
}

// The whole list box is replaced, so any selection is lost after every change.
void CDictionaryDlg::ShowWords()
{
    wxArrayString shown;
    shown.reserve(m_words.Entries().size());
    for (const std::string& entry : m_words.Entries())
        shown.push_back(ToWx(entry));
    m_list->Set(shown);
}

void CDictionaryDlg::OnSortAlphabetically(wxCommandEvent&)
{
    // A new list, sorted or not: the words shown before are dropped.
    m_words.Reset(m_sort->GetValue());
    ShowWords();
}

// A word already listed in any letter case is refused silently, and the list box is left as it
// was.
void CDictionaryDlg::OnAdd(wxCommandEvent&)
{
    if (m_words.AddWord(FromWx(m_newWord->GetValue())))
        ShowWords();
}

// The selected rows are the entry positions, because ShowWords keeps them aligned. Remove drops
// them all in one pass, so removing one cannot shift the positions of the others.
void CDictionaryDlg::OnRemoveItems(wxCommandEvent&)
{
    wxArrayInt selected;
    m_list->GetSelections(selected);
    std::vector<std::size_t> positions;
    for (int position : selected)
        positions.push_back(static_cast<std::size_t>(position));
    m_words.Remove(std::move(positions));
    ShowWords();
}

void CDictionaryDlg::OnRemoveAll(wxCommandEvent&)
{
    m_words.Clear();
    ShowWords();
}

// An unreadable file returns without a message. Example: with Min Word Size "3" and both boxes
// checked, the file words "Ab", "Cat", "Cat", "x1y" give only "cat": "Ab" is too short, the second
// "Cat" repeats, and "x1y" holds a digit. A word already in the list is not tested, so it can be
// added again.
void CDictionaryDlg::LoadWordFile(const std::filesystem::path& path)
{
    wxBusyCursor busy;
    const std::optional<WordList> fileWords = ReadWordFile(path);
    if (!fileWords)
        return;
    WordLoadRules rules;
    rules.minSize = MinWordSize(FromWx(m_minSize->GetValue()));
    rules.textOnly = m_textOnly->GetValue();
    rules.removeDuplicates = m_removeDuplicatesBox->GetValue();
    m_words.InsertAll(WordsToAdd(*fileWords, rules));
    ShowWords();
}

// The entries are written as their own bytes, one per line. Any result other than Done shows the
// message and gives false.
bool CDictionaryDlg::SaveWordFile(const std::filesystem::path& path)
{
    wxBusyCursor busy;
    const std::string text = m_words.FileText();
    const FileReplace result =
        WriteFileReplacing(path, std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size()));
    if (result == FileReplace::Done)
        return true;
    ShowMessage("Unable to save the dictionary file:\n" + TextFromPath(path), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// The browser starts in the dictionary folder, and only an existing file can be chosen.
void CDictionaryDlg::OnLoadFile(wxCommandEvent&)
{
    wxFileDialog dialog(this, "Open", ToWx(DictionaryFolder()), wxString(), kWildcard,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() == wxID_OK)
        LoadWordFile(std::filesystem::path(dialog.GetPath().utf8_string()));
}

void CDictionaryDlg::OnSave(wxCommandEvent&)
{
    wxFileDialog dialog(this, "Save As", ToWx(DictionaryFolder()), wxString(), kWildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The word-file lists hold program text (cp1252): a name it cannot spell
    // would be written under its '?' form, and could not be listed.
    const std::optional<std::string> kept = FromWxExact(dialog.GetPath());
    if (!kept) {
        ShowMessage("The file " + FromWx(dialog.GetPath()) +
                        " has a name the program cannot keep. Please choose another name.",
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // AddSaveExtension may change the name (for example by adding the .txt extension), so a copy
    // is made. The file is written only when it returns true.
    std::string name = *kept;
    if (AddSaveExtension(name, "txt")) // the word files' own extension
        SaveWordFile(PathFromText(name));
}

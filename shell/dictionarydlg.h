// File > Dictionary Editor: builds a word file from typed words and from the
// words of other text files. Load File adds the words of a file that pass the
// rules (Min Word Size, Allow Text Only, Remove Duplicates); Save writes the
// list as a word file, one word per line, under a name that has a cp1252
// spelling (the program's word-file lists hold such names; another is
// refused with a message). Closed with Cancel; only Save writes anything,
// and the dictionaries of the running program stay as they were loaded.
#pragma once

#include <filesystem>

#include <wx/dialog.h>

#include "shell/dictionarywords.h"

class wxCheckBox;
class wxListBox;
class wxTextCtrl;

class CDictionaryDlg : public wxDialog {
public:
    // The controls, by their ids.
    static constexpr int kSortId = 1003;
    static constexpr int kTextOnlyId = 1004;
    static constexpr int kMinSizeId = 1005;
    static constexpr int kRemoveDuplicatesId = 1006;
    static constexpr int kNewWordId = 1007;
    static constexpr int kSaveId = 1008;
    static constexpr int kLoadFileId = 1009;
    static constexpr int kRemoveItemsId = 1010;
    static constexpr int kRemoveAllId = 1011;
    static constexpr int kAddId = 1012;

    explicit CDictionaryDlg(wxWindow* parent);

    wxListBox* WordListBox() const noexcept { return m_list; }
    const CEditorWordList& Words() const noexcept { return m_words; }

    // Adds the words of a file by the rules the dialog shows; an unreadable
    // file adds nothing.
    void LoadWordFile(const std::filesystem::path& path);
    // Writes the list as a word file; says so when the file cannot be written.
    bool SaveWordFile(const std::filesystem::path& path);

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnSortAlphabetically(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnRemoveItems(wxCommandEvent& event);
    void OnRemoveAll(wxCommandEvent& event);
    void OnLoadFile(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void ShowWords();

    bool m_removeDuplicates = true;
    CEditorWordList m_words;
    wxCheckBox* m_sort = nullptr;
    wxCheckBox* m_textOnly = nullptr;
    wxCheckBox* m_removeDuplicatesBox = nullptr;
    wxTextCtrl* m_minSize = nullptr;
    wxTextCtrl* m_newWord = nullptr;
    wxListBox* m_list = nullptr;
};

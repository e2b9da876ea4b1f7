// Training > Write Training Sets: the "Write Character Set" dialog. The user
// picks the classifier ("Second" or "Third"), one of the fifteen set names and
// training files of that classifier (Select Files... adds, Clear Files...
// empties the list); Apply writes the set file from the listed files, in list
// order, and reloads the set, and stays open; OK closes and writes the same
// way. A file that is not a training file of the chosen classifier stops the
// write with a message, and the set written before stays. A chosen file whose
// name has letters outside cp1252 is refused: the list cannot name it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <wx/dialog.h>

#include "shell/trainingfilelist.h"

class wxChoice;
class wxListBox;

namespace processing {
class CCharSetStore;
}

class CWriteCharSetDlg : public wxDialog {
public:
    // The controls, by their ids.
    static constexpr int kSetTypeId = 1042;
    static constexpr int kFileListId = 1043;
    static constexpr int kSelectFilesId = 1044;
    static constexpr int kEngineId = 1045;
    static constexpr int kClearFilesId = 1046;
    static constexpr int kApplyId = 5219;

    // store: the application's loaded sets, which a written set replaces.
    CWriteCharSetDlg(wxWindow* parent, processing::CCharSetStore& store);

    wxChoice* EngineChoice() const noexcept { return m_engine; }
    wxChoice* SetTypeChoice() const noexcept { return m_setType; }
    wxListBox* FileListBox() const noexcept { return m_list; }
    const CTrainingFileList& Files() const noexcept { return m_files; }

    // What Select Files... does with the chosen paths: those whose names have
    // no cp1252 spelling are refused, named in one message.
    void AddTrainingFiles(const std::vector<std::filesystem::path>& chosen);
    // Writes the chosen set of the chosen classifier; false after a message.
    bool WriteChosenSet();

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnSelectFiles(wxCommandEvent& event);
    void OnClearFiles(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    bool ThirdChosen() const;
    void ShowFiles();

    processing::CCharSetStore& m_store;
    CTrainingFileList m_files;
    wxChoice* m_engine = nullptr;
    wxChoice* m_setType = nullptr;
    wxListBox* m_list = nullptr;
};

// The folder chooser of the preferences' Browse buttons and of Save All
// Scanned Images: the desktop's folder dialog, starting in the root folder
// when one is given, else in the user's home folder. Paths are program text
// (cp1252).
#pragma once

#include <filesystem>
#include <string>

class CFolderBrowser {
public:
    explicit CFolderBrowser(std::string rootFolder) : m_rootFolder(std::move(rootFolder)) {}

    // 1 when the user chose a folder of the file system (its full path is
    // then the selected path), 0 when cancelled. A root folder that is not an
    // existing folder gives 0 without showing the dialog.
    int Browse();

    std::string m_selectedPath;
    std::string m_rootFolder;
    std::string m_title; // the dialog's title; "Open" when empty
};

// Whether folder's name survives as program text, every character having a
// cp1252 form; when it does not, the user is told to choose another folder.
bool FolderNameCanBeKept(const std::filesystem::path& folder);

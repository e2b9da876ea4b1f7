#include "shell/folderbrowser.h"

#include <filesystem>
#include <system_error>

#include <wx/dirdlg.h>
#include <wx/utils.h>

#include "common/programfolder.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"

int CFolderBrowser::Browse()
{
    // Without a root the whole file system is offered, from the user's home
    // folder: a dialog with no start folder opens on the desktop's list of
    // recent places, where a typed folder cannot be chosen.
    wxString start = wxGetHomeDir();
    if (!m_rootFolder.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(PathFromText(m_rootFolder), ec))
            return 0;
        start = ToWx(m_rootFolder);
    }
    wxDirDialog dialog(nullptr, ToWx(m_title.empty() ? std::string("Open") : m_title), start,
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    const std::filesystem::path chosen(dialog.GetPath().utf8_string());
    std::error_code ec;
    if (chosen.empty() || !std::filesystem::is_directory(chosen, ec))
        return 0;
    if (!FolderNameCanBeKept(chosen))
        return 0;
    m_selectedPath = TextFromPath(chosen);
    return 1;
}

bool FolderNameCanBeKept(const std::filesystem::path& folder)
{
    // Paths travel through the program as cp1252 text.
    if (ExactTextFromPath(folder))
        return true;
    ShowMessage("The folder " + TextFromPath(folder) +
                    " has a name the program cannot keep. Please choose another folder.",
                MB_OK | MB_ICONEXCLAMATION);
    return false;
}

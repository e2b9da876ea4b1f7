#include "shell/imagefiledialog.h"

#include <wx/filedlg.h>

#include "common/programfolder.h"
#include "platform/wxtext.h"
#include "shell/doctemplates.h"

int OpenFilterIndex(int type) noexcept
{
    // -1 is both a row ("All image files") and the answer past the last
    // row, so the rows are walked to a bound above the table's length.
    constexpr int kRowsAtMost = 32;
    for (int n = 0; n < kRowsAtMost; ++n)
        if (ImageTypeByIndex(n, true, false) == type)
            return n;
    return 0;
}

bool PromptImageFileName(std::string& fileName, long flags, int* type, std::vector<std::string>* chosen,
                         wxWindow* parent)
{
    const int preselected = (!type || *type == kTypeSupported) ? kTypeForm : *type;
    const std::filesystem::path start = PathFromText(fileName);
    const std::string name = TextFromPath(start.filename());
    const bool pattern = name.find_first_of("*?") != std::string::npos;
    wxFileDialog dialog(parent, "Open image file", ToWx(TextFromPath(start.parent_path())),
                        pattern ? wxString() : ToWx(name), ToWx(BuildImageFileFilter(true, false)),
                        wxFD_OPEN | flags);
    dialog.SetFilterIndex(OpenFilterIndex(preselected));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    wxArrayString paths;
    if (flags & wxFD_MULTIPLE)
        dialog.GetPaths(paths);
    else
        paths.Add(dialog.GetPath());
    if (paths.empty() || paths[0].empty())
        return false;
    if (type)
        *type = ImageTypeByIndex(dialog.GetFilterIndex(), true, false);
    fileName = FromWx(paths[0]);
    if (chosen) {
        chosen->clear();
        for (const wxString& path : paths)
            chosen->push_back(FromWx(path));
    }
    return true;
}

/*
 * Turns the file-type table of doctemplates.h into file dialogs. AnyCaseWildcard widens the filter
 * each dialog is given. FilterIndex maps a type to the row the dialog preselects, and
 * ImageTypeByIndex maps the row the user ends on back to a type. Save names get their extension
 * only after the dialog has closed, so MayReplaceCompletedPath asks the replace question that the
 * dialog could not ask.
 */
#include "shell/imagefiledialog.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <wx/filedlg.h>

#include "common/files.h"
#include "common/programfolder.h"
#include "common/strings.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/doctemplates.h"

namespace {

// Walks the rows from 0 and returns the first whose type matches, or 0 when none does. With the
// save rows, which start at BMP, SaveFilterIndex(1) finds row 0.
int FilterIndex(int type, bool forOpen, bool imagesOnly) noexcept
{
    // -1 is both a row ("All image files") and the answer past the last
    // row, so the rows are walked to a bound above the table's length.
    constexpr int kRowsAtMost = 32;
    for (int n = 0; n < kRowsAtMost; ++n)
        if (ImageTypeByIndex(n, forOpen, imagesOnly) == type)
            return n;
    return 0;
}

bool IsAsciiLetter(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "*.jpg" -> "*.[jJ][pP][gG]"; empty when there is nothing to fold, or the
// pattern has brackets of its own.
std::string AnyCasePattern(std::string_view pattern)
{
    // Brackets would be nested inside the folded classes, so such patterns are left alone. A
    // pattern without letters, such as "*.*", adds nothing.
    if (pattern.find_first_of("[]") != std::string_view::npos ||
        std::none_of(pattern.begin(), pattern.end(), IsAsciiLetter))
        return {};
    std::string folded;
    for (char c : pattern) {
        if (!IsAsciiLetter(c)) {
            folded += c;
            continue;
        }
        // Setting bit 0x20 lowers an ASCII letter and clearing it raises one: 'J' (0x4A) gives 'j'
        // (0x6A), then back 'J', so the class is "[jJ]".
        const char lower = static_cast<char>(c | 0x20);
        folded += {'[', lower, static_cast<char>(lower & ~0x20), ']'};
    }
    return folded;
}

// The original patterns stay first and the folded ones are appended: "*.jpg;*.jpeg" becomes
// "*.jpg;*.jpeg;*.[jJ][pP][gG];*.[jJ][pP][eE][gG]".
std::string AnyCasePatterns(const std::string& patterns)
{
    std::vector<std::string> each;
    SplitAtString(each, patterns, ";");
    std::string all = patterns;
    for (const std::string& pattern : each)
        if (std::string folded = AnyCasePattern(pattern); !folded.empty())
            all += ';' + folded;
    return all;
}

} // namespace

std::string AnyCaseWildcard(std::string_view wildcard)
{
    // The fields alternate: a description, then its patterns.
    std::vector<std::string> fields;
    SplitAtString(fields, wildcard, "|");
    std::string result;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            result += '|';
        // Only odd fields are patterns. A description such as "JPG files (*.jpg)" sits at an even
        // index and is copied unchanged.
        result += i % 2 == 1 ? AnyCasePatterns(fields[i]) : fields[i];
    }
    return result;
}

int OpenFilterIndex(int type) noexcept
{
    return FilterIndex(type, true, false);
}

int SaveFilterIndex(int type) noexcept
{
    return FilterIndex(type, false, true);
}

bool PromptImageFileName(std::string& fileName, long flags, int* type, std::vector<std::string>* chosen,
                         wxWindow* parent)
{
    // With no type, or with every supported file, the form-file row is preselected.
    const int preselected = (!type || *type == kTypeSupported) ? kTypeForm : *type;
    const std::filesystem::path start = PathFromText(fileName);
    const std::string name = TextFromPath(start.filename());
    // A wildcard name is not handed to the dialog, so only the folder carries over.
    const bool pattern = name.find_first_of("*?") != std::string::npos;
    wxFileDialog dialog(parent, "Open image file", ToWx(TextFromPath(start.parent_path())),
                        pattern ? wxString() : ToWx(name), ToWx(AnyCaseWildcard(BuildImageFileFilter(true, false))),
                        wxFD_OPEN | flags);
    dialog.SetFilterIndex(OpenFilterIndex(preselected));
    if (dialog.ShowModal() != wxID_OK)
        return false;
    wxArrayString paths;
    // GetPaths is used only with wxFD_MULTIPLE; otherwise the single path is wrapped in the same
    // array.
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

std::string WithImageExtension(std::string name, int type)
{
    const std::string pattern = GetTypePattern(type);
    // GetTypePattern gives, for example, "*.jpg", and substr(2, 3) takes "jpg", so "scan" becomes
    // "scan.jpg". "scan.png" stays as it is, and "scan.txt" becomes "scan.txt.jpg". A pattern of
    // two characters or fewer adds nothing.
    if (ImageTypeFromExtension(GetFileExtension(name)) == kImageTypeUnknown && pattern.size() > 2)
        name += "." + pattern.substr(2, 3);
    return name;
}

bool MayReplaceCompletedPath(const std::filesystem::path& typed, const std::filesystem::path& completed)
{
    // Equal paths mean the name was not changed after the dialog, whose own overwrite question
    // already covered it.
    if (completed == typed)
        return true; // the dialog has asked already
    std::error_code ec;
    // If the existence check fails, the error_code overload returns false, so the file counts as
    // absent and no question is asked.
    if (!std::filesystem::exists(completed, ec))
        return true;
    return ShowMessage(TextFromPath(completed.filename()) + " already exists.\nDo you want to replace it?",
                       MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

bool AddSaveExtension(std::filesystem::path& name, std::string_view extension)
{
    // Any extension at all, even one that does not match the dialog's type, keeps the name as
    // typed.
    if (!GetFileExtension(name.string()).empty())
        return true;
    std::filesystem::path completed = name;
    // Appending with += extends the file name itself rather than adding a path element: "out"
    // becomes "out.x".
    completed += "." + std::string(extension);
    if (!MayReplaceCompletedPath(name, completed))
        return false;
    name = std::move(completed);
    return true;
}

std::optional<std::filesystem::path> SaveDialogPath(const wxFileDialog& dialog, std::string_view extension)
{
    std::filesystem::path path(dialog.GetPath().utf8_string());
    // An empty extension skips completion and the path is returned as the dialog gave it.
    if (path.empty() || (!extension.empty() && !AddSaveExtension(path, extension)))
        return std::nullopt;
    return path;
}

bool AddSaveExtension(std::string& name, std::string_view extension)
{
    // The existence check and the question work on the file-system path, and the result is
    // converted back to program text only once accepted.
    std::filesystem::path path = PathFromText(name);
    if (!AddSaveExtension(path, extension))
        return false;
    name = TextFromPath(path);
    return true;
}

bool PromptSaveImage(std::filesystem::path& fileName, long flags, int* type, wxWindow* parent)
{
    // With no type, or with every supported file, the save dialog preselects type 1, the BMP row.
    const int preselected = (!type || *type == kTypeSupported) ? 1 : *type;
    wxFileDialog dialog(parent, "Save image file", wxString::FromUTF8(fileName.parent_path().string()),
                        wxString::FromUTF8(fileName.filename().string()),
                        ToWx(AnyCaseWildcard(BuildImageFileFilter(false, true))),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT | flags);
    dialog.SetFilterIndex(SaveFilterIndex(preselected));
    if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty())
        return false;
    // Read back in the save-row order (forOpen false, imagesOnly true), the same order
    // SaveFilterIndex used to preselect.
    const int chosen = ImageTypeByIndex(dialog.GetFilterIndex(), false, true);
    const std::filesystem::path typed(dialog.GetPath().utf8_string());
    std::filesystem::path completed(WithImageExtension(typed.string(), chosen));
    if (!MayReplaceCompletedPath(typed, completed))
        return false;
    // fileName and *type change only when the whole dialog succeeds.
    fileName = std::move(completed);
    if (type)
        *type = chosen;
    return true;
}

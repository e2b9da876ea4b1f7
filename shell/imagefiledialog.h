// The file dialogs of forms, page images and reports, over the file-type
// table of doctemplates.h: the open dialog of File > Open, Help > Example
// Forms and Example Images, and the save dialog of a page image's Save As;
// the patterns a dialog is handed so that it lists files whatever the case
// of their extension; and, for every save dialog of the program, the name its
// answer is written under once the default extension is added. Paths are
// program text (cp1252), except where they are std::filesystem::path, which
// keep the file system's spelling.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class wxFileDialog;
class wxWindow;

// Shows the dialog "Open image file" with every row of the table that can be
// opened. fileName: in, the folder to start in followed by a name or a
// pattern (a pattern with "*" or "?" only gives the folder); out, the first
// chosen path. flags: wxFD_ flags added to wxFD_OPEN (wxFD_MULTIPLE lets
// several files be chosen, wxFD_FILE_MUST_EXIST). type: in, the type to
// preselect (null or kTypeSupported: the form files; a type the dialog does
// not offer leaves the first filter selected); out, the type of the filter
// the user ended with. chosen: every chosen path, in the dialog's order. True
// when the user pressed OK on at least one file.
bool PromptImageFileName(std::string& fileName, long flags, int* type, std::vector<std::string>* chosen,
                         wxWindow* parent = nullptr);

// Shows the dialog "Save image file" with the image rows that can be saved
// (BMP, JPG, PNG and TIF), asking before it replaces a file. fileName: in,
// the proposed path; out, the chosen one, given the extension of the chosen
// type when it has no image extension of its own; both as the file system
// spells them, so a name cp1252 cannot spell is kept. type: in, the type to
// preselect (null or kTypeSupported: BMP); out, the type of the chosen
// filter. False when cancelled, or when the added extension names an
// existing file that the user keeps.
bool PromptSaveImage(std::filesystem::path& fileName, long flags, int* type, wxWindow* parent = nullptr);

// The name as the save dialog returns it for that chosen type: a name without
// an image extension of its own gets the type's (the three letters after "*."
// of its pattern); a type outside the table adds nothing.
std::string WithImageExtension(std::string name, int type);

// A save dialog asks before replacing the file as typed there; the default
// extension is added to the name after the dialog has closed, so when that
// gives the name of an existing file, the replace question is asked here
// ("NAME already exists.\nDo you want to replace it?", Yes and No, No by
// default). True when completed may be written: it is the name as typed, no
// such file exists, or the user answered Yes. Paths as the file system spells
// them.
bool MayReplaceCompletedPath(const std::filesystem::path& typed, const std::filesystem::path& completed);

// name, as the save dialog returned it, with "." and extension added when its
// file name has no extension, asked about as above. False when the user keeps
// the existing file: nothing is to be written, and name stays as typed.
bool AddSaveExtension(std::string& name, std::string_view extension);
// The same for a path kept as the file system spells it.
bool AddSaveExtension(std::filesystem::path& name, std::string_view extension);
// The file a save dialog that was answered with OK is to write: its path as
// the file system spells it, with extension added as AddSaveExtension adds
// it (an empty extension adds nothing). None when the dialog gave no name or
// the user keeps the existing file.
std::optional<std::filesystem::path> SaveDialogPath(const wxFileDialog& dialog, std::string_view extension);

// The wildcard "description|patterns|description|patterns..." as the file
// dialogs are handed it, so that they list a file whatever the case of its
// extension, as the program opens it (IMG_0001.JPG under "JPG files
// (*.jpg;*.jpeg)"; the toolkit's dialog matches patterns case by case): each
// row's patterns as they stand, then the any-case form of each that has
// letters ("*.jpg" gives "*.[jJ][pP][gG]"). The descriptions stay as they
// are, and so does each row's first pattern, which a save dialog takes the
// extension of a typed name from.
std::string AnyCaseWildcard(std::string_view wildcard);

// The filter index (from 0) of that type among the rows an open dialog offers
// (0 when it offers none of that type), as the dialog preselects it.
int OpenFilterIndex(int type) noexcept;
// The same among the rows of the save dialog of a page image.
int SaveFilterIndex(int type) noexcept;

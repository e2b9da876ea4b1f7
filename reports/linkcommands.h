// The program commands an HTML page's links may run, by name: each is sent to
// the main window or to the view of the right document (a form in the
// designer, a form with its database, a page image, a report), which is found
// among the open documents, or opened or created first when the command asks
// for it. Unknown names say "Error: Unknown HTML command!".
#pragma once

#include <filesystem>
#include <functional>

#include "reports/commandlink.h"

class wxDocument;
class wxView;

namespace reports {

// Runs one command of a link. from is the report view the link was on.
void RunLinkCommand(const LinkCommand& command, wxView* from);

// The document types the commands aim at.
enum class LinkTarget { Form, Validation, Image, Report };

// Finds the document of the type and name ("//" standing for "\"), opening or
// creating it as the flags ask, and returns its first view with its window
// in front; null when there is none (after the picker was cancelled, or no
// file of that name). An image or page is named from the program folder's
// top, with or without the backslash before the name, and only a file inside
// that folder opens. file: the name as the link spelled the file's path,
// which opens a page image named by its full path even where the program's
// code page cannot spell it.
wxView* FindLinkTarget(LinkTarget target, const std::string& name, bool open, bool create,
                       const std::filesystem::path& file = {});

// Opens the database of a form a link has just opened as a "FormValidation"
// document; false when it cannot, and the document is then closed again. The
// application installs it; until then such a form opens without its database.
using FormDatabaseOpener = std::function<bool(wxDocument&)>;
void SetFormDatabaseOpener(FormDatabaseOpener opener);

} // namespace reports

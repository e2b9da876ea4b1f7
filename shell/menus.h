// The program's command vocabulary: the menu texts and status-bar prompts of
// its commands, the menu bar and key table of each document type (and of the
// main frame while no document is open), the designer's right-button menu and
// the buttons of the four toolbars.
//
// The Create... functions return new menus that the caller owns (a menu bar
// passes to the frame it is set on). Nothing here shows a window.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include <wx/accel.h>

class wxMenu;
class wxMenuBar;

struct CommandText {
    int id;
    std::string_view menuText;
    std::string_view prompt; // status-bar prompt, "\n", tooltip; empty when none
};

// The text record of one of the program's own commands, or of the framework
// commands whose texts the program gives (record moves, Edit > Undo); null
// for others.
const CommandText* FindCommandText(int id) noexcept;

// The status-bar prompt and the tooltip of a command: the two halves of its
// prompt string; empty when it has none.
std::string_view PromptOf(int id) noexcept;
std::string_view TooltipOf(int id) noexcept;

// Ids of the standard toggles the frame handles itself (the framework's
// 59392 and 59393, brought below 0x8000).
constexpr int kIdViewToolbar = 59392 - 0x8000;
constexpr int kIdViewStatusBar = 59393 - 0x8000;

// The menus of the program, named after the document types that use them;
// NoDocument is the main frame's own, shown while no document window is
// active. "FormImage" has the same menus as "XFormImage".
enum class MenuKind { NoDocument, Form, FormValidation, FormImage, HtmlReport, XFormImage };

wxMenuBar* CreateMenuBar(MenuKind kind);

// The key table of a document type's window, or of the main frame for
// NoDocument; it applies before the main frame's while the window is active.
// HtmlReport has none: its entries are empty and its table is not IsOk().
// F6 and Shift+F6 (next and previous pane) are not bound: no window of the
// program is split into panes.
std::vector<wxAcceleratorEntry> AcceleratorEntries(MenuKind kind);
wxAcceleratorTable CreateAccelerators(MenuKind kind);

// The designer's right-button menu ("Element": the items of its Form menu).
wxMenu* CreateFormContextMenu();

// The window menus of the verification (false) or the page-image (true)
// document type; kept for views that still choose by this flag.
wxMenuBar* CreateDocumentMenuBar(bool pageImage);

// The four toolbars, in the order the main frame lays them out side by side.
enum class ToolBarKind { Standard, Form, Html, Database };
constexpr int kToolBarCount = 4;

// One button of a toolbar; id 0 marks a separator.
struct ToolText {
    int id;
    const char* art;     // the desktop icon of the button; null when none fits
    const char* letters; // drawn on the button when the icon theme has no picture
    const char* tooltip; // for framework commands, which have no prompt string
};
std::span<const ToolText> ToolBarTools(ToolBarKind kind) noexcept;

// Menu texts and status-bar prompts of the program's commands, and the menu
// bar shown while no document is open.
#pragma once

#include <span>
#include <string_view>

class wxAcceleratorTable;
class wxMenu;
class wxMenuBar;

struct CommandText {
    int id;
    std::string_view menuText;
    std::string_view prompt; // status-bar prompt, "\n", tooltip; empty when none
};

// The text record of one of the program's own commands; null for others.
const CommandText* FindCommandText(int id) noexcept;

// Ids of the standard toggles the frame handles itself (the framework's
// 59392 and 59393, brought below 0x8000).
constexpr int kIdViewToolbar = 59392 - 0x8000;
constexpr int kIdViewStatusBar = 59393 - 0x8000;

// The menu bar of the main frame while no document is open.
wxMenuBar* CreateNoDocumentMenuBar();
// The menu bar of a document's window: the one above with Close, Save and
// Save As, and for a page image Process Form Image after Print Setup.
wxMenuBar* CreateDocumentMenuBar(bool pageImage);

// The menu bar of the "Form" document type (the designer), its keys, and the
// designer's right-button menu ("Element": the items of its Form menu).
wxMenuBar* CreateFormMenuBar();
wxAcceleratorTable CreateFormAccelerators();
wxMenu* CreateFormContextMenu();

// The tools of the Form toolbar, in order; 0 marks a separator.
struct ToolText {
    int id;
    const char* letters; // drawn on the button when the icon theme has no picture
};
std::span<const ToolText> FormToolBarTools() noexcept;

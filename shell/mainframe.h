// The main window (multiple-document frame) and the frame of every document
// window.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include <wx/docmdi.h>

#include "platform/win32types.h"

class wxDocManager;
enum class MenuKind;
enum class ToolBarKind;

// Placement of the main window as kept in "Application Prefs" / "WindowPos":
// flags (2: restore to maximised), show command, minimised and maximised
// positions, and the normal rectangle (right and bottom exclusive).
struct WindowPlacement {
    unsigned flags = 0;
    unsigned showCmd = 0;
    POINT minPosition{-1, -1};
    POINT maxPosition{-1, -1};
    RECT normal{};

    bool operator==(const WindowPlacement&) const = default;
};

std::string FormatWindowPlacement(const WindowPlacement& placement);
// Only a value of all ten numbers is a placement, the first two in the range
// of a 32-bit unsigned number, the others of a 32-bit signed one.
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text);

// Whether the main window can be put in the placement's normal rectangle: it
// is not empty, no side is longer than 32767 pixels (the most a display server
// takes) and it overlaps one of the screens (desktop pixels, right and bottom
// exclusive). Any numbers a settings file holds are safe here.
bool PlacementIsUsable(const WindowPlacement& placement, std::span<const RECT> screens) noexcept;

// The normal rectangle of a usable placement made to fit the screen it
// overlaps most (work areas, right and bottom exclusive; the first when it
// overlaps none): no longer or wider than that screen, and moved onto it, so
// that its title bar and menu are there to reach. A rectangle that fits is
// kept as it is.
RECT FitPlacementToScreen(const RECT& normal, std::span<const RECT> screens) noexcept;

// Where the main window first appears on a desktop of the given rectangle:
// 860 pixels wide around the centre (or from 50 to 590 when that does not fit
// to the left), 35 pixels inside the top and bottom edges.
RECT InitialFrameRect(const RECT& desktop) noexcept;

class CMainFrame : public wxDocMDIParentFrame {
public:
    explicit CMainFrame(wxDocManager* manager);

    // Shown by the views in the status bar at the next idle time.
    int m_recordNumber = 0;
    bool m_cursorInInches = true;
    double m_cursorXInches = 0, m_cursorYInches = 0;
    int m_cursorXPixels = 0, m_cursorYPixels = 0;
    int m_snap = 1;

    bool ReadWindowPlacement();
    void WriteWindowPlacement();

    // The texts of the status-bar panes for the current members.
    wxString RecordNumberText() const;
    wxString SnapText() const;
    wxString CursorPosText() const;

    // Brings the recent-file entries of the File menu up to date: of the
    // frame's own menu bar, or of a document window's when given. Called
    // between events; a menu whose entries are right is left as it is.
    void RefreshRecentFiles(wxMenuBar* bar = nullptr);

    // The standard, Form, Html and Database toolbars are groups of buttons of
    // the frame's one toolbar, side by side in that order; each is shown or
    // hidden by its View toggle, all are shown at first, and the toolbar goes
    // when none is left.
    bool IsToolBarVisible() const;
    bool IsDatabaseBarVisible() const;
    bool IsFormBarVisible() const;
    bool IsHtmlBarVisible() const;
    bool IsBarVisible(ToolBarKind kind) const;
    void ShowBar(ToolBarKind kind, bool show);
    // The first activation in the run of a view that works with a bar (the
    // designer the Form bar, the verification view the Database bar, the
    // report view the Html bar, the page views the standard bar) shows that
    // bar when it is hidden; later activations leave it as the user set it.
    void ShowBarOnFirstActivation(ToolBarKind kind);

    // The program's own commands stay disabled until whoever handles one
    // declares it available here.
    void SetCommandAvailable(int id);

    // The toolkit's idle work, less a hand-over of menus to a window that
    // has them already (a document window opened and closed within one
    // command leaves one pending).
    void OnInternalIdle() override;

private:
    void CreateStatusPanes();
    void RebuildToolBar();
    void BindBarToggle(int id, ToolBarKind kind);
    void OnClose(wxCloseEvent& event);
    void OnIdle(wxIdleEvent& event);
    // The caption names the program, then the document in front when there
    // is one: "Ordavo - name".
    void UpdateCaption();
    void OnMoveOrSize(wxEvent& event);
    void OnToggleStatusBar(wxCommandEvent& event);
    void OnUpdateStatusBar(wxUpdateUIEvent& event);
    void OnUpdateNotYetAvailable(wxUpdateUIEvent& event);
    void OnUpdateAlwaysDisabled(wxUpdateUIEvent& event);
    void SetPaneText(int pane, const wxString& text);

    std::set<int> m_availableCommands;
    wxRect m_normalRect;
    std::array<bool, 4> m_barShown{true, true, true, true}; // by ToolBarKind
    std::array<bool, 4> m_barOffered{};                       // by ToolBarKind
};

// Sizes a document window to fill the main frame's client area, at its
// top-left corner; done when a view is first shown.
void FitFrameToView(CMainFrame& main, wxWindow* childFrame);

// Posted by start-up for the print-records, export and import jobs; the
// application binds their handlers.
wxDECLARE_EVENT(EVT_ORDAVO_BATCH_PRINT, wxCommandEvent);
wxDECLARE_EVENT(EVT_ORDAVO_BATCH_EXPORT, wxCommandEvent);
wxDECLARE_EVENT(EVT_ORDAVO_BATCH_IMPORT, wxCommandEvent);

// Sent (processed at once) to the main frame by a page-image document whose
// page was identified and is to be handed to its form: the event's client
// data is the page document (a wxDocument), its string the form ID. The
// application binds the handler, which attaches the form and processes the
// page before the event returns.
wxDECLARE_EVENT(EVT_ORDAVO_PAGE_IDENTIFIED, wxCommandEvent);

// The window of a document. Its File menu lists the recent files whenever it
// opens, and the prompt of the command highlighted in its menus shows in the
// main window's status bar, as the main window's own menus do.
class CChildFrame : public wxDocMDIChildFrame {
public:
    CChildFrame(wxDocument* doc, wxView* view, wxMDIParentFrame* parent, wxWindowID id, const wxString& title);

    // Gives the window the menu bar and the key table of its document type.
    void UseMenus(MenuKind kind);

    // The window has no status bar of its own: a menu prompt, and the
    // restoring of the message when the menu closes, go to the main window.
    void DoGiveHelp(const wxString& text, bool show) override;
};

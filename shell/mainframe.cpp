#include "shell/mainframe.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/toolbar.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "common/settings.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/commandids.h"
#include "shell/docmanager.h"
#include "shell/menus.h"

wxDEFINE_EVENT(EVT_ORDAVO_BATCH_PRINT, wxCommandEvent);
wxDEFINE_EVENT(EVT_ORDAVO_BATCH_EXPORT, wxCommandEvent);
wxDEFINE_EVENT(EVT_ORDAVO_BATCH_IMPORT, wxCommandEvent);
wxDEFINE_EVENT(EVT_ORDAVO_PAGE_IDENTIFIED, wxCommandEvent);

namespace {

constexpr unsigned kRestoreToMaximized = 2;
constexpr const char kProgramCaption[] = "Ordavo";

enum Pane { PaneMessage, PaneSnap, PaneCursor, PaneRecord, PaneCaps, PaneNum, PaneScroll, PaneCount };

RECT RectFromWx(const wxRect& r)
{
    return RECT{r.GetLeft(), r.GetTop(), r.GetLeft() + r.GetWidth(), r.GetTop() + r.GetHeight()};
}

wxRect WxFromRect(const RECT& r)
{
    return wxRect(r.left, r.top, r.Width(), r.Height());
}

wxRect DesktopRect()
{
    if (wxDisplay::GetCount() > 0)
        return wxDisplay(0u).GetGeometry();
    return wxRect(0, 0, 1024, 768);
}

std::vector<RECT> ScreenRects()
{
    std::vector<RECT> screens;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        screens.push_back(RectFromWx(wxDisplay(i).GetGeometry()));
    return screens;
}

// The screens less their panels: where a window is meant to lie.
std::vector<RECT> WorkAreas()
{
    std::vector<RECT> areas;
    for (unsigned i = 0; i < wxDisplay::GetCount(); ++i)
        areas.push_back(RectFromWx(wxDisplay(i).GetClientArea()));
    return areas;
}

bool LockKeysReadable()
{
    // The lock-key state can be queried on X11 only.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(wayland && *wayland);
}

} // namespace

std::string FormatWindowPlacement(const WindowPlacement& p)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd,
                  static_cast<int>(p.minPosition.x), static_cast<int>(p.minPosition.y),
                  static_cast<int>(p.maxPosition.x), static_cast<int>(p.maxPosition.y),
                  static_cast<int>(p.normal.left), static_cast<int>(p.normal.top),
                  static_cast<int>(p.normal.right), static_cast<int>(p.normal.bottom));
    return buffer;
}

std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text)
{
    // Read wide and checked against the ranges, whatever the file holds.
    long long v[10] = {};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            if (at == end || *at != ',')
                return std::nullopt;
            ++at;
        }
        while (at != end && (*at == ' ' || *at == '\t'))
            ++at;
        const auto [next, ec] = std::from_chars(at, end, v[i]);
        if (ec != std::errc())
            return std::nullopt;
        at = next;
    }
    for (int i = 0; i < 10; ++i) {
        const long long low = i < 2 ? 0 : std::numeric_limits<LONG>::min();
        const long long high =
            i < 2 ? std::numeric_limits<unsigned>::max() : std::numeric_limits<LONG>::max();
        if (v[i] < low || v[i] > high)
            return std::nullopt;
    }
    const auto n = [&v](int i) { return static_cast<LONG>(v[i]); };
    WindowPlacement p;
    p.flags = static_cast<unsigned>(v[0]);
    p.showCmd = static_cast<unsigned>(v[1]);
    p.minPosition = POINT{n(2), n(3)};
    p.maxPosition = POINT{n(4), n(5)};
    p.normal = RECT{n(6), n(7), n(8), n(9)};
    return p;
}

bool PlacementIsUsable(const WindowPlacement& placement, std::span<const RECT> screens) noexcept
{
    constexpr long long kLargestSide = 32767;
    const RECT& r = placement.normal;
    const long long width = static_cast<long long>(r.right) - r.left;
    const long long height = static_cast<long long>(r.bottom) - r.top;
    if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return false;
    for (const RECT& screen : screens)
        if (std::max(r.left, screen.left) < std::min(r.right, screen.right) &&
            std::max(r.top, screen.top) < std::min(r.bottom, screen.bottom))
            return true;
    return false;
}

RECT FitPlacementToScreen(const RECT& normal, std::span<const RECT> screens) noexcept
{
    const auto overlap = [&normal](const RECT& screen) {
        const long long w = static_cast<long long>(std::min(normal.right, screen.right)) -
                            std::max(normal.left, screen.left);
        const long long h = static_cast<long long>(std::min(normal.bottom, screen.bottom)) -
                            std::max(normal.top, screen.top);
        return w > 0 && h > 0 ? w * h : 0;
    };
    if (screens.empty())
        return normal;
    // On no work area at all (only on a panel): the first screen's.
    const RECT& screen = *std::ranges::max_element(screens, std::less<>(), overlap);
    const LONG width = static_cast<LONG>(std::min<long long>(static_cast<long long>(normal.right) - normal.left,
                                                             static_cast<long long>(screen.right) - screen.left));
    const LONG height = static_cast<LONG>(std::min<long long>(static_cast<long long>(normal.bottom) - normal.top,
                                                              static_cast<long long>(screen.bottom) - screen.top));
    const LONG left = std::clamp(normal.left, screen.left, screen.right - width);
    const LONG top = std::clamp(normal.top, screen.top, screen.bottom - height);
    return RECT{left, top, left + width, top + height};
}

RECT InitialFrameRect(const RECT& desktop) noexcept
{
    RECT r;
    const LONG centre = (desktop.left + desktop.right) / 2;
    if (centre - 430 >= 0) {
        r.left = centre - 430;
        r.right = centre + 430;
    } else {
        r.left = 50;
        r.right = 590;
    }
    r.top = desktop.top + 35;
    if (r.top < 0)
        r.top = 5;
    r.bottom = desktop.bottom - 35;
    if (r.right > desktop.right)
        r.right = desktop.right - 5;
    return r;
}

CMainFrame::CMainFrame(wxDocManager* manager)
    : wxDocMDIParentFrame(manager, nullptr, wxID_ANY, kProgramCaption, wxDefaultPosition, wxDefaultSize,
                          wxDEFAULT_FRAME_STYLE)
{
    m_normalRect = WxFromRect(InitialFrameRect(RectFromWx(DesktopRect())));
    SetSize(m_normalRect);

    SetMenuBar(CreateMenuBar(MenuKind::NoDocument));
    SetAcceleratorTable(CreateAccelerators(MenuKind::NoDocument));
    CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TOP)->SetToolBitmapSize(wxSize(16, 16));
    RebuildToolBar();
    CreateStatusPanes();
    ReadWindowPlacement();

    // Bound after the base class's own handlers, so these run first.
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdle, this);
    Bind(wxEVT_MOVE, &CMainFrame::OnMoveOrSize, this);
    Bind(wxEVT_SIZE, &CMainFrame::OnMoveOrSize, this);
    Bind(wxEVT_MENU, &CMainFrame::OnToggleStatusBar, this, kIdViewStatusBar);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateStatusBar, this, kIdViewStatusBar);
    // Commands whose windows and dialogs are not part of the program yet stay
    // disabled (SetCommandAvailable).
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateNotYetAvailable, this, cmd::FirstOwnRange, cmd::LastOwnRange);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateNotYetAvailable, this, cmd::CalibrationHelp);
    for (int id : {int(wxID_CUT), int(wxID_COPY), int(wxID_PASTE), int(wxID_CONTEXT_HELP), int(wxID_HELP_CONTENTS),
                   cmd::FirstRecord, cmd::LastRecord, cmd::NextRecord, cmd::PrevRecord})
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateNotYetAvailable, this, id);
    // The framework's Undo of the page-image and HTML windows has nothing to
    // undo; the document windows are pages of one notebook, which the
    // toolkit neither cascades, tiles nor arranges.
    for (int id : {cmd::StandardUndo, int(wxID_MDI_WINDOW_CASCADE), int(wxID_MDI_WINDOW_TILE_HORZ),
                   int(wxID_MDI_WINDOW_ARRANGE_ICONS)})
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateAlwaysDisabled, this, id);
    BindBarToggle(kIdViewToolbar, ToolBarKind::Standard);
    BindBarToggle(cmd::DatabaseToolbar, ToolBarKind::Database);
    BindBarToggle(cmd::FormToolbar, ToolBarKind::Form);
    BindBarToggle(cmd::HtmlToolbar, ToolBarKind::Html);
}

namespace {

// A toolbar picture from the desktop's icon theme, or a plain lettered one
// when the theme has none.
wxBitmap ToolBitmap(const char* art, const wxString& letters)
{
    const wxSize size(16, 16);
    if (art) {
        wxBitmap bitmap = wxArtProvider::GetBitmap(art, wxART_TOOLBAR, size);
        if (bitmap.IsOk())
            return bitmap;
    }
    wxBitmap bitmap(size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxGREY_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetFont(wxFont(wxFontInfo(6)));
    dc.SetTextForeground(*wxBLACK);
    const wxSize extent = dc.GetTextExtent(letters);
    dc.DrawText(letters, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxString FromView(std::string_view text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

} // namespace

void CMainFrame::RebuildToolBar()
{
    wxToolBar* bar = GetToolBar();
    if (!bar)
        return;
    bar->ClearTools();
    bool any = false;
    for (int k = 0; k < kToolBarCount; ++k) {
        if (!m_barShown[static_cast<size_t>(k)])
            continue;
        if (any)
            bar->AddSeparator();
        any = true;
        for (const ToolText& tool : ToolBarTools(static_cast<ToolBarKind>(k))) {
            if (tool.id == 0) {
                bar->AddSeparator();
                continue;
            }
            const wxString tip = tool.tooltip ? wxString(tool.tooltip) : FromView(TooltipOf(tool.id));
            // The buttons show only their pictures; the label names the
            // entry of the toolkit's overflow menu, where the buttons that
            // do not fit the window's width go.
            const CommandText* text = FindCommandText(tool.id);
            const wxString label =
                text ? wxStripMenuCodes(FromView(text->menuText), wxStrip_Mnemonics | wxStrip_Accel) : tip;
            bar->AddTool(tool.id, label, ToolBitmap(tool.art, tool.letters), tip,
                         tool.id == cmd::SnapToGrid ? wxITEM_CHECK : wxITEM_NORMAL);
            bar->SetToolLongHelp(tool.id, FromView(PromptOf(tool.id)));
        }
    }
    bar->Realize();
    bar->Show(any);
    SendSizeEvent();
}

bool CMainFrame::IsBarVisible(ToolBarKind kind) const
{
    return m_barShown[static_cast<size_t>(kind)] && GetToolBar() && GetToolBar()->IsShown();
}

bool CMainFrame::IsToolBarVisible() const
{
    return IsBarVisible(ToolBarKind::Standard);
}

bool CMainFrame::IsDatabaseBarVisible() const
{
    return IsBarVisible(ToolBarKind::Database);
}

bool CMainFrame::IsFormBarVisible() const
{
    return IsBarVisible(ToolBarKind::Form);
}

bool CMainFrame::IsHtmlBarVisible() const
{
    return IsBarVisible(ToolBarKind::Html);
}

void CMainFrame::ShowBar(ToolBarKind kind, bool show)
{
    bool& shown = m_barShown[static_cast<size_t>(kind)];
    if (shown == show)
        return;
    shown = show;
    RebuildToolBar();
}

void CMainFrame::ShowBarOnFirstActivation(ToolBarKind kind)
{
    bool& offered = m_barOffered[static_cast<size_t>(kind)];
    if (offered)
        return;
    offered = true;
    ShowBar(kind, true);
}

void CMainFrame::BindBarToggle(int id, ToolBarKind kind)
{
    Bind(wxEVT_MENU, [this, kind](wxCommandEvent&) { ShowBar(kind, !IsBarVisible(kind)); }, id);
    Bind(wxEVT_UPDATE_UI, [this, kind](wxUpdateUIEvent& event) {
        event.Enable(true);
        event.Check(IsBarVisible(kind));
    }, id);
}

void CMainFrame::CreateStatusPanes()
{
    wxStatusBar* bar = CreateStatusBar(PaneCount);
    const wxString samples[PaneCount] = {"", "Snap:  ", "10.000,10.000", "Record Number 00000", "CAP", "NUM", "SCRL"};
    int widths[PaneCount];
    widths[PaneMessage] = -1;
    for (int i = 1; i < PaneCount; ++i)
        widths[i] = bar->GetTextExtent(samples[i]).GetWidth() + 16;
    bar->SetStatusWidths(PaneCount, widths);
    SetStatusBarPane(PaneMessage);
}

wxString CMainFrame::RecordNumberText() const
{
    return wxString::Format("Record Number %d", m_recordNumber);
}

wxString CMainFrame::SnapText() const
{
    return wxString::Format("Snap: %d", m_snap);
}

wxString CMainFrame::CursorPosText() const
{
    char buffer[64];
    if (m_cursorInInches)
        std::snprintf(buffer, sizeof buffer, "%3.3f, %3.3f", m_cursorXInches, m_cursorYInches);
    else
        std::snprintf(buffer, sizeof buffer, "%d, %d", m_cursorXPixels, m_cursorYPixels);
    return wxString::FromUTF8(buffer);
}

void CMainFrame::SetPaneText(int pane, const wxString& text)
{
    wxStatusBar* bar = GetStatusBar();
    if (bar && bar->GetStatusText(pane) != text)
        bar->SetStatusText(text, pane);
}

void CMainFrame::OnInternalIdle()
{
#ifdef __WXGTK__
    // The toolkit brings the document window inserted last to the front at
    // its next idle time and hands it its menus. A window inserted and closed
    // again before then (a scanned page processed, saved and closed within
    // one command) leaves that step pending for the window now last, which
    // has its menus already: handing them over a second time is refused.
    if (m_justInserted && GetClientWindow()) {
        wxMDIChildFrame* last = nullptr;
        for (wxWindow* child : GetClientWindow()->GetChildren())
            if (auto* frame = wxDynamicCast(child, wxMDIChildFrame))
                last = frame;
        if (last && last->GetMenuBar() && last->GetMenuBar()->IsAttached())
            m_justInserted = false;
    }
#endif
    wxDocMDIParentFrame::OnInternalIdle();
}

void CMainFrame::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    // The recent files are brought up to date between events, never while
    // a menu opens.
    RefreshRecentFiles();
    UpdateCaption();
    if (!GetStatusBar() || !GetStatusBar()->IsShown())
        return;
    SetPaneText(PaneSnap, SnapText());
    SetPaneText(PaneCursor, CursorPosText());
    SetPaneText(PaneRecord, RecordNumberText());
    if (LockKeysReadable()) {
        SetPaneText(PaneCaps, wxGetKeyState(WXK_CAPITAL) ? "CAP" : "");
        SetPaneText(PaneNum, wxGetKeyState(WXK_NUMLOCK) ? "NUM" : "");
        SetPaneText(PaneScroll, wxGetKeyState(WXK_SCROLL) ? "SCRL" : "");
    }
}

void CMainFrame::UpdateCaption()
{
    wxString caption = kProgramCaption;
    if (wxDocManager* manager = GetDocumentManager())
        if (wxDocument* doc = manager->GetCurrentDocument())
            caption += " - " + doc->GetUserReadableName();
    if (GetTitle() != caption)
        SetTitle(caption);
}

void CMainFrame::OnMoveOrSize(wxEvent& event)
{
    event.Skip();
    if (!IsMaximized() && !IsIconized() && !IsFullScreen())
        m_normalRect = GetRect();
}

bool CMainFrame::ReadWindowPlacement()
{
    const auto placement = ParseWindowPlacement(GetSettingText(Setting::WindowPos));
    // A window placed on a display that is gone, or beyond any display, stays
    // where it first appears.
    if (!placement || !PlacementIsUsable(*placement, ScreenRects()))
        return false;
    // The saved show command is "hidden": start-up shows the window itself,
    // in its normal rectangle even when it was maximised at close; one saved
    // on a larger screen is brought within this one.
    m_normalRect = WxFromRect(FitPlacementToScreen(placement->normal, WorkAreas()));
    SetSize(m_normalRect);
    return true;
}

void CMainFrame::WriteWindowPlacement()
{
    WindowPlacement p;
    p.flags = IsMaximized() ? kRestoreToMaximized : 0;
    p.showCmd = 0;
    p.normal = RectFromWx(m_normalRect);
    WriteSettingText(Setting::WindowPos, FormatWindowPlacement(p));
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    WriteWindowPlacement();
    // As Window > Close All: every modified document is asked about before
    // any closes, and a Cancel keeps them all. (The toolkit's own loop asks
    // and closes one at a time, and would step on to a page already gone
    // with the form that took it.)
    if (wxDocManager* manager = GetDocumentManager()) {
        if (!event.CanVeto()) {
            const wxDocVector open = manager->GetDocumentsVector();
            CloseWithoutQuestions(*manager, {open.begin(), open.end()});
        } else if (!SaveAndCloseAll(*manager)) {
            event.Veto();
            return;
        }
    }
    event.Skip(); // the document frame closes the window
}

void CMainFrame::RefreshRecentFiles(wxMenuBar* bar)
{
    if (!bar)
        bar = GetMenuBar();
    wxDocManager* manager = GetDocumentManager();
    wxFileHistory* history = manager ? manager->GetFileHistory() : nullptr;
    if (!bar || !history)
        return;
    wxMenuItem* exitItem = nullptr;
    wxMenu* file = nullptr;
    exitItem = bar->FindItem(wxID_EXIT, &file);
    if (!exitItem || !file)
        return;
    // Remove the entries of the last refresh: the recent files, and the
    // separator below them, sit just above Exit.
    auto above = [&]() -> wxMenuItem* {
        const int exitPos = file->GetMenuItems().IndexOf(exitItem);
        return exitPos > 0 ? file->FindItemByPosition(static_cast<size_t>(exitPos - 1)) : nullptr;
    };
    auto isRecent = [](const wxMenuItem* item) {
        return item && item->GetId() >= wxID_FILE1 && item->GetId() <= wxID_FILE9;
    };
    std::vector<wxString> wanted, shown;
    for (std::size_t i = 0; i < history->GetCount(); ++i) {
        wxString path = history->GetHistoryFile(i);
        path.Replace("&", "&&");
        path.Replace("\t", " "); // the toolkit would read a key after a tab
        wanted.push_back(wxString::Format("&%zu %s", i + 1, path));
    }
    for (const wxMenuItem* item : file->GetMenuItems())
        if (isRecent(item))
            shown.push_back(item->GetItemLabel());
    // A menu is changed only while it is closed: items added to a menu that
    // is opening do not fit the size the toolkit gave it.
    if (wanted == shown)
        return;
    if (wxMenuItem* last = above(); last && last->IsSeparator()) {
        const int exitPos = file->GetMenuItems().IndexOf(exitItem);
        if (exitPos > 1 && isRecent(file->FindItemByPosition(static_cast<size_t>(exitPos - 2))))
            file->Destroy(last);
    }
    while (isRecent(above()))
        file->Destroy(above());
    size_t pos = static_cast<size_t>(file->GetMenuItems().IndexOf(exitItem));
    for (std::size_t i = 0; i < wanted.size(); ++i)
        file->Insert(pos++, wxID_FILE1 + static_cast<int>(i), wanted[i]);
    if (!wanted.empty())
        file->InsertSeparator(pos);
}

void FitFrameToView(CMainFrame& main, wxWindow* childFrame)
{
    main.Layout();
    wxWindow* client = main.GetClientWindow();
    if (!client || !childFrame)
        return;
    childFrame->SetSize(wxRect(wxPoint(0, 0), client->GetClientSize()));
}

void CMainFrame::OnToggleStatusBar(wxCommandEvent&)
{
    if (wxStatusBar* bar = GetStatusBar()) {
        bar->Show(!bar->IsShown());
        SendSizeEvent();
    }
}

void CMainFrame::OnUpdateStatusBar(wxUpdateUIEvent& event)
{
    event.Check(GetStatusBar() && GetStatusBar()->IsShown());
}

void CMainFrame::SetCommandAvailable(int id)
{
    m_availableCommands.insert(id);
}

void CMainFrame::OnUpdateNotYetAvailable(wxUpdateUIEvent& event)
{
    // The toolbar toggles in the range are the frame's own: their handlers
    // come next.
    if (event.GetId() == cmd::DatabaseToolbar || event.GetId() == cmd::FormToolbar ||
        event.GetId() == cmd::HtmlToolbar) {
        event.Skip();
        return;
    }
    event.Enable(m_availableCommands.contains(event.GetId()));
}

void CMainFrame::OnUpdateAlwaysDisabled(wxUpdateUIEvent& event)
{
    event.Enable(false);
}

CChildFrame::CChildFrame(wxDocument* doc, wxView* view, wxMDIParentFrame* parent, wxWindowID id,
                         const wxString& title)
    : wxDocMDIChildFrame(doc, view, parent, id, title)
{
    // The recent files are brought up to date between events, never while
    // a menu opens.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& event) {
        event.Skip();
        if (auto* main = dynamic_cast<CMainFrame*>(GetMDIParent()))
            main->RefreshRecentFiles(GetMenuBar());
    });
}

void CChildFrame::UseMenus(MenuKind kind)
{
    SetMenuBar(CreateMenuBar(kind));
    SetAcceleratorTable(CreateAccelerators(kind));
}

void CChildFrame::DoGiveHelp(const wxString& text, bool show)
{
    if (wxMDIParentFrame* main = GetMDIParent())
        main->DoGiveHelp(text, show);
}

#include "documents/viewcanvas.h"

#include <wx/app.h>

#include "shell/mainframe.h"
#include "shell/menus.h"
#include "shell/viewscroll.h"

CViewCanvas::CViewCanvas(wxView* view, wxWindow* parent)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL), m_view(view)
{
    SetBackgroundColour(*wxWHITE);
    SetScrollRate(10, 10);
    // The page scrolls by its view's commands (Page Up, Page Down, Ctrl+Home,
    // Ctrl+End) and the scroll bars.
    ScrollByCommandsOnly(*this);
}

void CViewCanvas::OnDraw(wxDC& dc)
{
    if (m_view)
        m_view->OnDraw(&dc);
}

wxFrame* CreateViewFrame(wxDocument* doc, wxView* view, MenuKind kind)
{
    auto* main = dynamic_cast<wxMDIParentFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    if (!main)
        return nullptr;
    auto* frame = new CChildFrame(doc, view, main, wxID_ANY, doc->GetUserReadableName());
    frame->UseMenus(kind);
    return frame;
}

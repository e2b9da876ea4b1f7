// The scrolled window the page views draw in (it paints through its view's
// OnDraw), and the child frame every document view opens in with the menus of
// its document type.
#pragma once

#include <wx/docview.h>
#include <wx/scrolwin.h>

class CViewCanvas : public wxScrolledWindow {
public:
    CViewCanvas(wxView* view, wxWindow* parent);
    void OnDraw(wxDC& dc) override;

private:
    wxView* m_view;
};

enum class MenuKind;

// The child frame of a document's view, with the menu bar and key table of
// its document type, in the main frame; null when there is no main frame.
wxFrame* CreateViewFrame(wxDocument* doc, wxView* view, MenuKind kind);

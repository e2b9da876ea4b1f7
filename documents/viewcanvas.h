// The scrolled window the plain document views draw in: it paints through
// its view's OnDraw.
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
// The same for the verification (false) or the page-image (true) type.
wxFrame* CreateViewFrame(wxDocument* doc, wxView* view, bool pageImage);

// The view of the "XFormImage" document type: a plain view of the page
// image, scaled to fit the window's width, in a scrolled window. (The page
// view with its zoom and cursor position takes its place.)
#pragma once

#include <wx/bitmap.h>
#include <wx/docview.h>

class CXImageView : public wxView {
    wxDECLARE_DYNAMIC_CLASS(CXImageView);

public:
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnClose(bool deleteWindow) override;

private:
    wxWindow* m_canvas = nullptr;
    wxBitmap m_picture;
};

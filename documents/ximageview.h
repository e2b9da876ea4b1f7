// The view of the "XFormImage" document type: the page at a zoom factor in a
// scrolled canvas. Zoom In and Zoom Out step by 1.41 while the factor lies
// inside 1/32 .. 32 (the last step may pass the limit; the commands are
// disabled beyond it), Zoom All fits the whole page, Zoom 100% shows it pixel
// for pixel. Every change of what is shown goes to all views of the document
// with PageChangedHint; on it the view keeps its scroll position in
// proportion and sizes its child frame to the zoomed page inside the main
// window, unless the frame is minimised or maximised. Copy puts the page on
// the clipboard ("Unable to set Clipboard data" when that fails); the rest is
// the shared page view's (documents/pageview.h).
#pragma once

#include "documents/pageview.h"
#include "shell/menus.h"

class CXImageDoc;

class CXImageView : public CPageView {
    wxDECLARE_DYNAMIC_CLASS(CXImageView);

public:
    CXImageView() = default;

    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    wxSize PageSize() const override;
    void DrawPage(CDC& dc, long left, long top, long width, long height) const override;

protected:
    MenuKind Menus() const noexcept override { return MenuKind::XFormImage; }
    imagezoom::Style ZoomStyle() const noexcept override { return imagezoom::Style::Live; }
    void ApplyZoom(double zoom) override;
    HGLOBAL CopyPageDib() const override;
    void ReportCopyFailure() override;
    void BindCommands() override;

private:
    CXImageDoc* Doc() const;
    // Sizes the child frame to show the zoomed page within the main window.
    void FitFrameToPage();

    bool m_fitted = false;
};

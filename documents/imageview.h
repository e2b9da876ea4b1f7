// The view of the older "FormImage" document type: the page's DIB painted
// with its palette at a zoom factor. Each zoom step is clamped to 1/32 .. 32,
// Zoom All fits 98 % of the client area, and a zoom takes effect in this view
// alone (no hint to the others, no frame sizing). Page Up and Page Down move
// by the client height. Copy puts the DIB on
// the clipboard without a message when that fails; Paste (enabled while the
// clipboard offers a page) makes the clipboard's page the document's, which
// is then modified. The rest is the shared page view's (documents/pageview.h).
#pragma once

#include "documents/pageview.h"
#include "shell/menus.h"

class CImageDoc;

class CImageView : public CPageView {
    wxDECLARE_DYNAMIC_CLASS(CImageView);

public:
    CImageView() = default;

    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    wxSize PageSize() const override;
    void DrawPage(CDC& dc, long left, long top, long width, long height) const override;
    // Edit > Paste. False when the clipboard offers no page.
    bool Paste();

protected:
    MenuKind Menus() const noexcept override { return MenuKind::FormImage; }
    imagezoom::Style ZoomStyle() const noexcept override { return imagezoom::Style::Older; }
    void ApplyZoom(double zoom) override;
    HGLOBAL CopyPageDib() const override;
    void BindCommands() override;
    int PageStep() const override;

private:
    CImageDoc* Doc() const;

    bool m_fitted = false;
};

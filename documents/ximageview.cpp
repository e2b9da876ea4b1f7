/*
 * Shows an XFormImage document's page in the shared page view at the zoom m_zoom. PageSize and
 * DrawPage read the page through Doc and yield nothing when there is no page. ApplyZoom stores the
 * factor and sends PageChangedHint to all views; their OnUpdate then rescales the scroll position
 * and refits the child frame. The first update also fits the frame to the main window once,
 * guarded by m_fitted.
 */
#include "documents/ximageview.h"

#include <wx/frame.h>
#include <wx/scrolwin.h>

#include "documents/ximagedoc.h"
#include "platform/dc/dc.h"
#include "platform/services/messagebox.h"
#include "shell/commandids.h"
#include "shell/mainframe.h"

wxIMPLEMENT_DYNAMIC_CLASS(CXImageView, CPageView);

CXImageDoc* CXImageView::Doc() const
{
    return dynamic_cast<CXImageDoc*>(GetDocument());
}

wxSize CXImageView::PageSize() const
{
    const CXImageDoc* doc = Doc();
    if (!doc || !doc->HasPage())
        return {0, 0};
    // Page size in image pixels, unzoomed, with each side cast to int.
    return {static_cast<int>(doc->Image()->Width()), static_cast<int>(doc->Image()->Height())};
}

void CXImageView::DrawPage(CDC& dc, long left, long top, long width, long height) const
{
    const CXImageDoc* doc = Doc();
    if (!doc || !doc->HasPage())
        return;
    const CRasterImage& page = *doc->Image();
    const auto l = static_cast<int>(left), t = static_cast<int>(top);
    const auto w = static_cast<int>(width), h = static_cast<int>(height);
    // Screen drawing honours the zoom; printing stretches the whole page into the given rectangle.
    if (!dc.IsPrinting()) {
        // Pixel for pixel at 100 %, otherwise only the visible part resampled.
        if (m_zoom == 1.0)
            page.DrawToDevice(&dc, l, t);
        else
            page.DrawToDevice(&dc, l, t, w, h);
        return;
    }
    // On paper, a page without an alpha plane or palette alpha is stretched directly; otherwise a
    // flattened copy is drawn, so the document's own image stays unchanged.
    if (!page.HasAlphaPlane() && !page.PaletteHasAlpha()) {
        page.StretchToDevice(&dc, l, t, w, h, SRCCOPY);
        return;
    }
    CRasterImage flat(page);
    flat.FlattenAlpha();
    flat.StretchToDevice(&dc, l, t, w, h, SRCCOPY);
}

void CXImageView::ApplyZoom(double zoom)
{
    m_zoom = zoom;
    if (wxDocument* doc = GetDocument())
        doc->UpdateAllViews(nullptr, PageChangedHint());
}

HGLOBAL CXImageView::CopyPageDib() const
{
    const CXImageDoc* doc = Doc();
    return doc && doc->HasPage() ? doc->Image()->CopyToGlobalDib() : nullptr;
}

void CXImageView::ReportCopyFailure()
{
    ShowMessage("Unable to set Clipboard data", MB_OK);
}

void CXImageView::BindCommands()
{
    // Zoom In and Zoom Out are enabled only while the current factor allows another step in that
    // direction.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(imagezoom::CanZoomIn(m_zoom)); }, cmd::ZoomIn);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(imagezoom::CanZoomOut(m_zoom)); }, cmd::ZoomOut);
}

void CXImageView::OnUpdate(wxView*, wxObject* hint)
{
    wxScrolledWindow* canvas = Canvas();
    if (!canvas)
        return;
    if (!m_fitted) {
        // The first update: the window fills the main frame's client area.
        m_fitted = true;
        FitFrameToView();
    }
    // Without a page there are no scroll sizes to keep, only a repaint.
    if (PageSize().x <= 0) {
        Invalidate();
        return;
    }
    // Any hint other than a page change resets the scroll sizes without keeping the position.
    if (hint != PageChangedHint()) {
        SetScrollSizes();
        Invalidate();
        return;
    }
    // The same part of the page stays in view as far as the new size allows.
    int unitsX = 0, unitsY = 0;
    canvas->GetViewStart(&unitsX, &unitsY);
    const wxSize oldTotal = canvas->GetVirtualSize();
    SetScrollSizes();
    const wxSize total = ZoomedSize();
    const wxSize client = GetFrame() ? GetFrame()->GetClientSize() : canvas->GetClientSize();
    // A zero old size would divide by zero, so the position is then left as SetScrollSizes set it.
    if (oldTotal.x > 0 && oldTotal.y > 0) {
        // The start is scaled by new over old size, and set to 0 on an axis where the page fits
        // the client; start 50 with width 1000 going to 2000 gives 100.
        const long long x = client.x < total.x ? static_cast<long long>(unitsX) * total.x / oldTotal.x : 0;
        const long long y = client.y < total.y ? static_cast<long long>(unitsY) * total.y / oldTotal.y : 0;
        canvas->Scroll(static_cast<int>(x), static_cast<int>(y));
    }
    FitFrameToPage();
    Invalidate();
}

void CXImageView::FitFrameToPage()
{
    auto* frame = dynamic_cast<wxFrame*>(GetFrame());
    CMainFrame* main = ProgramMainFrame();
    // A minimised or maximised frame keeps its size.
    if (!frame || !main || frame->IsIconized() || frame->IsMaximized())
        return;
    wxWindow* area = main->GetClientWindow();
    if (!area)
        return;
    const wxRect at = frame->GetRect();
    const wxSize client = frame->GetClientSize();
    const wxSize room = area->GetClientSize();
    const wxSize total = ZoomedSize();
    const imagezoom::FrameSize size = imagezoom::FrameForPage(at.x, at.y, at.width, at.height, client.x, client.y,
                                                              room.x, room.y, total.x, total.y);
    // Not moved, its place among the windows kept.
    frame->SetSize(size.width, size.height);
}

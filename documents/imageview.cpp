/*
 * Adapts CPageView to a CImageDoc. The page's size and painting come from the document's DIB and
 * palette, a zoom changes only this view's scroll sizes, and Paste replaces the document's DIB
 * from the clipboard.
 */
#include "documents/imageview.h"

#include <utility>

#include <wx/scrolwin.h>
#include <wx/utils.h>

#include "documents/imagedoc.h"
#include "platform/dc/dibpaint.h"
#include "platform/dib.h"
#include "shell/commandids.h"

wxIMPLEMENT_DYNAMIC_CLASS(CImageView, CPageView);

CImageDoc* CImageView::Doc() const
{
    // Null when the view sits on a document of another type; the page methods then report no page
    // or do nothing.
    return dynamic_cast<CImageDoc*>(GetDocument());
}

wxSize CImageView::PageSize() const
{
    const CImageDoc* doc = Doc();
    if (!doc || !doc->HasPage())
        return {0, 0};
    return {static_cast<int>(doc->Width()), static_cast<int>(doc->Height())};
}

void CImageView::DrawPage(CDC& dc, long left, long top, long width, long height) const
{
    const CImageDoc* doc = Doc();
    if (!doc || !doc->HasPage())
        return;
    const RECT dest{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
                    static_cast<LONG>(top + height)};
    // The whole DIB is stretched into the destination rectangle that the page view computes.
    const RECT source{0, 0, static_cast<LONG>(doc->Width()), static_cast<LONG>(doc->Height())};
    PaintDib(dc, dest, doc->Dib(), source, doc->Palette());
}

void CImageView::ApplyZoom(double zoom)
{
    m_zoom = zoom;
    SetScrollSizes();
    Invalidate();
}

HGLOBAL CImageView::CopyPageDib() const
{
    const CImageDoc* doc = Doc();
    return doc ? CopyGlobalHandle(doc->Dib()) : nullptr;
}

bool CImageView::Paste()
{
    CImageDoc* doc = Doc();
    if (!doc)
        return false;
    wxBusyCursor wait;
    GlobalHandle dib(PageDibFromClipboard());
    if (!dib)
        return false;
    doc->SetDib(std::move(dib));
    // Takes size, kind, palette and resolution from the new DIB, and may ask for a resolution,
    // before the views redraw.
    doc->InitImageInfo();
    doc->Modify(true);
    doc->UpdateAllViews(nullptr, PageChangedHint());
    return true;
}

int CImageView::PageStep() const
{
    wxScrolledWindow* canvas = Canvas();
    // At least one pixel, so a step still moves when the window has no client height.
    return canvas ? std::max(1, canvas->GetClientSize().y) : 1;
}

void CImageView::BindCommands()
{
    // No limits shown: a step at the limit stays there.
    for (int id : {cmd::ZoomIn, cmd::ZoomOut})
        Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, id);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Paste(); }, wxID_PASTE);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(ClipboardHasPage()); }, wxID_PASTE);
}

void CImageView::OnUpdate(wxView*, wxObject*)
{
    if (!Canvas())
        return;
    SetScrollSizes();
    Invalidate();
    // The frame is fitted to the page on the first update that has a canvas; later updates keep
    // whatever size the frame has by then.
    if (!m_fitted) {
        m_fitted = true;
        FitFrameToView();
    }
}

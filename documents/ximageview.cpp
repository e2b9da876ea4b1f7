#include "documents/ximageview.h"

#include <algorithm>

#include <wx/dc.h>
#include <wx/image.h>

#include "documents/viewcanvas.h"
#include "documents/ximagedoc.h"

wxIMPLEMENT_DYNAMIC_CLASS(CXImageView, wxView);

namespace {

// The page shown at a quarter of its pixels or less: one page pixel in four
// (or more) either way, ink where any of them is ink.
wxBitmap PagePicture(const CRasterImage& page)
{
    const long step = std::max(1L, page.Width() / 800);
    const long w = page.Width() / step, h = page.Height() / step;
    if (w <= 0 || h <= 0 || page.BitsPerPixel() != 1)
        return wxBitmap();
    wxImage image(static_cast<int>(w), static_cast<int>(h));
    const int ink = page.InkIndex();
    unsigned char* rgb = image.GetData();
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            bool dark = false;
            for (long dy = 0; dy < step && !dark; ++dy)
                for (long dx = 0; dx < step && !dark; ++dx)
                    dark = page.PixelIndexAt(x * step + dx, page.Height() - 1 - (y * step + dy)) == ink;
            unsigned char* p = rgb + 3 * (y * w + x);
            p[0] = p[1] = p[2] = dark ? 0 : 255;
        }
    return wxBitmap(image);
}

} // namespace

bool CXImageView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    wxFrame* frame = CreateViewFrame(doc, this, true);
    if (!frame)
        return true;
    SetFrame(frame);
    m_canvas = new CViewCanvas(this, frame);
    frame->Show();
    return true;
}

void CXImageView::OnUpdate(wxView*, wxObject*)
{
    auto* doc = dynamic_cast<CXImageDoc*>(GetDocument());
    m_picture = doc && doc->Image() ? PagePicture(*doc->Image()) : wxBitmap();
    if (!m_canvas)
        return;
    if (m_picture.IsOk())
        static_cast<CViewCanvas*>(m_canvas)->SetVirtualSize(m_picture.GetWidth(), m_picture.GetHeight());
    m_canvas->Refresh();
}

void CXImageView::OnDraw(wxDC* dc)
{
    if (dc && m_picture.IsOk())
        dc->DrawBitmap(m_picture, 0, 0);
}

bool CXImageView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    Activate(false);
    if (deleteWindow && GetFrame()) {
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    return true;
}

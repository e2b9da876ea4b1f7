/*
 * Shows the form at a fixed 96 dpi with no zoom. OnCreate puts the document in database mode and
 * makes the frame and canvas, OnUpdate sizes the canvas to the stacked pages, and OnDraw has every
 * item draw itself through a CWxDC.
 */
#include "documents/formsvalview.h"

#include <wx/dc.h>

#include "documents/formdocument.h"
#include "documents/viewcanvas.h"
#include "platform/dc/wxdc.h"

wxIMPLEMENT_DYNAMIC_CLASS(CFormsValView, wxView);

namespace {

constexpr double kScreenDpi = 96.0;

} // namespace

bool CFormsValView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    // The form shows its values and keeps its records.
    if (auto* form = dynamic_cast<CFormsWxDocument*>(doc))
        form->Model().m_databaseMode = TRUE;
    // Database mode is already set at this point, so it holds even when no frame is made.
    wxFrame* frame = CreateViewFrame(doc, this, false);
    if (!frame)
        return true; // no window: the document still works
    SetFrame(frame);
    m_canvas = new CViewCanvas(this, frame);
    frame->Show();
    return true;
}

void CFormsValView::OnUpdate(wxView*, wxObject*)
{
    auto* form = dynamic_cast<CFormsWxDocument*>(GetDocument());
    if (!m_canvas || !form)
        return;
    const CFormsDoc& model = form->Model();
    // 250 units separate consecutive pages, with none after the last: two pages 11000 high at 1000
    // per inch span (2 x 11250 - 250) / 1000 = 22.25 inches, which is 2136 pixels.
    const double inches = (model.m_pageCount * (model.m_height + 250.0) - 250.0) / model.m_unitsPerInch;
    static_cast<CViewCanvas*>(m_canvas)->SetVirtualSize(static_cast<int>(model.m_width * kScreenDpi / model.m_unitsPerInch),
                                                        static_cast<int>(inches * kScreenDpi));
    m_canvas->Refresh();
}

void CFormsValView::OnDraw(wxDC* dc)
{
    auto* form = dynamic_cast<CFormsWxDocument*>(GetDocument());
    if (!dc || !form)
        return;
    CFormsDoc& model = form->Model();
    const double perThousand = kScreenDpi * CDC::kUnitsPerInch / model.m_unitsPerInch;
    CWxDC device(*dc, perThousand, perThousand, false);
    FormDrawContext ctx = model.MakeDrawContext();
    // The context lives on this stack frame until the loop ends, for as long as the items draw
    // with it.
    device.SetAttachment(&ctx);
    for (const auto& item : model.m_items)
        item->Draw(&device);
}

bool CFormsValView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    // The view deactivates and drops its frame only after the base close succeeds, so a refused
    // close leaves the window as it was.
    Activate(false);
    if (deleteWindow && GetFrame()) {
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    return true;
}

/*
 * Shows a page image in a scrolled canvas at the view's zoom, moves through it by key, reports the
 * page pixel under the cursor, copies it to and reads it from the clipboard as a BMP file, and
 * prints it. OnCreate builds the frame and canvas, installs the page keys and binds the shared
 * commands. The subclass supplies PageSize, DrawPage, ZoomStyle, ApplyZoom and CopyPageDib. The
 * screen, printer and PDF paths each end in DrawPage with a target rectangle in their device
 * context's logical units. m_canvas is null before OnCreate makes a frame and after OnClose
 * destroys it, so every method that uses it checks first.
 */
#include "documents/pageview.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/print.h>

#include "documents/viewcanvas.h"
#include "documents/viewprint.h"
#include "platform/dc/pdfdc.h"
#include "platform/dc/printout.h"
#include "platform/dc/wxdc.h"
#include "platform/dib.h"
#include "shell/commandids.h"
#include "shell/mainframe.h"
#include "shell/menus.h"
#include "shell/viewfocus.h"

wxIMPLEMENT_ABSTRACT_CLASS(CPageView, wxView);

namespace {

// The clipboard format of a page: a BMP file, as other programs paste it.
const wxDataFormat& BmpFormat()
{
    // The format is built on the first call rather than at program start, and copy and paste share
    // this one object, so both name the same format.
    static const wxDataFormat format("image/bmp");
    return format;
}

// The keys of a page window.
wxAcceleratorTable PageAccelerators()
{
    // Each key sends a command id that BindSharedCommands handles; Ctrl+C and Ctrl+Insert both
    // give wxID_COPY.
    const wxAcceleratorEntry entries[] = {
        {wxACCEL_NORMAL, WXK_PAGEUP, cmd::PageUp},   {wxACCEL_NORMAL, WXK_PAGEDOWN, cmd::PageDown},
        {wxACCEL_CTRL, WXK_HOME, cmd::Top},          {wxACCEL_CTRL, WXK_END, cmd::End},
        {wxACCEL_CTRL, 'C', wxID_COPY},              {wxACCEL_CTRL, WXK_INSERT, wxID_COPY},
        {wxACCEL_CTRL, 'P', wxID_PRINT},
    };
    // The count comes from the array, so an entry added above needs no other change.
    return wxAcceleratorTable(static_cast<int>(std::size(entries)), entries);
}

// The page across the full width of the paper, its aspect kept in printer dots.
class PagePrintout : public CPrintout {
public:
    // The document's readable name goes to CPrintout; m_view is a reference, so the view must
    // outlive the printout.
    explicit PagePrintout(const CPageView& view) : CPrintout(view.GetDocument()->GetUserReadableName()), m_view(view)
    {
    }

    // A page view prints as exactly one page, so the range is fixed at 1 to 1.
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override
    {
        *minPage = *maxPage = *pageFrom = *pageTo = 1;
    }
    bool HasPage(int page) override { return page == 1; }
    bool OnPrintPage(int) override
    {
        wxDC* dc = GetDC();
        const wxSize page = m_view.PageSize();
        // Returning false from OnPrintPage stops the print, so a missing device context or an
        // empty page ends the job here.
        if (!dc || page.x <= 0 || page.y <= 0)
            return false;
        int dotsAcross = 0, dotsDown = 0, ppiX = 0, ppiY = 0;
        GetPageSizePixels(&dotsAcross, &dotsDown);
        GetPPIPrinter(&ppiX, &ppiY);
        // A zero size or resolution would divide by zero below, and UsePrinterPixels must succeed
        // before dots are used as logical units.
        if (dotsAcross <= 0 || ppiX <= 0 || ppiY <= 0 || !UsePrinterPixels())
            return false;
        // Scales the page height to the full printer width and corrects for dots that are not
        // square. For example, a 2550 x 3300 page, 4800 dots across and 600 x 600 ppi gives 3300 *
        // 4800 / 2550 = 6211.76, truncated to 6211. Doubles keep the product from overflowing int.
        const double height = std::trunc(static_cast<double>(page.y) * ppiY * dotsAcross /
                                         (static_cast<double>(page.x) * ppiX));
        // One logical unit per printer dot, on a preview as on paper.
        CWxDC cdc(*dc, CDC::kUnitsPerInch, CDC::kUnitsPerInch, true);
        // The height is capped at 1e9 so the cast to long stays in range.
        m_view.DrawPage(cdc, 0, 0, dotsAcross, static_cast<long>(std::min(height, 1e9)));
        return true;
    }

private:
    const CPageView& m_view;
};

} // namespace

// The result is null when there is no app or when the top window is not a CMainFrame, such as the
// plain wxFrame the tests install.
CMainFrame* ProgramMainFrame()
{
    return dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

bool CPageView::OnCreate(wxDocument* doc, long flags)
{
    // The base must accept first, because it attaches the view to the document.
    if (!wxView::OnCreate(doc, flags))
        return false;
    wxFrame* frame = CreateViewFrame(doc, this, Menus());
    // Without a frame the view stays usable but windowless; m_canvas stays null, and each later
    // use checks it.
    if (!frame)
        return true;
    // The frame is set before the canvas is made, because the canvas is its child.
    SetFrame(frame);
    auto* canvas = new CViewCanvas(this, frame);
    m_canvas = canvas;
    m_canvas->SetScrollRate(kLineSize, kLineSize);
    m_canvas->SetAcceleratorTable(PageAccelerators());
    // Skip lets the canvas's other motion handling still run after the position is shown.
    m_canvas->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        event.Skip();
        ShowCursorPosition(event.GetPosition());
    });
    BindSharedCommands();
    BindCommands();
    // The frame is shown last, once the canvas, keys and commands are in place.
    frame->Show();
    return true;
}

bool CPageView::OnClose(bool deleteWindow)
{
    // The base can refuse, for example to keep a document open; the windows then stay.
    if (!wxView::OnClose(deleteWindow))
        return false;
    // The view is deactivated before its frame goes, so nothing is left treating it as active.
    Activate(false);
    if (deleteWindow && GetFrame()) {
        GetFrame()->Destroy();
        SetFrame(nullptr);
        // The canvas is destroyed with its parent frame, so the pointer is cleared for the null
        // checks elsewhere.
        m_canvas = nullptr;
    }
    return true;
}

void CPageView::OnActivateView(bool activate, wxView* activeView, wxView* deactiveView)
{
    wxView::OnActivateView(activate, activeView, deactiveView);
    if (!activate)
        return;
    // The window that comes to the front takes the keys (Page Up, Page Down,
    // Ctrl+Home, Ctrl+End, Copy, Print).
    if (m_canvas)
        TakeKeysOnActivation(*this, *m_canvas, {});
    CMainFrame* main = ProgramMainFrame();
    if (!main)
        return;
    // A page view reports the cursor in pixels, never in inches.
    main->m_cursorInInches = false;
    main->ShowBarOnFirstActivation(ToolBarKind::Standard);
}

void CPageView::OnDraw(wxDC* dc)
{
    if (!dc)
        return;
    // One logical unit per screen pixel.
    CWxDC cdc(*dc, CDC::kUnitsPerInch, CDC::kUnitsPerInch, false);
    const wxSize zoomed = ZoomedSize();
    // The page is drawn from 0,0 in canvas pixels at its zoomed size.
    DrawPage(cdc, 0, 0, zoomed.x, zoomed.y);
}

wxPrintout* CPageView::OnCreatePrintout()
{
    // The framework owns the returned printout; the printout refers back to this view.
    return new PagePrintout(*this);
}

wxSize CPageView::ZoomedSize() const
{
    const wxSize page = PageSize();
    // The cap of 2^30 keeps the int cast in range at any zoom. For example, zoom 0.25 on a 2550 x
    // 3300 page gives 637 x 825, since 637.5 is truncated.
    constexpr double kMost = 1 << 30;
    return {static_cast<int>(std::min(std::trunc(m_zoom * page.x), kMost)),
            static_cast<int>(std::min(std::trunc(m_zoom * page.y), kMost))};
}

void CPageView::ZoomIn()
{
    // At the top step nothing is applied, so ApplyZoom sees only real changes.
    if (imagezoom::CanZoomIn(m_zoom))
        ApplyZoom(imagezoom::ZoomIn(m_zoom, ZoomStyle()));
}

void CPageView::ZoomOut()
{
    if (imagezoom::CanZoomOut(m_zoom))
        ApplyZoom(imagezoom::ZoomOut(m_zoom, ZoomStyle()));
}

void CPageView::ZoomAll()
{
    if (!m_canvas)
        return;
    // The zoom that fits depends on the canvas's visible area, which is why this needs the canvas.
    const wxSize client = m_canvas->GetClientSize();
    const wxSize page = PageSize();
    ApplyZoom(imagezoom::ZoomAll(m_zoom, client.x, client.y, page.x, page.y, ZoomStyle()));
}

void CPageView::Zoom100()
{
    ApplyZoom(1.0);
}

int CPageView::PageStep() const
{
    // Half the frame's client height.
    wxWindow* frame = GetFrame();
    // The step is at least 1: with no frame, or a client height of 1 (1 / 2 = 0), a page key still
    // moves. A 600-pixel-high frame gives 300.
    return std::max(1, frame ? frame->GetClientSize().y / 2 : 1);
}

void CPageView::ScrollPage(int command)
{
    if (!m_canvas)
        return;
    int x = 0, y = 0;
    m_canvas->GetViewStart(&x, &y);
    // The view start is in scroll units, so multiplying by kLineSize gives pixels.
    const int top = y * kLineSize;
    // last is 0 when the whole page fits. For example, a virtual height of 3300 and a client
    // height of 600 give 2700.
    const int last = std::max(0, m_canvas->GetVirtualSize().y - m_canvas->GetClientSize().y);
    int wanted = top;
    if (command == cmd::PageUp)
        wanted = top - PageStep();
    else if (command == cmd::PageDown)
        wanted = top + PageStep();
    else if (command == cmd::Top)
        wanted = 0;
    else if (command == cmd::End)
        wanted = last;
    wanted = std::clamp(wanted, 0, last);
    // To the nearest line, but the end whole: its last rows are never cut off.
    m_canvas->Scroll(x, wanted == last ? (last + kLineSize - 1) / kLineSize : (wanted + kLineSize / 2) / kLineSize);
    // Shown at once.
    Invalidate();
    // Update paints now instead of waiting for the next idle paint.
    m_canvas->Update();
}

bool CPageView::CopyToClipboard()
{
    GlobalHandle dib(CopyPageDib());
    // A null DIB means there is no page; this fails without reporting.
    if (!dib)
        return false;
    std::ostringstream bmp;
    if (!WriteDibFile(dib.get(), bmp)) {
        ReportCopyFailure();
        return false;
    }
    const std::string bytes = bmp.str();
    auto both = std::make_unique<wxDataObjectComposite>();
    auto file = std::make_unique<wxCustomDataObject>(BmpFormat());
    file->SetData(bytes.size(), bytes.data());
    // true marks the BMP file as the preferred format; the composite takes the object, hence the
    // release.
    both->Add(file.release(), true);
    // The same picture for programs that take only the desktop's own image
    // type, which the clipboard carries as PNG. A page the toolkit's pictures
    // cannot hold (over 32767 pixels wide) goes as the 1-bit page alone, and
    // the toolkit's complaint is no message of ours.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // The BMP bytes just written are decoded again to build the desktop bitmap, so both formats
    // carry the same picture.
    wxMemoryInputStream in(bytes.data(), bytes.size());
    wxImage image;
    {
        wxLogNull quiet;
        image.LoadFile(in, wxBITMAP_TYPE_BMP);
    }
    if (image.IsOk())
        both->Add(new wxBitmapDataObject(wxBitmap(image)));
    // The locker opens the clipboard for this scope and tests false when it cannot.
    wxClipboardLocker open;
    if (!open || !wxTheClipboard->SetData(both.release())) {
        ReportCopyFailure();
        return false;
    }
    return true;
}

bool CPageView::ClipboardHasPage()
{
    wxClipboardLocker open;
    // These are the same two formats PageDibFromClipboard reads, so this is true exactly when that
    // call has data to read.
    return !!open && (wxTheClipboard->IsSupported(BmpFormat()) || wxTheClipboard->IsSupported(wxDF_BITMAP));
}

HGLOBAL CPageView::PageDibFromClipboard()
{
    std::string bytes;
    {
        // The clipboard is opened only in this scope, so it is closed again before the bytes are
        // parsed.
        wxClipboardLocker open;
        if (!open)
            return nullptr;
        // The BMP file a Copy writes is taken first; only without it is a bitmap converted.
        if (wxCustomDataObject file(BmpFormat()); wxTheClipboard->GetData(file)) {
            bytes.assign(static_cast<const char*>(file.GetData()), file.GetSize());
        } else if (wxBitmapDataObject picture; wxTheClipboard->GetData(picture)) {
            // Another program's picture, turned into the same BMP file.
            wxMemoryOutputStream out;
            if (!picture.GetBitmap().ConvertToImage().SaveFile(out, wxBITMAP_TYPE_BMP))
                return nullptr;
            bytes.resize(out.GetLength());
            out.CopyTo(bytes.data(), bytes.size());
        }
    }
    // No usable format, or an empty one, leaves no bytes and gives null.
    if (bytes.empty())
        return nullptr;
    std::istringstream in(bytes);
    return ReadDibFile(in);
}

bool CPageView::Print(bool prompt)
{
    const wxSize page = PageSize();
    // With no page there is no aspect for the sheet, so nothing prints.
    if (page.x <= 0 || page.y <= 0)
        return false;
    return PrintView(*this, prompt, [&](CPdfDocument& pdf) {
        constexpr double kWidthInches = 8.5;
        // The sheet height keeps the page's aspect: 2550 x 3300 gives 8.5 * 3300 / 2550 = 11
        // inches.
        const double heightInches = kWidthInches * page.y / page.x;
        // If the sheet cannot begin, nothing is drawn and the sheet is not ended.
        if (pdf.BeginSheet(kWidthInches, heightInches)) {
            {
                // The inner scope destroys the DC before EndSheet closes the sheet.
                CPdfDC dc(pdf); // logical units of 1/1000 inch
                DrawPage(dc, 0, 0, std::lround(kWidthInches * CDC::kUnitsPerInch),
                         std::lround(heightInches * CDC::kUnitsPerInch));
            }
            pdf.EndSheet();
        }
    });
}

void CPageView::ShowCursorPosition(wxPoint client)
{
    CMainFrame* main = ProgramMainFrame();
    // A zoom of zero or less is skipped because it is divided by below.
    if (!main || !m_canvas || m_zoom <= 0)
        return;
    const wxPoint logical = m_canvas->CalcUnscrolledPosition(client);
    main->m_cursorInInches = false;
    // Scrolled client point to canvas pixel to page pixel. For example, at zoom 2 canvas x 301
    // gives 150. The result is not limited to the page.
    main->m_cursorXPixels = static_cast<int>(std::trunc(logical.x / m_zoom));
    main->m_cursorYPixels = static_cast<int>(std::trunc(logical.y / m_zoom));
}

void CPageView::BindCommands() {}

void CPageView::BindSharedCommands()
{
    // on maps a menu id to a handler with no arguments; when enables that id's menu item and
    // toolbar button by a predicate.
    auto on = [this](int id, auto handler) { Bind(wxEVT_MENU, [handler](wxCommandEvent&) { handler(); }, id); };
    auto when = [this](int id, auto enabled) {
        Bind(wxEVT_UPDATE_UI, [enabled](wxUpdateUIEvent& e) { e.Enable(enabled()); }, id);
    };
    auto always = [] { return true; };
    on(cmd::ZoomIn, [this] { ZoomIn(); });
    on(cmd::ZoomOut, [this] { ZoomOut(); });
    on(cmd::ZoomAll, [this] { ZoomAll(); });
    on(cmd::Zoom100, [this] { Zoom100(); });
    when(cmd::ZoomAll, always);
    when(cmd::Zoom100, always);
    for (int id : {cmd::PageUp, cmd::PageDown, cmd::Top, cmd::End}) {
        on(id, [this, id] { ScrollPage(id); });
        when(id, always);
    }
    on(wxID_PRINT, [this] { Print(true); });
    on(cmd::PrintDirect, [this] { Print(false); });
    on(wxID_PREVIEW, [this] { PreviewView(*this); }); // from the run's settings, as the print
    for (int id : {int(wxID_PRINT), cmd::PrintDirect, int(wxID_PREVIEW)})
        when(id, [this] { return PageSize().x > 0; });
    on(wxID_COPY, [this] { CopyToClipboard(); });
    when(wxID_COPY, [this] { return PageSize().x > 0; });
}

void CPageView::SetScrollSizes()
{
    if (!m_canvas)
        return;
    m_canvas->SetScrollRate(kLineSize, kLineSize);
    // The scroll area is the zoomed page; the rate is set again with it, so both always change
    // together.
    m_canvas->SetVirtualSize(ZoomedSize());
}

void CPageView::Invalidate()
{
    if (m_canvas)
        m_canvas->Refresh();
}

void CPageView::FitFrameToView()
{
    // Runs only when both the main frame and this view's frame exist.
    if (CMainFrame* main = ProgramMainFrame(); main && GetFrame())
        ::FitFrameToView(*main, GetFrame());
}

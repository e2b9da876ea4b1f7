// The verification view: its window, mapping, zoom and scrolling, drawing,
// the in-place editors, field images, record commands and the "record
// saved" notice that reaches every verification view.
#include "verification/formsvalview.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/scrolwin.h>

#include "database/formdatabase.h"
#include "designer/formprint.h"
#include "documents/formdocument.h"
#include "documents/formmapping.h"
#include "documents/viewcanvas.h"
#include "documents/viewprint.h"
#include "documents/ximagedoc.h"
#include "imaging/page/imagezoom.h"
#include "platform/dc/papercorner.h"
#include "platform/dc/pdfdc.h"
#include "platform/dc/printout.h"
#include "platform/dc/printsink.h"
#include "platform/dc/wxdc.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "records/dbpassworddlg.h"
#include "shell/commandids.h"
#include "shell/devicehelpers.h"
#include "shell/mainframe.h"
#include "shell/menus.h"
#include "shell/viewcommand.h"
#include "shell/viewfocus.h"
#include "shell/viewscroll.h"
#include "verification/fieldimages.h"

// Registers the class with wxWidgets' run-time type information so a document template can create
// the view through its default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CFormsValView, wxView);

namespace {

// The value set whose presence on a form turns on scoring when the view first updates.
constexpr const char kExpectedValues[] = "<Expected Values>";
constexpr COLORREF kOutlineColor = RGB(20, 0, 0);
// In form units, drawn inside the page rectangle because Draw uses PS_INSIDEFRAME.
constexpr int kOutlineWidth = 20;
constexpr COLORREF kScoreColor = RGB(255, 0, 0);

// The verification views that are open, for the "record saved" notice.
std::vector<CFormsValView*>& OpenViews()
{
    // A function-local static, so it exists before the first view's constructor adds itself.
    static std::vector<CFormsValView*> views;
    return views;
}

// Walks up from the window to the first CMainFrame among its parents. Failing that, it tries the
// application's top window, and gives null when neither is one.
CMainFrame* MainFrameOf(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CMainFrame*>(w))
            return frame;
    return dynamic_cast<CMainFrame*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

// The password dialog over the view's window; an unattended run is never
// asked (the database then opens only without a password, or with the
// run's own, and says so otherwise).
class ViewPasswordPrompt final : public DatabasePasswordPrompt {
public:
    explicit ViewPasswordPrompt(wxWindow* parent) : m_dialog(parent) {}
    bool CanAsk() const override { return !IsUnattended(); }
    std::optional<std::string> AskPassword(bool batch) override
    {
        if (!CanAsk())
            return std::nullopt;
        return m_dialog.AskPassword(batch);
    }

private:
    WxPasswordPrompt m_dialog;
};

// The canvas of a view: paints it and hands mouse and key events to it.
class ValCanvas final : public wxScrolledWindow {
public:
    // m_view is a plain pointer, so every handler checks it, and Detach empties it once the view
    // closes or is destroyed.
    ValCanvas(CFormsValView& view, wxWindow* parent)
        : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxHSCROLL | wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
          m_view(&view)
    {
        // wxAutoBufferedPaintDC needs this style. The paint handler clears the whole area itself.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetScrollRate(10, 10);
        // The view scrolls by its own commands (Page Up, Page Down, Ctrl+Home,
        // Ctrl+End) and the scroll bars; the arrows, Home and End leave it the
        // keys for Tab, Enter and Esc.
        ScrollByCommandsOnly(*this);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(this);
            // Applies the scroll offset, so the view draws in unscrolled positions.
            DoPrepareDC(dc);
            ClearToFormPaper(dc);
            if (m_view)
                m_view->OnDraw(&dc);
        });
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            SetFocus();
            if (m_view)
                m_view->LeftDown(e.GetPosition());
        });
        Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) {
            // Tab and Enter then walk the field images it shows.
            SetFocus();
            if (m_view)
                m_view->RightDown(e.GetPosition());
        });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            if (m_view)
                m_view->MouseMove(e.GetPosition());
        });
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            const int key = e.GetKeyCode();
            // Only Tab, Enter, keypad Enter and Esc go to the view, and only without Ctrl or Alt.
            // Every other key is skipped on to normal handling.
            const bool ours = key == WXK_TAB || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE;
            if (!m_view || !ours || e.ControlDown() || e.AltDown()) {
                e.Skip();
                return;
            }
            // Keypad Enter is passed as Return so KeyDown tests one code. Shift reverses the
            // direction of Tab and Enter.
            m_view->KeyDown(key == WXK_NUMPAD_ENTER ? int(WXK_RETURN) : key, e.ShiftDown());
        });
    }
    void Detach() noexcept { m_view = nullptr; }

private:
    CFormsValView* m_view;
};

bool IsValueItem(const CFormItem* item) noexcept
{
    // The items that hold a value. Hit testing considers only these.
    return dynamic_cast<const CCheckBox*>(item) || dynamic_cast<const CBarCodeBox*>(item) ||
           dynamic_cast<const CImageBox*>(item) || dynamic_cast<const CTextBox*>(item);
}

// A rectangle drawn with one pen and the white brush; nothing when the pen
// cannot be made.
void FramedRect(CDC& dc, int style, int width, COLORREF color, const RECT& r)
{
    // Returns before selecting anything when the pen fails. Otherwise the old brush and pen are
    // put back in reverse order, leaving the DC as it was.
    CPen pen;
    if (!pen.CreatePen(style, width, color))
        return;
    CBrush white;
    white.CreateSolidBrush(RGB(255, 255, 255));
    const CPen oldPen = dc.SelectObject(pen);
    const CBrush oldBrush = dc.SelectObject(white);
    dc.Rectangle(r);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
}

// The record printed onto its form through the framework's printing and
// print preview.
class ValPrintout final : public CPrintout {
public:
    explicit ValPrintout(CFormsValView& view)
        : CPrintout(view.GetDocument() ? view.GetDocument()->GetUserReadableName() : wxString("Record")),
          m_view(view)
    {
    }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override
    {
        *minPage = *pageFrom = 1;
        *maxPage = *pageTo = Pages();
    }
    bool HasPage(int page) override { return page >= 1 && page <= Pages(); }
    bool OnPrintPage(int page) override
    {
        wxDC* dc = GetDC();
        int ppiX = 0, ppiY = 0, pageW = 0, pageH = 0;
        GetPPIPrinter(&ppiX, &ppiY);
        GetPageSizePixels(&pageW, &pageH);
        // With no DC, or no printer resolution or page size, the page fails and nothing is drawn.
        if (!dc || ppiX <= 0 || ppiY <= 0 || pageW <= 0 || pageH <= 0)
            return false;
        UsePrinterPixels();
        // Form units per inch; a zero or negative setting falls back to 1000.
        const double u = m_view.Doc().m_unitsPerInch > 0 ? m_view.Doc().m_unitsPerInch : 1000;
        const wxPoint paper = PaperCornerPixels(*this); // from the printable area's corner
        CWxDC cdc(*dc, ppiX * CDC::kUnitsPerInch / u, ppiY * CDC::kUnitsPerInch / u, true);
        // The paper corner lies outside the printable area, so its pixel offset is turned into
        // form units and negated. At 600 ppi and 1000 units per inch, an offset of 100 pixels
        // becomes −166.67 before truncation, which puts the form's origin at the paper's corner.
        m_view.PrintPage(cdc, page, POINT{TruncToInt(-paper.x * u / ppiX), TruncToInt(-paper.y * u / ppiY)});
        return true;
    }

private:
    // At least one page, even when the document counts none.
    int Pages() const { return std::max(1, m_view.Doc().m_pageCount); }
    CFormsValView& m_view;
};

} // namespace

// The editors call back into the view through its CellEditorHost base. Registering here lets saves
// reach this view.
CFormsValView::CFormsValView() : m_editors(std::make_unique<CCellEditors>(static_cast<CellEditorHost&>(*this)))
{
    OpenViews().push_back(this);
}

CFormsValView::~CFormsValView()
{
    // Removed first, so a record-saved notice never reaches a view that is being destroyed.
    std::erase(OpenViews(), this);
    if (m_findDialog)
        m_findDialog->Destroy();
    // The editors go before the canvas is detached. After Detach, events still reaching the canvas
    // do nothing.
    m_editors.reset();
    if (m_canvas)
        static_cast<ValCanvas*>(m_canvas.get())->Detach();
}

CFormsDoc& CFormsValView::Doc() const
{
    return WxDoc()->Model();
}

CFormsWxDocument* CFormsValView::WxDoc() const
{
    // OnCreate refuses any other document type, so the cast holds after creation.
    return static_cast<CFormsWxDocument*>(GetDocument());
}

CFormDatabase& CFormsValView::Database() const
{
    return WxDoc()->Form().Database();
}

bool CFormsValView::OnCreate(wxDocument* doc, long flags)
{
    // Only CFormsWxDocument documents are accepted, because Doc, WxDoc and Database depend on that
    // type.
    if (!wxView::OnCreate(doc, flags) || !dynamic_cast<CFormsWxDocument*>(doc))
        return false;
    // The form shows its values and keeps its records.
    Doc().m_databaseMode = TRUE;
    // Each save through this database announces the database's path to every open view. Each view
    // compares that path with its own.
    Database().SetRecordSavedNotice([&database = Database()] { NotifyRecordSaved(database.DatabasePath()); });
    wxFrame* frame = CreateViewFrame(doc, this, MenuKind::FormValidation);
    // The prompt is made and given to the database even when no frame exists. The view owns it,
    // and OnClose takes it back from the database.
    m_passwordPrompt = std::make_unique<ViewPasswordPrompt>(frame);
    Database().SetPasswordPrompt(m_passwordPrompt.get());
    if (!frame)
        return true; // no window: the document still works
    SetFrame(frame);
    m_canvas = new ValCanvas(*this, frame);
    // Measured once here. All later mapping and zooming scales by it.
    m_screenPPI = CanvasPixelsPerInch(*m_canvas);
    BindCommands();
    frame->Show();
    return true;
}

bool CFormsValView::OnClose(bool deleteWindow)
{
    // When the base class refuses to close, the view stays as it is.
    if (!wxView::OnClose(deleteWindow))
        return false;
    CloseEditors();
    ClearFieldImages();
    if (m_findDialog) {
        m_findDialog->Destroy();
        m_findDialog = nullptr;
    }
    // The database forgets the prompt before the view that owns the prompt goes away.
    Database().SetPasswordPrompt(nullptr);
    if (m_canvas)
        static_cast<ValCanvas*>(m_canvas.get())->Detach();
    Activate(false);
    if (deleteWindow && GetFrame()) {
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    return true;
}

void CFormsValView::OnUpdate(wxView*, wxObject*)
{
    // The first update does the one-time setup and skips the editor check.
    if (!m_initialised) {
        InitialUpdate();
        return;
    }
    // An item an editor edits may have left the form: the editor goes
    // without committing into it.
    if (m_editors->IsOpen() && !IsInForm(m_editors->Item()))
        CloseEditors();
    Invalidate();
}

void CFormsValView::InitialUpdate()
{
    m_initialised = true;
    // Scroll sizes are set before the frame is fitted to the view.
    UpdateScrollSizes();
    CFormsDoc& doc = Doc();
    doc.m_databaseMode = TRUE;
    if (wxWindow* frame = GetFrame())
        if (CMainFrame* main = MainFrameOf(frame))
            FitFrameToView(*main, frame);
    OnChangeFilename();
    const auto& sets = doc.m_valueSetNames;
    // Expected values are loaded only for a record that is not from a scanned page and only when
    // the form has that value set. A score mode of 1 makes Draw show the score line.
    if (!doc.m_fromScannedPage && std::find(sets.begin(), sets.end(), kExpectedValues) != sets.end()) {
        doc.LoadExpectedValues(kExpectedValues);
        doc.m_scoreMode = 1;
    }
    Invalidate();
}

void CFormsValView::OnChangeFilename()
{
    // The window says whose database it shows; the document keeps the form's
    // file title, by which the program finds it again.
    if (auto* frame = dynamic_cast<wxTopLevelWindow*>(GetFrame()); frame && GetDocument())
        frame->SetTitle(ToWx("Database: " + Doc().m_databaseName));
}

void CFormsValView::OnActivateView(bool activate, wxView* activeView, wxView* deactiveView)
{
    wxView::OnActivateView(activate, activeView, deactiveView);
    if (!activate) {
        // The find dialog goes when another window of the program comes to
        // the front (the dialog taking the keys leaves the view active).
        if (m_findDialog)
            m_findDialog->Hide();
        return;
    }
    CMainFrame* main = MainFrameOf(m_canvas);
    if (main) {
        main->m_cursorInInches = true;
        if (Doc().m_databaseMode)
            main->ShowBarOnFirstActivation(ToolBarKind::Database);
    }
    // The window that comes to the front takes the keys: Tab after a page
    // was processed goes to its first field.
    if (m_canvas && !m_editors->IsOpen())
        TakeKeysOnActivation(*this, *m_canvas, [this] { return !m_editors->IsOpen(); });
}

// ---- mapping, zoom, scrolling -------------------------------------------------

double CFormsValView::DevicePerThousand() const noexcept
{
    // Derived from the screen's pixels per inch, the zoom and the form's units per inch. Every
    // mapping, scroll size and screen draw uses it, so one zoom change moves all of them together.
    return FormDevicePerThousand(m_screenPPI, m_zoom, Doc().m_unitsPerInch);
}

POINT CFormsValView::ClientToForm(wxPoint client) const
{
    return FormPointFromClient(m_canvas, client, DevicePerThousand());
}

wxRect CFormsValView::FormToClient(const RECT& form) const
{
    return FormRectToClient(m_canvas, form, DevicePerThousand());
}

void CFormsValView::UpdateScrollSizes()
{
    if (m_canvas)
        SetFormScrollSizes(*m_canvas, Doc(), DevicePerThousand());
}

void CFormsValView::SetZoom(double zoom)
{
    // Every zoom command passes through here, so the zoom stays in range and the scroll sizes and
    // picture follow it.
    m_zoom = std::clamp(zoom, imagezoom::kMinZoom, imagezoom::kMaxZoom);
    UpdateScrollSizes();
    Invalidate();
}

void CFormsValView::ZoomIn()
{
    SetZoom(imagezoom::ZoomIn(m_zoom, imagezoom::Style::Older));
}

void CFormsValView::ZoomOut()
{
    SetZoom(imagezoom::ZoomOut(m_zoom, imagezoom::Style::Older));
}

void CFormsValView::Zoom100()
{
    SetZoom(1.0);
}

void CFormsValView::ZoomAll()
{
    if (!m_canvas)
        return;
    CFormsDoc& doc = Doc();
    // Item rectangles must be current before their bounds are taken.
    MeasureItems();
    // The client area in form units, and everything on the form.
    const long long ppi = std::max<long long>(1, std::llround(m_screenPPI));
    const wxSize client = m_canvas->GetClientSize();
    // Client pixels turned into form units. For example, 800 pixels at 96 ppi and 1000 units per
    // inch give 8333.
    const long long cw = client.x * static_cast<long long>(doc.m_unitsPerInch) / ppi;
    const long long ch = client.y * static_cast<long long>(doc.m_unitsPerInch) / ppi;
    // The bounds start at a one-unit box at the origin, so they are never empty. Both corners of
    // each item are compared, so an item with reversed edges still counts.
    RECT r{0, 0, 1, 1};
    for (const auto& item : doc.m_items) {
        const RECT& i = item->m_rect;
        r = RECT{std::min({r.left, i.left, i.right}), std::min({r.top, i.top, i.bottom}),
                 std::max({r.right, i.left, i.right}), std::max({r.bottom, i.top, i.bottom})};
    }
    SetZoom(imagezoom::ZoomAll(m_zoom, ClampToInt(cw), ClampToInt(ch), static_cast<long>(r.right) - r.left,
                               static_cast<long>(r.bottom) - r.top, imagezoom::Style::Older));
}

void CFormsValView::ScrollPage(int command)
{
    if (m_canvas)
        ScrollViewPage(*m_canvas, command);
}

void CFormsValView::Invalidate()
{
    if (m_canvas)
        m_canvas->Refresh(false);
}

bool CFormsValView::IsInForm(const CFormItem* item) const
{
    // Null is never in the form. An item counts only while the document still lists it.
    return item && Doc().IndexOf(item) >= 0;
}

// ---- drawing ------------------------------------------------------------------

void CFormsValView::OnDraw(wxDC* dc)
{
    if (!dc || !GetDocument())
        return;
    CWxDC device(*dc, DevicePerThousand(), DevicePerThousand(), false);
    Draw(device);
}

void CFormsValView::Draw(CDC& dc)
{
    CFormsDoc& doc = Doc();
    const bool printing = dc.IsPrinting() != FALSE;
    const int W = doc.m_width, H = doc.m_height;
    for (int k = 0; k < doc.m_pageCount; ++k) {
        // Pages stack downward with kPageGap between them. The top is computed in long long, and
        // drawing stops at the first page whose bottom would pass INT_MAX.
        const long long top = static_cast<long long>(k) * (H + kPageGap);
        if (top > INT_MAX - H)
            break;
        const int t = static_cast<int>(top);
        // The page outline shows on screen only. A zero form border width draws no border.
        if (!printing)
            FramedRect(dc, PS_INSIDEFRAME, kOutlineWidth, kOutlineColor, RECT{0, t, W, t + H});
        if (doc.m_formBorderWidth != 0)
            FramedRect(dc, PS_INSIDEFRAME, doc.m_formBorderWidth, doc.m_formBorderColor,
                       RECT{250, t + 250, W - 250, t + H - 500});
    }

    // A record read from the database shows the top group's copies and the
    // ungrouped items; a scanned page shows every group it filled.
    const std::string top = doc.GetTopGroupName();
    // Items reach the draw context through the DC's attachment and count their score errors in it.
    // The previous attachment is restored at the end.
    FormDrawContext ctx = doc.MakeDrawContext();
    CDCAttachment* previous = dc.GetAttachment();
    dc.SetAttachment(&ctx);
    for (const auto& item : doc.m_items) {
        // The same rule as Qualifies, so only the fields that are drawn can be edited.
        if (!doc.m_fromScannedPage && item->HasGroup() && item->GetGroupName() != top)
            continue;
        item->Draw(&dc);
    }
    doc.m_scoreErrors = ctx.scoreErrors;

    if (doc.m_scoreMode) {
        LOGFONT lf = doc.m_valueFont;
        // A negative height asks for that character height in form units.
        lf.lfHeight = -213;
        CFont font;
        font.CreateFontIndirect(lf);
        const CFont oldFont = dc.SelectObject(font);
        const COLORREF oldColor = dc.SetTextColor(kScoreColor);
        const int total = doc.m_scoreTotal, right = total - doc.m_scoreErrors;
        char text[96];
        // With 40 scored and 3 errors this prints "37/40 = 92.50%". A total of zero prints 0.00%
        // instead of dividing.
        std::snprintf(text, sizeof text, "%d/%d = %3.2f%%", right, total,
                      total == 0 ? 0.0 : static_cast<double>(right) / total * 100.0);
        dc.TextOut(750, 400, text);
        dc.SetTextColor(oldColor);
        dc.SelectObject(oldFont);
    }

    // The field images cover the form and its values.
    for (const auto& image : m_fieldImages)
        image->Draw(&dc);
    dc.SetAttachment(previous);
}

wxPrintout* CFormsValView::OnCreatePrintout()
{
    // The caller takes ownership of the printout.
    return new ValPrintout(*this);
}

bool CFormsValView::Print(bool prompt)
{
    // Orientation is asked only when not printing to a file document.
    if (!PrintToFileDocument())
        AskFormPageOrientation(Doc().m_width);
    return PrintView(*this, prompt, [this](CPdfDocument& pdf) {
        CFormsDoc& doc = Doc();
        const formprint::SheetSize sheet = formprint::FileSheetSize(doc);
        const double u = doc.m_unitsPerInch > 0 ? doc.m_unitsPerInch : 1000;
        const double devicePerThousand = CPdfDocument::kDevicePerInch * CDC::kUnitsPerInch / u;
        // One sheet per page, with at least one. Printing stops at the first sheet that cannot be
        // started.
        for (int page = 1; page <= std::max(1, doc.m_pageCount) && pdf.BeginSheet(sheet.width, sheet.height); ++page) {
            {
                // The DC lives in its own scope, so it is gone before EndSheet closes the sheet.
                CPdfDC dc(pdf, devicePerThousand);
                // A file has no unprintable edge: the page starts at the sheet's corner.
                PrintPage(dc, page, POINT{});
            }
            pdf.EndSheet();
        }
    });
}

wxPrintPreview* CFormsValView::ShowPrintPreview()
{
    AskFormPageOrientation(Doc().m_width);
    return PreviewView(*this);
}

void CFormsValView::PrintPage(CDC& dc, int page, POINT paperOffset)
{
    const CFormsDoc& doc = Doc();
    // The scroll origin is shifted for the paper and the page, and restored at the end whatever
    // branch ran.
    const POINT saved = dc.GetScrollOrigin();
    const LONG ox = saved.x + paperOffset.x, oy = saved.y + paperOffset.y;
    // A single-page form is drawn whole. With several pages, a page number out of range draws
    // nothing.
    if (doc.m_pageCount <= 1) {
        dc.SetScrollOrigin(POINT{ox, oy});
        Draw(dc);
    } else if (page >= 1 && page <= doc.m_pageCount) {
        const long long top = static_cast<long long>(page - 1) * (doc.m_height + kPageGap);
        // Skipped when the page's top plus two page heights would pass INT_MAX.
        if (top <= INT_MAX - 2LL * doc.m_height) {
            const auto F = static_cast<LONG>(top);
            // Shifting the origin by the page's top brings that page to the sheet. The clip is
            // narrowed only while Draw runs and is then put back.
            dc.SetScrollOrigin(POINT{ox, oy + F});
            const CDC::ClipState clip = dc.GetClip();
            dc.IntersectClipRect(RECT{-doc.m_width, F - doc.m_height, 2 * doc.m_width, F + doc.m_height});
            Draw(dc);
            dc.SelectClip(clip);
        }
    }
    dc.SetScrollOrigin(saved);
}

void CFormsValView::MeasureItems() const
{
    // Rectangles of items changed since they were drawn are made anew.
    wxBitmap bitmap(1, 1);
    wxMemoryDC mem(bitmap);
    CWxDC dc(mem, DevicePerThousand(), DevicePerThousand(), false);
    formprint::MeasureItems(dc, Doc(), Doc().m_items);
}

// ---- mouse and keys -------------------------------------------------------------

CFormItem* CFormsValView::HitTestItem(wxPoint client) const
{
    CFormsDoc& doc = Doc();
    MeasureItems();
    const POINT p = ClientToForm(client);
    // Walks from the last item drawn to the first, so the topmost value item under the point wins.
    // Rectangles include their left and top edges but exclude their right and bottom edges.
    for (auto it = doc.m_items.rbegin(); it != doc.m_items.rend(); ++it) {
        const RECT& r = (*it)->m_rect;
        if (IsValueItem(it->get()) && p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom)
            return it->get();
    }
    return nullptr;
}

bool CFormsValView::Qualifies(const CFormItem* item) const
{
    // Form identification items are never edited or shown as images. Grouped items count only in
    // the top group, unless the record came from a scanned page.
    if (!item || IsFormIdItem(item))
        return false;
    const CFormsDoc& doc = Doc();
    return !item->HasGroup() || doc.m_fromScannedPage || item->GetGroupName() == doc.GetTopGroupName();
}

void CFormsValView::LeftDown(wxPoint client)
{
    // Any click clears the field images. A click on an editable item opens its editor. A click
    // elsewhere commits the open editor.
    if (ClearFieldImages())
        Invalidate();
    CFormItem* item = HitTestItem(client);
    if (Qualifies(item))
        ActivateItem(item);
    else
        CommitEditorValue();
}

void CFormsValView::RightDown(wxPoint client)
{
    ShowFieldImages(HitTestItem(client));
}

void CFormsValView::MouseMove(wxPoint client)
{
    const CFormsDoc& doc = Doc();
    // Outside database mode, the main frame's cursor position is left alone.
    if (!doc.m_databaseMode)
        return;
    CMainFrame* main = MainFrameOf(m_canvas);
    if (!main)
        return;
    ShowFormCursorPosition(*main, doc, ClientToForm(client));
    main->m_recordNumber = doc.m_recordNumber;
}

void CFormsValView::KeyDown(int key, bool shift)
{
    if (key == WXK_ESCAPE) {
        m_editors->Dismiss();
        if (ClearFieldImages())
            Invalidate();
    } else if (key == WXK_TAB || key == WXK_RETURN) {
        MoveToNextField(shift);
    }
}

void CFormsValView::MoveToNextField(bool previous)
{
    // The search starts from the open editor's item, or from the first field image shown. With
    // neither, it starts from the form's origin.
    double x = 0, y = 0;
    if (m_editors->IsOpen()) {
        if (CFormItem* item = m_editors->Item(); IsInForm(item))
            GetItemPosition(*item, x, y);
        // A value that fails to commit stops the move, so the editor stays on it.
        if (!CommitEditorValue())
            return;
    } else if (!m_fieldImages.empty()) {
        GetItemPosition(*m_fieldImages.front(), x, y);
    }
    const CFormsDoc& doc = Doc();
    CFormItem* next = previous ? doc.FindPrevDataField(x, y, FALSE) : doc.FindNextDataField(x, y, FALSE);
    if (!next)
        return;
    // The move keeps its mode: images lead on to the next field's images, and editors lead on to
    // its editor.
    if (!m_fieldImages.empty())
        ShowFieldImages(next);
    else
        OpenItemEditor(next);
}

// ---- editors ----------------------------------------------------------------------

wxWindow* CFormsValView::EditorParent()
{
    return m_canvas;
}

void CFormsValView::PrepareForEditor()
{
    // Editors work at 100% zoom only. The zoom change also resets the scroll sizes.
    if (m_zoom != 1.0)
        SetZoom(1.0);
}

wxRect CFormsValView::EditorRect(const RECT& formRect)
{
    return FormToClient(formRect);
}

void CFormsValView::OnEditorKey(int key, bool shift)
{
    KeyDown(key, shift);
}

void CFormsValView::OpenItemEditor(CFormItem* item)
{
    if (m_canvas && IsInForm(item))
        m_editors->Open(item, Doc());
}

void CFormsValView::ActivateItem(CFormItem* item)
{
    if (ClearFieldImages())
        Invalidate();
    // A failed commit keeps the old editor and refuses the new item.
    if (!item || !CommitEditorValue())
        return;
    OpenItemEditor(item);
}

void CFormsValView::CloseEditors()
{
    m_editors->Close();
}

bool CFormsValView::CommitEditorValue()
{
    // Returns true when there is nothing to commit, and false only when the editors refuse their
    // value. Callers then abandon their command.
    CFormItem* item = m_editors->Item();
    if (!item)
        return true;
    // The item has left the form, so the editor closes without writing into it.
    if (!IsInForm(item)) {
        CloseEditors();
        return true;
    }
    if (!m_editors->Commit())
        return false;
    ClearFieldImages();
    // The record is being edited now (a new one in an empty table).
    Database().BeginRecordChange(*item);
    Invalidate();
    return true;
}

// ---- field images ---------------------------------------------------------------------

bool CFormsValView::ClearFieldImages()
{
    // Reports whether any images were removed, so callers repaint only then.
    const bool had = !m_fieldImages.empty();
    m_fieldImages.clear();
    return had;
}

void CFormsValView::ShowFieldImages(CFormItem* item)
{
    // Editors close and old images are cleared before looking for the item's page. A field that
    // does not qualify just repaints.
    CloseEditors();
    ClearFieldImages();
    if (!Qualifies(item)) {
        Invalidate();
        return;
    }
    CFormsDoc& doc = Doc();
    const int page = doc.GetItemPage(item);
    CXImageDoc* image = nullptr;
    // Finds the linked image document whose processed page number, read with atoi, equals the
    // item's page. When several match, the last one wins.
    for (wxDocument* linked : WxDoc()->LinkedPages())
        if (auto* candidate = dynamic_cast<CXImageDoc*>(linked);
            candidate && std::atoi(candidate->Processor().m_page.c_str()) == page)
            image = candidate;
    if (!image) {
        ShowMessage("Unable to locate processed field images the for field \"" + item->GetDisplayName() +
                        "\".\n\nAre you sure this page was processed?",
                    MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    double mx = 0, my = 0;
    // Cell positions are made relative to the page's "TopLeft1" registration mark.
    doc.GetRegMarkPos("TopLeft1", &mx, &my);
    const int n = std::atoi(image->Processor().m_page.c_str());
    // The page's offset in inches down the stacked pages. For example, with a height of 11000
    // units, a gap of 500 and 1000 units per inch, page 2 starts 11.5 inches down.
    const double po = (doc.m_height + kPageGap) / static_cast<double>(doc.m_unitsPerInch) * (n - 1);
    for (verification::CellRun& run : verification::FieldCellRuns(*item)) {
        FieldLayout& l = run.layout;
        l.left -= mx;
        l.right -= mx;
        l.top -= my + po;
        l.bottom -= my + po;
        image->Processor().ClipFieldImages(m_fieldImages, mx, my + po, run.name, l);
    }
    Invalidate();
}

// ---- records ----------------------------------------------------------------------------

void CFormsValView::RecordCommand(int command)
{
    CFormDatabase& database = Database();
    // An entry still in an editor belongs to the record shown: it is
    // committed first, or dropped when the record's edits are cancelled or
    // the record deleted.
    if (command == cmd::CancelEdits || command == cmd::DeleteRecord)
        m_editors->Dismiss();
    else if (!CommitEditorValue())
        return;
    if (command == cmd::SaveRecord)
        database.OnSaveRecord();
    else if (command == cmd::AddRecord)
        database.OnAddRecord();
    else if (command == cmd::DeleteRecord)
        database.OnDeleteRecord();
    else if (command == cmd::CancelEdits)
        database.OnCancelEdits();
    else if (command == cmd::FirstRecord)
        database.OnFirstRecord();
    else if (command == cmd::PrevRecord)
        database.OnPrevRecord();
    else if (command == cmd::NextRecord)
        database.OnNextRecord();
    else if (command == cmd::LastRecord)
        database.OnLastRecord();
    else if (command == cmd::FindRecord)
        OnFindRecord();
    Invalidate();
}

CFindRecordDlg* CFormsValView::FindDialog() const noexcept
{
    return m_findDialog.get();
}

void CFormsValView::OnFindRecord()
{
    // Nothing opens while the database is closed.
    if (!Database().IsOpen())
        return;
    // The dialog is made once and reused. Before each search it commits the editor, and a failed
    // commit stops the search.
    if (!m_findDialog) {
        m_findDialog = new CFindRecordDlg(Database(), GetFrame());
        // An entry still in an editor belongs to the record shown, as for
        // the record commands: the search starts from it committed.
        m_findDialog->SetBeforeSearch([this] { return CommitEditorValue(); });
    }
    m_findDialog->Show();
    m_findDialog->Raise();
}

void CFormsValView::OnRecordSaved(const std::optional<std::filesystem::path>& savedFile)
{
    if (!GetDocument())
        return;
    std::error_code ec;
    const std::optional<std::filesystem::path> own = Database().DatabasePath();
    // Only the view whose database is the saved file refreshes the record it shows. Every other
    // view, including one whose path is unknown or cannot be compared, requeries its record.
    if (savedFile && own && std::filesystem::equivalent(*savedFile, *own, ec))
        Database().RefreshShownRecord();
    else
        Database().RequeryRecord();
}

void CFormsValView::NotifyRecordSaved(const std::optional<std::filesystem::path>& savedFile)
{
    // A view may close while another reads its records: work on a copy.
    const std::vector<CFormsValView*> views = OpenViews();
    // Each view in the copy is checked against the live list first, so a view closed during the
    // loop is not called.
    for (CFormsValView* view : views)
        if (std::find(OpenViews().begin(), OpenViews().end(), view) != OpenViews().end())
            view->OnRecordSaved(savedFile);
}

// ---- commands ----------------------------------------------------------------------------

void CFormsValView::BindCommands()
{
    // Binds an update handler that enables the command whenever the predicate returns true.
    auto when = [this](int id, auto enabled) {
        Bind(wxEVT_UPDATE_UI, [enabled](wxUpdateUIEvent& e) { e.Enable(enabled()); }, id);
    };
    for (int id : {cmd::ZoomIn, cmd::ZoomOut, cmd::ZoomAll, cmd::Zoom100})
        when(id, [this] { return !m_editors->BlocksZoom(); });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ZoomIn(); }, cmd::ZoomIn);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ZoomOut(); }, cmd::ZoomOut);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ZoomAll(); }, cmd::ZoomAll);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Zoom100(); }, cmd::Zoom100);
    for (int id : {cmd::PageUp, cmd::PageDown, cmd::Top, cmd::End}) {
        Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { ScrollPage(id); }, id);
        when(id, [] { return true; });
    }

    // The Database menu and toolbar, and File Save, which saves the record.
    for (int id : {cmd::SaveRecord, cmd::AddRecord, cmd::DeleteRecord, cmd::CancelEdits, cmd::FirstRecord,
                   cmd::PrevRecord, cmd::NextRecord, cmd::LastRecord, cmd::FindRecord}) {
        Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { RecordCommand(id); }, id);
        // The record commands are enabled as the database decides.
        when(id, [this] { return Database().OnUpdateDatabaseCommand() != FALSE; });
    }
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Print(true); }, wxID_PRINT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { Print(false); }, cmd::PrintDirect);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowPrintPreview(); }, wxID_PREVIEW);
    for (int id : {int(wxID_PRINT), cmd::PrintDirect, int(wxID_PREVIEW)})
        when(id, [] { return true; });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // Save commits the editor first and saves only when that succeeds. The view repaints
        // either way.
        if (CommitEditorValue())
            Database().OnSaveDocument();
        Invalidate();
    }, wxID_SAVE);
    // The toolkit enables Save for a changed form only; here it saves the
    // record, so it stays enabled as the Database menu's Save Record does.
    when(wxID_SAVE, [] { return true; });

    // A link of an HTML page finds the first record its condition matches.
    Bind(EVT_ORDAVO_VIEW_COMMAND, [this](CViewCommandEvent& e) {
        // Only the "Find Record" command is handled. Its argument is the search condition, and the
        // first matching record is shown.
        if (FromWx(e.GetString()) != "Find Record" || !CommitEditorValue())
            return;
        Database().FindRecord(FromWx(e.Argument()), db::FindFirst);
        Invalidate();
    });
}

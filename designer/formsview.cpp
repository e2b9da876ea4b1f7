// The designer view: its window, coordinate mapping, zoom, scrolling,
// painting, activation, the first update of a new form, and the wiring of
// its commands.
#include "designer/formsview.h"

#include <algorithm>
#include <cmath>

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/scrolwin.h>

#include "common/programfolder.h"
#include "designer/addtemplatesdlg.h"
#include "designer/formprint.h"
#include "designer/itemdialogs.h"
#include "designer/undosteps.h"
#include "documents/formdocument.h"
#include "documents/formmapping.h"
#include "platform/dc/wxdc.h"
#include "platform/wxtext.h"
#include "shell/commandids.h"
#include "shell/mainframe.h"
#include "shell/menus.h"
#include "shell/viewcommand.h"
#include "shell/viewfocus.h"
#include "shell/viewscroll.h"

// Registers the view's class information, which the framework uses to create a view of this class
// for a form document.
wxIMPLEMENT_DYNAMIC_CLASS(CFormsView, wxView);

namespace {

// One factory for every view, built on first use; it stays empty until SetItemDialogsFactory
// stores one, and views then have no item dialogs.
ItemDialogsFactory& DialogsFactory()
{
    static ItemDialogsFactory factory;
    return factory;
}

// The canvas of a view: paints it and hands mouse and key events to it.
class FormsCanvas : public wxScrolledWindow {
public:
    // wxWANTS_CHARS lets Tab and Enter reach the key handler below. The paint background style
    // means OnPaint draws every pixel itself. One scroll unit is 10 pixels.
    FormsCanvas(CFormsView& view, wxWindow* parent)
        : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxHSCROLL | wxVSCROLL | wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE),
          m_view(&view)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetScrollRate(10, 10);
        // The view scrolls by its own commands (Page Up, Page Down, Ctrl+Home,
        // Ctrl+End) and the scroll bars; the arrows, Home and End leave it the
        // keys for Tab, Enter and Esc.
        ScrollByCommandsOnly(*this);
        Bind(wxEVT_PAINT, &FormsCanvas::OnPaint, this);
        // Taking the focus on a click lets the canvas receive the keys that follow.
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
            SetFocus();
            if (m_view)
                m_view->LeftDown(e.GetPosition(), e.ShiftDown(), e.ControlDown());
        });
        Bind(wxEVT_MOTION, [this](wxMouseEvent& e) {
            if (m_view)
                m_view->MouseMove(e.GetPosition(), e.LeftIsDown());
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            if (m_view)
                m_view->LeftUp(e.GetPosition(), e.ControlDown());
        });
        Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) {
            if (m_view)
                m_view->LeftDoubleClick(e.GetPosition());
        });
        Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) {
            // The menu appears only when RightClick accepts the click; the unique_ptr deletes it
            // once PopupMenu returns.
            if (m_view && m_view->RightClick(e.GetPosition())) {
                std::unique_ptr<wxMenu> menu(CreateFormContextMenu());
                PopupMenu(menu.get(), e.GetPosition());
            }
        });
        // Handled and ignored, so the event does not go unhandled.
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [](wxMouseCaptureLostEvent&) {});
        // Only plain Tab, Enter (numpad Enter is passed on as Return) and Esc go to the view; Ctrl
        // or Alt combinations and every other key are skipped so other handlers see them.
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
            const int key = e.GetKeyCode();
            const bool ours = key == WXK_TAB || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE;
            if (!m_view || !ours || e.ControlDown() || e.AltDown()) {
                e.Skip();
                return;
            }
            m_view->KeyDown(key == WXK_NUMPAD_ENTER ? int(WXK_RETURN) : key, e.ShiftDown());
        });
    }

    // The view can be destroyed while its canvas still exists; after Detach every handler here
    // skips the view, and painting only clears the paper.
    void Detach() noexcept { m_view = nullptr; }

private:
    // DoPrepareDC shifts the origin by the scroll position before anything is drawn, so the view
    // paints in unscrolled coordinates.
    void OnPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        DoPrepareDC(dc);
        ClearToFormPaper(dc);
        if (m_view)
            m_view->Paint(dc);
    }

    CFormsView* m_view;
};

// Walks up the parent chain; null when the window is null or sits in no CMainFrame.
CMainFrame* MainFrameOf(wxWindow* window)
{
    for (wxWindow* w = window; w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CMainFrame*>(w))
            return frame;
    return nullptr;
}

} // namespace

void SetItemDialogsFactory(ItemDialogsFactory factory)
{
    DialogsFactory() = std::move(factory);
}

const ItemDialogsFactory& GetItemDialogsFactory() noexcept
{
    return DialogsFactory();
}

// The cast selects the private CellEditorHost base as the editors' host.
CFormsView::CFormsView() : m_editors(std::make_unique<CCellEditors>(static_cast<CellEditorHost&>(*this))) {}

// The editors are reset before the canvas is detached. Their parent window is the canvas
// (EditorParent).
CFormsView::~CFormsView()
{
    if (m_templatesDlg) {
        m_templatesDlg->Destroy();
        m_templatesDlg = nullptr;
    }
    m_editors.reset();
    if (m_canvas)
        static_cast<FormsCanvas*>(m_canvas.get())->Detach();
}

// Assumes the view's document is a CFormsWxDocument; the cast does not check it.
CFormsDoc& CFormsView::Doc() const
{
    return static_cast<CFormsWxDocument*>(GetDocument())->Model();
}

CFormsWxDocument* CFormsView::WxDoc() const
{
    return static_cast<CFormsWxDocument*>(GetDocument());
}

// Creation fails unless the application's top window is an MDI parent frame.
bool CFormsView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    auto* parent = dynamic_cast<wxDocMDIParentFrame*>(top);
    if (!parent)
        return false;
    auto* frame = new CChildFrame(doc, this, parent, wxID_ANY, doc->GetUserReadableName());
    frame->UseMenus(MenuKind::Form);
    m_canvas = new FormsCanvas(*this, frame);
    // Read before any mapping, since DevicePerThousand and the scroll sizes depend on it.
    m_screenPPI = CanvasPixelsPerInch(*m_canvas);
    SetFrame(frame);
    BindCommands();
    InstallItemDialogs();
    frame->Show(true);
    return true;
}

// The dialogs are built only once, and only when a factory is set. Each call hands them to the
// document again, so the document's editor is this view's dialogs after activation.
void CFormsView::InstallItemDialogs()
{
    if (!m_itemDialogs && GetItemDialogsFactory())
        m_itemDialogs = GetItemDialogsFactory()(*this);
    if (m_itemDialogs)
        Doc().SetEditor(m_itemDialogs.get());
}

// When the base refuses to close, the view is left untouched. Otherwise the document's editor is
// cleared before the view's dialogs go with it, and the canvas is detached before the frame is
// destroyed.
bool CFormsView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    if (m_editors)
        m_editors->Close(); // the window goes: no keys to give back
    if (m_templatesDlg) {
        m_templatesDlg->Destroy();
        m_templatesDlg = nullptr;
    }
    if (m_itemDialogs)
        Doc().SetEditor(nullptr);
    if (m_canvas)
        static_cast<FormsCanvas*>(m_canvas.get())->Detach();
    Activate(false);
    if (deleteWindow && GetFrame()) {
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    return true;
}

// A null DC draws nothing.
void CFormsView::OnDraw(wxDC* dc)
{
    if (dc)
        Paint(*dc);
}

// The first update only builds the form; InitialUpdate repaints by itself.
void CFormsView::OnUpdate(wxView*, wxObject*)
{
    if (!m_initialised) {
        InitialUpdate();
        return;
    }
    // An item an editor edits may have left the form (undo, redo, a page
    // removed): the editor goes without committing into it.
    if (EditorOpen() && !IsInForm(m_editors->Item()))
        CloseItemEditors();
    // The context item is not owned; it is dropped once undo or removal takes it out of the form.
    if (m_contextItem && !IsInForm(m_contextItem))
        m_contextItem = nullptr;
    Invalidate();
}

void CFormsView::OnActivateView(bool activate, wxView* activeView, wxView* deactiveView)
{
    wxView::OnActivateView(activate, activeView, deactiveView);
    if (!activate)
        return;
    InstallItemDialogs();
    if (CMainFrame* main = MainFrameOf(m_canvas)) {
        main->m_cursorInInches = true;
        main->ShowBarOnFirstActivation(ToolBarKind::Form);
    }
    // The window that comes to the front takes the keys (Tab, Enter, Esc).
    if (m_canvas && !EditorOpen())
        TakeKeysOnActivation(*this, *m_canvas, [this] { return !EditorOpen(); });
}

// ---- mapping --------------------------------------------------------------

double CFormsView::DevicePerThousand() const noexcept
{
    return FormDevicePerThousand(m_screenPPI, m_zoom, Doc().m_unitsPerInch);
}

POINT CFormsView::ClientToForm(wxPoint client) const
{
    return FormPointFromClient(m_canvas, client, DevicePerThousand());
}

wxPoint CFormsView::FormToClient(POINT form) const
{
    return FormPointToClient(m_canvas, form, DevicePerThousand());
}

wxRect CFormsView::FormToClient(const RECT& form) const
{
    return FormRectToClient(m_canvas, form, DevicePerThousand());
}

// Each axis takes the middle of the visible span, clamped to the form. For example, with a client
// span from -200 to 1800 and a width of 1000, lo becomes 0 and hi becomes 1000, so the middle is
// 500. The height spans all pages and the gaps between them, without a gap after the last page. It
// is computed in long long so a large page count does not overflow int.
POINT CFormsView::ViewCentre() const
{
    if (!m_canvas)
        return POINT{};
    // The middle of what shows of the form: a window wider or taller than the
    // zoomed form would otherwise put new items beside the paper.
    const wxSize size = m_canvas->GetClientSize();
    const POINT a = ClientToForm(wxPoint(0, 0)), b = ClientToForm(wxPoint(size.x, size.y));
    const CFormsDoc& doc = Doc();
    const long long height = static_cast<long long>(doc.m_pageCount) * (doc.m_height + kPageGap) - kPageGap;
    const auto middle = [](long long lo, long long hi, long long extent) {
        lo = std::clamp<long long>(lo, 0, std::max<long long>(extent, 0));
        hi = std::clamp<long long>(hi, lo, std::max<long long>(extent, 0));
        return ClampToInt((lo + hi) / 2);
    };
    return POINT{middle(a.x, b.x, doc.m_width), middle(a.y, b.y, height)};
}

// Recalculated after each zoom change, because the scrollable size follows DevicePerThousand.
void CFormsView::UpdateScrollSizes()
{
    if (m_canvas)
        SetFormScrollSizes(*m_canvas, Doc(), DevicePerThousand());
}

// Every zoom change passes through here: the value is clamped to [kMinZoom, kMaxZoom], then the
// scroll sizes are updated, then the view is repainted.
void CFormsView::SetZoom(double zoom)
{
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    UpdateScrollSizes();
    Invalidate();
}

// Each step multiplies the zoom by 1.41, so two steps about double it: 1.0, then 1.41, then 1.988.
void CFormsView::ZoomIn()
{
    const double z = m_zoom * 1.41;
    SetZoom(z >= kMaxZoom ? kMaxZoom : z);
}

void CFormsView::ZoomOut()
{
    const double z = m_zoom * (1 / 1.41);
    SetZoom(z <= kMinZoom ? kMinZoom : z);
}

void CFormsView::Zoom100()
{
    SetZoom(1.0);
}

// Items are measured first so the items rectangle is current. The client size is turned into form
// units at 100%, and the zoom is the smaller ratio, less 2%. For example, a client of 800x600
// pixels at 96 ppi and 1000 units per inch gives 8333x6250 units. Items of 4000x10000 units then
// give 0.98 x min(2.08, 0.625), about 0.61.
void CFormsView::ZoomAll()
{
    if (!m_canvas)
        return;
    MeasureItems();
    const CFormsDoc& doc = Doc();
    // The PPI is rounded and kept at least 1, so the divisions below never divide by zero.
    const long long ppi = std::max<long long>(1, std::llround(m_screenPPI));
    const wxSize client = m_canvas->GetClientSize();
    const long long cw = client.x * static_cast<long long>(doc.m_unitsPerInch) / ppi;
    const long long ch = client.y * static_cast<long long>(doc.m_unitsPerInch) / ppi;
    const RECT r = doc.GetItemsRect();
    // An empty or one-point items rectangle still has a size of 1, so the ratio stays finite.
    const double w = std::max<double>(1, static_cast<double>(r.right) - r.left);
    const double h = std::max<double>(1, static_cast<double>(r.bottom) - r.top);
    double z = 0.98 * std::min(cw / w, ch / h);
    if (z >= kMaxZoom)
        z = kMaxZoom;
    else if (z <= kMinZoom)
        z = kMinZoom;
    SetZoom(z);
}

void CFormsView::ScrollPage(int command)
{
    if (m_canvas)
        ScrollViewPage(*m_canvas, command);
}

// Only marks the canvas for a later repaint, without erasing the background.
void CFormsView::Invalidate()
{
    if (m_canvas)
        m_canvas->Refresh(false);
}

// Paints at once. Paste uses this so the cleared selection shows before new items arrive.
void CFormsView::UpdateNow()
{
    if (m_canvas) {
        m_canvas->Refresh(false);
        m_canvas->Update();
    }
}

// Null is never in the form; otherwise the item must have an index in the document.
bool CFormsView::IsInForm(const CFormItem* item) const
{
    return item && Doc().IndexOf(item) >= 0;
}

// A 1x1 memory DC gives a device to measure text on at the painting scale, so the measured
// rectangles match what Paint draws.
void CFormsView::MeasureItems()
{
    if (!m_canvas)
        return;
    wxBitmap bitmap(1, 1);
    wxMemoryDC mem(bitmap);
    CWxDC dc(mem, DevicePerThousand(), DevicePerThousand(), false);
    formprint::MeasureItems(dc, Doc(), Doc().m_items);
}

// ---- first update -----------------------------------------------------------

void CFormsView::InitialUpdate()
{
    if (m_initialised)
        return;
    m_initialised = true;
    UpdateScrollSizes();
    if (CMainFrame* main = MainFrameOf(m_canvas))
        FitFrameToView(*main, GetFrame());
    // When PrepareNewForm reports false, the form keeps its name and is only repainted.
    if (!formprint::PrepareNewForm(Doc())) {
        Invalidate();
        return;
    }
    // A brand-new form is named after its title in the form folder; nothing is written yet.
    const std::string path = JoinPath(FormFolder(), "Form Title.crf");
    Doc().m_pathName = path;
    WxDoc()->SetTitle("Form Title");
    // The file name is set and added to the history even though no file exists yet.
    WxDoc()->SetFilename(ToWx(path), true);
    if (wxDocManager* manager = WxDoc()->GetDocumentManager())
        manager->AddFileToHistory(ToWx(path));
    Invalidate();
}

// ---- painting ---------------------------------------------------------------

void CFormsView::Paint(wxDC& dc)
{
    // The same scale is used on both axes. The band is drawn over the form only while a gesture
    // holds one; otherwise it is null.
    CWxDC cdc(dc, DevicePerThousand(), DevicePerThousand(), false);
    formprint::DrawForm(cdc, Doc(), m_band.get());
}

void CFormsView::ShowCursorPosition(POINT form)
{
    if (CMainFrame* main = MainFrameOf(m_canvas))
        ShowFormCursorPosition(*main, Doc(), form);
}

// ---- editors' host ------------------------------------------------------------

wxWindow* CFormsView::EditorParent()
{
    return m_canvas;
}

// Any other zoom is reset to 100% before an editor opens.
void CFormsView::PrepareForEditor()
{
    if (m_zoom != 1.0)
        SetZoom(1.0);
}

wxRect CFormsView::EditorRect(const RECT& formRect)
{
    return FormToClient(formRect);
}

// ---- commands -------------------------------------------------------------------

void CFormsView::BindCommands()
{
    // Every command goes through this wrapper. Menu and toolbar commands always run; key-table
    // commands are skipped while an editor is open.
    auto on = [this](int id, auto handler) {
        Bind(wxEVT_MENU, [this, handler](wxCommandEvent& e) {
            // A key of the view's table (Delete, Ctrl+C, ...) pressed while a
            // value editor is open is the editor's: the key table sends its
            // commands without an origin, menus and toolbars with theirs.
            if (EditorOpen() && !e.GetEventObject()) {
                e.Skip();
                return;
            }
            handler();
        }, id);
    };
    // The predicate is checked at each UI update, so the command's enabled state follows the
    // view's current state.
    auto when = [this](int id, auto enabled) {
        Bind(wxEVT_UPDATE_UI, [enabled](wxUpdateUIEvent& e) { e.Enable(enabled()); }, id);
    };
    auto always = [] { return true; };
    auto selection = [this] { return HasSelection() && !EditorOpen(); };
    auto dialogs = [this] { return HasItemDialogs(); };

    // The zoom commands are disabled while the open editors block zooming.
    for (int id : {cmd::ZoomIn, cmd::ZoomOut, cmd::ZoomAll, cmd::Zoom100})
        when(id, [this] { return !m_editors->BlocksZoom(); });
    on(cmd::ZoomIn, [this] { ZoomIn(); });
    on(cmd::ZoomOut, [this] { ZoomOut(); });
    on(cmd::ZoomAll, [this] { ZoomAll(); });
    on(cmd::Zoom100, [this] { Zoom100(); });
    // Each handler captures its own id and passes that command on to ScrollPage.
    for (int id : {cmd::PageUp, cmd::PageDown, cmd::Top, cmd::End}) {
        on(id, [this, id] { ScrollPage(id); });
        when(id, always);
    }

    // Printing.
    on(wxID_PRINT, [this] { PrintForm(true); });
    on(cmd::PrintDirect, [this] { PrintForm(false); });
    on(wxID_PREVIEW, [this] { ShowPrintPreview(); });
    for (int id : {int(wxID_PRINT), cmd::PrintDirect, int(wxID_PREVIEW)})
        when(id, always);

    // Selection and mouse editing.
    on(cmd::EditObject, [this] { EditSelected(); });
    when(cmd::EditObject, dialogs);
    on(cmd::DeleteObject, [this] { DeleteSelection(); });
    on(cmd::SendToBack, [this] { SendSelection(false); });
    on(cmd::SendToFront, [this] { SendSelection(true); });
    for (int id : {cmd::DeleteObject, cmd::SendToBack, cmd::SendToFront})
        when(id, always);
    on(cmd::SelectAll, [this] { SelectAll(); });
    on(cmd::DeselectAll, [this] { DeselectAll(); });
    when(cmd::SelectAll, always);
    when(cmd::DeselectAll, always);

    // Designer commands.
    for (int id : {cmd::AddCheckbox, cmd::AddTextbox, cmd::AddText, cmd::AddBox, cmd::AddImageBox,
                   cmd::AddBarCodeBox, cmd::AddLine, cmd::AddBitmap}) {
        on(id, [this, id] { AddItem(id); });
        when(id, dialogs);
    }
    on(cmd::CreateGroupBox, [this] { CreateGroupBox(); });
    when(cmd::CreateGroupBox, [this] { return HasSelection(); });
    on(cmd::GroupSelectedItems, [this] { GroupSelected(); });
    on(cmd::UngroupSelectedItems, [this] { UngroupSelected(); });
    on(cmd::DuplicateGroup, [this] { DuplicateGroup(); });
    for (int id : {cmd::GroupSelectedItems, cmd::UngroupSelectedItems, cmd::DuplicateGroup})
        when(id, always);
    on(cmd::Undo, [this] { Undo(); });
    on(cmd::Redo, [this] { Redo(); });
    when(cmd::Undo, [this] { return designer::CanUndo(Doc()); });
    when(cmd::Redo, [this] { return designer::CanRedo(Doc()); });
    on(cmd::EditValue, [this] { EditValue(); });
    on(cmd::HideSelectedValues, [this] { ShowValues(false); });
    on(cmd::ShowSelectedValues, [this] { ShowValues(true); });
    for (int id : {cmd::EditValue, cmd::HideSelectedValues, cmd::ShowSelectedValues})
        when(id, always);
    on(cmd::ShowGrid, [this] { ToggleGrid(); });
    when(cmd::ShowGrid, always);
    on(cmd::SnapToGrid, [this] { ToggleSnap(); });
    // Snap to Grid is always enabled, and its check mark shows the document's flag.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) {
        e.Enable(true);
        e.Check(Doc().m_snapToGrid != 0);
    }, cmd::SnapToGrid);

    // The form's dialogs.
    on(cmd::FormAttributes, [this] { OnFormAttributes(); });
    on(cmd::FormColors, [this] { OnFormColors(); });
    on(cmd::EngineSettings, [this] { OnEngineSettings(); });
    on(cmd::MoveObject, [this] { OnMoveDialog(); });
    when(cmd::MoveObject, selection);
    // Save, Load and Delete Value Set share one handler that tells them apart by id. Load and
    // Delete are enabled only when the form has named value sets.
    for (int id : {cmd::SaveValueSet, cmd::LoadValueSet, cmd::DeleteValueSet})
        on(id, [this, id] { OnValueSet(id); });
    when(cmd::LoadValueSet, [this] { return !Doc().m_valueSetNames.empty(); });
    when(cmd::DeleteValueSet, [this] { return !Doc().m_valueSetNames.empty(); });
    on(cmd::SetFieldPoints, [this] { OnSetFieldPoints(); });
    on(cmd::SetImageName, [this] { OnSetImageName(); });
    on(cmd::SetCharacterNames, [this] { OnSetCharacterNames(); });
    when(cmd::SetCharacterNames, [this] { return CountSelected() == 1; });
    for (int id : {cmd::FormAttributes, cmd::FormColors, cmd::EngineSettings, cmd::SaveValueSet,
                   cmd::SetFieldPoints, cmd::SetImageName})
        when(id, always);

    // Clipboard and templates.
    on(wxID_COPY, [this] { Copy(); });
    on(wxID_CUT, [this] { Cut(); });
    on(wxID_PASTE, [this] { Paste(); });
    when(wxID_COPY, selection);
    when(wxID_CUT, selection);
    when(wxID_PASTE, [this] { return !EditorOpen(); });
    // The state is checked again when the command runs. An empty path means the user chose no
    // file, and nothing is saved.
    on(cmd::SaveCustomTemplate, [this] {
        if (EditorOpen() || !HasSelection())
            return;
        const std::filesystem::path path = AskTemplateSavePath(m_canvas);
        if (!path.empty())
            SaveTemplate(path);
    });
    when(cmd::SaveCustomTemplate, selection);
    on(cmd::AddCustomTemplate, [this] { AddCustomTemplate(); });
    when(cmd::AddCustomTemplate, always);
    // Commands from report links arrive as wx strings and are converted before OnReportCommand
    // filters them.
    Bind(EVT_ORDAVO_VIEW_COMMAND, [this](CViewCommandEvent& e) {
        OnReportCommand(FromWx(e.GetString()), FromWx(e.Argument()));
    });
}

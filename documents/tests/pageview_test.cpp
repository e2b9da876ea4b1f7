// The two page-image views in a main frame under the test display: what the
// zoom commands draw and how far they scroll, paging, Copy and Paste, and the older
// page document's own reading of DIB files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/print.h>
#include <wx/scrolwin.h>

#include "documents/imagedoc.h"
#include "documents/imageview.h"
#include "documents/resolutiondlg.h"
#include "documents/ximagedoc.h"
#include "documents/ximageview.h"
#include "imaging/library/rasterimage.h"
#include "platform/dib.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/commandids.h"
#include "shell/docmanager.h"
#include "shell/doctemplates.h"
#include "shell/imagefiledialog.h"
#include "shell/mainframe.h"
#include "testsupport/guienv.h"
#include "platform/dc/directprinter.h"
#include "platform/dc/printsink.h"
#include "testsupport/modaldriver.h"
#include "testsupport/pdftools.h"
#include "testsupport/profilesandbox.h"
#include "testsupport/testfolder.h"
#include "testsupport/toolkitinput.h"

namespace fs = std::filesystem;

namespace {

// A 1-bit page of 200 x 100 pixels at the given resolution: white, with a
// black square at pixels 40..59 across and 20..39 down.
fs::path WritePage(const fs::path& path, int dpi = 300)
{
    // A 1-bit image in the raster library's BMP layout, so each pixel is one palette index, 0 or
    // 1.
    CRasterImage page(200, 100, 1, RASTER_FORMAT_BMP);
    // Palette index 0 is black and index 1 white, so the pixels set to 0 below are the ink.
    page.SetPaletteEntry(0, 0, 0, 0);
    page.SetPaletteEntry(1, 255, 255, 255);
    // Every bit set to 1 makes every pixel index 1, a white page, before the square is stored.
    page.FillBits(0xFF);
    // The square's rows are counted from the top, but StorePixelIndex is given Height() - 1 - y,
    // so row 20 is stored at row 79 and row 39 at row 60. The clipboard test reads the square back
    // at row 99 - 25 the same way.
    for (long y = 20; y < 40; ++y)
        for (long x = 40; x < 60; ++x)
            page.StorePixelIndex(x, page.Height() - 1 - y, 0);
    // Both resolutions are set, so a reader that takes either axis gets the same value.
    page.SetHorzDpi(dpi);
    page.SetVertDpi(dpi);
    // A failed save is reported but does not stop the test; the path is returned anyway, and the
    // open that follows fails with its own message.
    EXPECT_TRUE(page.SaveToFile(path, RASTER_FORMAT_BMP)) << page.LastError();
    return path;
}

// The program's main frame with the two page-image document types.
class PageViews : public testing::Test {
protected:
    void SetUp() override
    {
        // The manager comes first because the frame is built around it and both templates are
        // given it.
        m_manager = new CMultiExtDocManager;
        m_frame = new CMainFrame(m_manager);
        wxTheApp->SetTopWindow(m_frame);
        m_frame->SetSize(600, 500);
        m_frame->Show();
        // Both page types are registered with the same manager, so each test picks one by passing
        // its template to Open.
        m_formImage = new CMultiExtDocTemplate(m_manager, kFormImageTemplateId, CLASSINFO(CImageDoc),
                                               CLASSINFO(CImageView));
        m_xFormImage = new CMultiExtDocTemplate(m_manager, kXFormImageTemplateId, CLASSINFO(CXImageDoc),
                                                CLASSINFO(CXImageView));
    }
    void TearDown() override
    {
        // Passing true forces every document closed without asking about unsaved changes.
        m_manager->CloseDocuments(true);
        // Destroy on a top-level frame is carried out at idle time, so the Drain below is what
        // actually removes the frame before the manager it was given is deleted.
        m_frame->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        Drain();
        delete m_manager;
    }
    static void Drain()
    {
        // Five rounds, because handling idle or pending events can post further events that need
        // their own round.
        for (int i = 0; i < 5; ++i) {
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
        }
    }
    // The view of a page file opened as a document of that type.
    static CPageView* Open(wxDocTemplate& type, const fs::path& file)
    {
        // A failed open gives null, and so does a first view that is not a CPageView; either way
        // the caller's ASSERT_NE catches it.
        wxDocument* doc = OpenDocumentWithTemplate(type, ToWx(file.string()));
        return doc ? dynamic_cast<CPageView*>(doc->GetFirstView()) : nullptr;
    }
    static void Command(wxView& view, int id)
    {
        // The menu event goes straight to the view, so it reaches the view's handler even when no
        // menu item or update handler would let the user choose it.
        wxCommandEvent event(wxEVT_MENU, id);
        view.ProcessEvent(event);
    }
    static bool Enabled(wxView& view, int id)
    {
        // The update starts disabled, so the result is true only if a handler of the view enables
        // the command; with no handler at all it reads as disabled.
        wxUpdateUIEvent update(id);
        update.Enable(false);
        view.ProcessEvent(update);
        return update.GetEnabled();
    }
    // What the view draws, as an image of the zoomed page's size.
    static wxImage Drawn(CPageView& view)
    {
        // The bitmap is exactly the zoomed page's size, so any part of the page the view does not
        // draw shows up as a wrong-sized or red result.
        const wxSize size = view.ZoomedSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The memory DC lives in its own scope so the bitmap is released from it before
            // ConvertToImage reads it.
            wxMemoryDC dc(bitmap);
            // Red is neither black nor white, so a pixel the view leaves unpainted fails both the
            // ink and the paper checks.
            dc.SetBackground(*wxRED_BRUSH);
            dc.Clear();
            view.OnDraw(&dc);
        }
        return bitmap.ConvertToImage();
    }
    static bool Black(const wxImage& image, int x, int y)
    {
        // Only pure black counts; grey from smoothing or the red background is not ink.
        return image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0;
    }

    ProfileSandbox m_profile;
    // Collects the text of the program's message boxes; the tests clear it or read it to check
    // what the user was told.
    MessageRecorder m_messages;
    TempFolder m_tmp;
    CMultiExtDocManager* m_manager = nullptr;
    CMainFrame* m_frame = nullptr;
    wxDocTemplate* m_formImage = nullptr;
    wxDocTemplate* m_xFormImage = nullptr;
};

TEST_F(PageViews, ZoomCommandsSetTheScrollAreaAndTheDrawnSize)
{
    const fs::path file = WritePage(m_tmp.Path() / "page.bmp");
    // Both page types run the same checks; the trace names which one failed.
    for (wxDocTemplate* type : {m_xFormImage, m_formImage}) {
        SCOPED_TRACE(type->GetDocumentName().utf8_string());
        CPageView* view = Open(*type, file);
        ASSERT_NE(view, nullptr);
        wxDocument* doc = view->GetDocument();
        EXPECT_EQ(view->PageSize(), wxSize(200, 100));
        // The live view is the X type; the two types differ in how much of the window Zoom All
        // fills.
        const bool live = type == m_xFormImage;
        const wxSize client = view->Canvas()->GetClientSize();
        // The fit zoom is the smaller of the two ratios, so the whole page fits both ways; the
        // older view takes 98% of it. A client of 580 x 400 gives min(2.9, 4.0) = 2.9, or 2.842
        // for the older view.
        const double fit = std::min(client.x / 200.0, client.y / 100.0) * (live ? 1.0 : 0.98);

        // Each expected zoom is the running result after its command, so the steps only hold in
        // this order: in twice from 1, out once, back to 1, out once to 1/1.41, then fit.
        const struct {
            int command;
            double zoom;
        } steps[] = {
            {cmd::ZoomIn, 1.41},        {cmd::ZoomIn, 1.41 * 1.41}, {cmd::ZoomOut, 1.41},
            {cmd::Zoom100, 1.0},        {cmd::ZoomOut, 1 / 1.41},   {cmd::ZoomAll, fit},
        };
        for (const auto& step : steps) {
            Command(*view, step.command);
            // The tight tolerance means each step must multiply or divide the zoom by exactly
            // 1.41, with no rounding to a table of zoom levels.
            ASSERT_NEAR(view->Zoom(), step.zoom, 1e-9) << step.command;
            // Truncated as the view's size is expected to be: at 1.41 the page is 282 x 141, at
            // 1.9881 it is 397 x 198.
            const wxSize zoomed(static_cast<int>(200 * step.zoom), static_cast<int>(100 * step.zoom));
            // The scrolling area is the zoomed page (the window's own size at least).
            const wxSize shown = view->Canvas()->GetClientSize();
            EXPECT_EQ(view->Canvas()->GetVirtualSize(),
                      wxSize(std::max(zoomed.x, shown.x), std::max(zoomed.y, shown.y)))
                << step.command;
            // The square's corners land where the zoom puts them.
            const wxImage drawn = Drawn(*view);
            ASSERT_EQ(drawn.GetSize(), zoomed);
            // Page coordinates are scaled and truncated. The two inside points sit 2 to 2.5 pixels
            // within the square at 40..59 and 20..39, and the two outside points sit 2 to 3 pixels
            // beyond it, so a pixel of scaling error on either edge does not flip a result.
            const auto at = [&](double p) { return static_cast<int>(p * step.zoom); };
            EXPECT_TRUE(Black(drawn, at(42), at(22))) << step.command;
            EXPECT_TRUE(Black(drawn, at(57.5), at(37.5))) << step.command;
            EXPECT_FALSE(Black(drawn, at(62), at(42))) << step.command;
            EXPECT_FALSE(Black(drawn, at(37), at(17))) << step.command;
        }
        // Closing the document lets the next page type open the same file fresh.
        doc->DeleteAllViews();
    }
}

TEST_F(PageViews, TheLiveViewDisablesZoomBeyondItsLimitsAndPagesThroughTheZoomedPage)
{
    const fs::path file = WritePage(m_tmp.Path() / "page.bmp");
    auto* view = dynamic_cast<CXImageView*>(Open(*m_xFormImage, file));
    ASSERT_NE(view, nullptr);
    wxDocument* doc = view->GetDocument();
    // Each ZoomIn multiplies by 1.41, so eleven steps give 1.41^11, about 43.86; the check that
    // stops further zooming is expected to come into force only after this step.
    for (int i = 0; i < 11; ++i) // 1.41^10 is about 31.1, the eleventh step passes 32
        Command(*view, cmd::ZoomIn);
    EXPECT_NEAR(view->Zoom(), 43.8, 0.1);
    EXPECT_FALSE(Enabled(*view, cmd::ZoomIn));
    EXPECT_TRUE(Enabled(*view, cmd::ZoomOut));
    // The command is sent even though it is disabled, so the handler itself has to refuse the step
    // as well as the update handler.
    Command(*view, cmd::ZoomIn);
    EXPECT_NEAR(view->Zoom(), 43.8, 0.1) << "nothing happens at the limit";

    // Paging: half the frame's client height, then the top and the bottom.
    wxScrolledWindow* canvas = view->Canvas();
    // A page is half the frame's client height, not the canvas's.
    const int half = view->GetFrame()->GetClientSize().y / 2;
    // The largest scroll top in pixels: the scrolled height less what the window shows.
    const int last = canvas->GetVirtualSize().y - canvas->GetClientSize().y;
    // Two page-downs must still fall short of the end, or the second would be clipped and the
    // check would test End instead.
    ASSERT_GT(last, 2 * half);
    const auto top = [&] {
        int x = 0, y = 0;
        canvas->GetViewStart(&x, &y);
        // GetViewStart counts in scroll units, so the unit count times kLineSize gives pixels; the
        // checks allow one unit because positions snap to whole units.
        return y * CPageView::kLineSize;
    };
    Command(*view, cmd::Top);
    EXPECT_EQ(top(), 0);
    Command(*view, cmd::PageDown);
    EXPECT_NEAR(top(), half, CPageView::kLineSize);
    Command(*view, cmd::PageDown);
    EXPECT_NEAR(top(), 2 * half, CPageView::kLineSize);
    Command(*view, cmd::PageUp);
    EXPECT_NEAR(top(), half, CPageView::kLineSize);
    Command(*view, cmd::End);
    EXPECT_NEAR(top(), last, CPageView::kLineSize);
    Command(*view, cmd::Top);
    EXPECT_EQ(top(), 0);

    // The cursor's page pixel goes to the status bar.
    canvas->Scroll(0, 10);
    // The point is in window coordinates; at zoom 43.86 the x value 88 becomes page pixel 2, and y
    // adds the ten units scrolled before dividing by the zoom.
    view->ShowCursorPosition(wxPoint(88, 4));
    // The status bar is expected in pixels here because the page pixel, not inches, is being
    // shown.
    EXPECT_FALSE(m_frame->m_cursorInInches);
    EXPECT_EQ(m_frame->m_cursorXPixels, static_cast<int>(88 / view->Zoom()));
    EXPECT_EQ(m_frame->m_cursorYPixels, static_cast<int>((10 * CPageView::kLineSize + 4) / view->Zoom()));
    doc->DeleteAllViews();
}

// Ctrl+End brings the bottom row of the page into view, whatever the zoom
// leaves over from the scroll bars' line size.
TEST_F(PageViews, CtrlEndShowsTheLastRowOfThePageAtEveryZoom)
{
    const fs::path file = WritePage(m_tmp.Path() / "page.bmp");
    for (wxDocTemplate* type : {m_xFormImage, m_formImage}) {
        SCOPED_TRACE(type->GetDocumentName().utf8_string());
        CPageView* view = Open(*type, file);
        ASSERT_NE(view, nullptr);
        wxScrolledWindow* canvas = view->Canvas();
        // Ten zoom levels from 1.41 to about 31.1, so the zoomed height leaves a different
        // remainder against the line size at each one.
        for (int step = 0; step < 10; ++step) {
            Command(*view, cmd::ZoomIn);
            // Scroll bars and client size settle during event processing after a zoom, so End must
            // run only after that.
            Drain();
            Command(*view, cmd::End);
            // The window's bottom edge in page coordinates; if it reaches the zoomed height, the
            // page's last row is on screen.
            const int bottom = canvas->CalcUnscrolledPosition(wxPoint(0, canvas->GetClientSize().y)).y;
            EXPECT_GE(bottom, view->ZoomedSize().y) << "zoom " << view->Zoom();
        }
        view->GetDocument()->DeleteAllViews();
    }
}

// A page window that opens takes the keys: Page Down pages at once.
TEST_F(PageViews, APageThatOpensTakesTheKeys)
{
    const fs::path file = WritePage(m_tmp.Path() / "page.bmp");
    for (wxDocTemplate* type : {m_xFormImage, m_formImage}) {
        SCOPED_TRACE(type->GetDocumentName().utf8_string());
        CPageView* view = Open(*type, file);
        ASSERT_NE(view, nullptr);
        // Five steps, about 5.6 times, make the page taller than the window so Page Down has
        // somewhere to go.
        for (int i = 0; i < 5; ++i)
            Command(*view, cmd::ZoomIn);
        Drain();
        wxScrolledWindow* canvas = view->Canvas();
        // No SetFocus call is made here: opening the page has to give its canvas the focus by
        // itself.
        EXPECT_TRUE(ordavo_test::HoldsFocus(canvas->GetHandle()));
        // A real key press through the toolkit, not a command, so it tests the canvas's key
        // handling.
        ordavo_test::PressKey(canvas->GetHandle(), ordavo_test::kKeyPageDown);
        Drain();
        EXPECT_GT(canvas->GetViewStart().y, 0) << "Page Down did not page";
        view->GetDocument()->DeleteAllViews();
    }
}

// The page scrolls by its own keys and the scroll bars; the arrows, Home and
// End leave it where it is and leave it the keys, Copy and Print among them.
TEST_F(PageViews, ArrowHomeAndEndKeysLeaveThePageWhereItIsWithItsKeys)
{
    using namespace ordavo_test;
    const fs::path file = WritePage(m_tmp.Path() / "page.bmp");
    const struct {
        const char* name;
        // A modifier of 0 means the key alone.
        unsigned key, modifiers;
    } keys[] = {
        {"Down", kKeyDown, 0},      {"Up", kKeyUp, 0},           {"Right", kKeyRight, 0},
        {"Left", kKeyLeft, 0},      {"Home", kKeyHome, 0},       {"End", kKeyEnd, 0},
        {"Shift+End", kKeyEnd, kShift}, {"Ctrl+Right", kKeyRight, kControl},
    };
    for (wxDocTemplate* type : {m_xFormImage, m_formImage}) {
        SCOPED_TRACE(type->GetDocumentName().utf8_string());
        CPageView* view = Open(*type, file);
        ASSERT_NE(view, nullptr);
        for (int i = 0; i < 5; ++i)
            Command(*view, cmd::ZoomIn);
        wxScrolledWindow* canvas = view->Canvas();
        // Focus is set here so that each key's check of focus tests only whether the key keeps it.
        canvas->SetFocus();
        Drain();
        const auto start = [canvas] { return std::pair(canvas->GetViewStart().x, canvas->GetViewStart().y); };
        for (const auto& k : keys) {
            // Starting from three units across and down lets a key that moved toward either the
            // start or the end show up as a change.
            canvas->Scroll(3, 3);
            const auto before = start();
            PressKey(canvas->GetHandle(), k.key, k.modifiers);
            Drain();
            // Across and down are compared as a pair, so movement on either axis fails.
            EXPECT_EQ(start(), before) << k.name;
            EXPECT_TRUE(HoldsFocus(canvas->GetHandle())) << k.name;
        }
        const auto top = [canvas] { return canvas->GetViewStart().y; };
        // From three units down, Page Down must go past 3 and Page Up must come back above where
        // Page Down left the view.
        canvas->Scroll(0, 3);
        PressKey(canvas->GetHandle(), kKeyPageDown);
        Drain();
        const int paged = top();
        EXPECT_GT(paged, 3) << "Page Down";
        PressKey(canvas->GetHandle(), kKeyPageUp);
        Drain();
        EXPECT_LT(top(), paged) << "Page Up";
        PressKey(canvas->GetHandle(), kKeyHome, kControl);
        Drain();
        EXPECT_EQ(top(), 0) << "Ctrl+Home";
        PressKey(canvas->GetHandle(), kKeyEnd, kControl);
        Drain();
        EXPECT_GT(top(), 0) << "Ctrl+End";
        // Copy and Print come from the page's key table (counted here, not run).
        std::vector<int> commands;
        // These handlers record the command and do not skip the event, so no real copy or print
        // runs; only the key table's mapping is checked.
        for (const int id : {int(wxID_COPY), int(wxID_PRINT)})
            canvas->Bind(wxEVT_MENU, [&commands, id](wxCommandEvent&) { commands.push_back(id); }, id);
        PressKey(canvas->GetHandle(), 'c', kControl);
        // Ctrl+Insert is expected to map to Copy as Ctrl+C does, so Copy is counted twice in the
        // order the keys were pressed.
        PressKey(canvas->GetHandle(), kKeyInsert, kControl);
        PressKey(canvas->GetHandle(), 'p', kControl);
        Drain();
        EXPECT_EQ(commands, (std::vector<int>{wxID_COPY, wxID_COPY, wxID_PRINT}));
        view->GetDocument()->DeleteAllViews();
    }
}

TEST_F(PageViews, AMaximisedFrameIsNeverResizedByZooming)
{
    const fs::path file = WritePage(m_tmp.Path() / "page.bmp");
    auto* view = dynamic_cast<CXImageView*>(Open(*m_xFormImage, file));
    ASSERT_NE(view, nullptr);
    wxDocument* doc = view->GetDocument();
    auto* frame = dynamic_cast<wxFrame*>(view->GetFrame());
    ASSERT_NE(frame, nullptr);
    // The frame is maximised before its size is taken, so the check compares against the maximised
    // size.
    frame->Maximize();
    ASSERT_TRUE(frame->IsMaximized());
    const wxSize before = frame->GetSize();
    // Every zoom command is tried, including Zoom All and Zoom 100, which fit or reset the page.
    for (int id : {cmd::ZoomIn, cmd::ZoomIn, cmd::ZoomOut, cmd::ZoomAll, cmd::Zoom100})
        Command(*view, id);
    EXPECT_EQ(frame->GetSize(), before);
    doc->DeleteAllViews();
}

// The X clipboard is shared with the tests that run beside this one on the
// display: a step whose clipboard another test's copy replaced is taken
// again, up to three times.
template <class Step>
bool TakenWithTheClipboard(Step step)
{
    // The step must be repeatable: each attempt runs it from the start, and the helper is true as
    // soon as one attempt succeeds.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (step())
            return true;
    // Three failed attempts leave the caller's expectation to report the failure.
    return false;
}

TEST_F(PageViews, CopyPutsTheOneBitPageOnTheClipboard)
{
    const fs::path file = WritePage(m_tmp.Path() / "page.bmp");
    for (wxDocTemplate* type : {m_xFormImage, m_formImage}) {
        SCOPED_TRACE(type->GetDocumentName().utf8_string());
        CPageView* view = Open(*type, file);
        ASSERT_NE(view, nullptr);
        wxDocument* doc = view->GetDocument();
        // With a page open, Copy has to be enabled for both page types.
        EXPECT_TRUE(Enabled(*view, wxID_COPY));
        // Asks the clipboard for the raw bytes offered under the image/bmp type, so the test reads
        // the same BMP file bytes another program would.
        wxCustomDataObject bmp{wxDataFormat("image/bmp")};
        ASSERT_TRUE(TakenWithTheClipboard([&] {
            if (!view->CopyToClipboard())
                return false;
            // The locker opens the clipboard for this scope; it tests false when the clipboard
            // could not be opened, which counts as a failed attempt.
            wxClipboardLocker open;
            return !!open && wxTheClipboard->GetData(bmp);
        }));
        // The clipboard bytes become a stream so the program's own DIB reader can parse them.
        std::istringstream in(std::string(static_cast<const char*>(bmp.GetData()), bmp.GetSize()));
        GlobalHandle dib(ReadDibFile(in));
        ASSERT_TRUE(dib);
        CRasterImage pasted;
        // The check goes through the program's own raster image, so it covers the whole round trip
        // from page to clipboard and back.
        ASSERT_TRUE(pasted.CreateFromGlobalDib(dib.get()));
        EXPECT_EQ(pasted.BitsPerPixel(), 1);
        ASSERT_EQ(pasted.Width(), 200);
        ASSERT_EQ(pasted.Height(), 100);
        // Comparing with the ink index rather than 0 keeps the check true whichever palette entry
        // the copy gives black.
        const int ink = pasted.InkIndex();
        // Row 99 - 25 counts from the bottom, as WritePage stores rows, so this is page pixel (45,
        // 25) inside the square; (5, 5) is outside it.
        EXPECT_EQ(pasted.PixelIndexAt(45, 99 - 25), ink);
        EXPECT_NE(pasted.PixelIndexAt(5, 99 - 5), ink);
        doc->DeleteAllViews();
    }
    // Without a page there is nothing to copy.
    wxDocument* empty = m_xFormImage->CreateDocument(wxString(), wxDOC_NEW);
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(Enabled(*empty->GetFirstView(), wxID_COPY));
    // The copy itself must refuse as well as the update handler, since Command-style calls bypass
    // the enabled state.
    EXPECT_FALSE(dynamic_cast<CPageView*>(empty->GetFirstView())->CopyToClipboard());
    empty->DeleteAllViews();
}

// Puts data on the clipboard; nothing for an empty clipboard.
void HoldOnClipboard(wxDataObject* held)
{
    // An ASSERT here returns only from this helper, so the caller's step then checks the clipboard
    // and fails.
    wxClipboardLocker open;
    ASSERT_FALSE(!open);
    // Cleared first so whatever an earlier step or another test left is gone; with null the
    // clipboard stays empty.
    wxTheClipboard->Clear();
    if (held) {
        // The clipboard takes ownership of the data object, so callers pass a new object and do
        // not delete it.
        ASSERT_TRUE(wxTheClipboard->SetData(held));
    }
}

TEST_F(PageViews, TheOlderViewPastesACopiedPageIntoItsDocument)
{
    // 400 dpi, so the check on the pasted page's resolution cannot pass by falling back to 300.
    CPageView* source = Open(*m_xFormImage, WritePage(m_tmp.Path() / "page.bmp", 400));
    ASSERT_NE(source, nullptr);
    wxDocument* doc = m_formImage->CreateDocument(wxString(), wxDOC_NEW);
    ASSERT_NE(doc, nullptr);
    wxView& view = *doc->GetFirstView();
    auto& target = dynamic_cast<CImageDoc&>(*doc);
    ASSERT_FALSE(target.HasPage());
    EXPECT_TRUE(TakenWithTheClipboard([&] {
        // A paste that is not enabled counts as a lost clipboard and is tried again.
        if (!source->CopyToClipboard() || !Enabled(view, wxID_PASTE))
            return false;
        Command(view, wxID_PASTE);
        // Success is judged by the page arriving, since another test's copy could have replaced
        // the clipboard between copy and paste.
        return target.HasPage();
    }));
    // The source is closed before the checks, so what is checked has to live in the target
    // document.
    source->GetDocument()->DeleteAllViews();
    ASSERT_TRUE(target.HasPage());
    EXPECT_EQ(target.Width(), 200);
    EXPECT_EQ(target.Height(), 100);
    // The resolution travels with the copied data: the target gets 400 without being asked.
    EXPECT_EQ(target.Resolution(), 400);
    EXPECT_EQ(target.ImageKind(), CImageDoc::kMono);
    // A paste changes the document, so closing it would otherwise ask about saving.
    EXPECT_TRUE(target.IsModified());
    auto& page = dynamic_cast<CPageView&>(view);
    const wxImage drawn = Drawn(page);
    // The square's pixel (45, 25), scaled by the zoom, must be drawn black.
    EXPECT_TRUE(Black(drawn, static_cast<int>(45 * page.Zoom()), static_cast<int>(25 * page.Zoom())));

    // Neither an empty clipboard nor text gives a page to paste.
    EXPECT_TRUE(TakenWithTheClipboard([&] {
        HoldOnClipboard(nullptr);
        // A disabled paste is the success here; if another test's copy arrived in between, the
        // step runs again.
        return !Enabled(view, wxID_PASTE);
    }));
    EXPECT_TRUE(TakenWithTheClipboard([&] {
        HoldOnClipboard(new wxTextDataObject("text"));
        return !Enabled(view, wxID_PASTE);
    }));
    // Another program's picture comes in the desktop's own image type.
    EXPECT_TRUE(TakenWithTheClipboard([&] {
        // A 24-bit bitmap in the desktop's own bitmap type, not image/bmp bytes, stands for
        // another program's picture.
        HoldOnClipboard(new wxBitmapDataObject(wxBitmap(30, 20, 24)));
        if (!Enabled(view, wxID_PASTE))
            return false;
        Command(view, wxID_PASTE);
        // The earlier page was 200 wide, so a width of 30 shows this paste replaced it.
        return target.Width() == 30;
    }));
    EXPECT_EQ(target.Width(), 30);
    EXPECT_EQ(target.Height(), 20);
    // A 24-bit picture is kept as true colour rather than reduced to black and white.
    EXPECT_EQ(target.ImageKind(), CImageDoc::kTrueColour);
    // Clearing the modified flag lets DeleteAllViews close the document without asking about
    // saving.
    doc->Modify(false);
    doc->DeleteAllViews();
}

TEST_F(PageViews, TheOlderDocumentReadsBmpFilesAndSaysWhatItCannotRead)
{
    // BMP contents under a .fim name, so the older document must read by contents and not by
    // extension.
    const fs::path good = WritePage(m_tmp.Path() / "page.fim", 300);
    const fs::path lowRes = WritePage(m_tmp.Path() / "low.bmp", 72);
    // An 8-bit grey image, which the older document opens but reports as not black and white.
    CRasterImage grey(20, 10, 8, RASTER_FORMAT_BMP);
    grey.MakeGreyPalette();
    grey.SetHorzDpi(300);
    grey.SetVertDpi(300);
    ASSERT_TRUE(grey.SaveToFile(m_tmp.Path() / "grey.bmp", RASTER_FORMAT_BMP));
    // A header that promises more rows than the file holds.
    std::string cut;
    {
        std::ifstream in(good, std::ios::binary);
        cut.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Keeping only the first half leaves the header whole while the pixel rows run short.
    cut.resize(cut.size() / 2);
    WriteFile(m_tmp.Path() / "cut.bmp", cut);

    const struct {
        const char* name;
        bool opens;
        int resolution;
        CImageDoc::Kind kind;
        const char* said; // the start of the one message, or null
    } cases[] = {
        {"page.fim", true, 300, CImageDoc::kMono, nullptr},
        {"low.bmp", true, 300, CImageDoc::kMono, nullptr}, // 72 dpi: unattended, 300 taken
        {"grey.bmp", true, 300, CImageDoc::kGrey, "Only black and white images"},
        {"cut.bmp", false, 0, CImageDoc::kOther, "Cannot load form image."},
    };
    // Each case opens through the older page type and checks what opened and what was said.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared per case so each case sees only its own messages.
        m_messages.Clear();
        wxDocument* doc = OpenDocumentWithTemplate(*m_formImage, ToWx((m_tmp.Path() / c.name).string()));
        ASSERT_EQ(doc != nullptr, c.opens);
        std::vector<std::string> said;
        for (const std::string& text : m_messages.Texts())
            if (text.find("registered") == std::string::npos) // the tips of a page without marks
                said.push_back(text);
        if (c.said) {
            ASSERT_EQ(said.size(), 1u);
            // rfind with a start of 0 is true only if the message begins with the expected text.
            EXPECT_EQ(said[0].rfind(c.said, 0), 0u) << said[0];
        } else {
            EXPECT_TRUE(said.empty()) << said.front();
        }
        // A file that did not open has no resolution or kind to check.
        if (!doc)
            continue;
        auto* page = dynamic_cast<CImageDoc*>(doc);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Resolution(), c.resolution);
        EXPECT_EQ(page->ImageKind(), c.kind);
        doc->DeleteAllViews();
    }

    // Saved as a BMP file that opens again as the same page.
    wxDocument* doc = OpenDocumentWithTemplate(*m_formImage, ToWx(good.string()));
    ASSERT_NE(doc, nullptr);
    const fs::path copy = m_tmp.Path() / "copy.fim";
    // Saved under a .fim name; the read below takes it as BMP, so the older document writes BMP
    // contents whatever the extension.
    ASSERT_TRUE(doc->OnSaveDocument(ToWx(copy.string())));
    doc->DeleteAllViews();
    CRasterImage reread;
    ASSERT_TRUE(reread.LoadFromFile(copy, RASTER_FORMAT_BMP));
    EXPECT_EQ(reread.Width(), 200);
    // The page stays 1 bit deep after saving.
    EXPECT_EQ(reread.BitsPerPixel(), 1);
}

TEST_F(PageViews, PrintingToAFileGivesEachPageOneSheetAcrossItsWidth)
{
    const fs::path pdf = m_tmp.Path() / "printed.pdf";
    // With this variable set, printing is expected to write into this PDF file instead of a
    // printer.
    setenv("ORDAVO_PRINT_TO_FILE", pdf.c_str(), 1);
    const fs::path file = WritePage(m_tmp.Path() / "page.bmp");
    for (wxDocTemplate* type : {m_xFormImage, m_formImage}) {
        CPageView* view = Open(*type, file);
        ASSERT_NE(view, nullptr);
        wxDocument* doc = view->GetDocument();
        EXPECT_TRUE(Enabled(*view, wxID_PRINT));
        // Passing true asks for the print dialog, which printing to a file is expected to skip.
        EXPECT_TRUE(view->Print(true)) << "no dialog while printing to a file";
        doc->DeleteAllViews();
    }
    std::string error;
    // Completes the PDF; until this is called the file is not expected to be complete for reading.
    EXPECT_TRUE(FinishPrintToFile(&error)) << error;
    unsetenv("ORDAVO_PRINT_TO_FILE");
    // One page from each page type.
    EXPECT_EQ(pdftools::PageCount(pdf), 2);
    // 8.5 x 4.25 inches: the square's centre, at pixel (50, 30) of 200 x 100,
    // lies at (2.125, 1.275) inches.
    const pdftools::GreyPage sheet = pdftools::Rasterise(pdf, 1, 40);
    ASSERT_EQ(sheet.width, 340);
    EXPECT_NEAR(sheet.height, 170, 1);
    // The square's centre at 2.125 x 1.275 inches is dot (85, 51) at 40 to the inch.
    EXPECT_LT(sheet.At(85, 51), 64) << "ink";
    // Dot (20, 20) is half an inch in, about page pixel (12, 12), well outside the square.
    EXPECT_GT(sheet.At(20, 20), 192) << "paper";
}

TEST_F(PageViews, ThePrintoutPutsTheWholePageAcrossThePaperOnAPreviewAsOnThePrinter)
{
    // A letter sheet of 850 x 1100 printer dots (100 to the inch), drawn on
    // the printer's own context and on a preview's five times smaller one:
    // the page lies across the sheet's width, 8.5 x 4.25 inches, on both.
    const fs::path file = WritePage(m_tmp.Path() / "page.bmp");
    CPageView* view = Open(*m_xFormImage, file);
    ASSERT_NE(view, nullptr);
    // 1.0 is the printer's own context; 0.2 is a preview-sized one, 170 x 220 pixels.
    for (const double scale : {1.0, 0.2}) {
        SCOPED_TRACE(testing::Message() << "context of " << scale << " of the printer's size");
        const wxSize sheet(wxRound(850 * scale), wxRound(1100 * scale));
        wxBitmap bitmap(sheet.x, sheet.y, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxRED_BRUSH);
            dc.Clear();
            // The printout is owned here and deleted when the scope ends.
            const std::unique_ptr<wxPrintout> printout(view->OnCreatePrintout());
            printout->SetDC(&dc);
            // The printout is told the printer's page is 850 x 1100 at 100 to the inch whatever
            // the context's size, as a preview does, so it must scale to the context it was given.
            printout->SetPageSizePixels(850, 1100);
            printout->SetPPIPrinter(100, 100);
            printout->SetPaperRectPixels(wxRect(0, 0, 850, 1100));
            EXPECT_TRUE(printout->OnPrintPage(1));
            // The DC is taken back before it goes out of scope at the brace.
            printout->SetDC(nullptr);
        }
        const wxImage image = bitmap.ConvertToImage();
        const auto at = [&](double x, double y) { return wxPoint(wxRound(x * scale), wxRound(y * scale)); };
        // The square's centre, pixel (50, 30) of 200 x 100.
        const wxPoint ink = at(212.5, 127.5);
        EXPECT_TRUE(Black(image, ink.x, ink.y)) << "the square";
        // (835, 415) is page pixel (196.5, 97.6), inside the 850 x 425 dot page.
        const wxPoint corner = at(835, 415); // within the page's bottom-right corner
        EXPECT_EQ(image.GetRed(corner.x, corner.y), 255);
        EXPECT_EQ(image.GetGreen(corner.x, corner.y), 255) << "the page's white reaches its corner";
        // Dot 450 is below the page's 425 rows of dots; the red background has a green of 0, so a
        // green of 0 means nothing was drawn there.
        const wxPoint below = at(835, 450);
        EXPECT_EQ(image.GetGreen(below.x, below.y), 0) << "nothing drawn below the page";
    }
}

TEST_F(PageViews, PrintPreviewStartsFromTheRunsPrinterSettingsAsThePrintDoes)
{
    const fs::path file = WritePage(m_tmp.Path() / "page.bmp");
    CPageView* view = Open(*m_xFormImage, file);
    ASSERT_NE(view, nullptr);
    // The run's print settings are kept so the test can put them back afterwards.
    const wxPrintData before = ApplicationPrintData();
    // Legal landscape differs from any default, so a preview that ignored the run's settings would
    // show.
    ApplicationPrintData().SetPaperId(wxPAPER_LEGAL);
    ApplicationPrintData().SetOrientation(wxLANDSCAPE);
    EXPECT_TRUE(Enabled(*view, wxID_PREVIEW));
    Command(*view, wxID_PREVIEW);
    Drain();
    std::vector<std::pair<wxPaperSize, wxPrintOrientation>> previews;
    // Every preview frame is read and then closed, so one opened twice would show up as a second
    // entry.
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<wxPreviewFrame*>(window)) {
            for (wxWindow* child : window->GetChildren())
                if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child)) {
                    const wxPrintData& data = bar->GetPrintPreview()->GetPrintDialogData().GetPrintData();
                    previews.emplace_back(data.GetPaperId(), data.GetOrientation());
                }
            window->Close(true);
        }
    Drain();
    // Restored before the checks, so a failure does not leave later tests with legal landscape
    // settings.
    ApplicationPrintData() = before;
    const std::vector<std::pair<wxPaperSize, wxPrintOrientation>> expected{{wxPAPER_LEGAL, wxLANDSCAPE}};
    EXPECT_EQ(previews, expected);
}

TEST_F(PageViews, TheResolutionQuestionTakesAnyWholeResolutionAPageMayHave)
{
    using ordavo::testsupport::ModalDriver;
    using ordavo::testsupport::Press;
    // The question is only shown when not unattended, so that state is switched off and restored
    // afterwards.
    const bool unattended = IsUnattended();
    SetUnattended(false);
    std::vector<int> taken;
    ModalDriver driver;
    driver.Then([&](wxDialog& dialog) -> int {
        auto* question = dynamic_cast<CResolutionDlg*>(&dialog);
        EXPECT_NE(question, nullptr);
        if (!question)
            return wxID_CANCEL;
        EXPECT_EQ(question->Combo()->GetValue(), "300");
        // After each OK the chosen resolution is read: 72, 650 and the words are refused and leave
        // 0, and 425 is taken.
        for (const char* typed : {"72", "650", "three hundred", "425"}) {
            question->Combo()->SetValue(typed);
            Press(dialog, wxID_OK);
            taken.push_back(question->ChosenDpi());
        }
        // OK is returned only if a resolution was taken, so the question closes with it.
        return question->ChosenDpi() != 0 ? wxID_OK : wxID_CANCEL;
    });
    PageResolutionQuestion ask(m_frame);
    // Asked for a 72 dpi page, the answer is the 425 typed last.
    EXPECT_EQ(ask.AskResolution(72), 425);
    SetUnattended(unattended);
    EXPECT_EQ(taken, (std::vector<int>{0, 0, 0, 425})) << "OK takes none of the first three";
    // Each refused OK is expected to say the same refusal text, three times in all.
    EXPECT_EQ(m_messages.Texts(), std::vector<std::string>(3, CResolutionDlg::kRefusedText));
    // The driver's one step must have handled the dialog.
    EXPECT_TRUE(driver.AllStepsTaken());
}

} // namespace

TEST_F(PageViews, APageNamedOutsideTheCodePageIsSavedUnderTheNameItHas)
{
    // Folder and file names with letters cp1252 has no byte for.
    const fs::path folder = m_tmp.Path() / "Формы";
    fs::create_directory(folder);
    const fs::path file = WritePage(folder / "страница ż.bmp");
    // Converts the path's bytes to a wxString as UTF-8, the way the names reach the document.
    const auto utf8 = [](const fs::path& path) { return wxString::FromUTF8(path.string()); };
    auto* doc = dynamic_cast<CXImageDoc*>(OpenDocumentWithTemplate(*m_xFormImage, utf8(file)));
    ASSERT_NE(doc, nullptr);

    // File > Save writes the file it came from.
    fs::remove(file);
    ASSERT_TRUE(doc->OnSaveDocument(doc->GetFilename()));
    EXPECT_TRUE(fs::exists(file));

    // Save As proposes that file, and writes the name typed; a second name
    // is a second file.
    std::string proposedFolder, proposedName;
    ordavo::testsupport::ModalDriver driver;
    // Records what Save As proposes and answers with a new PNG name in the same folder.
    driver.Then([&](wxDialog& dialog) {
        auto& files = dynamic_cast<wxFileDialog&>(dialog);
        proposedFolder = files.GetDirectory().utf8_string();
        proposedName = files.GetFilename().utf8_string();
        return ordavo::testsupport::ChooseFile(dialog, utf8(folder / "копия.png"));
    });
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_TRUE(driver.AllStepsTaken());
    // The proposed folder and name are those of the page's own file.
    EXPECT_EQ(proposedFolder, folder.string());
    EXPECT_EQ(proposedName, "страница ż.bmp");
    EXPECT_TRUE(fs::exists(folder / "копия.png"));
    // After Save As the document's file and title follow the name typed.
    EXPECT_EQ(doc->GetFilename().utf8_string(), (folder / "копия.png").string());
    EXPECT_EQ(doc->GetTitle().utf8_string(), "копия.png");
    // SaveAsFile saves under a second name, leaving the first file where it is.
    ASSERT_TRUE(doc->SaveAsFile(folder / "образ.png"));
    EXPECT_TRUE(fs::exists(folder / "образ.png"));
    EXPECT_EQ(doc->GetTitle().utf8_string(), "образ.png");

    std::vector<std::string> written;
    // Exactly these three files, so no other file is left in the folder by the saves.
    for (const auto& entry : fs::directory_iterator(folder))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"копия.png", "образ.png", "страница ż.bmp"}));
    // No message boxes: every save under these names went through without complaint.
    EXPECT_TRUE(m_messages.Texts().empty());

    // The older page document saves under such a name too.
    wxDocument* older = OpenDocumentWithTemplate(*m_formImage, ToWx(WritePage(m_tmp.Path() / "page.fim").string()));
    ASSERT_NE(older, nullptr);
    ASSERT_TRUE(older->OnSaveDocument(utf8(folder / "копия.fim")));
    EXPECT_TRUE(fs::exists(folder / "копия.fim"));
}

TEST_F(PageViews, SaveAsAsksForAnImageFileAndWritesThePageInTheChosenType)
{
    const fs::path file = WritePage(m_tmp.Path() / "page.bmp");
    CPageView* view = Open(*m_xFormImage, file);
    ASSERT_NE(view, nullptr);
    auto* doc = dynamic_cast<CXImageDoc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);

    struct Seen {
        std::string title, folder, wildcard;
        int filter = -1;
        bool asksBeforeReplacing = false;
    } seen;
    ordavo::testsupport::ModalDriver driver;
    // Records how the dialog was set up and cancels it, so nothing is saved.
    driver.Then([&](wxDialog& dialog) {
        auto& files = dynamic_cast<wxFileDialog&>(dialog);
        seen = {files.GetMessage().utf8_string(), files.GetDirectory().utf8_string(),
                files.GetWildcard().utf8_string(), files.GetFilterIndex(), files.HasFlag(wxFD_OVERWRITE_PROMPT)};
        return wxID_CANCEL;
    });
    // A cancelled Save As reports false.
    EXPECT_FALSE(doc->SaveAs());
    EXPECT_TRUE(driver.AllStepsTaken());
    EXPECT_EQ(seen.title, "Save image file");
    EXPECT_EQ(seen.folder, m_tmp.Path().string()) << "the page's own file is proposed";
    // The filter is the program's image file list made to match any letter case.
    EXPECT_EQ(seen.wildcard, AnyCaseWildcard(BuildImageFileFilter(false, true)));
    // The page came from a BMP file, so the BMP entry is the one preselected.
    EXPECT_EQ(seen.filter, SaveFilterIndex(RASTER_FORMAT_BMP));
    EXPECT_TRUE(seen.asksBeforeReplacing);
    EXPECT_EQ(FromWx(doc->GetFilename()), file.string()) << "a cancelled Save As keeps the page's file";

    const fs::path saved = m_tmp.Path() / "copy.png";
    // The .png name picks the type: the file reads back as PNG with the type detected from its
    // contents.
    ASSERT_TRUE(doc->SaveAsFile(saved));
    EXPECT_EQ(FromWx(doc->GetFilename()), saved.string());
    EXPECT_EQ(FromWx(doc->GetTitle()), "copy.png");
    CRasterImage back;
    ASSERT_TRUE(back.LoadFromFile(saved, RASTER_FORMAT_UNKNOWN)) << back.LastError();
    EXPECT_EQ(back.FormatType(), RASTER_FORMAT_PNG);
    EXPECT_EQ(back.Width(), 200);
    EXPECT_TRUE(m_messages.Texts().empty());

    // A save that fails leaves what was there before where it was.
    const fs::path taken = m_tmp.Path() / "taken.png";
    // A folder under the target name makes the save fail.
    fs::create_directory(taken);
    EXPECT_FALSE(doc->SaveAsFile(taken));
    // The failed save must leave the folder there, not replace or remove it.
    EXPECT_TRUE(fs::is_directory(taken));
    // The document keeps the file it had before the failed save.
    EXPECT_EQ(FromWx(doc->GetFilename()), saved.string());
}

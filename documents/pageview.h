// What the two page-image views share: a scrolled canvas in the document's
// child frame that shows the page at a zoom factor (1/32 .. 32, the steps of
// imaging/page/imagezoom.h), pages through it with Page Up, Page Down,
// Ctrl+Home and Ctrl+End, reports the page pixel under the cursor to the main
// frame's status bar, copies the page to the clipboard as a 1-bit image (and
// reads a page back from it for a view that pastes) and
// prints it across the full width of the paper (its print preview, over
// OnCreatePrintout, starts from the run's printer settings as a print does;
// viewprint.h). Each view says how its
// document holds the page and how a zoom command takes effect.
//
// Sizes and positions are pixels: page pixels for the page, canvas pixels for
// the zoomed page (trunc(zoom x page size)). The view owns its canvas and
// frame (made by the framework's view creation, destroyed when it closes).
#pragma once

#include <wx/docview.h>

#include "imaging/page/imagezoom.h"
#include "platform/globalmem.h"

class CDC;
class CMainFrame;
enum class MenuKind;
class wxScrolledWindow;

class CPageView : public wxView {
    wxDECLARE_ABSTRACT_CLASS(CPageView);

public:
    // Line size of the scroll bars, pixels.
    static constexpr int kLineSize = 8;

    bool OnCreate(wxDocument* doc, long flags) override;
    bool OnClose(bool deleteWindow) override;
    void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;
    void OnDraw(wxDC* dc) override;
    wxPrintout* OnCreatePrintout() override;

    double Zoom() const noexcept { return m_zoom; }
    wxScrolledWindow* Canvas() const noexcept { return m_canvas; }

    // The page's size in page pixels; 0 x 0 while the document has none.
    virtual wxSize PageSize() const = 0;
    // The zoomed page's size: the canvas's scrolling area.
    wxSize ZoomedSize() const;

    // The zoom commands (View > Zoom In, Zoom Out, Zoom All, Zoom 100%).
    void ZoomIn();
    void ZoomOut();
    void ZoomAll();
    void Zoom100();
    // cmd::PageUp and cmd::PageDown move by half the frame's client height,
    // cmd::Top and cmd::End go to the top and the bottom.
    void ScrollPage(int command);
    // Edit > Copy: the page as a 1-bit image on the clipboard. False when
    // there is no page or the clipboard did not take it.
    bool CopyToClipboard();
    // Whether the clipboard offers a page to paste: the BMP file a Copy puts
    // there, or a picture in the desktop's own image type.
    static bool ClipboardHasPage();
    // A packed DIB of the clipboard's page (the caller owns it); null when
    // the clipboard offers none.
    static HGLOBAL PageDibFromClipboard();
    // File > Print (with the printer dialog when prompt is set) and printing
    // direct: the page across the paper's width. While the run prints to a
    // file (ORDAVO_PRINT_TO_FILE) the page goes into it as one sheet 8.5
    // inches wide, with no printer or dialog. False when nothing was printed.
    bool Print(bool prompt);
    // The page pixel under a point of the canvas's client area goes to the
    // main frame's cursor position, in pixels.
    void ShowCursorPosition(wxPoint client);

    // Draws the page into dest (logical units of dc). Nothing without a page.
    virtual void DrawPage(CDC& dc, long left, long top, long width, long height) const = 0;

protected:
    CPageView() = default;

    // How the view's zoom steps go.
    virtual imagezoom::Style ZoomStyle() const noexcept = 0;
    // The menus and keys of the view's document type.
    virtual MenuKind Menus() const noexcept = 0;
    // Takes a new zoom factor into effect.
    virtual void ApplyZoom(double zoom) = 0;
    // A packed-DIB copy of the page for the clipboard (the caller owns it);
    // null without a page.
    virtual HGLOBAL CopyPageDib() const = 0;
    // Said when the clipboard does not take the copy.
    virtual void ReportCopyFailure() {}
    // Binds the view's own commands beyond the shared ones.
    virtual void BindCommands();
    // How far Page Up and Page Down move, pixels: half the frame's client height.
    virtual int PageStep() const;

    // Sets the canvas's scrolling area to the zoomed page.
    void SetScrollSizes();
    // Redraws the canvas.
    void Invalidate();
    // Sizes the child frame to the main frame's client area (the first time
    // a view is shown).
    void FitFrameToView();

    double m_zoom = 1.0;

private:
    void BindSharedCommands();

    wxScrolledWindow* m_canvas = nullptr;
};

// The main frame of the program, when there is one.
CMainFrame* ProgramMainFrame();

// The designer view of the "Form" document type: a zoomable, scrollable
// drawing of every page of a form in which the user selects, moves, groups,
// copies and pastes items, edits default values in place, keeps templates and
// prints the blank form (one page per sheet, or several copies of a one-page
// form down one sheet).
//
// Coordinates: the view's logical units are the form's units (its units per
// inch); one form unit is canvas-dpi / units-per-inch x zoom pixels, and the
// pages are stacked top to bottom with a gap of kPageGap units. Client points
// are pixels of the view's canvas window.
//
// The view owns its canvas window (inside its child frame), its six in-place
// value editors, the band drawn during a mouse gesture and the modeless Add
// Templates dialog; it points at, but does not own, the item of the last
// right click. Messages go through the message service.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <wx/docview.h>
#include <wx/scrolwin.h>
#include <wx/weakref.h>

#include "designer/celleditors/celleditors.h"
#include "documents/formdocument.h"
#include "formmodel/formsdoc.h"
#include "shell/formprinting.h"

class CAddTemplatesDlg;
class CFormsWxDocument;
class ItemEditor;
class wxPrintPreview;

class CFormsView : public wxView, public BlankFormPrinting, public InPlaceEditingView, private CellEditorHost {
    wxDECLARE_DYNAMIC_CLASS(CFormsView);

public:
    static constexpr double kMinZoom = 1.0 / 32;
    static constexpr double kMaxZoom = 32.0;

    // Mouse gestures.
    enum class Drag { None, Band, Move };

    CFormsView();
    ~CFormsView() override;

    // ---- the framework's view -----------------------------------------
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnClose(bool deleteWindow) override;
    void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;
    wxPrintout* OnCreatePrintout() override;

    CFormsDoc& Doc() const;
    CFormsWxDocument* WxDoc() const;
    wxScrolledWindow* Canvas() const noexcept { return m_canvas; }

    // ---- display (mapping, zoom, scrolling) ----------------------------
    double Zoom() const noexcept { return m_zoom; }
    // The canvas's own pixels per inch (CanvasPixelsPerInch, formmapping.h).
    double ScreenPPI() const noexcept { return m_screenPPI; }
    // Screen pixels per 1000 form units at the current zoom.
    double DevicePerThousand() const noexcept;
    POINT ClientToForm(wxPoint client) const;
    wxPoint FormToClient(POINT form) const;
    wxRect FormToClient(const RECT& form) const;
    // The centre of the part of the form the client area shows, in form units
    // (where new and pasted items go).
    POINT ViewCentre() const;
    void UpdateScrollSizes();
    void ZoomIn();
    void ZoomOut();
    void ZoomAll();
    void Zoom100();
    void ScrollPage(int command);
    // Builds a brand-new form as the default form (marks, title, form-ID
    // boxes) and gives it its file name in the form folder; once per view.
    void InitialUpdate();
    // Recomputes the rectangles of items changed since they were drawn.
    void MeasureItems();

    // ---- selection and mouse editing -----------------------------------
    CFormItem* HitTestItem(wxPoint client, bool ownRect);
    void SelectItemsInBand(bool keep);
    RECT GetSelectionRect() const;
    bool HasSelection() const;
    int CountSelected() const;
    Drag DragMode() const noexcept { return m_drag; }
    CFormItem* BandItem() const noexcept { return m_band.get(); }
    CFormItem* ContextItem() const noexcept { return m_contextItem; }

    void LeftDown(wxPoint client, bool shift, bool ctrl);
    void MouseMove(wxPoint client, bool leftDown);
    void LeftUp(wxPoint client, bool ctrl);
    void LeftDoubleClick(wxPoint client);
    // The item under a right click becomes the context item and, when it is
    // not selected, the selection; false when an open editor refused its value.
    bool RightClick(wxPoint client);
    // Keys of the view: Tab and Enter go to the next (Shift: the previous)
    // data field's editor, Esc closes the editors.
    void KeyDown(int key, bool shift);

    // Moves the selected editable items by (dx, dy) form units as one undo
    // step, snapped to the grid and kept inside the margins; false when the
    // move was refused.
    bool MoveSelection(int dx, int dy);

    // ---- commands --------------------------------------------------------
    void EditSelected();
    void DeleteSelection();
    void SendSelection(bool toFront);
    void SelectAll();
    void DeselectAll();
    void AddItem(int command);
    void CreateGroupBox();
    void GroupSelected();
    void UngroupSelected();
    void DuplicateGroup();
    void Undo();
    void Redo();
    void EditValue();
    void ShowValues(bool show);
    void ToggleGrid();
    void ToggleSnap();

    // ---- the form's dialogs ----------------------------------------------------
    // Form Attributes, applied as one undo step of the whole form.
    void OnFormAttributes();
    void OnFormColors();
    void OnEngineSettings();
    // Move...: by an amount, or one item to a starting position, as one undo step.
    void OnMoveDialog();
    // Save, Load or Delete Value Set.
    void OnValueSet(int command);
    void OnSetFieldPoints();
    void OnSetImageName();
    void OnSetCharacterNames();

    // ---- clipboard and templates -----------------------------------------
    void Copy();
    void Cut();
    void Paste();
    // Saves the selected editable items as a template file.
    bool SaveTemplate(const std::filesystem::path& path);
    void InsertTemplate(const std::filesystem::path& path);
    void AddCustomTemplate();
    CAddTemplatesDlg* TemplatesDialog() const noexcept { return m_templatesDlg; }
    // A command from a link of an HTML report: "Add Custom Template" inserts
    // the named template of the template folder; others are ignored.
    void OnReportCommand(const std::string& command, const std::string& argument);

    // ---- in-place value editors ------------------------------------------
    bool EditorOpen() const noexcept;
    CCellEditors& Editors() noexcept { return *m_editors; }
    void OpenItemEditor(CFormItem* item);
    // Commits the open editor as the item's default value (shown on the form);
    // false when the value was refused and the editor stays open. Closing
    // the window commits it first too.
    bool CommitEditorValue() override;
    void CloseItemEditors();
    void CloseEditors() override { CloseItemEditors(); }

    // ---- printing ----------------------------------------------------------
    bool OneFormPerSheet() const noexcept { return m_oneFormPerSheet; }
    void SetOneFormPerSheet(bool one) noexcept { m_oneFormPerSheet = one; }
    // Asks whether a one-page form prints several times per sheet, then shows
    // the print preview (File > Print Forms).
    void PreviewFormPrint() override;
    // Shows the print preview of the blank form as it prints now; the
    // preview's frame owns it. Null, after a message, when it cannot be shown.
    wxPrintPreview* ShowPrintPreview();
    // Prints the blank form: with the print dialog when prompt is set, else on
    // the default (or named) printer; into the run's print-to-file PDF
    // instead when one is set. False when nothing was printed.
    bool PrintForm(bool prompt, const std::string& printerName = {});

    // ---- drawing -----------------------------------------------------------
    // Paints the visible part of the form on a DC of the canvas.
    void Paint(wxDC& dc);

private:
    // CellEditorHost
    wxWindow* EditorParent() override;
    void PrepareForEditor() override;
    wxRect EditorRect(const RECT& formRect) override;
    void OnEditorKey(int key, bool shift) override;

    void BindCommands();
    void SetZoom(double zoom);
    void Invalidate();
    void UpdateNow();
    void ShowCursorPosition(POINT form);
    void DeleteBand();
    void MakeBand(const char* name, const RECT& formRect);
    bool IsInForm(const CFormItem* item) const;
    // Moves on from an editor (or from the start of the form) to the next or
    // previous data field and opens its editor.
    void EditNextField(bool previous);
    // Runs an undo or redo step of the document. A whole-form step that brings
    // back another database name or password hands them to the form's
    // database, so that the next save renames or re-keys its file to follow.
    void RunUndoStep(void (CFormsDoc::*step)());
    // Inserts clones of items (their rectangle r) into the form, centred in
    // the view, as one undo step; keepGroups keeps grouped items grouped
    // (each source group becomes a new group) where the form's groups have
    // the same members and no ungrouped item has one of their names; other
    // items come ungrouped, renamed when their name is taken.
    void InsertItems(const ItemList& items, const RECT& r, bool keepGroups);
    // Checks and applies a form-ID box's move; false when the box must stay.
    bool FormIdMoveAllowed(CFormItem* box, int dx, int dy);
    void SnapDelta(int& dx, int& dy) const;
    void InstallItemDialogs();
    bool HasItemDialogs() const noexcept { return m_itemDialogs != nullptr; }

    // The window goes with its frame, which may be before the view goes.
    wxWeakRef<wxScrolledWindow> m_canvas;
    double m_zoom = 1.0;
    double m_screenPPI = 96.0;
    CAddTemplatesDlg* m_templatesDlg = nullptr;
    CFormItem* m_contextItem = nullptr;
    std::unique_ptr<CFormItem> m_band;
    POINT m_anchor{};
    POINT m_current{};
    POINT m_grabOffset{};
    bool m_oneFormPerSheet = true;
    Drag m_drag = Drag::None;
    std::unique_ptr<CCellEditors> m_editors;
    std::unique_ptr<ItemEditor> m_itemDialogs;
    bool m_initialised = false;
};

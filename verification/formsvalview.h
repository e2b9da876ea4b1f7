// The verification view of the "FormValidation" document type: the form
// document in database mode, with the values of one record drawn over the
// form in the colours of their confidence. A click on a data field opens an
// in-place editor over it whose entry is checked by the field's type when it
// is committed (Tab, Enter, a click elsewhere; also before the window
// closes, which a refused entry stops); Tab and Enter then go on to the next
// data field (Shift: the previous one), Esc drops the entry. A right click
// shows, over the field, the cells of the scanned page the value was read
// from. The Database menu's record commands (save, add, delete, cancel, the
// four moves, Find Record) run on the document's database part; when any
// record is saved every verification view has its record set read again.
// The view also zooms, scrolls, prints the record onto the form, shows the
// score against the form's "<Expected Values>" and tells the main frame the
// cursor position and record number.
//
// Coordinates: the view's logical units are the form's units (its units per
// inch); one unit is canvas-dpi / units-per-inch x zoom pixels; pages are
// stacked downwards with a gap of kPageGap units. Client points are pixels
// of the view's canvas window.
//
// The view owns its canvas window (inside its child frame), its in-place
// editors, the field images it shows, the Find Database Record dialog of its
// document and the password prompt its document's database asks through.
// Messages go through the message service.
#pragma once

#include <filesystem>
#include <optional>

#include <memory>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/weakref.h>

#include "designer/celleditors/celleditors.h"
#include "documents/formdocument.h"
#include "formmodel/formsdoc.h"
#include "records/findrecorddlg.h"

class CFormDatabase;
class DatabasePasswordPrompt;
class wxPrintPreview;
class wxScrolledWindow;

class CFormsValView : public wxView, public InPlaceEditingView, private CellEditorHost {
    wxDECLARE_DYNAMIC_CLASS(CFormsValView);

public:
    CFormsValView();
    ~CFormsValView() override;

    // ---- the framework's view -----------------------------------------
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnClose(bool deleteWindow) override;
    void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;
    // The window's title names the database it shows.
    void OnChangeFilename() override;
    // File Print and Print Preview print the record onto its form, a page of
    // the form per sheet.
    wxPrintout* OnCreatePrintout() override;
    // File Print (prompt: the print dialog first) and the print command
    // without a dialog. When the run prints to a file (ORDAVO_PRINT_TO_FILE)
    // the record goes into it without a dialog, each page of the form on a
    // sheet of its own (letter, or the form's page when larger). False when
    // nothing was printed; a file that cannot be written says so. Before a
    // printer prints, the orientation question of a form this wide comes.
    bool Print(bool prompt);
    // File Print Preview: the orientation question, then the preview window
    // (null when it could not be shown).
    wxPrintPreview* ShowPrintPreview();

    CFormsDoc& Doc() const;
    CFormsWxDocument* WxDoc() const;
    CFormDatabase& Database() const;
    wxScrolledWindow* Canvas() const noexcept { return m_canvas; }

    // ---- display ---------------------------------------------------------
    double Zoom() const noexcept { return m_zoom; }
    // Screen pixels per 1000 form units at the current zoom.
    double DevicePerThousand() const noexcept;
    POINT ClientToForm(wxPoint client) const;
    wxRect FormToClient(const RECT& form) const;
    void UpdateScrollSizes();
    void ZoomIn();
    void ZoomOut();
    void ZoomAll();
    void Zoom100();
    void ScrollPage(int command);
    // The page outlines (not when printing), the borders, the values of the
    // record (of a record read from the database only the top group's copies
    // and the ungrouped items), the score and the field images, on a device
    // whose logical units are the form's.
    void Draw(CDC& dc);
    // Draws page `page` (1-based) of the form on a printing device whose
    // logical (0, 0) is the printable area's top-left corner, paperOffset
    // (form units) from the paper's corner, so that each point prints at its
    // distance from the paper's edge; the next page stays off the sheet.
    void PrintPage(CDC& dc, int page, POINT paperOffset);

    // ---- mouse and keys ----------------------------------------------------
    // The top-most check box, barcode box, image box or text box under a
    // client point; null when none.
    CFormItem* HitTestItem(wxPoint client) const;
    // Whether the item's value is one the view shows and edits: a data item
    // that is no form-ID box and, for a record read from the database, has
    // no group or is of the top group.
    bool Qualifies(const CFormItem* item) const;
    // A click: the item under the point gets its editor (after the open one
    // was committed); elsewhere the open editor is committed.
    void LeftDown(wxPoint client);
    // A right click: the field images of the item under the point.
    void RightDown(wxPoint client);
    // Shows the cursor position and the record number in the main frame.
    void MouseMove(wxPoint client);
    // Tab and Enter commit and go to the next (Shift: the previous) data
    // field; Esc closes the editors and the field images.
    void KeyDown(int key, bool shift);

    // ---- in-place editors --------------------------------------------------
    CCellEditors& Editors() noexcept { return *m_editors; }
    void OpenItemEditor(CFormItem* item);
    // Commits the open editor, then opens the item's editor.
    void ActivateItem(CFormItem* item);
    void CloseEditors() override;
    // Checks and stores the open editor's entry, then marks the record
    // changed (editing its row, or a new row when the table is empty); false
    // when the entry was refused and the editor stays open with the focus.
    // The record commands, File Save, Find Record and an HTML link commit
    // first, and so does the document before it asks about closing.
    bool CommitEditorValue() override;

    // ---- field images ------------------------------------------------------
    // Closes the editors and shows the cells of the item's scanned page over
    // it; says so when the item's page has no page image linked to the form.
    void ShowFieldImages(CFormItem* item);
    const std::vector<std::unique_ptr<CDib>>& FieldImages() const noexcept { return m_fieldImages; }
    // Deletes the field images; true when there were any.
    bool ClearFieldImages();

    // ---- records -----------------------------------------------------------
    // A record command of the Database menu (cmd::SaveRecord, ...).
    void RecordCommand(int command);
    // Find Record: the document's Find Database Record dialog, made on first
    // use and shown again later.
    void OnFindRecord();
    CFindRecordDlg* FindDialog() const noexcept;
    // A record was saved (by any form): reads the record set again; a view
    // on the database file saved into (another form may share it) shows its
    // record as now stored, unless it holds a change of its own.
    void OnRecordSaved(const std::optional<std::filesystem::path>& savedFile);
    // Every open verification view reads its record set again; savedFile is
    // the database saved into, when one record was.
    static void NotifyRecordSaved(const std::optional<std::filesystem::path>& savedFile = std::nullopt);

private:
    // CellEditorHost
    wxWindow* EditorParent() override;
    void PrepareForEditor() override;
    wxRect EditorRect(const RECT& formRect) override;
    void OnEditorKey(int key, bool shift) override;

    void InitialUpdate();
    void MeasureItems() const;
    void BindCommands();
    void SetZoom(double zoom);
    void Invalidate();
    bool IsInForm(const CFormItem* item) const;
    void MoveToNextField(bool previous);

    wxWeakRef<wxScrolledWindow> m_canvas;
    double m_zoom = 1.0;
    double m_screenPPI = 96.0;
    std::unique_ptr<CCellEditors> m_editors;
    std::vector<std::unique_ptr<CDib>> m_fieldImages;
    std::unique_ptr<DatabasePasswordPrompt> m_passwordPrompt;
    wxWeakRef<CFindRecordDlg> m_findDialog;
    bool m_initialised = false;
};

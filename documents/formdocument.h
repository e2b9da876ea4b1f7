// The form's document of the framework, used by the "Form" document type
// (the designer) and the "FormValidation" type (the verification view): it
// owns the open form with its parts (the form model, its processing part and
// its database part) and the list of page-image documents linked to it. A
// view that edits values in place implements InPlaceEditingView, so that an
// entry still in its editor is part of what closing the document asks about.
#pragma once

#include <memory>
#include <vector>

#include <wx/docview.h>

#include "workflow/openform.h"

// A view of the form document with an in-place editor whose entry is not in
// the form until committed.
class InPlaceEditingView {
public:
    // Checks and stores the open editor's entry; true when none is open.
    // False when the entry was refused: the view said why and the editor
    // stays open with the focus.
    virtual bool CommitEditorValue() = 0;
    // Closes the open editor, dropping its entry.
    virtual void CloseEditors() = 0;

protected:
    ~InPlaceEditingView() = default;
};

class CFormsWxDocument : public wxDocument {
    wxDECLARE_DYNAMIC_CLASS(CFormsWxDocument);

public:
    CFormsWxDocument();
    ~CFormsWxDocument() override;

    CFormsDoc& Model() noexcept { return m_form->Doc(); }
    workflow::OpenForm& Form() noexcept { return *m_form; }

    // A new form gets its title, database name and a path in the form folder.
    bool OnNewDocument() override;
    // Closes the linked page documents with the form, and the database.
    bool OnCloseDocument() override;
    // Before the window closes, and for each document before any closes when
    // several do: an entry still in a view's editor is committed first (a
    // refused one keeps the window open); then a form's database record
    // changed in the window (corrected, or a processed page not stored yet)
    // is offered for saving with the record commands' question; a record
    // that then fails to save keeps the window open. A form in the designer
    // asks whether to save its changes (AskToSaveChanges).
    bool OnSaveModified() override;
    // File > Save As (and Save of a form never saved): the form's save
    // dialog, a name chosen without an extension saved with ".crf".
    bool SaveAs() override;
    // Drops what is not saved (the entries still in the views' editors and
    // a changed record) and clears the modified mark, for a close that goes
    // without a question.
    void DropUnsavedChanges();

    // Page-image documents whose pages this form took (not owned); a page
    // document leaves the list when it is destroyed.
    void LinkPage(wxDocument* page);
    void UnlinkPage(wxDocument* page);
    const std::vector<wxDocument*>& LinkedPages() const noexcept { return m_pages; }

protected:
    // Reads the form; a file that is not a readable form is reported and
    // leaves the document unopened.
    bool DoOpenDocument(const wxString& file) override;
    // Outside database mode: warns about items outside the form, then writes
    // it. In database mode: saves the current record (no form file is written).
    bool DoSaveDocument(const wxString& file) override;

private:
    class Views;
    std::unique_ptr<Views> m_views;
    std::unique_ptr<workflow::OpenForm> m_form;
    std::vector<wxDocument*> m_pages;
};

// Registers the "Form" document type (files *.crf) with the manager; the view
// class is the designer's.
wxDocTemplate* AddFormDocTemplate(wxDocManager* manager, wxClassInfo* viewClass);

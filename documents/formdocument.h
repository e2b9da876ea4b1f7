// The "Form" document type of the program: a wxDocument around the form
// model, read from and written to .crf files.
#pragma once

#include <memory>

#include <wx/docview.h>

#include "formmodel/formsdoc.h"

class CFormsWxDocument : public wxDocument {
    wxDECLARE_DYNAMIC_CLASS(CFormsWxDocument);

public:
    CFormsWxDocument();
    ~CFormsWxDocument() override;

    CFormsDoc& Model() noexcept { return *m_model; }

    // A new form gets its title, database name and a path in the form folder.
    bool OnNewDocument() override;

protected:
    // Reads the form; a file that is not a readable form is reported and
    // leaves the document unopened.
    bool DoOpenDocument(const wxString& file) override;
    // Outside database mode: warns about items outside the form, then writes it.
    bool DoSaveDocument(const wxString& file) override;

private:
    class Views;
    std::unique_ptr<Views> m_views;
    std::unique_ptr<CFormsDoc> m_model;
};

// Registers the "Form" document type (files *.crf) with the manager; the view
// class is the designer's.
wxDocTemplate* AddFormDocTemplate(wxDocManager* manager, wxClassInfo* viewClass);

// The view of the "FormValidation" document type: a plain view of the form
// with the values of its items, as the verification view will show them, in
// a scrolled window. It puts its document in database mode. (The
// verification view with its editors and record commands takes its place.)
#pragma once

#include <wx/docview.h>

class CFormsValView : public wxView {
    wxDECLARE_DYNAMIC_CLASS(CFormsValView);

public:
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
    bool OnClose(bool deleteWindow) override;

private:
    wxWindow* m_canvas = nullptr;
};

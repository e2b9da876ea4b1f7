// Records printed through the designer view: the form file is opened with
// the "Form" document type into a document of its own (its frame hidden;
// a window that shows the form already is left alone) and each copy printed as the
// designer prints a form, on the default printer without a dialog, or into
// the run's file when there is one. The document is closed unsaved when the
// printer is destroyed.
#pragma once

#include "database/recordprint.h"

class CFormsView;
class wxDocument;

class ViewRecordFormPrinter : public formdb::RecordFormPrinter {
public:
    ViewRecordFormPrinter() = default;
    ~ViewRecordFormPrinter() override;
    ViewRecordFormPrinter(const ViewRecordFormPrinter&) = delete;
    ViewRecordFormPrinter& operator=(const ViewRecordFormPrinter&) = delete;

    CFormsDoc* OpenForm(const std::string& path) override;
    bool PrintForm(CFormsDoc& doc) override;

private:
    wxDocument* m_doc = nullptr;
    CFormsView* m_view = nullptr;
};

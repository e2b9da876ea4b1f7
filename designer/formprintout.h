// Printing blank forms through the framework's printing: the printout that
// draws a form's sheets for the printer and for the print preview (whose
// Print button prints the same way), over the drawing of formprint.h. While
// the run prints to a file (ORDAVO_PRINT_TO_FILE), every print goes into
// that file instead, with no printer and no dialog.
#pragma once

#include <memory>

#include <wx/print.h>

#include "platform/dc/printout.h"

class CFormsView;
class PrinterSettings;

class CFormPrintout : public CPrintout {
public:
    explicit CFormPrintout(CFormsView& view);

    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;

private:
    CFormsView& m_view;
};

class CFormPrintPreview : public wxPrintPreview {
public:
    CFormPrintPreview(CFormsView& view, wxPrintDialogData* data);
    // The preview's Print button: into the run's file when printing to one.
    bool Print(bool interactive) override;

private:
    CFormsView& m_view;
};

// The printer settings the orientation question works on: the run's
// (ApplicationPrintData).
std::unique_ptr<PrinterSettings> MakeFormPrinterSettings();

/*
 * Connects the form view to wxWidgets printing, print preview and the run's print-to-file PDF. The
 * printer and preview paths first clear the selection, repaint, measure the items and settle the
 * orientation; CFormPrintout then turns printer pixels into form units and hands each page to
 * formprint::PrintFormSheet. With a print-to-file document active, printing from the view or from
 * a preview writes the blank form to that PDF instead.
 */
#include "designer/formprintout.h"

#include <cmath>
#include <memory>
#include <optional>


#include "designer/formprint.h"
#include "designer/formsview.h"
#include "documents/formdocument.h"
#include "documents/viewprint.h"
#include "platform/dc/directprinter.h"
#include "platform/dc/papercorner.h"
#include "platform/dc/pdfdc.h"
#include "platform/dc/printsink.h"
#include "platform/dc/wxdc.h"
#include "platform/services/messagebox.h"
#include "platform/wxtext.h"
#include "shell/devicehelpers.h"
#include "shell/mainframe.h"

namespace {

// Prints the blank form into the run's print-to-file PDF; false with a
// message when the file cannot be written.
bool PrintToFile(CFormsView& view, CPdfDocument& pdf)
{
    view.MeasureItems();
    if (formprint::PrintBlankForm(view.Doc(), pdf, view.OneFormPerSheet()))
        return true;
    ShowMessage("Unable to print to " + pdf.Path().string() + ": " + pdf.Error(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

int PageCount(const CFormsDoc& doc)
{
    return doc.m_pageCount > 1 ? doc.m_pageCount : 1;
}

} // namespace

namespace {

class FormPrinterSettings : public PrinterSettings {
public:
    std::optional<int> Orientation() const override
    {
        // Any orientation other than landscape reads as portrait, in both directions.
        return ApplicationPrintData().GetOrientation() == wxLANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    }
    void SetOrientation(int orientation) override
    {
        ApplicationPrintData().SetOrientation(orientation == DMORIENT_LANDSCAPE ? wxLANDSCAPE : wxPORTRAIT);
    }
};

} // namespace

std::unique_ptr<PrinterSettings> MakeFormPrinterSettings()
{
    return std::make_unique<FormPrinterSettings>();
}

CFormPrintout::CFormPrintout(CFormsView& view)
    : CPrintout(view.GetDocument() ? view.GetDocument()->GetUserReadableName() : wxString("Form")), m_view(view)
{
}

void CFormPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = *pageFrom = 1;
    *maxPage = *pageTo = PageCount(m_view.Doc());
}

bool CFormPrintout::HasPage(int page)
{
    return page >= 1 && page <= PageCount(m_view.Doc());
}

bool CFormPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc)
        return false;
    CFormsDoc& doc = m_view.Doc();
    int ppiX = 0, ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    int pageW = 0, pageH = 0;
    GetPageSizePixels(&pageW, &pageH);
    // A printer reporting no resolution or page size prints nothing, which also keeps the
    // divisions below away from zero.
    if (ppiX <= 0 || ppiY <= 0 || pageW <= 0 || pageH <= 0)
        return false;
    UsePrinterPixels();

    const double u = doc.m_unitsPerInch > 0 ? doc.m_unitsPerInch : 1000;
    // The paper's corner lies above and left of the printable area, so negating it gives the
    // printable area's offset from the paper. Example: -150 pixels at 600 ppi with 1000 units per
    // inch gives 250 units.
    const wxPoint paper = PaperCornerPixels(*this); // from the printable area's corner
    formprint::SheetArea area;
    // Example: 6600 pixels at 600 ppi and 1000 units per inch give a printable height of 11000.
    area.printableHeight = TruncToInt(pageH * u / ppiY);
    area.paperOffset = POINT{TruncToInt(-paper.x * u / ppiX), TruncToInt(-paper.y * u / ppiY)};
    // Each axis is scaled separately, since a printer's horizontal and vertical resolutions can
    // differ.
    CWxDC cdc(*dc, ppiX * CDC::kUnitsPerInch / u, ppiY * CDC::kUnitsPerInch / u, true);
    formprint::PrintFormSheet(cdc, doc, page, m_view.OneFormPerSheet(), area);
    return true;
}

// One printout draws the preview pages and the other serves printing from the preview window.
CFormPrintPreview::CFormPrintPreview(CFormsView& view, wxPrintDialogData* data)
    : wxPrintPreview(new CFormPrintout(view), new CFormPrintout(view), data), m_view(view)
{
}

bool CFormPrintPreview::Print(bool interactive)
{
    if (CPdfDocument* pdf = PrintToFileDocument())
        return PrintToFile(m_view, *pdf);
    return wxPrintPreview::Print(interactive);
}

// ---- the view's printing ----------------------------------------------------

namespace {

// What every print and preview does first: nothing prints in the selection
// colour, and the printer's orientation follows the form's width.
void PreparePrinting(CFormsView& view)
{
    view.Doc().DeselectAll();
    if (view.Canvas()) {
        // Refresh followed by Update repaints the canvas at once, before printing starts.
        view.Canvas()->Refresh(false);
        view.Canvas()->Update();
    }
    view.MeasureItems();
    AskFormPageOrientation(view.Doc().m_width);
}

} // namespace

bool CFormsView::PrintForm(bool prompt, const std::string& printerName)
{
    // The file path skips PreparePrinting and the orientation question; PrintToFile measures the
    // items itself.
    if (CPdfDocument* pdf = PrintToFileDocument()) {
        Doc().DeselectAll();
        Invalidate();
        return PrintToFile(*this, *pdf);
    }
    PreparePrinting(*this);
    wxPrintData& data = ApplicationPrintData();
    if (!printerName.empty())
        data.SetPrinterName(ToWx(printerName));
    wxPrintDialogData dialogData(data);
    dialogData.SetMinPage(1);
    dialogData.SetMaxPage(PageCount(Doc()));
    // Without a prompt a printer must be chosen directly, and printing is abandoned when none is.
    if (!prompt && !ChooseDirectPrinter(dialogData.GetPrintData()))
        return false;
    wxPrinter printer(&dialogData);
    CFormPrintout printout(*this);
    wxWindow* parent = GetFrame() ? GetFrame() : m_canvas.get();
    const bool printed = printer.Print(parent, &printout, prompt);
    // Only a completed print copies the dialog's settings back into the application's print data,
    // so the next print starts from them.
    if (printed)
        data = printer.GetPrintDialogData().GetPrintData();
    return printed;
}

void CFormsView::PreviewFormPrint()
{
    // A multi-page form always prints one form per sheet; otherwise answering Yes allows several
    // copies per sheet.
    if (Doc().m_pageCount > 1)
        m_oneFormPerSheet = true;
    else
        m_oneFormPerSheet = ShowMessage("Print Multiple Forms Per Page?", MB_YESNO) != IDYES;
    ShowPrintPreview();
}

wxPrintPreview* CFormsView::ShowPrintPreview()
{
    PreparePrinting(*this);
    // The shared helper builds the preview through this factory, passing in its print dialog data.
    return ::ShowPrintPreview([this](wxPrintDialogData& data) { return new CFormPrintPreview(*this, &data); });
}

wxPrintout* CFormsView::OnCreatePrintout()
{
    return new CFormPrintout(*this);
}

#include "app/jobs.h"

#include <string>

#include "app/formsapp.h"
#include "app/recordjobs.h"
#include "designer/formsview.h"
#include "platform/wxtext.h"
#include "platform/services/messagebox.h"
#include "shell/commandids.h"
#include "shell/mainframe.h"

void PostCommandLineJobs(CMainFrame& frame, const CommandOptions& options)
{
    if (options.scan)
        wxQueueEvent(&frame, new wxCommandEvent(wxEVT_MENU, cmd::ScanNewImage));
    if (options.batchScan)
        wxQueueEvent(&frame, new wxCommandEvent(wxEVT_MENU, cmd::BatchScan));
    if (options.batchProcess)
        wxQueueEvent(&frame, new wxCommandEvent(wxEVT_MENU, cmd::BatchProcess));
    if (options.printRecords)
        wxQueueEvent(&frame, new wxCommandEvent(EVT_ORDAVO_BATCH_PRINT));
    if (options.exportData)
        wxQueueEvent(&frame, new wxCommandEvent(EVT_ORDAVO_BATCH_EXPORT));
    if (options.importData)
        wxQueueEvent(&frame, new wxCommandEvent(EVT_ORDAVO_BATCH_IMPORT));
}

namespace {

// The unattended jobs are not part of this build yet: each says so and ends
// the run as every job does, with a failure status.
void NotAvailable(CMainFrame& frame, CFormsApp& app, const char* job)
{
    ShowMessage(std::string("The ") + job + " job is not available in this version of Ordavo.");
    app.SetExitCode(1);
    wxQueueEvent(&frame, new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
}

// Prints records through the designer view of the form opened with the
// "Form" document type, as the designer prints (on the default printer, or
// into the run's file when there is one); the document is closed unsaved.
class ViewRecordFormPrinter : public formdb::RecordFormPrinter {
public:
    explicit ViewRecordFormPrinter(CFormsApp& app) : m_app(app) {}
    ~ViewRecordFormPrinter() override
    {
        if (m_doc) {
            m_doc->Modify(false);
            m_doc->DeleteAllViews();
        }
    }
    CFormsDoc* OpenForm(const std::string& path) override
    {
        m_doc = m_app.OpenDocumentFile(ToWx(path));
        m_view = m_doc ? dynamic_cast<CFormsView*>(m_doc->GetFirstView()) : nullptr;
        if (!m_view)
            return nullptr;
        if (wxWindow* frame = m_view->GetFrame())
            frame->Hide();
        m_view->InitialUpdate();
        m_view->SetOneFormPerSheet(true);
        return &m_view->Doc();
    }
    bool PrintForm(CFormsDoc&) override
    {
        if (m_view->PrintForm(false))
            return true;
        ShowMessage("The form was not printed.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }

private:
    CFormsApp& m_app;
    wxDocument* m_doc = nullptr;
    CFormsView* m_view = nullptr;
};

// Runs a job and ends the program with its status.
void EndWith(CMainFrame& frame, CFormsApp& app, int status)
{
    app.SetExitCode(status);
    wxQueueEvent(&frame, new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
}

} // namespace

void BindJobHandlers(CMainFrame& frame, CFormsApp& app)
{
    auto job = [&frame, &app](const char* name) {
        return [&frame, &app, name](wxCommandEvent&) { NotAvailable(frame, app, name); };
    };
    frame.Bind(wxEVT_MENU, job("batchscan"), cmd::BatchScan);
    frame.Bind(wxEVT_MENU, job("batchprocess"), cmd::BatchProcess);
    frame.Bind(EVT_ORDAVO_BATCH_PRINT, [&frame, &app](wxCommandEvent&) {
        ViewRecordFormPrinter printer(app);
        EndWith(frame, app, BatchPrintRecords(app.Options(), printer));
    });
    frame.Bind(EVT_ORDAVO_BATCH_EXPORT,
               [&frame, &app](wxCommandEvent&) { EndWith(frame, app, BatchExportData(app.Options())); });
    frame.Bind(EVT_ORDAVO_BATCH_IMPORT,
               [&frame, &app](wxCommandEvent&) { EndWith(frame, app, BatchImportData(app.Options())); });
}

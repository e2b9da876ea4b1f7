#include "app/jobs.h"

#include <string>

#include "app/batchprocess.h"
#include "app/formsapp.h"
#include "app/recordjobs.h"
#include "app/viewrecordprinter.h"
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
    // The same run as without a display; the job ends the program.
    frame.Bind(
        wxEVT_MENU,
        [&frame, &app](wxCommandEvent&) {
            const CommandOptions& options = app.Options();
            app.SetExitCode(BatchProcessFiles(options.fileList, BatchPassword(options.dbPassword), &app.Recognisers(),
                                              &app.DictionarySource()));
            wxQueueEvent(&frame, new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
        },
        cmd::BatchProcess);
    frame.Bind(EVT_ORDAVO_BATCH_PRINT, [&frame, &app](wxCommandEvent&) {
        ViewRecordFormPrinter printer;
        EndWith(frame, app, BatchPrintRecords(app.Options(), printer));
    });
    frame.Bind(EVT_ORDAVO_BATCH_EXPORT,
               [&frame, &app](wxCommandEvent&) { EndWith(frame, app, BatchExportData(app.Options())); });
    frame.Bind(EVT_ORDAVO_BATCH_IMPORT,
               [&frame, &app](wxCommandEvent&) { EndWith(frame, app, BatchImportData(app.Options())); });
}

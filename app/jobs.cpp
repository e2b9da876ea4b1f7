#include "app/jobs.h"

#include <string>

#include "app/batchprocess.h"
#include "app/batchscan.h"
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

// Runs a job and ends the program with its status.
void EndWith(CMainFrame& frame, CFormsApp& app, int status)
{
    app.SetExitCode(status);
    wxQueueEvent(&frame, new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
}

} // namespace

void BindJobHandlers(CMainFrame& frame, CFormsApp& app)
{
    // -batchscan runs as it runs without a display, then ends the program.
    frame.Bind(
        wxEVT_MENU,
        [&frame, &app](wxCommandEvent&) {
            app.SetExitCode(RunBatchScan(app.Options().dbPassword, &app.Recognisers(), &app.DictionarySource()));
            wxQueueEvent(&frame, new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
        },
        cmd::BatchScan);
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

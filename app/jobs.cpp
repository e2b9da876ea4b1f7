#include "app/jobs.h"

#include <algorithm>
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

// Ends the program after a job with its status; of several jobs of one run
// the worst status stands, as without a display: a job that failed is not
// made good by a later one that did not.
void EndWith(CMainFrame& frame, CFormsApp& app, int status)
{
    app.SetExitCode(std::max(app.ExitCode(), status));
    wxQueueEvent(&frame, new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
}

} // namespace

void BindJobHandlers(CMainFrame& frame, CFormsApp& app)
{
    // -batchscan runs as it runs without a display, then ends the program.
    frame.Bind(
        wxEVT_MENU,
        [&frame, &app](wxCommandEvent&) {
            EndWith(frame, app, RunBatchScan(app.Options().dbPassword, &app.Recognisers(), &app.DictionarySource()));
        },
        cmd::BatchScan);
    // The same run as without a display; the job ends the program.
    frame.Bind(
        wxEVT_MENU,
        [&frame, &app](wxCommandEvent&) {
            const CommandOptions& options = app.Options();
            EndWith(frame, app,
                    BatchProcessFiles(options.fileList, BatchPassword(options.dbPassword), &app.Recognisers(),
                                      &app.DictionarySource()));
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

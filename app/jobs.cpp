#include "app/jobs.h"

#include <string>

#include "app/batchscan.h"
#include "app/formsapp.h"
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

} // namespace

void BindJobHandlers(CMainFrame& frame, CFormsApp& app)
{
    auto job = [&frame, &app](const char* name) {
        return [&frame, &app, name](wxCommandEvent&) { NotAvailable(frame, app, name); };
    };
    // -batchscan runs as it runs without a display, then ends the program.
    frame.Bind(
        wxEVT_MENU,
        [&frame, &app](wxCommandEvent&) {
            app.SetExitCode(RunBatchScan(app.Options().dbPassword));
            wxQueueEvent(&frame, new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
        },
        cmd::BatchScan);
    frame.Bind(wxEVT_MENU, job("batchprocess"), cmd::BatchProcess);
    frame.Bind(EVT_ORDAVO_BATCH_PRINT, job("printrecords"));
    frame.Bind(EVT_ORDAVO_BATCH_EXPORT, job("exportdata"));
    frame.Bind(EVT_ORDAVO_BATCH_IMPORT, job("importdata"));
}

#include "app/headless.h"

#include <algorithm>
#include <functional>
#include <string>

#include "app/batchprocess.h"
#include "app/batchscan.h"
#include "app/recordjobs.h"
#include "app/startup.h"
#include "common/files.h"
#include "common/strings.h"
#include "common/programfolder.h"
#include "designer/formprint.h"
#include "formmodel/formsdoc.h"
#include "platform/dc/fontmatch.h"
#include "platform/dc/pdfdc.h"
#include "platform/dc/printsink.h"
#include "platform/db/database.h"
#include "platform/services/messagebox.h"
#include "shell/doctemplates.h"
#include "shell/pagereaders.h"
#include "workflow/pageroad.h"

namespace {

bool IsPrintCommand(const ShellCommand& shell)
{
    return (shell.kind == ShellCommand::Kind::FilePrint || shell.kind == ShellCommand::Kind::FilePrintTo) &&
           !shell.fileName.empty();
}

// A file named on the command line, by its whole name as a start with a
// display takes it.
std::filesystem::path WholePath(const std::string& fileName)
{
    std::error_code ec;
    const std::filesystem::path whole = std::filesystem::absolute(std::filesystem::path(fileName), ec);
    return ec ? std::filesystem::path(fileName) : whole.lexically_normal();
}

// Reads a form file the user named; false, with the message a start with a
// display gives, when it cannot.
bool LoadNamedForm(CFormsDoc& doc, const std::filesystem::path& file)
{
    try {
        doc.LoadFile(file);
    } catch (const std::exception& e) {
        ShowMessage("Unable to open the form \"" + TextFromPath(file) + "\": " + e.what(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// The file to open named beside the jobs. A start with a display opens it
// before any job and ends, after the message of its document, when it cannot;
// here nothing shows it, so it is only read as its document reads it.
bool OpensFileToOpen(const std::string& fileName)
{
    const std::filesystem::path path = WholePath(fileName);
    switch (TemplateIdForPath(TextFromPath(path))) {
    case kXFormImageTemplateId: return workflow::LoadPageImage(path, 0) != nullptr;
    case kHtmlReportTemplateId: return true; // the report view shows whatever is there
    default: {
        CFormsDoc doc;
        return LoadNamedForm(doc, path);
    }
    }
}

// /p FORM.crf (and /pt): the blank form into the run's PDF file.
int PrintFormToFile(const CommandOptions& options)
{
    const ShellCommand shell = ParseShellCommand(options.shellParams);
    if (!PrintToFilePath()) {
        ShowMessage("No file to print to: ORDAVO_PRINT_TO_FILE is not set.");
        return 1;
    }
    // A page image is shown in a window to be printed; a form prints on its own.
    if (ImageTypeFromExtension(GetFileExtension(shell.fileName)) != kImageTypeUnknown) {
        ShowMessage("Only forms can be printed without a display; \"" + TextFromPath(shell.fileName) +
                    "\" is a page image.");
        return 1;
    }
    CFormsDoc doc;
    if (!LoadNamedForm(doc, WholePath(shell.fileName)))
        return 1;
    CPdfDocument* pdf = PrintToFileDocument();
    formprint::PrepareNewForm(doc);
    if (!formprint::PrintBlankForm(doc, *pdf, true)) {
        ShowMessage("Unable to print to " + pdf->Path().string() + ": " + pdf->Error());
        return 1;
    }
    std::string error;
    if (!FinishPrintToFile(&error)) {
        ShowMessage("Unable to print to " + pdf->Path().string() + ": " + error);
        return 1;
    }
    return 0;
}

// -batchprocess: the page images of the file list into their forms' databases.
int ProcessFilesJob(const CommandOptions& options, PageReaders& readers)
{
    return BatchProcessFiles(options.fileList, BatchPassword(options.dbPassword), readers.Recognisers(),
                             readers.Dictionaries());
}

struct Job {
    std::function<bool(const CommandOptions&)> applies;
    std::function<int(const CommandOptions&, PageReaders&)> run;
};

// A job that reads no page.
template <int (*run)(const CommandOptions&)>
int WithoutPages(const CommandOptions& options, PageReaders&)
{
    return run(options);
}

// In the order start-up posts them when there is a display
// (PostCommandLineJobs), so that one job sees what an earlier one did, as there.
const Job kJobs[] = {
    {[](const CommandOptions& o) { return o.batchScan; },
     [](const CommandOptions& o, PageReaders& readers) {
         return RunBatchScan(o.dbPassword, readers.Recognisers(), readers.Dictionaries());
     }},
    {[](const CommandOptions& o) { return o.batchProcess; }, ProcessFilesJob},
    {[](const CommandOptions& o) { return o.printRecords && PrintToFilePath(); },
     [](const CommandOptions& o, PageReaders&) {
         PdfRecordFormPrinter printer;
         const int status = BatchPrintRecords(o, printer);
         std::string error;
         if (!FinishPrintToFile(&error)) {
             ShowMessage("Unable to print to " + PrintToFilePath()->string() + ": " + error);
             return 1;
         }
         return status;
     }},
    {[](const CommandOptions& o) { return o.exportData; }, WithoutPages<BatchExportData>},
    {[](const CommandOptions& o) { return o.importData; }, WithoutPages<BatchImportData>},
};

} // namespace

bool ReportJobsBesidePrint(const CommandOptions& options)
{
    if (!options.IsBatchStart())
        return false;
    ShowMessage("The jobs given beside /p or /pt were not run: printing a file ends the run.",
                MB_OK | MB_ICONEXCLAMATION);
    return true;
}

bool RunsWithoutDisplay(const CommandOptions& options)
{
    if (IsPrintCommand(ParseShellCommand(options.shellParams)) && PrintToFilePath())
        return true;
    for (const Job& job : kJobs)
        if (job.applies(options))
            return true;
    return false;
}

int RunWithoutDisplay(const CommandOptions& options)
{
    // Nobody is there to answer: every message goes to standard error.
    SetUnattended(true);
    // A program folder the program cannot name ends the run, as it ends the
    // start-up of a start with a display: its files would go elsewhere.
    if (!ProgramFolderUsable())
        return 1;
    // Values are drawn in the value font, which the program folder carries.
    RegisterValueFontFile(ValueFontFile(ProgramFolderPath()));
    // The steps of start-up that need no window, as a start with a display takes them.
    if (const std::string problem = db::CheckEngineVersion(); !problem.empty())
        ShowMessage(problem, MB_OK | MB_ICONEXCLAMATION);
    // A file to open that cannot be opened ends the run before any job, as
    // it ends the start-up of a start with a display.
    if (const ShellCommand shell = ParseShellCommand(options.shellParams);
        shell.kind == ShellCommand::Kind::FileOpen && !OpensFileToOpen(shell.fileName))
        return 1;
    RemoveOldCalibrationForms();
    MigrateEngineMask();
    // /p and /pt print the form and end the run, as a start with a display
    // does: the batch jobs beside them are not run, and the run says so.
    if (IsPrintCommand(ParseShellCommand(options.shellParams))) {
        int status = 1;
        if (!PrintToFilePath())
            ShowMessage("This job needs a display.");
        else
            status = PrintFormToFile(options);
        return ReportJobsBesidePrint(options) ? 1 : status;
    }
    // Every job asked for runs, in order; the run fails when any of them failed.
    PageReaders readers;
    int status = 0;
    bool ran = false;
    for (const Job& job : kJobs)
        if (job.applies(options)) {
            ran = true;
            status = std::max(status, job.run(options, readers));
        }
    // Printing records has nowhere to go without a display or a file to
    // print into; beside jobs that ran it still fails the run.
    if (!ran || (options.printRecords && !PrintToFilePath())) {
        ShowMessage("This job needs a display.");
        return 1;
    }
    return status;
}

#include "app/headless.h"

#include <functional>
#include <string>

#include "app/batchscan.h"
#include "common/programfolder.h"
#include "designer/formprint.h"
#include "formmodel/formsdoc.h"
#include "platform/dc/fontmatch.h"
#include "platform/dc/pdfdc.h"
#include "platform/dc/printsink.h"
#include "platform/services/messagebox.h"

namespace {

bool IsPrintCommand(const ShellCommand& shell)
{
    return (shell.kind == ShellCommand::Kind::FilePrint || shell.kind == ShellCommand::Kind::FilePrintTo) &&
           !shell.fileName.empty();
}

// /p FORM.crf (and /pt): the blank form into the run's PDF file.
int PrintFormToFile(const CommandOptions& options)
{
    const ShellCommand shell = ParseShellCommand(options.shellParams);
    CPdfDocument* pdf = PrintToFileDocument();
    if (!pdf) {
        ShowMessage("No file to print to: ORDAVO_PRINT_TO_FILE is not set.");
        return 1;
    }
    CFormsDoc doc;
    try {
        doc.LoadFile(shell.fileName);
    } catch (const std::exception& e) {
        ShowMessage("Unable to open the form \"" + shell.fileName + "\": " + e.what());
        return 1;
    }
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

struct Job {
    std::function<bool(const CommandOptions&)> applies;
    std::function<int(const CommandOptions&)> run;
};

const Job kJobs[] = {
    {[](const CommandOptions& o) {
         return !o.IsBatchStart() && IsPrintCommand(ParseShellCommand(o.shellParams)) && PrintToFilePath();
     },
     PrintFormToFile},
    {[](const CommandOptions& o) { return o.batchScan; },
     [](const CommandOptions& o) { return RunBatchScan(o.dbPassword); }},
};

} // namespace

bool RunsWithoutDisplay(const CommandOptions& options)
{
    for (const Job& job : kJobs)
        if (job.applies(options))
            return true;
    return false;
}

int RunWithoutDisplay(const CommandOptions& options)
{
    // Nobody is there to answer: every message goes to standard error.
    SetUnattended(true);
    // Values are drawn in the value font, which the program folder carries.
    RegisterValueFontFile(ValueFontFile(ProgramFolderPath()));
    for (const Job& job : kJobs)
        if (job.applies(options))
            return job.run(options);
    ShowMessage("This job needs a display.");
    return 1;
}

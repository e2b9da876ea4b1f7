// The unattended jobs on a form's records: -printrecords prints chosen
// records onto the form, -exportdata writes them to a delimited text file,
// -importdata adds the records of such a file. Each finds the form in the
// form folder by the name given with its own option (several jobs of one run
// may work on different forms), opens its database and works without any
// dialog or window; every failure is shown through the message service
// (standard error in an unattended run) followed by the job's option summary,
// and the job returns the program's exit status (0 when everything asked for
// was done).
//
// The database password comes from -dbpassword, else from the environment
// variable ORDAVO_DB_PASSWORD. It is never shown: the option summary says
// only whether one was given.
#pragma once

#include <memory>
#include <string>

#include "database/recordprint.h"
#include "shell/commandline.h"

class CFormsDoc;

// The printer of the run's print-to-file PDF (ORDAVO_PRINT_TO_FILE), with no
// window: one form per sheet, every page of the form.
class PdfRecordFormPrinter : public formdb::RecordFormPrinter {
public:
    PdfRecordFormPrinter();
    ~PdfRecordFormPrinter() override;
    CFormsDoc* OpenForm(const std::string& path) override;
    bool PrintForm(CFormsDoc& doc) override;

private:
    std::unique_ptr<CFormsDoc> m_doc;
};

// The summary appended to every message of the print and export jobs, for
// the form the job works on.
std::string RecordJobSummary(const CommandOptions& options, const std::string& formName);
// The summary of the import job.
std::string ImportJobSummary(const CommandOptions& options);

int BatchPrintRecords(const CommandOptions& options, formdb::RecordFormPrinter& printer);
int BatchExportData(const CommandOptions& options);
// The import reads the file by the job's own rules (formdb::ImportRules). A
// value it refuses (a date it cannot read, an empty one included) is reported
// and fails the job; the records still go in without it.
int BatchImportData(const CommandOptions& options);

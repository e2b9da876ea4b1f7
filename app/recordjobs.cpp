/*
 * Runs the unattended print, export and import jobs on a form's records and returns each job's
 * exit status. Each job reads its options through small helpers (list splitting, record numbers,
 * the password) and opens the form's database by name through OpenJobDatabase. Every failure goes
 * through Fail, which shows the message followed by the job's summary and yields 1. The print job
 * passes the opened form, the records and the fields to the record printer. PdfRecordFormPrinter
 * holds the loaded form until the next OpenForm or its own destruction, and it prints each form
 * into the run's PDF.
 */
#include "app/recordjobs.h"


#include "common/files.h"
#include "common/programfolder.h"
#include "common/strings.h"
#include "database/dbpassword.h"
#include "database/formdatabase.h"
#include "database/formdbbyname.h"
#include "database/formtable.h"
#include "database/recordexport.h"
#include "database/recordimport.h"
#include "designer/formprint.h"
#include "formmodel/formsdoc.h"
#include "platform/cp1252.h"
#include "platform/dc/pdfdc.h"
#include "platform/dc/printsink.h"
#include "platform/numtext.h"
#include "platform/safefile.h"
#include "platform/services/messagebox.h"

namespace {

// The print and export jobs both show this when -records yields no entry.
constexpr const char* kNoRecords = "Please specify one or more records using \"-records\" option.";

// The entries of a list option, each trimmed; blank entries are dropped.
std::vector<std::string> ListOption(std::string_view value, std::string_view separators)
{
    // The value is cut at any one of the separator characters. For example, " 3, ,7" with ";,:"
    // gives " 3", " " and "7"; once trimmed, the blank piece is dropped, which leaves "3" and "7".
    std::vector<std::string> pieces;
    std::vector<int> starts;
    SplitAtAnyOf(pieces, starts, value, separators);
    std::vector<std::string> entries;
    for (const std::string& piece : pieces)
        if (std::string entry(TrimWhiteSpace(piece)); !entry.empty())
            entries.push_back(std::move(entry));
    return entries;
}

std::vector<LONG> RecordList(const CommandOptions& options)
{
    std::vector<LONG> records;
    // Records may be separated by ';', ',' or ':'. Each entry that is not blank adds one number,
    // read from its start by formdb::LeadingInteger.
    for (const std::string& entry : ListOption(options.records, ";,:"))
        records.push_back(formdb::LeadingInteger(entry));
    return records;
}

std::string Password(const CommandOptions& options)
{
    // -dbpassword takes precedence over the environment; when neither gives one, the password is
    // empty.
    if (!options.dbPassword.empty())
        return options.dbPassword;
    return formdb::PasswordFromEnvironment().value_or(std::string());
}

std::string PasswordNote(const CommandOptions& options)
{
    // The summary says only whether a password exists and never shows its text.
    return Password(options).empty() ? std::string() : std::string("(given, not shown)");
}

int Fail(const std::string& message, const std::string& summary = {})
{
    // Every failed job ends here, so its exit status is always 1.
    ShowMessage(message + summary, MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

// Opens the form's database by the job's form name; the message on failure.
std::string OpenJobDatabase(const CommandOptions& options, const std::string& formName, bool allowEmpty,
                            formdb::OpenedFormDatabase& opened)
{
    // The form is looked up in the form folder catalogue. Callers treat an empty message as
    // success, with opened then filled in.
    return formdb::OpenFormDatabaseByName(formdb::FormFolderCatalogue(), formName, Password(options), allowEmpty,
                                          opened);
}

// A suggested-value entry "Name=text" (or "Name") applied to its item: a
// text box or check box then prints its suggested value.
void ApplySuggestedValue(CFormsDoc& doc, const std::string& entry)
{
    // Without '=', eq is npos, so the whole entry is the name and the text stays empty. For
    // example, "Total = 5" gives the name "Total" and the text " 5"; the leading space of the text
    // is kept.
    const std::size_t eq = entry.find('=');
    const std::string name(TrimWhiteSpace(std::string_view(entry).substr(0, eq)));
    const std::string text = eq == std::string::npos ? std::string() : entry.substr(eq + 1);
    CFormItem* item = doc.FindItem(name);
    // An unknown name or an item of another type changes nothing. An empty text keeps the item's
    // existing suggested value, but m_showValue is cleared in either case.
    if (auto* check = dynamic_cast<CCheckBox*>(item)) {
        if (!text.empty())
            check->m_suggestedValues = text;
        check->m_showValue = FALSE;
    } else if (auto* box = dynamic_cast<CTextBox*>(item)) {
        if (!text.empty())
            box->m_suggestedValue = text;
        box->m_showValue = FALSE;
    }
}

} // namespace

PdfRecordFormPrinter::PdfRecordFormPrinter() = default;
PdfRecordFormPrinter::~PdfRecordFormPrinter() = default;

CFormsDoc* PdfRecordFormPrinter::OpenForm(const std::string& path)
{
    // Each call replaces the form held before, so a pointer returned by an earlier call no longer
    // points to a live form.
    m_doc = std::make_unique<CFormsDoc>();
    try {
        m_doc->LoadFile(path);
    } catch (const std::exception&) {
        // A load that throws leaves no form, and the null return tells the caller that opening
        // failed.
        m_doc.reset();
    }
    return m_doc.get();
}

bool PdfRecordFormPrinter::PrintForm(CFormsDoc& doc)
{
    CPdfDocument* pdf = PrintToFileDocument();
    if (!pdf) {
        ShowMessage("No file to print to: ORDAVO_PRINT_TO_FILE is not set.", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // On failure the PDF's path and its error are shown, and false is returned.
    if (formprint::PrintBlankForm(doc, *pdf, true))
        return true;
    ShowMessage("Unable to print to " + pdf->Path().string() + ": " + pdf->Error(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

std::string RecordJobSummary(const CommandOptions& options, const std::string& formName)
{
    // The file names are converted from UTF-8 to CP1252 for the message; the password appears only
    // as PasswordNote.
    return "\n\nForm Name: " + formName + "\nExport File: " + Utf8ToCp1252(options.exportFile) +
           "\nFields: " + options.fields +
           "\nRecords: " + options.records + "\nDatabase Password: " + PasswordNote(options) +
           "\nCopies: " + FormatInt(options.copies) + "\nSuggested Values: " + options.suggestedValues + "\n";
}

std::string ImportJobSummary(const CommandOptions& options)
{
    return "\n\nForm Name: " + options.importDataForm + "\nImport File: " + Utf8ToCp1252(options.importFile) +
           "\nDatabase Password: " + PasswordNote(options) + "\n";
}

int BatchPrintRecords(const CommandOptions& options, formdb::RecordFormPrinter& printer)
{
    const std::string summary = RecordJobSummary(options, options.printRecordsForm);
    // Suggested values are split only at ',' and ':', so a ';' stays inside its entry.
    const std::vector<std::string> suggested = ListOption(options.suggestedValues, ",:");
    const std::vector<LONG> records = RecordList(options);
    // The records are checked before the database is opened, so an empty list fails without
    // opening it.
    if (records.empty())
        return Fail(kNoRecords, summary);
    std::vector<std::string> fields = ListOption(options.fields, ";,:");

    formdb::OpenedFormDatabase opened;
    if (std::string message = OpenJobDatabase(options, options.printRecordsForm, false, opened); !message.empty())
        return Fail(message, summary);

    CFormsDoc* form = printer.OpenForm(opened.form.path);
    if (!form)
        return Fail("Unable to open the form document.", summary);
    // With no -fields, the columns come from the form's data items, which is why this waits until
    // the form is open.
    if (fields.empty())
        fields = formdb::DataItemColumns(*form);
    formdb::RecordPrintResult result;
    try {
        // The callback applies every suggested-value entry, in order, to each form document it is
        // given.
        result = formdb::PrintRecordsOntoForm(
            *opened.records, *form, records, fields, options.copies, printer,
            [&suggested](CFormsDoc& doc) {
                for (const std::string& entry : suggested)
                    ApplySuggestedValue(doc, entry);
            },
            summary);
    } catch (const db::Error& e) {
        return Fail("Unable to read the database for the form.\n\nDatabase Message: " + e.Description(), summary);
    }
    // A missing record or a failed print makes the exit status 1.
    return result.missing || result.printFailed ? 1 : 0;
}

int BatchExportData(const CommandOptions& options)
{
    const std::string summary = RecordJobSummary(options, options.exportDataForm);
    const std::vector<LONG> records = RecordList(options);
    if (records.empty())
        return Fail(kNoRecords, summary);
    std::vector<std::string> fields = ListOption(options.fields, ";,:");

    formdb::OpenedFormDatabase opened;
    if (std::string message = OpenJobDatabase(options, options.exportDataForm, false, opened); !message.empty())
        return Fail(message, summary);
    if (fields.empty())
        fields = formdb::ExportableColumns(*opened.records);

    formdb::ExportedText exported;
    try {
        exported = formdb::ExportRecordsText(*opened.records, {.databaseName = opened.form.databaseName,
                                                               .records = records,
                                                               .fields = fields,
                                                               .delimiter = ','});
    } catch (const db::Error& e) {
        return Fail("Unable to read the database for the form.\n\nDatabase Message: " + e.Description(), summary);
    }
    const std::string& text = exported.text;
    // The exported text is written byte for byte, with no conversion of its characters.
    const auto bytes = std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    // An empty -exportfile, or any write result other than Done, fails the job.
    if (options.exportFile.empty() || WriteFileReplacing(std::filesystem::path(options.exportFile), bytes) != FileReplace::Done)
        return Fail("Unable to open the file for exporting the data.", summary);
    // The file is written with an empty entry for each missing record; the
    // job still did not do all it was asked.
    if (!exported.missing.empty()) {
        std::string numbers;
        for (const LONG number : exported.missing)
            numbers += (numbers.empty() ? "" : ", ") + FormatInt(number);
        return Fail("These records do not exist in the database and were not exported: " + numbers + ".", summary);
    }
    return 0;
}

int BatchImportData(const CommandOptions& options)
{
    const std::string summary = ImportJobSummary(options);
    formdb::OpenedFormDatabase opened;
    // Only the import passes true for allowEmpty.
    if (std::string message = OpenJobDatabase(options, options.importDataForm, true, opened); !message.empty())
        return Fail(message, summary);
    // The record table is released here, and the import works through opened.database alone.
    opened.records.reset();

    const std::optional<std::string> content = ReadWholeFile(std::filesystem::path(options.importFile));
    const std::string fileName = Utf8ToCp1252(options.importFile);
    if (!content)
        return Fail("Unable to open the input file " + fileName + ".");
    formdb::ImportResult result;
    try {
        result = formdb::ImportRecordsText(*opened.database, *content, fileName, formdb::ImportRules::UnattendedJob);
    } catch (const formdb::ImportError& e) {
        return Fail(e.what(), summary);
    }
    // Each refused value has been reported; the records went in without it.
    return result.refused ? 1 : 0;
}

// The run's print-to-file sink: when the environment variable
// ORDAVO_PRINT_TO_FILE names a file, every print job of the run (blank forms, pages,
// records) draws its sheets into that one PDF file instead of a printer, with
// no printer, dialog or display involved. The first job opens the document,
// each job adds its sheets, and the document is finished when the run ends
// (FinishPrintToFile, called by the application on its way out; a run that
// never calls it has it finished when the process exits). The sheets go to a
// temporary file beside the named one, which takes its name only once the
// document is finished whole: until then a file already there stays as it
// was, and a run that fails or is killed leaves it so.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

class CPdfDocument;

// The file named by ORDAVO_PRINT_TO_FILE; nothing when it is unset or empty.
std::optional<std::filesystem::path> PrintToFilePath();

// The document the run's print jobs draw into, opened on first use; null when
// no print-to-file is asked for. A document that could not be opened is
// returned too: its IsOk and Error say why.
CPdfDocument* PrintToFileDocument();

// Writes the end of the run's file. True when there was nothing to finish or
// the file is complete; otherwise error (when given) says what went wrong.
bool FinishPrintToFile(std::string* error = nullptr);

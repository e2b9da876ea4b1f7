// The run's printer settings, and the printer a print without the print
// dialog goes to. GTK's own print operation, asked to print on the default
// printer, waits until its print backends have named one; when the desktop's
// print service does not answer (no CUPS service running) it waits for ever
// and the program hangs; so it does for a named printer none of its backends
// lists. The default printer, and a named printer, are looked up here with a
// time limit instead.
//
// The two printer lookups run the toolkit's main loop while they wait (as
// the print operation itself does), so they belong to the GUI thread.
#pragma once

#include <chrono>
#include <optional>
#include <string>

class wxPrintData;

// The printer settings of the run (printer, paper, orientation), which File >
// Print Setup and every print dialog change and every print starts from.
// Kept for the run only. A print to a Postscript file is kept as one to a PDF
// file of the same name with .pdf: the toolkit's print dialog cannot open
// safely on Postscript. A paper of the user's own keeps its size however
// often it passes through Print Setup and the print dialog. Until a paper
// is chosen the settings hold the paper of the user's locale, so the print
// preview, the print dialog and a print without it start from the same one.
wxPrintData& ApplicationPrintData();

// The desktop's default printer; none when there is none, or when the print
// system has not named one within wait. While it waits the program's windows
// take no input (they still draw) and show the busy cursor; what the program
// itself posted (timers, queued events) still runs then.
std::optional<std::string> FindDefaultPrinter(std::chrono::milliseconds wait);

// True when data names a printer to print on without a dialog: the one it
// names, when the print system lists that one within wait (a virtual printer
// such as Print to File does not count); when it names none, the default
// printer, which it then names. While it looks, the windows take no input as
// under FindDefaultPrinter. Otherwise says so through the message service and
// returns false.
bool ChooseDirectPrinter(wxPrintData& data, std::chrono::milliseconds wait = std::chrono::seconds(15));

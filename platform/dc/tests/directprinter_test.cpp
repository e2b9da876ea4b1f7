// The printer of a print without the print dialog, with a print service that
// does not answer: the look-up ends with a message instead of waiting.
#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/cmndata.h>

#include "platform/dc/directprinter.h"
#include "platform/services/messagebox.h"

TEST(DirectPrinter, ANamedPrinterIsKeptAndNoPrinterEndsWithAMessageInsteadOfWaiting)
{
    // CUPS at an address where nothing listens: no default printer appears.
    setenv("CUPS_SERVER", "/nonexistent/ordavo-cups.sock", 1);
    MessageRecorder messages;

    wxPrintData named;
    named.SetPrinterName("Office");
    EXPECT_TRUE(ChooseDirectPrinter(named, std::chrono::milliseconds(300)));
    EXPECT_EQ(named.GetPrinterName(), "Office");
    EXPECT_TRUE(messages.Texts().empty());

    wxPrintData none;
    EXPECT_FALSE(ChooseDirectPrinter(none, std::chrono::milliseconds(300)));
    EXPECT_TRUE(none.GetPrinterName().empty());
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("no default printer"), std::string::npos);
    unsetenv("CUPS_SERVER");
}

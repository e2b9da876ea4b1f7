/*
 * Keeps the installed printer settings in one function-local static. SetPrinterSettings swaps that
 * static and AskPageOrientation reads it. The file also supplies the font enumeration callback
 * used at start-up.
 */
#include "shell/devicehelpers.h"

#include <cstring>
#include <string_view>

#include "platform/services/messagebox.h"

int FontExistsEnumProc(const LOGFONT& font, unsigned fontType, int* found) noexcept
{
    if (!(fontType & TRUETYPE_FONTTYPE))
        return 1;
    // strnlen keeps the read inside the face-name array even when there is no terminating null.
    const std::string_view face(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
    if (face != "Quillet")
        return 1;
    if (found)
        *found = 1;
    return 0;
}

namespace {

std::unique_ptr<PrinterSettings>& Printer()
{
    static std::unique_ptr<PrinterSettings> settings;
    return settings;
}

} // namespace

std::unique_ptr<PrinterSettings> SetPrinterSettings(std::unique_ptr<PrinterSettings> settings)
{
    std::swap(Printer(), settings);
    return settings;
}

void AskPageOrientation(int orientation, bool ask)
{
    PrinterSettings* printer = Printer().get();
    if (!printer)
        return;
    const std::optional<int> current = printer->Orientation();
    if (!current)
        return;
    // Any value other than portrait is treated as landscape.
    const int wanted = orientation == DMORIENT_PORTRAIT ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
    if (*current == wanted)
        return;
    if (ask) {
        const char* question = wanted == DMORIENT_PORTRAIT ? "Set printer page orientation to Portrait?"
                                                           : "Set printer page orientation to Landscape?";
        if (ShowMessage(question, MB_YESNO) != IDYES)
            return;
    }
    printer->SetOrientation(wanted);
}

void AskFormPageOrientation(int formWidth)
{
    // Example: a width of 9000 asks for landscape, and 8500 asks for portrait.
    AskPageOrientation(formWidth > 8500 ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT, true);
}

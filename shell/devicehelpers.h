// The font test of start-up and the printer orientation question.
#pragma once

#include <memory>
#include <optional>

#include "platform/win32types.h"

constexpr unsigned TRUETYPE_FONTTYPE = 0x004;

// Font enumeration callback: for a TrueType font whose face name is exactly
// "Quillet", stores 1 in *found and returns 0 to stop; otherwise returns 1.
int FontExistsEnumProc(const LOGFONT& font, unsigned fontType, int* found) noexcept;

constexpr int DMORIENT_PORTRAIT = 1;
constexpr int DMORIENT_LANDSCAPE = 2;

// The application's default printer settings, as the GUI keeps them.
class PrinterSettings {
public:
    virtual ~PrinterSettings() = default;
    // The page orientation; nothing when there is no default printer.
    virtual std::optional<int> Orientation() const = 0;
    virtual void SetOrientation(int orientation) = 0;
};

// Installs the printer settings and returns the previous ones; null removes them.
std::unique_ptr<PrinterSettings> SetPrinterSettings(std::unique_ptr<PrinterSettings> settings);

// Brings the default printer's orientation to orientation (1 portrait, any
// other value landscape). When it differs and ask is set, the user is asked
// first and No leaves it unchanged. Without a default printer nothing happens.
void AskPageOrientation(int orientation, bool ask);

// What a form, blank or with a record, asks before it prints or shows its
// print preview: landscape for a form wider than a letter sheet (more than
// 8500 units), else portrait, asking the user.
void AskFormPageOrientation(int formWidth);

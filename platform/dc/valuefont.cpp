#include "platform/dc/valuefont.h"

#include <wx/font.h>

bool InstallValueFont(const std::filesystem::path& fontFile)
{
    if (ValueFontAvailable())
        return true;
    // Fontconfig's own configuration (used for metrics and lookups) and the
    // GUI's font map both learn the file; neither outlives the process.
    if (!RegisterValueFontFile(fontFile))
        return false;
    wxFont::AddPrivateFont(wxString::FromUTF8(fontFile.string()));
    return ValueFontAvailable();
}

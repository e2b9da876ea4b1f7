#include "platform/dc/valuefont.h"

#include <cstring>
#include <system_error>

#include <fontconfig/fontconfig.h>
#include <wx/font.h>

namespace {

// The family names fontconfig reads from a font file; true when one is "Quillet".
bool fileHasValueFamily(const std::filesystem::path& file)
{
    FcFontSet* set = FcFontSetCreate();
    FcFileScan(set, nullptr, nullptr, nullptr, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue);
    bool found = false;
    for (int i = 0; i < set->nfont && !found; ++i) {
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
            if (std::strcmp(reinterpret_cast<const char*>(family), kValueFontFamily) == 0)
                found = true;
    }
    FcFontSetDestroy(set);
    return found;
}

} // namespace

bool ValueFontAvailable()
{
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kValueFontFamily));
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

bool InstallValueFont(const std::filesystem::path& fontFile)
{
    if (ValueFontAvailable())
        return true;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fontFile, ec) || !fileHasValueFamily(fontFile))
        return false;
    // Fontconfig's own configuration (used for metrics and lookups) and the
    // GUI's font map both learn the file; neither outlives the process.
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(fontFile.c_str())))
        return false;
    wxFont::AddPrivateFont(wxString::FromUTF8(fontFile.string()));
    return ValueFontAvailable();
}

std::filesystem::path ValueFontFile(const std::filesystem::path& programFolder)
{
    return programFolder / "fonts" / kValueFontFileName;
}

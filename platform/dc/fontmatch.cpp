/*
 * Maps a LOGFONT onto the family, weight and em size the text-drawing devices draw with, and makes
 * the value font known to fontconfig. DeviceFaceName and DeviceFontWeight feed CellToEmRatio,
 * which asks fontconfig for the matching file and FreeType for that face's ascender and descender.
 * EmHeightOnDevice divides a positive (cell) height by that ratio. RegisterValueFontFile first
 * asks ValueFontAvailable, then checks that the file really holds the family before adding it as
 * an application font, and asks again afterwards.
 */
#include "platform/dc/fontmatch.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>
#include <system_error>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// The family names fontconfig reads from a font file; true when one is "Quillet".
bool fileHasValueFamily(const std::filesystem::path& file)
{
    FcFontSet* set = FcFontSetCreate();
    // One pattern per face the file holds lands in set; a file fontconfig cannot read leaves the
    // set empty, so the result is false.
    FcFileScan(set, nullptr, nullptr, nullptr, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue);
    bool found = false;
    for (int i = 0; i < set->nfont && !found; ++i) {
        FcChar8* family = nullptr;
        // A face may carry several family names (n counts them); any one equal to kValueFontFamily
        // is enough.
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
            if (std::strcmp(reinterpret_cast<const char*>(family), kValueFontFamily) == 0)
                found = true;
    }
    FcFontSetDestroy(set);
    return found;
}

} // namespace

std::string DeviceFaceName(const LOGFONT& lf)
{
    // lfFaceName need not end in a null inside its LF_FACESIZE characters, so strnlen keeps the
    // copy within the array.
    std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    // The comparison ignores case, so "ARIAL" is drawn as Liberation Sans too.
    if (face.empty() || strcasecmp(face.c_str(), "Arial") == 0)
        return "Liberation Sans";
    return face;
}

int DeviceFontWeight(const LOGFONT& lf) noexcept
{
    // For example lfWeight 0 or -5 gives FW_NORMAL, and 1200 gives 1000.
    return lf.lfWeight > 0 ? std::clamp<int>(lf.lfWeight, 1, 1000) : FW_NORMAL;
}

double CellToEmRatio(const std::string& family, int weight, bool italic)
{
    static std::mutex guard;
    static std::map<std::string, double> cache;
    // The key keeps family, weight and slant apart, e.g. "Liberation Sans/700/i"; the mutex lets
    // several threads share the one cache.
    const std::string key = family + '/' + std::to_string(weight) + (italic ? "/i" : "/r");
    std::lock_guard lock(guard);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;

    // Kept when nothing matches or the file cannot be opened.
    double ratio = 1.15;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // FcWeightFromOpenType turns the 1..1000 OpenType weight into fontconfig's own weight scale.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The configuration's substitutions and the defaults are applied as in an ordinary lookup, so
    // aliases the user has set up steer the match.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* file = nullptr;
        int index = 0;
        // FC_INDEX picks the face inside a collection file; index stays 0 when the match has none.
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            FT_Library lib = nullptr;
            if (FT_Init_FreeType(&lib) == 0) {
                FT_Face face = nullptr;
                if (FT_New_Face(lib, reinterpret_cast<const char*>(file), index, &face) == 0) {
                    // FreeType's descender is negative, so the difference is the whole cell:
                    // ascender 1854, descender -434 and 2048 units per em give 2288 / 2048, about
                    // 1.117.
                    if (face->units_per_EM > 0 && face->ascender - face->descender > 0)
                        ratio = static_cast<double>(face->ascender - face->descender) / face->units_per_EM;
                    FT_Done_Face(face);
                }
                FT_Done_FreeType(lib);
            }
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    // A fallback ratio is cached as well, so a family that cannot be read is not looked up again.
    cache.emplace(key, ratio);
    return ratio;
}

double EmHeightOnDevice(const LOGFONT& lf, double devicePerInchY)
{
    constexpr double kUnitsPerInch = 1000.0;
    if (lf.lfHeight < 0)
        return -static_cast<double>(lf.lfHeight) * devicePerInchY / kUnitsPerInch;
    if (lf.lfHeight == 0)
        return devicePerInchY * 12.0 / 72.0;
    // For example lfHeight 200 at 600 units per inch is a cell of 120; with a ratio of 1.15 the em
    // is about 104.3.
    const double cell = lf.lfHeight * devicePerInchY / kUnitsPerInch;
    return cell / CellToEmRatio(DeviceFaceName(lf), DeviceFontWeight(lf), lf.lfItalic != 0);
}

bool ValueFontAvailable()
{
    // FcInit fails when fontconfig cannot load its configuration; nothing can be looked up then.
    if (!FcInit())
        return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kValueFontFamily));
    // Only outline faces count, and only the family and file are fetched for each listed font.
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

bool RegisterValueFontFile(const std::filesystem::path& fontFile)
{
    // Already known, installed on the system or registered earlier in the run: nothing is added.
    if (ValueFontAvailable())
        return true;
    std::error_code ec;
    // The error_code overload turns a missing or unreadable path into false instead of an
    // exception.
    if (!std::filesystem::is_regular_file(fontFile, ec) || !fileHasValueFamily(fontFile))
        return false;
    // Passing nullptr adds the file to the current configuration, for this process only.
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(fontFile.c_str())))
        return false;
    // Asked again so true means fontconfig now lists the face as an outline font.
    return ValueFontAvailable();
}

std::filesystem::path ValueFontFile(const std::filesystem::path& programFolder)
{
    return programFolder / "fonts" / kValueFontFileName;
}

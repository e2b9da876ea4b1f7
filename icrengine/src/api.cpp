// The exported C functions: the engine's global state (the loaded sets) and
// the boundary where every engine error becomes an empty result and a text.
#include "icrengine/icr.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include <fstream>
#include <sstream>

#include "icrengine/field.h"
#include "icrengine/wholeform.h"

namespace {

// Set only once all four sets have loaded; icrProcessFieldBmp refuses to run while it is null.
std::unique_ptr<icr::LoadedSets> g_sets;   // non-null while loaded
// Cleared at the start of each exported call; icrGetLastError hands out its c_str, so any later
// change to it invalidates that pointer.
std::string g_lastError;
// icrUnloadCharSets leaves this as it is, so icrProessImageBMP still finds the folder after an
// unload.
std::string g_folder;                       // of the last successful load

// Frees alloc slots of both arrays. Slots never filled are null from calloc, so freeing them does
// nothing; a null record is ignored.
void freeNvrec(NVRec* rec)
{
    if (!rec)
        return;
    for (int i = 0; i < rec->alloc; ++i) {
        if (rec->names)
            std::free(rec->names[i]);
        if (rec->values)
            std::free(rec->values[i]);
    }
    std::free(rec->names);
    std::free(rec->values);
    std::free(rec);
}

// The copy includes the terminator and comes from malloc, so the receiver can release it with
// free(). A bad_alloc here becomes the out-of-memory text in guarded.
char* duplicate(const std::string& s)
{
    char* p = static_cast<char*>(std::malloc(s.size() + 1));
    if (!p)
        throw std::bad_alloc();
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Runs f; an error becomes the last-error text and a false result.
template <class F>
bool guarded(const char* routine, F f)
{
    // An EngineError keeps its own text. bad_alloc and other std::exception types get a text
    // carrying the routine's name. Anything not derived from std::exception is not caught here.
    try {
        f();
        return true;
    } catch (const icr::EngineError& e) {
        g_lastError = e.what();
    } catch (const std::bad_alloc&) {
        g_lastError = icr::fatalText(routine, "out of memory", nullptr);
    } catch (const std::exception& e) {
        g_lastError = icr::fatalText(routine, e.what(), nullptr);
    }
    return false;
}

// Reads in binary mode through rdbuf, so the text comes back byte for byte. A file that cannot be
// opened is reported with the errno of the failed open.
std::string readWholeFile(const std::string& path, const char* routine)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        icr::systemError(routine, "fopen", path.c_str(), errno);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A record of the values, named fld_0, fld_1, ...
NVRec* makeNvrec(const std::vector<std::optional<std::string>>& values)
{
    // calloc leaves every slot null. Both arrays get at least one slot even for n == 0, so a null
    // from calloc always means failure. num counts the names made so far, while freeNvrec walks
    // all alloc slots.
    auto* rec = static_cast<NVRec*>(std::calloc(1, sizeof(NVRec)));
    if (!rec)
        throw std::bad_alloc();
    const std::size_t n = values.size();
    rec->names = static_cast<char**>(std::calloc(n ? n : 1, sizeof(char*)));
    rec->values = static_cast<char**>(std::calloc(n ? n : 1, sizeof(char*)));
    rec->alloc = static_cast<int>(n);
    if (!rec->names || !rec->values) {
        freeNvrec(rec);
        throw std::bad_alloc();
    }
    try {
        for (std::size_t i = 0; i < n; ++i) {
            // The names follow the vector index: three values give fld_0, fld_1, fld_2.
            rec->names[i] = duplicate("fld_" + std::to_string(i));
            ++rec->num;
            // A value without contents stays null in the record.
            if (values[i])
                rec->values[i] = duplicate(*values[i]);
        }
    } catch (...) {
        freeNvrec(rec);
        throw;
    }
    return rec;
}

} // namespace

extern "C" {

ICR_API int icrLoadCharSets(const char* folder)
{
    g_lastError.clear();
    // While sets are loaded the folder argument is ignored and nothing is reloaded.
    if (g_sets)
        return 1;
    if (!folder) {
        g_lastError = icr::fatalText("icrLoadCharSets", "no character-set folder given", nullptr);
        return 0;
    }
    // The sets are built in a local first, so a failure in any of the four loads destroys it and
    // leaves g_sets unloaded.
    std::unique_ptr<icr::LoadedSets> sets;
    const bool ok = guarded("icrLoadCharSets", [&] {
        sets = std::make_unique<icr::LoadedSets>();
        const std::filesystem::path dir(folder);
        sets->digit = icr::loadCharSet(icr::SetDigit, dir);
        sets->lower = icr::loadCharSet(icr::SetLower, dir);
        sets->upper = icr::loadCharSet(icr::SetUpper, dir);
        sets->mixed = icr::loadCharSet(icr::SetMixed, dir);
    });
    if (!ok)
        return 0;
    g_sets = std::move(sets);
    // The folder is recorded only after a successful load.
    g_folder = folder;
    return 1;
}

ICR_API void icrUnloadCharSets(void)
{
    g_lastError.clear();
    g_sets.reset();
}

ICR_API void icrProcessFieldBmp(HGLOBAL dib, int reserved, int mode, char** labels, char** confidences, int* count)
{
    (void)reserved;
    g_lastError.clear();
    // Nulls only the output pointers that exist, so a partly null argument list is still answered.
    const auto empty = [&] {
        if (labels)
            *labels = nullptr;
        if (confidences)
            *confidences = nullptr;
        if (count)
            *count = 0;
    };
    if (!labels || !confidences || !count) {
        empty();
        g_lastError = icr::fatalText("icrProcessFieldBmp", "null result pointer", nullptr);
        return;
    }
    if (!g_sets) {
        empty();
        g_lastError = icr::fatalText("icrProcessFieldBmp", "character sets are not loaded", nullptr);
        return;
    }
    // The results are collected in locals and published only after everything succeeded, so a
    // failure never leaves half-filled outputs.
    char* l = nullptr;
    char* c = nullptr;
    int n = 0;
    bool known = true;
    const bool ok = guarded("icrProcessFieldBmp", [&] {
        const icr::Image img = icr::convertDibToImage(dib);
        const std::optional<icr::FieldResult> r = icr::processField(img, mode, *g_sets);
        if (!r) {
            // A mode with none of the known bits leaves the caller's outputs untouched.
            known = false;
            return;
        }
        // An empty recognition leaves l null, and the check below turns that into null strings and
        // count 0.
        if (r->count == 0)
            return;
        l = duplicate(r->labels);
        c = duplicate(r->confidences);
        n = r->count;
    });
    if (!ok) {
        // If the second duplicate throws, the first copy is freed here.
        std::free(l);
        std::free(c);
        empty();
        return;
    }
    if (!known)
        return;
    if (!l) {
        empty();
        return;
    }
    *labels = l;
    *confidences = c;
    *count = n;
}

// The outputs are nulled before anything else, so every early return leaves them null.
ICR_API int icrProessImageBMP(HGLOBAL dib, const char* imageName, const char* regPointsFile,
                              const char* templateFile, NVRec** labels, NVRec** confidences)
{
    g_lastError.clear();
    if (labels)
        *labels = nullptr;
    if (confidences)
        *confidences = nullptr;
    if (!imageName || !regPointsFile || !templateFile) {
        g_lastError = icr::fatalText("icrProessImageBMP", "no file name given", nullptr);
        return 0;
    }
    // Only the folder is needed here: this call loads its own copies of the digit and upper sets
    // from it.
    if (g_folder.empty()) {
        g_lastError = icr::fatalText("icrProessImageBMP", "character sets are not loaded", nullptr);
        return 0;
    }
    NVRec* l = nullptr;
    NVRec* c = nullptr;
    const bool ok = guarded("icrProessImageBMP", [&] {
        const icr::RegPoints reference =
            icr::parseRegPoints(readWholeFile(regPointsFile, "readintlist"), regPointsFile);
        const std::vector<icr::FieldBox> fields =
            icr::parseFieldTemplate(readWholeFile(templateFile, "readtemplate"), templateFile);
        // Its own copies of the two sets: the program's loaded sets stay as they are.
        const icr::CharSet digits = icr::loadCharSet(icr::SetDigit, g_folder);
        const icr::CharSet uppers = icr::loadCharSet(icr::SetUpper, g_folder);
        // The name without its extension: a dot in a folder's name is no extension.
        std::string root = imageName;
        const auto slash = root.find_last_of('/');
        if (const auto dot = root.find_last_of('.'); dot != std::string::npos && (slash == std::string::npos || dot > slash))
            root.erase(dot);
        const icr::Image page = icr::convertDibToImage(dib);
        const auto result = icr::processWholeForm(page, reference, fields, digits, uppers);
        // processWholeForm gives nothing when the page cannot be registered.
        if (!result)
            icr::fatal("register_form", "Form Registration Failed", imageName);
        // Both files or neither: a .hyp written before a .con that cannot be
        // would stand beside an older .con as if they belonged together. A
        // file counts from the moment it is opened, so one whose writing
        // fails goes too; one that cannot be opened was never touched.
        std::vector<std::string> written;
        // .hyp is written before .con. When either fails, every file already opened is removed.
        for (const auto& [ext, values] : {std::pair{".hyp", &result->labels}, std::pair{".con", &result->confidences}}) {
            const std::string path = root + ext;
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            if (out)
                written.push_back(path);
            if (!out || !(out << icr::nvrecFileText(*values)) || !out.flush()) {
                // errno is captured before close and remove, which could change it.
                const int error = errno;
                out.close();
                for (const std::string& done : written)
                    std::remove(done.c_str());
                icr::systemError("writenvrecfile", "fopen", path.c_str(), error);
            }
        }
        // The records are built only after both files are written. If the second build fails, the
        // first record is freed in the !ok branch.
        l = makeNvrec(result->labels);
        c = makeNvrec(result->confidences);
    });
    if (!ok) {
        freeNvrec(l);
        freeNvrec(c);
        return 0;
    }
    // A record the caller gave no place for is freed rather than kept.
    if (labels)
        *labels = l;
    else
        freeNvrec(l);
    if (confidences)
        *confidences = c;
    else
        freeNvrec(c);
    return 1;
}

ICR_API const char* icrGetLastError(void)
{
    return g_lastError.c_str();
}

} // extern "C"

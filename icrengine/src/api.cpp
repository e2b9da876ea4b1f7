// The exported C functions: the engine's global state (the loaded sets) and
// the boundary where every engine error becomes an empty result and a text.
#include "icrengine/icr.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "icrengine/field.h"

namespace {

std::unique_ptr<icr::LoadedSets> g_sets;   // non-null while loaded
std::string g_lastError;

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

} // namespace

extern "C" {

ICR_API int icrLoadCharSets(const char* folder)
{
    g_lastError.clear();
    if (g_sets)
        return 1;
    if (!folder) {
        g_lastError = icr::fatalText("icrLoadCharSets", "no character-set folder given", nullptr);
        return 0;
    }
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
    char* l = nullptr;
    char* c = nullptr;
    int n = 0;
    bool known = true;
    const bool ok = guarded("icrProcessFieldBmp", [&] {
        const icr::Image img = icr::convertDibToImage(dib);
        const std::optional<icr::FieldResult> r = icr::processField(img, mode, *g_sets);
        if (!r) {
            known = false;
            return;
        }
        if (r->count == 0)
            return;
        l = duplicate(r->labels);
        c = duplicate(r->confidences);
        n = r->count;
    });
    if (!ok) {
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

ICR_API const char* icrGetLastError(void)
{
    return g_lastError.c_str();
}

} // extern "C"

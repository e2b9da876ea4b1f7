/*
 * Keeps a per-thread override of the value font face, which scopes set and later restore, while
 * lookups without an override fall back to the user's setting.
 */
#include "formmodel/valueface.h"

#include "common/settings.h"

namespace {
thread_local std::optional<std::string> loadingFace;
}

std::string LoadingValueFontFace()
{
    if (loadingFace)
        return *loadingFace;
    return GetSettingText(Setting::ValueFontFace);
}

ValueFontFaceScope::ValueFontFaceScope(std::string face) : m_previous(std::move(loadingFace))
{
    loadingFace = std::move(face);
}

ValueFontFaceScope::~ValueFontFaceScope()
{
    loadingFace = std::move(m_previous);
}

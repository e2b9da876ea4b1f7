// The face in which a form's hand-printed values are shown. A form file of
// version 1.8 or later carries it; while such a form is read, text boxes of
// older schemas that stored no face of their own take the form's face instead
// of the user's setting, and the setting itself is left alone.
#pragma once

#include <optional>
#include <string>

// The form's face while a form is being read that carries one; otherwise the
// setting "Current" of "Form Value Font" (default "Quillet").
std::string LoadingValueFontFace();

// Makes face the loading face for the lifetime of the object (nested scopes
// restore the outer face).
class ValueFontFaceScope {
public:
    explicit ValueFontFaceScope(std::string face);
    ~ValueFontFaceScope();
    ValueFontFaceScope(const ValueFontFaceScope&) = delete;
    ValueFontFaceScope& operator=(const ValueFontFaceScope&) = delete;

private:
    std::optional<std::string> m_previous;
};

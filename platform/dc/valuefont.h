// The value font: the hand-writing face "Quillet" in which recognised and
// suggested field values are drawn. The program ships it as fonts/Quillet.otf
// in its program folder (seeded from data/fonts/). At start-up the
// application calls InstallValueFont once, after the GUI is initialised and
// before any window draws, so the face is there even when the system lacks it.
#pragma once

#include <filesystem>

inline constexpr const char* kValueFontFamily = "Quillet";
inline constexpr const char* kValueFontFileName = "Quillet.otf";

// TRUE when fontconfig knows an outline font whose family is exactly "Quillet".
bool ValueFontAvailable();

// Makes the value font available to this process when it is missing:
// registers fontFile with fontconfig and with the GUI's font map. Returns
// true when the face is available afterwards (also when it already was);
// false when the file is missing or is not a font of that family.
bool InstallValueFont(const std::filesystem::path& fontFile);

// The font file inside a program folder: programFolder/fonts/Quillet.otf.
std::filesystem::path ValueFontFile(const std::filesystem::path& programFolder);

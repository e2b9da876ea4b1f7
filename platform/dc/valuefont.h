// The value font: the hand-writing face "Quillet" in which recognised and
// suggested field values are drawn. The program ships it as fonts/Quillet.otf
// in its program folder (seeded from data/fonts/). At start-up the
// application calls InstallValueFont once, after the GUI is initialised and
// before any window draws, so the face is there even when the system lacks it.
// Runs without a GUI register the file with fontconfig alone
// (RegisterValueFontFile, platform/dc/fontmatch.h).
#pragma once

#include <filesystem>

#include "platform/dc/fontmatch.h"

// Makes the value font available to this process when it is missing:
// registers fontFile with fontconfig and with the GUI's font map. Returns
// true when the face is available afterwards (also when it already was);
// false when the file is missing or is not a font of that family.
bool InstallValueFont(const std::filesystem::path& fontFile);

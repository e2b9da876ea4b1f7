// How the devices that draw text pick their faces, shared by the window and
// printer device (CWxDC) and the PDF device (CPdfDC) so that a form's texts
// are drawn in the same faces and sizes on screen, on paper and in a PDF.
// Also the value font's file, known to fontconfig without any GUI. No GUI.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win32types.h"

inline constexpr const char* kValueFontFamily = "Quillet";
inline constexpr const char* kValueFontFileName = "Quillet.otf";

// The family a LOGFONT is drawn with: its face name, with "Arial" (and an
// empty name) drawn as Liberation Sans, which has Arial's metrics.
std::string DeviceFaceName(const LOGFONT& lf);
// The weight drawn: lfWeight held to 1..1000, 0 meaning normal (400).
int DeviceFontWeight(const LOGFONT& lf) noexcept;

// Cell height (ascent plus descent) over the em square of the face that
// fontconfig picks for the family, weight and slant: the same file the GUI's
// text layout draws with. 1.15 when it cannot be read. Cached per process.
double CellToEmRatio(const std::string& family, int weight, bool italic);

// The em height, in device units, of a LOGFONT on a device of devicePerInchY
// units per inch whose logical unit is 1/1000 inch: a negative lfHeight is
// the em height, a positive one the cell height, 0 is 12 points.
double EmHeightOnDevice(const LOGFONT& lf, double devicePerInchY);

// TRUE when fontconfig knows an outline font whose family is exactly "Quillet".
bool ValueFontAvailable();
// Makes the value font file known to fontconfig for this process (text drawn
// without a GUI, such as PDF printing, finds it then). True when the face is
// available afterwards; false when the file is missing or holds no font of
// that family.
bool RegisterValueFontFile(const std::filesystem::path& fontFile);
// The font file inside a program folder: programFolder/fonts/Quillet.otf.
std::filesystem::path ValueFontFile(const std::filesystem::path& programFolder);

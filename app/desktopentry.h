// The program's place on the user's desktop: a menu entry (ordavo.desktop)
// that file managers use to open forms (.crf) and form images (.fim) with the
// program, and the two MIME types of those files. Installed per user into the
// XDG data folder (XDG_DATA_HOME, else ~/.local/share): at every interactive
// start, and by "ordavo --install-desktop". Only the program's own types are
// claimed; the desktop's image types (.bmp, .jpg, .png, .tif) keep their
// programs. No GUI.
#pragma once

#include <filesystem>
#include <string>

namespace desktop {

inline constexpr const char kFormType[] = "application/x-ordavo-form";
inline constexpr const char kFormImageType[] = "application/x-ordavo-form-image";

// The XDG data folder the entries go to, the user's own whatever the current
// folder; empty when the user has no home folder at all.
std::filesystem::path DataFolder();

// The text of the menu entry for the program at that path.
std::string DesktopEntryText(const std::filesystem::path& program);
// The text of the shared MIME-info package of the two types.
std::string MimePackageText();

// Writes the entry and the MIME package when they are missing or differ,
// then has the desktop's databases rebuilt (update-mime-database,
// update-desktop-database, when installed). True when everything is in
// place; false with the reason in error.
bool InstallDesktopEntry(const std::filesystem::path& program, std::string* error = nullptr);

} // namespace desktop

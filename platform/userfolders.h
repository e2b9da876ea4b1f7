// The user's own folders, found the same way whatever the current folder: the
// home folder and the XDG base folders under it. The home is $HOME, else the
// one the password database gives the account (a job started from cron or
// under `env -i` has no HOME). Where no home can be found at all the answer is
// empty and the caller decides; the shared temporary folder is never offered
// as a home, as another local user could put files or links there first.
#pragma once

#include <filesystem>

// $HOME when set, else the account's home from the password database; empty
// when neither names one.
std::filesystem::path HomeFolder();

// $variable when it names an absolute folder (a relative value is ignored, as
// the XDG base-directory rules say), else HomeFolder() / underHome; empty when
// there is no home. XdgBaseFolder("XDG_CONFIG_HOME", ".config") is the user's
// configuration folder.
std::filesystem::path XdgBaseFolder(const char* variable, const std::filesystem::path& underHome);

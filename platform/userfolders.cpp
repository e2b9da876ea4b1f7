/*
 * Finds the home folder from HOME, else from the password database. An XDG base folder comes from
 * its variable when that is absolute, else from a path under the home.
 */
#include "platform/userfolders.h"

#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <unistd.h>

std::filesystem::path HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    // If the account's strings do not fit in this buffer, getpwuid_r fails and the home is empty.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

std::filesystem::path XdgBaseFolder(const char* variable, const std::filesystem::path& underHome)
{
    if (const char* value = std::getenv(variable); value && *value && std::filesystem::path(value).is_absolute())
        return value;
    std::filesystem::path home = HomeFolder();
    return home.empty() ? home : home / underHome;
}

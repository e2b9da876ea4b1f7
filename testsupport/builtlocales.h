// Locales built for a test from the system's locale sources into a folder of
// the test's own, which LOCPATH names while the object lives (for the test and
// the programs it starts): no test depends on the locales a machine has
// installed. Without localedef or the sources nothing is built, and the test
// skips the cases that need the locale.
#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "testsupport/testfolder.h"

class BuiltLocales {
public:
    BuiltLocales() : m_locpath("LOCPATH", m_folder.Path().string()) {}

    // The locale source ("de_DE") built for UTF-8: its name ("de_DE.UTF-8"),
    // or nothing when it could not be built here.
    std::optional<std::string> Build(const std::string& source) const
    {
        const std::string name = source + ".UTF-8";
        const std::string command =
            "localedef -c -i '" + source + "' -f UTF-8 '" + (m_folder / name).string() + "' >/dev/null 2>&1";
        (void)std::system(command.c_str()); // warnings give a non-zero status too
        // setlocale, not newlocale: glibc's newlocale loses its copy of
        // LOCPATH, which the leak check would report.
        const std::string before = std::setlocale(LC_TIME, nullptr);
        const bool built = std::setlocale(LC_TIME, name.c_str()) != nullptr;
        std::setlocale(LC_TIME, before.c_str());
        if (!built)
            return std::nullopt;
        return name;
    }

private:
    TempFolder m_folder;
    ScopedEnv m_locpath;
};

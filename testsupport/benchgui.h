// Starts the wx GUI once for a benchmark program that draws pages with the
// page kit (run it under a display, for example with xvfb-run), with the
// program's value font installed as the program installs it.
#pragma once

#include <filesystem>

#include <wx/app.h>
#include <wx/init.h>

#include "platform/dc/valuefont.h"

namespace ordavo_test {

inline void StartBenchGui(const std::filesystem::path& sourceDir)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    static char name[] = "ordavo-bench";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    wxApp::SetInstance(new wxApp);
    wxEntryStart(argc, argv);
    InstallValueFont(sourceDir / "data" / "fonts" / kValueFontFileName);
}

} // namespace ordavo_test

// Runs the built program (ORDAVO_BINARY) as a user would from a shell, with
// its own settings profile and program folder, and collects what it says.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>



struct ProgramRun {
    int status = -1;
    std::string out;
};

inline ProgramRun RunProgram(const std::string& args, bool withDisplay = false, const std::string& extraEnv = {})
{
    // Without a display unless asked, as on a server or in a terminal session.
    // A run that waited for a person would be stopped by timeout (status 124).
    const auto dir = std::filesystem::temp_directory_path();
    const std::string profile = (dir / "ordavo_program_test.conf").string();
    const std::string home = (dir / "ordavo_program_test_home").string();
    const std::string env = std::string("timeout 60 env ") +
                            (withDisplay ? "ORDAVO_UNATTENDED=0 " : "-u DISPLAY -u WAYLAND_DISPLAY ") +
                            "ORDAVO_PROFILE='" + profile + "' ORDAVO_HOME='" + home + "' " + extraEnv + " ";
    const std::string command = env + "'" ORDAVO_BINARY "' " + args + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}



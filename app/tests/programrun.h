// Runs the built program as a user would, from a shell, and collects its
// exit status and everything it wrote to standard output and error.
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

// Without a display unless asked, as on a server or in a terminal session.
// A run that waited for a person would be stopped by timeout (status 124).
// Dates take the C locale's order whatever the machine's locale is.
// extraEnv is put in front of the command as NAME=value words (a test's own
// LC_ALL or LC_TIME among them).
inline ProgramRun RunProgram(const std::string& args, bool withDisplay = false, const std::string& extraEnv = {})
{
    const auto dir = std::filesystem::temp_directory_path();
    const std::string profile = (dir / "ordavo_program_test.conf").string();
    const std::string home = (dir / "ordavo_program_test_home").string();
    const std::string env = std::string("timeout 60 env -u LC_ALL ") +
                            (withDisplay ? "ORDAVO_UNATTENDED=0 " : "-u DISPLAY -u WAYLAND_DISPLAY ") + "LC_TIME=C " +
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

// Runs the built program: --help needs no display and leaves at once; a batch
// run needs no person and reports its end in the exit status.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

struct ProgramRun {
    int status = -1;
    std::string out;
};

ProgramRun RunProgram(const std::string& args, bool withDisplay = false)
{
    // Without a display unless asked, as on a server or in a terminal session.
    // A run that waited for a person would be stopped by timeout (status 124).
    const auto dir = std::filesystem::temp_directory_path();
    const std::string profile = (dir / "ordavo_program_test.conf").string();
    const std::string home = (dir / "ordavo_program_test_home").string();
    const std::string env = std::string("timeout 60 env ") +
                            (withDisplay ? "ORDAVO_UNATTENDED=0 " : "-u DISPLAY -u WAYLAND_DISPLAY ") +
                            "ORDAVO_PROFILE='" + profile + "' ORDAVO_HOME='" + home + "' ";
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

} // namespace

TEST(ProgramHelp, PrintsEveryOptionAndExitsWithoutADisplay)
{
    const ProgramRun run = RunProgram("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"-scan", "-batchscan", "-batchprocess", "-printrecords", "-exportdata",
                               "-importdata", "-filelist", "-dirlist", "-exportfile", "-importfile",
                               "-usesugvalues", "-dbpassword", "-fields", "-records", "-copies"})
        EXPECT_NE(run.out.find(std::string("  ") + option + " "), std::string::npos) << option;
}

TEST(ProgramHelp, HelpAmongOtherOptionsStillOnlyPrints)
{
    // A job option next to --help must not start the job.
    const ProgramRun run = RunProgram("-batchprocess -filelist /nonexistent --help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Usage: ordavo"), std::string::npos);
}

TEST(ProgramBatchRun, EndsByItselfAndReportsAJobItCannotRun)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    // Interactive settings apart from the batch option: the option alone must
    // keep every box away and end the program.
    const ProgramRun run = RunProgram("-batchprocess -filelist /nonexistent/a.tif", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("batchprocess"), std::string::npos) << run.out;
}

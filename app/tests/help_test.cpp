// Runs the built program: --help needs no display and leaves at once; a batch
// run needs no person and reports its end in the exit status.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/tests/programrun.h"
#include "testsupport/letterform.h"
#include "testsupport/pdftools.h"
#include "testsupport/profilesandbox.h"
#include "testsupport/testfolder.h"

TEST(ProgramHelp, PrintsEveryOptionAndExitsWithoutADisplay)
{
    const ProgramRun run = RunProgram("--help");
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"-scan", "-batchscan", "-batchprocess", "-printrecords", "-exportdata",
                               "-importdata", "-filelist", "-dirlist", "-exportfile", "-importfile",
                               "-usesugvalues", "-dbpassword", "-fields", "-records", "-copies"})
        EXPECT_NE(run.out.find(std::string("  ") + option + " "), std::string::npos) << option;
    // The batch job splits the file list at either character.
    EXPECT_NE(run.out.find("separated by \";\" or \",\""), std::string::npos) << run.out;
}

TEST(ProgramHelp, HelpBesideAJobIsIgnoredAndTheJobRuns)
{
    // A script that names a job gets the job and its status, never a
    // success with nothing done.
    const ProgramRun run = RunProgram("-batchprocess -filelist /nonexistent/a.tif --help");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Unable to find files /nonexistent/a.tif"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Usage: ordavo"), std::string::npos) << run.out;
}

TEST(ProgramBatchRun, EndsByItselfAndReportsAnEntryThatNamesNothing)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    // Interactive settings apart from the batch option: the option alone must
    // keep every box away and end the program.
    const ProgramRun run = RunProgram("-batchprocess -filelist /nonexistent/a.tif", true);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Unable to find files /nonexistent/a.tif"), std::string::npos) << run.out;
}

// A letter form saved in a folder of its own, with a program folder and
// settings of the test's own.
struct SavedLetterForm {
    SavedLetterForm() : home("ORDAVO_HOME", (tmp / "home").string())
    {
        doc = letterform::Make();
        doc->SaveFile(form.string());
    }
    TempFolder tmp;
    ScopedEnv home;
    ProfileSandbox profile;
    std::unique_ptr<CFormsDoc> doc;
    std::filesystem::path form = tmp / "letter.crf";
    std::filesystem::path pdf = tmp / "out.pdf";
};

TEST(ProgramPrint, BlankFormPrintsIntoTheFileWithoutADisplay)
{
    SavedLetterForm saved;
    const ProgramRun run =
        RunProgram("/p '" + saved.form.string() + "'", false, "ORDAVO_PRINT_TO_FILE='" + saved.pdf.string() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(pdftools::PageCount(saved.pdf), 1);
    letterform::ExpectPrintedLetterForm(saved.pdf, *saved.doc);

    // A form that cannot be read is said on standard error and fails the run.
    const ProgramRun bad = RunProgram("/p '" + (saved.tmp / "missing.crf").string() + "'", false,
                                      "ORDAVO_PRINT_TO_FILE='" + (saved.tmp / "bad.pdf").string() + "'");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.out.find("missing.crf"), std::string::npos) << bad.out;
}

TEST(ProgramPrint, WithADisplayTheDesignerViewPrintsTheSameSheet)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (the tests run under xvfb-run)";
    SavedLetterForm saved;
    const ProgramRun run = RunProgram("/p '" + saved.form.string() + "'", true,
                                      "ORDAVO_UNATTENDED=1 ORDAVO_PRINT_TO_FILE='" + saved.pdf.string() + "'");
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(pdftools::PageCount(saved.pdf), 1);
    letterform::ExpectPrintedLetterForm(saved.pdf, *saved.doc);
}

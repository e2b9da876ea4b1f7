// Several jobs on one command line, run by the built program as a user runs
// them: without a display they run as a start with a display runs them, so
// one command line gives one result either way.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/tests/programrun.h"
#include "common/programfolder.h"
#include "database/formdatabase.h"
#include "formmodel/formsdoc.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "testsupport/pdftools.h"
#include "testsupport/profilesandbox.h"
#include "testsupport/testfolder.h"

namespace {

// A white page of width x height pixels at 300 dpi with a black band across
// it, as a 1-bit BMP file.
std::string BmpPage(int width, int height)
{
    const int stride = (width + 31) / 32 * 4;
    const int bits = stride * height;
    std::string bmp;
    auto put = [&bmp](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            bmp.push_back(static_cast<char>(value >> (8 * i)));
    };
    bmp += "BM";
    put(14 + 40 + 8 + bits, 4);
    put(0, 4);
    put(14 + 40 + 8, 4);
    for (std::uint32_t v : {40u, std::uint32_t(width), std::uint32_t(height)})
        put(v, 4);
    put(1, 2);
    put(1, 2);
    for (std::uint32_t v : {0u, std::uint32_t(bits), 11811u, 11811u, 2u, 0u})
        put(v, 4);
    put(0x000000, 4); // index 0 black
    put(0xffffff, 4); // index 1 white
    for (int y = 0; y < height; ++y)
        bmp.append(stride, y > height / 3 && y < height / 2 ? '\0' : '\xff');
    return bmp;
}

// The form "Single" in the program folder's form folder, one text field, and
// its database with records 1 and 2.
class CommandLineJobs : public testing::Test {
protected:
    void SetUp() override { std::tie(m_form, m_db) = MakeForm("Single", {"Ash", "Birch"}); }
    // A form NAME.crf with one text field "Name" and its database NAME, whose
    // records 1, 2, ... hold the names given; the form's file and the database's.
    std::pair<std::filesystem::path, std::filesystem::path> MakeForm(const std::string& name,
                                                                     const std::vector<std::string>& names)
    {
        CFormsDoc doc;
        doc.PrepareBlankForm();
        doc.m_databaseName = name;
        TextBoxAttributes t = TextBoxAttributes::NewField();
        t.m_fieldName = "Name";
        t.m_fieldFormat = FF_TEXT;
        t.m_charMask = CM_MIXED_BOXED;
        t.m_storeAsText = TRUE;
        t.m_boxCount = 12;
        t.m_cellWidth = 0.25;
        t.m_cellHeight = 0.4;
        t.m_x = 1.0;
        t.m_y = 2.0;
        doc.AddTextBox(t, 1);
        std::filesystem::create_directories(PathFromText(FormFolder()));
        const std::filesystem::path form = PathFromText(JoinPath(FormFolder(), name + ".crf"));
        doc.SaveFile(form.string());
        CFormDatabase fdb(doc);
        EXPECT_TRUE(fdb.CreateUserDatabase());
        const std::filesystem::path database = fdb.DatabasePath().value_or(std::filesystem::path());
        db::Database d;
        d.Open(database, "");
        auto rs = d.OpenRecordset("FormDataTable");
        LONG n = 0;
        for (const std::string& value : names) {
            rs->AddNew();
            rs->SetFieldValue("RecordNumber", ++n);
            rs->SetFieldValue("Name", value);
            rs->Update();
        }
        return {form, database};
    }
    ProgramRun Run(const std::string& args, const std::string& env, bool withDisplay = false) const
    {
        return RunProgram(args, withDisplay,
                          "LC_ALL=C ORDAVO_HOME=" + Q(m_tmp.Path() / "home") +
                              " ORDAVO_PROFILE=" + Q(m_tmp.Path() / "child.conf") + " " + env);
    }
    std::string Sql(const std::string& query) const { return Sql(m_db, query); }
    static std::string Sql(const std::filesystem::path& database, const std::string& query)
    {
        return pdftools::Capture("sqlite3 " + Q(database) + " " + pdftools::Quote(query) + " 2>&1");
    }
    static std::string Q(const std::filesystem::path& p) { return pdftools::Quote(p.string()); }
    // Whether the test itself runs under a display, for the runs that compare.
    static bool HasDisplay() { return std::getenv("DISPLAY") != nullptr; }

    TempFolder m_tmp;
    ScopedEnv m_home{"ORDAVO_HOME", (m_tmp.Path() / "home").string()};
    ProfileSandbox m_profile;
    std::filesystem::path m_form;
    std::filesystem::path m_db;
};

// Printing records comes before importing them: a record that only the import
// adds is not there yet when the records are printed.
TEST_F(CommandLineJobs, PrintRecordsRunsBeforeImportAsWithADisplay)
{
    const auto exported = m_tmp.Path() / "exp.txt";
    ASSERT_EQ(Run("-exportdata Single -records 1 -exportfile " + Q(exported), "").status, 0);
    for (const bool withDisplay : {false, true}) {
        if (withDisplay && !HasDisplay())
            continue;
        SCOPED_TRACE(withDisplay ? "with a display" : "without a display");
        Sql("DELETE FROM FormDataTable WHERE RecordNumber = 3;");
        const auto pdf = m_tmp.Path() / (withDisplay ? "display.pdf" : "plain.pdf");
        const ProgramRun run = Run("-printrecords Single -records 3 -importdata Single -importfile " + Q(exported),
                                   "ORDAVO_UNATTENDED=1 ORDAVO_PRINT_TO_FILE=" + Q(pdf), withDisplay);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("Record 3 does not exist"), std::string::npos) << run.out;
        EXPECT_EQ(Sql("SELECT RecordNumber, Name FROM FormDataTable ORDER BY RecordNumber;"),
                  "1|Ash\n2|Birch\n3|Ash\n")
            << "the import ran after the print";
    }
}

// Each job works on the form named after its own option, whatever the order
// of the options and whichever job names its form last.
TEST_F(CommandLineJobs, EachJobWorksOnTheFormNamedForIt)
{
    const auto otherDb = MakeForm("Other", {"Oak"}).second;
    const auto single = m_tmp.Path() / "single.txt";
    ASSERT_EQ(Run("-exportdata Single -records 2 -exportfile " + Q(single), "").status, 0);
    for (const bool withDisplay : {false, true}) {
        if (withDisplay && !HasDisplay())
            continue;
        SCOPED_TRACE(withDisplay ? "with a display" : "without a display");
        const auto out = m_tmp.Path() / "out.txt";
        const auto pdf = m_tmp.Path() / "records.pdf";
        const std::string env = "ORDAVO_UNATTENDED=1 ORDAVO_PRINT_TO_FILE=" + Q(pdf);
        const std::string importIntoOther = "-importdata Other -importfile " + Q(single);
        const std::string exportSingle = "-exportdata Single -records 1 -exportfile " + Q(out);
        for (const std::string& args : {importIntoOther + " " + exportSingle, exportSingle + " " + importIntoOther}) {
            SCOPED_TRACE(args);
            std::filesystem::remove(out);
            Sql(otherDb, "DELETE FROM FormDataTable WHERE RecordNumber > 1;");
            const ProgramRun run = Run(args, env, withDisplay);
            EXPECT_EQ(run.status, 0) << run.out;
            EXPECT_NE(pdftools::Capture("cat " + Q(out)).find("Ash"), std::string::npos);
            EXPECT_EQ(Sql(otherDb, "SELECT RecordNumber, Name FROM FormDataTable ORDER BY RecordNumber;"),
                      "1|Oak\n2|Birch\n");
            EXPECT_EQ(Sql("SELECT RecordNumber, Name FROM FormDataTable ORDER BY RecordNumber;"), "1|Ash\n2|Birch\n");
        }
        // Records printed from one form, exported from the other.
        std::filesystem::remove(out);
        std::filesystem::remove(pdf);
        const ProgramRun run =
            Run("-printrecords Single -records 1 -exportdata Other -exportfile " + Q(out), env, withDisplay);
        EXPECT_EQ(run.status, 0) << run.out;
        std::string printed = pdftools::Text(pdf);
        std::erase(printed, ' ');
        EXPECT_NE(printed.find("Ash"), std::string::npos) << printed;
        EXPECT_NE(pdftools::Capture("cat " + Q(out)).find("Oak"), std::string::npos);
    }
}

// /p prints the form and ends the run, also when batch jobs are named beside
// it: they do not run, and the run says so and fails. Without a file to print
// into and without a display, the print cannot run, and the jobs still do not.
TEST_F(CommandLineJobs, PrintingAFormWithTheShellCommandEndsTheRunBeforeTheBatchJobs)
{
    for (const bool withDisplay : {false, true}) {
        if (withDisplay && !HasDisplay())
            continue;
        SCOPED_TRACE(withDisplay ? "with a display" : "without a display");
        const auto out = m_tmp.Path() / (withDisplay ? "display.txt" : "plain.txt");
        const auto pdf = m_tmp.Path() / (withDisplay ? "display.pdf" : "plain.pdf");
        const std::string env = "ORDAVO_UNATTENDED=1 ORDAVO_PRINT_TO_FILE=" + Q(pdf);
        ProgramRun run = Run("-exportdata Single -records 1 -exportfile " + Q(out) + " /p " + Q(m_form), env,
                             withDisplay);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("The jobs given beside /p"), std::string::npos) << run.out;
        EXPECT_EQ(pdftools::PageCount(pdf), 1);
        EXPECT_FALSE(std::filesystem::exists(out)) << "the export ran";
        // A print on its own is done and says nothing.
        std::filesystem::remove(pdf);
        run = Run("/p " + Q(m_form), env, withDisplay);
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(run.out.find("The jobs given beside"), std::string::npos) << run.out;
        EXPECT_EQ(pdftools::PageCount(pdf), 1);
    }
    const auto out = m_tmp.Path() / "nowhere.txt";
    const ProgramRun run = Run("-exportdata Single -records 1 -exportfile " + Q(out) + " /p " + Q(m_form), "");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("This job needs a display."), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(out)) << "the export ran";
}

// /p and /pt print a page image too, the page across the paper; without a
// display only a form can be printed, and the run says so, leaving the file
// it would print into alone.
TEST_F(CommandLineJobs, PrintingAPageImageWithTheShellCommandNeedsADisplay)
{
    const auto page = m_tmp.Path() / "page.bmp";
    WriteFile(page, BmpPage(600, 900));
    if (HasDisplay())
        for (const std::string& command : {"/p " + Q(page), "/pt " + Q(page) + " 'Front Desk'"}) {
            SCOPED_TRACE(command);
            const auto pdf = m_tmp.Path() / "display.pdf";
            std::filesystem::remove(pdf);
            const ProgramRun run = Run(command, "ORDAVO_UNATTENDED=1 ORDAVO_PRINT_TO_FILE=" + Q(pdf), true);
            EXPECT_EQ(run.status, 0) << run.out;
            EXPECT_EQ(pdftools::PageCount(pdf), 1);
        }
    // A print that fails leaves the file it would have written as it was.
    const auto pdf = m_tmp.Path() / "plain.pdf";
    const std::string earlier = "%PDF-1.5 an earlier print, kept whole";
    WriteFile(pdf, earlier);
    ProgramRun run = Run("/p " + Q(page), "ORDAVO_PRINT_TO_FILE=" + Q(pdf));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Only forms can be printed without a display"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("units per inch"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(pdf), earlier);
    run = Run("/p " + Q(m_tmp.Path() / "missing.crf"), "ORDAVO_PRINT_TO_FILE=" + Q(pdf));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Unable to open the form"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(pdf), earlier);
}

// A display that is named but cannot be reached (a stale DISPLAY in a cron
// job or a remote shell) does not stop a job that needs none.
TEST_F(CommandLineJobs, AJobThatNeedsNoDisplayRunsWhenTheNamedDisplayCannotBeReached)
{
    const std::string display = ":4711";
    ASSERT_FALSE(std::filesystem::exists("/tmp/.X11-unix/X4711"));
    const auto out = m_tmp.Path() / "out.txt";
    const ProgramRun run = Run("-exportdata Single -records 2 -exportfile " + Q(out), "DISPLAY=" + display);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(ReadFile(out).find("Birch"), std::string::npos) << run.out;
}

// A program folder whose name the program's text cannot hold, where the
// standard one cannot be named either, ends the run after saying so: no job
// runs, and nothing is made under a name of question marks.
TEST_F(CommandLineJobs, AProgramFolderTheProgramCannotNameEndsTheRun)
{
    const auto japan = m_tmp.Path() / "\xE6\x97\xA5\xE6\x9C\xAC";
    const auto out = m_tmp.Path() / "out.txt";
    for (const bool withDisplay : {false, true}) {
        if (withDisplay && !HasDisplay())
            continue;
        SCOPED_TRACE(withDisplay ? "with a display" : "without a display");
        const ProgramRun run =
            Run("-exportdata Single -records 1 -exportfile " + Q(out),
                "ORDAVO_UNATTENDED=1 ORDAVO_HOME=" + Q(japan) + " XDG_DATA_HOME=" + Q(japan), withDisplay);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("characters the program cannot keep"), std::string::npos) << run.out;
        EXPECT_FALSE(std::filesystem::exists(out)) << "the export ran";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_tmp.Path()))
            EXPECT_EQ(entry.path().filename().string().find('?'), std::string::npos) << entry.path();
    }
}

} // namespace

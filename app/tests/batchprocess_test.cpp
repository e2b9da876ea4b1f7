// -batchprocess run as a program without a display, on page-kit pages of two
// forms and on a sheet the program printed itself: records read back from the
// databases with the sqlite3 tool, the scan report, and the exit status.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "app/batchprocess.h"
#include "app/filesearch.h"
#include "app/formcopies.h"
#include "common/htmlwriter.h"
#include "common/settings.h"
#include "database/formdatabase.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/dc/valuefont.h"
#include "platform/services/profile.h"
#include "testsupport/saneconfig.h"
#include "workflow/tests/roadfixture.h"

using roadtest::Filling;

namespace fs = std::filesystem;

namespace {

// The form-ID digits are printed in the value font, as the program prints them.
class ValueFont : public ::testing::Environment {
public:
    void SetUp() override { InstallValueFont(fs::path(ORDAVO_SOURCE_DIR) / "data" / "fonts" / kValueFontFileName); }
};
const ::testing::Environment* const kValueFont = ::testing::AddGlobalTestEnvironment(new ValueFont);

struct ShellRun {
    int status = -1;
    std::string out;
};

ShellRun Shell(const std::string& command)
{
    ShellRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    std::size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    const int rc = ::pclose(pipe);
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return run;
}

std::string Quote(const fs::path& p)
{
    return "'" + p.string() + "'";
}

class BatchProcessRun : public roadtest::RoadTest {
protected:
    // The program without a display (a server, a cron job); a run that waited
    // for a person would be stopped by the timeout.
    // folder: where it runs, when not here.
    ShellRun Program(const std::string& args, const std::string& env = {}, const fs::path& folder = {})
    {
        return Shell((folder.empty() ? "" : "cd " + Quote(folder) + " && ") +
                     "timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY ORDAVO_PROFILE=" + Quote(m_tmp / "profile.conf") +
                     " " + env + " '" ORDAVO_BINARY "' " + args);
    }

    // Rows of the form's database, as the sqlite3 tool prints them.
    std::vector<std::string> Rows(const std::string& database, const std::string& columns)
    {
        const ShellRun run = Shell("sqlite3 " + Quote(Home("Databases") / (database + ".mdb")) + " 'SELECT " + columns +
                              " FROM FormDataTable ORDER BY RecordNumber'");
        EXPECT_EQ(run.status, 0) << run.out;
        std::vector<std::string> rows;
        std::istringstream in(run.out);
        for (std::string line; std::getline(in, line);)
            rows.push_back(line);
        return rows;
    }

    // Page p of the form at 300 dpi with these digits (page 1 also with the
    // name), its noise seeded by them.
    static std::unique_ptr<CRasterImage> DigitsPage(const CFormsDoc& form, int p, const std::string& digits)
    {
        Filling filling;
        filling.digits = digits;
        return FilledPage(form, p, 300, filling, static_cast<std::uint32_t>(std::stoi(digits)));
    }

    std::unique_ptr<CFormsDoc> SaveRoadForm(const std::string& id, int pages, const std::string& name)
    {
        auto form = pagekit::MakeRoadForm(id, pages);
        form->m_formTitle = name;
        form->m_databaseName = name;
        SaveForm(*form, name + ".crf");
        return form;
    }

    // Lays out page p of form as the designer's view does, makes item a line
    // (a group) with one copy of it below, and saves the form as file.
    void SaveWithTwoLines(CFormsDoc& form, int p, const std::string& item, const std::string& file)
    {
        ASSERT_TRUE(pagekit::SyntheticPage::Render(form, p, 100));
        form.SelectItem(form.FindItem(item), TRUE);
        ASSERT_TRUE(form.GroupSelected());
        ASSERT_TRUE(form.DuplicateGroup(nullptr, 1, TRUE));
        ASSERT_EQ(form.m_groups.size(), 2u);
        form.DeselectAll();
        SaveForm(form, file);
    }

    void SavePageFile(CFormsDoc& form, const std::string& digits, const fs::path& file, int type, std::uint32_t seed)
    {
        Filling filling;
        filling.digits = digits;
        auto page = FilledPage(form, 1, 300, filling, seed);
        ASSERT_TRUE(page);
        fs::create_directories(file.parent_path());
        std::string error;
        ASSERT_TRUE(pagekit::SavePage(*page, file, type, &error)) << error;
    }

    std::vector<std::string> Reports()
    {
        std::vector<std::string> texts;
        std::error_code ec;
        for (fs::directory_iterator it(Home("Reports"), ec), end; !ec && it != end; it.increment(ec)) {
            std::ifstream in(it->path());
            texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            EXPECT_EQ(it->path().filename().string().rfind("BatchScanDateTime_", 0), 0u);
        }
        return texts;
    }

    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

} // namespace

TEST_F(BatchProcessRun, StoresEveryPageOfNestedFoldersWithoutADisplay)
{
    auto alpha = SaveRoadForm("0042", 1, "Alpha");
    auto beta = SaveRoadForm("0107", 2, "Beta");
    const fs::path in = m_tmp / "in";
    SavePageFile(*alpha, "11111", in / "a" / "P1.TIF", RASTER_FORMAT_TIF, 1);
    SavePageFile(*alpha, "22222", in / "a" / "deep" / "er" / "p2.Png", RASTER_FORMAT_PNG, 2);
    // Both pages of a copy of the two-page form in one file: one record.
    {
        std::vector<std::unique_ptr<CRasterImage>> images;
        std::vector<CRasterImage*> pages;
        for (int p = 1; p <= 2; ++p) {
            Filling filling;
            filling.digits = p == 1 ? "33333" : "44444";
            images.push_back(FilledPage(*beta, p, 300, filling, static_cast<std::uint32_t>(10 + p)));
            ASSERT_TRUE(images.back());
            pages.push_back(images.back().get());
        }
        fs::create_directories(in / "b");
        std::string error;
        ASSERT_TRUE(pagekit::SavePages(pages, in / "b" / "copy.TiFf", &error)) << error;
    }
    std::ofstream(in / "b" / "notes.txt") << "not a page";
    fs::create_directory_symlink(in, in / "a" / "deep" / "loop"); // a loop of links ends
    WriteSettingInt(Setting::GenScanReport, 1);

    const ShellRun run = Program("-batchprocess -filelist " + Quote(in));
    EXPECT_EQ(run.status, 0) << run.out;

    EXPECT_EQ(Rows("Alpha", "RecordNumber, Digits"), (std::vector<std::string>{"1|11111", "2|22222"}));
    EXPECT_EQ(Rows("Beta", "RecordNumber, Digits1, Digits2"), std::vector<std::string>{"1|33333|44444"});
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("Ordavo form scanning report"), std::string::npos);
    EXPECT_EQ(Count(reports[0], "<caption>"), 3) << reports[0];
    EXPECT_NE(reports[0].find("copy.TiFf"), std::string::npos);
}

TEST_F(BatchProcessRun, APageOfNoKnownFormFailsTheRunAndTheOthersAreStored)
{
    auto alpha = SaveRoadForm("0042", 1, "Alpha");
    auto stranger = pagekit::MakeRoadForm("0555"); // not in the form folder
    const fs::path in = m_tmp / "in";
    SavePageFile(*alpha, "11111", in / "1.tif", RASTER_FORMAT_TIF, 1);
    SavePageFile(*stranger, "22222", in / "2.tif", RASTER_FORMAT_TIF, 2);
    SavePageFile(*alpha, "33333", in / "3.tif", RASTER_FORMAT_TIF, 3);

    // A wildcard entry, a missing file and the folder again, in list order.
    const ShellRun run = Program("-batchprocess -filelist " + Quote(in / "*.TIF") + " -dirlist " +
                            Quote(m_tmp / "missing.tif"));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("2.tif"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Unable to find files " + (m_tmp / "missing.tif").string()), std::string::npos) << run.out;
    EXPECT_EQ(Rows("Alpha", "Digits"), (std::vector<std::string>{"11111", "33333"}));
    EXPECT_TRUE(Reports().empty()); // GenScanReport 0: no report, no report folder
    EXPECT_FALSE(fs::exists(Home("Reports")));
}

// A page of a file that cannot be read is said and fails the run; the pages
// after it are read and stored all the same.
TEST_F(BatchProcessRun, AnUnreadablePageOfAFileIsSaidAndThePagesAfterItAreStored)
{
    auto alpha = SaveRoadForm("0042", 1, "Alpha");
    const fs::path in = m_tmp / "in";
    SavePageFile(*alpha, "11111", m_tmp / "p1.tif", RASTER_FORMAT_TIF, 1);
    SavePageFile(*alpha, "33333", m_tmp / "p3.tif", RASTER_FORMAT_TIF, 3);
    // The middle page: RGB at one bit a sample, which libtiff's colour reader refuses.
    {
        TIFF* t = TIFFOpen((m_tmp / "bad.tif").c_str(), "w");
        ASSERT_TRUE(t);
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8u);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 8u);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        std::vector<unsigned char> row(static_cast<std::size_t>(TIFFScanlineSize(t)), 0xFF);
        for (uint32_t y = 0; y < 8; ++y)
            ASSERT_GE(TIFFWriteScanline(t, row.data(), y, 0), 0);
        TIFFClose(t);
    }
    fs::create_directories(in);
    const fs::path three = in / "three.tif";
    const ShellRun join = Shell("tiffcp " + Quote(m_tmp / "p1.tif") + " " + Quote(m_tmp / "bad.tif") + " " +
                                Quote(m_tmp / "p3.tif") + " " + Quote(three));
    ASSERT_EQ(join.status, 0) << join.out;

    const ShellRun run = Program("-batchprocess -filelist " + Quote(in));
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("Unable to read the page image " + three.string() + " page 2."), std::string::npos)
        << run.out;
    EXPECT_EQ(Rows("Alpha", "Digits"), (std::vector<std::string>{"11111", "33333"}));
}

TEST_F(BatchProcessRun, APasswordComesFromTheEnvironmentAndIsNeverAskedFor)
{
    auto form = pagekit::MakeRoadForm("0042");
    form->m_formTitle = "Locked";
    form->m_databaseName = "Locked";
    form->m_password = "s3cret";
    SaveForm(*form, "Locked.crf");
    SavePageFile(*form, "11111", m_tmp / "in" / "1.tif", RASTER_FORMAT_TIF, 1);

    const ShellRun without = Program("-batchprocess -filelist " + Quote(m_tmp / "in"));
    EXPECT_EQ(without.status, 1) << without.out;
    EXPECT_EQ(without.out.find("s3cret"), std::string::npos);

    const ShellRun with = Program("-batchprocess -filelist " + Quote(m_tmp / "in"), "ORDAVO_DB_PASSWORD=s3cret");
    EXPECT_EQ(with.status, 0) << with.out;
    EXPECT_EQ(with.out.find("s3cret"), std::string::npos);
    // Encrypted: the plain sqlite3 tool cannot read it.
    EXPECT_NE(Shell("sqlite3 " + Quote(Home("Databases") / "Locked.mdb") + " 'SELECT * FROM FormDataTable'").status, 0);
}

// One password serves a whole run: the pages of a form without a password
// are stored beside those of the locked form, and a password that fits no
// locked form is said to be wrong.
TEST_F(BatchProcessRun, OnePasswordForTheRunStoresTheFormsWithoutAPasswordToo)
{
    auto open = SaveRoadForm("0042", 1, "Open");
    auto locked = pagekit::MakeRoadForm("0107");
    locked->m_formTitle = locked->m_databaseName = "Locked";
    locked->m_password = "S3cret pw";
    SaveForm(*locked, "Locked.crf");
    const fs::path in = m_tmp / "in";
    SavePageFile(*open, "11111", in / "1.tif", RASTER_FORMAT_TIF, 1);
    SavePageFile(*locked, "22222", in / "2.tif", RASTER_FORMAT_TIF, 2);
    auto lockedRows = [this] {
        db::Database d;
        d.Open(Home("Databases") / "Locked.mdb", "S3cret pw");
        auto rs = d.OpenRecordset("FormDataTable");
        int n = 0;
        for (; !rs->IsEOF(); rs->MoveNext())
            ++n;
        return n;
    };

    const ShellRun run = Program("-batchprocess -filelist " + Quote(in) + " -dbpassword 'S3cret pw'");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Rows("Open", "Digits"), std::vector<std::string>{"11111"});
    EXPECT_EQ(lockedRows(), 1);

    const ShellRun wrong = Program("-batchprocess -filelist " + Quote(in), "ORDAVO_DB_PASSWORD='s3cret pw'");
    EXPECT_EQ(wrong.status, 1) << wrong.out;
    EXPECT_NE(wrong.out.find("The password given does not match the database of this form."), std::string::npos)
        << wrong.out;
    EXPECT_EQ(wrong.out.find("none was given"), std::string::npos) << wrong.out;
    EXPECT_EQ(wrong.out.find("s3cret"), std::string::npos) << wrong.out;
    EXPECT_EQ(Rows("Open", "Digits"), (std::vector<std::string>{"11111", "11111"}));
    EXPECT_EQ(lockedRows(), 1);
}

TEST(BatchFileList, EntriesAreCutAtSemicolonsAndCommas)
{
    const struct {
        const char* list;
        std::vector<std::string> entries;
    } cases[] = {
        {"a.tif;b.tif;D:/Scans", {"a.tif", "b.tif", "D:/Scans"}},
        {"a.tif;;b.tif", {"a.tif", "", "b.tif"}},
        {"a.tif;", {"a.tif"}},
        {"a.tif,b.tif", {"a.tif", "b.tif"}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BatchEntries(c.list), c.entries) << c.list;
}

TEST(BatchFileSearch, WildcardsMatchLetterCaseAsideAndLinkedFoldersAreMarked)
{
    TempFolder tmp;
    for (const char* name : {"PAGE1.TIF", "page2.tif", "page3.png", "notes.txt", "README"})
        std::ofstream(tmp / name) << "x";
    fs::create_directory(tmp / "sub.tif");
    fs::create_directory_symlink(tmp / "sub.tif", tmp / "link.tif");

    auto names = [](const std::vector<FileMatch>& matches) {
        std::vector<std::string> out;
        for (const FileMatch& m : matches)
            out.push_back(m.path.filename().string() + (m.folder ? "/" : "") + (m.linkedFolder ? "@" : ""));
        return out;
    };
    EXPECT_EQ(names(FindFileMatches((tmp / "*.tif").string())),
              (std::vector<std::string>{"PAGE1.TIF", "link.tif@", "page2.tif", "sub.tif/"}));
    EXPECT_EQ(names(FindFileMatches((tmp / "page?.*").string())),
              (std::vector<std::string>{"PAGE1.TIF", "page2.tif", "page3.png"}));
    EXPECT_EQ(names(FindFileMatches((tmp / "*.*").string())).size(), 7u);
    EXPECT_EQ(names(FindFileMatches((tmp / "README.*").string())), std::vector<std::string>{"README"});
    // Named as the entry itself, a link to a folder is that folder.
    EXPECT_EQ(names(FindFileMatches((tmp / "link.tif").string())), std::vector<std::string>{"link.tif/"});
    EXPECT_TRUE(FindFileMatches((tmp / "*.jpg").string()).empty());
    EXPECT_TRUE(FindFileMatches("").empty());
}

TEST(BatchFileSearch, AQuestionMarkIsOneCharacterOfTheName)
{
    const struct {
        const char* pattern;
        const char* name; // UTF-8, as the file system spells it
        bool matches;
    } cases[] = {
        {"?.tif", "\xC3\xA9.tif", true}, // é: two bytes, one character
        {"?.tif", "ab.tif", false},
        {"??.tif", "\xC3\xA9.tif", false},
        {"?\xC3\xB3" "d?.tif", "\xC5\x81\xC3\xB3" "d\xC5\xBA.tif", true}, // ?ód? and Łódź
        {"\xC3\x89T\xC3\x89.*", "\xC3\xA9t\xC3\xA9.png", true},     // ÉTÉ.* and été.png
        {"*\xC3\xA9.tif", "a\xC3\x89.TIF", true},
        {"?.tif", "\xFF.tif", true}, // a byte that is no UTF-8
    };
    for (const auto& c : cases)
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// A file name the program's code page cannot spell names that file alone,
// and the scan report's Open Image link gives its path back.
TEST_F(BatchProcessRun, AFileNameOutsideTheCodePageNamesThatFileAlone)
{
    auto alpha = SaveRoadForm("0042", 1, "Alpha");
    const fs::path in = m_tmp / "in";
    const fs::path lodz = in / "\xC5\x81\xC3\xB3" "d\xC5\xBA.tif"; // Łódź.tif
    SavePageFile(*alpha, "11111", in / "X\xC3\xB3" "dy.tif", RASTER_FORMAT_TIF, 1);
    WriteSettingInt(Setting::GenScanReport, 1);

    const ShellRun missing = Program("-batchprocess -filelist " + Quote(lodz));
    EXPECT_EQ(missing.status, 1) << missing.out;
    EXPECT_NE(missing.out.find("Unable to find files "), std::string::npos) << missing.out;
    EXPECT_FALSE(fs::exists(Home("Databases") / "Alpha.mdb")) << missing.out;

    SavePageFile(*alpha, "22222", lodz, RASTER_FORMAT_TIF, 2);
    fs::remove_all(Home("Reports"));
    const ShellRun run = Program("-batchprocess -filelist " + Quote(lodz));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Rows("Alpha", "Digits"), std::vector<std::string>{"22222"});
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string prefix = "ordcommand:Open Image,";
    const std::size_t link = reports[0].find(prefix);
    ASSERT_NE(link, std::string::npos) << reports[0];
    const std::size_t start = link + prefix.size();
    EXPECT_EQ(PercentDecodeLinkPath(std::string_view(reports[0]).substr(start, reports[0].find('"', start) - start)),
              lodz);
    // Shown as the name it is: Ł and ź as character references, ó as itself.
    EXPECT_NE(reports[0].find(">" + (in / "&#321;\xC3\xB3" "d&#378;.tif").string() + "</a>"), std::string::npos)
        << reports[0];
}

// Entries relative to the folder the program runs in: the report names each
// page by its full path, which its Open Image link can open.
TEST_F(BatchProcessRun, RelativeEntriesListTheirPagesByFullPaths)
{
    auto alpha = SaveRoadForm("0042", 1, "Alpha");
    SavePageFile(*alpha, "11111", m_tmp / "pages" / "p1.tif", RASTER_FORMAT_TIF, 1);
    SavePageFile(*alpha, "22222", m_tmp / "more" / "p2.tif", RASTER_FORMAT_TIF, 2);
    WriteSettingInt(Setting::GenScanReport, 1);

    const ShellRun run = Program("-batchprocess -filelist pages -dirlist ./more/*.tif", {}, m_tmp.Path());
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string prefix = "ordcommand:Open Image,";
    std::vector<std::string> pages;
    for (std::size_t at = reports[0].find(prefix); at != std::string::npos; at = reports[0].find(prefix, at + 1)) {
        const std::size_t start = at + prefix.size();
        pages.push_back(reports[0].substr(start, reports[0].find('"', start) - start));
    }
    EXPECT_EQ(pages,
              (std::vector<std::string>{(m_tmp / "pages" / "p1.tif").string(), (m_tmp / "more" / "p2.tif").string()}))
        << reports[0];
}

// A file named to open beside the job is opened first, as with a display:
// one that cannot be opened ends the run with that start's message before
// the job runs; one that can be opened lets the job run.
TEST_F(BatchProcessRun, AFileToOpenThatCannotBeOpenedEndsTheRunBeforeTheJob)
{
    auto alpha = SaveRoadForm("0042", 1, "Alpha");
    SavePageFile(*alpha, "11111", m_tmp / "in" / "1.tif", RASTER_FORMAT_TIF, 1);
    std::ofstream(m_tmp / "damaged.crf") << "not a form";
    const fs::path missing = m_tmp / "nonexist.crf";
    const struct {
        fs::path file;
        std::string message;
    } cases[] = {
        {missing, "Unable to open the form \"" + missing.string() + "\": cannot open " + missing.string()},
        {m_tmp / "damaged.crf", "Unable to open the form \"" + (m_tmp / "damaged.crf").string() + "\": "},
        {m_tmp / "nonexist.tif", "Can't open the image file"},
    };
    for (const auto& c : cases) {
        const ShellRun run = Program("-batchprocess -filelist " + Quote(m_tmp / "in" / "1.tif") + " " + Quote(c.file));
        EXPECT_EQ(run.status, 1) << c.file << "\n" << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.file << "\n" << run.out;
        EXPECT_FALSE(fs::exists(Home("Databases") / "Alpha.mdb")) << c.file << ": the job ran";
    }
    const ShellRun run =
        Program("-batchprocess -filelist " + Quote(m_tmp / "in" / "1.tif") + " Alpha.crf", {}, Home("Forms"));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Rows("Alpha", "Digits"), std::vector<std::string>{"11111"});
}

// A folder that cannot be searched is said, fails the run, and the search
// goes on with the rest.
TEST_F(BatchProcessRun, AFolderThatCannotBeReadFailsTheRunAndTheOthersAreStored)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    auto alpha = SaveRoadForm("0042", 1, "Alpha");
    const fs::path in = m_tmp / "in";
    SavePageFile(*alpha, "11111", in / "1.tif", RASTER_FORMAT_TIF, 1);
    SavePageFile(*alpha, "22222", in / "locked" / "2.tif", RASTER_FORMAT_TIF, 2);
    SavePageFile(*alpha, "33333", in / "z" / "3.tif", RASTER_FORMAT_TIF, 3);
    fs::permissions(in / "locked", fs::perms::none);

    const std::string message = "Unable to find files " + (in / "locked" / "*.*").string();
    const ShellRun run = Program("-batchprocess -filelist " + Quote(in));
    const ShellRun alone = Program("-batchprocess -filelist " + Quote(in / "locked"));
    fs::permissions(in / "locked", fs::perms::owner_all);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(message), std::string::npos) << run.out;
    EXPECT_EQ(Rows("Alpha", "Digits"), (std::vector<std::string>{"11111", "33333"}));
    EXPECT_EQ(alone.status, 1) << alone.out;
    EXPECT_NE(alone.out.find(message), std::string::npos) << alone.out;
}

// The whole road of a paper form: a record printed onto its form by the
// program, the sheet scanned back (the PDF rasterised as a scanner would give
// it) and the page read by -batchprocess, and by -batchscan from SANE's pnm
// scanner, into new records of the same values. The phone number's hyphen
// is read by the trainable classifiers, which every run reads pages with.
TEST_F(BatchProcessRun, ARecordPrintedOntoItsFormAndScannedBackReadsTheSame)
{
    auto alpha = pagekit::MakeRoadForm("0042");
    alpha->m_formTitle = alpha->m_databaseName = "Alpha";
    pagekit::AddPhoneField(*alpha, 8, 7); // the hand-print engine and both classifiers
    SaveForm(*alpha, "Alpha.crf");
    // The classifiers' sets that a phone number's cells are read with.
    for (const char* set : {"Secondary/Digits.icr", "Secondary/Number Punctuation.icr", "Tertiary/Digits.icd",
                            "Tertiary/Number Punctuation.icd"}) {
        fs::create_directories((Home("charSets") / set).parent_path());
        fs::copy_file(fs::path(ORDAVO_SOURCE_DIR) / "data" / "charSets" / set, Home("charSets") / set);
    }
    {
        CFormDatabase fdb(*alpha);
        ASSERT_TRUE(fdb.CreateUserDatabase());
    }
    ASSERT_EQ(Shell("sqlite3 " + Quote(Home("Databases") / "Alpha.mdb") +
                    " \"INSERT INTO FormDataTable (RecordNumber, Digits, Name, Answer, Phone)"
                    " VALUES (1, 40213, 'ZENITH', 'No', '555-1234')\"")
                  .status,
              0);
    const fs::path pdf = m_tmp / "printed.pdf";
    const ShellRun print = Program("-printrecords Alpha -records 1", "ORDAVO_PRINT_TO_FILE=" + Quote(pdf));
    ASSERT_EQ(print.status, 0) << print.out;

    const struct {
        const char* scan; // pdftoppm's options: resolution, colours, file type
        const char* file;
    } scans[] = {{"-r 300 -mono -png", "in/mono300"}, {"-r 200 -gray -png", "in/grey200"}, {"-r 300 -mono", "sheet"}};
    fs::create_directories(m_tmp / "in");
    for (const auto& s : scans) {
        const ShellRun raster =
            Shell(std::string("pdftoppm -singlefile ") + s.scan + " " + Quote(pdf) + " " + Quote(m_tmp / s.file));
        ASSERT_EQ(raster.status, 0) << raster.out;
    }
    const ShellRun run = Program("-batchprocess -filelist " + Quote(m_tmp / "in"));
    EXPECT_EQ(run.status, 0) << run.out;

    SaneConfig sane;
    WriteSettingText(Setting::Source, "pnm:0");
    WriteSettingText(Setting::ScannerOptions, "filename=" + (m_tmp / "sheet.pbm").string());
    const ShellRun scan = Program("-batchscan", "ASAN_OPTIONS=detect_leaks=0 SANE_CONFIG_DIR=" +
                                                    Quote(SaneConfig::ConfigFolder()));
    EXPECT_EQ(scan.status, 0) << scan.out;

    const std::string read = "40213|ZENITH|No|555-1234|";
    EXPECT_EQ(Rows("Alpha", "RecordNumber, Digits, Name, Answer, Phone, Code_Code"),
              (std::vector<std::string>{"1|" + read, "2|" + read, "3|" + read, "4|" + read}));
}

// An order form of two pages: lines of Digits1 and a Name on page 1, one
// field on page 2. Each written line of a copy is a row holding the values of
// both pages, in the table and in the scan report; a copy with no line
// written still keeps its values.
TEST_F(BatchProcessRun, EveryLineOfATwoPageOrderFormIsStoredWithTheValuesOfBothPages)
{
    auto form = pagekit::MakeRoadForm("0042", 2);
    form->m_formTitle = form->m_databaseName = "Order";
    auto* name = dynamic_cast<CTextBox*>(form->FindItem("Name"));
    ASSERT_TRUE(name);
    // Room for a second line: the name moves down where the answer boxes were.
    form->DeleteItemOrGroup(nullptr, form->FindItem("Answer"));
    name->m_y += 0.9;
    name->m_recalc = TRUE;
    ASSERT_NO_FATAL_FAILURE(SaveWithTwoLines(*form, 1, "Digits1", "Order.crf"));
    {
        CFormDatabase fdb(*form);
        ASSERT_TRUE(fdb.CreateUserDatabase());
    }
    // One copy: the digits on each line of page 1 ("" leaves the line blank),
    // the name, the digits of page 2.
    auto copy = [&](const std::array<std::string, 2>& lines, const std::string& page2, const fs::path& file) {
        std::vector<std::unique_ptr<CRasterImage>> scans;
        for (int p = 1; p <= 2; ++p) {
            auto printed = pagekit::SyntheticPage::Render(*form, p, 300, roadtest::kPrintedInk);
            ASSERT_TRUE(printed);
            auto write = [&](const CFormItem* item, const std::string& text) {
                const auto* box = dynamic_cast<const CTextBox*>(item);
                ASSERT_TRUE(box);
                for (std::size_t i = 0; i < text.size(); ++i)
                    printed->WriteCharacter(*box, static_cast<int>(i),
                                            std::isdigit(static_cast<unsigned char>(text[i]))
                                                ? pagekit::GlyphImage::Digit(text[i] - '0')
                                                : pagekit::GlyphImage::Letter(text[i]));
            };
            if (p == 1) {
                for (std::size_t g = 0; g < lines.size(); ++g)
                    write(form->m_groups[g]->m_members.front(), lines[g]);
                write(name, "ZENITH");
            } else {
                write(form->FindItem("Digits2"), page2);
            }
            scans.push_back(printed->Scan({}));
        }
        std::string error;
        ASSERT_TRUE(pagekit::SavePages({scans[0].get(), scans[1].get()}, file, &error)) << error;
    };
    fs::create_directories(m_tmp / "in");
    copy({"11111", ""}, "22222", m_tmp / "in" / "1.tif");
    copy({"40213", "12340"}, "33333", m_tmp / "in" / "2.tif");
    copy({"", ""}, "44444", m_tmp / "in" / "3.tif");
    WriteSettingInt(Setting::GenScanReport, 1);

    const ShellRun run = Program("-batchprocess -filelist " + Quote(m_tmp / "in"));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("Problem"), std::string::npos) << run.out;
    EXPECT_EQ(Rows("Order", "RecordNumber, Digits1, Name, Digits2"),
              (std::vector<std::string>{"1|11111|ZENITH|22222", "2|40213|ZENITH|33333", "3|12340|ZENITH|33333",
                                        "4||ZENITH|44444"}));
    // The scan report shows each row stored, with its own line's value.
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    const std::string& report = reports[0];
    EXPECT_EQ(Count(report, "ordcommand:Find Record,Order.crf,RecordNumber,"), 4) << report;
    const std::size_t row2 = report.find("RecordNumber,2\""), row3 = report.find("RecordNumber,3\"");
    ASSERT_NE(row3, std::string::npos) << report;
    ASSERT_LT(row2, row3);
    EXPECT_LT(report.find("<td>40213</td>", row2), row3);
    EXPECT_NE(report.find("<td>12340</td>", row3), std::string::npos);
}

// A two-page form whose lines (groups) are on page 2, its Name on page 1. A
// copy in one file gives a row per written line, each with the values of
// page 1. A front and a back in files of their own are copies of their own:
// the front keeps its values in a row although no line of it was written,
// and a blank back, on which nothing at all was read, stores no row.
TEST_F(BatchProcessRun, AGroupedFormStoresEachLineWithPageOneAndNoRowForABlankPageOnItsOwn)
{
    auto form = pagekit::MakeRoadForm("0042", 2);
    form->m_formTitle = form->m_databaseName = "Lines";
    ASSERT_NO_FATAL_FAILURE(SaveWithTwoLines(*form, 2, "Digits2", "Lines.crf"));
    const auto* line = dynamic_cast<const CTextBox*>(form->m_groups[0]->m_members.front());
    ASSERT_TRUE(line);
    // Page 1 with its digits; page 2 with the digits on its first line ("":
    // blank).
    auto front = [&](const std::string& digits) {
        Filling filling;
        filling.digits = digits;
        return FilledPage(*form, 1, 300, filling);
    };
    auto back = [&](const std::string& digits) {
        auto printed = pagekit::SyntheticPage::Render(*form, 2, 300, roadtest::kPrintedInk);
        if (!printed)
            return std::unique_ptr<CRasterImage>();
        for (std::size_t i = 0; i < digits.size(); ++i)
            printed->WriteCharacter(*line, static_cast<int>(i), pagekit::GlyphImage::Digit(digits[i] - '0'));
        return printed->Scan({});
    };
    const fs::path in = m_tmp / "in";
    fs::create_directories(in);
    std::string error;
    const auto copy1 = front("11111"), copy2 = back("22222"), alone1 = front("44444"), alone2 = back("");
    ASSERT_TRUE(copy1 && copy2 && alone1 && alone2);
    ASSERT_TRUE(pagekit::SavePages({copy1.get(), copy2.get()}, in / "copy.tif", &error)) << error;
    ASSERT_TRUE(pagekit::SavePage(*alone1, in / "front.tif", RASTER_FORMAT_TIF, &error)) << error;
    ASSERT_TRUE(pagekit::SavePage(*alone2, in / "back.tif", RASTER_FORMAT_TIF, &error)) << error;
    WriteSettingInt(Setting::GenScanReport, 1);

    const ShellRun run = Program("-batchprocess -filelist " +
                                 Quote((in / "copy.tif").string() + ";" + (in / "front.tif").string() + ";" +
                                       (in / "back.tif").string()));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("Problem"), std::string::npos) << run.out;
    EXPECT_EQ(Rows("Lines", "RecordNumber, Digits1, Name, Answer, Digits2"),
              (std::vector<std::string>{"1|11111|ZENITH|No|22222", "2|44444|ZENITH|No|"}));
    // The blank back is in the report, with no row stored for it.
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Count(reports[0], "<caption>"), 3) << reports[0];
    EXPECT_EQ(Count(reports[0], "ordcommand:Find Record,Lines.crf,RecordNumber,"), 2) << reports[0];
    EXPECT_EQ(Count(reports[0], "Not Saved Yet"), 0) << reports[0];
}

// Two copies of a three-page form fed as a feeder gives them, fronts first
// and backs after, in one file: each copy gets its own pages, one record per
// paper copy. A page of another form finishes the copies before it, so a
// later page of the form starts a copy of its own.
TEST_F(BatchProcessRun, CopiesFedFrontsFirstAndBacksAfterAreStoredOneRecordEach)
{
    auto tri = SaveRoadForm("0042", 3, "Tri");
    auto alpha = SaveRoadForm("0107", 1, "Alpha");
    const auto page = &BatchProcessRun::DigitsPage;
    auto save = [](const std::vector<std::unique_ptr<CRasterImage>>& images, const fs::path& file) {
        std::vector<CRasterImage*> pages;
        for (const auto& image : images) {
            ASSERT_TRUE(image);
            pages.push_back(image.get());
        }
        std::string error;
        ASSERT_TRUE(pagekit::SavePages(pages, file, &error)) << error;
    };
    const fs::path in = m_tmp / "in";
    fs::create_directories(in);
    std::vector<std::unique_ptr<CRasterImage>> fed;
    for (const auto& [p, digits] : std::vector<std::pair<int, std::string>>{
             {1, "11111"}, {1, "21212"}, {2, "12121"}, {2, "22222"}, {3, "13131"}, {3, "23232"}})
        fed.push_back(page(*tri, p, digits));
    save(fed, in / "fed.tif");
    std::vector<std::unique_ptr<CRasterImage>> broken;
    broken.push_back(page(*tri, 1, "31313"));
    broken.push_back(page(*alpha, 1, "55555"));
    broken.push_back(page(*tri, 2, "32323"));
    save(broken, in / "broken.tif");
    WriteSettingInt(Setting::GenScanReport, 1);

    const ShellRun run =
        Program("-batchprocess -filelist " + Quote((in / "fed.tif").string() + ";" + (in / "broken.tif").string()));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(Rows("Tri", "RecordNumber, Digits1, Name, Digits2, Digits3"),
              (std::vector<std::string>{"1|11111|ZENITH|12121|13131", "2|21212|ZENITH|22222|23232",
                                        "3|31313|ZENITH||", "4|||32323|"}));
    EXPECT_EQ(Rows("Alpha", "RecordNumber, Digits"), std::vector<std::string>{"1|55555"});
    // The report lists each copy with its record, in the order they were
    // finished.
    const std::vector<std::string> reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(Count(reports[0], "<caption>"), 5) << reports[0];
    const std::size_t first = reports[0].find("Tri.crf,RecordNumber,1\""),
                      second = reports[0].find("Tri.crf,RecordNumber,2\"");
    ASSERT_NE(second, std::string::npos) << reports[0];
    EXPECT_LT(first, second);
}

// Under a low limit of open files (64): a long file of copies in paper order
// is stored copy by copy, and a stack fed fronts first with more copies than
// may wait at once stores the oldest early and says so once.
TEST_F(BatchProcessRun, ManyCopiesInOneFileStayWithinTheOpenFileLimit)
{
    auto tri = SaveRoadForm("0042", 3, "Tri");
    auto duo = SaveRoadForm("0107", 2, "Duo");
    auto page = [](const CFormsDoc& form, int p, const std::string& digits) {
        auto image = DigitsPage(form, p, digits);
        EXPECT_TRUE(image);
        return image;
    };
    const fs::path in = m_tmp / "in";
    fs::create_directories(in);
    std::string error;

    // Two paper copies taking turns, 70 copies in all.
    std::vector<std::unique_ptr<CRasterImage>> made;
    for (const char* digits : {"11111", "12121", "13131", "21212", "22222", "23232"})
        made.push_back(page(*tri, static_cast<int>(digits[1] - '0'), digits));
    std::vector<CRasterImage*> ordered;
    for (int copy = 0; copy < 70; ++copy)
        for (int p = 0; p < 3; ++p)
            ordered.push_back(made[static_cast<std::size_t>((copy % 2) * 3 + p)].get());
    ASSERT_TRUE(pagekit::SavePages(ordered, in / "ordered.tif", &error)) << error;

    // Fronts first, then backs, two copies more than may wait at once.
    const int stack = static_cast<int>(CFormCopies::kMaxOpenCopies) + 2;
    made.push_back(page(*duo, 1, "55555"));
    made.push_back(page(*duo, 2, "22222"));
    std::vector<CRasterImage*> frontsFirst(static_cast<std::size_t>(stack), made[made.size() - 2].get());
    frontsFirst.insert(frontsFirst.end(), static_cast<std::size_t>(stack), made.back().get());
    ASSERT_TRUE(pagekit::SavePages(frontsFirst, in / "frontsfirst.tif", &error)) << error;

    const ShellRun run = Shell("ulimit -n 64 && timeout 300 env -u DISPLAY -u WAYLAND_DISPLAY ORDAVO_PROFILE=" +
                               Quote(m_tmp / "profile.conf") + " '" ORDAVO_BINARY "' -batchprocess -filelist " +
                               Quote((in / "ordered.tif").string() + ";" + (in / "frontsfirst.tif").string()));
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(run.out.find("Unable to read"), std::string::npos) << run.out;

    std::vector<std::string> expected;
    for (int copy = 0; copy < 70; ++copy)
        expected.push_back(copy % 2 == 0 ? "11111|12121|13131" : "21212|22222|23232");
    EXPECT_EQ(Rows("Tri", "Digits1, Digits2, Digits3"), expected);
    // The two oldest fronts are stored alone, the other fronts each with a
    // back, and the two backs left over alone: every page is kept.
    const std::vector<std::string> duoRows = Rows("Duo", "Digits1, Digits2");
    EXPECT_EQ(std::count(duoRows.begin(), duoRows.end(), "55555|"), 2);
    EXPECT_EQ(std::count(duoRows.begin(), duoRows.end(), "55555|22222"), stack - 2)
        << ::testing::PrintToString(duoRows);
    EXPECT_EQ(std::count(duoRows.begin(), duoRows.end(), "|22222"), 2);
    EXPECT_EQ(Count(run.out, "too many copies"), 1) << run.out;
    EXPECT_NE(run.out.find("Duo"), std::string::npos) << run.out;
}

/*
 * Unit tests of the command-line parsing. ParseCommandOptions turns the argument list into
 * CommandOptions flags and values, ParseCopies converts the copies text, and ParseShellCommand
 * turns the arguments the parser does not know into one shell command. Parse is a short alias for
 * the test bodies. The cases fix how option names match, how values are taken, what repeats do,
 * which options start a batch and when --help counts.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/commandline.h"

namespace {

using Args = std::vector<std::string>;

CommandOptions Parse(const Args& args)
{
    return ParseCommandOptions(args);
}

} // namespace

TEST(CommandLine, PrefixesAndCaseOfOptionNames)
{
    // Option names match in any case, with "-", "/" or nothing in front; values keep their case.
    const Args starts[] = {{"/BATCHPROCESS", "-FileList", "X:\\In"},
                           {"batchprocess", "/filelist", "X:\\In"},
                           {"-BatchProcess", "FILELIST", "X:\\In"}};
    for (const auto& args : starts) {
        const CommandOptions o = Parse(args);
        EXPECT_TRUE(o.batchProcess) << args[0];
        EXPECT_EQ(o.fileList, "X:\\In") << args[0];
        EXPECT_TRUE(o.IsBatchStart());
        EXPECT_TRUE(o.shellParams.empty());
    }
}

TEST(CommandLine, EveryValueOptionStoresItsValue)
{
    // Each value option is followed by its value, and no value is left over for the shell
    // parameters.
    const CommandOptions o = Parse({"-exportdata", "Survey Form", "-exportfile", "/tmp/Out.txt", "-importfile",
                                    "in.csv", "-usesugvalues", "Yes", "-dbpassword", "S3cret", "-fields",
                                    "Name,Age", "-records", "1-5", "-copies", "3"});
    EXPECT_TRUE(o.exportData);
    EXPECT_EQ(o.exportDataForm, "Survey Form");
    EXPECT_EQ(o.exportFile, "/tmp/Out.txt");
    EXPECT_EQ(o.importFile, "in.csv");
    EXPECT_EQ(o.suggestedValues, "Yes");
    EXPECT_EQ(o.dbPassword, "S3cret");
    EXPECT_EQ(o.fields, "Name,Age");
    EXPECT_EQ(o.records, "1-5");
    EXPECT_EQ(o.copies, 3);
    EXPECT_TRUE(o.shellParams.empty());
}

TEST(CommandLine, ValuesAreTakenVerbatimAndNeverParsedAsOptions)
{
    // A value that looks like an option is still consumed by the option before it, so "-5" becomes
    // the records text and "-scan" does not set scan.
    CommandOptions o = Parse({"-records", "-5"});
    EXPECT_EQ(o.records, "-5");
    o = Parse({"-fields", "-scan"});
    EXPECT_EQ(o.fields, "-scan");
    EXPECT_FALSE(o.scan);
    o = Parse({"-printrecords", "/batchscan"});
    EXPECT_EQ(o.printRecordsForm, "/batchscan");
    EXPECT_FALSE(o.batchScan);
}

TEST(CommandLine, OptionWithoutValueAtTheEnd)
{
    // The value options do nothing; the three job options still set their flag.
    CommandOptions o = Parse({"-copies"});
    // copies keeps its default of 1 when its value is missing.
    EXPECT_EQ(o.copies, 1);
    EXPECT_TRUE(o.shellParams.empty());
    o = Parse({"-dbpassword"});
    EXPECT_EQ(o.dbPassword, "");
    EXPECT_FALSE(o.IsBatchStart());

    // Each Job pairs an argument with a pointer to the flag it must set, so one loop checks all
    // three jobs through o.*j.flag.
    struct Job { const char* arg; bool CommandOptions::*flag; };
    const Job jobs[] = {{"-printrecords", &CommandOptions::printRecords},
                        {"/ExportData", &CommandOptions::exportData},
                        {"importdata", &CommandOptions::importData}};
    for (const auto& j : jobs) {
        o = Parse({j.arg});
        EXPECT_TRUE(o.*j.flag) << j.arg;
        // Joining the three form fields checks in one comparison that none of them got a value.
        EXPECT_EQ(o.printRecordsForm + o.exportDataForm + o.importDataForm, "") << j.arg;
        EXPECT_TRUE(o.IsBatchStart()) << j.arg;
    }
}

TEST(CommandLine, FileListAccumulatesOtherValuesKeepTheLast)
{
    // -dirlist adds to the same list as -filelist, and the values are joined with ";" in argument
    // order.
    CommandOptions o = Parse({"-filelist", "a.tif", "-dirlist", "c:\\scans", "-filelist", "b.png"});
    EXPECT_EQ(o.fileList, "a.tif;c:\\scans;b.png");
    // For the other value options a repeat overwrites the earlier value, so the last one is kept.
    o = Parse({"-records", "1", "-records", "7", "-importdata", "A", "-importdata", "B"});
    EXPECT_EQ(o.records, "7");
    EXPECT_EQ(o.importDataForm, "B");
    // Files keep the system's spelling, which the code page cannot always
    // hold; the other values become program text.
    o = Parse({"-filelist", "/in/\xC5\x81\xC3\xB3" "d\xC5\xBA.tif", "-exportdata", "Caf\xC3\xA9", "-exportfile",
               "/out/\xC5\x81\xC3\xB3" "d\xC5\xBA.txt", "-importfile", "\xC5\x81\xC3\xB3" "d\xC5\xBA.csv"});
    EXPECT_EQ(o.fileList, "/in/\xC5\x81\xC3\xB3" "d\xC5\xBA.tif");
    EXPECT_EQ(o.exportFile, "/out/\xC5\x81\xC3\xB3" "d\xC5\xBA.txt");
    EXPECT_EQ(o.importFile, "\xC5\x81\xC3\xB3" "d\xC5\xBA.csv");
    // The file values compare byte for byte with their arguments, while the expected form name is
    // a different byte sequence from its argument: the converted text.
    EXPECT_EQ(o.exportDataForm, "Caf\xE9");
}

// Each of the three jobs keeps the form named after its own option; the
// others stay empty.
TEST(CommandLine, EachJobKeepsItsOwnForm)
{
    // "/PrintRecords" shows that the job options also match with any prefix and in any case.
    CommandOptions o = Parse({"-importdata", "Flat", "-exportdata", "Plain", "/PrintRecords", "Third"});
    EXPECT_EQ(o.importDataForm, "Flat");
    EXPECT_EQ(o.exportDataForm, "Plain");
    EXPECT_EQ(o.printRecordsForm, "Third");
    // -importdata comes last without a value, so its form stays empty while exportdata keeps
    // "Plain".
    o = Parse({"-exportdata", "Plain", "-records", "1", "-importdata"});
    EXPECT_EQ(o.exportDataForm, "Plain");
    EXPECT_EQ(o.importDataForm, "");
    EXPECT_EQ(o.printRecordsForm, "");
}

TEST(CommandLine, BatchStartsAndScan)
{
    EXPECT_FALSE(Parse({}).IsBatchStart());
    const CommandOptions scan = Parse({"-scan"});
    EXPECT_TRUE(scan.scan);
    // Unlike -scan, -batchscan counts as a batch start.
    EXPECT_FALSE(scan.IsBatchStart()); // scan alone still shows the main window
    EXPECT_TRUE(Parse({"-BatchScan"}).IsBatchStart());
}

TEST(CommandLine, CopiesConversion)
{
    struct Case { const char* text; int copies; };
    // ParseCopies skips leading blanks, takes an optional sign, and stops at the first non-digit.
    // It gives 0 when no digit comes first and clamps to INT_MAX or INT_MIN on overflow. So "7x"
    // gives 7 and "x" gives 0.
    const Case cases[] = {
        {"3", 3}, {"  12", 12}, {"7x", 7}, {"x", 0}, {"", 0}, {"-2", -2}, {"+4", 4},
        {"99999999999999", INT_MAX}, {"-99999999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCopies(c.text), c.copies) << '"' << c.text << '"';
    // Through Parse, a non-numeric copies value gives 0 rather than the default of 1.
    EXPECT_EQ(Parse({"-copies", "x"}).copies, 0);
}

TEST(CommandLine, OtherArgumentsGoToTheStandardParser)
{
    const CommandOptions o = Parse({"-scan", "/p", "Forms/Survey.crf", "-Unknown"});
    // Each expected ShellParam holds the text without its leading "-" or "/", whether it came as a
    // flag, and a third value that is true only for the last argument.
    const std::vector<ShellParam> expected = {{"p", true, false}, {"Forms/Survey.crf", false, false},
                                              {"Unknown", true, true}};
    EXPECT_EQ(o.shellParams, expected);
    EXPECT_TRUE(o.scan);
}

TEST(CommandLine, AbsolutePathIsNotMistakenForAFlag)
{
    // "/" in front of a name we know is a flag; in front of anything else it is a path.
    CommandOptions o = Parse({"/home/me/Survey.crf"});
    // An unknown argument starting with "/" stays whole as a non-flag parameter, slash included.
    EXPECT_EQ(o.shellParams, (std::vector<ShellParam>{{"/home/me/Survey.crf", false, true}}));
    // "/PT" is a known name and becomes the flag "PT", while "-x" is unknown but is still a flag
    // because of its dash.
    o = Parse({"/scan", "/PT", "/srv/a.crf", "Laser", "-x"});
    EXPECT_TRUE(o.scan);
    EXPECT_EQ(o.shellParams, (std::vector<ShellParam>{{"PT", true, false}, {"/srv/a.crf", false, false},
                                                      {"Laser", false, false}, {"x", true, true}}));
}

TEST(CommandLine, ShellCommands)
{
    using K = ShellCommand::Kind;
    // Each case gives the arguments, then the expected command kind and its four texts.
    struct Case { std::vector<std::string> args; ShellCommand command; };
    const Case cases[] = {
        {{}, {K::FileNew, "", "", "", ""}},
        {{"-scan"}, {K::FileNew, "", "", "", ""}},
        {{"/home/me/Form 1.crf"}, {K::FileOpen, "/home/me/Form 1.crf", "", "", ""}},
        {{"/p", "page.TIFF"}, {K::FilePrint, "page.TIFF", "", "", ""}},
        {{"/pt", "a.crf", "Laser", "drv", "lp0"}, {K::FilePrintTo, "a.crf", "Laser", "drv", "lp0"}},
        {{"/p"}, {K::FileNew, "", "", "", ""}}, // print without a file does nothing
        // The file keeps the system's spelling; the printer's names become program text.
        {{"/home/\xC5\x81\xC3\xB3" "d\xC5\xBA.crf"}, {K::FileOpen, "/home/\xC5\x81\xC3\xB3" "d\xC5\xBA.crf", "", "", ""}},
        {{"/p", "\xC5\x81\xC3\xB3" "d\xC5\xBA.crf"}, {K::FilePrint, "\xC5\x81\xC3\xB3" "d\xC5\xBA.crf", "", "", ""}},
        {{"/pt", "\xC5\x81\xC3\xB3" "d\xC5\xBA.crf", "Caf\xC3\xA9", "drv", "lp0"},
         {K::FilePrintTo, "\xC5\x81\xC3\xB3" "d\xC5\xBA.crf", "Caf\xE9", "drv", "lp0"}},
    };
    for (const auto& c : cases) {
        const CommandOptions o = ParseCommandOptions(c.args);
        // The first argument labels a failing case; an empty argument list has none.
        EXPECT_EQ(ParseShellCommand(o.shellParams), c.command) << (c.args.empty() ? "" : c.args[0]);
    }
}

// --help alone prints the options and ends the run; beside anything else it
// is an argument like any unknown one, so a job named with it still runs.
TEST(CommandLine, HelpCountsOnlyAsTheOnlyArgument)
{
    // --help is recognised in any case.
    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"--HELP"}).help);

    const CommandOptions job = Parse({"-exportdata", "Staff", "-records", "1", "-exportfile", "out.txt", "--help"});
    EXPECT_FALSE(job.help);
    EXPECT_TRUE(job.exportData);
    EXPECT_EQ(job.exportDataForm, "Staff");
    EXPECT_EQ(job.exportFile, "out.txt");
    // Only one leading dash is removed, so "--help" reaches the shell parameters as the flag
    // "-help", marked as the last argument.
    EXPECT_EQ(job.shellParams, (std::vector<ShellParam>{{"-help", true, true}}));
    // That flag does not form a shell command, so the result is the default FileNew.
    EXPECT_EQ(ParseShellCommand(job.shellParams).kind, ShellCommand::Kind::FileNew);

    const CommandOptions first = Parse({"--help", "-scan"});
    // --help placed before other arguments does not count, and the -scan after it is still parsed.
    EXPECT_FALSE(first.help);
    EXPECT_TRUE(first.scan);

    const CommandOptions value = Parse({"-records", "--help"});
    // As the value of -records, "--help" is taken word for word.
    EXPECT_FALSE(value.help);
    EXPECT_EQ(value.records, "--help");
}

// The program's command line: the job options and their values, and what is
// left over for the standard handling (a file to open or print).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// An argument that is none of the options, passed on to the standard parser:
// its text after a leading "-" or "/" as the command line spells it (UTF-8,
// case kept), whether it had that prefix, and whether it was the last
// argument.
struct ShellParam {
    std::string text;
    bool flag = false;
    bool last = false;

    bool operator==(const ShellParam&) const = default;
};

struct CommandOptions {
    bool scan = false;
    bool batchScan = false;
    bool batchProcess = false;
    bool printRecords = false;
    bool exportData = false;
    bool importData = false;
    std::string printRecordsForm; // printrecords
    std::string exportDataForm;   // exportdata
    std::string importDataForm;   // importdata
    std::string dbPassword;    // dbpassword
    std::string records;       // records
    std::string fields;        // fields
    std::string exportFile;    // exportfile, as the file system spells it (UTF-8)
    std::string importFile;    // importfile, as the file system spells it (UTF-8)
    std::string fileList;      // filelist and dirlist, joined with ";", as the file system spells them (UTF-8)
    std::string suggestedValues; // usesugvalues
    int copies = 1;            // copies
    bool help = false;         // --help as the only argument: print the options and leave
    bool installDesktop = false; // --install-desktop: the desktop entry and file types, then leave
    std::vector<ShellParam> shellParams;

    // A batch start hides the main window, runs its job and ends the program.
    // scan alone is not one.
    bool IsBatchStart() const noexcept
    {
        return batchScan || batchProcess || printRecords || exportData || importData;
    }
};

// Parses the arguments that follow the program name, as the command line
// gives them (UTF-8). Option names match in any case, with or without a
// leading "-" or "/"; an argument starting with "/" that names no option nor
// standard flag is a path and is passed on whole. A value is the next
// argument, never parsed as an option; it becomes program text, except the
// file list and the export and import files, whose files and folders keep
// the file system's spelling, as do the standard arguments. An
// option that wants a value but stands last has no effect (the three job
// options still set their flag). The parser checks no value: each job
// reports its own.
CommandOptions ParseCommandOptions(const std::vector<std::string>& args);

// Decimal conversion of the copies value: leading blanks skipped, an optional
// sign, digits up to the first other character; no digits gives 0, and a
// number beyond the int range is held at its limit.
int ParseCopies(std::string_view text) noexcept;

// What the standard arguments ask of the start.
struct ShellCommand {
    enum class Kind { FileNew, FileOpen, FilePrint, FilePrintTo };
    Kind kind = Kind::FileNew;
    std::string fileName; // as the file system spells it (UTF-8)
    std::string printerName, driverName, portName; // FilePrintTo only, program text

    bool operator==(const ShellCommand&) const = default;
};

// The standard arguments as the shell's file-type commands write them:
// "file" opens it, /p "file" prints it, /pt "file" "printer" "driver" "port"
// prints it on that printer. Unknown flags are ignored.
ShellCommand ParseShellCommand(const std::vector<ShellParam>& params);

// The text printed by --help.
std::string CommandLineHelp();

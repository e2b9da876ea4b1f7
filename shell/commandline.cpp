/*
 * Splits the program's arguments into job options with their values, plus leftover standard
 * arguments, and then turns those leftovers into a new, open, print or print-to request.
 * ParseCommandOptions looks up each argument in kOptions through FindOption. It sets the job
 * flags, takes the following argument as the value, and collects every unmatched argument as a
 * ShellParam. ParseShellCommand later reads only those ShellParams. Matching ignores case because
 * Cp1252ToLower is applied to the argument, and every name in the table is already lower case.
 */
#include "shell/commandline.h"

#include <climits>

#include "platform/cp1252.h"

namespace {

// Tags read by the two switches in ParseCommandOptions; None appears in no table row.
enum class Opt {
    None, Scan, BatchScan, BatchProcess, PrintRecords, ExportData, ImportData, FileList, DirList,
    ExportFile, ImportFile, UseSugValues, DbPassword, Fields, Records, Copies
};

struct OptName {
    std::string_view name;
    Opt opt;
    // When set, the next argument is taken as this option's value; only the first three rows are
    // bare flags.
    bool takesValue;
};

constexpr OptName kOptions[] = {
    {"scan", Opt::Scan, false},
    {"batchscan", Opt::BatchScan, false},
    {"batchprocess", Opt::BatchProcess, false},
    {"printrecords", Opt::PrintRecords, true},
    {"exportdata", Opt::ExportData, true},
    {"importdata", Opt::ImportData, true},
    {"filelist", Opt::FileList, true},
    {"dirlist", Opt::DirList, true},
    {"exportfile", Opt::ExportFile, true},
    {"importfile", Opt::ImportFile, true},
    {"usesugvalues", Opt::UseSugValues, true},
    {"dbpassword", Opt::DbPassword, true},
    {"fields", Opt::Fields, true},
    {"records", Opt::Records, true},
    {"copies", Opt::Copies, true},
};

// Linear search that returns a pointer into kOptions, which lives for the whole program, or null.
// Example: "PrintRecords" lowers to "printrecords" and matches the fourth row.
const OptName* FindOption(std::string_view text)
{
    const std::string lower = Cp1252ToLower(text);
    for (const auto& o : kOptions)
        if (o.name == lower)
            return &o;
    return nullptr;
}

// The flags of the standard handling: print, print to a printer.
bool IsStandardFlag(std::string_view text)
{
    // These are checked so that "/p" and "/pt" count as flags rather than paths; their meaning is
    // given later by ParseShellCommand.
    const std::string lower = Cp1252ToLower(text);
    return lower == "p" || lower == "pt";
}

// Adds ";" only between entries: "a" then "b" gives "a;b". Any separators inside a value are kept
// as given.
void AppendToList(std::string& list, const std::string& value)
{
    if (!list.empty())
        list += ';';
    list += value;
}

bool IsBlank(char c) noexcept
{
    // The six characters that the C locale counts as white space.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

int ParseCopies(std::string_view text) noexcept
{
    // Example: "  -12x" skips two blanks, reads the sign, takes 12, stops at 'x' and returns -12.
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 keeps the long long from overflowing on a long run of digits, and
        // leaves exactly the room that negation needs to reach INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    // Only the positive side needs clamping; "99999999999" ends as INT_MAX.
    if (value > INT_MAX)
        value = INT_MAX;
    return static_cast<int>(value);
}

CommandOptions ParseCommandOptions(const std::vector<std::string>& args)
{
    CommandOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The final argument has nothing after it, so an option that wants a value gets none
        // there.
        const bool last = i + 1 == args.size();
        // --help alone prints the options; beside anything else it is an
        // unknown argument, so a job named with it still runs and reports.
        if (args.size() == 1 && Cp1252ToLower(arg) == "--help") {
            o.help = true;
            continue;
        }
        // This is checked on every argument, so the flag is set wherever it stands among the
        // others.
        if (Cp1252ToLower(arg) == "--install-desktop") {
            o.installDesktop = true;
            continue;
        }
        // A "-" prefix always marks a flag; for "/", see the check that follows.
        bool flag = !arg.empty() && (arg[0] == '-' || arg[0] == '/');
        // "/" also starts every absolute path here: it marks a flag only in
        // front of a name we know, so a file named on the line stays whole.
        if (flag && arg[0] == '/' && !FindOption(arg.substr(1)) && !IsStandardFlag(arg.substr(1)))
            flag = false;
        // Example: "/home/a.crf" names no option, so it is not a flag and keeps its slash,
        // becoming ShellParam{"/home/a.crf", false, last}. "/PT" stays a flag with text "PT".
        const std::string_view text = flag ? std::string_view(arg).substr(1) : std::string_view(arg);
        // An option name needs no prefix: a bare "scan" matches as well as "-scan".
        const OptName* option = FindOption(text);
        if (!option) {
            // Unmatched arguments keep their case and UTF-8 spelling; the prefix is dropped but
            // remembered in the flag field.
            o.shellParams.push_back({std::string(text), flag, last});
            continue;
        }
        // The job flags are set before the value check, so a job option standing last still turns
        // its job on, with an empty form name.
        switch (option->opt) {
        case Opt::Scan: o.scan = true; break;
        case Opt::BatchScan: o.batchScan = true; break;
        case Opt::BatchProcess: o.batchProcess = true; break;
        case Opt::PrintRecords: o.printRecords = true; break;
        case Opt::ExportData: o.exportData = true; break;
        case Opt::ImportData: o.importData = true; break;
        default: break;
        }
        // The ++i below consumes the value so it is never looked up as an option. For example,
        // "-records -scan" stores "-scan" as the records value and leaves scan off.
        if (!option->takesValue || last)
            continue;
        // The files stay as the file system spells them; every other value
        // becomes program text.
        const std::string& raw = args[++i];
        // The value is converted once for every case; the file cases read raw instead.
        const std::string value = Utf8ToCp1252(raw);
        switch (option->opt) {
        case Opt::PrintRecords: o.printRecordsForm = value; break;
        case Opt::ExportData: o.exportDataForm = value; break;
        case Opt::ImportData: o.importDataForm = value; break;
        case Opt::FileList:
        // Both options feed one list, and each repetition appends to it.
        case Opt::DirList: AppendToList(o.fileList, raw); break;
        case Opt::ExportFile: o.exportFile = raw; break;
        case Opt::ImportFile: o.importFile = raw; break;
        case Opt::UseSugValues: o.suggestedValues = value; break;
        case Opt::DbPassword: o.dbPassword = value; break;
        case Opt::Fields: o.fields = value; break;
        case Opt::Records: o.records = value; break;
        // A value like "abc" gives 0 copies; nothing here refuses it.
        case Opt::Copies: o.copies = ParseCopies(value); break;
        default: break;
        }
    }
    return o;
}

ShellCommand ParseShellCommand(const std::vector<ShellParam>& params)
{
    // Kind starts at FileNew. When several print flags are given, the last "p" or "pt" wins.
    ShellCommand command;
    std::vector<std::string> plain;
    for (const auto& p : params) {
        // Non-flag arguments are collected in order: the file first, then printer, driver and
        // port.
        if (!p.flag) {
            plain.push_back(p.text);
            continue;
        }
        const std::string lower = Cp1252ToLower(p.text);
        // Any other flag text leaves kind unchanged.
        if (lower == "p")
            command.kind = ShellCommand::Kind::FilePrint;
        else if (lower == "pt")
            command.kind = ShellCommand::Kind::FilePrintTo;
    }
    // With no file named, any print flag is dropped: "/p" alone gives FileNew.
    if (plain.empty()) {
        command.kind = ShellCommand::Kind::FileNew;
        return command;
    }
    command.fileName = plain[0];
    // A file with no print flag is opened.
    if (command.kind == ShellCommand::Kind::FileNew)
        command.kind = ShellCommand::Kind::FileOpen;
    // Example: /pt "f" "Printer A" "drv" "port" fills all three names. Missing ones stay empty,
    // and anything after the fourth plain argument is ignored. fileName stays UTF-8 while these
    // become program text.
    if (command.kind == ShellCommand::Kind::FilePrintTo) {
        if (plain.size() > 1) command.printerName = Utf8ToCp1252(plain[1]);
        if (plain.size() > 2) command.driverName = Utf8ToCp1252(plain[2]);
        if (plain.size() > 3) command.portName = Utf8ToCp1252(plain[3]);
    }
    return command;
}

std::string CommandLineHelp()
{
    return "Usage: ordavo [options] [file]\n"
           "\n"
           "Opens the file (a form, a page image or an HTML report) when one is named.\n"
           "Option names may start with \"-\" or \"/\" and match in any case; a value is the\n"
           "next argument, taken as it stands.\n"
           "\n"
           "Jobs (each but scan runs unattended, without the main window, and ends the program):\n"
           "  -scan                   scan a new image after start-up\n"
           "  -batchscan              scan pages unattended\n"
           "  -batchprocess           process the image files of -filelist / -dirlist\n"
           "  -printrecords FORM      print records of the form's database onto the form\n"
           "  -exportdata FORM        export records of the form's database to -exportfile\n"
           "  -importdata FORM        import records from -importfile into the form's database\n"
           "\n"
           "Values for the jobs:\n"
           "  -filelist LIST          image files or folders, separated by \";\" or \",\"\n"
           "                          (repeatable)\n"
           "  -dirlist LIST           the same as -filelist; both add to one list\n"
           "  -exportfile PATH        file the export job writes\n"
           "  -importfile PATH        file the import job reads\n"
           "  -usesugvalues TEXT      suggested values for the jobs\n"
           "  -dbpassword TEXT        password of the form's database (or set ORDAVO_DB_PASSWORD,\n"
           "                          which no process list shows)\n"
           "  -fields LIST            fields the job works on\n"
           "  -records LIST           records the job works on\n"
           "  -copies N               copies to print (default 1)\n"
           "\n"
           "  /p FILE                 print the file\n"
           "  /pt FILE PRINTER DRIVER PORT   print the file on the given printer\n"
           "  --install-desktop       let the desktop open .crf and .fim files with Ordavo\n"
           "                          (also done at every start with a window)\n"
           "  --help                  show this text and leave (when it is the only argument)\n";
}

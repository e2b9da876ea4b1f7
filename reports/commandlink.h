// Command links of HTML pages: an address of one or more entries separated by
// ";"; an entry "ordcommand:NAME[,ARG1[,ARG2[,ARG3]]]" (blanks written "%20")
// names a program command, any other entry is a page of the tutorial folder.
// How an address is worked through is decided here, without a window: the
// caller runs each command and then does what the result says. No GUI.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace reports {

inline constexpr std::string_view kCommandPrefix = "ordcommand:";

// A command of a link: its name and up to three arguments (missing ones empty).
struct LinkCommand {
    std::string name;
    std::string argument1;
    std::string argument2;
    std::string argument3;
    // The first argument as a file's path, its bytes as the link wrote them,
    // so a file name the program's code page cannot spell still names its file.
    std::filesystem::path file1 = {};
};

// The text after the prefix, cut at every ","; in each part every %XX is the
// byte it stands for, the bytes UTF-8 (as links are written), given back in
// the program's code page (and the first argument as a path as well).
LinkCommand ParseLinkCommand(std::string_view commandText);

// Whether the address holds a command entry before any page entry, i.e.
// whether following it would run a command.
bool AddressRunsCommands(std::string_view address);

// What is left to do once the commands of an address have run.
struct LinkDispatch {
    bool cancel = false;                  // the browser must not follow the address
    std::optional<std::string> navigate;  // then show this tutorial page (its FileAddress)
    int commandsRun = 0;
};

// The address a page window shows a file by, every part of the path encoded
// as addresses need, so any folder or file name leads back to that file.
std::string FileAddress(const std::filesystem::path& file);

// Works through the address: every command entry up to the first page entry
// is handed to run in order. A page entry after a command is the tutorial
// page tutorialFolder/entry, kept inside that folder (a name leading out of it
// shows nothing). An address without a command entry first is left alone.
LinkDispatch DispatchLinkAddress(std::string_view address, const std::filesystem::path& tutorialFolder,
                                 const std::function<void(const LinkCommand&)>& run);

} // namespace reports

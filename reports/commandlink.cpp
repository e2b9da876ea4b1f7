/*
 * Works through link addresses whose ';'-separated entries are either commands, which begin with
 * kCommandPrefix, or pages. DispatchLinkAddress hands each leading command, parsed by
 * ParseLinkCommand into a name and up to three percent-decoded arguments, to the caller's
 * callback. It then decides whether the browser cancels the address and which tutorial file
 * address, built by FileAddress through GLib, to show next.
 */
#include "reports/commandlink.h"

#include <vector>

#include <glib.h>

#include "common/files.h"
#include "common/htmlwriter.h"
#include "common/strings.h"

namespace reports {

namespace {

// substr clamps to the entry's length, so a shorter entry simply compares unequal.
bool IsCommandEntry(std::string_view entry)
{
    return entry.substr(0, kCommandPrefix.size()) == kCommandPrefix;
}

std::vector<std::string> Entries(std::string_view address)
{
    std::vector<std::string> entries;
    SplitString(entries, address, ";");
    return entries;
}

} // namespace

std::string FileAddress(const std::filesystem::path& file)
{
    // GLib gives null for a path that is not absolute. Its string must be released with g_free, so
    // it is copied first.
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (!uri)
        return "file://" + file.string(); // a relative path has no address of its own
    std::string address(uri);
    g_free(uri);
    return address;
}

LinkCommand ParseLinkCommand(std::string_view commandText)
{
    // Cut first, then decode: an encoded comma belongs to its argument.
    std::vector<std::string> parts;
    SplitAtString(parts, commandText, ",");
    LinkCommand command;
    std::string* fields[] = {&command.name, &command.argument1, &command.argument2, &command.argument3};
    // Part 0 becomes the name and parts 1 to 3 the arguments; parts after the fourth are dropped.
    // For "Open,a%2Cb,x" the result is name Open, argument1 "a,b", argument2 x and argument3
    // empty.
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i)
        *fields[i] = PercentDecodeLinkArgument(parts[i]);
    if (parts.size() > 1)
        command.file1 = PercentDecodeLinkPath(parts[1]);
    return command;
}

bool AddressRunsCommands(std::string_view address)
{
    const std::vector<std::string> entries = Entries(address);
    return !entries.empty() && IsCommandEntry(entries.front());
}

LinkDispatch DispatchLinkAddress(std::string_view address, const std::filesystem::path& tutorialFolder,
                                 const std::function<void(const LinkCommand&)>& run)
{
    LinkDispatch result;
    const std::vector<std::string> entries = Entries(address);
    bool single = false;
    std::string current;
    bool pageAfterCommands = false;
    for (const std::string& entry : entries) {
        current = entry;
        if (!IsCommandEntry(entry)) {
            if (result.commandsRun > 0)
                pageAfterCommands = true;
            break;
        }
        // A lone command entry cancels the address even when its text is empty and nothing runs.
        if (entries.size() == 1)
            single = true;
        const std::string text(std::string_view(entry).substr(kCommandPrefix.size()));
        // An empty command stops the walk; later entries are never looked at, and nothing is
        // navigated to.
        if (text.empty())
            break;
        run(ParseLinkCommand(text));
        ++result.commandsRun;
    }
    const bool ran = result.commandsRun > 0;
    result.cancel = ran || single;
    // An address of commands only stays on the page: showing its last entry
    // again would only run that command a second time.
    if (ran && pageAfterCommands) {
        // Only %20 is decoded in a page name.
        const std::string page = ReplaceAll(current, "%20", " ");
        if (const auto path = PathInFolder(tutorialFolder, page))
            result.navigate = FileAddress(*path);
    }
    return result;
}

} // namespace reports

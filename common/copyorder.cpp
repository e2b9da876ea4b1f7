/*
 * Holds CopyOrder's helpers that are not templates: the title copies are matched by, the
 * every-page test and the early-finish message.
 */
#include "common/copyorder.h"

#include "common/strings.h"
#include "platform/services/messagebox.h"

namespace copyorder {

std::string FormTitle(const std::string& formPath)
{
    return FileTitleFromPath(formPath, true);
}

bool HasAllPages(int pageCount, std::size_t pagesHanded, bool everyPageRead)
{
    // A form of zero or one page counts as complete at once, whatever was handed; with pageCount 2
    // and 2 pages handed, the copy still waits while everyPageRead is false.
    if (pageCount <= 1)
        return true;
    return pagesHanded >= static_cast<std::size_t>(pageCount) && everyPageRead;
}

void TellEarlyFinish(const std::string& formTitle, bool stored)
{
    ShowMessage("There were too many copies of the form " + formTitle +
                    " waiting for their other pages at once (more than " + std::to_string(kMaxOpenCopies) +
                    "): the oldest were " + (stored ? "stored" : "finished") +
                    " with the pages they had, and pages that came after them went into later copies.",
                MB_OK | MB_ICONEXCLAMATION);
}

} // namespace copyorder

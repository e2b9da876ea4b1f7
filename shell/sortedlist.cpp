/*
 * The linear scan from the top costs one comparison per entry that is passed.
 */
#include "shell/sortedlist.h"

#include <wx/ctrlsub.h>

#include "common/strings.h"
#include "platform/wxtext.h"

unsigned InsertInListOrder(wxItemContainer& items, std::string_view text)
{
    unsigned at = 0;
    while (at < items.GetCount() && !ListOrderLess(text, FromWx(items.GetString(at))))
        ++at;
    return static_cast<unsigned>(items.Insert(ToWx(text), at));
}

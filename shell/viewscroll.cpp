#include "shell/viewscroll.h"

#include <algorithm>

#include <wx/scrolwin.h>

#include "shell/commandids.h"

void ScrollViewPage(wxScrolledWindow& canvas, int command)
{
    int ux = 0, uy = 0;
    canvas.GetScrollPixelsPerUnit(&ux, &uy);
    uy = std::max(uy, 1);
    int x = 0, y = 0;
    canvas.GetViewStart(&x, &y);
    const int page = std::max(1, canvas.GetClientSize().y / uy);
    const int last = std::max(0, (canvas.GetVirtualSize().y - canvas.GetClientSize().y + uy - 1) / uy);
    if (command == cmd::PageUp)
        y -= page;
    else if (command == cmd::PageDown)
        y += page;
    else if (command == cmd::Top)
        y = 0;
    else if (command == cmd::End)
        y = last;
    canvas.Scroll(x, std::clamp(y, 0, last));
    canvas.Update();
}

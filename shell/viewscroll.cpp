/*
 * Scrolls a view's canvas in whole scroll units and takes the toolkit's keyboard scrolling away
 * from it. Both functions work only through the wxScrolledWindow passed in and keep no state of
 * their own.
 */
#include "shell/viewscroll.h"

#include <algorithm>

#include <wx/scrolwin.h>

#include "shell/commandids.h"

void ScrollViewPage(wxScrolledWindow& canvas, int command)
{
    int ux = 0, uy = 0;
    canvas.GetScrollPixelsPerUnit(&ux, &uy);
    // A window with no vertical scroll unit reports 0, and both divisions below would then fail.
    uy = std::max(uy, 1);
    int x = 0, y = 0;
    canvas.GetViewStart(&x, &y);
    // A page is the number of whole units that fit in the client height, and at least one. For
    // example, 300 pixels at 10 pixels per unit give 30.
    const int page = std::max(1, canvas.GetClientSize().y / uy);
    // The last start position is rounded up so the content's final partial unit can be reached.
    // For example, (1000 - 300 + 9) / 10 gives 70. Content shorter than the window gives a
    // negative value, which becomes 0.
    const int last = std::max(0, (canvas.GetVirtualSize().y - canvas.GetClientSize().y + uy - 1) / uy);
    if (command == cmd::PageUp)
        y -= page;
    else if (command == cmd::PageDown)
        y += page;
    else if (command == cmd::Top)
        y = 0;
    else if (command == cmd::End)
        y = last;
    // Clamping keeps Page Up at the top at 0 and Page Down near the end at last. Update repaints
    // at once instead of waiting for the next idle paint.
    canvas.Scroll(x, std::clamp(y, 0, last));
    canvas.Update();
}

namespace {

// The arrow keys, and Home and End without Ctrl; none of them with Alt.
bool IsScrollingKey(const wxKeyEvent& event) noexcept
{
    if (event.AltDown())
        return false;
    switch (event.GetKeyCode()) {
    case WXK_LEFT: case WXK_RIGHT: case WXK_UP: case WXK_DOWN:
    case WXK_NUMPAD_LEFT: case WXK_NUMPAD_RIGHT: case WXK_NUMPAD_UP: case WXK_NUMPAD_DOWN:
        return true;
    case WXK_HOME: case WXK_END: case WXK_NUMPAD_HOME: case WXK_NUMPAD_END:
        return !event.ControlDown();
    default:
        return false;
    }
}

} // namespace

void ScrollByCommandsOnly(wxScrolledWindow& canvas)
{
    // This call only stops the toolkit's scrolling. The handler below is what keeps the keys.
    canvas.DisableKeyboardScrolling();
    // A scrolling key is consumed by not calling Skip, so it neither scrolls nor moves focus.
    // Every other key is skipped on to the usual handling.
    canvas.Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
        if (!IsScrollingKey(event))
            event.Skip();
    });
}

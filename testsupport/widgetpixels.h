// What a widget draws, read back pixel by pixel: the widget draws itself into
// a picture of its own size by the toolkit's whole drawing road (every draw
// handler of it runs, a wx window's paint handler too), not from the display,
// so windows of other tests over it on a shared display change nothing.
// widget is a wx window's GTK widget (for a window that paints itself, its
// client area widget, wxWindow::m_wxwindow); the point is in its own pixels.
// The toolkit first runs until the widget is laid out, as in toolkitinput.h.
#pragma once

#include <ostream>

namespace ordavo_test {

struct Rgb {
    unsigned char r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rgb& c)
{
    return os << "RGB(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

// The colour at the point after the widget drew itself; black when the point
// lies outside the widget or the widget drew nothing there.
Rgb DrawnPixel(void* widget, int x, int y);

} // namespace ordavo_test

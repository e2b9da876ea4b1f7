// An image of the whole document a web view shows, top to bottom and the full
// width of the page, as WebKit draws it on screen (white behind a page
// without a background). A page taller than one WebKit image can be (32,767
// pixels) is drawn in strips joined into the one image; while they are drawn
// the page in the window shows each strip in turn.
#pragma once

#include <functional>

#include <wx/image.h>

class wxWebView;

namespace reports {

struct PageSnapshot {
    wxImage image;             // not IsOk() when WebKit gave no image
    double pixelsPerInch = 96; // the screen's page pixels, 96 to the inch, times its scale
};

// Asks WebKit for the image; done gets it later from the main loop, never
// within this call. The web view may close meanwhile: done is still called.
// Asked again before the image has come, it gives done the same image.
void SnapshotWholePage(wxWebView& web, std::function<void(PageSnapshot)> done);

} // namespace reports

// An image of the whole document a web view shows, top to bottom and the full
// width of the page, as WebKit draws it on screen (white behind a page
// without a background).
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
void SnapshotWholePage(wxWebView& web, std::function<void(PageSnapshot)> done);

} // namespace reports

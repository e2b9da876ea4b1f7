// Draws one page of a form, as printed, into an image: the same item drawing
// as the screen and the printer use, on a memory bitmap. Tools and tests make
// their synthetic pages with it.
#pragma once

#include <vector>

#include "formmodel/formdraw.h"
#include "platform/globalmem.h"

class CFormItem;

// Page geometry of a form in form units. Pages are stacked downwards with a
// gap of 250 units between them.
struct PageGeometry {
    int unitsPerInch = 1000;
    int width = 8500;
    int height = 11000;
    int pageCount = 1;
    long long PageTop(int page) const noexcept { return (page - 1LL) * (height + 250LL); }
};

// Page `page` (1-based) at dpi pixels per inch: a 24-bit packed DIB of the
// page's size on white with its resolution in the header. The items draw in
// list order as on a printer, with ctx as the form's settings (the score
// errors they find are added to it). An empty handle for a page outside the
// form, a resolution outside 10 to 2400, or a page too large to allocate.
// Values draw in the value font only once it is available to the process
// (InstallValueFont, platform/dc/valuefont.h).
GlobalHandle RenderPage(const std::vector<CFormItem*>& items, const PageGeometry& geometry, FormDrawContext& ctx,
                        int page, int dpi);

// A 1-bit packed DIB (colour 0 black, 1 white) of a 24-bit one: a pixel is
// black when its luminance (0.299 R + 0.587 G + 0.114 B) is below threshold.
// Light drop-out colours thereby vanish. Empty for anything but a 24-bit DIB.
GlobalHandle ThresholdDib(HGLOBAL dib24, int threshold = 128);

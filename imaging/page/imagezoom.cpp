/*
 * Steps the page views' zoom factor, fits a page to a client area and sizes a page window's frame.
 * Every function works only from its arguments, so callers pass in the current zoom and window
 * sizes.
 */
#include "imaging/page/imagezoom.h"

#include <algorithm>

namespace imagezoom {

bool CanZoomIn(double zoom) noexcept { return zoom < kMaxZoom; }
bool CanZoomOut(double zoom) noexcept { return zoom > kMinZoom; }

double ZoomIn(double zoom, Style style) noexcept
{
    if (!CanZoomIn(zoom))
        return zoom;
    zoom *= kInStep;
    // Only the older style clamps. From 25, one step gives 35.25 in the live view and 32 in the
    // older one; CanZoomIn then stops any further step.
    return style == Style::Older ? std::min(zoom, kMaxZoom) : zoom;
}

double ZoomOut(double zoom, Style style) noexcept
{
    if (!CanZoomOut(zoom))
        return zoom;
    zoom *= kOutStep;
    return style == Style::Older ? std::max(zoom, kMinZoom) : zoom;
}

double ZoomAll(double zoom, int clientWidth, int clientHeight, long imageWidth, long imageHeight,
               Style style) noexcept
{
    if (clientWidth <= 0 || clientHeight <= 0 || imageWidth <= 0 || imageHeight <= 0)
        return zoom;
    // The smaller ratio fits both sides: a 600 x 400 client and a 2550 x 3300 page give min(0.235,
    // 0.121) = 0.121.
    double fit = std::min(static_cast<double>(clientWidth) / static_cast<double>(imageWidth),
                          static_cast<double>(clientHeight) / static_cast<double>(imageHeight));
    if (style == Style::Older)
        fit *= 0.98;
    return std::clamp(fit, kMinZoom, kMaxZoom);
}

FrameSize FrameForPage(int frameLeft, int frameTop, int frameWidth, int frameHeight, int clientWidth,
                       int clientHeight, int mainWidth, int mainHeight, long pageWidth, long pageHeight) noexcept
{
    const long roomAcross = static_cast<long>(mainWidth) - frameLeft - 12;
    const long roomDown = static_cast<long>(mainHeight) - frameTop - 12;
    // The client area takes the page's size or the room left, whichever is smaller, and the
    // frame's own border (frame less client) is added back.
    const long width = std::min(roomAcross, pageWidth) + (frameWidth - clientWidth) + 4;
    const long height = std::min(roomDown, pageHeight) + (frameHeight - clientHeight) + 4;
    constexpr long kMost = 32767; // the most a display server takes
    // The lower bound keeps a frame that stands beyond the main window's edge at least one pixel
    // wide and high.
    return {static_cast<int>(std::clamp(width, 1L, kMost)), static_cast<int>(std::clamp(height, 1L, kMost))};
}

} // namespace imagezoom

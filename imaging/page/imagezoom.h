// The zoom steps of the page-image views, without a window. The live page
// view (CXImageView) multiplies by 1.41 or 1/1.41 while the factor lies
// inside 1/32 .. 32 (the last step may pass the limit) and fits the page with
// Zoom All; the older view (CImageView) clamps each step to the limits and
// fits to 98 % of its client area.
#pragma once

namespace imagezoom {

inline constexpr double kMaxZoom = 32.0;
inline constexpr double kMinZoom = 1.0 / 32.0;
inline constexpr double kInStep = 1.41;
inline constexpr double kOutStep = 0.7092198581560284; // 1 / 1.41

enum class Style {
    Live,  // CXImageView
    Older, // CImageView
};

// Whether a step in or out does anything (the live view's command states).
bool CanZoomIn(double zoom) noexcept;
bool CanZoomOut(double zoom) noexcept;

// The factor after one step; unchanged at the limit.
double ZoomIn(double zoom, Style style) noexcept;
double ZoomOut(double zoom, Style style) noexcept;

// The factor that shows a whole image of imageWidth x imageHeight pixels in a
// client area of clientWidth x clientHeight, within 1/32 .. 32. An empty
// image or client leaves zoom unchanged.
double ZoomAll(double zoom, int clientWidth, int clientHeight, long imageWidth, long imageHeight,
               Style style) noexcept;

// The size of a page window's frame (pixels) that shows a zoomed page of
// pageWidth x pageHeight pixels whole but stays inside the main window: its
// client area takes the page's size, at most the room from the frame's left
// and top edges to the main window's client right and bottom edges less 12
// pixels; the frame adds its own border and 4 pixels to that. The frame is
// frameWidth x frameHeight around a client area of clientWidth x clientHeight
// and stands at (frameLeft, frameTop) in the main window's client area of
// mainWidth x mainHeight.
struct FrameSize {
    int width = 0, height = 0;
    bool operator==(const FrameSize&) const = default;
};
FrameSize FrameForPage(int frameLeft, int frameTop, int frameWidth, int frameHeight, int clientWidth,
                       int clientHeight, int mainWidth, int mainHeight, long pageWidth, long pageHeight) noexcept;

} // namespace imagezoom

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

} // namespace imagezoom

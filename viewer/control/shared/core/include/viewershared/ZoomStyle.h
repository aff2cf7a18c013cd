// How a display style sizes a page in the viewer.
#pragma once

#include <optional>

namespace viewer {

// Zoom modes of the image window.
enum ZoomMode : int {
    kZoomFit = 0,
    kZoomStretch = 1,
    kZoomNormal = 2,
    kZoomFitWidth = 3,
    kZoomFitHeight = 4
};

// Where the style is applied: opening a page or reloading it, the view's initial update, or
// the sizing of USPTO pages. They differ only in styles 3 to 6.
enum class ZoomContext { Load, InitialUpdate, UsptoSizing };

// Display_Style 0 actual size, 1 fit when the image reaches the client area, 2 stretch, 3 fit
// height, 4 fit width, 5 the USPTO setting, 6 the USPTO dynamic setting. A style outside 0..6
// gives kZoomNormal. The client size is the browser's client area as the control measured it.
// Empty when the zoom stays as it is (style 1 sizing a patent page that does not reach the area).
std::optional<ZoomMode> ZoomByDisplayStyle(int style, ZoomContext context, int imageWidth, int imageHeight,
                                           int clientWidth, int clientHeight);

// The zoom Reload gives the page after resetting it to its actual size: styles 4 to 6 fit the
// width; the other styles apply as on opening, and only once the control was sized for patent
// pages (`fitted`). Empty: the actual size stays.
std::optional<ZoomMode> ReloadZoomByDisplayStyle(int style, bool fitted, int imageWidth, int imageHeight,
                                                 int clientWidth, int clientHeight);

// Scale factor of a zoom mode for an image in a window (stretch gives the width's factor; the
// height's comes from StretchScaleY). Normal gives percent / 100. Always above 0.
double ZoomScale(ZoomMode mode, int percent, int imageWidth, int imageHeight, int windowWidth,
                 int windowHeight);
double StretchScaleY(int imageHeight, int windowHeight);

// One zoom step in or out from `percent` (the image window's ladder); stays within 5 .. 3200.
int ZoomStepIn(int percent);
int ZoomStepOut(int percent);

} // namespace viewer

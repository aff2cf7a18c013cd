/*
 * Chooses a zoom mode from the numbered display style and turns modes into scale factors. A caller
 * first gets a mode from one of the two style functions, where an empty result means the current
 * zoom stays, and then passes it to ZoomScale. The step functions work apart from the modes, on
 * plain percentages.
 */
#include "viewershared/ZoomStyle.h"

#include <algorithm>
#include <iterator>

namespace viewer {

std::optional<ZoomMode> ZoomByDisplayStyle(int style, ZoomContext context, int imageWidth, int imageHeight,
                                           int clientWidth, int clientHeight) {
    switch (style) {
    case 1:
        // With a client height of 800, an image 760 high is fitted and one 759 high is not; the
        // width gets no such margin.
        if (imageHeight + 40 >= clientHeight || imageWidth >= clientWidth)
            return kZoomFit;
        // Sizing a patent page leaves a zoom the user chose alone.
        if (context == ZoomContext::UsptoSizing)
            return std::nullopt;
        return kZoomNormal;
    case 2:
        return kZoomStretch;
    case 3:
        return kZoomFitHeight;
    case 4:
    case 6:
        return kZoomFitWidth;
    case 5:
        return context == ZoomContext::Load ? kZoomFitWidth : kZoomFitHeight;
    default:
        return kZoomNormal;
    }
}

std::optional<ZoomMode> ReloadZoomByDisplayStyle(int style, bool fitted, int imageWidth, int imageHeight,
                                                 int clientWidth, int clientHeight) {
    // Tested before fitted, so these styles go back to the page width even after the user has
    // zoomed.
    if (style >= 4 && style <= 6)
        return kZoomFitWidth;
    if (!fitted)
        return std::nullopt;
    return ZoomByDisplayStyle(style, ZoomContext::Load, imageWidth, imageHeight, clientWidth, clientHeight);
}

double ZoomScale(ZoomMode mode, int percent, int imageWidth, int imageHeight, int windowWidth,
                 int windowHeight) {
    // Sides below 1 count as 1, which avoids division by zero and keeps the scale positive.
    const double w = std::max(1, imageWidth), h = std::max(1, imageHeight);
    const double ww = std::max(1, windowWidth), wh = std::max(1, windowHeight);
    switch (mode) {
    case kZoomFit:
        return std::min(ww / w, wh / h);
    // For stretch this is the horizontal factor only; StretchScaleY gives the vertical one.
    case kZoomStretch:
    case kZoomFitWidth:
        return ww / w;
    case kZoomFitHeight:
        return wh / h;
    default:
        return std::max(1, percent) / 100.0;
    }
}

double StretchScaleY(int imageHeight, int windowHeight) {
    return static_cast<double>(std::max(1, windowHeight)) / std::max(1, imageHeight);
}

namespace {
// Must stay ascending: stepping in takes the first larger entry, stepping out the last smaller
// one. From 110 that gives 125 and 100.
constexpr int kLadder[] = {5,   10,  15,  20,  25,  33,  50,  67,   75,   100,
                           125, 150, 200, 300, 400, 600, 800, 1200, 1600, 3200};
}

int ZoomStepIn(int percent) {
    for (int p : kLadder)
        if (p > percent)
            return p;
    return kLadder[std::size(kLadder) - 1];
}

int ZoomStepOut(int percent) {
    for (auto it = std::rbegin(kLadder); it != std::rend(kLadder); ++it)
        if (*it < percent)
            return *it;
    return kLadder[0];
}

} // namespace viewer

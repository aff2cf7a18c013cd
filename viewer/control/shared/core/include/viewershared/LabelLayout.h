// The text layout of the label control: lines and their placement, without a window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// Alignment bits of a label: horizontal 1 left, 2 centre, 4 right; vertical 8 top, 16 centre,
// 32 bottom. 0 means left and top.
enum LabelAlign : int {
    kAlignLeft = 1,
    kAlignCentre = 2,
    kAlignRight = 4,
    kAlignTop = 8,
    kAlignVCentre = 16,
    kAlignBottom = 32,
};

// The alignment a static's styles give: centre and right set the horizontal bits, centre-image
// the vertical centre, each keeping the other axis of `align`.
int AlignmentFromStyle(int align, bool centre, bool right, bool centreImage);

// The text split at each line feed; empty pieces are dropped, so two line feeds in a row give
// no blank line and an empty text gives no line.
std::vector<std::string> SplitLabelLines(std::string_view text);

struct LabelRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const LabelRect&, const LabelRect&) = default;
};

// Where a text block of textWidth x textHeight lands in a client area: cut to the client size,
// then at the left, centred or at the right (and top, centred or bottom) of the spare room.
LabelRect PlaceLabelText(int textWidth, int textHeight, int clientWidth, int clientHeight, int align);

// The left edge of one line of `lineWidth` inside a text block `textWidth` wide.
int LabelLineX(int lineWidth, int textWidth, int align);

} // namespace viewer

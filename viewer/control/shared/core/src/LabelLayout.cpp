/*
 * Works out where the text of a label goes: the alignment flags, the split into lines, the text
 * block in the client area and each line within that block.
 */
#include "viewershared/LabelLayout.h"

#include <algorithm>

namespace viewer {

int AlignmentFromStyle(int align, bool centre, bool right, bool centreImage) {
    constexpr int kHorizontal = kAlignLeft | kAlignCentre | kAlignRight;
    constexpr int kVertical = kAlignTop | kAlignVCentre | kAlignBottom;
    // Each flag first clears its own axis. Right is applied after centre and so wins when both are
    // set.
    if (centre)
        align = (align & ~kHorizontal) | kAlignCentre;
    if (right)
        align = (align & ~kHorizontal) | kAlignRight;
    if (centreImage)
        align = (align & ~kVertical) | kAlignVCentre;
    return align;
}

std::vector<std::string> SplitLabelLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        // Empty lines are dropped, so two line feeds in a row give no blank line.
        if (end > start)
            lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

namespace {
// Centre wins over far: a spare of 7 gives 3, 7 or 0.
int Offset(int spare, bool centre, bool far) {
    return centre ? spare / 2 : far ? spare : 0;
}
} // namespace

LabelRect PlaceLabelText(int textWidth, int textHeight, int clientWidth, int clientHeight, int align) {
    LabelRect r;
    // Text larger than the client area is cut to it, which keeps the spare space from going
    // negative.
    r.width = std::clamp(textWidth, 0, std::max(0, clientWidth));
    r.height = std::clamp(textHeight, 0, std::max(0, clientHeight));
    r.x = Offset(std::max(0, clientWidth) - r.width, align & kAlignCentre, align & kAlignRight);
    r.y = Offset(std::max(0, clientHeight) - r.height, align & kAlignVCentre, align & kAlignBottom);
    return r;
}

int LabelLineX(int lineWidth, int textWidth, int align) {
    return Offset(std::max(0, textWidth - lineWidth), align & kAlignCentre, align & kAlignRight);
}

} // namespace viewer

// The annotation line and multitext files drawn onto a page.
#pragma once

#include "annotate/FontChoice.h"
#include "raster/ImageLibrary.h"

#include <optional>
#include <string>
#include <string_view>

namespace raskel {

struct AnnotationLine {
    int position = 0;  // 0 or more: top of the line in pixels; negative: that far above the lowest line
    int alignment = 0; // 1 centred, 2 right, anything else left
    int mode = 0;      // 0 transparent, otherwise opaque
    std::string text;  // already expanded
};

// Draws the line in the page's working area (which is left as it was) with the font value of
// "font=". Returns kOk, or a negative status when no font could be opened or the page cannot be
// drawn on.
int DrawAnnotationLine(raster::ImageDescriptor& page, const AnnotationLine& line, std::string_view fontValue,
                       int xres, int yres, FontState& fonts);

// One line of a multitext file: "x/y/font/mode/angle/text"; the text keeps any further "/".
struct MultiTextLine {
    double x = 0, y = 0;
    std::string font;
    double mode = 0, angle = 0;
    std::string text;
};

// A line without its line end ("\n", "\r\n"); nothing for a line of fewer than six fields (an
// empty line included), which has no text to draw.
std::optional<MultiTextLine> ParseMultiTextLine(std::string_view line);

enum class MultiTextStep { Done, Open, Line };
struct MultiTextResult {
    MultiTextStep step = MultiTextStep::Done;
    int status = 0;
    int lineNumber = 0; // 1-based, of the line that failed
};

// Draws every line of the file at its position (pixels from the page's top left), unexpanded.
// Lines that are not drawing instructions are skipped.
MultiTextResult DrawMultiTextFile(raster::ImageDescriptor& page, const std::string& path, int xres, int yres,
                                  FontState& fonts);

} // namespace raskel

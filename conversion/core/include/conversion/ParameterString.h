// The parameter string of the conversion component: items "key=value;" cut, recognised and
// stored as texts and numbers for the pipeline.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace raskel {

// Result codes of the parse. The first four end a call at once; the last refuses a path that
// was cut at a ";" so that nothing is written under a different name.
inline constexpr int kNoInput = -1000;
inline constexpr int kNoOutput = -1100;
inline constexpr int kTextFieldsMissing = -1200;
inline constexpr int kOverlayFileMissing = -1300;
inline constexpr int kPathHoldsSemicolon = -1400;

// The numeric value of a text: blanks, tabs and line feeds are skipped wherever they stand, then an
// optional sign, digits with at most one full stop and an optional exponent ("E", optional sign,
// digits); reading stops at the first other character. A text without a leading number gives 0.
// Values beyond the range of a double are clamped to its largest finite magnitude.
double NumericValue(std::string_view text);

// Rounds to the nearest whole number, a half going to the even neighbour, clamped to the range of a
// 32-bit integer.
std::int32_t WholeNumber(double value);

// Blanks (the space character only) removed at both ends.
std::string TrimBlanks(std::string_view text);
std::string Lower(std::string_view text);

// `text` padded with "/" until it has at least `count` fields, then split at every "/" into at most
// `count` fields; the last field keeps any further "/".
std::vector<std::string> SplitFields(std::string_view text, std::size_t count);

struct ParsedJob {
    int result = 0; // 0, or one of the codes above when the parse ended the call

    std::string input;
    std::int32_t inputPageCount = 0;
    std::string output;
    double test = 0;
    std::string formatType, formatParameter;
    double save = 0;
    std::string sizeWidth, sizeHeight;
    std::string canvasWidth, canvasHeight, canvasBlack;
    std::string resolutionX, resolutionY;
    std::string cropLeft, cropTop, cropRight, cropBottom;
    double rotation = 0;
    double invert = 0, flip = 0, mirror = 0;
    std::string textPosition, textAlignment, textMode, text;
    std::string moveLeft, moveTop;
    std::string font;
    std::string multitext;
    std::string overlayLeft, overlayTop, overlayMethod, overlayFile;
    double firstOnly = 0;
    bool firstGiven = false;
    double colors = 0;
    double dither = 0;
    std::string pageFirst, pageLast;
    std::int32_t skippedPage = -1;
};

// Reads the TIFF page count of a file when "in=" is parsed; 0 when it cannot be read.
using PageCounter = std::function<std::int32_t(const std::string& path)>;

// Parses `parameters`. `countPages` may be empty (the count then stays 0).
ParsedJob ParseParameterString(std::string_view parameters, const PageCounter& countPages);

} // namespace raskel

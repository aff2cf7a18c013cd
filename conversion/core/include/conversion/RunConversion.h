// The conversion pipeline behind RunRaskel: parse, then summary, information mode or the page loop.
#pragma once

#include "conversion/ParameterString.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace raskel {

// Result codes. A code made with a library status s (negative) is s plus the step's base; the
// hundreds thus name the failing step.
inline constexpr int kPageLoadBase = -1900;         // allocating or loading the page
inline constexpr int kPageHeaderBase = -2000;       // reading the page header
inline constexpr int kOverlayHeaderBase = -2100;    // reading the overlay file's header
inline constexpr int kOverlayLoadBase = -2200;      // loading the overlay file
inline constexpr int kOverlayDrawFailed = -2300;    // drawing the overlay onto the page
inline constexpr int kOutputAllocBase = -2400;      // a working image for the output conversion
inline constexpr int kAnnotationFailed = -2500;     // drawing the annotation text
inline constexpr int kSizeBase = -2600;             // resizing
inline constexpr int kMultiTextOpenFailed = -2700;  // opening the multitext file
inline constexpr int kMultiTextDrawFailed = -2900;  // drawing a multitext line
inline constexpr int kRotateBase = -3000;           // quarter or half turn
inline constexpr int kCropBase = -3100;             // cropping (also an empty or outside rectangle)
inline constexpr int kSaveBase = -3200;             // writing the page or finishing the output file
inline constexpr int kMoveBase = -3300;             // moving the page content
inline constexpr int kCanvasBase = -3400;           // enlarging the canvas
inline constexpr int kColourReductionBase = -3500;  // colour reduction of the page
inline constexpr int kFlipMirrorInvertBase = -3600; // flip, mirror or negative
inline constexpr int kPrintBase = -3700;            // printing the page
inline constexpr int kNoSuchPrinter = -3799;
inline constexpr int kOutputConversionBase = -3800; // colour conversion for the output type
inline constexpr int kNumberedOutputIsInput = -9002;
inline constexpr int kCanvasAfterGeometry = -9003;
inline constexpr int kOutputIsMultiPageInput = -9004;
inline constexpr int kAlreadyRunning = -9005; // a conversion was started from inside another

// Runs one job. Returns 0 on success, the selected value in information mode, the last page number
// with "test=2", or a negative code above. Calls from several threads are run one after another;
// a call made from inside a running conversion on the same thread gets kAlreadyRunning.
//
// Output files are written to a temporary file beside the target and renamed over it only when the
// whole call succeeds, so a failed call leaves an existing file as it was. Appending ("save=1") to
// an existing multi-page TIFF adds pages in place at its end; pages appended before a failure stay.
std::int32_t RunConversion(std::string_view parameters);

// The summary of a parsed job, lines ended by "\r\n".
std::string BuildSummary(const ParsedJob& job);

// Text after the last "." of `path`, blanks removed, lower-cased; empty without a ".".
std::string GetFileExtension(std::string_view path);

// The library's TIFF compression code for the component's compression number.
int TiffCodeForCompressionNumber(std::int32_t number);

} // namespace raskel

// One image printed as one page of a print job: the sheet turned for a wide image when landscape
// printing is on, the layout, the header and footer lines and the image. Both viewers print every
// page through it.
#pragma once

#include "print/Printing.h"
#include "raster/Image.h"
#include "viewershared/PrintLayout.h"

#include <cstdint>

namespace viewer {

// Header and footer text size in points.
inline constexpr double kPrintTextPoints = 10;

// The image's pixels and its resolution in dots per inch (centimetre resolutions converted).
PrintImage PrintImageOf(const raster::Image& image);

// The sheet a page of `image` prints on: `portrait` turned a quarter when `landscapeMode` is on and
// the image is at least as wide as high.
PrinterMetrics SheetForImage(const PrinterMetrics& portrait, bool landscapeMode, const raster::Image& image);

// What the header and footer lines say about the page.
struct PageTexts {
    HeaderSource header;
    int page = 1, maxPage = 1;
    bool usptoPage = false; // "Page %d " instead of "Page %d of %d"
    std::int64_t now = 0;   // seconds since the epoch, for the date
};

// Starts a page on the job, draws the header, the footer and the image once, and ends the page.
// Returns print::kOk, or the status of the first step that failed (an empty image is kBadImage and
// starts no page). `laidOut`, when given, receives the layout used.
int PrintImagePage(print::PrintJob& job, const PrinterMetrics& portrait, bool landscapeMode,
                   const PrintSettings& settings, const raster::Image& image, const PageTexts& texts,
                   PrintRect* laidOut = nullptr);

} // namespace viewer

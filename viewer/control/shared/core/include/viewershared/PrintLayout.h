// Where a printed image, its header line and its footer line go on the page, in printer device
// units: the origin is the top left corner of the printable area, one unit is one printer dot.
// Shared by both viewers' printing and by the Print Options preview. No window, no printer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace viewer {

// The print styles in their stored order.
enum PrintStyle : int { kFitToPage = 0, kImageDpi = 1, kPrinterDpi = 2, kSpecifySize = 3 };
inline constexpr std::string_view kPrintStyleNames[] = {"Fit To Page", "Image DPI", "Printer DPI",
                                                        "Specify Size"};

// What a printer context reports: resolution, the sheet, the printable area and its offset.
struct PrinterMetrics {
    int dpiX = 300, dpiY = 300;                        // LOGPIXELSX / LOGPIXELSY
    int physicalWidth = 2550, physicalHeight = 3300;   // PHYSICALWIDTH / PHYSICALHEIGHT
    int printableWidth = 2550, printableHeight = 3300; // HORZRES / VERTRES
    int offsetX = 0, offsetY = 0;                      // PHYSICALOFFSETX / PHYSICALOFFSETY

    int RightUnprintable() const { return physicalWidth - printableWidth - offsetX; }
    int BottomUnprintable() const { return physicalHeight - printableHeight - offsetY; }
    // The same sheet turned a quarter: width and height, offsets and resolutions swap.
    PrinterMetrics Turned() const;
    // Metrics for a sheet of `widthInches` x `heightInches` with the given unprintable edges (inches)
    // at `dpi`; resolutions below 1 count as 300.
    static PrinterMetrics ForSheet(double widthInches, double heightInches, double left, double top,
                                   double right, double bottom, int dpiX = 300, int dpiY = 300);
};

// The print preferences the layout reads.
struct PrintSettings {
    int style = kImageDpi;
    double leftMargin = 1, rightMargin = 1, topMargin = 1, bottomMargin = 1; // inches
    double widthSize = 4, heightSize = 4;                                    // inches, "Specify Size"
    int horzAlign = 1;                                                       // 0 left, 1 centre, 2 right
    int vertAlign = 1;                                                       // 0 top, 1 centre, 2 bottom
    bool maintainAspect = true;
    bool headerFileName = false, headerUrlName = false, headerImageInfo = false, headerPrintInfo = false;
    bool footerPageNum = false, footerDate = false;

    bool AnyHeader() const { return headerFileName || headerUrlName || headerImageInfo || headerPrintInfo; }
    bool AnyFooter() const { return footerPageNum || footerDate; }
};

// The image to print: pixels and resolution (dots per inch as the file stores it).
struct PrintImage {
    int width = 0, height = 0;
    double xResolution = 0, yResolution = 0;
};

// Band height of the header or the footer when any of its items is on.
inline constexpr int kBandHeight = 50;

// A resolution as the layout uses it: whole dots per inch; below 1 (missing, zero, negative, not a
// number) counts as 72, as the PDF conversion takes it.
int EffectiveResolution(double resolution);

struct PrintRect {
    // The image: top left corner and size. Width and height are at least 1.
    int x = 0, y = 0, width = 1, height = 1;
    // The area between the margins and bands, and its top left corner.
    int availWidth = 1, availHeight = 1, originX = 0, originY = 0;
    int headerX = 0, headerY = 0, footerX = 0, footerY = 0;
    int headerBand = 0, footerBand = 0;
    // Largest width and height between the margins, in inches (the Print Options dialog's limits).
    double largestWidth = 0, largestHeight = 0;
};

// The layout of one printed page. Margins that leave no area between them fall back to the
// printable area (less the bands), so the result is never an empty or negative box; sizes are
// computed in 64 bits and bounded, so extreme resolutions cannot overflow.
// `capSpecifySize` caps a specified size at the area, as the Print Options preview draws it.
PrintRect ComputePrintRect(const PrinterMetrics& printer, const PrintSettings& settings,
                           const PrintImage& image, bool capSpecifySize = false);

// The Print Options preview's image rectangle: ComputePrintRect with the specified size capped.
inline PrintRect ComputeImageRect(const PrinterMetrics& printer, const PrintSettings& settings,
                                  const PrintImage& image) {
    return ComputePrintRect(printer, settings, image, true);
}

// Scales `width` x `height` down to fit inside `areaWidth` x `areaHeight` keeping its proportions:
// the side with the larger excess fits first, then the other side if it still overflows. A size that
// fits already is returned unchanged. Results are at least 1.
struct Size2 {
    std::int64_t width = 0, height = 0;
    friend bool operator==(const Size2&, const Size2&) = default;
};
Size2 FitInside(std::int64_t width, std::int64_t height, std::int64_t areaWidth, std::int64_t areaHeight);

// The preview page: the sheet scaled into the preview frame less 30 pixels each way, centred in it.
struct PreviewPage {
    int left = 0, top = 0, width = 0, height = 0; // the sheet in the frame, in screen pixels
    double scaleX = 0, scaleY = 0;                // screen pixels per printer dot
    // The printable area inside it.
    int printableLeft = 0, printableTop = 0, printableRight = 0, printableBottom = 0;
};
// Empty (zero size) when the frame is too small or the metrics have no sheet.
PreviewPage ComputePreviewPage(const PrinterMetrics& printer, int frameWidth, int frameHeight);

// One piece of text of the header or footer line: where its top left corner goes.
struct LineText {
    std::string text;
    int x = 0, y = 0;
    friend bool operator==(const LineText&, const LineText&) = default;
};

// Text width and height in device units.
using MeasureText = std::function<int(std::string_view)>;

struct HeaderSource {
    std::string address;  // the data path's begin address ("" without one)
    std::string fileName; // the image file's name, without folder and extension
    int imageWidth = 0, imageHeight = 0;
};

// The header texts, left to right. The address (URL Info) wins over the file name (File Info);
// both start at x 0; image and print info follow at a running x that starts at the header x and
// grows by the width of every text before it.
std::vector<LineText> HeaderLine(const PrintSettings& settings, const PrintRect& rect,
                                 const HeaderSource& source, const MeasureText& width);

// "    7/4/2009": the UTC date of `secondsSinceEpoch` without leading zeros.
std::string FooterDate(std::int64_t secondsSinceEpoch);

// The footer texts: the date at the footer x, one text height above the footer y; the page number
// ("Page %d " when `usptoPage`, else "Page %d of %d") centred across `drawingWidth` on the same line.
std::vector<LineText> FooterLine(const PrintSettings& settings, const PrintRect& rect, std::int64_t now,
                                 int page, int maxPage, bool usptoPage, int drawingWidth, int textHeight,
                                 const MeasureText& width);

// A device position as thousandths of an inch from the sheet's top left corner.
int ToThousandthsX(const PrinterMetrics& printer, std::int64_t x);
int ToThousandthsY(const PrinterMetrics& printer, std::int64_t y);

} // namespace viewer

/*
 * Prints one image as one page of a print job. The sheet is turned if needed, the layout is
 * computed in printer dots, and text and image positions are then converted to thousandths of an
 * inch for the job. Once the page has started, drawing goes on past a failure and the page is
 * still ended, with the first error returned.
 */
#include "viewershared/PrintPage.h"

namespace viewer {

namespace {

// Text widths and heights come in thousandths of an inch; the layout works in printer dots.
int Dots(int thousandths, int dpi) {
    // Multiplying in long long avoids int overflow before the division; 500 thousandths at 300 dpi
    // give 150 dots.
    return static_cast<int>(static_cast<long long>(thousandths) * dpi / 1000);
}

} // namespace

PrintImage PrintImageOf(const raster::Image& image) {
    double x = image.resolution.x, y = image.resolution.y;
    // Resolutions per centimetre become per inch, so 100 becomes 254. Other units pass through
    // unchanged.
    if (image.resolution.unit == raster::ResolutionUnit::Centimetre)
        x *= 2.54, y *= 2.54;
    return {image.Width(), image.Height(), x, y};
}

// In landscape mode a square image also turns the sheet; one taller than wide keeps it upright.
PrinterMetrics SheetForImage(const PrinterMetrics& portrait, bool landscapeMode, const raster::Image& image) {
    return landscapeMode && image.Width() >= image.Height() ? portrait.Turned() : portrait;
}

int PrintImagePage(print::PrintJob& job, const PrinterMetrics& portrait, bool landscapeMode,
                   const PrintSettings& settings, const raster::Image& image, const PageTexts& texts,
                   PrintRect* laidOut) {
    if (image.Empty())
        return print::kBadImage;
    const PrinterMetrics sheet = SheetForImage(portrait, landscapeMode, image);
    const PrintRect rect = ComputePrintRect(sheet, settings, PrintImageOf(image));
    // Filled in before the page starts, so the caller has the layout even if StartPage fails, but
    // not when the image is empty.
    if (laidOut)
        *laidOut = rect;
    // The page size is passed in inches, dots divided by dpi: 2550 dots at 300 give 8.5.
    const int dpiX = sheet.dpiX >= 1 ? sheet.dpiX : 300, dpiY = sheet.dpiY >= 1 ? sheet.dpiY : 300;
    int status = job.StartPage(
        {static_cast<double>(sheet.physicalWidth) / dpiX, static_cast<double>(sheet.physicalHeight) / dpiY});
    // No page is open at this point, so EndPage is not called.
    if (status != print::kOk)
        return status;
    const MeasureText width = [dpiX](std::string_view text) {
        return Dots(print::TextWidth(text, kPrintTextPoints), dpiX);
    };
    // Draws every piece of a line even after one fails, and records an error only if none came
    // earlier.
    auto draw = [&](const std::vector<LineText>& line) {
        for (const LineText& t : line)
            if (const int drawn = job.DrawText(t.text, ToThousandthsX(sheet, t.x), ToThousandthsY(sheet, t.y),
                                               kPrintTextPoints);
                drawn != print::kOk && status == print::kOk)
                status = drawn;
    };
    if (settings.AnyHeader())
        draw(HeaderLine(settings, rect, texts.header, width));
    if (settings.AnyFooter())
        draw(FooterLine(settings, rect, texts.now, texts.page, texts.maxPage, texts.usptoPage,
                        sheet.printableWidth, Dots(print::TextHeight(kPrintTextPoints), dpiY), width));
    // Both edges are converted from dots, rather than the width on its own. The sums are made in
    // 64 bits so that position plus size cannot overflow int.
    const print::Box box{ToThousandthsX(sheet, rect.x), ToThousandthsY(sheet, rect.y),
                         ToThousandthsX(sheet, static_cast<std::int64_t>(rect.x) + rect.width),
                         ToThousandthsY(sheet, static_cast<std::int64_t>(rect.y) + rect.height)};
    if (const int drawn = job.DrawImage(image, image.Whole(), box);
        drawn != print::kOk && status == print::kOk)
        status = drawn;
    // Runs after failed drawing too, so a started page is not left open; its own result counts
    // only if nothing failed before.
    const int ended = job.EndPage();
    return status != print::kOk ? status : ended;
}

} // namespace viewer

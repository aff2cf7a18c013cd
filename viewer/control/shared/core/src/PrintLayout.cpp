/*
 * Computes where an image, its header and its footer land on a printed sheet, and how the sheet
 * looks in a preview frame. ComputePrintRect works in device units counted from the corner of the
 * printable area: it finds the space between margins and bands, sizes the image by the print style
 * and aligns it there. HeaderLine and FooterLine place their texts from the rectangle it returns,
 * while ComputePreviewPage scales the whole sheet into the frame.
 */
#include "viewershared/PrintLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace viewer {

namespace {

// Device sizes are kept far below the int range: a sheet of a hundred metres at 10000 dpi fits.
constexpr std::int64_t kMaxDevice = 40'000'000;

// For positions, which may be negative, for instance when an image larger than its area is
// centred. Sizes go through AtLeastOne, which lifts zero and negative values to 1.
std::int64_t Bound(std::int64_t v) {
    return std::clamp<std::int64_t>(v, -kMaxDevice, kMaxDevice);
}

int AtLeastOne(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, 1, kMaxDevice));
}

// A missing resolution counts as 300, so that dividing by the result is always possible.
int PrinterDpi(int dpi) {
    return dpi >= 1 ? dpi : 300;
}

// Inches to device units, truncated; a negative, missing or absurd margin counts as 0 or the bound.
std::int64_t ToDevice(int dpi, double inches) {
    const double v = static_cast<double>(dpi) * inches;
    // The negated comparison also catches NaN, for which v > 0 is false. The upper bound is tested
    // before the cast, which is undefined for a value that does not fit. 0.333 inch at 300 dpi is
    // 99.9 and gives 99.
    if (!(v > 0))
        return 0;
    if (v >= static_cast<double>(kMaxDevice))
        return kMaxDevice;
    return static_cast<std::int64_t>(v);
}

// Rounding a * b / c for positive values.
std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) {
    // Adding half the divisor turns truncation into rounding: 5 * 300 / 72 becomes (1500 + 36) /
    // 72 = 21, where plain division gives 20.
    return (a * b + c / 2) / c;
}

// The first size of the 10 % growth steps where a side reaches its limit; the height wins a tie.
Size2 Grow(std::int64_t W, std::int64_t H, std::int64_t Lx, std::int64_t Ly, std::int64_t Xd, std::int64_t Yd,
           std::int64_t Aw, std::int64_t Ah, bool& found) {
    found = false;
    // Truncation only ever makes a step smaller, so no step before the one the exact arithmetic
    // reaches can reach the limit: start just before it instead of walking from 100 %.
    const double sw = static_cast<double>(Aw) * Xd * 100.0 / (static_cast<double>(Lx) * W);
    const double sh = static_cast<double>(Ah) * Yd * 100.0 / (static_cast<double>(Ly) * H);
    // The percentage at which the nearer side reaches its limit, turned into a step number and set
    // back by one step against floating point error. At 250 % this is (250 - 100) / 10 - 1 = 14,
    // so the walk starts at 240 %.
    const double first = (std::min(sw, sh) - 100.0) / 10.0 - 1.0;
    std::int64_t k = first > 0 ? static_cast<std::int64_t>(first) : 0;
    // The guard bounds the walk. If it runs out, found stays false and ComputePrintRect falls back
    // to FitInside.
    for (int guard = 0; guard < 100000; ++guard, ++k) {
        const std::int64_t s = 100 + 10 * k;
        const std::int64_t w = Lx * (W * s / 100) / Xd, h = Ly * (H * s / 100) / Yd;
        // The side that reaches its limit is set to exactly that limit, and the other keeps its
        // value of this step.
        if (h >= Ah) {
            found = true;
            return {w, Ah};
        }
        if (w >= Aw) {
            found = true;
            return {Aw, h};
        }
    }
    return {};
}

} // namespace

// The negated test sends NaN as well as values below 1 to 72. The result lies between 1 and
// 1000000 and can be used as a divisor.
int EffectiveResolution(double resolution) {
    if (!(resolution >= 1))
        return 72;
    if (resolution > 1'000'000)
        return 1'000'000;
    return static_cast<int>(resolution);
}

// Fills a fresh object, so each old value is still there to be read after its counterpart has been
// set.
PrinterMetrics PrinterMetrics::Turned() const {
    PrinterMetrics t;
    t.dpiX = dpiY;
    t.dpiY = dpiX;
    t.physicalWidth = physicalHeight;
    t.physicalHeight = physicalWidth;
    t.printableWidth = printableHeight;
    t.printableHeight = printableWidth;
    // Turned a quarter anticlockwise: the old right edge becomes the top.
    t.offsetX = offsetY;
    t.offsetY = RightUnprintable();
    return t;
}

PrinterMetrics PrinterMetrics::ForSheet(double widthInches, double heightInches, double left, double top,
                                        double right, double bottom, int dpiX, int dpiY) {
    PrinterMetrics m;
    m.dpiX = PrinterDpi(dpiX);
    m.dpiY = PrinterDpi(dpiY);
    m.physicalWidth = AtLeastOne(std::llround(widthInches * m.dpiX));
    m.physicalHeight = AtLeastOne(std::llround(heightInches * m.dpiY));
    // The offset is kept below the sheet size, and negative edges count as 0. For 8.5 inches at
    // 300 dpi with 0.25 inch on each side the sheet is 2550 wide, the offset 75 and the printable
    // width 2550 - 75 - 75 = 2400.
    m.offsetX = static_cast<int>(
        std::clamp<std::int64_t>(std::llround(std::max(0.0, left) * m.dpiX), 0, m.physicalWidth - 1));
    m.offsetY = static_cast<int>(
        std::clamp<std::int64_t>(std::llround(std::max(0.0, top) * m.dpiY), 0, m.physicalHeight - 1));
    const std::int64_t r = std::llround(std::max(0.0, right) * m.dpiX);
    const std::int64_t b = std::llround(std::max(0.0, bottom) * m.dpiY);
    m.printableWidth = AtLeastOne(m.physicalWidth - m.offsetX - r);
    m.printableHeight = AtLeastOne(m.physicalHeight - m.offsetY - b);
    return m;
}

// Only shrinks: a size that fits is returned as it is. Sides below 1 are raised to 1 first, which
// keeps the divisions valid.
Size2 FitInside(std::int64_t width, std::int64_t height, std::int64_t areaWidth, std::int64_t areaHeight) {
    width = std::max<std::int64_t>(width, 1);
    height = std::max<std::int64_t>(height, 1);
    areaWidth = std::max<std::int64_t>(areaWidth, 1);
    areaHeight = std::max<std::int64_t>(areaHeight, 1);
    if (width <= areaWidth && height <= areaHeight)
        return {width, height};
    // The side with the larger excess in units is fitted first. It need not have the larger ratio,
    // so the other side is checked afterwards. 3000 x 300 into 2000 x 100 exceeds by 1000 and 200:
    // the first step gives 2000 x 200, the second 1000 x 100.
    if (width - areaWidth >= height - areaHeight) {
        height = std::max<std::int64_t>(1, height * areaWidth / width);
        width = areaWidth;
        if (height > areaHeight) {
            width = std::max<std::int64_t>(1, width * areaHeight / height);
            height = areaHeight;
        }
    } else {
        width = std::max<std::int64_t>(1, width * areaHeight / height);
        height = areaHeight;
        if (width > areaWidth) {
            height = std::max<std::int64_t>(1, height * areaWidth / width);
            width = areaWidth;
        }
    }
    return {width, height};
}

PrintRect ComputePrintRect(const PrinterMetrics& printer, const PrintSettings& settings,
                           const PrintImage& image, bool capSpecifySize) {
    PrintRect r;
    const std::int64_t Lx = PrinterDpi(printer.dpiX), Ly = PrinterDpi(printer.dpiY);
    const std::int64_t horzRes = std::max(printer.printableWidth, 1),
                       vertRes = std::max(printer.printableHeight, 1);
    r.headerBand = settings.AnyHeader() ? kBandHeight : 0;
    r.footerBand = settings.AnyFooter() ? kBandHeight : 0;

    // Horizontal: the area between the margins, wherever the printable area starts.
    const std::int64_t Lm = ToDevice(static_cast<int>(Lx), settings.leftMargin);
    const std::int64_t Rm = ToDevice(static_cast<int>(Lx), settings.rightMargin);
    std::int64_t Aw = Bound(printer.physicalWidth - Lm - Rm);
    // Margins count from the edge of the sheet and positions from the printable area, hence the
    // subtraction. A margin smaller than the unprintable edge would start before the printable
    // area and is moved to 0.
    std::int64_t x0 = std::max<std::int64_t>(Lm - printer.offsetX, 0);
    if (Aw < 1) { // margins wider than the sheet: the printable area instead
        Aw = horzRes;
        x0 = 0;
    }

    // Vertical: the bands sit inside the margins.
    const std::int64_t Bu = printer.BottomUnprintable();
    const std::int64_t Tm = ToDevice(static_cast<int>(Ly), settings.topMargin);
    const std::int64_t Bm = ToDevice(static_cast<int>(Ly), settings.bottomMargin);
    // What the top margin and header take from the printable height. With a margin of 300 units
    // and an offset of 50, the header line starts at 250 and the image area at 250 plus the band.
    const std::int64_t T = r.headerBand + Tm - printer.offsetY;
    const std::int64_t B = Bm + r.footerBand - Bu;
    std::int64_t Ah = Bound(vertRes - T - B);
    std::int64_t y0 = std::max<std::int64_t>(T, 0);
    std::int64_t headerY = std::max<std::int64_t>(Tm - printer.offsetY, 0);
    std::int64_t footerY = std::max<std::int64_t>(Bu + vertRes - Bm, 0);
    // The margins are given up first: the bands move to the edges of the printable area, and the
    // image gets what lies between them.
    if (Ah < 1) {
        headerY = 0;
        footerY = vertRes;
        y0 = r.headerBand;
        Ah = vertRes - r.headerBand - r.footerBand;
        if (Ah < 1) { // not even the bands fit: the image takes the printable height
            y0 = 0;
            Ah = vertRes;
        }
    }
    r.availWidth = AtLeastOne(Aw);
    r.availHeight = AtLeastOne(Ah);
    r.originX = static_cast<int>(Bound(x0));
    r.originY = static_cast<int>(Bound(y0));
    r.headerX = r.footerX = r.originX;
    r.headerY = static_cast<int>(Bound(headerY));
    r.footerY = static_cast<int>(Bound(footerY));
    r.largestWidth = static_cast<double>(Aw) / static_cast<double>(Lx);
    r.largestHeight = static_cast<double>(Ah) / static_cast<double>(Ly);

    const std::int64_t W = std::max(image.width, 1), H = std::max(image.height, 1);
    const std::int64_t Xd = EffectiveResolution(image.xResolution),
                       Yd = EffectiveResolution(image.yResolution);

    std::int64_t width = 1, height = 1;
    switch (settings.style) {
    case kFitToPage:
        if (!settings.maintainAspect) {
            width = Aw;
            height = Ah;
            break;
        } else {
            // The size at the image's own resolution: 1000 pixels at 100 dpi are 3000 units on a
            // 300 dpi printer. Grow is used only if both sides are below the area; otherwise
            // FitInside shrinks the image or keeps it.
            const std::int64_t w = W * Lx / Xd, h = H * Ly / Yd;
            Size2 fitted;
            bool grown = false;
            if (w < Aw && h < Ah)
                fitted = Grow(W, H, Lx, Ly, Xd, Yd, Aw, Ah, grown);
            if (!grown)
                fitted = FitInside(w, h, Aw, Ah);
            width = fitted.width;
            height = fitted.height;
        }
        break;
    case kPrinterDpi:
        width = W;
        height = H;
        break;
    case kSpecifySize:
        width = ToDevice(static_cast<int>(Lx), settings.widthSize);
        // With the aspect kept only the width setting counts, and the height follows from the
        // pixels: a width of 1200 for a 400 x 300 image gives 900. The height setting is then
        // ignored.
        if (settings.maintainAspect)
            height = static_cast<std::int64_t>(static_cast<double>(width) * static_cast<double>(H) /
                                               static_cast<double>(W));
        else
            height = ToDevice(static_cast<int>(Ly), settings.heightSize);
        if (capSpecifySize) {
            width = std::min(width, Aw);
            height = std::min(height, Ah);
        }
        break;
    case kImageDpi:
    default:
        width = MulDiv(W, Lx, Xd);
        height = MulDiv(H, Ly, Yd);
        break;
    }
    r.width = AtLeastOne(width);
    r.height = AtLeastOne(height);

    // 0 aligns to the near edge, 2 to the far edge, and other values centre, here and for the
    // vertical axis. An image wider than the area starts before it when centred: 300 units in 100
    // begin at x0 - 100.
    switch (settings.horzAlign) {
    case 0:
        r.x = r.originX;
        break;
    case 2:
        r.x = static_cast<int>(Bound(x0 + Aw - r.width));
        break;
    default:
        r.x = static_cast<int>(Bound(x0 + (Aw - r.width) / 2));
        break;
    }
    switch (settings.vertAlign) {
    case 0:
        r.y = r.originY;
        break;
    case 2:
        r.y = static_cast<int>(Bound(y0 + Ah - r.height));
        break;
    default:
        r.y = static_cast<int>(Bound(y0 + (Ah - r.height) / 2));
        break;
    }
    return r;
}

PreviewPage ComputePreviewPage(const PrinterMetrics& printer, int frameWidth, int frameHeight) {
    PreviewPage p;
    // Leaves 30 units of the frame free in each direction, which centring splits into at least 15
    // on a side. A frame too small for that gets the default page back.
    const int areaW = frameWidth - 30, areaH = frameHeight - 30;
    if (areaW < 1 || areaH < 1 || printer.physicalWidth < 1 || printer.physicalHeight < 1)
        return p;
    const Size2 s = FitInside(printer.physicalWidth, printer.physicalHeight, areaW, areaH);
    p.width = static_cast<int>(s.width);
    p.height = static_cast<int>(s.height);
    p.left = (frameWidth - p.width) / 2;
    p.top = (frameHeight - p.height) / 2;
    // The scale comes from the rounded page size and not from the frame, so the scaled sheet ends
    // exactly at the edge of the drawn page.
    p.scaleX = static_cast<double>(p.width) / printer.physicalWidth;
    p.scaleY = static_cast<double>(p.height) / printer.physicalHeight;
    p.printableLeft = p.left + static_cast<int>(printer.offsetX * p.scaleX);
    p.printableTop = p.top + static_cast<int>(printer.offsetY * p.scaleY);
    p.printableRight = p.left + p.width - static_cast<int>(printer.RightUnprintable() * p.scaleX);
    p.printableBottom = p.top + p.height - static_cast<int>(printer.BottomUnprintable() * p.scaleY);
    return p;
}

std::vector<LineText> HeaderLine(const PrintSettings& settings, const PrintRect& rect,
                                 const HeaderSource& source, const MeasureText& width) {
    std::vector<LineText> line;
    int x = rect.headerX;
    const int y = rect.headerY;
    // The address replaces the file name for the whole job.
    const bool fileName = settings.headerFileName && !settings.headerUrlName;
    if (settings.headerUrlName) {
        line.push_back({"    " + source.address, 0, y});
        x += width(line.back().text);
    }
    if (fileName) {
        line.push_back({"    " + source.fileName, 0, y});
        x += width(line.back().text);
    }
    if (settings.headerImageInfo) {
        line.push_back(
            {"   ( " + std::to_string(source.imageWidth) + " x " + std::to_string(source.imageHeight) + " ) ",
             x, y});
        // Each text moves x on by its measured width, so the next part follows directly; the
        // blanks inside the texts make the gap.
        x += width(line.back().text);
    }
    if (settings.headerPrintInfo) {
        std::string text = "    ";
        const std::string size = std::to_string(rect.width) + " x " + std::to_string(rect.height);
        switch (settings.style) {
        case kFitToPage:
            text += "Fit To Page";
            break;
        case kPrinterDpi:
            text += "Printer Resolution " + size;
            break;
        case kSpecifySize:
            text += "Custom Size at " + size;
            break;
        default:
            text += "Image Resolution";
            break;
        }
        line.push_back({text, x, y});
    }
    return line;
}

std::string FooterDate(std::int64_t secondsSinceEpoch) {
    // Days to a civil date (proleptic Gregorian), valid for any day count.
    std::int64_t days = secondsSinceEpoch / 86400;
    // Division truncates toward zero, so a moment before 1970 would fall on the day after: -1 /
    // 86400 is 0, and the step back gives day -1, which is 12/31/1969. No time zone is applied.
    if (secondsSinceEpoch % 86400 < 0)
        --days;
    // Moves the start of the count to 1 March of the year 0, which puts the leap day at the end of
    // a counted year. An era is 400 years, or 146097 days.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, so 10 and 11 are January and February and belong to the next
    // calendar year. Day 0 gives era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1/1/1970.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return "    " + std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y);
}

std::vector<LineText> FooterLine(const PrintSettings& settings, const PrintRect& rect, std::int64_t now,
                                 int page, int maxPage, bool usptoPage, int drawingWidth, int textHeight,
                                 const MeasureText& width) {
    std::vector<LineText> line;
    int y = rect.footerY;
    if (settings.footerDate) {
        y -= textHeight;
        line.push_back({FooterDate(now), rect.footerX, y});
    }
    if (settings.footerPageNum) {
        char text[64];
        if (usptoPage)
            std::snprintf(text, sizeof text, "Page %d ", page);
        else
            std::snprintf(text, sizeof text, "Page %d of %d", page, maxPage);
        // Centred on the whole drawing width, not on the image or the area between the margins.
        line.push_back({text, (drawingWidth - width(text)) / 2, y});
    }
    return line;
}

// Adding the offset turns a position in the printable area into one on the sheet, in thousandths
// of an inch: 225 with an offset of 75 at 300 dpi gives 1000.
int ToThousandthsX(const PrinterMetrics& printer, std::int64_t x) {
    return static_cast<int>(
        std::llround(static_cast<double>(x + printer.offsetX) * 1000.0 / PrinterDpi(printer.dpiX)));
}

int ToThousandthsY(const PrinterMetrics& printer, std::int64_t y) {
    return static_cast<int>(
        std::llround(static_cast<double>(y + printer.offsetY) * 1000.0 / PrinterDpi(printer.dpiY)));
}

} // namespace viewer

/*
 * Checks in exact dots where an image, its header and its footer land on a Letter sheet, and how a
 * progress position becomes a painted width. The layout tests take a sheet and a set of print
 * settings from two helpers, run them through the layout functions and compare the rectangle with
 * numbers worked out by hand. Those numbers rest on 300 dots per inch and on margins left at their
 * one-inch default, so changing either moves many of them. The text tests pass in a simple
 * measuring function, which keeps the expected positions free of fonts.
 */
#include "viewershared/PrintLayout.h"
#include "viewershared/ProgressFill.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace viewer;

// Letter at 300 dpi with a quarter inch the printer cannot reach on every side: the area between
// one-inch margins is 1950 x 2700 dots at (225, 225) of the printable area.
PrinterMetrics Letter() {
    // The sheet is 8.5 x 300 = 2550 by 3300 dots, of which 2400 x 3150 can be printed. Positions
    // count from the printable corner, so a one-inch margin starts at 300 - 75 = 225.
    return PrinterMetrics::ForSheet(8.5, 11, 0.25, 0.25, 0.25, 0.25);
}

// Everything but style and aspect stays at the PrintSettings defaults. The expected values lean on
// those defaults, for example one-inch margins and a specified height of 4 inches.
PrintSettings Style(int style, bool aspect = true) {
    PrintSettings s;
    s.style = style;
    s.maintainAspect = aspect;
    return s;
}

TEST(PrintLayout, LetterSheetMetrics) {
    const PrinterMetrics m = Letter();
    EXPECT_EQ(m.physicalWidth, 2550);
    EXPECT_EQ(m.printableHeight, 3150);
    EXPECT_EQ(m.offsetX, 75);
    EXPECT_EQ(m.RightUnprintable(), 75);
    EXPECT_EQ(m.BottomUnprintable(), 75);
    // Turning swaps the sides together with their unprintable strips: the new height is the old
    // 2550 width, less 75 dots at both ends, which gives 2400.
    const PrinterMetrics t = m.Turned();
    EXPECT_EQ(t.physicalWidth, 3300);
    EXPECT_EQ(t.printableHeight, 2400);
}

TEST(PrintLayout, SizeByStyleWithAndWithoutAspect) {
    // 600 x 900 pixels at 200 dpi: 900 x 1350 dots at its own size.
    const PrintImage small{600, 900, 200, 200};
    // 4000 x 5000 at 300 dpi overflows both ways, the height more: the first pass leaves the
    // width too wide, so a second pass fits it.
    const PrintImage big{4000, 5000, 300, 300};
    // 3000 x 1500 at 100 dpi: the width overflows more; one pass.
    const PrintImage wide{3000, 1500, 100, 100};
    // Width and height are in printer dots. The name goes into the failure trace, as the rows
    // share one loop.
    struct Case {
        const char* name;
        PrintImage image;
        PrintSettings settings;
        int width, height;
    } cases[] = {
        {"image dpi", small, Style(kImageDpi), 900, 1350},
        {"printer dpi", small, Style(kPrinterDpi), 600, 900},
        // Grows in 10 % steps: at 200 % the height reaches 2700 first.
        {"fit grows", small, Style(kFitToPage), 1800, 2700},
        {"fit without aspect fills the area", small, Style(kFitToPage, false), 1950, 2700},
        {"fit two-pass shrink", big, Style(kFitToPage), 1950, 2437},
        {"fit one-pass shrink", wide, Style(kFitToPage), 1950, 975},
        {"specify size keeps the aspect", small,
         [] {
             // With the aspect kept the width decides: 4 inches are 1200 dots and the height
             // becomes 1200 x 900 / 600 = 1800. The height of 1 inch is set to show that it is
             // ignored; used, it would give 300.
             PrintSettings s = Style(kSpecifySize);
             s.widthSize = 4;
             s.heightSize = 1;
             return s;
         }(),
         1200, 1800},
        {"specify size without aspect", small,
         [] {
             PrintSettings s = Style(kSpecifySize, false);
             s.widthSize = 4;
             s.heightSize = 1;
             return s;
         }(),
         1200, 300},
        {"specify size wider than the sheet is printed as asked", small,
         [] {
             // 8 inches are 2400 dots, wider than the 1950 between the margins, and still come
             // back uncut. The height is the default 4 inches, 1200 dots.
             PrintSettings s = Style(kSpecifySize, false);
             s.widthSize = 8;
             return s;
         }(),
         2400, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintRect r = ComputePrintRect(Letter(), c.settings, c.image);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        // The area depends on sheet, margins and bands but not on style or image, so the same two
        // numbers hold for the whole table.
        EXPECT_EQ(r.availWidth, 1950);
        EXPECT_EQ(r.availHeight, 2700);
    }
    // The preview caps a specified size at the area.
    PrintSettings s = Style(kSpecifySize, false);
    // 8 x 10 inches would be 2400 x 3000 dots. ComputeImageRect cuts both sides to 1950 x 2700,
    // where ComputePrintRect above let a width of 2400 through.
    s.widthSize = 8;
    s.heightSize = 10;
    const PrintRect capped = ComputeImageRect(Letter(), s, small);
    EXPECT_EQ(capped.width, 1950);
    EXPECT_EQ(capped.height, 2700);
}

TEST(PrintLayout, AlignmentsBothWays) {
    const PrintImage small{600, 900, 200, 200}; // 900 x 1350 dots
    // Alignment 0 is the near edge, 1 the middle and 2 the far edge. The free space is 1950 - 900
    // = 1050 across and 2700 - 1350 = 1350 down, so the middle is 225 + 525 = 750 and 225 + 675 =
    // 900.
    struct Case {
        int horz, vert, x, y;
    } cases[] = {
        {0, 0, 225, 225}, {1, 1, 750, 900}, {2, 2, 1275, 1575}, {0, 2, 225, 1575}, {2, 0, 1275, 225},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horz << "," << c.vert);
        // The image's own size leaves room both ways; a fitted image would fill the height and
        // hide the vertical alignment.
        PrintSettings s = Style(kImageDpi);
        s.horzAlign = c.horz;
        s.vertAlign = c.vert;
        const PrintRect r = ComputePrintRect(Letter(), s, small);
        EXPECT_EQ(r.x, c.x);
        EXPECT_EQ(r.y, c.y);
    }
}

TEST(PrintLayout, HeaderAndFooterBandsShortenTheArea) {
    // A band takes 50 dots. The header band also pushes the origin down, from 225 to 275, while
    // the footer band just shortens the area from below.
    struct Case {
        bool header, footer;
        int originY, availHeight;
    } cases[] = {{false, false, 225, 2700},
                 {true, false, 275, 2650},
                 {false, true, 225, 2650},
                 {true, true, 275, 2600}};
    for (const Case& c : cases) {
        PrintSettings s = Style(kImageDpi);
        // One item is enough to claim a band, so a single flag stands for the header and another
        // for the footer.
        s.headerImageInfo = c.header;
        s.footerDate = c.footer;
        const PrintRect r = ComputePrintRect(Letter(), s, {600, 900, 200, 200});
        EXPECT_EQ(r.originY, c.originY);
        EXPECT_EQ(r.availHeight, c.availHeight);
        EXPECT_EQ(r.headerBand, c.header ? 50 : 0);
        // The lines sit inside the margins whatever the bands.
        EXPECT_EQ(r.headerY, 225);
        // The footer line belongs at the lower margin, 225 + 2700 = 2925, and must not move up
        // when the area shrinks.
        EXPECT_EQ(r.footerY, 2925);
        EXPECT_EQ(r.headerX, 225);
    }
}

TEST(PrintLayout, ImagesWithoutResolutionCountAs72Dpi) {
    // Resolutions below 1 are treated as missing. NaN needs care: it compares false with
    // everything, so a plain test for a value below 1 would let it through to the division.
    for (double res : {0.0, -5.0, 0.5, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(res);
        EXPECT_EQ(EffectiveResolution(res), 72);
        const PrintRect dpi = ComputePrintRect(Letter(), Style(kImageDpi), {600, 900, res, res});
        EXPECT_EQ(dpi.width, 2500); // 600 x 300 / 72, rounded
        EXPECT_EQ(dpi.height, 3750);
        // The 2500 x 3750 dots exceed the area by 550 across and 1050 down. The height is fitted
        // first, to 2700, and the width follows as 2500 x 2700 / 3750 = 1800, which already fits.
        const PrintRect fit = ComputePrintRect(Letter(), Style(kFitToPage), {600, 900, res, res});
        EXPECT_EQ(fit.width, 1800);
        EXPECT_EQ(fit.height, 2700);
    }
}

TEST(PrintLayout, ExtremeSizesStayInsideTheArea) {
    struct Case {
        PrintImage image;
    } cases[] = {
        {{1, 1, 1e12, 1e12}},     // grows a million-fold without overflow
        {{200000, 200000, 1, 1}}, // shrinks from 60 million dots
        {{1, 262144, 1e6, 1}},    // a needle
        {{262144, 1, 1, 1e-300}},
    };
    // A needle scaled to fit has a short side far below one dot, so the lower bound of 1 matters
    // as much as the upper one: a side rounded to 0 would leave nothing to draw.
    for (const Case& c : cases) {
        const PrintRect r = ComputePrintRect(Letter(), Style(kFitToPage), c.image);
        EXPECT_GE(r.width, 1);
        EXPECT_GE(r.height, 1);
        EXPECT_LE(r.width, r.availWidth);
        EXPECT_LE(r.height, r.availHeight);
    }
    // For a square the width is the tighter limit, 1950 against 2700, and growth must end exactly
    // on it instead of one step short.
    const PrintRect grown = ComputePrintRect(Letter(), Style(kFitToPage), {1, 1, 1e12, 1e12});
    EXPECT_EQ(grown.width, 1950);
}

TEST(PrintLayout, MarginsThatLeaveNoAreaUseThePrintableArea) {
    PrintSettings s = Style(kFitToPage, false);
    // Without the aspect the image takes the whole area, so its width also shows which area was
    // chosen.
    s.leftMargin = s.rightMargin = 5; // 10 inches on an 8.5 inch sheet
    s.topMargin = 6;
    s.bottomMargin = 1e300; // absurd values do not overflow either
    s.footerPageNum = true;
    const PrintRect r = ComputePrintRect(Letter(), s, {600, 900, 200, 200});
    EXPECT_EQ(r.originX, 0);
    // The printable width, 2550 - 2 x 75 dots.
    EXPECT_EQ(r.availWidth, 2400);
    EXPECT_EQ(r.originY, 0);
    EXPECT_EQ(r.availHeight, 3100); // less the footer band
    EXPECT_EQ(r.width, 2400);
    // With the margins dropped the footer line falls to the end of the printable height, 3150,
    // although the band still shortens the image area to 3100.
    EXPECT_EQ(r.footerY, 3150);
    // The right margin is still 5 inches here. The left edge must stay at 0 and not go to a
    // negative position.
    s.leftMargin = -3; // a negative margin counts as none
    EXPECT_EQ(ComputePrintRect(Letter(), s, {600, 900, 200, 200}).originX, 0);
}

TEST(PrintLayout, PreviewPageFitsTheFrame) {
    const PrinterMetrics m = Letter();
    // 300 x 300 frame: 270 x 270 for the sheet; the height limits: 208 x 270.
    const PreviewPage p = ComputePreviewPage(m, 300, 300);
    // The sheet gets 90 % of the frame. At full height the width is 270 x 2550 / 3300 = 208.6,
    // truncated to 208.
    EXPECT_EQ(p.width, 208);
    EXPECT_EQ(p.height, 270);
    // Half of what is left over: (300 - 208) / 2 = 46 across and (300 - 270) / 2 = 15 down.
    EXPECT_EQ(p.left, 46);
    EXPECT_EQ(p.top, 15);
    // The unprintable 75 dots shrink with the sheet: 75 x 208 / 2550 is just over 6 pixels, taken
    // off at both sides.
    EXPECT_EQ(p.printableLeft, 46 + 6);
    EXPECT_EQ(p.printableRight, 46 + 208 - 6);
    // Landscape: the width limits.
    const PreviewPage t = ComputePreviewPage(m.Turned(), 300, 300);
    EXPECT_EQ(t.width, 270);
    EXPECT_EQ(t.height, 208);
    // A frame too small draws nothing.
    EXPECT_EQ(ComputePreviewPage(m, 20, 300).width, 0);
}

// Measures 10 units per character, so the expected x positions below can be counted from the
// length of the texts.
int Chars(std::string_view s) {
    return static_cast<int>(s.size()) * 10;
}

TEST(PrintLayout, HeaderTexts) {
    // The rectangle is filled in by hand and not computed: HeaderLine needs just the header
    // position and, for the printed size in the texts, width and height.
    PrintRect r;
    r.headerX = 225;
    r.headerY = 200;
    r.width = 900;
    r.height = 1350;
    // 600 x 900 are the image's pixels. They appear in the image info, while the print info shows
    // the 900 x 1350 dots of the rectangle.
    const HeaderSource source{"http://host/a.tif", "a", 600, 900};
    struct Case {
        const char* name;
        bool url, file, info, print;
        int style;
        std::vector<LineText> line;
    } cases[] = {
        {"address wins over the file name",
         true,
         true,
         false,
         false,
         kImageDpi,
         {{"    http://host/a.tif", 0, 200}}},
        {"file name", false, true, false, false, kImageDpi, {{"    a", 0, 200}}},
        {"running x after the file name",
         false,
         true,
         true,
         true,
         kPrinterDpi,
         {{"    a", 0, 200},
          {"   ( 600 x 900 ) ", 275, 200},
          {"    Printer Resolution 900 x 1350", 445, 200}}},
        {"image info alone starts at the header x",
         false,
         false,
         true,
         false,
         kImageDpi,
         {{"   ( 600 x 900 ) ", 225, 200}}},
        {"fit", false, false, false, true, kFitToPage, {{"    Fit To Page", 225, 200}}},
        {"image dpi", false, false, false, true, kImageDpi, {{"    Image Resolution", 225, 200}}},
        {"custom", false, false, false, true, kSpecifySize, {{"    Custom Size at 900 x 1350", 225, 200}}},
    };
    // In the row with three texts the name is drawn at 0, but the running x counts from headerX:
    // 225 + 5 characters x 10 = 275, then 17 characters more give 445. An item whose predecessors
    // are off starts at 225.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintSettings s = Style(c.style);
        s.headerUrlName = c.url;
        s.headerFileName = c.file;
        s.headerImageInfo = c.info;
        s.headerPrintInfo = c.print;
        EXPECT_EQ(HeaderLine(s, r, source, Chars), c.line);
    }
}

TEST(PrintLayout, FooterTexts) {
    // This is midnight UTC at the start of the day, and the next case the last second of one. A
    // conversion in local time would fail one of them in zones away from UTC.
    EXPECT_EQ(FooterDate(1246665600), "    7/4/2009");
    EXPECT_EQ(FooterDate(1767657599), "    1/5/2026"); // the last second of the day, UTC
    // One second before the epoch belongs to the previous day, so the division into days may not
    // round towards zero.
    EXPECT_EQ(FooterDate(-1), "    12/31/1969");
    PrintRect r;
    r.footerX = 225;
    r.footerY = 2925;
    PrintSettings s;
    // The date line sits at 2925 - 40 = 2885. The page text has 11 characters, so it is centred at
    // (2400 - 110) / 2 = 1145.
    s.footerDate = s.footerPageNum = true;
    // The date moves the line up by its height; the page number is centred on the same line.
    EXPECT_EQ(FooterLine(s, r, 1246665600, 2, 3, false, 2400, 40, Chars),
              (std::vector<LineText>{{"    7/4/2009", 225, 2885}, {"Page 2 of 3", 1145, 2885}}));
    s.footerDate = false;
    // The true flag drops the total, so 12 does not show. Seven characters, the trailing blank
    // included, are centred at (2400 - 70) / 2 = 1165. Without a date the line stays at 2925.
    EXPECT_EQ(FooterLine(s, r, 0, 7, 12, true, 2400, 40, Chars),
              (std::vector<LineText>{{"Page 7 ", 1165, 2925}}));
}

TEST(PrintLayout, DevicePositionsOnTheSheet) {
    // The unprintable strip is added before converting, to measure from the paper's edge: (225 +
    // 75) / 300 inch is 1000 thousandths, and 0 becomes 75 / 300 = 250.
    EXPECT_EQ(ToThousandthsX(Letter(), 225), 1000);
    EXPECT_EQ(ToThousandthsY(Letter(), 0), 250);
}

TEST(ProgressFill, PercentAndFilledWidth) {
    // The bar is 200 wide. The filled width is the right edge less 2, or 0 when the edge is
    // negative: 33 % gives an edge of 65 and a width of 63.
    struct Case {
        int lower, upper, pos, percent, rightEdge, width;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},       // range 0 counts as 1
        {0, 0, 1, 100, 199, 197}, // the whole width less the single-precision shortfall
        {0, 10, 5, 50, 99, 97},   // 50 % of 200 ends at 99, not 100
        {0, 10, 10, 100, 199, 197}, {0, 10, 15, 150, 199, 197}, // beyond the upper end fills no more
        {0, 3, 1, 33, 65, 63},      {0, 3, 2, 66, 131, 129},
        {0, 3, 3, 100, 199, 197},   {10, 0, 0, 100, 199, 197}, // |lower| counts
        {0, 10, -3, -30, -59, 0},                              // nothing painted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << ".." << c.upper << " @" << c.pos);
        ProgressState p;
        p.SetRange(c.lower, c.upper);
        p.SetPos(c.pos);
        // The percentage is not limited, 15 of 10 reads 150 and -3 reads -30. The limit at the
        // upper end applies to the painted part.
        EXPECT_EQ(p.Percent(), c.percent);
        const ProgressState::Fill f = p.FilledPart(200, 20);
        EXPECT_EQ(f.rightEdge, c.rightEdge);
        EXPECT_EQ(f.width, c.width);
        // The height loses 2 of its 20 like the width, and an empty fill has no height either.
        EXPECT_EQ(f.height, c.width ? 18 : 0);
    }
    // A new state must be usable before SetRange is called, hence the checks on its defaults.
    ProgressState fresh;
    EXPECT_EQ(fresh.Range(), 100);
    EXPECT_EQ(fresh.Step(), 10);
}

} // namespace

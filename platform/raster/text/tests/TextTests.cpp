/*
 * Draws short texts into in-memory pages and checks where the black pixels land, without stored
 * reference pictures. Most tests open a font, draw on a page filled with white, reduce the result
 * to a bounding box and count of zero-valued pixels, and hold that against the font's measured
 * width and requested height. The opaque test starts from a black page instead and looks for
 * white. The last test needs no page and compares decoded strings. Tolerances of a few pixels
 * leave room for side bearings, so the checks do not depend on exact glyph shapes.
 */
#include "raster/Text.h"

#include "raster/ImageLibrary.h"
#include "raster/Operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

using raster::Area;
using raster::Font;
using raster::FontRequest;
using raster::Image;
using raster::TextAlign;

struct Ink {
    // The bounds are inclusive. They start inverted, so the first pixel found replaces all four
    // through min and max.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
    bool Any() const { return count > 0; }
};

// Black pixels of a page that started white (1-bit: 0, 8-bit grey: index 0, 24-bit: 0).
Ink InkOf(const Image& image, const Area& within) {
    Ink ink;
    // Both ends are included because an Area's right and bottom are its last column and row: {40,
    // 20, 439, 119} is 400 by 100.
    for (int y = within.top; y <= within.bottom; ++y)
        for (int x = within.left; x <= within.right; ++x)
            if (image.Get(x, y) == 0) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
                ++ink.count;
            }
    return ink;
}

// Failures are reported with EXPECT because gtest's ASSERT macros return without a value and so
// compile only in functions returning void.
Image WhitePage(int width, int height, int bits = 1) {
    Image image;
    EXPECT_TRUE(image.Allocate(width, height, bits));
    // The same 255 is passed at every depth; InkOf relies only on the background reading as
    // non-zero.
    raster::Fill(image, image.Whole(), 255);
    return image;
}

// Can return null after reporting the failure, so callers assert the pointer before they
// dereference it.
std::unique_ptr<Font> OpenFont(int height, int width = 0, double angle = 0) {
    FontRequest request;
    request.face = "DejaVu Sans";
    request.height = height;
    request.width = width;
    request.angle = angle;
    auto font = Font::Open(request);
    EXPECT_TRUE(font) << "no font";
    return font;
}

// Saves a picture of a test's page when RASTER_TEXT_PNG_DIR names a folder, to look at by eye.
void Keep(const Image& image, const std::string& name) {
    const char* dir = std::getenv("RASTER_TEXT_PNG_DIR");
    if (!dir)
        return;
    raster::ImageDescriptor d;
    d.image = image;
    d.SetWorkingArea(image.Whole());
    raster::savepng(std::string(dir) + "/" + name + ".png", &d, 0);
}

// The point given to DrawTextAt is the top left corner of the first cell, so at y = 50 a 36-high
// font may ink rows 50 to 85 only.
TEST(Text, CellHeightIsTheRequestedHeightAndInkStaysInIt) {
    for (int height : {12, 36, 80}) {
        auto font = OpenFont(height);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->CellHeight(), height);
        Image page = WhitePage(600, 200);
        ASSERT_EQ(raster::DrawTextAt(page, page.Whole(), *font, 10, 50, "Hgjy", false), raster::kOk);
        Ink ink = InkOf(page, page.Whole());
        ASSERT_TRUE(ink.Any());
        EXPECT_GE(ink.top, 50) << height;
        EXPECT_LT(ink.bottom, 50 + height) << height;
        // Capitals and descenders together span most of the cell.
        EXPECT_GT(ink.bottom - ink.top + 1, height * 6 / 10) << height;
        // The end of the ink, measured from the starting x of 10, has to agree with TextWidth. The
        // slack grows with the size: 5, 11 and 22 pixels for heights 12, 36 and 80.
        EXPECT_NEAR(ink.right + 1 - 10, font->TextWidth("Hgjy"), height / 4 + 2) << height;
    }
}

// If the text measured 180, the cell would start at 40, at 40 + 220 / 2 = 150, or at 440 - 180 =
// 260, where 440 is the first column after the box. The double spaces belong to the measured
// string, so drawing them as single ones would shift the ink against the expected edges.
TEST(Text, AlignmentPlacesTheLineInTheBox) {
    auto font = OpenFont(30);
    ASSERT_TRUE(font);
    const Area box{40, 20, 439, 119}; // 400 wide
    const int width = font->TextWidth("Page  2 of  5");
    struct Case {
        TextAlign align;
        int expectedLeft;
    } cases[] = {
        {TextAlign::Left, 40},
        {TextAlign::Centre, 40 + (400 - width) / 2},
        {TextAlign::Right, 440 - width},
    };
    for (const Case& c : cases) {
        Image page = WhitePage(500, 200);
        ASSERT_EQ(raster::DrawTextInBox(page, box, *font, c.align, "Page  2 of  5", false), raster::kOk);
        Keep(page, "align" + std::to_string(static_cast<int>(c.align)));
        Ink ink = InkOf(page, page.Whole());
        ASSERT_TRUE(ink.Any());
        // Ink starts a side bearing after the cell's left edge and ends before its right edge.
        EXPECT_GE(ink.left, c.expectedLeft) << static_cast<int>(c.align);
        EXPECT_LE(ink.left, c.expectedLeft + 4) << static_cast<int>(c.align);
        EXPECT_LE(ink.right, c.expectedLeft + width) << static_cast<int>(c.align);
        EXPECT_GE(ink.right, c.expectedLeft + width - 5) << static_cast<int>(c.align);
        // The box is 100 rows high, but the 30-high line stays at its top, in rows 20 to 49,
        // whatever the alignment.
        EXPECT_GE(ink.top, 20);
        EXPECT_LT(ink.bottom, 50);
    }
}

TEST(Text, LinesOutsideTheBoxAreClipped) {
    auto font = OpenFont(40);
    ASSERT_TRUE(font);
    Image page = WhitePage(300, 120);
    const Area box{50, 30, 149, 49}; // narrower and lower than the line
    ASSERT_EQ(raster::DrawTextInBox(page, box, *font, TextAlign::Centre, "WWWWWWWWWWWW", true), raster::kOk);
    Ink ink = InkOf(page, page.Whole());
    // Without this check a blank page would pass: an Ink that found nothing has a huge left and
    // top and a right and bottom of -1, which satisfies all four comparisons below.
    ASSERT_TRUE(ink.Any());
    EXPECT_GE(ink.left, box.left);
    EXPECT_LE(ink.right, box.right);
    EXPECT_GE(ink.top, box.top);
    EXPECT_LE(ink.bottom, box.bottom);
}

TEST(Text, OpaqueFillsTheCellsAndTransparentLeavesTheBackground) {
    auto font = OpenFont(24);
    ASSERT_TRUE(font);
    const int width = font->TextWidth("Label");
    for (bool opaque : {false, true}) {
        // This page is not filled with white. Black letters on black change nothing, so any white
        // pixel must come from the background that opaque drawing paints behind them.
        Image page;
        ASSERT_TRUE(page.Allocate(200, 80, 8)); // black
        ASSERT_EQ(raster::DrawTextAt(page, page.Whole(), *font, 20, 10, "Label", opaque), raster::kOk);
        // 1000 lies outside the 200 by 80 page, so the first white pixel replaces it.
        int white = 0, left = 1000, right = -1, top = 1000, bottom = -1;
        for (int y = 0; y < page.Height(); ++y)
            for (int x = 0; x < page.Width(); ++x)
                if (page.Get(x, y) == 255) {
                    ++white;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        if (!opaque) {
            EXPECT_EQ(white, 0);
            continue;
        }
        EXPECT_EQ(left, 20);
        EXPECT_EQ(top, 10);
        EXPECT_EQ(bottom, 10 + 24 - 1);
        EXPECT_NEAR(right, 20 + width - 1, 1);
        EXPECT_LT(white, 24 * width); // the letters themselves stay black
        EXPECT_GT(white, 24 * width / 2);
    }
}

// With an angle of 90 the line advances towards smaller y, and the cell's height extends to the
// right. TextWidth still gives the length along the line, which here is vertical.
TEST(Text, QuarterTurnRunsUpwardsFromTheReferencePoint) {
    auto font = OpenFont(30, 0, 90);
    ASSERT_TRUE(font);
    const int width = font->TextWidth("Approved");
    Image page = WhitePage(300, 400);
    ASSERT_EQ(raster::DrawTextAt(page, page.Whole(), *font, 100, 300, "Approved", false), raster::kOk);
    Keep(page, "turned");
    Ink ink = InkOf(page, page.Whole());
    ASSERT_TRUE(ink.Any());
    // The cell is 30 wide to the right of x = 100 and `width` tall above y = 300.
    EXPECT_GE(ink.left, 100);
    EXPECT_LT(ink.right, 130);
    EXPECT_LE(ink.bottom, 300);
    // The first letter begins at the reference point, so its ink has to start within 4 rows of y =
    // 300.
    EXPECT_GE(ink.bottom, 300 - 4);
    EXPECT_GE(ink.top, 300 - width);
    EXPECT_GT(ink.bottom - ink.top, width - 8);
}

TEST(Text, WidthStretchesTheGlyphs) {
    auto natural = OpenFont(30);
    auto wide = OpenFont(30, 30); // far wider than the face's own average
    ASSERT_TRUE(natural && wide);
    // The stretched text must be more than one and a half times as wide: a natural width of 90
    // requires at least 136.
    EXPECT_GT(wide->TextWidth("abcdef"), natural->TextWidth("abcdef") * 3 / 2);
    Image a = WhitePage(600, 60), b = WhitePage(600, 60);
    raster::DrawTextAt(a, a.Whole(), *natural, 0, 0, "abcdef", false);
    raster::DrawTextAt(b, b.Whole(), *wide, 0, 0, "abcdef", false);
    Ink ia = InkOf(a, a.Whole()), ib = InkOf(b, b.Whole());
    EXPECT_GT(ib.right - ib.left, (ia.right - ia.left) * 3 / 2);
    // Only the horizontal scale may change; the ink keeps the same number of rows.
    EXPECT_EQ(ib.bottom - ib.top, ia.bottom - ia.top);
}

TEST(Text, SameInkOnEveryDepth) {
    auto font = OpenFont(28);
    ASSERT_TRUE(font);
    Image pages[] = {WhitePage(220, 50, 1), WhitePage(220, 50, 8), WhitePage(220, 50, 24)};
    for (Image& page : pages)
        ASSERT_EQ(raster::DrawTextAt(page, page.Whole(), *font, 3, 5, "No. 001", false), raster::kOk);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 220; ++x) {
            // The 1-bit page serves as the reference for the other two. ASSERT ends the test at
            // the first differing pixel, so a mismatch does not print up to 11000 messages.
            bool ink1 = pages[0].Get(x, y) == 0;
            ASSERT_EQ(ink1, pages[1].Get(x, y) == 0) << x << "," << y;
            ASSERT_EQ(ink1, pages[2].Get(x, y) == 0) << x << "," << y;
        }
}

TEST(Text, StylesAndFamiliesChangeTheInk) {
    FontRequest plain;
    plain.height = 40;
    auto count = [](const FontRequest& r) {
        auto font = Font::Open(r);
        EXPECT_TRUE(font);
        Image page = WhitePage(500, 60);
        raster::DrawTextAt(page, page.Whole(), *font, 0, 0, "Imprimatur", false);
        return InkOf(page, page.Whole()).count;
    };
    FontRequest bold = plain, underline = plain, fixed = plain;
    bold.bold = true;
    underline.underline = true;
    fixed.family = raster::FontFamily::Modern;
    const int base = count(plain);
    // Bold needs over a quarter more ink, so a plain count of 2000 requires more than 2500. The
    // underline only has to add some.
    EXPECT_GT(count(bold), base * 5 / 4);
    EXPECT_GT(count(underline), base);
    auto fixedFont = Font::Open(fixed);
    ASSERT_TRUE(fixedFont);
    // Equal widths for the narrowest and widest letters show that this family resolved to a
    // fixed-pitch face.
    EXPECT_EQ(fixedFont->TextWidth("iiii"), fixedFont->TextWidth("WWWW"));
}

TEST(Text, FarOffTextCostsNoDrawing) {
    // A line far longer than the page, a box far beyond it, and many lines below it: what the page
    // shows is drawn as for a short line, the rest is neither rendered nor waited for. The pages
    // must match; what the drawing costs is for a bench to measure, not for a test's clock.
    auto font = OpenFont(200);
    ASSERT_TRUE(font);
    const std::string longLine(60000, 'W');
    // Calling the lambda at once lets the 60001-line string be const.
    const std::string manyLines = [] {
        std::string t = "WW";
        for (int i = 0; i < 60000; ++i)
            t += "\nWW";
        return t;
    }();
    Image shortText = WhitePage(300, 300);
    ASSERT_EQ(raster::DrawTextInBox(shortText, shortText.Whole(), *font, TextAlign::Left, "WW", true), 0);
    // Guards the comparisons below, which two blank pages would also pass.
    ASSERT_TRUE(InkOf(shortText, shortText.Whole()).Any());

    Image page = WhitePage(300, 300);
    ASSERT_EQ(raster::DrawTextInBox(page, page.Whole(), *font, TextAlign::Left, longLine, true), 0);
    // Equality requires the first two letters to reach past the right edge of the 300-wide page;
    // otherwise a third W would show on one page only.
    EXPECT_TRUE(std::ranges::equal(page.Pixels(), shortText.Pixels()));
    Image lines = WhitePage(300, 300);
    ASSERT_EQ(raster::DrawTextInBox(lines, lines.Whole(), *font, TextAlign::Left, manyLines, true), 0);
    Image twoLines = WhitePage(300, 300); // the third line starts below the page
    ASSERT_EQ(raster::DrawTextInBox(twoLines, twoLines.Whole(), *font, TextAlign::Left, "WW\nWW", true), 0);
    EXPECT_TRUE(std::ranges::equal(lines.Pixels(), twoLines.Pixels()));
    // Here the line starts far to the left of the page, and only the returned status is checked.
    for (TextAlign align : {TextAlign::Centre, TextAlign::Right}) {
        Image aligned = WhitePage(300, 300);
        EXPECT_EQ(raster::DrawTextInBox(aligned, aligned.Whole(), *font, align, longLine, true), 0);
    }
    Image far = WhitePage(300, 300);
    // So close to the limit of int that adding the font's 200-pixel height to it would overflow,
    // which puts the position arithmetic to the test.
    const int edge = std::numeric_limits<int>::max() - 10;
    EXPECT_EQ(raster::DrawTextAt(far, far.Whole(), *font, edge, edge, longLine, true), 0);
    EXPECT_EQ(raster::DrawTextAt(far, far.Whole(), *font, -edge, -edge, longLine, true), 0);
    // The box runs from -edge to 299, so its width alone exceeds the range of int. Its six rows
    // lie far above the page.
    for (TextAlign align : {TextAlign::Centre, TextAlign::Right})
        EXPECT_EQ(raster::DrawTextInBox(far, {-edge, -edge, 299, -edge + 5}, *font, align, longLine, true),
                  0);
    // All the far-off calls share one page, so a single check at the end covers them.
    EXPECT_FALSE(InkOf(far, far.Whole()).Any());
}

TEST(Text, NoImageIsRefused) {
    auto font = OpenFont(20);
    ASSERT_TRUE(font);
    Image empty;
    EXPECT_EQ(raster::DrawTextAt(empty, {0, 0, 10, 10}, *font, 0, 0, "x", false), raster::kNotAllocated);
    EXPECT_EQ(raster::DrawTextInBox(empty, {0, 0, 10, 10}, *font, TextAlign::Left, "x", false),
              raster::kNotAllocated);
}

// The input has no encoding label, so the bytes decide: well-formed UTF-8 is read as such, and a
// cut or overlong sequence is read as Windows-1252. Byte 0x81, which has no character there, comes
// through as U+0081.
TEST(Text, DecodesUtf8OrFallsBackToWindows1252) {
    struct Case {
        std::string in;
        std::u32string out;
    } cases[] = {
        {"abc", U"abc"},
        {"\xC3\xA9t\xC3\xA9", U"\u00e9t\u00e9"},
        {"\xE9t\xE9", U"\u00e9t\u00e9"}, // Windows-1252 bytes
        {"ok\xC3", U"ok\u00c3"},         // cut sequence: Windows-1252
        {"\xE2\x82\xAC", U"\u20ac"},
        {"\x80 \x96\x81", U"\u20ac \u2013\u0081"}, // Windows-1252 punctuation
        {"\xC0\xAF", U"\u00c0\u00af"},             // overlong form is not UTF-8
        {"", U""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raster::DecodeText(c.in), c.out) << c.in;
}

} // namespace

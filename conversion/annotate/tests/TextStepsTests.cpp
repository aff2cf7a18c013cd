/*
 * Checks the two steps that draw text on a page: a single annotation line placed by position and
 * alignment, and a file of instructions that each carry their own place, font, mode and angle.
 * Exact glyph shapes depend on the installed fonts, so the tests mostly measure the rectangle that
 * holds the ink and compare it with the cell the font size should give. Font state is passed in by
 * the caller and can be shared between calls. Failures are checked through negative statuses or
 * the step and line number in the result.
 */
#include "annotate/TextSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Inclusive bounds that start out inverted, so the first ink pixel sets all four sides. They mean
// nothing while count is 0.
struct Ink {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

Ink InkOf(const raster::Image& image) {
    Ink ink;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.Get(x, y) == 0) {
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
                ++ink.count;
            }
    return ink;
}

// Allocation leaves the page black, which would count as ink throughout, so it is filled with
// white before use.
raster::ImageDescriptor WhitePage(int width, int height) {
    raster::ImageDescriptor page;
    EXPECT_EQ(raster::allocimage(&page, width, height, 1), 0);
    raster::zeroimage(255, &page);
    return page;
}

// A position of 0 or more is the cell's top row; a negative one counts up from the bottom. For -10
// on 400 rows the 18-pixel cell covers rows 372 to 389. Alignment 0 is left, 1 centred and 2
// right.
TEST(AnnotationLine, PositionAndAlignmentPlaceTheLine) {
    // font=12 at 100 dpi: an 18-pixel cell.
    struct Case {
        int position, alignment;
        int minTop, maxBottom; // rows the ink must stay in
        int minLeft, maxRight; // columns
    } cases[] = {
        {0, 0, 0, 17, 0, 200},                       // top, left
        {40, 2, 40, 57, 300, 599},                   // 40 down, right
        {-10, 1, 400 - 10 - 18, 400 - 11, 150, 450}, // 10 above the lowest line, centred
    };
    for (const auto& c : cases) {
        raster::ImageDescriptor page = WhitePage(600, 400);
        // A new state for each case keeps an earlier font choice from affecting the next line.
        raskel::FontState fonts;
        raskel::AnnotationLine line{c.position, c.alignment, 0, "Page  2 of  5"};
        ASSERT_EQ(raskel::DrawAnnotationLine(page, line, "12", 100, 100, fonts), 0);
        Ink ink = InkOf(page.image);
        ASSERT_GT(ink.count, 0);
        EXPECT_GE(ink.top, c.minTop) << c.position;
        EXPECT_LE(ink.bottom, c.maxBottom) << c.position;
        EXPECT_GE(ink.left, c.minLeft) << c.position;
        EXPECT_LE(ink.right, c.maxRight) << c.position;
        if (c.alignment == 1) {
            EXPECT_NEAR((ink.left + ink.right) / 2, 300, 6);
        }
        if (c.alignment == 2) {
            // Staying on the page isn't enough for right alignment: the ink must also reach the
            // last ten columns.
            EXPECT_GE(ink.right, 590);
        }
    }
}

// Mode 1 fills the cells behind the letters with white. On a black page the white rows therefore
// show the cell's exact height, which ink bounds could not.
TEST(AnnotationLine, OpaqueModeWhitensTheCellsOnADarkPage) {
    raster::ImageDescriptor page;
    ASSERT_EQ(raster::allocimage(&page, 300, 100, 8), 0); // black
    raskel::FontState fonts;
    ASSERT_EQ(raskel::DrawAnnotationLine(page, {10, 0, 1, "Opaque"}, "10/DejaVu Sans", 200, 200, fonts), 0);
    int white = 0, top = 1000, bottom = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 300; ++x)
            if (page.image.Get(x, y) == 255)
                ++white, top = std::min(top, y), bottom = std::max(bottom, y);
    EXPECT_GT(white, 0);
    EXPECT_EQ(top, 10);
    EXPECT_EQ(bottom, 10 + 30 - 1); // 10 * 1.5 at 200 dpi
}

// Position and alignment are measured from the working area, not the page: -5 puts the ink no
// lower than row 149 - 5 = 144. The text is too long on purpose, so it has to be cut at both sides
// of the area.
TEST(AnnotationLine, StaysInTheWorkingAreaAndLeavesIt) {
    raster::ImageDescriptor page = WhitePage(400, 200);
    page.SetWorkingArea({100, 50, 299, 149});
    raskel::FontState fonts;
    ASSERT_EQ(
        raskel::DrawAnnotationLine(page, {-5, 2, 1, "A long line that does not fit"}, "12", 100, 100, fonts),
        0);
    Ink ink = InkOf(page.image);
    ASSERT_GT(ink.count, 0);
    EXPECT_GE(ink.left, 100);
    EXPECT_LE(ink.right, 299);
    EXPECT_LE(ink.bottom, 149 - 5);
    // Drawing must hand the page back with the caller's working area unchanged.
    EXPECT_EQ(page.WorkingArea(), (raster::Area{100, 50, 299, 149}));
}

TEST(AnnotationLine, NoPageIsAFailure) {
    raster::ImageDescriptor page;
    raskel::FontState fonts;
    EXPECT_LT(raskel::DrawAnnotationLine(page, {0, 0, 0, "x"}, "12", 100, 100, fonts), 0);
}

// The first five slashes split the line and the rest is text, slashes included, with the line end
// removed. "1/2/3/4/5" has only four and is rejected, while "1/2/12/0/0/" has the fifth and gives
// a valid empty text.
TEST(MultiTextLine, FieldsAreSplitOnlyForTheFirstFive) {
    auto line = raskel::ParseMultiTextLine("100/200/12b(arial)/1/90/Approved/by me\r\n");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->x, 100);
    EXPECT_EQ(line->y, 200);
    EXPECT_EQ(line->font, "12b(arial)");
    EXPECT_EQ(line->mode, 1);
    EXPECT_EQ(line->angle, 90);
    EXPECT_EQ(line->text, "Approved/by me");

    for (const char* bad : {"", "\r", "1/2/3/4/5", "just text", "1/2/12/0\r\n"})
        EXPECT_FALSE(raskel::ParseMultiTextLine(bad)) << bad;
    auto empty = raskel::ParseMultiTextLine("1/2/12/0/0/");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text, "");
}

class MultiTextFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("multitext-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Binary mode keeps the line ends exactly as the test spells them. The full path is returned
    // so the call can be used directly as an argument.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }
    fs::path dir;
};

TEST_F(MultiTextFile, DrawsEachInstructionAtItsPlace) {
    raster::ImageDescriptor page = WhitePage(500, 400);
    raskel::FontState fonts;
    // CRLF line ends, a blank line, a short line and an unclosed "(" are all taken in stride.
    std::string path = Write("lines.txt", "\r\n"
                                          "oops\r\n"
                                          "100/300/12b(DejaVu Sans)/0/90/Approved\r\n"
                                          "300/50/10u(DejaVu Sans/1/0/Checked\r\n");
    raskel::MultiTextResult r = raskel::DrawMultiTextFile(page, path, 100, 100, fonts);
    ASSERT_EQ(r.step, raskel::MultiTextStep::Done);
    // "Approved": 18-pixel cell turned upwards from (100, 300).
    Ink turned{}, flat{};
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 500; ++x)
            if (page.image.Get(x, y) == 0) {
                // The turned text stays close to column 100 and the flat one starts at 300, so
                // column 250 separates their ink.
                Ink& ink = x < 250 ? turned : flat;
                ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y);
                ++ink.count;
            }
    ASSERT_GT(turned.count, 0);
    EXPECT_GE(turned.left, 100);
    EXPECT_LT(turned.right, 100 + 18);
    EXPECT_LE(turned.bottom, 300);
    EXPECT_GT(turned.bottom - turned.top, 50); // runs upwards, much taller than wide
    ASSERT_GT(flat.count, 0);
    EXPECT_GE(flat.left, 300);
    EXPECT_GE(flat.top, 50);
    // Font 10 at 100 dpi gives a cell of 10 * 1.5 = 15 pixels, rows 50 to 64.
    EXPECT_LT(flat.bottom, 50 + 15);
    EXPECT_GT(flat.right - flat.left, flat.bottom - flat.top);
}

TEST_F(MultiTextFile, TextIsDrawnWithoutExpansion) {
    raster::ImageDescriptor a = WhitePage(300, 60), b = WhitePage(300, 60);
    raskel::FontState fonts;
    ASSERT_EQ(raskel::DrawMultiTextFile(a, Write("a.txt", "0/0/12/0/0/[p]\n"), 100, 100, fonts).step,
              raskel::MultiTextStep::Done);
    raskel::AnnotationLine line{0, 0, 0, "[p]"};
    ASSERT_EQ(raskel::DrawAnnotationLine(b, line, "12", 100, 100, fonts), 0);
    // The annotation step draws the text it is given, so it serves as the reference for a literal
    // "[p]". A page number in its place would give a different amount of ink.
    EXPECT_EQ(InkOf(a.image).count, InkOf(b.image).count);
}

TEST_F(MultiTextFile, MissingFileAndUndrawablePageReportTheirStep) {
    raster::ImageDescriptor page = WhitePage(10, 10);
    raskel::FontState fonts;
    EXPECT_EQ(raskel::DrawMultiTextFile(page, (dir / "none.txt").string(), 100, 100, fonts).step,
              raskel::MultiTextStep::Open);
    raster::ImageDescriptor none;
    raskel::MultiTextResult r =
        raskel::DrawMultiTextFile(none, Write("one.txt", "skip\n0/0/12/0/0/x\n"), 100, 100, fonts);
    EXPECT_EQ(r.step, raskel::MultiTextStep::Line);
    EXPECT_EQ(r.lineNumber, 2);
}

} // namespace

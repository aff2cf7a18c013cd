/*
 * Checks the steps that change a page between reading and writing: turning, cropping, moving,
 * resizing, adding canvas and reducing colours. Most tests go through a fixture helper that writes
 * the input pages, runs one conversion and returns an output page, whose size and first black
 * pixel show what the step did. Refused parameters are recognised by result codes offset from a
 * base for the step, and in several tests by the lack of an output file. The last test reads
 * palette images back in several formats to check the colour of newly exposed areas.
 */
#include "conversion/RunConversion.h"

#include "Magick.h"
#include "TestFolder.h"
#include "TiffFixtures.h"
#include "raster/ImageLibrary.h"

#include <gtest/gtest.h>

#include <string>

using fixtures::MarkedPage;
using fixtures::Page;
using fixtures::ReadPage;
using fixtures::WriteTiff;
using raskel::RunConversion;

namespace {

class PageOperationsTest : public ::testing::Test {
protected:
    // Converts `pages` with `items` and returns the output's page `index`.
    Page Convert(const std::vector<Page>& pages, const std::string& items, int* result = nullptr,
                 int index = 0) {
        // The old output is removed first, so a refused call cannot be mistaken for a success by
        // way of an earlier file. Passing result means the caller judges the code itself. The page
        // is read even after a refusal, and callers then ignore it. The output stays in the
        // folder, so a test can read further pages from it.
        WriteTiff(dir / "in.tif", pages);
        std::filesystem::remove(dir / "out.tif");
        int r = RunConversion("in=" + dir / "in.tif" + ";out=" + dir / "out.tif;" + items);
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, 0) << items;
        return ReadPage(dir / "out.tif", index);
    }

    // The black box's top left corner.
    static std::pair<int, int> Box(const Page& p) {
        // Rows are scanned from the top and each from the left, so the first black pixel is the
        // corner of a single upright box. The pair (-1, -1) means the page has no black at all.
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.At(x, y) == 0)
                    return {x, y};
        return {-1, -1};
    }

    fixtures::TestFolder dir;
};

Page AtResolution(Page p, float x, float y) {
    p.xres = x;
    p.yres = y;
    return p;
}

} // namespace

// The box is 10 x 10 in the top left corner of a 100 x 80 page. Flipping moves it to y = 80 - 10 =
// 70 and mirroring to x = 100 - 10 = 90. After inverting, the box is white and the first black
// pixel is just right of it, at x = 10.
TEST_F(PageOperationsTest, FlipMirrorInvert) {
    Page in = MarkedPage(100, 80, 0, 0);
    struct Case {
        const char* items;
        std::pair<int, int> box;
    } cases[] = {
        {"flip=1", {0, 70}}, {"mirror=1", {90, 0}}, {"flip=1;mirror=1", {90, 70}}, {"invert=1", {10, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(Box(Convert({in}, c.items)), c.box) << c.items;
}

TEST_F(PageOperationsTest, QuarterTurnsExchangeSizeAndResolution) {
    Page in = AtResolution(MarkedPage(170, 220, 0, 0), 200, 100);
    Page out = Convert({in}, "rotate=90");
    EXPECT_EQ(out.width, 220);
    EXPECT_EQ(out.height, 170);
    // The resolution has to turn with the page, or the print size would change: 170 pixels at 200
    // dpi are 0.85 inch before and after.
    EXPECT_FLOAT_EQ(out.xres, 100);
    EXPECT_FLOAT_EQ(out.yres, 200);

    // 90 and 2 turn one way, any other quarter-turn value the other; 3 and 180 both half-turn.
    std::pair<int, int> one = Box(Convert({in}, "rotate=90"));
    EXPECT_EQ(Box(Convert({in}, "rotate=2")), one);
    std::pair<int, int> other = Box(Convert({in}, "rotate=270"));
    EXPECT_NE(other, one);
    EXPECT_EQ(Box(Convert({in}, "rotate=1")), other);
    EXPECT_EQ(Box(Convert({in}, "rotate=3")), Box(Convert({in}, "rotate=180")));
    // A half turn takes the corner box to 170 - 10 = 160 and 220 - 10 = 210.
    EXPECT_EQ(Box(Convert({in}, "rotate=180")), std::make_pair(160, 210));
}

TEST_F(PageOperationsTest, NegativeRotationTurnsLandscapePagesOnly) {
    Page portrait = MarkedPage(100, 200, 0, 0);
    Page landscape = MarkedPage(200, 100, 0, 0);
    Page first = Convert({portrait, landscape}, "rotate=-90", nullptr, 0);
    // This reads the second page from the file the call above left behind, so no other conversion
    // may come between.
    Page second = ReadPage(dir / "out.tif", 1);
    EXPECT_EQ(first.width, 100);
    EXPECT_EQ(second.width, 100);
    EXPECT_EQ(second.height, 200);
}

TEST_F(PageOperationsTest, CropKeepsTheRectangleBetweenEdges) {
    Page in = AtResolution(MarkedPage(400, 300, 100, 100, 5, 5), 100, 100);
    // The fields are the left, top, right and bottom edges in inches. At 100 dpi the cut runs from
    // 100 to 300 across and 100 to 200 down, and the box at (100, 100) lands in the corner.
    Page out = Convert({in}, "crop=1/1/3/2");
    EXPECT_EQ(out.width, 200);
    EXPECT_EQ(out.height, 100);
    EXPECT_EQ(Box(out), std::make_pair(0, 0));

    EXPECT_EQ(Convert({in}, "crop=1/1/3").width, 400); // no bottom edge: nothing cut

    // A rectangle reaching past the page is clipped to it; one with nothing inside is refused.
    Page clipped = Convert({in}, "crop=-5/-5/1e300/1e300");
    EXPECT_EQ(clipped.width, 400);
    EXPECT_EQ(clipped.height, 300);
    int result = 0;
    Convert({in}, "crop=3/2/1/1", &result);
    // The right edge lies left of the left edge, so nothing remains. The result is the library's
    // error code added to the crop step's base, which tells the caller which step failed.
    EXPECT_EQ(result, raster::kBadArgument + raskel::kCropBase);
}

// Distances are in inches, so at 100 dpi a move of 1 takes the box from 150 to 250. A distance of
// 1e300 does not fit an integer pixel count and must still end as a blank page of the same size.
TEST_F(PageOperationsTest, MoveShiftsContent) {
    Page in = AtResolution(MarkedPage(400, 300, 150, 150), 100, 100);
    struct Case {
        const char* items;
        std::pair<int, int> box;
    } cases[] = {
        {"move=1/0", {250, 150}}, {"move=-1/0", {50, 150}},
        {"move=1/-1", {50, 50}}, // a negative field moves left and up by both magnitudes
        {"move=0/1", {150, 250}}, {"move=1e300/0", {-1, -1}}, // pushed off the page
    };
    for (const Case& c : cases) {
        Page out = Convert({in}, c.items);
        EXPECT_EQ(Box(out), c.box) << c.items;
        EXPECT_EQ(out.width, 400);
        EXPECT_EQ(out.At(0, 0), 1) << c.items; // the uncovered band is white
    }
}

TEST_F(PageOperationsTest, SizeByLengthRule) {
    // The resolutions differ on purpose: 3 inches of height become 600 pixels and not 300, which
    // shows that the horizontal value serves both directions.
    Page page = AtResolution(MarkedPage(200, 160, 0, 0), 200, 100);
    struct Case {
        const char* items;
        int width, height;
    } cases[] = {
        {"size=50%", 100, 80},       {"size=0/80p", 100, 80},
        {"size=2/3", 400, 600}, // inches at 200 dpi, both
        {"size=1000p/0", 1000, 800}, {"size=301", 301, 241},
        {"size=100p/50p", 100, 50},
    };
    for (const Case& c : cases) {
        Page out = Convert({page}, c.items);
        EXPECT_EQ(out.width, c.width) << c.items;
        EXPECT_EQ(out.height, c.height) << c.items;
    }
}

TEST_F(PageOperationsTest, HugeOrNegativeSizesAreRefused) {
    Page page = MarkedPage(100, 100, 0, 0);
    struct Case {
        const char* items;
        int base;
    } cases[] = {
        {"size=1e300p", raskel::kSizeBase},          {"size=10p/-5p", raskel::kSizeBase},
        {"size=100000p/100000p", raskel::kSizeBase}, {"canvas=1e30p", raskel::kCanvasBase},
        {"canvas=10p/-4p", raskel::kCanvasBase},     {"canvas=300000p/300000p", raskel::kCanvasBase},
    };
    for (const Case& c : cases) {
        int result = 0;
        Convert({page}, c.items, &result);
        // A refusal is the step's base plus a small negative code, so it must lie less than 100
        // below the base. That range also tells a size error from a canvas error.
        EXPECT_LT(result, c.base) << c.items;
        EXPECT_GT(result, c.base - 100) << c.items;
        // The refusal has to come before the output is created, so no empty file may remain.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.tif")) << c.items;
    }
}

TEST_F(PageOperationsTest, CanvasAddsBands) {
    Page page = MarkedPage(170, 220, 0, 0);
    // The third field picks the fill: 1 gives black bands and leaving it out gives white. The
    // probes at (299, 0) and (0, 399) lie in the new right and lower bands, and (100, 100) is
    // white inside the old page.
    Page black = Convert({page}, "canvas=300p/400p/1");
    EXPECT_EQ(black.width, 300);
    EXPECT_EQ(black.height, 400);
    EXPECT_EQ(black.At(299, 0), 0);
    EXPECT_EQ(black.At(0, 399), 0);
    EXPECT_EQ(black.At(100, 100), 1);
    Page white = Convert({page}, "canvas=300p/0");
    // A height of 0 keeps the page's own 220 rows.
    EXPECT_EQ(white.height, 220);
    EXPECT_EQ(white.At(299, 0), 1);

    int result = 0;
    Convert({page}, "canvas=300p/400p/1;rotate=90", &result);
    // The call is refused although canvas stands before rotate in the string, so the order of the
    // items does not help.
    EXPECT_EQ(result, raskel::kCanvasAfterGeometry);
}

TEST_F(PageOperationsTest, ColourReduction) {
    Page grey = fixtures::GreyPage(64, 16);
    Page bw = Convert({grey}, "colors=1;dither=0");
    EXPECT_EQ(bw.bits, 1);
    // The left edge must fall to black and the right edge to white, which a constant result would
    // fail.
    EXPECT_EQ(bw.At(0, 0), 0);
    EXPECT_EQ(bw.At(63, 0), 1);
    // A method the library does not know gets its default, the plain threshold.
    for (const char* items : {"colors=1;dither=9", "colors=1;dither=-1", "format=tif/4;dither=4"})
        EXPECT_TRUE(fixtures::SamePixels(Convert({grey}, items), bw)) << items;

    // Asking for eight bits must not widen a page that has only one.
    EXPECT_EQ(Convert({MarkedPage(20, 20, 0, 0)}, "colors=8").bits, 1);
}

TEST_F(PageOperationsTest, FirstOnlyLeavesLaterPagesAlone) {
    Page page = MarkedPage(100, 200, 0, 0);
    // Both pages are the same, so only the first=1 item can account for their different widths.
    Page first = Convert({page, page}, "rotate=90;first=1", nullptr, 0);
    EXPECT_EQ(first.width, 200);
    EXPECT_EQ(ReadPage(dir / "out.tif", 1).width, 100);
}

// Each item names something that does not exist. The call must fail with a negative code before
// anything is written to out.tif.
TEST_F(PageOperationsTest, DrawingStepsReportMissingFilesAndPrinters) {
    Page page = MarkedPage(50, 50, 0, 0);
    for (const char* items :
         {"image=0/0/1/logo.bmp", "multitext=lines.txt", "out=print/0/1/1/0/0/0/No Such Printer"}) {
        WriteTiff(dir / "in.tif", {page});
        std::string parameters = "in=" + dir / "in.tif" + ";out=" + dir / "out.tif;" + items;
        EXPECT_LT(RunConversion(parameters), 0) << items;
        EXPECT_FALSE(std::filesystem::exists(dir / "out.tif")) << items;
    }
}

namespace {

// Colour of pixel (x, y) of an output read back, 0xRRGGBB.
std::uint32_t ColourAt(const std::string& path, int x, int y) {
    raster::ImageDescriptor d;
    const std::string ext = std::filesystem::path(path).extension().string();
    const int s = ext == ".gif"   ? raster::loadgif(path, &d)
                  : ext == ".bmp" ? raster::loadbmp(path, &d)
                  : ext == ".pcx" ? raster::loadpcx(path, &d)
                  : ext == ".png" ? raster::loadpng(path, &d)
                                  : raster::loadtif(path, &d);
    EXPECT_EQ(s, 0) << path;
    // The marker reads as colour 0x00DEAD, which matches none of the expected colours, so a failed
    // load or a probe outside the page fails the comparison without reading past the image.
    if (s != 0 || x >= d.Width() || y >= d.Height())
        return 0xDEAD;
    const std::uint32_t v = d.image.Get(x, y);
    if (d.Bits() == 1)
        return v ? 0xFFFFFF : 0;
    if (d.Bits() == 8) {
        const raster::Rgb c = d.image.Palette()[v];
        // Red goes in the high byte, so entry (0xCC, 0x20, 0x20) gives 0xCC2020, the same layout a
        // 24-bit pixel already has.
        return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    return v;
}

} // namespace

TEST_F(PageOperationsTest, PalettePagesFillWithThePalettesWhiteAndBlack) {
    if (!fixtures::HaveMagick())
        GTEST_SKIP() << "ImageMagick not installed";
    // 60 x 40 palette pages made by ImageMagick at 100 dpi (GIF keeps none): a white band on the
    // left, a red box, black elsewhere; and one page whose palette holds neither white nor black.
    const std::string draw = "-size 60x40 xc:black -fill white -draw 'rectangle 0,0 9,39' -fill '#cc2020' "
                             "-draw 'rectangle 20,10 39,29' -units PixelsPerInch -density 100 -type palette ";
    struct Input {
        const char* name;
        // At 100 dpi 0.1 inch is 10 pixels. The GIF has no resolution, so its distance is given
        // directly as 10.
        const char* move; // 10 pixels right at the page's resolution
    } inputs[] = {{"in.gif", "move=10/0"},
                  {"in.bmp", "move=0.1/0"},
                  {"in.pcx", "move=0.1/0"},
                  {"in.tif", "move=0.1/0"}};
    // One ImageMagick run writes them all.
    std::string writes;
    // The BMP3 prefix asks ImageMagick for the older version 3 header where it would otherwise
    // choose one itself.
    for (const Input& in : inputs)
        writes +=
            std::string("-write ") + (std::string(in.name) == "in.bmp" ? "BMP3:" : "") + dir / in.name + " ";
    ASSERT_TRUE(
        fixtures::Magick(draw + writes +
                         "+delete -size 60x40 xc:'#3050a0' -fill '#cc2020' -draw 'rectangle 20,10 39,29' "
                         "-type palette " +
                         dir / "blue.gif"));
    struct Case {
        const char* items;
        int x, y;             // a pixel of the new area
        std::uint32_t colour; // what it must be
    };
    for (const Input& in : inputs) {
        // The page is 60 x 40, so (70, 45) lies outside it both ways and is pure canvas. After a
        // move of 10 to the right, (5, 20) lies in the uncovered strip.
        const Case cases[] = {{"canvas=80p/50p", 70, 45, 0xFFFFFF},
                              {"canvas=80p/50p/1", 70, 45, 0x000000},
                              {in.move, 5, 20, 0xFFFFFF}};
        const std::string ext = std::filesystem::path(in.name).extension().string();
        for (const Case& c : cases)
            for (const std::string& out : {"out" + ext, std::string("out.png"), std::string("out.tif")}) {
                SCOPED_TRACE(std::string(in.name) + " " + c.items + " -> " + out);
                std::filesystem::remove(dir / out);
                ASSERT_EQ(RunConversion("in=" + dir / in.name + ";out=" + dir / out + ";" + c.items), 0);
                EXPECT_EQ(ColourAt(dir / out, c.x, c.y), c.colour);
                // The red box spans x 20 to 39, and 30 to 49 after the move. Column 5 marks the
                // move case, which probes at 35, while the canvas cases probe at 25. This shows
                // that the fill left the page's own colours alone.
                EXPECT_EQ(ColourAt(dir / out, c.x == 5 ? 35 : 25, 20), 0xCC2020u); // the red box
            }
    }
    // Without white in the palette the fill takes the entry nearest it, the blue, never black.
    ASSERT_EQ(RunConversion("in=" + dir / "blue.gif" + ";out=" + dir / "blue.png;canvas=80p/50p"), 0);
    // By squared distance the blue is 82499 from white and the red 102059, so the blue is the
    // nearer entry.
    EXPECT_EQ(ColourAt(dir / "blue.png", 70, 45), 0x3050A0u);
}

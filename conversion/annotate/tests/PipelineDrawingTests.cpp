// The drawing and printing steps run through the conversion pipeline's parameter strings.
#include "annotate/AnnotationText.h"
#include "annotate/TextSteps.h"
#include "conversion/RunConversion.h"
#include "raster/ImageLibrary.h"

#include "testing/PrintQueue.h"
#include "testing/RunCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Each test writes its input into a directory of its own, runs a whole conversion from a parameter
// string and reads the result back from disk, so reading, drawing and saving are checked together.
class PipelineDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pipeline-drawing-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A white 1-bit TIFF of `pages` pages, 400 by 300 pixels at 100 dots per inch.
    std::string WhiteTiff(const std::string& name, int pages) {
        raster::ImageDescriptor page;
        raster::allocimage(&page, 400, 300, 1);
        raster::zeroimage(255, &page);
        // The expected sizes below rest on this resolution: at 100 dots per inch, font 12 gives a
        // cell 18 pixels high.
        page.image.resolution = {100, 100, raster::ResolutionUnit::Inch};
        raster::tiffsetxyresolution(100, 100, 2);
        std::string path = (dir / name).string();
        for (int i = 0; i < pages; ++i)
            EXPECT_EQ(raster::savetifpage(path, &page, 4, i), 0);
        return path;
    }
    // The index counts from 0. A failed load is recorded with its path and index, but the test
    // goes on.
    raster::ImageDescriptor Load(const std::string& path, int index = 0) {
        raster::ImageDescriptor page;
        EXPECT_EQ(raster::loadtifpagebyindex(path, &page, index), 0) << path << " " << index;
        return page;
    }
    fs::path dir;
};

// Ink is any pixel of value 0. The bounds are inclusive, and on a page without ink they stay
// inverted (left at 1 << 30, right at -1), so check the count before using them.
int InkCount(const raster::Image& image, raster::Area* bounds = nullptr) {
    int count = 0;
    raster::Area b{1 << 30, 1 << 30, -1, -1};
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (image.Get(x, y) == 0) {
                ++count;
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    if (bounds)
        *bounds = b;
    return count;
}

TEST_F(PipelineDrawing, AnnotationLineOnEveryPage) {
    std::string in = WhiteTiff("in.tif", 2);
    std::string out = (dir / "out.tif").string();
    // The fields of text= are position, alignment, mode and the text itself: 10 pixels up from the
    // bottom, centred, mode 0.
    ASSERT_EQ(raskel::RunConversion("in=" + in + ";out=" + out + ";text=-10/1/0/Page [p] of [pp];font=12"),
              0);
    for (int i = 0; i < 2; ++i) {
        raster::ImageDescriptor page = Load(out, i);
        raster::Area ink;
        ASSERT_GT(InkCount(page.image, &ink), 0);
        // An 18-pixel cell whose top is 18 + 10 pixels above the last row, centred.
        EXPECT_GE(ink.top, 299 - 18 - 10);
        // Together with the check above, this keeps the ink within rows 271 to 289 of 300.
        EXPECT_LE(ink.bottom, 299 - 10);
        // Glyphs don't fill their cells evenly, so the middle of the ink may lie a few pixels off
        // column 200.
        EXPECT_NEAR((ink.left + ink.right) / 2, 200, 6);

        // Exactly what the annotation step draws for this page's expanded text.
        raster::ImageDescriptor expected;
        raster::allocimage(&expected, 400, 300, 1);
        raster::zeroimage(255, &expected);
        raskel::FontState fonts;
        // The doubled spaces come from the page numbers being padded to two columns: the first
        // page reads "Page  1 of  2".
        std::string text = "Page  " + std::to_string(i + 1) + " of  2";
        ASSERT_EQ(raskel::DrawAnnotationLine(expected, {-10, 1, 0, text}, "12", 100, 100, fonts), 0);
        // Only the amount of ink is compared here; its place is covered by the bounds above.
        EXPECT_EQ(InkCount(page.image), InkCount(expected.image)) << text;
    }
}

TEST_F(PipelineDrawing, CounterRunsAcrossThePagesOfACallAndRestartsWithTheNext) {
    std::string in = WhiteTiff("in.tif", 2);
    std::string out = (dir / "out.tif").string();
    // Draws the finished label directly, with the font, resolution and position used in the
    // conversion, so the expected ink follows whatever font is installed instead of a stored
    // number.
    auto inkOfLabel = [&](const std::string& text) {
        raster::ImageDescriptor expected;
        raster::allocimage(&expected, 400, 300, 1);
        raster::zeroimage(255, &expected);
        raskel::FontState fonts;
        raskel::DrawAnnotationLine(expected, {0, 0, 1, text}, "20b", 100, 100, fonts);
        return InkCount(expected.image);
    };
    // The second round repeats the same call. A counter kept between calls would label its pages
    // 003 and 004.
    for (int call = 0; call < 2; ++call) {
        ASSERT_EQ(raskel::RunConversion("in=" + in + ";out=" + out + ";text=0/0/1/No. [+001];font=20b"), 0);
        EXPECT_EQ(InkCount(Load(out, 0).image), inkOfLabel("No. 001")) << call;
        EXPECT_EQ(InkCount(Load(out, 1).image), inkOfLabel("No. 002")) << call;
    }
}

TEST_F(PipelineDrawing, OverlayLandsAtItsCornerAndThePageKeepsItsSize) {
    std::string in = WhiteTiff("in.tif", 1);
    raster::ImageDescriptor logo;
    raster::allocimage(&logo, 30, 20, 1); // black
    ASSERT_EQ(raster::savebmp((dir / "logo.bmp").string(), &logo, 0), 0);
    std::string out = (dir / "out.tif").string();
    ASSERT_EQ(
        raskel::RunConversion("in=" + in + ";out=" + out + ";image=10/20/1/" + (dir / "logo.bmp").string()),
        0);
    raster::ImageDescriptor page = Load(out);
    EXPECT_EQ(page.Width(), 400);
    EXPECT_EQ(page.Height(), 300);
    raster::Area ink;
    EXPECT_EQ(InkCount(page.image, &ink), 30 * 20);
    // Right and bottom are inclusive: 10 + 30 - 1 = 39 and 20 + 20 - 1 = 39.
    EXPECT_EQ(ink, (raster::Area{10, 20, 39, 39}));

    // Black onto white: OR and exclusive OR leave white; inverted first (method 0), the exclusive OR
    // turns the logo's place black again.
    for (const char* method : {"2", "3", "0"}) {
        ASSERT_EQ(raskel::RunConversion("in=" + in + ";out=" + out + ";image=10/20/" + method + "/" +
                                        (dir / "logo.bmp").string()),
                  0);
        EXPECT_EQ(InkCount(Load(out).image), std::string(method) == "0" ? 600 : 0) << method;
    }
}

TEST_F(PipelineDrawing, MultiTextLinesAndTheirFailures) {
    std::string in = WhiteTiff("in.tif", 1);
    std::string out = (dir / "out.tif").string();
    // Only the middle line is an instruction. The blank line and "short/line" have too few fields
    // and are passed over without failing the conversion.
    std::ofstream(dir / "lines.txt", std::ios::binary)
        << "\r\n100/250/12b(DejaVu Sans)/1/90/Approved\r\nshort/line\r\n";
    ASSERT_EQ(
        raskel::RunConversion("in=" + in + ";out=" + out + ";multitext=" + (dir / "lines.txt").string()), 0);
    raster::Area ink;
    ASSERT_GT(InkCount(Load(out).image, &ink), 0);
    EXPECT_GE(ink.left, 100);
    // Turned by 90 degrees, the 18-pixel cell height becomes the width, so the ink stays in
    // columns 100 to 117 and runs upwards from row 250.
    EXPECT_LT(ink.right, 100 + 18);
    EXPECT_LE(ink.bottom, 250);

    // The earlier output has to go first; otherwise the checks that a failed conversion leaves no
    // file would find the old one.
    fs::remove(out);
    EXPECT_EQ(raskel::RunConversion("in=" + in + ";out=" + out + ";multitext=" + (dir / "none.txt").string()),
              raskel::kMultiTextOpenFailed);
    EXPECT_FALSE(fs::exists(out));
    // "Less than base + 1" means the base or anything below it, so the exact status of the failed
    // header read stays open.
    EXPECT_LT(
        raskel::RunConversion("in=" + in + ";out=" + out + ";image=0/0/1/" + (dir / "none.bmp").string()),
        raskel::kOverlayHeaderBase + 1);
    EXPECT_FALSE(fs::exists(out));
}

using testsupport::RunCommand;

TEST_F(PipelineDrawing, PrintsTheRangeAsOneJobEvenWhenItsLastPageIsSkipped) {
    std::string in = WhiteTiff("in.tif", 3);
    // An unknown printer is refused without needing the test queue, so this check comes before the
    // skip.
    EXPECT_EQ(raskel::RunConversion("in=" + in + ";out=print/4/1/1/0/0/0/No Such Printer"),
              raskel::kNoSuchPrinter);
    if (!testsupport::TestQueueRunning())
        GTEST_SKIP() << "no test print queue (tools/start-print-queue)";

    // The process id makes the title differ between runs, which lets the job be found by title
    // among older ones.
    const std::string title = "pipeline " + std::to_string(::getpid());
    // Page 3 ends the range but is deleted, so the job has to be closed without that page being
    // printed; pages 1 and 2 remain.
    ASSERT_EQ(raskel::RunConversion("in=" + in + ";out=print/2/1/1/0/0/0/suitetestpdf/" + title +
                                    ";pages=1-3;deletepg=3;text=0/0/0/[p]"),
              0);
    int id = testsupport::CompletedJobTitled(title);
    ASSERT_GT(id, 0);
    fs::path pdf = testsupport::QueuedPdf(id);
    ASSERT_TRUE(fs::exists(pdf));
    // The blanks belong to the column layout of pdfinfo, so the searched text must match them
    // exactly.
    EXPECT_NE(RunCommand("pdfinfo '" + pdf.string() + "'").find("Pages:           2"), std::string::npos);
    // Two images of 400 pixels printed 2 inches wide: 200 pixels per inch.
    std::string list = RunCommand("pdfimages -list '" + pdf.string() + "'");
    std::istringstream lines(list);
    std::string line;
    int images = 0;
    for (int row = 1; std::getline(lines, line); ++row) {
        // The list opens with a heading and a ruled line; images start at the third row.
        if (row <= 2)
            continue;
        std::istringstream f(line);
        std::string page, num, type, color, comp, bpc, enc, interp, object, gen;
        int w = 0, h = 0, xppi = 0, yppi = 0;
        // The columns are read in the order pdfimages prints them; the unused ones are read only
        // to reach the two resolutions.
        f >> page >> num >> type >> w >> h >> color >> comp >> bpc >> enc >> interp >> object >> gen >>
            xppi >> yppi;
        EXPECT_EQ(w, 400);
        EXPECT_EQ(xppi, 200);
        EXPECT_EQ(yppi, 200);
        ++images;
    }
    EXPECT_EQ(images, 2);
    fs::remove(pdf);
}

} // namespace

/*
 * The tests draw PDFs and send jobs, then check the results with outside tools: pdfimages and
 * pdftotext for contents, pdfinfo for page sizes and pdftoppm for where ink lands. Tests that
 * write several files share a fixture that gives each its own folder. Most of the work needs no
 * print server; the last test sends a real job and is skipped when the test queue is not running.
 * Expected numbers follow from pixels divided by inches, so boxes are chosen to give round
 * resolutions.
 */
#include "print/Printing.h"

#include "testing/PrintQueue.h"
#include "testing/RunCommand.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testsupport::kTestQueue;
using testsupport::ListedImage;
using testsupport::RunCommand;

// The folder name joins the process id and the test name, so runs side by side do not share files.
// TearDown removes everything in it, including what the tools wrote.
class PrintingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("print-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Callers rely on a newly allocated image holding zeros, which print as black. The check is an
// EXPECT because an ASSERT cannot be used in a function that returns a value.
raster::Image Black(int w, int h, int bits = 1) {
    raster::Image image;
    EXPECT_TRUE(image.Allocate(w, h, bits));
    return image;
}

TEST_F(PrintingFolder, DocumentPagesHoldTheImagesInTheirBoxes) {
    print::PdfDocument doc;
    fs::path pdf = dir / "doc.pdf";
    ASSERT_EQ(doc.Open(pdf.string()), print::kOk);
    raster::Image page = Black(200, 100);
    // Page 1: 200 x 100 pixels into 2 x 1 inches at (1, 2) inches; page 2: 24-bit into 4 x 4 inches.
    ASSERT_EQ(doc.StartPage({8.5, 11}), print::kOk);
    // The box runs from 1000 to 3000 across, 2 inches for 200 pixels, so 100 pixels per inch are
    // expected below.
    ASSERT_EQ(doc.DrawImage(page, page.Whole(), {1000, 2000, 3000, 3000}), print::kOk);
    ASSERT_EQ(doc.EndPage(), print::kOk);
    raster::Image colour = Black(50, 50, 24);
    colour.Set(0, 0, 0xFF0000);
    ASSERT_EQ(doc.StartPage({8.27, 11.69}), print::kOk);
    // The area's edges are inclusive: 10 to 49 is 40 pixels, and over 4 inches that makes 10 per
    // inch.
    ASSERT_EQ(doc.DrawImage(colour, {10, 10, 49, 49}, {0, 0, 4000, 4000}), print::kOk);
    // The second page is still open. Close has to end and count it, or the page counts below would
    // be 1.
    ASSERT_EQ(doc.Close(), print::kOk);
    EXPECT_EQ(doc.Pages(), 2);

    EXPECT_EQ(testsupport::PdfPageCount(pdf), 2);
    std::vector<ListedImage> images = testsupport::PdfImages(pdf);
    ASSERT_EQ(images.size(), 2u);
    EXPECT_EQ(images[0].page, 1);
    EXPECT_EQ(images[0].width, 200);
    EXPECT_EQ(images[0].height, 100);
    EXPECT_EQ(images[0].xppi, 100);
    EXPECT_EQ(images[0].yppi, 100);
    EXPECT_EQ(images[1].page, 2);
    EXPECT_EQ(images[1].width, 40); // only the area
    EXPECT_EQ(images[1].xppi, 10);

    // Where the black box lands: rendered at 100 dpi, rows 200..299, columns 100..299.
    RunCommand("pdftoppm -r 100 -f 1 -l 1 -gray '" + pdf.string() + "' '" + (dir / "p").string() + "'");
    fs::path pgm;
    // The tool adds the page number to the name it is given, so the picture is found by its
    // extension.
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pgm")
            pgm = e.path();
    ASSERT_FALSE(pgm.empty());
    std::ifstream in(pgm, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Exactly one whitespace character separates the header from the binary pixels. The extraction
    // above leaves it in the stream, and without this step the whole picture would be shifted by
    // one byte.
    in.get();
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    // The limits start inside out, so a page without dark pixels keeps right and bottom at -1 and
    // fails the checks below.
    int left = w, right = -1, top = h, bottom = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixels[static_cast<std::size_t>(y) * w + x] < 128)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    EXPECT_EQ(w, 850);
    // One pixel of tolerance leaves room for the renderer's rounding at the edges of the box.
    EXPECT_NEAR(left, 100, 1);
    EXPECT_NEAR(right, 299, 1);
    EXPECT_NEAR(top, 200, 1);
    EXPECT_NEAR(bottom, 299, 1);
}

// The picture the document holds, as pdfimages writes it back (a PBM, PGM or PPM file), one
// true for each white pixel; empty when there is no such file.
std::vector<bool> EmbeddedWhite(const fs::path& pdf, const fs::path& dir, int& w, int& h) {
    RunCommand("pdfimages '" + pdf.string() + "' '" + (dir / "img").string() + "'");
    std::vector<bool> white;
    for (const auto& e : fs::directory_iterator(dir)) {
        // Passes over the PDF itself and anything else in the folder that does not start with the
        // prefix given to pdfimages.
        if (e.path().filename().string().rfind("img", 0) != 0)
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::string magic;
        int max = 1;
        in >> magic >> w >> h;
        // A P4 header has no maximum value. Reading one there would consume pixel data.
        if (magic != "P4")
            in >> max;
        in.get();
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The checked access throws on a file that is too short, and the cast keeps bytes above
        // 127 from turning negative.
        const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes.at(i)); };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // This index counts pixels and serves P5 and P6. P4 rows are padded to whole bytes
                // instead: at width 37 a row takes 5 bytes, so pixel (9, 2) is in byte 2 * 5 + 1 =
                // 11, shifted down by 6.
                const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + x;
                if (magic == "P4") // a set bit is black
                    white.push_back(
                        !((at(static_cast<std::size_t>(y) * ((w + 7) / 8) + x / 8) >> (7 - x % 8)) & 1));
                else if (magic == "P5")
                    white.push_back(at(i) == max);
                else
                    white.push_back(at(3 * i) == max && at(3 * i + 1) == max && at(3 * i + 2) == max);
            }
        // The next call uses the same folder and prefix; a picture left behind could be read again
        // and its pixels added to the new ones.
        fs::remove(e.path());
    }
    return white;
}

TEST_F(PrintingFolder, BilevelAreasKeepEveryPixel) {
    // 37 x 6 pixels in a pattern with no period of 8, so a pixel read from the wrong bit shows.
    raster::Image page = Black(37, 6);
    // Row 0 sets pixels 0 and 3 of each five, and row 1 sets 1 and 4. Neighbouring rows therefore
    // differ as well, and a wrong row shows just like a wrong column.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 37; ++x)
            page.Set(x, y, (x * 7 + y * 3) % 5 < 2);
    // Both edges belong to an area, so {9, 2, 9, 2} is one pixel. The cases cover different
    // starting bits and the final byte, of which a 37-pixel row uses 5 bits.
    const raster::Area areas[] = {
        page.Whole(),   {3, 1, 31, 4}, // starts and ends mid-byte
        {8, 0, 23, 5},                 // whole bytes
        {9, 2, 9, 2},                  // one pixel
        {30, 3, 36, 5},                // to the last, partial byte
    };
    for (const raster::Area& area : areas) {
        SCOPED_TRACE(::testing::Message()
                     << area.left << "," << area.top << " to " << area.right << "," << area.bottom);
        const fs::path pdf = dir / "area.pdf";
        print::PdfDocument doc;
        ASSERT_EQ(doc.Open(pdf.string()), print::kOk);
        ASSERT_EQ(doc.StartPage({8.5, 11}), print::kOk);
        // The box grows with the area at 10 thousandths a pixel, so each case is drawn at 100
        // pixels per inch and the scale plays no part in a difference.
        ASSERT_EQ(
            doc.DrawImage(page, area, {1000, 1000, 1000 + 10 * area.Width(), 1000 + 10 * area.Height()}),
            print::kOk);
        ASSERT_EQ(doc.Close(), print::kOk);
        int w = 0, h = 0;
        const std::vector<bool> white = EmbeddedWhite(pdf, dir, w, h);
        ASSERT_EQ(w, area.Width());
        ASSERT_EQ(h, area.Height());
        // Collected row by row from the left, the same order in which EmbeddedWhite returns its
        // pixels. A set pixel is white.
        std::vector<bool> expected;
        for (int y = area.top; y <= area.bottom; ++y)
            for (int x = area.left; x <= area.right; ++x)
                expected.push_back(page.Get(x, y) != 0);
        EXPECT_EQ(white, expected);
    }
}

TEST_F(PrintingFolder, CallsOutOfOrderAndBadInputAreRefused) {
    print::PdfDocument doc;
    raster::Image image = Black(4, 4);
    EXPECT_EQ(doc.StartPage({8.5, 11}), print::kBadState);
    ASSERT_EQ(doc.Open((dir / "d.pdf").string()), print::kOk);
    // The refusal must leave the first document open, since the rest of the test goes on using it.
    EXPECT_EQ(doc.Open((dir / "d.pdf").string()), print::kBadState);
    EXPECT_EQ(doc.DrawImage(image, image.Whole(), {0, 0, 10, 10}), print::kBadState);
    // A refused paper must not count as an open page, otherwise the next StartPage would fail.
    EXPECT_EQ(doc.StartPage({0, 11}), print::kBadBox);
    ASSERT_EQ(doc.StartPage({8.5, 11}), print::kOk);
    // Left and right are both 10, which is a box without width.
    EXPECT_EQ(doc.DrawImage(image, image.Whole(), {10, 10, 10, 20}), print::kBadBox);
    // The image is 4 pixels wide, so its last column is 3; a right edge of 4 lies just outside.
    EXPECT_EQ(doc.DrawImage(image, {0, 0, 4, 3}, {0, 0, 10, 10}), print::kBadImage);
    EXPECT_EQ(doc.DrawImage(raster::Image{}, {0, 0, 0, 0}, {0, 0, 10, 10}), print::kBadImage);
    // After all the refusals the document must still close properly with its one page, which was
    // never ended explicitly.
    EXPECT_EQ(doc.Close(), print::kOk);
    EXPECT_EQ(testsupport::PdfPageCount(dir / "d.pdf"), 1);

    print::PrintJob job;
    EXPECT_EQ(job.StartPage({8.5, 11}), print::kBadState);
    EXPECT_EQ(job.End(), print::kBadState);
    // An empty name is turned down before a temporary file is made, so there is nothing to clean
    // up.
    EXPECT_EQ(job.Start("", "t", {}), print::kNoPrinter);
}

TEST_F(PrintingFolder, AJobDroppedUnendedLeavesNothingBehind) {
    // The job takes its temporary folder from this variable. Pointing it at the test's own folder
    // makes "is it empty" a direct check for files left over.
    setenv("TMPDIR", dir.c_str(), 1);
    {
        print::PrintJob job;
        // Start does not ask the server about the name, so a made-up printer will do.
        ASSERT_EQ(job.Start("AnyPrinter", "dropped", {}), print::kOk);
        ASSERT_EQ(job.StartPage({8.5, 11}), print::kOk);
        // The file exists from Start on. Without this check the emptiness test after the block
        // could pass with the job writing somewhere else.
        EXPECT_FALSE(fs::is_empty(dir));
    }
    EXPECT_TRUE(fs::is_empty(dir));
    print::PrintJob job;
    ASSERT_EQ(job.Start("AnyPrinter", "cancelled", {}), print::kOk);
    job.Cancel();
    EXPECT_FALSE(job.Started());
    EXPECT_TRUE(fs::is_empty(dir));
    // The folder is about to be removed, so later tests in this process must not be sent there.
    unsetenv("TMPDIR");
}

TEST_F(PrintingFolder, TextIsRealTextAndPagesTurn) {
    print::PdfDocument doc;
    fs::path pdf = dir / "text.pdf";
    ASSERT_EQ(doc.Open(pdf.string()), print::kOk);
    ASSERT_EQ(doc.StartPage({8.5, 11}), print::kOk);
    ASSERT_EQ(doc.DrawText("    Page 1 of 2", 1000, 1000, 10), print::kOk);
    ASSERT_EQ(doc.EndPage(), print::kOk);
    ASSERT_EQ(doc.StartPage({11, 8.5}), print::kOk); // the next sheet turned
    // Bytes that are not UTF-8 are read as Latin-1 rather than dropped.
    ASSERT_EQ(doc.DrawText("Gr\xF6\xDF"
                           "e 3",
                           500, 500, 10),
              print::kOk);
    EXPECT_EQ(doc.DrawText("x", 0, 0, 0), print::kBadBox);
    ASSERT_EQ(doc.Close(), print::kOk);
    const std::string text = RunCommand("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(text.find("Page 1 of 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Gr\xC3\xB6\xC3\x9F"
                        "e 3"),
              std::string::npos)
        << text;
    // Sizes are listed in points: 8.5 x 72 = 612 and 11 x 72 = 792, swapped on the second page.
    const std::string sizes = RunCommand("pdfinfo -f 1 -l 2 '" + pdf.string() + "'");
    EXPECT_NE(sizes.find("Page    1 size:  612 x 792"), std::string::npos) << sizes;
    EXPECT_NE(sizes.find("Page    2 size:  792 x 612"), std::string::npos) << sizes;

    // Widths grow with the text and the size; nothing is 0 wide.
    const int narrow = print::TextWidth("iii", 10), wide = print::TextWidth("WWW", 10);
    EXPECT_GT(narrow, 0);
    EXPECT_GT(wide, narrow);
    // Each width is rounded to a thousandth of an inch separately, and doubling the smaller one
    // doubles its rounding error, hence the tolerance of 2.
    EXPECT_NEAR(print::TextWidth("WWW", 20), 2 * wide, 2);
    EXPECT_EQ(print::TextWidth("", 10), 0);
    // Ten points are 138.9 thousandths of an inch, which round to 139.
    EXPECT_GT(print::TextHeight(10), 139); // at least the 10 points themselves
    EXPECT_LT(print::TextHeight(10), 250);
}

TEST(Printers, UnknownNamesAreNotFound) {
    EXPECT_FALSE(print::FindPrinter("No Such Printer"));
    EXPECT_FALSE(print::FindPrinter(""));
    // Starts at a value that is not 0, so the check below proves that a failed send stores 0.
    int id = -1;
    fs::path pdf = fs::temp_directory_path() / ("unsent-" + std::to_string(::getpid()) + ".pdf");
    {
        print::PdfDocument doc;
        ASSERT_EQ(doc.Open(pdf.string()), print::kOk);
        // SendPdf reports a file it cannot open as kRenderFailed, so a real one has to exist for
        // the printer to be what fails. A document without pages is enough.
        ASSERT_EQ(doc.Close(), print::kOk);
    }
    // The job cannot be created whether the server lacks this printer or no server answers, so the
    // test holds on machines without printing.
    EXPECT_EQ(print::SendPdf("No Such Printer", "t", {}, pdf.string(), &id), print::kSendFailed);
    EXPECT_EQ(id, 0);
    fs::remove(pdf);
}

TEST(Printers, TestQueueIsFoundInAnyCaseAndPrints) {
    if (!testsupport::TestQueueRunning())
        GTEST_SKIP() << "no test print queue (tools/start-print-queue)";
    EXPECT_EQ(print::FindPrinter("suitetestpdf").value_or(""), kTestQueue);
    EXPECT_EQ(print::FindPrinter("SUITETESTPDF").value_or(""), kTestQueue);
    // A raw queue reports no sheet of its own: letter, the whole sheet, 300 dpi.
    const std::optional<print::PrinterMetrics> metrics = print::GetPrinterMetrics(kTestQueue);
    // An ASSERT, because the lines below dereference the result.
    ASSERT_TRUE(metrics);
    EXPECT_GT(metrics->paper.width, 0);
    EXPECT_GT(metrics->dpiX, 0);
    EXPECT_FALSE(print::GetPrinterMetrics("No Such Printer"));

    print::PrintJob job;
    ASSERT_EQ(job.Start(kTestQueue, "platform print test", {{"copies", "1"}}), print::kOk);
    raster::Image image = Black(300, 150);
    // Each page puts 300 x 150 pixels into 3 x 1.5 inches, 100 per inch both ways, so scaling on
    // the way to the queue would show in the numbers below.
    for (int page = 0; page < 3; ++page) {
        ASSERT_EQ(job.StartPage({8.5, 11}), print::kOk);
        ASSERT_EQ(job.DrawImage(image, image.Whole(), {500, 500, 3500, 2000}), print::kOk);
        ASSERT_EQ(job.EndPage(), print::kOk);
    }
    int id = 0;
    ASSERT_EQ(job.End(&id), print::kOk);
    ASSERT_GT(id, 0);
    // End returns once the server has accepted the job, which may be before it is processed. The
    // output is looked at only after the job is reported complete.
    ASSERT_TRUE(testsupport::WaitForCompletedJob(kTestQueue, id));
    fs::path out = testsupport::QueuedPdf(id);
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(testsupport::PdfPageCount(out), 3);
    std::vector<ListedImage> images = testsupport::PdfImages(out);
    ASSERT_EQ(images.size(), 3u);
    for (const ListedImage& im : images) {
        EXPECT_EQ(im.width, 300);
        EXPECT_EQ(im.xppi, 100); // 300 pixels in 3 inches
        EXPECT_EQ(im.yppi, 100);
    }
    // The queue's output lies outside the fixture's folders, so the test removes it itself.
    fs::remove(out);
}

} // namespace

/*
 * Checks the print mode at two levels. The first tests cover field parsing, job options, box
 * arithmetic and refusals without printing anything. The RealPrint tests send jobs to a test
 * queue, wait for the resulting PDF and read its page count and image resolutions; they are
 * skipped when the queue is not running. Because the printer chosen by name outlives a session,
 * tests that depend on it reset it first.
 */
#include "raskelprint/PagePrinting.h"

#include "testing/PrintQueue.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using print::Box;

using testsupport::kTestQueue;

// Covers missing fields, which stay empty, blanks trimmed around the printer and document names,
// and extra slashes kept in the ninth field.
TEST(PrintFields, NineFieldsFromTheOutputValue) {
    struct Case {
        const char* output;
        raskel::PrintFields expected;
    } cases[] = {
        {"print", {"", "", "", "", "", "", "", ""}},
        {"print/0/1/1", {"0", "1", "1", "", "", "", "", ""}},
        {"PRINT/4/1/1/0/0/0/No Such Printer", {"4", "1", "1", "0", "0", "0", "No Such Printer", ""}},
        {"print/-2/0/0/2/1/9/  Office Laser  / Claims a/b ",
         {"-2", "0", "0", "2", "1", "9", "Office Laser", "Claims a/b"}},
        {"print/1/2/3/4/5/6/7/8/9/10", {"1", "2", "3", "4", "5", "6", "7", "8/9/10"}},
    };
    // Fields are compared one by one, so a failure shows which field differs and for which output
    // value.
    for (const Case& c : cases) {
        raskel::PrintFields f = raskel::ParsePrintFields(c.output);
        const raskel::PrintFields& e = c.expected;
        EXPECT_EQ(f.width, e.width) << c.output;
        EXPECT_EQ(f.left, e.left) << c.output;
        EXPECT_EQ(f.top, e.top) << c.output;
        EXPECT_EQ(f.setting1, e.setting1) << c.output;
        EXPECT_EQ(f.setting2, e.setting2) << c.output;
        EXPECT_EQ(f.setting3, e.setting3) << c.output;
        EXPECT_EQ(f.printer, e.printer) << c.output;
        EXPECT_EQ(f.document, e.document) << c.output;
    }
}

// A setting that is zero, negative, out of range, unknown or not a number adds no option and does
// not disturb the others: "-1/3/5" still gives sides and media.
TEST(PrintFields, SettingsBecomeJobOptions) {
    struct Case {
        const char* output;
        std::vector<std::pair<std::string, std::string>> options;
    } cases[] = {
        {"print/0/0/0/0/0/0", {}},
        {"print/0/0/0/3", {{"copies", "3"}}},
        {"print/0/0/0/2.6/2/9",
         {{"copies", "3"}, {"sides", "two-sided-long-edge"}, {"media", "iso_a4_210x297mm"}}},
        {"print/0/0/0/-1/3/5", {{"sides", "two-sided-short-edge"}, {"media", "na_legal_8.5x14in"}}},
        {"print/0/0/0/40000/7/2", {}}, // beyond 16 bits, unknown duplex and paper
        {"print/0/0/0/x/1/1", {{"sides", "one-sided"}, {"media", "na_letter_8.5x11in"}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        // Goes through the real field parser, so the position of each setting in the output value
        // is tested along with its meaning.
        for (const print::JobOption& o : raskel::PrinterSettingOptions(raskel::ParsePrintFields(c.output)))
            got.emplace_back(o.name, o.value);
        EXPECT_EQ(got, c.options) << c.output;
    }
    auto a4 = raskel::PaperForSetting(raskel::ParsePrintFields("print/0/0/0/0/0/9"));
    ASSERT_TRUE(a4);
    // 210 mm / 25.4 is 8.268 inches, hence the tolerance.
    EXPECT_NEAR(a4->width, 8.27, 0.01);
    EXPECT_FALSE(raskel::PaperForSetting(raskel::ParsePrintFields("print/0/0/0/0/0/0")));
}

// Boxes are compared exactly, in thousandths of an inch. Two cases depend on how halves round:
// "fit, height fills" has a right edge of 3312.5 and expects 3312, and "fit margin rounds" takes
// 2.5 as 2, for a margin of 0.5 inch and a room of 7.5.
TEST(PrintPageBox, PlacesAndFitsInTrueProportions) {
    const print::PaperSize letter{8.5, 11};
    struct Case {
        const char* name;
        double left, top, width;
        int xres, yres, w, h;
        Box expected;
    } cases[] = {
        {"at 6.5 inches", 1, 1, 0, 200, 200, 1700, 2200, {1000, 1000, 7500, 9412}},
        {"given width", 0.5, 0.25, 4, 300, 300, 3000, 1500, {500, 250, 4500, 2250}},
        {"width 0 from left", 0.5, 0, 0, 100, 100, 100, 100, {500, 0, 7500, 7000}},
        {"fax keeps its shape", 1, 1, 4, 204, 98, 1728, 1100, {1000, 1000, 5000, 6300}},
        {"turned fax keeps its shape", 1, 1, 4, 98, 204, 1100, 1728, {1000, 1000, 5000, 4019}},
        {"nearly square pixels count as square", 0, 0, 2, 200, 180, 1000, 900, {0, 0, 2000, 1800}},
        {"unknown resolution: square pixels", 0, 0, 2, 1, 1, 200, 100, {0, 0, 2000, 1000}},
        {"one resolution unknown", 0, 0, 2, 300, 1, 200, 100, {0, 0, 2000, 1000}},
        {"fit, width fills", 0, 0, -2, 200, 200, 1700, 2200, {0, 0, 7500, 9706}},
        {"fit, height fills", 1, 1, -1, 100, 100, 100, 400, {1000, 1000, 3312, 10250}},
        {"fit, square in room", 1, 1, -1, 100, 100, 1000, 1000, {1000, 1000, 7750, 7750}},
        {"fit keeps a fax's shape", 0, 0, -2, 204, 98, 1728, 1100, {0, 0, 7500, 9938}},
        {"fit margin rounds", 0, 0, -2.5, 100, 100, 100, 100, {0, 0, 7500, 7500}},
        {"nothing to show", 1, 1, 4, 200, 200, 0, 0, {1000, 1000, 1000, 1000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(raskel::ComputePrintPageBox(c.left, c.top, c.width, c.xres, c.yres, c.w, c.h, letter),
                  c.expected)
            << c.name;
}

TEST(PrintPageImage, RefusesPagesWithoutRoomOrPixels) {
    print::PrintJob job; // never started: the refusals come before the page
    raster::ImageDescriptor page, empty;
    raster::allocimage(&page, 10, 10, 1);
    const print::PaperSize letter{8.5, 11};
    // The room is 8.5 - 0.5 - 9 - 0.5 = -1.5 inches wide, which puts the right edge at 7500, left
    // of the left edge at 9000.
    EXPECT_EQ(raskel::PrintPageImage(job, page, 9, 0, -2, 100, 100, letter),
              print::kBadBox); // left past the paper
    // On paper one inch square the room is 1 - 0.5 - 1 - 0.25 = -0.75 inch both ways.
    EXPECT_EQ(raskel::PrintPageImage(job, page, 1, 1, -1, 100, 100, {1, 1}), print::kBadBox);
    EXPECT_EQ(raskel::PrintPageImage(job, empty, 1, 1, 2, 100, 100, letter), print::kBadImage);
    // Area edges are inclusive, so a right edge one below the left means zero width. The bitmap
    // has pixels, but its working area shows none.
    page.SetWorkingArea({5, 5, 4, 4});
    EXPECT_EQ(raskel::PrintPageImage(job, page, 1, 1, 2, 100, 100, letter), print::kBadImage);
    page.SetWorkingArea(page.image.Whole());
    // With the whole page restored, both checks pass and the job is reached; kBadState comes from
    // the job that was never started.
    EXPECT_EQ(raskel::PrintPageImage(job, page, 1, 1, 2, 100, 100, letter), print::kBadState);
}

TEST(PrintSession, UnknownPrinterStartsNoJob) {
    // An earlier test may have left a printer chosen, which would spoil the final check that the
    // failed lookup stored no name.
    raskel::ResetCurrentPrinter();
    raster::ImageDescriptor page;
    raster::allocimage(&page, 10, 10, 1);
    raskel::PrintSession session;
    EXPECT_EQ(session.PrintPage("print/4/1/1/0/0/0/No Such Printer", page, 100, 100),
              raskel::kPrinterNotFound);
    EXPECT_FALSE(session.JobStarted());
    // Finishing without a job is allowed and counts as success.
    EXPECT_EQ(session.Finish(), 0);
    EXPECT_EQ(raskel::CurrentPrinter(), "");
}

struct Printed {
    // Stays -1 when no PDF was found, which sets that case apart from a PDF with zero pages.
    int pages = -1;
    struct Image {
        int width, height, xppi, yppi;
    };
    std::vector<Image> images;
};

// Waits for the job to complete on the test queue, then reads what came out with poppler-utils.
Printed Collect(int id) {
    Printed printed;
    testsupport::WaitForCompletedJob(kTestQueue, id);
    fs::path pdf = testsupport::QueuedPdf(id);
    if (!fs::exists(pdf))
        return printed;
    printed.pages = testsupport::PdfPageCount(pdf);
    for (const testsupport::ListedImage& im : testsupport::PdfImages(pdf))
        printed.images.push_back({im.width, im.height, im.xppi, im.yppi});
    // The file is removed after reading, so a job can be collected once.
    fs::remove(pdf);
    return printed;
}

// Fixture for tests that really print. The current printer is cleared before and after each test,
// so a choice made in one cannot decide where the next one prints.
class RealPrint : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::TestQueueRunning())
            GTEST_SKIP() << "no test print queue (tools/start-print-queue)";
        raskel::ResetCurrentPrinter();
    }
    void TearDown() override { raskel::ResetCurrentPrinter(); }
    static raster::ImageDescriptor Page(int w, int h) {
        raster::ImageDescriptor page;
        raster::allocimage(&page, w, h, 1);
        return page;
    }
};

TEST_F(RealPrint, PagesComeOutInTheirBoxes) {
    raskel::PrintSession session;
    // Counts the hook calls. The second page names the printer again, but the session has already
    // chosen, so the count must stay at 1.
    int chosen = 0;
    session.SetPrinterChosenHook([&] { ++chosen; });
    // The queue is named in another case; it stays the current printer for the later pages.
    raster::ImageDescriptor plain = Page(200, 100);
    ASSERT_EQ(session.PrintPage("print/2/1/1/1/0/0/suitetestpdf/Three pages", plain, 200, 200), 0);
    ASSERT_EQ(session.PrintPage("print/2/1/1/1/0/0/suitetestpdf/Three pages", plain, 200, 200), 0);
    EXPECT_EQ(raskel::CurrentPrinter(), kTestQueue);
    EXPECT_TRUE(session.JobStarted());
    // A fax page turned a quarter: 98 by 204 dots per inch, one inch square; 2 inches wide.
    raster::ImageDescriptor fax = Page(98, 204);
    // No printer is named here; the page joins the job already running. At 98 by 204 the picture
    // is 1 by 1 inch, so a width of 2 gives a box 2 inches square.
    ASSERT_EQ(session.PrintPage("print/2/1/1", fax, 98, 204), 0);
    // A page cut down to its working area prints that area only.
    raster::ImageDescriptor cut = Page(400, 400);
    // With inclusive edges this is 149 - 50 + 1 = 100 pixels wide and 109 - 60 + 1 = 50 high.
    cut.SetWorkingArea({50, 60, 149, 109});
    ASSERT_EQ(session.PrintPage("print/1/0/0", cut, 100, 100), 0);
    ASSERT_EQ(session.Finish(), 0);
    EXPECT_FALSE(session.JobStarted());

    EXPECT_EQ(chosen, 1); // chosen once per call

    // The job id is known only once Finish has sent the job.
    Printed out = Collect(session.LastJobId());
    EXPECT_EQ(out.pages, 4);
    ASSERT_EQ(out.images.size(), 4u);
    EXPECT_EQ(out.images[0].width, 200);
    EXPECT_EQ(out.images[0].xppi, 100); // 200 pixels in 2 inches
    // The height follows the picture: 100 pixels in 1 inch.
    EXPECT_EQ(out.images[0].yppi, 100);
    EXPECT_EQ(out.images[2].xppi, 49);  // 98 pixels in 2 inches
    EXPECT_EQ(out.images[2].yppi, 102); // 204 pixels in 2 inches: square, not twice as tall
    EXPECT_EQ(out.images[3].width, 100);
    EXPECT_EQ(out.images[3].height, 50);
    // 100 pixels in the given width of 1 inch.
    EXPECT_EQ(out.images[3].xppi, 100);
}

TEST_F(RealPrint, AFailingPageEndsTheJobWithThePagesBefore) {
    raskel::PrintSession session;
    raster::ImageDescriptor good = Page(100, 100), empty;
    ASSERT_EQ(session.PrintPage("print/1/1/1/0/0/0/SuiteTestPdf", good, 100, 100), 0);
    // The empty page is refused before a page is started in the job, so the first page is still
    // complete when PrintPage ends the job.
    EXPECT_EQ(session.PrintPage("print/1/1/1/0/0/0/SuiteTestPdf", empty, 100, 100),
              print::kBadImage + raskel::kPrintFailedBase);
    EXPECT_FALSE(session.JobStarted());
    // No Finish is needed here: the failing PrintPage has already sent the job and set its id.
    Printed out = Collect(session.LastJobId());
    EXPECT_EQ(out.pages, 1);
}

TEST_F(RealPrint, TheDefaultOrLastChosenPrinterServesAnEmptyName) {
    {
        raskel::PrintSession chooser;
        raster::ImageDescriptor page = Page(50, 50);
        // Printing is what stores the name: the lookup ignores case, and the queue's own spelling
        // becomes the current printer.
        ASSERT_EQ(chooser.PrintPage("print/1/0/0/0/0/0/SUITETESTPDF", page, 100, 100), 0);
        // Cancelling drops the page but not the choice of printer, which lives outside the
        // session.
        chooser.Cancel(); // nothing sent
    }
    // A later call without a name prints to the printer chosen before.
    raskel::PrintSession session;
    raster::ImageDescriptor page = Page(50, 50);
    ASSERT_EQ(session.PrintPage("print/1/0/0", page, 100, 100), 0);
    // The new session has chosen nothing itself, so this name can only come from the shared
    // current printer or the default one.
    EXPECT_EQ(session.Printer(), kTestQueue);
    ASSERT_EQ(session.Finish(), 0);
    EXPECT_EQ(Collect(session.LastJobId()).pages, 1);
}

} // namespace

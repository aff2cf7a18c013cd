// Printing a 12-page patent served by a small image server on 127.0.0.1 to the test print queue
// (tools/start-print-queue): all pages, a range, the page on screen, one section, print plus
// save, a page that fails and a stopped run. Page p of the patent is 1000 + p pixels wide, so the
// printed pages are told apart by their images' widths.
#include "viewercontrol/UsptoNavigation.h"
#include "viewercontrol/UsptoPrintRun.h"
#include "viewershared/PrintPage.h"

#include <officesim/Fixtures.h>
#include <officesim/Simulator.h>
#include <raster/ViewerFile.h>
#include <testing/PrintQueue.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

using namespace viewer;
namespace fs = std::filesystem;
using testsupport::kTestQueue;

namespace {

// One object serves both the viewing and the saving side. Status texts are dropped, and of a
// report just the heading is kept, which is enough to tell that a failure was reported.
struct Site : DataPathSite, SaveSite {
    ViewRuns runs;
    std::vector<std::string> reports, messages;
    ViewRuns& Runs() override { return runs; }
    void SetStatus(const std::string&) override {}
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowReport(const TransferReport& report) override { reports.push_back(report.heading); }
};

// Pages come from the image server as the control fetches them.
struct ServerPages : SavePageSource {
    CTiffDataPath& data;
    const UsptoDocument& doc;
    std::vector<int> fetched;
    ServerPages(CTiffDataPath& d, const UsptoDocument& u) : data(d), doc(u) {}
    // The page is noted before it is fetched, so a page that fails to arrive is in `fetched` too,
    // as its last entry when the run ends there.
    PageArrival FetchPage(int page, raster::Image& image) override {
        fetched.push_back(page);
        return FetchUsptoPage(data, doc, page, image);
    }
};

// Draws each page into one job of the test queue.
struct QueueSink : PrintPageSink {
    // The sink draws into this job but neither starts nor ends it: Print() does both, and decides
    // whether the job is sent or cancelled.
    print::PrintJob job;
    PrinterMetrics sheet = PrinterMetrics::ForSheet(8.5, 11, 0, 0, 0, 0);
    // A stopAfter of 0 means that the run is not stopped.
    int stopAfter = 0, printed = 0;
    // The count goes up before the page is drawn, so `printed` here is the number of calls,
    // whatever their outcome. The run's own count is in UsptoPrintResult.
    bool PrintPage(int page, const raster::Image& image) override {
        ++printed;
        PageTexts texts;
        texts.page = page;
        return PrintImagePage(job, sheet, true, PrintSettings{}, image, texts) == print::kOk;
    }
    // With stopAfter = 3 this turns true once the third page has been handed over, so a stop falls
    // between pages and not inside one.
    bool Stopped() override { return stopAfter > 0 && printed >= stopAfter; }
};

// Opens the patent in SetUp, then lets a test print a plan with Print() and compare the image
// widths found in the queue's PDF. The last run's result and fetched pages stay in the fixture for
// further checks.
class UsptoPrintRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so `data` and `nav` may stay null
        // here.
        if (!testsupport::TestQueueRunning())
            GTEST_SKIP() << "no test print queue (tools/start-print-queue)";
        sim.Get("/.piw", [](const officesim::Request& r) {
            const std::string section = r.Param("SectionNum");
            if (section.empty())
                return officesim::Response::Html(
                    "<html>\n<!-- NumPages=12 -->\n<a href=\"?SectionNum=1\"><b>Front Page</b></a>"
                    "<a href=\"?SectionNum=2\"><b>Drawings</b></a><a href=\"?SectionNum=3\"><b>"
                    "Specifications</b></a><a href=\"?SectionNum=4\"><b>Claims</b></a></html>");
            // Indexed by SectionNum, with slot 0 as a filler. The drawings start at 3 and the
            // specifications at 6, which makes the drawings pages 3 to 5.
            const int firsts[] = {0, 1, 3, 6, 10};
            return officesim::Response::Html(
                "<html><!-- PageNum=" + std::to_string(firsts[std::stoi(section)]) + " --></html>");
        });
        // The width carries the page number: page 7 comes as an image 1007 pixels wide.
        // failingPage is read at each request, so a test can set it after SetUp.
        sim.Get("/.DImg", [this](const officesim::Request& r) {
            const int page = std::stoi(r.Param("PageNum"));
            officesim::Response tiff = officesim::Response::Tiff(
                officesim::MakeLabelledG4Tiff("US7654321 P" + std::to_string(page), 1000 + page, 300));
            if (page == failingPage)
                tiff.cutAfter = 100; // the connection breaks half-way through the page
            return tiff;
        });
        ASSERT_TRUE(sim.Start());
        settings.cacheFolder = cache.Path() / "cache";
        // The order matters: the data path takes the settings with the cache folder, the
        // navigation refers to the data path, and starting the document needs the running server.
        data = std::make_unique<CTiffDataPath>(site, settings);
        nav = std::make_unique<UsptoNavigation>(*data, site, "http://home.example/");
        ASSERT_TRUE(nav->StartUsptoDocument(sim.BaseUrl() +
                                            "/.DImg?Docid=US7654321&PageNum=1&IDKey=K1&ImgFormat=tif"));
        // Set once the document is open, so the flag is on for the fetches made by the tests and
        // not for the opening.
        site.runs.printing = true;
    }

    // Prints the plan with page `current` on screen; the widths of the printed pages, empty when
    // no job was sent.
    std::vector<int> Print(const PrintRunPlan& plan, int current, PrintedPageSaver* saver = nullptr,
                           int stopAfter = 0) {
        // This page is fetched directly and not through ServerPages, so it stays out of `fetched`.
        // A page number equal to `current` in that list would mean that the run had loaded it a
        // second time.
        raster::Image shown;
        EXPECT_EQ(FetchUsptoPage(*data, *nav->Document(), current, shown), PageArrival::Image);
        ServerPages pages(*data, *nav->Document());
        QueueSink sink;
        sink.stopAfter = stopAfter;
        // The counter keeps titles apart when one test prints several times; otherwise the search
        // by title after a cancelled run could find the job of an earlier one.
        const std::string title =
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(++m_runs);
        EXPECT_EQ(sink.job.Start(kTestQueue, title, {{"copies", "1"}}), print::kOk);
        // Copied into the fixture because the page source and the sink are gone when this method
        // returns.
        result = PrintUsptoPages(plan, current, shown, pages, sink, saver);
        fetched = pages.fetched;
        // A stopped run is cancelled even if pages were drawn. A run cut short by a failing page
        // is not: with 6 pages printed it goes on to End() and those pages are sent.
        if (result.stopped || result.printed == 0) {
            sink.job.Cancel();
            EXPECT_EQ(testsupport::JobsTitled(title), 0);
            return {};
        }
        int id = 0;
        EXPECT_EQ(sink.job.End(&id), print::kOk);
        // The PDF is read after the job has completed. If it does not complete, the empty list
        // fails the comparison with the expected widths.
        if (!testsupport::WaitForCompletedJob(kTestQueue, id))
            return {};
        std::vector<int> widths;
        // Each page holds one image, so the list gives both the number of pages and their order.
        for (const testsupport::ListedImage& im : testsupport::PdfImages(testsupport::QueuedPdf(id)))
            widths.push_back(im.width);
        // With an error code a failed removal does not throw, and the widths are still returned.
        std::error_code ec;
        fs::remove(testsupport::QueuedPdf(id), ec);
        return widths;
    }
    // The widths expected for pages first to last, both included: Widths(4, 6) is 1004, 1005,
    // 1006.
    static std::vector<int> Widths(int first, int last) {
        std::vector<int> widths;
        for (int p = first; p <= last; ++p)
            widths.push_back(1000 + p);
        return widths;
    }

    officesim::Simulator sim;
    testsupport::TempFolder cache{"uspto-print"};
    DataPathSettings settings;
    Site site;
    std::unique_ptr<CTiffDataPath> data;
    std::unique_ptr<UsptoNavigation> nav;
    // Pages count from 1, so 0 makes no page fail.
    int failingPage = 0;
    UsptoPrintResult result;
    std::vector<int> fetched;
    int m_runs = 0;
};

} // namespace

TEST_F(UsptoPrintRunTest, RangesPrintTheirPagesInOrderFetchingAllButThePageOnScreen) {
    // The index names the sections without their pages, so this lookup has to come before the page
    // ranges are read from the records.
    ASSERT_TRUE(nav->FindSectionPages());
    const auto& records = nav->Index().sections.records;
    const auto drawings = nav->Index().sections.Find("Drawings");
    ASSERT_TRUE(drawings);
    // The last page follows from the next section: the specifications start at 6, so the drawings
    // end at 5.
    const int drawFirst = records[*drawings].m_nFirstPage, drawLast = records[*drawings].m_nLastPage;
    EXPECT_EQ(drawFirst, 3);
    EXPECT_EQ(drawLast, 5);
    // `from` and `to` matter for the Pages range alone; the other rows carry 1, 1 as fillers. The
    // current-page row has page 8 on screen, so its result cannot be confused with page 1.
    struct Case {
        const char* name;
        PrintRange range;
        int from, to, current;
        std::vector<int> widths;
    } cases[] = {
        {"all", PrintRange::All, 1, 1, 1, Widths(1, 12)},
        {"pages 4-6", PrintRange::Pages, 4, 6, 1, Widths(4, 6)},
        {"current page", PrintRange::CurrentPage, 1, 1, 8, Widths(8, 8)},
        {"drawings", PrintRange::Sections, 1, 1, 1, Widths(3, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintRunPlan plan = PlanUsptoRun(c.range, c.from, c.to, c.current, 12, drawFirst, drawLast);
        EXPECT_EQ(Print(plan, c.current), c.widths);
        // The page on screen prints as shown; every other page is fetched just before it prints.
        for (int page : fetched)
            EXPECT_NE(page, c.current);
    }
}

TEST_F(UsptoPrintRunTest, PrintPlusSaveWritesThePatentBesideThePrintedPages) {
    const fs::path chosen = cache.Path() / "7654321.tif";
    SaveRunOptions options;
    options.chosen = chosen;
    options.saveFormat = 1; // TIFF only
    // The saver is given the same pages as the plan, 1 to 12, and receives them as they are
    // printed.
    PrintedPageSaver saver(options, site, 1, 12);
    // Page 1 is on screen and not fetched by the run, yet the file must hold 12 pages: the saver
    // also gets the page that is printed as shown.
    EXPECT_EQ(Print(PlanUsptoRun(PrintRange::All, 1, 1, 1, 12), 1, &saver), Widths(1, 12));
    raster::ViewerDocument saved;
    ASSERT_EQ(saved.Open(chosen), raster::kOk);
    ASSERT_EQ(saved.PageCount(), 12);
    raster::Image seventh;
    // LoadPage counts from 0, so index 6 is page 7, with a width of 1007.
    ASSERT_EQ(saved.LoadPage(6, seventh), raster::kOk);
    EXPECT_EQ(seventh.Width(), 1007);
}

TEST_F(UsptoPrintRunTest, APageThatFailsToArriveEndsTheRunWithoutPrintingOrSavingAnotherPage) {
    failingPage = 7;
    const fs::path chosen = cache.Path() / "7654321.tif";
    SaveRunOptions options;
    options.chosen = chosen;
    options.saveFormat = 1;
    PrintedPageSaver saver(options, site, 1, 12);
    // Cleared so that a report found after the run comes from the run itself and not from opening
    // the document.
    site.reports.clear();
    // The pages before the failure are still sent to the printer: 1 to 6 come out, and the run
    // ends at 7.
    EXPECT_EQ(Print(PlanUsptoRun(PrintRange::All, 1, 1, 1, 12), 1, &saver), Widths(1, 6));
    EXPECT_EQ(result.failedPage, 7);
    EXPECT_EQ(result.printed, 6);
    EXPECT_EQ(fetched.back(), 7) << "nothing is fetched after the failing page";
    // The data path reported the failure; no merged file claims to be the patent.
    EXPECT_FALSE(site.reports.empty());
    EXPECT_FALSE(fs::exists(chosen));
}

TEST_F(UsptoPrintRunTest, AStoppedRunSendsNothingAndSavesNothing) {
    const fs::path chosen = cache.Path() / "7654321.tif";
    SaveRunOptions options;
    options.chosen = chosen;
    options.saveFormat = 1;
    PrintedPageSaver saver(options, site, 1, 12);
    // The stop comes after three pages have been drawn. Print() then cancels the job and returns
    // an empty list, so `printed` is 3 although no paper would come out.
    EXPECT_TRUE(Print(PlanUsptoRun(PrintRange::All, 1, 1, 1, 12), 1, &saver, 3).empty());
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.printed, 3);
    EXPECT_FALSE(fs::exists(chosen));
}

// Needs neither the server nor the print queue, since the plan is worked out from numbers alone.
// For 12 pages, 6-4 is turned round to 4-6 and 10-40 is cut to 10-12, while 13-40 starts past the
// end and is invalid.
TEST(UsptoPrintPlan, RangesAreClampedAndSectionsChecked) {
    struct Case {
        PrintRange range;
        int from, to, current, sectionFirst, sectionLast;
        bool valid;
        int first, last;
    } cases[] = {
        {PrintRange::All, 0, 0, 3, 0, 0, true, 1, 12},
        {PrintRange::Pages, 6, 4, 3, 0, 0, true, 4, 6},
        {PrintRange::Pages, 10, 40, 3, 0, 0, true, 10, 12},
        {PrintRange::Pages, 13, 40, 3, 0, 0, false, 0, 0},
        {PrintRange::CurrentPage, 1, 12, 9, 0, 0, true, 9, 9},
        {PrintRange::Sections, 1, 12, 9, 3, 5, true, 3, 5},
        {PrintRange::Sections, 1, 12, 9, 6, 5, false, 0, 0}, // a section whose first page lies after its last
        {PrintRange::Sections, 1, 12, 9, 0, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        const PrintRunPlan plan =
            PlanUsptoRun(c.range, c.from, c.to, c.current, 12, c.sectionFirst, c.sectionLast);
        EXPECT_EQ(plan.valid, c.valid) << c.from << "-" << c.to;
        // An invalid plan is checked by its flag alone; its page numbers carry no meaning.
        if (c.valid) {
            EXPECT_EQ(plan.first, c.first);
            EXPECT_EQ(plan.last, c.last);
            EXPECT_EQ(plan.total, c.last - c.first + 1);
        }
    }
    // Counts from 0, unlike SectionNum: the drawings are 1 here and 2 in an address. Index 4 is
    // past the four sections and gives an empty title.
    EXPECT_EQ(SectionPrintTitle(1), "SECTION---->Drawings");
    EXPECT_EQ(SectionPrintTitle(4), "");
}

// Lentara's print run against the test print queue (tools/start-print-queue): pages in order, the
// shown page alone, ranges, header and footer texts, the header band, turned sheets, slide files,
// copies, pages that fail to load and a missing printer. No window.
#include "TiffFixture.h"
#include "lentara/DesktopPrint.h"
#include "raster/Operations.h"
#include "settings/SettingsStore.h"
#include "testing/PrintQueue.h"
#include "testing/RecordingMessageSink.h"
#include "testing/RunCommand.h"
#include "testing/SettingsRootTest.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using namespace lentara;
namespace fs = std::filesystem;
using testsupport::kTestQueue;

// Each test opens a document in a real ViewSession, sends it to the test queue through Print and
// then examines the PDF that the queue produced, along with the messages and the session's state
// afterwards.
class DesktopPrintTest : public testsupport::SettingsRootTest {
protected:
    void SetUp() override {
        SettingsRootTest::SetUp();
        // Without the queue the test is skipped rather than failed. TearDown runs even then, so it
        // has to cope with a setup that stopped here.
        if (!testsupport::TestQueueRunning())
            GTEST_SKIP() << "no test print queue (tools/start-print-queue)";
        // Messages are recorded instead of shown, so no dialog can halt the run and the tests can
        // compare the texts.
        desktop::SetMessageSink(&m_messages);
        ASSERT_TRUE(WriteDefaultPrefs());
        // Image DPI makes the printed size follow from the file's resolution, which the tests can
        // check with exact numbers.
        Set("Print_Style", "Image DPI");
        m_prefs.Load();
        const std::optional<print::PrinterMetrics> m = print::GetPrinterMetrics(kTestQueue);
        // The optional is dereferenced below, so a queue without metrics has to end the setup
        // here.
        ASSERT_TRUE(m);
        m_sheet = viewer::PrinterMetrics::ForSheet(m->paper.width, m->paper.height, m->left, m->top, m->right,
                                                   m->bottom, m->dpiX, m->dpiY);
    }
    void TearDown() override {
        // The sink is a member of the fixture, so the global pointer to it is cleared before the
        // fixture is destroyed.
        desktop::SetMessageSink(nullptr);
        std::error_code ec;
        // With the error code, a PDF that is already gone doesn't throw during the cleanup.
        for (const fs::path& p : m_outputs)
            fs::remove(p, ec);
        SettingsRootTest::TearDown();
    }
    // Writes straight to the settings store. Tests call this after m_prefs was loaded in SetUp, so
    // they rely on a print run taking up the stored values by itself.
    static void Set(std::string_view name, std::string_view value) {
        settings::Key key;
        ASSERT_EQ(settings::Key::Create(settings::Hive::CurrentUser, kPreferencesKey, key),
                  settings::Status::Ok);
        key.SetString(name, value);
    }
    fs::path Path(const std::string& name) const { return m_dir.Path() / name; }

    // One run over the range; the queued PDF, empty when nothing was sent.
    fs::path Print(PrintRange range = PrintRange::All, int from = 1, int to = 1, int copies = 1) {
        // A new run for every call, driven as Begin, PrintPage for each page, then End. The
        // document has to be open in m_session beforehand.
        DesktopPrintRun run(m_session, m_prefs);
        PrintRequest request{kTestQueue, m_sheet, copies, range, from, to};
        if (!run.Begin(request))
            return {};
        // The run sets the limits, so the range passed in can be reversed or too large. A failed
        // page ends the loop, but End is still called to close the job.
        for (int page = run.FirstPage(); page <= run.LastPage(); ++page)
            if (!run.PrintPage(page))
                break;
        // Kept for tests that compare the image's place on the sheet; it describes the last page
        // drawn.
        m_layout = run.LastLayout();
        m_jobId = run.End(false);
        // The PDF is complete only once the queue has finished the job, so reading it earlier
        // could see a partial file.
        if (m_jobId <= 0 || !testsupport::WaitForCompletedJob(kTestQueue, m_jobId))
            return {};
        m_outputs.push_back(testsupport::QueuedPdf(m_jobId));
        return m_outputs.back();
    }
    // Image widths in the order of the PDF. Fixture pages and slides differ in width, so this list
    // identifies which ones were printed and in what order.
    static std::vector<int> Widths(const fs::path& pdf) {
        std::vector<int> widths;
        for (const testsupport::ListedImage& im : testsupport::PdfImages(pdf))
            widths.push_back(im.width);
        return widths;
    }
    static std::string Text(const fs::path& pdf) {
        // The quotes keep a path with spaces in one piece, and the final dash sends the text to
        // standard output.
        return testsupport::RunCommand("pdftotext -layout '" + pdf.string() + "' -");
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& r : m_messages.shown)
            texts.push_back(r.text);
        return texts;
    }

    testsupport::TempFolder m_dir{"lentara-print"};
    desktop::RecordingMessageSink m_messages;
    LentaraPreferences m_prefs;
    // The session is built on m_prefs, so it has to be declared after it.
    ViewSession m_session{m_prefs};
    viewer::PrinterMetrics m_sheet;
    viewer::PrintRect m_layout;
    int m_jobId = 0;
    std::vector<fs::path> m_outputs;
};

TEST_F(DesktopPrintTest, EveryPagePrintsInOrderThenPageOneIsShownWithoutTheOldUndoLevel) {
    viewertest::WriteTiff(Path("order.tif"), viewertest::kG4, 3, 400, 300);
    ASSERT_TRUE(m_session.OpenDocument(Path("order.tif")));
    // Moving to page 2 and making an undo level first gives the print run something to reset;
    // otherwise the checks on page 1 and on undo would pass by themselves.
    m_session.Next();
    m_session.SaveUndoCopy();
    m_session.MarkChanged();
    ASSERT_TRUE(m_session.CanUndo());

    const fs::path pdf = Print();
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 3);
    // Each page is one pixel wider than the one before, so 400, 401, 402 means all three pages in
    // file order.
    EXPECT_EQ(Widths(pdf), (std::vector<int>{400, 401, 402}));
    // Image DPI: at the image's own 300 pixels per inch.
    for (const testsupport::ListedImage& im : testsupport::PdfImages(pdf))
        EXPECT_EQ(im.xppi, 300);
    EXPECT_EQ(m_session.CurrentPage(), 1);
    // The trailing blank is part of the status text.
    EXPECT_EQ(m_session.Status(), "Page 1 of 3 ");
    EXPECT_FALSE(m_session.CanUndo());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(DesktopPrintTest, SelectionPrintsTheShownPageUnderItsOwnNumber) {
    Set("F_PageNum", "Yes");
    viewertest::WriteTiff(Path("sel.tif"), viewertest::kG4, 3, 400, 300);
    ASSERT_TRUE(m_session.OpenDocument(Path("sel.tif")));
    m_session.Next();
    // A change on screen is what prints, and it stays undoable.
    m_session.SaveUndoCopy();
    raster::Image& shown = m_session.ShownForEdit();
    // The fill covers the full width at the top edge, so the printed sheet shows whether the
    // edited image or the file's page was used.
    raster::Fill(shown, {0, 0, shown.Width() - 1, 9}, 0);
    m_session.MarkChanged();
    const fs::path pdf = Print(PrintRange::Selection);
    ASSERT_FALSE(pdf.empty());
    // Width 401 is page 2; the other pages would give 400 or 402.
    EXPECT_EQ(Widths(pdf), (std::vector<int>{401}));
    const std::string text = Text(pdf);
    EXPECT_NE(text.find("Page 2 of 3"), std::string::npos) << text;
    EXPECT_EQ(m_session.CurrentPage(), 2);
    EXPECT_EQ(m_session.Status(), "Page 2 of 3 ");
    EXPECT_TRUE(m_session.CanUndo());
    // Rendered at the printer's resolution, the sheet's first dark row is the image's top row: the
    // band drawn on screen (the file's page starts with four white rows).
    EXPECT_EQ(testsupport::DarkRows(pdf, 1, m_sheet.dpiY).first, m_layout.y + m_sheet.offsetY);
}

TEST_F(DesktopPrintTest, PageRangesAreClampedAndPutInOrder) {
    viewertest::WriteTiff(Path("five.tif"), viewertest::kG4, 5, 400, 300);
    // Opened as the window opens it, with the page count left for later: every page is offered.
    ASSERT_TRUE(m_session.OpenDocument(Path("five.tif"), raster::PageCounting::Later));
    // This run is only asked for its limit and never begun, so it sends nothing.
    EXPECT_EQ(DesktopPrintRun(m_session, m_prefs).MaxPage(), 5);
    struct Case {
        int from, to;
        std::vector<int> widths;
    } cases[] = {
        {2, 4, {401, 402, 403}},
        {4, 2, {401, 402, 403}},
        {4, 9, {403, 404}},
        {7, 9, {}}, // outside the document: nothing prints
    };
    for (const Case& c : cases)
        EXPECT_EQ(Widths(Print(PrintRange::Pages, c.from, c.to)), c.widths) << c.from << "-" << c.to;
}

TEST_F(DesktopPrintTest, HeaderAndFooterTextsArePrinted) {
    Set("H_FileName", "Yes");
    Set("H_ImageInfo", "Yes");
    Set("H_PrintInfo", "Yes");
    Set("F_Date", "Yes");
    Set("F_PageNum", "Yes");
    viewertest::WriteTiff(Path("US5146634-drw.tif"), viewertest::kG4, 2, 400, 300);
    ASSERT_TRUE(m_session.OpenDocument(Path("US5146634-drw.tif")));
    const std::string text = Text(Print());
    EXPECT_NE(text.find("US5146634-drw"), std::string::npos) << text;
    // The header shows the file name without its extension.
    EXPECT_EQ(text.find(".tif"), std::string::npos) << text;
    // The two pages differ in width, so finding both sizes shows that the header is made anew for
    // each page.
    EXPECT_NE(text.find("( 400 x 300 )"), std::string::npos) << text;
    EXPECT_NE(text.find("( 401 x 300 )"), std::string::npos) << text;
    EXPECT_NE(text.find("Image Resolution"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 1 of 2"), std::string::npos) << text;
    EXPECT_NE(text.find("Page 2 of 2"), std::string::npos) << text;
    const std::time_t now = std::time(nullptr);
    // The expected date is in UTC. tm_mon counts from 0 and tm_year from 1900, and nothing is
    // padded: tm_mon 2 and tm_mday 7 begin 3/7.
    std::tm utc{};
    gmtime_r(&now, &utc);
    const std::string date = std::to_string(utc.tm_mon + 1) + "/" + std::to_string(utc.tm_mday) + "/" +
                             std::to_string(utc.tm_year + 1900);
    EXPECT_NE(text.find(date), std::string::npos) << text;

    // URL Info: the desktop viewer has no address, and the file name gives way to its blanks.
    Set("H_URLName", "Yes");
    const std::string blanks = Text(Print());
    EXPECT_EQ(blanks.find("US5146634-drw"), std::string::npos) << blanks;
    EXPECT_NE(blanks.find("( 400 x 300 )"), std::string::npos) << blanks;
}

TEST_F(DesktopPrintTest, OnlyAHeaderItemLowersTheImage) {
    // Top alignment, so the image's top edge is where the area between the bands starts. URL Info
    // draws blanks only: the first dark row on the sheet is the image's.
    Set("Vert_Align", "Top");
    viewertest::WriteTiff(Path("band.tif"), viewertest::kG4, 1, 600, 400);
    ASSERT_TRUE(m_session.OpenDocument(Path("band.tif")));
    const fs::path plain = Print();
    ASSERT_FALSE(plain.empty());
    // The next Print overwrites m_layout, so the first position has to be kept.
    const int plainY = m_layout.y;
    Set("H_URLName", "Yes");
    const fs::path banded = Print();
    ASSERT_FALSE(banded.empty());
    EXPECT_EQ(m_layout.y, plainY + viewer::kBandHeight);
    // On paper: 50 printer dots lower, rendered at 100 dpi.
    const int dpi = 100;
    // Printer dots are converted to rows at 100 dpi: on a 600 dpi printer 50 dots come to 50 * 100
    // / 600, which is 8 rows. Integer division and rendering each round, hence the tolerance of
    // one row below.
    const int expected = viewer::kBandHeight * dpi / m_sheet.dpiY;
    const int top = testsupport::DarkRows(plain, 1, dpi).first,
              lowered = testsupport::DarkRows(banded, 1, dpi).first;
    // A negative row would mean that no dark row was found, and the difference would say nothing.
    ASSERT_GE(top, 0);
    EXPECT_NEAR(lowered - top, expected, 1);
}

TEST_F(DesktopPrintTest, AWideImageTurnsTheSheetOnlyWithLandscapeMode) {
    viewertest::WriteTiff(Path("wide.tif"), viewertest::kG4, 1, 600, 300);
    ASSERT_TRUE(m_session.OpenDocument(Path("wide.tif")));
    // The sizes are in points, 72 to the inch: 792 x 612 is a Letter sheet on its side and 612 x
    // 792 an upright one. The same image is printed both ways, so only the setting can turn the
    // sheet.
    for (auto [mode, size] : {std::pair{"Yes", "792 x 612"}, std::pair{"No", "612 x 792"}}) {
        Set("Mode_Landscape", mode);
        const std::string info = testsupport::RunCommand("pdfinfo '" + Print().string() + "'");
        EXPECT_NE(info.find(std::string(size) + " pts"), std::string::npos) << mode << "\n" << info;
    }
}

TEST_F(DesktopPrintTest, ImagesWithoutResolutionPrintAtSeventyTwoDpi) {
    // The final 0 leaves the file without a resolution. At 72 dpi 300 x 400 pixels take 300 x 400
    // points, which fits a Letter sheet without scaling.
    viewertest::WriteTiff(Path("nores.tif"), viewertest::kG4, 1, 300, 400, 0);
    ASSERT_TRUE(m_session.OpenDocument(Path("nores.tif")));
    const std::vector<testsupport::ListedImage> images = testsupport::PdfImages(Print());
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].xppi, 72);
    EXPECT_EQ(images[0].yppi, 72);
}

TEST_F(DesktopPrintTest, EverySlidePrintsOnItsOwnSheetThenTheFirstSlideIsShown) {
    Set("F_PageNum", "Yes");
    // This signature marks the list as local; without it OpenDocument would refuse the file.
    std::string list = "ZEPHLSLIDE\n";
    for (int i = 1; i <= 4; ++i) {
        const fs::path slide = Path("slide" + std::to_string(i) + ".tif");
        // Slide i is 100 * i pixels wide, so a width names the slide it came from.
        viewertest::WriteTiff(slide, viewertest::kG4, 1, 100 * i, 300);
        list += slide.string() + "\n";
    }
    testsupport::WriteFile(Path("show.sld"), list);
    ASSERT_TRUE(m_session.OpenDocument(Path("show.sld")));
    // Two steps lead to the third slide, so the index of 0 after printing shows a real return to
    // the start.
    m_session.Next();
    m_session.Next();

    const fs::path all = Print();
    EXPECT_EQ(Widths(all), (std::vector<int>{100, 200, 300, 400}));
    EXPECT_NE(Text(all).find("Page 4 of 4"), std::string::npos);
    EXPECT_EQ(m_session.SlideIndex(), 0);
    EXPECT_EQ(m_session.Status(), "Showing 1 ");

    // The shown slide alone, under its own number; the view stays on it.
    m_session.Next();
    m_session.Next();
    const fs::path one = Print(PrintRange::Selection);
    EXPECT_EQ(Widths(one), (std::vector<int>{300}));
    EXPECT_NE(Text(one).find("Page 3 of 4"), std::string::npos) << Text(one);
    EXPECT_EQ(m_session.SlideIndex(), 2);
}

TEST_F(DesktopPrintTest, CopiesAreAskedOfThePrintSystemAndEachPageIsDrawnOnce) {
    viewertest::WriteTiff(Path("copies.tif"), viewertest::kG4, 2, 400, 300);
    ASSERT_TRUE(m_session.OpenDocument(Path("copies.tif")));
    // From and to are ignored for the whole document; the last argument asks for two copies.
    const fs::path pdf = Print(PrintRange::All, 1, 1, 2);
    ASSERT_FALSE(pdf.empty());
    // Two pages, not four: the copies are an attribute of the job and aren't drawn into the PDF.
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 2);
    EXPECT_EQ(Widths(pdf), (std::vector<int>{400, 401}));
    EXPECT_EQ(testsupport::JobCopies(m_jobId), 2);
}

TEST_F(DesktopPrintTest, APageThatFailsToLoadCancelsTheJob) {
    // A damaged page of a file, and a slide whose file went away after the list was opened.
    viewertest::WriteTiff(Path("damaged.tif"), viewertest::kG4, 3, 400, 300);
    // Index 1 is the second page. The first has to stay whole, because OpenDocument loads it and
    // must succeed.
    viewertest::DamagePage(Path("damaged.tif"), 1);
    std::string list = "ZEPHLSLIDE\n";
    for (int i = 1; i <= 3; ++i) {
        viewertest::WriteTiff(Path("gone" + std::to_string(i) + ".tif"), viewertest::kG4, 1, 100 * i, 300);
        list += Path("gone" + std::to_string(i) + ".tif").string() + "\n";
    }
    testsupport::WriteFile(Path("gone.sld"), list);
    for (const char* document : {"damaged.tif", "gone.sld"}) {
        SCOPED_TRACE(document);
        // Cleared for each document, so the comparison below also shows that a failure is reported
        // exactly once.
        m_messages.shown.clear();
        ASSERT_TRUE(m_session.OpenDocument(Path(document)));
        // The file is removed only after opening, which reads just the first slide, so the loss
        // comes to light in the middle of the print run.
        if (m_session.HasSlides())
            fs::remove(Path("gone2.tif"));
        EXPECT_TRUE(Print().empty());
        EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kProblemMessage)});
        // The first page was already drawn when the second failed, so this shows that the started
        // job was dropped as a whole.
        EXPECT_EQ(testsupport::JobsTitled(document), 0);
        // Back on the first page or slide.
        EXPECT_EQ(m_session.CurrentPage(), 1);
        EXPECT_EQ(m_session.SlideIndex(), 0);
    }
}

TEST_F(DesktopPrintTest, NoPrinterGivesAMessageAndPrintsNothing) {
    viewertest::WriteTiff(Path("lonely.tif"), viewertest::kG4, 2, 400, 300);
    ASSERT_TRUE(m_session.OpenDocument(Path("lonely.tif")));
    // An empty name and a name the system doesn't know have to end the same way: Begin returns
    // false with one message.
    for (const char* printer : {"", "NoSuchQueue"}) {
        m_messages.shown.clear();
        DesktopPrintRun run(m_session, m_prefs);
        // The range is valid and the document is open, so the printer name is all that can make
        // Begin fail.
        EXPECT_FALSE(run.Begin({printer, m_sheet, 1, PrintRange::All, 1, 1})) << printer;
        EXPECT_EQ(Messages(), std::vector<std::string>{std::string(kNoPrinterMessage)}) << printer;
    }
    EXPECT_EQ(testsupport::JobsTitled("lonely.tif"), 0);
}

} // namespace

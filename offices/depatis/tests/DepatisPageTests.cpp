// The DEPATIS page core on a memory view and a recording shell, talking to the simulated service
// on 127.0.0.1 through its real downloader.
#include "depatis/CPage_DEPATIS.h"

#include "officesim/DepatisPages.h"
#include "officesim/Simulator.h"

#include "http/Session.h"
#include "shell/CBrevantApp.h"
#include "testing/MemoryPageView.h"
#include "testing/OfficeTestBed.h"
#include "testing/RecordingMessageSink.h"
#include "testing/RecordingOfficeShell.h"

#include <gtest/gtest.h>

#include <memory>

using namespace depatis;
using officesim::DepatisPages;
namespace fs = std::filesystem;

namespace {

// The page gets the view and the shell by reference, so both must outlive it; page is declared
// last and is therefore destroyed first even where TearDown has not reset it. The tests read pane
// 0 as the title and pane 1 as the status line.
class DepatisPage : public ::testing::Test {
protected:
    // The order matters: the simulated service must be running before its port can go into the
    // host setting, and the preferences must be stored before Start opens the page.
    // ASSERT_NO_FATAL_FAILURE ends the set-up when a helper fails, so no page is opened on a
    // half-built environment.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(offices::ServePages(pages, server));
        http::ClearCookies();
        root = offices::MakeTestFolder("depatis-page");
        ASSERT_NO_FATAL_FAILURE(offices::DispatchComponent(PDF_COMPONENT, pdf));
        shell.pdf = &pdf;
        offices::UseTestFolder(shell, root, messages);
        shell.SetPreference(kHostSetting, "127.0.0.1:" + std::to_string(server.Port()));
        shell.SetPreference("DL_D", "IMY");
        Start();
    }
    // The page goes first, because StopOfficeTest then takes down the service, the PDF component
    // and the folder it works with.
    void TearDown() override {
        page.reset();
        offices::StopOfficeTest(pages, server, pdf, root);
    }
    // Opens the page afresh on an empty view while the shell and its preferences stay. A test can
    // therefore store a preference and call Start again to see how the page opens with it. The old
    // page is destroyed before the view it refers to is overwritten.
    void Start() {
        page.reset();
        view = offices::MemoryPageView();
        page = offices::OpenPage<CPage_DEPATIS>(view, shell);
    }
    // Setting the text on the memory view is followed by a direct call of the change handler,
    // which is where the page decides which buttons are enabled.
    void Type(int field, const std::string& text) {
        view.SetText(field, text);
        page->OnChangeSearchTerms();
    }
    // The tests look at the rows and panes straight after this call, so they count on OnSearch
    // returning only when the search has ended.
    void SearchFor(const std::string& term = "golf") {
        Type(IDC_TITLE, term);
        page->OnSearch();
    }
    // Clearing the selection first leaves exactly one row selected. Without it a row picked
    // earlier in the test would stay selected and could be downloaded again.
    void SelectResult(int row) {
        view.ClearSelection(IDC_RESULTS);
        view.SelectRow(IDC_RESULTS, row, true);
        page->OnClickResultList();
    }
    // A field the page has never set read-only has no entry in readOnlyState and counts as
    // writable. The result follows the order of kSearchFieldIds, so it can be compared with a
    // plain list.
    std::vector<int> WritableFields() const {
        std::vector<int> out;
        for (int id : kSearchFieldIds) {
            auto it = view.readOnlyState.find(id);
            if (it == view.readOnlyState.end() || !it->second)
                out.push_back(id);
        }
        return out;
    }
    std::string Status() const { return shell.panes[1]; }
    std::string Title() const { return shell.panes[0]; }

    fs::path root;
    DepatisPages pages;
    officesim::Simulator server;
    CPdfComponent pdf;
    offices::MemoryPageView view;
    offices::RecordingOfficeShell shell;
    desktop::RecordingMessageSink messages;
    std::unique_ptr<CPage_DEPATIS> page;
};

} // namespace

TEST_F(DepatisPage, OnlyTheTitleIsWritableAfterStartAndReset) {
    EXPECT_EQ(WritableFields(), std::vector<int>{IDC_TITLE});
    EXPECT_EQ(Title(), "DEPATIS------------->Search");
    EXPECT_EQ(shell.caption, "Brevant----DEPATIS");
    SearchFor();
    EXPECT_TRUE(WritableFields().empty());
    page->OnReset();
    EXPECT_EQ(WritableFields(), std::vector<int>{IDC_TITLE});
    EXPECT_EQ(Status(), "Please enter Search Terms and Click Search");
    // A click on the "Search" radio opens every field.
    view.SetCheck(IDC_SEARCH_MODE, 1);
    page->OnModeChanged();
    EXPECT_EQ(WritableFields().size(), 8u);
    for (int id : {IDC_DOWNLOAD_MODE, IDC_NUMBER, IDC_RETRY, IDC_SEARCH_ALL})
        EXPECT_FALSE(view.IsShown(id)) << id;
}

// The stored mode is read when the page opens, hence the second Start. The page shows the Download
// texts, yet every field is read-only and both the number field and the DownLoad button are
// unavailable until the mode changes.
TEST_F(DepatisPage, AStoredDownloadModeWaitsForTheSearchRadio) {
    shell.SetPreference("SD_D", "1");
    Start();
    EXPECT_EQ(Title(), "DEPATIS------------->DownLoad");
    EXPECT_EQ(Status(), "Select Country, Enter Patent Number. Click Download");
    EXPECT_TRUE(WritableFields().empty());
    EXPECT_FALSE(view.IsShown(IDC_NUMBER));
    EXPECT_FALSE(view.IsEnabled(IDC_DOWNLOAD));
    // Both radios are set by hand so that the handler finds the state a user's click leaves
    // behind, with one ticked and the other clear.
    view.SetCheck(IDC_SEARCH_MODE, 1);
    view.SetCheck(IDC_DOWNLOAD_MODE, 0);
    page->OnModeChanged();
    EXPECT_EQ(Title(), "DEPATIS------------->Search");
    EXPECT_EQ(WritableFields().size(), 8u);
}

TEST_F(DepatisPage, HintsShowEachFieldsExampleUntilThereAreResults) {
    const std::pair<int, const char*> hints[] = {
        {IDC_TITLE, "Example: golf ball"},
        {IDC_FULL_TEXT, "Example: golf ball"},
        {IDC_APPLICANT, "Example: ABC Corporation"},
        {IDC_INVENTOR, "Example: John Smith"},
        {IDC_PUBLICATION_DATE, "Format: DD.MM.YYYY"},
        {IDC_APPLICATION_DATE, "Format: DD.MM.YYYY"},
        {IDC_BIBLIO_IPC, "Example: A63B 53/04 OR A63B53/04"},
        {IDC_SEARCH_FILE_IPC, "Example: A63B 53/04 OR A63B53/04"},
    };
    for (const auto& [field, hint] : hints) {
        page->OnSetfocusField(field);
        EXPECT_EQ(view.GetText(IDC_HINT), hint) << field;
        EXPECT_TRUE(view.IsShown(IDC_HINT));
    }
    // Once a search has run, the focused field no longer matters: the inventor field gives the
    // Reset hint in place of its own example.
    SearchFor();
    page->OnSetfocusField(IDC_INVENTOR);
    EXPECT_EQ(view.GetText(IDC_HINT), "--->Click Reset for New Search<---");
}

TEST_F(DepatisPage, TypingDisablesDownLoadAndNext) {
    SearchFor();
    SelectResult(0);
    EXPECT_TRUE(view.IsEnabled(IDC_DOWNLOAD));
    EXPECT_TRUE(view.IsEnabled(IDC_NEXT));
    // The search has left the fields read-only, so the Search radio has to open them before
    // anything can be typed.
    view.SetCheck(IDC_SEARCH_MODE, 1);
    page->OnModeChanged();
    Type(IDC_INVENTOR, "Smith");
    EXPECT_FALSE(view.IsEnabled(IDC_DOWNLOAD));
    EXPECT_FALSE(view.IsEnabled(IDC_NEXT));
    EXPECT_TRUE(view.IsEnabled(IDC_SEARCH));
    Type(IDC_INVENTOR, "");
    EXPECT_FALSE(view.IsEnabled(IDC_SEARCH));
    EXPECT_FALSE(view.IsEnabled(IDC_RESET));
}

// Three blanks count as no search term. The empty list of "first" requests shows that the page
// stops before it contacts the service.
TEST_F(DepatisPage, EmptyFieldsResetAndAsk) {
    Type(IDC_TITLE, "   ");
    page->OnSearch();
    EXPECT_EQ(Status(), "Insufficient Search conditions. Please enter the Search Terms");
    EXPECT_TRUE(pages.Requests("first").empty());
}

// A page holds 50 hits and the list ends at 500. Totals of 1 and 50 fit on the first page and keep
// the "Currently Displaying" title; 120 takes two more pages (50 + 50 + 20) and 777 takes nine
// more, both ending with a "Search Complete" title.
TEST_F(DepatisPage, PagingShowsRowsAndTheCompleteTexts) {
    struct Case {
        int total, rows;
        std::string title;
    } cases[] = {
        {1, 1, "Currently Displaying Results: 1 -- 1 out of 1"},
        {50, 50, "Currently Displaying Results: 1 -- 50 out of 50"},
        {120, 120, "Search Complete. Displaying all 120 results."},
        {777, 500, "Search Complete. Displaying all 500 results( Maximum allowed)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        {
            // The inner block releases the lock before the search starts, since the service has to
            // answer that search while the page waits.
            auto lock = pages.Lock();
            pages.config.total = c.total;
        }
        page->OnReset();
        SearchFor();
        // The loop ends only because the page disables Next after the last page it may load; if
        // Next stayed enabled, the test would hang here.
        while (view.IsEnabled(IDC_NEXT))
            page->OnNext();
        EXPECT_EQ(view.RowCount(IDC_RESULTS), c.rows);
        EXPECT_EQ(Title(), c.title);
        // Rows count from 0 and hits from 1, so with 120 rows the last one is row 119 and shows
        // hit 120.
        const int last = c.rows - 1;
        EXPECT_EQ(view.GetCell(IDC_RESULTS, last, 0), std::to_string(c.rows));
        EXPECT_EQ(view.GetCell(IDC_RESULTS, last, 1), DepatisPages::DocumentNumber(c.rows));
        EXPECT_EQ(view.GetCell(IDC_RESULTS, last, 2), "Yes");
        EXPECT_EQ(view.GetCell(IDC_RESULTS, last, 3), "Golf ball number " + std::to_string(c.rows));
    }
}

// The server's first page leaves out the row of hit 7, so only hits 1 to 6 are read from it.
// The list shows those six and, after Next, hits 51 to 100 under their own numbers; a row
// downloads the hit it shows.
TEST_F(DepatisPage, AHitThePageLeftOutGetsNoRow) {
    {
        auto lock = pages.Lock();
        pages.config.skippedRow = 7;
    }
    SearchFor();
    ASSERT_EQ(view.RowCount(IDC_RESULTS), 6);
    EXPECT_EQ(view.GetCell(IDC_RESULTS, 5, 0), "6");
    EXPECT_EQ(view.GetCell(IDC_RESULTS, 5, 1), DepatisPages::DocumentNumber(6));
    // The title gives the range the page number stands for, not the number of rows read: it says 1
    // to 50 although six rows are listed.
    EXPECT_EQ(Title(), "Currently Displaying Results: 1 -- 50 out of 120");
    ASSERT_TRUE(view.IsEnabled(IDC_NEXT));
    page->OnNext();
    ASSERT_EQ(view.RowCount(IDC_RESULTS), 56);
    for (int row = 6; row < 56; ++row) {
        // Six rows came from the first page, so row 6 holds hit 51 and row 55 holds hit 100, a
        // constant distance of 45.
        EXPECT_EQ(view.GetCell(IDC_RESULTS, row, 0), std::to_string(row + 45)) << row;
        EXPECT_EQ(view.GetCell(IDC_RESULTS, row, 1), DepatisPages::DocumentNumber(row + 45)) << row;
    }
    // Row 6 would be hit 7 if the page worked out the hit from the row's position. The download
    // must fetch hit 51, which is the one shown there.
    SelectResult(6);
    page->OnDownload();
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 0, 1), DepatisPages::DocumentNumber(51));
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 0, 2), "Download Complete");
    EXPECT_TRUE(fs::exists(shell.saveDir / "DEPATIS" / DepatisPages::DocumentNumber(51) /
                           (DepatisPages::DocumentNumber(51) + "-FULL.pdf")));
}

// The server's first page announces 120 hits but leaves out the row of hit 1, so no hit is read
// from it: no row, and pane 1 says that nothing matched. The paging still offers the pages the
// total announces, and the next one lists hits 51 to 100 under their own numbers.
TEST_F(DepatisPage, AFirstPageWithoutAHitListsNothing) {
    {
        auto lock = pages.Lock();
        pages.config.skippedRow = 1;
    }
    SearchFor();
    EXPECT_EQ(view.RowCount(IDC_RESULTS), 0);
    EXPECT_EQ(Status(), "No patents have matched your query");
    EXPECT_EQ(Title(), "DEPATIS------------->Search");
    ASSERT_TRUE(view.IsEnabled(IDC_NEXT));
    page->OnNext();
    ASSERT_EQ(view.RowCount(IDC_RESULTS), 50);
    EXPECT_EQ(view.GetCell(IDC_RESULTS, 0, 0), "51");
    EXPECT_EQ(view.GetCell(IDC_RESULTS, 0, 1), DepatisPages::DocumentNumber(51));
    // The range starts at 51 although these are the first rows in the list, because it follows the
    // result page and not the row count.
    EXPECT_EQ(Title(), "Currently Displaying Results: 51 -- 100 out of 120");
    EXPECT_EQ(Status(), "Idle");
}

// "IMY" alone means the full document: all seven section boxes are ticked but disabled. "FUN"
// switches to chosen sections, where only the named ones are ticked and all can be changed;
// "IMY-FUN-CLMY-DRWY" ticks just clm and drw. "IMN" clears everything.
TEST_F(DepatisPage, AResultClickReloadsTheStoredOptions) {
    struct Case {
        const char* options;
        int images, scope;
        std::array<int, kSectionCount> sections; // front, bib, abs, des, clm, drw, s.r
        bool sectionsEnabled;
    } cases[] = {
        {"IMY", 1, 0, {1, 1, 1, 1, 1, 1, 1}, false},
        {"IMN", 0, 0, {0, 0, 0, 0, 0, 0, 0}, false},
        {"IMY-FUN-CLMY-DRWY", 1, 1, {0, 0, 0, 0, 1, 1, 0}, true},
        {"IMY-FUN-ABSY-BIBY-FPY-DESCY-SRY", 1, 1, {1, 1, 1, 1, 0, 0, 1}, true},
    };
    SearchFor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        shell.SetPreference("DL_D", c.options);
        // An unsaved change on the page is dropped by the click.
        view.SetCheck(IDC_IMAGES, !c.images);
        SelectResult(1);
        EXPECT_EQ(view.GetCheck(IDC_IMAGES), c.images);
        EXPECT_EQ(view.GetCheck(IDC_SECTIONS), c.scope);
        for (int s = 0; s < kSectionCount; ++s) {
            EXPECT_EQ(view.GetCheck(kSectionCheckIds[s]), c.sections[static_cast<size_t>(s)]) << s;
            EXPECT_EQ(view.IsEnabled(kSectionCheckIds[s]), c.sectionsEnabled) << s;
        }
        // The boxes must give back the very text they were loaded from. The order of the parts
        // counts: the last case has ABSY before BIBY before FPY, while the boxes run front, bib,
        // abs.
        EXPECT_EQ(page->BuildDownloadOptions(), c.options);
    }
    // Unticking Images leaves only the bibliographic page.
    shell.SetPreference("DL_D", "IMY");
    SelectResult(0);
    view.SetCheck(IDC_IMAGES, 0);
    page->OnFormatChanged();
    EXPECT_EQ(Status(), "Click DownLoad...");
    EXPECT_EQ(page->BuildDownloadOptions(), "IMN");
    EXPECT_TRUE(view.IsEnabled(IDC_DOWNLOAD));
}

TEST_F(DepatisPage, DownloadingARowCompletesAndKeepsEarlierRows) {
    SearchFor();
    SelectResult(0);
    page->OnDownload();
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 0, 1), DepatisPages::DocumentNumber(1));
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 0, 2), "Download Complete");
    // A second download must add its own row below the first and leave the finished one alone.
    // Result row 2 is hit 3.
    SelectResult(2);
    page->OnDownload();
    EXPECT_EQ(view.RowCount(IDC_DOWNLOADS), 2);
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 0, 2), "Download Complete");
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 1, 1), DepatisPages::DocumentNumber(3));
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 1, 2), "Download Complete");
    const fs::path folder = shell.saveDir / "DEPATIS" / DepatisPages::DocumentNumber(3);
    EXPECT_TRUE(fs::exists(folder / (DepatisPages::DocumentNumber(3) + "-FULL.pdf")));
    EXPECT_EQ(shell.GetLastFile(offices::LastFile::DepatisBiblioHtml),
              folder / (DepatisPages::DocumentNumber(3) + ".htm"));
    EXPECT_FALSE(shell.tabsLocked);
    // Each lock of the tabs must be matched by one unlock over the search and both downloads, or
    // the tabs would stay locked or open too early.
    EXPECT_EQ(shell.lockCalls, shell.unlockCalls);
    EXPECT_FALSE(shell.busyFlag);

    // A failed search afterwards leaves the download rows as they are.
    {
        auto lock = pages.Lock();
        pages.config.searchStatus = 503;
    }
    ASSERT_TRUE(view.IsEnabled(IDC_NEXT));
    page->OnNext();
    EXPECT_EQ(Status(), "Server Error : 793");
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 1, 2), "Download Complete");
    // The failed page adds nothing and removes nothing: the 50 rows of the first page are still
    // listed.
    EXPECT_EQ(view.RowCount(IDC_RESULTS), 50);
}

TEST_F(DepatisPage, StopDuringADownloadUnlocksOnceAtTheEnd) {
    officesim::DepatisDocument stalling;
    // The fault sits on page 2, so the download has begun and is then held in a fetch, which gives
    // the test a moment to press Stop.
    stalling.pageFaults = {{2, "stall"}};
    {
        auto lock = pages.Lock();
        pages.config.defaultDocument = stalling;
    }
    SearchFor();
    SelectResult(0);
    int unlocksWhileRunning = -1;
    std::string rowAtStop;
    size_t historyAtStop = 0;
    shell.onPump = [&] {
        // The second "page" request means that the stalled page is being waited for. The negative
        // start value of unlocksWhileRunning makes Stop be pressed once only, however often the
        // pump runs afterwards.
        if (unlocksWhileRunning < 0 && pages.Requests("page").size() == 2) {
            page->OnStopDownload();
            unlocksWhileRunning = shell.unlockCalls;
            rowAtStop = view.GetCell(IDC_DOWNLOADS, 0, 2);
            historyAtStop = view.cellHistory.size();
        }
    };
    // The search may already have unlocked the tabs, so the checks compare with this starting
    // count and not with zero.
    const int unlocksBefore = shell.unlockCalls;
    page->OnDownload();
    pages.ReleaseStalls();
    // The row says so the moment Stop is pressed, and keeps saying so until the engine has
    // ended it.
    EXPECT_EQ(rowAtStop, "Aborted");
    // Looks only at texts written after Stop was pressed, so a late progress text from the engine
    // would be caught even if the final text were right.
    for (size_t i = historyAtStop; i < view.cellHistory.size(); ++i) {
        if (view.cellHistory[i].first == 0) {
            EXPECT_EQ(view.cellHistory[i].second, "Download Aborted!!!") << "row text " << i;
        }
    }
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 0, 2), "Download Aborted!!!");
    EXPECT_EQ(Status(), "Download Aborted by User : 793");
    // The tabs stay locked while the engine still runs; they open once, when it returns.
    EXPECT_EQ(unlocksWhileRunning, unlocksBefore);
    EXPECT_EQ(shell.unlockCalls, unlocksBefore + 1);
    EXPECT_FALSE(shell.tabsLocked);
}

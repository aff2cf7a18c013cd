/*
 * Plays user sessions against the USPTO page and checks what the user would then see: table rows,
 * button states, the title and the status line. Configure changes the simulated server's
 * UsptoConfig, view holds the controls, and shell holds preferences, opened files, tab locks and
 * the save folder. A test sets the server up before SearchFor, and selects result rows before it
 * calls OnDownload. Searches and downloads have finished when the call returns, so a test that
 * stops one has to act from shell.onPump, which runs while the page waits.
 */
#include "PageFixture.h"

#include "testing/TempFolder.h"

using namespace uspto;
using officesim::UsptoConfig;
using officesim::UsptoPages;
namespace fs = std::filesystem;

TEST_F(UsptoPageTest, SearchPagesByNext50) {
    // 137 hits make two full lists and a partial one (50 + 50 + 37), so two presses of Next pass
    // through both the enabled and the disabled state of the button.
    Configure([](UsptoConfig& c) { c.total = 137; });
    SearchFor("golf");
    EXPECT_EQ(view.RowCount(IDC_RESULTS), 50);
    EXPECT_EQ(Cell(IDC_RESULTS, 0, 1), UsptoPages::GrantNumber(1));
    EXPECT_EQ(Title(), "Currently Displaying Results: 1 -- 50 out of 137");
    EXPECT_TRUE(view.IsEnabled(IDC_NEXT));
    page->OnNext();
    // The next list is added below the rows already shown instead of replacing them, hence 100 and
    // not 50.
    EXPECT_EQ(view.RowCount(IDC_RESULTS), 100);
    EXPECT_TRUE(view.IsEnabled(IDC_NEXT));
    page->OnNext();
    EXPECT_EQ(view.RowCount(IDC_RESULTS), 137);
    // Column 0 carries the running number over all lists: the row with index 136 is hit 137.
    EXPECT_EQ(Cell(IDC_RESULTS, 136, 0), "137");
    EXPECT_FALSE(view.IsEnabled(IDC_NEXT));
    EXPECT_EQ(Title(), "Search Complete. Displaying all 137 results.");
    EXPECT_EQ(Status(), "Idle");
    // The tabs were unlocked exactly as often as they were locked.
    EXPECT_EQ(shell.lockCalls, shell.unlockCalls);
}

TEST_F(UsptoPageTest, FiftyHitsOfferNoNextPage) {
    // The boundary case: the list is full, yet nothing follows it. Next must depend on the total,
    // because a test for a full list of 50 rows would wrongly offer another one.
    Configure([](UsptoConfig& c) { c.total = 50; });
    SearchFor("golf");
    EXPECT_EQ(view.RowCount(IDC_RESULTS), 50);
    EXPECT_FALSE(view.IsEnabled(IDC_NEXT));
}

TEST_F(UsptoPageTest, FailuresShowTheirTexts) {
    // One way for a search to fail: change is applied to a default configuration, status is the
    // text expected afterwards, and name only labels a failed check.
    struct Case {
        const char* name;
        std::function<void(UsptoConfig&)> change;
        const char* status;
    } cases[] = {
        {"no match", [](UsptoConfig& c) { c.total = 0; },
         "No patent match. Please Check the Search Fields : 549"},
        {"refusal", [](UsptoConfig& c) { c.answer = "diagnostic"; },
         "A diagnostic message was mailed to the appropriate personel"},
        {"server error", [](UsptoConfig& c) { c.searchStatus = 500; }, "Server Cannot be Reached : 548"},
        // A result list without its hit line ends the search with no number to show.
        {"no hit line",
         [](UsptoConfig& c) {
             // The 11 characters replaced are exactly the searched mark; its <BR> is put back, so
             // only the start of the hit line is gone.
             c.mutateResults = [](std::string h) { return h.replace(h.find("<BR><I>Hits"), 11, "<BR>"); };
         },
         "Idle"},
        {"no hit line end",
         [](UsptoConfig& c) {
             // Removes all 16 characters of the closing mark, leaving the numbers of the hit line
             // without an end.
             c.mutateResults = [](std::string h) { return h.replace(h.find("</strong></I><p>"), 16, ""); };
         },
         "Idle"},
        // The hit line says 1 through 50 but the list holds 48 rows: no blank rows are shown.
        {"hit line past the rows",
         [](UsptoConfig& c) {
             c.missingRows = {49, 50};
         },
         "Error==>Contact Technical Support With this Error Number : 520"},
    };
    for (const auto& c : cases) {
        Configure([&](UsptoConfig& config) {
            // Configure works on a configuration that outlives the call, so each case starts again
            // from the defaults. Otherwise total = 0 from the first case would still hold in the
            // refusal case.
            config = UsptoConfig{};
            c.change(config);
        });
        // One page object serves all cases; the reset takes it out of the state that the previous
        // failure left.
        page->OnReset();
        SearchFor("golf");
        EXPECT_EQ(Status(), c.status) << c.name;
        // Holds also for the cases where the server did send rows: a list whose hit line cannot be
        // used is dropped whole, not shown in part.
        EXPECT_EQ(view.RowCount(IDC_RESULTS), 0) << c.name;
    }
}

TEST_F(UsptoPageTest, StopSearchLeavesOnlyReset) {
    Configure([](UsptoConfig& c) { c.stallSearch = true; });
    // Must be set before SearchFor, which does not return until the search is over. The two
    // conditions keep pump calls outside a search, or after the stop button has gone off, from
    // stopping again.
    shell.onPump = [&] {
        if (page->m_bSearching && view.IsEnabled(IDC_STOP_SEARCH))
            page->OnStopSearch();
    };
    SearchFor("golf");
    EXPECT_EQ(Status(), "Search Aborted by User : 548");
    EXPECT_FALSE(view.IsEnabled(IDC_SEARCH));
    EXPECT_FALSE(view.IsEnabled(IDC_NEXT));
    EXPECT_FALSE(view.IsEnabled(IDC_STOP_SEARCH));
    EXPECT_TRUE(view.IsEnabled(IDC_RESET));
    // A stopped search has to release the tabs like a finished one, or the user could not leave
    // the page.
    EXPECT_FALSE(shell.tabsLocked);
}

TEST_F(UsptoPageTest, SearchEnablingRules) {
    EXPECT_FALSE(view.IsEnabled(IDC_SEARCH));
    Type(IDC_TERM1, "golf");
    EXPECT_TRUE(view.IsEnabled(IDC_SEARCH));
    // "1790 to 1975" searches only a patent number or a classification.
    Pick(IDC_YEARS, 2);
    // The list shrinks to a prompt and two fields. The prompt at position 0 is no field, so the
    // term typed before no longer suffices for a search.
    EXPECT_EQ(page->m_comboItems[IDC_FIELD1].size(), 3u);
    EXPECT_FALSE(view.IsEnabled(IDC_SEARCH));
    // Typing runs the enabling rule again; a new term must not get round the missing field.
    Type(IDC_TERM1, "golf ");
    EXPECT_FALSE(view.IsEnabled(IDC_SEARCH));
    // Position 1 is the patent number. The rule looks at the chosen field and not at the form of
    // the term, so "golf " is accepted here.
    Pick(IDC_FIELD1, 1);
    EXPECT_TRUE(view.IsEnabled(IDC_SEARCH));
    EXPECT_EQ(view.GetText(IDC_HINT), "Ex: 5,146,634 OR 5146634 ");
    Pick(IDC_YEARS, 0);
    EXPECT_EQ(page->m_comboItems[IDC_FIELD1].size(), 31u);
    // Published applications: one years range and 25 fields.
    Click(IDC_APPLIED);
    EXPECT_EQ(page->m_comboItems[IDC_YEARS], std::vector<std::string>{"2001-Present"});
    EXPECT_EQ(page->m_comboItems[IDC_FIELD1].size(), 25u);
    // The hint follows the field list used last, here the second one, and the same position 4 now
    // shows the example of an application number.
    Pick(IDC_FIELD2, 4);
    EXPECT_EQ(view.GetText(IDC_HINT), "Ex: 20010000001");
}

TEST_F(UsptoPageTest, TypedNumbersAreCheckedAndQueuedWithTheirPrefix) {
    SwitchToDownloadMode();
    EXPECT_EQ(Title(), "USPTO------------->DownLoad");
    EXPECT_TRUE(view.IsEnabled(IDC_NUMBER));
    EXPECT_TRUE(view.IsEnabled(IDC_PATENT_TYPE));
    // type is the position in the patent type list. Commas are dropped and the type adds its
    // prefix: "123,456" under type 3 is queued as D123456. status is compared for refused numbers
    // only, so accepted ones leave it empty.
    struct Case {
        int type;
        const char* typed;
        const char* queued; // empty: refused
        const char* status;
    } cases[] = {
        {2, "5,146,634", "5146634", ""},
        {3, "123,456", "D123456", ""},
        {2, "D5146634", "", "Please DO NOT Enter the Class Code. Choose from the List instead"},
        {2, "../x", "", "Incorrect Patent Number. Please check the Patent Type..."},
        {1, "2001000001", "", "Incorrect Patent Number. Please check the Patent Type..."},
    };
    for (const auto& c : cases) {
        // The queue grows over the cases, so its old size is both the count to compare with and
        // the row index of the new download.
        const size_t before = page->m_queue.size();
        Pick(IDC_PATENT_TYPE, c.type);
        Type(IDC_NUMBER, c.typed);
        // Even a malformed number enables the button; the number is checked only when the download
        // is started.
        EXPECT_TRUE(view.IsEnabled(IDC_DOWNLOAD)) << c.typed;
        page->OnDownload();
        if (*c.queued) {
            ASSERT_EQ(page->m_queue.size(), before + 1) << c.typed;
            EXPECT_EQ(page->m_queue.back().strNumber, c.queued);
            EXPECT_EQ(Cell(IDC_DOWNLOADS, static_cast<int>(before), 2), "Download Complete") << c.typed;
            // A download without errors starts the next number from "Select".
            EXPECT_EQ(view.GetCheck(IDC_PATENT_TYPE), 0);
            EXPECT_EQ(view.GetText(IDC_NUMBER), "");
        } else {
            // A refusal leaves no trace in the queue and switches the button off until the next
            // case picks and types again.
            EXPECT_EQ(page->m_queue.size(), before) << c.typed;
            EXPECT_EQ(Status(), c.status) << c.typed;
            EXPECT_FALSE(view.IsEnabled(IDC_DOWNLOAD)) << c.typed;
            // Downloads go to a folder below saveDir / "USPTO", so a number "../x" used as a
            // folder name would end up as saveDir / "x".
            EXPECT_FALSE(fs::exists(shell.saveDir / "x"));
        }
    }
}

TEST_F(UsptoPageTest, OptionEnabling) {
    SwitchToDownloadMode();
    Pick(IDC_PATENT_TYPE, 2);
    Type(IDC_NUMBER, "5146634");
    EXPECT_TRUE(view.IsEnabled(IDC_DOWNLOAD));
    Click(IDC_SECTIONS);
    // Sections without a section chosen cannot download.
    EXPECT_FALSE(view.IsEnabled(IDC_DOWNLOAD));
    EXPECT_EQ(Status(), "For Partial downloads, you have to  select the desired section(s)..");
    Click(IDC_CLAIMS);
    EXPECT_TRUE(view.IsEnabled(IDC_DOWNLOAD));
    EXPECT_EQ(Status(), "Click DownLoad...");
    // Sections need images, so switching images off also clears the claims tick. The download is
    // then no longer partial and becomes possible without a section.
    Click(IDC_IMAGES); // images off: no sections
    EXPECT_FALSE(view.IsEnabled(IDC_SECTIONS));
    EXPECT_FALSE(view.IsEnabled(IDC_CLAIMS));
    EXPECT_EQ(view.GetCheck(IDC_CLAIMS), 0);
    EXPECT_TRUE(view.IsEnabled(IDC_DOWNLOAD));
}

TEST_F(UsptoPageTest, SectionsDownloadOpensDrawingsClaimsSpecsFront) {
    shell.SetPreference("V_U", "1");
    shell.SetPreference("DL_U", "IMY-FUN-PG1Y-DRWY-SPECY-CLMY");
    SearchFor("golf");
    SelectResults({0});
    page->OnDownload();
    ASSERT_EQ(Cell(IDC_DOWNLOADS, 0, 2), "Download Complete");
    const fs::path folder = shell.saveDir / "USPTO" / "6000001";
    // The files open as drawings, claims, specs, front, which differs from the order in the option
    // string. The count is asserted first because the lines below index into the list.
    ASSERT_EQ(shell.opened.size(), 4u);
    EXPECT_EQ(shell.opened[0], folder / "6000001-drawings.tif");
    EXPECT_EQ(shell.opened[1], folder / "6000001-claims.tif");
    EXPECT_EQ(shell.opened[2], folder / "6000001-specs.tif");
    EXPECT_EQ(shell.opened[3], folder / "6000001-front.tif");
    EXPECT_EQ(Status(), "Idle");
}

TEST_F(UsptoPageTest, RetryAndPreferences) {
    Configure([](UsptoConfig& c) { c.defaultDocument.pageFaults[2] = "404"; });
    SearchFor("golf");
    // Rows count from 0, so these are hits 1 and 3; the second download row must therefore show
    // 6,000,003 and not 6,000,002.
    SelectResults({0, 2});
    page->OnDownload();
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 0, 1), "6,000,001");
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 0, 2), "Download Failed!!!");
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 1, 1), "6,000,003");
    // Takes the fault away, so that the retry of the same document can succeed.
    Configure([](UsptoConfig& c) { c.defaultDocument.pageFaults.clear(); });
    // The handler is called directly, so the selection and the focus that a real click would leave
    // behind are set by hand first.
    view.SelectRow(IDC_DOWNLOADS, 0, true);
    view.focused[IDC_DOWNLOADS] = 0;
    page->OnClickDownloadList();
    EXPECT_EQ(Status(), "Retry......?");
    EXPECT_TRUE(view.IsEnabled(IDC_RETRY));
    page->OnRetry();
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 0, 2), "Download Complete");
    // A retry reuses its row; a third row would mean it had been queued as a new download.
    EXPECT_EQ(view.RowCount(IDC_DOWNLOADS), 2);

    // The stored options come back into the page.
    shell.SetPreference("DL_U", "IMY-FUN-DRWY-CLMY");
    // A round trip: the stored string sets the check boxes, and BuildDownloadOptions must make the
    // same string from them. Without PG1Y in it the front page stays unticked.
    page->OnPreferencesSaved(false);
    EXPECT_EQ(page->BuildDownloadOptions(), "IMY-FUN-DRWY-CLMY");
    EXPECT_EQ(view.GetCheck(IDC_SECTIONS), 1);
    EXPECT_EQ(view.GetCheck(IDC_DRAWINGS), 1);
    EXPECT_EQ(view.GetCheck(IDC_FRONT), 0);
}

// While a retry is offered the option clicks drive Retry, never DownLoad: choosing Sections with
// a section ticked leaves Retry ready and the page at "Idle".
TEST_F(UsptoPageTest, OptionClicksWhileARetryIsOffered) {
    shell.SetPreference("DL_U", "IMN");
    SearchFor("golf");
    SelectResults({0});
    page->OnDownload();
    ASSERT_EQ(view.RowCount(IDC_DOWNLOADS), 1);
    // Changed only after the first download, so the claims tick asserted below shows that clicking
    // the row brings the stored options into the page.
    shell.SetPreference("DL_U", "IMY-FUN-CLMY");
    view.SelectRow(IDC_DOWNLOADS, 0, true);
    view.focused[IDC_DOWNLOADS] = 0;
    page->OnClickDownloadList();
    ASSERT_EQ(Status(), "Retry......?");
    ASSERT_EQ(view.GetCheck(IDC_CLAIMS), 1);

    const char* const partial = "For Partial downloads, you have to  select the desired section(s)..";
    const char* const retry = "Retry With New DownLoad Options...?";
    // The cases are one sequence, not independent: each click builds on the ticks left before it.
    // The claims tick is removed by the second click and drawings are ticked by the fourth, which
    // is why the fifth finds a section again.
    struct Case {
        int click;
        bool retryEnabled;
        const char* status;
    } cases[] = {
        {IDC_SECTIONS, true, "Idle"},   // claims still ticked
        {IDC_CLAIMS, false, partial},   // the last section unticked
        {IDC_SECTIONS, false, partial}, // Sections with nothing ticked
        {IDC_DRAWINGS, true, retry},    // a section ticked again
        {IDC_SECTIONS, true, "Idle"},   // Sections once more, drawings ticked
        {IDC_ALL, true, retry},         // the whole document
        {IDC_IMAGES, true, retry},      // images off leaves Retry as it was
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.click);
        Click(c.click);
        EXPECT_EQ(view.IsEnabled(IDC_RETRY), c.retryEnabled);
        EXPECT_EQ(Status(), c.status);
        // Checked after each click, because a disabled Retry must not hand its role over to the
        // download button.
        EXPECT_FALSE(view.IsEnabled(IDC_DOWNLOAD));
    }
}

TEST_F(UsptoPageTest, StopInTheFirstOfTwoDocuments) {
    // Only the first document gets the stalling page 3; the second one keeps the default pages and
    // can finish.
    Configure([](UsptoConfig& c) { c.documents["6000001"].pageFaults[3] = "stall"; });
    // Stops exactly while the stalled page is being fetched. Without the row condition, page 3 of
    // the second document would be stopped too.
    shell.onPump = [&] {
        if (page->m_bDownloading && page->m_engine.m_nCurrentRow == 0 &&
            page->m_engine.m_nCurrentImagePage == 3 && view.IsEnabled(IDC_STOP))
            page->OnStopDownload();
    };
    SearchFor("golf");
    SelectResults({0, 1});
    page->OnDownload();
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 0, 2), "Download Aborted.");
    // Stop ends the current document only; the queue goes on with the next one.
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 1, 2), "Download Complete");
    EXPECT_FALSE(shell.tabsLocked);
    EXPECT_EQ(shell.lockCalls, shell.unlockCalls);
}

TEST_F(UsptoPageTest, TypedApplicationDownloadsFromTheApplicationServers) {
    SwitchToDownloadMode();
    Pick(IDC_PATENT_TYPE, 1);
    // Picking the application type also switches the page to the application database, so the user
    // need not click it.
    EXPECT_EQ(view.GetCheck(IDC_APPLIED), 1);
    Type(IDC_NUMBER, "20010000001");
    page->OnDownload();
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 0, 1), "20010000001");
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 0, 2), "Download Complete");
    const fs::path folder = shell.saveDir / "USPTO" / "20010000001";
    EXPECT_TRUE(fs::exists(folder / "20010000001-FULL.tif"));
    // The saved text page links back to the application database's host.
    EXPECT_NE(testsupport::ReadFile(folder / "20010000001.htm").find("http://appft.uspto.gov/netahtml/PTO/"),
              std::string::npos);
}

/*
 * Drives the page as a user would, with a memory view for the controls, a recording shell for the
 * frame around it and the simulated server behind it. Tests put text, ticks or selections into the
 * view, call the matching handler by hand, and then read back enabled states, list cells and the
 * shell's two panes, the first for the title and the second for the status. Searches and downloads
 * run inside the handler call. The stop tests therefore act from the shell's onPump callback,
 * which runs while the handler is still waiting.
 */
#include "cipo/CPage_CIPO.h"

#include "officesim/CipoPages.h"
#include "officesim/Simulator.h"
#include "shell/CPdfComponent.h"
#include "testing/MemoryPageView.h"
#include "testing/OfficeTestBed.h"
#include "testing/RecordingMessageSink.h"
#include "testing/RecordingOfficeShell.h"

#include <gtest/gtest.h>

#include <memory>

using namespace cipo;

namespace {

// The page core on a memory view and a recording shell, against the simulated CIPO pages.
class CipoPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(offices::ServePages(sim, server));
        root = offices::MakeTestFolder("cipo-page");
        ASSERT_NO_FATAL_FAILURE(offices::DispatchComponent(PDF_COMPONENT, pdf));
        shell.pdf = &pdf;
        offices::UseTestFolder(shell, root, messages);
        // Both preferences are stored before the page opens, so they are in place whenever the
        // page first reads them. The host needs the port of the server started above.
        shell.SetPreference(CPage_CIPO::kHostSetting, "127.0.0.1:" + std::to_string(server.Port()));
        shell.SetPreference("DL_C", "IMY");
        page = offices::OpenPage<CPage_CIPO>(view, shell);
    }
    void TearDown() override {
        // The page goes first, while the server, the PDF component and the folder it works with
        // still exist.
        page.reset();
        offices::StopOfficeTest(sim, server, pdf, root);
    }
    void Type(int field, const std::string& text) {
        view.SetText(field, text);
        // The handler is called by hand to play the part of the edit notification, which is what
        // updates the buttons.
        page->OnChangeSearchTerms();
    }
    void SearchFor(const std::string& text) {
        Type(IDC_ANY_TEXT, text);
        page->OnSearch();
    }
    void SelectResult(int row) {
        // Clearing first leaves exactly one row selected, whatever an earlier step had chosen.
        view.ClearSelection(IDC_RESULTS);
        view.SelectRow(IDC_RESULTS, row, true);
        page->OnClickResultList();
    }
    void SetTotal(int total, const std::string& text = "") {
        auto lock = sim.Lock();
        sim.config.total = total;
        sim.config.totalText = text;
    }
    bool ReadOnly(int id) { return view.readOnlyState[id]; }
    std::string Status() const { return shell.panes[1]; }
    std::string Title() const { return shell.panes[0]; }

    officesim::CipoPages sim;
    officesim::Simulator server;
    std::filesystem::path root;
    CPdfComponent pdf;
    offices::MemoryPageView view;
    offices::RecordingOfficeShell shell;
    desktop::RecordingMessageSink messages;
    std::unique_ptr<CPage_CIPO> page;
};

} // namespace

TEST_F(CipoPage, ReadOnlyRulesWithTheCountryBox) {
    // Returns the writable fields in the order of kSearchFieldIds, so one comparison shows both
    // that the expected field is open and that the others are closed.
    auto writable = [this] {
        std::vector<int> ids;
        for (int id : kSearchFieldIds) {
            if (!ReadOnly(id))
                ids.push_back(id);
        }
        return ids;
    };
    // After start only "any text field" and the country box take input.
    EXPECT_EQ(writable(), std::vector<int>{IDC_ANY_TEXT});
    EXPECT_TRUE(view.IsEnabled(IDC_COUNTRY));
    // A click on the Search radio opens all eleven.
    page->OnModeChanged();
    EXPECT_EQ(writable().size(), 11u);
    // A search closes all eleven and the country box until Reset.
    SearchFor("memory");
    EXPECT_TRUE(writable().empty());
    EXPECT_FALSE(view.IsEnabled(IDC_COUNTRY));
    page->OnReset();
    EXPECT_EQ(writable(), std::vector<int>{IDC_ANY_TEXT});
    EXPECT_TRUE(view.IsEnabled(IDC_COUNTRY));
    EXPECT_EQ(Status(), "Please enter Search Terms and Click Search");
    EXPECT_EQ(view.GetText(IDC_COUNTRY), "Select");
}

// A country counts as a search term of its own: it enables Search and Reset without any text in
// the other fields. The box holds the shown name "U.K.", which must become the code GB in the
// query.
TEST_F(CipoPage, CountryAloneIsASearch) {
    EXPECT_FALSE(view.IsEnabled(IDC_SEARCH));
    EXPECT_FALSE(view.IsEnabled(IDC_RESET));
    Type(IDC_COUNTRY, "U.K.");
    EXPECT_TRUE(view.IsEnabled(IDC_SEARCH));
    EXPECT_TRUE(view.IsEnabled(IDC_RESET));
    page->OnSearch();
    auto lock = sim.Lock();
    ASSERT_EQ(sim.requests.size(), 1u);
    EXPECT_EQ(sim.requests[0].query, "(  ( (GB) )  <IN> INVTCOUNTRY )");
}

// The title has three forms: a range while more can be fetched, the plain complete text, and the
// complete text with the maximum remark. Exactly 1000 results gets the plain form, since nothing
// was cut off, while 4321 gets the remark because only 1000 are listed.
TEST_F(CipoPage, ResultPagesNextAndCompleteTexts) {
    struct Case {
        int total;
        const char* text;
        int rows;
        const char* firstTitle;
        const char* lastTitle; // after Next, empty when Next stays disabled
    } cases[] = {
        {500, "", 500, "Currently Displaying Results: 1 -- 500 out of 500", ""},
        {750, "", 750, "Currently Displaying Results: 1 -- 500 out of 750",
         "Search Complete. Displaying all 750 results."},
        {1000, "", 1000, "Currently Displaying Results: 1 -- 500 out of 1000",
         "Search Complete. Displaying all 1000 results."},
        {4321, "4,321", 1000, "Currently Displaying Results: 1 -- 500 out of 4321",
         "Search Complete. Displaying all 1000 results( Maximum allowed)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        SetTotal(c.total, c.text);
        // A search leaves the fields closed until Reset, so each case after the first needs this
        // before it can type again.
        page->OnReset();
        SearchFor("memory");
        EXPECT_EQ(Title(), c.firstTitle);
        EXPECT_EQ(Status(), "Idle");
        EXPECT_EQ(view.RowCount(IDC_RESULTS), 500);
        // An empty lastTitle marks a case whose first page already holds everything, so Next must
        // be off.
        EXPECT_EQ(view.IsEnabled(IDC_NEXT), *c.lastTitle != 0);
        if (*c.lastTitle) {
            page->OnNext();
            EXPECT_EQ(Title(), c.lastTitle);
            EXPECT_EQ(Status(), "Idle");
            EXPECT_FALSE(view.IsEnabled(IDC_NEXT));
        }
        EXPECT_EQ(view.RowCount(IDC_RESULTS), c.rows);
        // The last row checks that Next appended in order: for 750 rows, row index 749 shows 750
        // and patent 2000750.
        EXPECT_EQ(view.GetCell(IDC_RESULTS, c.rows - 1, 0), std::to_string(c.rows));
        EXPECT_EQ(view.GetCell(IDC_RESULTS, c.rows - 1, 1), std::to_string(2000000 + c.rows));
        EXPECT_EQ(view.GetCell(IDC_RESULTS, c.rows - 1, 2),
                  "Memory cell array number " + std::to_string(c.rows));
    }
}

// The page number must return to 1 after the failure, so that another click on Next asks for page
// 2 again instead of skipping it. The 500 rows already listed stay usable.
TEST_F(CipoPage, FailedNextStepsBackAndKeepsTheList) {
    SetTotal(750);
    SearchFor("memory");
    {
        auto lock = sim.Lock();
        sim.config.missingMarker = 805;
    }
    page->OnNext();
    EXPECT_EQ(Status(), "Error==>Contact Technical Support With this Error Number : 805");
    EXPECT_EQ(view.RowCount(IDC_RESULTS), 500);
    EXPECT_EQ(page->m_engine.m_nCurrentPage, 1);
    EXPECT_TRUE(view.IsEnabled(IDC_NEXT));
    // Tabs locked for a search must be released on the failing path too, or the user could not
    // leave the page.
    EXPECT_EQ(shell.lockCalls, shell.unlockCalls);
}

// Each click on a result reads the stored options again and sets the ticks from them. IMY alone
// means the full document, so all six sections are ticked. With FUN only the named ones are: CLMY
// and DRWY tick indexes 2 and 4. FUN with no section named leaves nothing to fetch, so Download is
// off, whereas IMN allows a download without images.
TEST_F(CipoPage, ResultClickLoadsTheStoredDownloadOptions) {
    struct Case {
        const char* stored;
        int images, scope;
        std::array<int, 6> sections;
        bool download;
        const char* status;
    } cases[] = {
        {"IMY", 1, 0, {1, 1, 1, 1, 1, 1}, true, "Click DownLoad..."},
        {"IMN", 0, 0, {0, 0, 0, 0, 0, 0}, true, "Click DownLoad..."},
        {"IMY-FUN-CLMY-DRWY", 1, 1, {0, 0, 1, 0, 1, 0}, true, "Click DownLoad..."},
        {"IMY-FUN",
         1,
         1,
         {0, 0, 0, 0, 0, 0},
         false,
         "For Partial downloads, you have to  select the desired section(s).."},
    };
    SearchFor("memory");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        shell.SetPreference("DL_C", c.stored);
        SelectResult(3);
        EXPECT_EQ(view.GetCheck(IDC_IMAGES), c.images);
        EXPECT_EQ(view.GetCheck(IDC_SECTIONS), c.scope);
        for (size_t s = 0; s < 6; ++s) {
            EXPECT_EQ(view.GetCheck(kSectionCheckIds[s]), c.sections[s]) << s;
            // Full ticks and locks the sections; no images locks them too.
            EXPECT_EQ(view.IsEnabled(kSectionCheckIds[s]), c.images && c.scope) << s;
        }
        EXPECT_EQ(view.IsEnabled(IDC_FULL), c.images != 0);
        EXPECT_EQ(view.IsEnabled(IDC_DOWNLOAD), c.download);
        EXPECT_EQ(Status(), c.status);
    }
    // Options round-trip in their own token order.
    page->ParseDownloadOptions("IMY-FUN-REPY-COVY-ABSY");
    EXPECT_EQ(page->BuildDownloadOptions(), "IMY-FUN-ABSY-COVY-REPY");
}

// A click on a finished download turns the page to retry wording, and changes to the sections then
// act on Retry instead of Download. The wording tells an unchanged retry from one with new
// options.
TEST_F(CipoPage, RetryPromptsAfterADownloadListClick) {
    shell.SetPreference("DL_C", "IMY-FUN-CLMY");
    SearchFor("memory");
    SelectResult(0);
    page->OnDownload();
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 0, 2), "Download Complete");
    view.SelectRow(IDC_DOWNLOADS, 0, true);
    page->OnClickDownloadList();
    EXPECT_EQ(Status(), "Retry......?");
    EXPECT_EQ(page->m_bRetryOffered, 1);
    // Claims was the only section ticked by the stored options, so this leaves the sections scope
    // with nothing chosen.
    view.SetCheck(IDC_CLAIMS_CHECK, 0);
    page->OnSectionChanged();
    EXPECT_EQ(Status(), "For Partial downloads, you have to  select the desired section(s)..");
    EXPECT_FALSE(view.IsEnabled(IDC_RETRY));
    view.SetCheck(IDC_DRAWINGS_CHECK, 1);
    page->OnSectionChanged();
    EXPECT_EQ(Status(), "Retry With New DownLoad Options...?");
    EXPECT_TRUE(view.IsEnabled(IDC_RETRY));
    // While a retry is on offer, valid options enable Retry alone.
    EXPECT_FALSE(view.IsEnabled(IDC_DOWNLOAD));
    // A result click leaves the retry wording.
    SelectResult(1);
    EXPECT_EQ(page->m_bRetryOffered, 0);
    EXPECT_EQ(Status(), "Click DownLoad...");
}

TEST_F(CipoPage, HintsFollowTheListAndTheCountryBoxHidesThem) {
    // Opens all the fields first, so the hints are checked for fields that take input.
    page->OnModeChanged();
    page->OnSetfocusField(IDC_INVENTOR);
    EXPECT_EQ(view.GetText(IDC_HINT), "Example ===> John Smith");
    EXPECT_TRUE(view.IsShown(IDC_HINT));
    page->OnSetfocusField(IDC_PCT_NUMBER);
    EXPECT_EQ(view.GetText(IDC_HINT), "Example ===> JP1991/001459 ");
    page->OnSetfocusField(IDC_COUNTRY);
    EXPECT_FALSE(view.IsShown(IDC_HINT));
    SearchFor("memory");
    page->OnSetfocusField(IDC_CPC);
    EXPECT_EQ(view.GetText(IDC_HINT), "--->Click Reset for New Search<---");
    page->OnReset();
    // After Reset the CPC field is read-only again but still shows its example, so the hint
    // depends on whether a search is standing and not on the field being writable.
    page->OnSetfocusField(IDC_CPC);
    EXPECT_EQ(view.GetText(IDC_HINT), "Example ===> 352/82");
}

// Stopping only asks the running download to end. The tabs must stay locked until OnDownload has
// wound up, and then be released once, not a second time by the stop handler.
TEST_F(CipoPage, StopDuringADownloadUnlocksTheTabsOnceAtTheEnd) {
    officesim::CipoDocument doc;
    // Section 1 is the abstract, as the path and the status box checked below show. Its stall
    // keeps the download waiting long enough to be stopped.
    doc.sectionFaults = {{1, "stall"}};
    {
        auto lock = sim.Lock();
        sim.config.documents["2000001"] = doc;
    }
    SearchFor("memory");
    SelectResult(0);
    // The search has already locked and unlocked the tabs, so the check below compares against
    // this count rather than zero.
    const int unlocksBefore = shell.unlockCalls;
    bool sawLockedWhileStopping = false;
    shell.onPump = [&] {
        bool stalled = false;
        {
            auto lock = sim.Lock();
            for (const auto& r : sim.requests)
                stalled = stalled || r.path.find("image/abstract") != std::string::npos;
        }
        // Waits until the stalled request has reached the server, so the stop lands in the middle
        // of a section. The m_bAborted test keeps later pumps from stopping a second time.
        if (stalled && page->m_bDownloading && !page->m_engine.m_bAborted) {
            page->OnStopDownload();
            // Read straight after the stop handler returns, while OnDownload is still running
            // further up the stack.
            sawLockedWhileStopping = shell.tabsLocked;
        }
    };
    page->OnDownload();
    // The callback refers to local variables of this test, while the shell lives on into TearDown,
    // so it must be removed here.
    shell.onPump = nullptr;
    EXPECT_TRUE(sawLockedWhileStopping);
    EXPECT_EQ(shell.unlockCalls, unlocksBefore + 1);
    EXPECT_FALSE(shell.tabsLocked);
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 0, 2), "Some Section(s) Failed");
    EXPECT_EQ(view.GetText(IDC_ABSTRACT_STATUS), "Aborted");
    EXPECT_EQ(view.GetText(IDC_IMAGES_STATUS), "Partial");
    // Delete List empties the section boxes, not the HTML and images boxes.
    page->OnDeleteList();
    EXPECT_EQ(view.GetText(IDC_ABSTRACT_STATUS), "");
    EXPECT_EQ(view.GetText(IDC_IMAGES_STATUS), "Partial");
    EXPECT_EQ(Status(), "Idle");
}

// Row 4 holds the fifth patent, 2000005. The stored options ask for the full document, which gives
// the FULL name. The files are also recorded as the last ones of their kind.
TEST_F(CipoPage, DownloadPublishesTheFilesAndOpensThem) {
    shell.SetPreference("V_C", "1");
    shell.SetPreference("H_C", "1");
    SearchFor("memory");
    SelectResult(4);
    page->OnDownload();
    const auto folder = shell.saveDir / "CIPO" / "2000005";
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 0, 1), "2000005");
    EXPECT_EQ(view.GetCell(IDC_DOWNLOADS, 0, 2), "Download Complete");
    EXPECT_EQ(shell.GetLastFile(offices::LastFile::Document), folder / "2000005-FULL.pdf");
    EXPECT_EQ(shell.GetLastFile(offices::LastFile::CipoAbstractHtml), folder / "2000005-abstract.htm");
    EXPECT_EQ(shell.GetLastFile(offices::LastFile::CipoClaimsHtml), folder / "2000005-claims.htm");
    // The comparison includes the order: the PDF is opened first, then the abstract, then the
    // claims.
    EXPECT_EQ(shell.opened, (std::vector<std::filesystem::path>{folder / "2000005-FULL.pdf",
                                                                folder / "2000005-abstract.htm",
                                                                folder / "2000005-claims.htm"}));
    EXPECT_EQ(shell.trashed.size(), 6u);
    EXPECT_EQ(Status(), "Idle");
    EXPECT_FALSE(shell.busyFlag);
}

// The server holds back its answer, so the search can end only through the stop. Afterwards Search
// and Next stay off, and the user has to go through Reset.
TEST_F(CipoPage, StopSearchLeavesOnlyReset) {
    {
        auto lock = sim.Lock();
        sim.config.stallSearch = true;
    }
    shell.onPump = [this] {
        bool asked = false;
        {
            auto lock = sim.Lock();
            asked = !sim.requests.empty();
        }
        // Waits for the logged request, so that a search in flight is stopped, and the abort flag
        // limits this to one call.
        if (asked && page->m_bSearching && !page->m_bSearchAborted)
            page->OnStopSearch();
    };
    SearchFor("memory");
    shell.onPump = nullptr;
    // The code is 811, as for a server error, but the abort by the user selects a different text.
    EXPECT_EQ(Status(), "Search Aborted by User : 811");
    EXPECT_FALSE(view.IsEnabled(IDC_SEARCH));
    EXPECT_FALSE(view.IsEnabled(IDC_NEXT));
    EXPECT_FALSE(view.IsEnabled(IDC_STOP_SEARCH));
    EXPECT_TRUE(view.IsEnabled(IDC_RESET));
    EXPECT_FALSE(shell.tabsLocked);
}

// Both refusals must leave nothing behind: no request reaches the server for a field holding only
// blanks, and no row enters the download list when no result is selected.
TEST_F(CipoPage, EmptySearchAndEmptySelectionAreRefused) {
    page->OnModeChanged();
    Type(IDC_TITLE, "   ");
    page->OnSearch();
    EXPECT_EQ(Status(), "Insufficient Search conditions. Please enter the Search Terms");
    {
        auto lock = sim.Lock();
        EXPECT_TRUE(sim.requests.empty());
    }
    SearchFor("memory");
    view.ClearSelection(IDC_RESULTS);
    page->OnDownload();
    EXPECT_EQ(Status(), "No patentsSelected");
    EXPECT_EQ(view.RowCount(IDC_DOWNLOADS), 0);
}

// The shared order of work of an office page, on a small made-up office: a memory view, a
// recording shell and an engine whose answers the test scripts.
#include "offices/PageCore.h"

#include "testing/MemoryPageView.h"
#include "testing/RecordingOfficeShell.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

using namespace offices;

namespace {

// Control ids of the made-up office; 100 is its one search field.
constexpr int kResults = 1, kDownloads = 2, kStopSearch = 3, kStop = 4, kDownload = 5, kRetry = 6,
              kDelete = 7, kHint = 8, kBox = 9, kImages = 10, kFull = 11, kSections = 12, kCheckA = 13,
              kCheckB = 14;

// The base set of traits; tests that need another behaviour copy it and change single flags.
OfficeTraits TestTraits() {
    OfficeTraits t;
    t.office = 2;
    t.officeWord = "TESTOFFICE";
    t.subfolder = "TEST";
    t.pageExtension = ".tif";
    t.progressColumn = 2;
    t.resultsPerPage = 10;
    t.maxResults = 30;
    t.searchTitle = "TESTOFFICE------------->Search";
    t.downloadTitle = "TESTOFFICE------------->DownLoad";
    // The patterns stand in the order in which the result flags are tested, and %d takes the error
    // code. A server message has no pattern here, as it brings its own text.
    t.results = {"aborted %d", "not found %d", "no match %d", "search aborted %d",
                 "server %d",  "internal %d",  "error %d"};
    // Results, downloads, (no Search, Next, Reset), Stop Search, Stop, DownLoad, Retry, Delete List, hint.
    t.ids = {kResults,  kDownloads, 0,       0,     0,       kStopSearch, kStop,
             kDownload, kRetry,     kDelete, kHint, kImages, kFull,       kSections};
    t.sectionChecks = {kCheckA, kCheckB};
    t.sectionStatusBoxes = {kBox};
    return t;
}

// The smallest office: one search field, hits are numbers, the engine is a script.
class TestPage : public PageCore {
public:
    // The page holds on to the view and shell it is given, so both must outlive it. Traits default
    // to the plain test office.
    TestPage(PageView& view, OfficeShell& shell, OfficeTraits traits = TestTraits())
        : PageCore(view, shell, std::move(traits)) {}
    using PageCore::EnableOptionControls;

    // Counted, not carried out, so that a test can tell how often the base class asked for it.
    void EnableMainControls() override { mainControlsEnabled++; }
    std::string SearchTerm(int) const override { return term; }
    DownloadChoices Choices() const override { return {}; }
    // Writes to the one status box named in the traits; the second argument has no effect in this
    // office.
    void SetSectionStatus(bool bQueued, bool) override { m_view.SetText(kBox, bQueued ? "Queued.." : ""); }

    std::string term;
    // The index of a hit is also its row in the result list, which FillResultRow and
    // QueueSelection both rely on.
    std::vector<std::string> hits;
    int resets = 0;
    int mainControlsEnabled = 0;
    // The state the base class reads through State(). A test's search script fills it as a real
    // engine would, and it keeps its values until a test replaces it.
    EngineState engine;
    // What the engine does when it runs; returns the search result.
    std::function<bool()> search = [] { return true; };
    // Called by RunDownload on the caller's thread, so a script can check the page and the shell
    // in the middle of the operation. The default does nothing.
    std::function<void()> download = [] {};

protected:
    // Copies in one direction only, from field 100 to the term; with `save` false the view is left
    // alone.
    void UpdateData(bool save) override {
        if (save)
            term = m_view.GetText(100);
    }
    void LockForOperation(bool) override {}
    void UpdateSearchButtons(bool) override {}
    void UpdateDownloadButtons(bool) override {}
    void SetSearchFieldsReadOnly(bool) override {}
    // Hands out the address of the term, which lets the base class empty it without knowing the
    // member.
    std::vector<std::string*> SearchTerms() override { return {&term}; }
    // Only a reset of the form empties the terms, so this counts the resets.
    void ClearSearchTerms() override {
        PageCore::ClearSearchTerms();
        resets++;
    }
    void ApplyStartMode(int, int) override {}
    void ParseDownloadOptions(const std::string&) override {}
    // Valid for sections 0 and 1, in step with the two section checks of the traits; the index is
    // not checked.
    int* SectionFlag(int section) override { return &sections[static_cast<size_t>(section)]; }
    int sections[2] = {};
    EngineState& State() override { return engine; }
    void ClearHits() override { hits.clear(); }
    void CopyChoicesToEngine() override {}
    bool RunSearch() override { return search(); }
    void RunDownload() override { download(); }
    size_t HitCount() const override { return hits.size(); }
    // An empty hit stands for a number the server's page left out: it gets no row.
    void FillResultRow(int row) override {
        if (!hits[static_cast<size_t>(row)].empty())
            m_view.SetCell(kResults, row, 1, hits[static_cast<size_t>(row)]);
    }
    // Appends one item for each selected row and leaves earlier items in place, so a row that
    // stays selected would be queued again by the next download.
    void QueueSelection() override {
        for (int row : m_view.SelectedRows(kResults))
            m_queue.push_back(DownloadItem{hits[static_cast<size_t>(row)], "", "", ""});
    }
};

// GoogleTest builds a new fixture for each test, so no view, shell or page state passes from one
// test to another. Within a test the state does carry over between cases.
class PageCoreTest : public ::testing::Test {
protected:
    // Goes through the view like a user: the text must be in field 100 before OnSearch, because
    // the page reads its term from there.
    void Search(const std::string& term) {
        view.SetText(100, term);
        page.OnSearch();
    }

    // View and shell are declared before the page because it is constructed with references to
    // them; members are built in this order and destroyed in reverse.
    MemoryPageView view;
    RecordingOfficeShell shell;
    TestPage page{view, shell};
};

} // namespace

TEST_F(PageCoreTest, TheOtherTabsStayLockedExactlyAsLongAsTheEngineRuns) {
    struct Case {
        const char* name;
        bool searchResult;
    } cases[] = {{"search succeeds", true}, {"search fails", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The shell is shared by both cases, so its counters start again for an exact count per
        // search.
        shell.lockCalls = shell.unlockCalls = 0;
        bool lockedWhileRunning = false;
        page.search = [&] {
            // Sampled inside the script, the one moment at which the search is running; after
            // OnSearch returns, these flags must all be down again.
            lockedWhileRunning =
                shell.tabsLocked && shell.busyFlag && shell.searchAnimation && page.m_bSearching;
            page.hits = {"A1", "A2"};
            page.engine.m_nTotalResults = 2;
            if (!c.searchResult) {
                // Both flags are set, and the server text must win over the general one: code 77
                // gives "server 77".
                page.engine.m_bError = page.engine.m_bServerError = 1;
                page.engine.m_nErrorCode = 77;
            }
            return c.searchResult;
        };
        Search("term");
        EXPECT_TRUE(lockedWhileRunning);
        EXPECT_EQ(shell.lockCalls, 1);
        EXPECT_EQ(shell.unlockCalls, 1);
        EXPECT_FALSE(shell.tabsLocked);
        EXPECT_FALSE(shell.busyFlag);
        EXPECT_FALSE(shell.searchAnimation);
        EXPECT_FALSE(page.m_bSearching);
        EXPECT_EQ(shell.panes[1], c.searchResult ? "Idle" : "server 77");
        // Clears the error flags, which would otherwise reach the next case and the download
        // below.
        page.engine = EngineState{};
    }

    // A download: the engine marks its rows; the page unlocks once after it returns.
    shell.lockCalls = shell.unlockCalls = 0;
    // Row 1 is the second hit, "A2"; a download without a selection would not reach the script.
    view.SelectRow(kResults, 1, true);
    page.download = [&] {
        // Row 0 belongs to the download list, where "A2" is the first entry, not to the result
        // list, where it is row 1.
        page.StartRow(0, "A2", "Contacting");
        EXPECT_TRUE(shell.tabsLocked);
        EXPECT_TRUE(shell.busyFlag);
        EXPECT_TRUE(page.m_bDownloading);
    };
    page.OnDownload();
    EXPECT_EQ(shell.lockCalls, 1);
    EXPECT_EQ(shell.unlockCalls, 1);
    EXPECT_FALSE(shell.busyFlag);
    EXPECT_FALSE(page.m_bDownloading);
    // The page does not overwrite the engine's last text when it unlocks, so the pane still names
    // the row that was started.
    EXPECT_EQ(shell.panes[1], " Downloading  A2");
}

TEST_F(PageCoreTest, EmptySearchResetsAndSearchesNothing) {
    bool ran = false;
    // Assigns and returns true in one expression, so any call of the engine leaves a trace in
    // `ran`.
    page.search = [&] { return ran = true; };
    Search("");
    EXPECT_FALSE(ran);
    EXPECT_EQ(page.resets, 1);
    EXPECT_EQ(shell.panes[1], "Insufficient Search conditions. Please enter the Search Terms");
    // The empty term is caught before the tabs are locked, so there is nothing to unlock either.
    EXPECT_EQ(shell.lockCalls, 0);
}

// A case sets a flag together with one or more that rank below it, so the expected text shows
// which of them wins. The code 5 is passed in by the test and has to appear in the text.
TEST_F(PageCoreTest, ResultStatusPicksTheFirstFlagInOrder) {
    struct Case {
        std::function<void(EngineState&, TestPage&)> set;
        const char* text;
    } cases[] = {
        {[](EngineState& e, TestPage&) { e.m_bAborted = e.m_bNotFound = e.m_bError = 1; }, "aborted 5"},
        {[](EngineState& e, TestPage&) { e.m_bNotFound = e.m_bNoMatch = 1; }, "not found 5"},
        {[](EngineState& e, TestPage&) { e.m_bNoMatch = e.m_bServerError = 1; }, "no match 5"},
        {[](EngineState& e, TestPage& p) {
             // This flag lives on the page, not in the engine state, yet ranks between "no match"
             // and "server".
             e.m_bServerError = 1;
             p.m_bSearchAborted = 1;
         },
         "search aborted 5"},
        {[](EngineState& e, TestPage&) { e.m_bServerError = e.m_bServerMessage = 1; }, "server 5"},
        {[](EngineState& e, TestPage&) {
             e.m_bServerMessage = e.m_bInternalError = 1;
             // The server's own words replace a pattern, and the code is added after a colon.
             e.m_strServerMessage = "Too many requests";
         },
         "Too many requests : 5"},
        {[](EngineState& e, TestPage&) { e.m_bInternalError = e.m_bError = 1; }, "internal 5"},
        {[](EngineState& e, TestPage&) { e.m_bError = 1; }, "error 5"},
        {[](EngineState&, TestPage&) {}, ""},
    };
    for (const auto& c : cases) {
        page.engine = EngineState{};
        // Replacing the engine state does not touch the page's own flag, so it needs a reset of
        // its own.
        page.m_bSearchAborted = 0;
        c.set(page.engine, page);
        page.ShowResultStatus(5);
        EXPECT_EQ(shell.panes[1], c.text);
    }
    // The last case left no flag set: without a flag, code 5 gives an empty text and code 0 gives
    // "Idle".
    page.ShowResultStatus(0);
    EXPECT_EQ(shell.panes[1], "Idle");
}

// The title gives the page's numbers as the engine read them, whatever rows the page yielded;
// without any row the list holds no hit, and pane 1 says so.
TEST_F(PageCoreTest, ResultTitleGivesThePageNumbersTheEngineRead) {
    const std::string listed = "Currently Displaying Results: 1 -- 3 out of 7";
    const std::string searching = "TESTOFFICE------------->Search";
    const std::string none = "No patents have matched your query";
    struct Case {
        const char* name;
        std::vector<std::string> hits;
        int rows;
        std::string title, status;
    } cases[] = {
        {"every hit of the page", {"A1", "A2", "A3"}, 3, listed, "Idle"},
        {"fewer rows than the page's numbers", {"A1", "A2"}, 2, listed, "Idle"},
        {"no hit", {}, 0, searching, none},
        {"numbers without a hit", {"", "", ""}, 0, searching, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures the case by reference, which holds because the script is replaced before it
        // could run after the loop.
        page.search = [&] {
            page.hits = c.hits;
            page.engine.m_nFirstResult = 1;
            page.engine.m_nLastResult = 3;
            page.engine.m_nTotalResults = 7;
            page.engine.m_nPageCount = 3;
            return true;
        };
        Search("term");
        // Counts rows, not hits: three empty hits write no cell and leave the list at 0 rows,
        // although the engine read the numbers 1 to 3.
        EXPECT_EQ(view.RowCount(kResults), c.rows);
        EXPECT_EQ(shell.panes[0], c.title);
        EXPECT_EQ(shell.panes[1], c.status);
    }
    // The next page's numbers follow, with the rows of the first page still in the list.
    page.search = [&] {
        // The last case left three empty hits, so the new ones get indexes 3 and 4. That puts "A5"
        // in row 4 and makes five rows. The total of 7 is still in the engine state from the first
        // page.
        page.hits.insert(page.hits.end(), {"A4", "A5"});
        page.engine.m_nFirstResult = 4;
        page.engine.m_nLastResult = 6;
        return true;
    };
    page.OnNext();
    EXPECT_EQ(view.RowCount(kResults), 5);
    EXPECT_EQ(view.GetCell(kResults, 4, 1), "A5");
    EXPECT_EQ(shell.panes[0], "Currently Displaying Results: 4 -- 6 out of 7");
}

TEST_F(PageCoreTest, DownloadListGrowsAndEachTabKeepsItsPanes) {
    page.search = [&] {
        page.hits = {"A1", "A2", "A3"};
        page.engine.m_nFirstResult = 1;
        page.engine.m_nLastResult = 3;
        page.engine.m_nTotalResults = 3;
        return true;
    };
    Search("term");
    EXPECT_EQ(shell.panes[0], "Currently Displaying Results: 1 -- 3 out of 3");

    // Nothing is selected yet, so this call queues nothing and leaves its complaint in pane 1.
    page.OnDownload();
    EXPECT_EQ(shell.panes[1], "No patentsSelected");
    // Picked in reverse to show that the download list follows the order of the requests: row 2
    // gives "A3" first, row 0 then gives "A1".
    for (int row : {2, 0}) {
        // Without this, row 2 would still be selected in the second round and "A3" would be queued
        // twice.
        view.ClearSelection(kResults);
        view.SelectRow(kResults, row, true);
        page.OnDownload();
    }
    ASSERT_EQ(view.RowCount(kDownloads), 2);
    EXPECT_EQ(view.GetCell(kDownloads, 0, 1), "A3");
    // Column 0 numbers the rows from 1, so row 1 reads "2"; column 2 is the progress column set in
    // the traits.
    EXPECT_EQ(view.GetCell(kDownloads, 1, 0), "2");
    EXPECT_EQ(view.GetCell(kDownloads, 1, 2), "Idle");
    // First and end form a half-open range: 1 and 2 cover row 1 alone, and row 0 from the earlier
    // download is not fetched again.
    EXPECT_EQ(page.m_nFirstQueueRow, 1) << "only the new row is handed to the engine";
    EXPECT_EQ(page.m_nEndQueueRow, 2);

    // Another tab wrote the panes; this one puts its own back when it comes to the front.
    shell.SetStatusPane(0, "other");
    shell.SetStatusPane(1, "other");
    page.OnSetActive();
    EXPECT_EQ(shell.caption, "Brevant----TESTOFFICE");
    EXPECT_EQ(page.mainControlsEnabled, 1);
    EXPECT_EQ(shell.currentOffice, 2);
    EXPECT_EQ(shell.panes[0], "Currently Displaying Results: 1 -- 3 out of 3");

    // While the main window initialises, texts are kept but not shown.
    EXPECT_EQ(shell.panes[1], "No patentsSelected");
    // The shell's flag blocks the display but not the page's own copy, which OnSetActive can show
    // later.
    shell.initializing = true;
    page.SetStatusMessage("kept");
    EXPECT_EQ(shell.panes[1], "No patentsSelected");
    EXPECT_EQ(page.m_strStatusMessage, "kept");

    shell.initializing = false;
    // List and queue must be emptied together, since a row of the list stands for the queue item
    // at the same position.
    page.OnDeleteList();
    EXPECT_EQ(view.RowCount(kDownloads), 0);
    EXPECT_TRUE(page.m_queue.empty());
}

TEST_F(PageCoreTest, SaveFoldersAndTheLastFilesOfTheApplication) {
    testsupport::TempFolder folder;
    shell.saveDir = folder.Path();
    // With false the files go to the shared "Temp" folder: the patent name is not used and no last
    // file is recorded.
    ASSERT_TRUE(page.PrepareSaveFolder(false, "US1234567"));
    EXPECT_EQ(page.Folder(), folder.Path() / "TEST" / "Temp");
    EXPECT_TRUE(shell.GetLastFile(LastFile::PatentFolder).empty());

    ASSERT_TRUE(page.PrepareSaveFolder(true, "US1234567"));
    EXPECT_EQ(page.Folder(), folder.Path() / "TEST" / "US1234567");
    EXPECT_TRUE(std::filesystem::is_directory(page.Folder()));
    EXPECT_EQ(shell.GetLastFile(LastFile::PatentFolder), page.Folder());
    // The mask combines the patent name, "--", a star for the page number and the page extension
    // of the traits, so it covers all pages of the patent.
    EXPECT_EQ(shell.GetLastFile(LastFile::PageFileMask), page.Folder() / "US1234567--*.tif");

    // A name that would leave no patent folder of its own is refused before anything is made:
    // the files named after it would land in the office folder or above it.
    for (const char* name : {"", ".", ".."}) {
        EXPECT_FALSE(page.PrepareSaveFolder(true, name)) << name;
        // A refusal must leave the previous folder and last file as they were, not half changed.
        EXPECT_EQ(page.Folder(), folder.Path() / "TEST" / "US1234567") << name;
        EXPECT_EQ(shell.GetLastFile(LastFile::PatentFolder), page.Folder()) << name;
    }

    // A save folder that cannot hold the office folder: the fetch that needs it fails.
    shell.saveDir = folder.Path() / "file";
    // The save folder is a regular file here, so no directory can be made below it.
    std::ofstream(shell.saveDir) << "x";
    EXPECT_FALSE(page.PrepareSaveFolder(true, "US1234567"));
}

// Where the offices really differ, a flag of their traits decides; each case is one office's way.
// The made-up office with the traits `change` gives it.
struct OfficeWith {
    // The lambda runs at once, so the changed traits exist before the page is constructed; the
    // page cannot be given other traits afterwards through this helper.
    explicit OfficeWith(const std::function<void(OfficeTraits&)>& change)
        : page(view, shell, [&] {
              OfficeTraits traits = TestTraits();
              change(traits);
              return traits;
          }()) {}

    // The order matters twice: the page needs view and shell built before it, and the tests unpack
    // the three members by position.
    MemoryPageView view;
    RecordingOfficeShell shell;
    TestPage page;
};

// Runs each mode from enabled and from disabled controls, since a mode that leaves a control alone
// can only be told from one that sets it by trying both. For example, KeepsScopeChoice from
// disabled leaves the checks off but turns the scope on.
TEST(PageCoreOfficeDifferences, ImagesOffLeavesTheOptionChoicesAsTheOfficeDoes) {
    struct Case {
        const char* name;
        ImagesOff mode;
        bool enabledBefore;
        bool checksAfter, scopeAfter;
    } cases[] = {
        {"they follow Images, from enabled", ImagesOff::DisablesChoices, true, false, false},
        {"they follow Images, from disabled", ImagesOff::DisablesChoices, false, false, false},
        {"they keep their state, enabled", ImagesOff::LeavesChoices, true, true, true},
        {"they keep their state, disabled", ImagesOff::LeavesChoices, false, false, false},
        {"the scope radios come on, enabled", ImagesOff::KeepsScopeChoice, true, true, true},
        {"the scope radios come on, disabled", ImagesOff::KeepsScopeChoice, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OfficeWith office([&](OfficeTraits& t) { t.imagesOff = c.mode; });
        auto& [view, shell, page] = office;
        for (int id : {kCheckA, kCheckB, kFull, kSections})
            view.Enable(id, c.enabledBefore);

        // The tick is set before the call because the page decides from its current state.
        view.SetCheck(kImages, 0);
        page.EnableOptionControls(false, true);
        EXPECT_TRUE(view.IsEnabled(kImages));
        EXPECT_EQ(view.IsEnabled(kCheckA), c.checksAfter);
        EXPECT_EQ(view.IsEnabled(kCheckB), c.checksAfter);
        EXPECT_EQ(view.IsEnabled(kFull), c.scopeAfter);
        EXPECT_EQ(view.IsEnabled(kSections), c.scopeAfter);

        // With Images ticked every office offers the sections and the scope.
        view.SetCheck(kImages, 1);
        page.EnableOptionControls(false, true);
        for (int id : {kCheckA, kCheckB, kFull, kSections})
            EXPECT_TRUE(view.IsEnabled(id)) << id;
    }
}

// The final status text reveals the order of the two reset steps: "Idle" remains if the list is
// emptied last, the request for search terms if the form is.
TEST(PageCoreOfficeDifferences, ResetAndDownloadListClickFollowTheOffice) {
    struct Case {
        const char* name;
        bool listFirst, retries;
        const char* afterReset;
        bool retryOffered;
    } cases[] = {
        {"form, then list; retry offered", false, true, "Idle", true},
        {"list, then form; no retry", true, false, "Please enter Search Terms and Click Search", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OfficeWith office([&](OfficeTraits& t) {
            t.resetEmptiesListFirst = c.listFirst;
            t.retriesFromDownloadList = c.retries;
        });
        auto& [view, shell, page] = office;

        view.SetText(100, "term");
        page.OnReset();
        EXPECT_EQ(shell.panes[1], c.afterReset);
        // Either order clears the form exactly once.
        EXPECT_EQ(page.resets, 1);

        // Writing a cell is enough to make a row, so the click can be tested without a download.
        view.SetCell(kDownloads, 0, 1, "A1");
        view.SelectRow(kDownloads, 0, true);
        page.OnClickDownloadList();
        EXPECT_EQ(page.m_bRetryOffered != 0, c.retryOffered);
        EXPECT_EQ(shell.panes[1], c.retryOffered ? "Retry......?" : c.afterReset);
        // Where no retry is offered, the click drops the selection again and leaves the status
        // text alone.
        EXPECT_EQ(view.SelectedRows(kDownloads).empty(), !c.retryOffered);
    }
}

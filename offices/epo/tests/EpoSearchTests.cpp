/*
 * Drives the EPO page against a simulated server and checks the result list, status panes, buttons
 * and logged requests. A test sets up the simulator under its lock, resets the page when earlier
 * state must go, then calls the page's handlers directly, and a search has finished by the time
 * its call returns. Code that must act in the middle of a search hangs on shell.onPump, which runs
 * while the engine waits. The engine's own fields are read beside the view, so that rows on screen
 * and stored hits are proved to agree.
 */
#include "EpoFixture.h"

#include "http/Session.h"
#include "offices/UrlText.h"

#include <chrono>

using namespace epo;

namespace {

int CountRows(const offices::MemoryPageView& view) {
    return view.RowCount(IDC_RESULTS);
}

} // namespace

using EpoSearch = EpoFixture;

// Pages hold 15 results, so 495 results take 33 pages (33 * 15 = 495). A total of 501 also ends at
// 33 pages and 495 rows: the title then names the 500 maximum, while m_nTotalResults still holds
// 501.
TEST_F(EpoSearch, TotalsGivePageCountLastRowsAndNextEnabling) {
    struct Case {
        int total;
        const char* totalText;
        int pages;         // result pages fetched until Next is disabled
        int rows;          // rows listed in the end
        const char* title; // pane 0 at the end
    } cases[] = {
        {1, "", 1, 1, "Currently Displaying Results: 1 -- 1 out of 1"},
        {15, "", 1, 15, "Currently Displaying Results: 1 -- 15 out of 15"},
        {30, "", 2, 30, "Search Complete. Displaying all 30 results."},
        {495, "", 33, 495, "Search Complete. Displaying all 495 results."},
        {501, "", 33, 495, "Search Complete. Displaying all 500 results( Maximum allowed)."},
        {1234, "1,234", 33, 495, "Search Complete. Displaying all 500 results( Maximum allowed)."},
    };
    // The cases share one page object, so each sets its total first and then resets the page
    // before searching. The 1234 case also supplies the text "1,234" and expects the number 1234
    // from it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        {
            auto lock = sim.Lock();
            sim.config.total = c.total;
            sim.config.totalText = c.totalText;
        }
        page->OnReset();
        SearchFor("widget");
        EXPECT_EQ(page->m_engine.m_nTotalResults, c.total);
        EXPECT_EQ(page->m_engine.m_nPageCount, c.pages);
        // After the first search only page one is listed: 1 row for a total of 1, 15 for the
        // larger totals.
        EXPECT_EQ(CountRows(view), std::min(c.total, 15));
        int pages = 1;
        // The limit of 40 ends the loop if Next never becomes disabled. It must stay above 33, the
        // longest run expected here, or a correct list would be cut short.
        while (view.IsEnabled(IDC_NEXT) && pages < 40) {
            page->OnNext();
            ++pages;
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(CountRows(view), c.rows);
        EXPECT_EQ(page->m_engine.m_hits.size(), static_cast<size_t>(c.rows));
        EXPECT_FALSE(view.IsEnabled(IDC_NEXT));
        EXPECT_EQ(Title(), c.title);
        // The last row shows the last hit, tied to its own number and link.
        const int last = c.rows - 1;
        EXPECT_EQ(Cell(IDC_RESULTS, last, 0), std::to_string(c.rows));
        EXPECT_EQ(Cell(IDC_RESULTS, last, 1), std::to_string(1000000 + c.rows));
        EXPECT_EQ(Cell(IDC_RESULTS, last, 2), "widget number " + std::to_string(c.rows) + " (improved)");
        // The closing "&" makes the whole number match, so NR=1000001 cannot be satisfied by a
        // longer number that begins with the same digits.
        EXPECT_NE(page->m_engine.m_hits[static_cast<size_t>(last)].strField4.find(
                      "NR=" + std::to_string(1000000 + c.rows) + "&"),
                  std::string::npos);
    }
}

// A mutation damages one piece of markup in an otherwise good result page, and the error number
// tells which reading step gave up. Refusals and HTTP statuses are covered by the same table.
// Since the first page fails in each case, no row or hit may remain, and the page must be unlocked
// with Reset available.
TEST_F(EpoSearch, EachFailureShowsItsNumberAndKeepsTheListEmpty) {
    const std::string internal = "Error==>Contact Technical Support With this Error Number : ";
    const std::string notFound = "The Patent Number Requested is Not Found in the Database : ";
    struct Case {
        int code;
        std::function<std::string(std::string)> mutate;
        std::string refusal;
        int total;
        int status;
        std::string text;
    };
    // Builds a mutation that replaces every occurrence of one text. The two strings are captured
    // by value because the mutation runs later, during the search, when the arguments of this call
    // are gone.
    auto replace = [](std::string from, std::string to) {
        return [from, to](std::string html) {
            offices::ReplaceAll(html, from, to);
            return html;
        };
    };
    const Case cases[] = {
        {611, replace("RESULT LIST</strong>", "LIST</strong>"), "", 30, 200, notFound + "611"},
        {611, replace("<b>", "<i>"), "", 30, 200, notFound + "611"},
        {612, replace("</b>", "</i>"), "", 30, 200, internal + "612"},
        {613, nullptr, "", 0, 200, "No patent match. Please Check the Search Fields  : 613"},
        {614, replace("rowcol_result_hi", "rowcol_result"), "", 30, 200, notFound + "614"},
        {615, replace("in my patents list", "in my list"), "", 30, 200, internal + "615"},
        {616, replace("NR=", "XR="), "", 30, 200, notFound + "616"},
        {617, replace("&amp;", "&"), "", 30, 200, internal + "617"},
        {618, replace("class=\"title\" href=", "class=\"title\" data="), "", 30, 200, internal + "618"},
        {619, replace("</a>", "</b>"), "", 30, 200, internal + "619"},
        {620, replace("href=\"", "href='"), "", 30, 200, internal + "620"},
        {621,
         [](std::string html) {
             // A space is put before the ">" of every tag ending in a quote, then taken out again
             // for the result rows. Without the second step the row marker would be missing too,
             // and the search would stop at 614 before it reached the step that reports 621.
             offices::ReplaceAll(html, "\">", "\" >");
             offices::ReplaceAll(html, "rowcol_result_hi\" >", "rowcol_result_hi\">");
             return html;
         },
         "", 30, 200, internal + "621"},
        {6000, nullptr, "robot", 30, 200, "Session requests per minute exceeded. See FAQ's : 6000"},
        {6001, nullptr, "gateway", 30, 200, "A gateway timeout occurred.Retry the request : 6001"},
        {6002, nullptr, "error", 30, 200, "An error has occurred.Retry the request : 6002"},
        {6002, nullptr, "toomany", 30, 200, "Too many  requests per minute exceeded. See FAQ's : 6002"},
        {6006, nullptr, "", 30, 503, "Server Error : 6006"},
        // Refusal pages keep their own numbers when they come with an HTTP error status.
        {6001, nullptr, "gateway", 30, 504, "A gateway timeout occurred.Retry the request : 6001"},
        {6000, nullptr, "robot", 30, 429, "Session requests per minute exceeded. See FAQ's : 6000"},
    };
    for (const auto& c : cases) {
        // Traced by text and not by code, because 611 and 6002, among others, appear in more than
        // one case.
        SCOPED_TRACE(c.text);
        {
            auto lock = sim.Lock();
            // All four settings are written for each case, so a mutation, refusal or status from
            // the case before cannot leak into the next one. A null function turns mutation off.
            sim.config.mutateResults = c.mutate;
            sim.config.refusal = c.refusal;
            sim.config.total = c.total;
            sim.config.searchStatus = c.status;
        }
        page->OnReset();
        SearchFor("widget");
        EXPECT_EQ(page->m_engine.m_nErrorCode, c.code);
        EXPECT_EQ(Status(), c.text);
        EXPECT_EQ(CountRows(view), 0);
        EXPECT_TRUE(page->m_engine.m_hits.empty());
        EXPECT_FALSE(view.IsEnabled(IDC_NEXT));
        EXPECT_TRUE(view.IsEnabled(IDC_RESET));
        EXPECT_FALSE(shell.tabsLocked);
        EXPECT_FALSE(shell.busyFlag);
    }
}

// A page that breaks partway must add nothing: neither its rows nor its hits are kept, and the
// current page number does not advance. Otherwise a row index would no longer point at its own
// hit.
TEST_F(EpoSearch, FailedNextKeepsRowsAndHitsTogether) {
    SearchFor("widget");
    ASSERT_EQ(CountRows(view), 15);
    {
        // Page 2 breaks after five rows.
        auto lock = sim.Lock();
        // Page 2 holds results 16 to 30, so cutting in front of row 21 leaves 16 to 20 readable.
        // HTML without that row passes through unchanged.
        sim.config.mutateResults = [](std::string html) {
            size_t at = html.find("<tr class=\"rowcol_result_hi\"><td>21<");
            return at == std::string::npos ? html : html.substr(0, at);
        };
    }
    page->OnNext();
    EXPECT_EQ(page->m_engine.m_nErrorCode, 614);
    EXPECT_EQ(CountRows(view), 15);
    EXPECT_EQ(page->m_engine.m_hits.size(), 15u);
    EXPECT_EQ(page->m_engine.m_nCurrentPage, 1);
    EXPECT_TRUE(view.IsEnabled(IDC_NEXT)) << "the failed page can be asked for again";
    {
        auto lock = sim.Lock();
        sim.config.mutateResults = nullptr;
    }
    // Asks for page 2 again, now whole. Exactly 30 rows shows that the five read in the failed
    // attempt were not kept and then listed twice.
    page->OnNext();
    ASSERT_EQ(CountRows(view), 30);
    ASSERT_EQ(page->m_engine.m_hits.size(), 30u);
    // Row index 19 is result 20, one of the five rows read before the break, so a leftover or
    // shifted hit would show up here and in the download below.
    EXPECT_EQ(Cell(IDC_RESULTS, 19, 1), "1000020");

    // The chosen row is the patent fetched.
    SelectResult(19);
    page->OnDownload();
    const auto details = Requests("/publicationDetails/biblio");
    ASSERT_FALSE(details.empty());
    EXPECT_EQ(details.front().params.find("NR")->second, "1000020");
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 0, 1), "1000020");
}

// The number for a refusal depends on the collection searched. "robot" gives 6000 for a worldwide
// search but 6003 for database 1, while "toomany" is 6002 for database 2 as well.
TEST_F(EpoSearch, RefusalNumbersOfTheEpAndWipoCollections) {
    struct Case {
        int database;
        const char* refusal;
        int code;
    } cases[] = {{1, "robot", 6003}, {2, "gateway", 6004}, {1, "error", 6005}, {2, "toomany", 6002}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        {
            auto lock = sim.Lock();
            sim.config.refusal = c.refusal;
        }
        page->ApplyStartMode(0, c.database);
        page->OnReset();
        SearchFor("widget");
        EXPECT_EQ(page->m_engine.m_nErrorCode, c.code);
        EXPECT_TRUE(page->m_engine.m_bServerMessage);
        const auto requests = Requests("/searchResults");
        ASSERT_FALSE(requests.empty());
        // The request log grows over the cases, so the latest search is its last entry. Here DB
        // carries the server's host and port, where a worldwide search sends "EPODOC".
        EXPECT_EQ(requests.back().params.find("DB")->second, "127.0.0.1:" + std::to_string(port));
    }
}

// The terms contain characters that mean something in a URL. Unescaped, "a&TI=b" would add a
// second TI, "#" would cut the query off at "x", and "1+1" could be read back as "1 1".
TEST_F(EpoSearch, TermsReachTheServerAsTyped) {
    Type(IDC_TITLE, "solar cell");
    Type(IDC_APPLICANT, "  a&TI=b ");
    Type(IDC_IPC, "x#y");
    Type(IDC_PUBLICATION_DATE, "1+1");
    page->OnSearch();
    const auto requests = Requests("/searchResults");
    ASSERT_EQ(requests.size(), 1u);
    const auto& params = requests[0].params;
    EXPECT_EQ(params.count("TI"), 1u);
    EXPECT_EQ(params.find("TI")->second, "solar cell");
    EXPECT_EQ(params.find("PA")->second, "a&TI=b") << "trimmed, then sent whole";
    EXPECT_EQ(params.find("IC")->second, "x#y");
    EXPECT_EQ(params.find("PD")->second, "1+1");
    EXPECT_EQ(params.find("DB")->second, "EPODOC");
    // Pages are counted from 0 in the query, although the engine calls the first one page 1. A
    // field left empty, such as the abstract, is not sent at all.
    EXPECT_EQ(params.find("page")->second, "0");
    EXPECT_EQ(params.count("AB"), 0u);
}

// Blanks alone count as no term, so the page answers with a message and sends no request.
TEST_F(EpoSearch, EmptyTermsResetWithoutAsking) {
    Type(IDC_TITLE, "   ");
    page->OnSearch();
    EXPECT_EQ(Status(), "Insufficient Search conditions. Please enter the Search Terms");
    EXPECT_TRUE(Requests("/searchResults").empty());
}

TEST_F(EpoSearch, TabsStayLockedAndBusyForTheWholeSearch) {
    {
        auto lock = sim.Lock();
        sim.config.total = 30;
    }
    int pumps = 0;
    bool alwaysLocked = true;
    // The flag can only go from true to false, so one unlocked moment at any pump fails the test.
    // The pump count is checked too, since without a single pump the flag would prove nothing.
    shell.onPump = [&] {
        ++pumps;
        alwaysLocked = alwaysLocked && shell.tabsLocked && shell.busyFlag && shell.searchAnimation &&
                       !view.IsEnabled(IDC_SEARCH) && view.IsEnabled(IDC_STOP_SEARCH) &&
                       !view.IsEnabled(IDC_PREFERENCES) && !view.IsEnabled(IDC_RESET);
    };
    SearchFor("widget");
    page->OnNext();
    EXPECT_GT(pumps, 0);
    EXPECT_TRUE(alwaysLocked);
    // One lock and one unlock for the search, and the same again for Next.
    EXPECT_EQ(shell.lockCalls, 2);
    EXPECT_EQ(shell.unlockCalls, 2);
    EXPECT_FALSE(shell.tabsLocked);
    EXPECT_FALSE(shell.busyFlag);
    EXPECT_FALSE(shell.searchAnimation);
    EXPECT_TRUE(view.IsEnabled(IDC_PREFERENCES));
}

TEST_F(EpoSearch, StopDuringFetchAbortsAndLeavesThePageUsable) {
    {
        auto lock = sim.Lock();
        sim.config.stallSearch = true;
        // Far longer than Stop could honestly take: the answer is still held when the search
        // ends, unless the search waited for it.
        sim.config.stallLimit = std::chrono::seconds(30);
    }
    bool stopped = false;
    bool lockedAfterStop = true;
    shell.onPump = [&] {
        // A held count of 1 means the request has reached the server and is waiting there, so Stop
        // lands in the middle of the fetch. It is called from inside SearchFor, which has not
        // returned yet.
        if (!stopped && sim.HeldCount() == 1) {
            page->OnStopSearch();
            stopped = true;
        } else if (stopped) {
            // Still inside the engine's wait: the page stays locked until it returns.
            lockedAfterStop = lockedAfterStop && shell.tabsLocked && shell.busyFlag;
        }
    };
    SearchFor("widget");
    ASSERT_TRUE(stopped);
    // The answer is still held after SearchFor has returned, which proves that Stop ended the wait
    // and not the arrival of the page.
    EXPECT_EQ(sim.HeldCount(), 1) << "the search waited for the held result page instead of ending at Stop";
    EXPECT_TRUE(lockedAfterStop);
    EXPECT_EQ(Status(), "Search Aborted by User : 600");
    EXPECT_EQ(shell.unlockCalls, 1);
    EXPECT_FALSE(shell.tabsLocked);
    EXPECT_FALSE(shell.busyFlag);
    EXPECT_FALSE(view.IsEnabled(IDC_SEARCH));
    EXPECT_FALSE(view.IsEnabled(IDC_NEXT));
    EXPECT_FALSE(view.IsEnabled(IDC_STOP_SEARCH));
    EXPECT_TRUE(view.IsEnabled(IDC_RESET));

    shell.onPump = nullptr;
    // The held answer is let go and stalling switched off before searching again; otherwise the
    // new search would be held as well.
    sim.ReleaseStalls();
    {
        auto lock = sim.Lock();
        sim.config.stallSearch = false;
    }
    page->OnReset();
    SearchFor("widget");
    EXPECT_EQ(CountRows(view), 15);
    EXPECT_EQ(Status(), "Idle");
}

// A refusal met on Next keeps the rows already listed but stops downloads from them. Reset
// followed by a successful search lifts the block.
TEST_F(EpoSearch, RefusalPageBlocksDownloadUntilTheNextSearch) {
    SearchFor("widget");
    {
        auto lock = sim.Lock();
        sim.config.refusal = "robot";
    }
    page->OnNext();
    EXPECT_EQ(Status(), "Session requests per minute exceeded. See FAQ's : 6000");
    EXPECT_EQ(CountRows(view), 15) << "rows read before stay";
    // A row is selected so that the download is turned down because of the refusal and not for
    // want of a selection.
    SelectResult(0);
    page->OnDownload();
    EXPECT_EQ(Status(), "Session requests per minute exceeded. Close Brevant and See FAQ's");
    EXPECT_FALSE(view.IsEnabled(IDC_DOWNLOAD));
    EXPECT_EQ(view.RowCount(IDC_DOWNLOADS), 0);
    EXPECT_TRUE(Requests("/publicationDetails/biblio").empty());

    {
        auto lock = sim.Lock();
        sim.config.refusal.clear();
    }
    page->OnReset();
    SearchFor("widget");
    SelectResult(0);
    page->OnDownload();
    EXPECT_EQ(view.RowCount(IDC_DOWNLOADS), 1);
    EXPECT_FALSE(Requests("/publicationDetails/biblio").empty());
}

TEST_F(EpoSearch, StoppedSearchDoesNotColourALaterDownload) {
    SearchFor("widget");
    {
        auto lock = sim.Lock();
        sim.config.stallSearch = true;
        sim.config.defaultDocument.detailStatus = 500;
    }
    bool stopped = false;
    shell.onPump = [&] {
        // The first search made one request, so a second one in the log means that Next is now in
        // flight.
        if (!stopped && Requests("/searchResults").size() == 2) {
            page->OnStopSearch();
            stopped = true;
        }
    };
    page->OnNext();
    ASSERT_EQ(Status(), "Search Aborted by User : 600");
    shell.onPump = nullptr;
    SelectResult(0);
    // Drops the abort text written by the stopped search, leaving only what the download writes.
    // The history is searched because a later text may replace the error in the pane.
    shell.paneHistory[1].clear();
    page->OnDownload();
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 0, 3), "Download error!!!");
    for (const auto& text : shell.paneHistory[1])
        EXPECT_EQ(text.find("Search Aborted"), std::string::npos) << text;
    EXPECT_NE(std::find(shell.paneHistory[1].begin(), shell.paneHistory[1].end(), "Server Error : 6006"),
              shell.paneHistory[1].end());
}

TEST_F(EpoSearch, RealHostNamesReachTheSimulatorThroughTheHostMap) {
    // The demo's set-up: the host settings keep their defaults, the host map sends them here.
    shell.preferences.clear();
    http::SetHostMap({http::HostMapping{officesim::kWorldwideHost, 0, "127.0.0.1", port}});
    page->OnReset();
    SearchFor("widget");
    // The map is emptied straight after the search, so that it does not redirect requests made by
    // later tests.
    http::SetHostMap({});
    EXPECT_EQ(CountRows(view), 15);
    EXPECT_EQ(
        page->m_engine.m_strSearchUrl.rfind(std::string("http://") + officesim::kWorldwideHost + "/", 0), 0u);
}

// The EP and WIPO collections: the query leaves out the abstract and EC fields even when they
// still hold text, the title is read after "FT=D" (not from the family link that comes first)
// with "&amp;" made "&", and the last page of a list longer than the cap keeps the server's total.
TEST_F(EpoSearch, EpAndWipoListsReadTheirOwnTitlesAndPageToTheCap) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    for (int database : {1, 2}) {
        SCOPED_TRACE(database);
        {
            auto lock = sim.Lock();
            sim.config.total = 40;
            // Clearing the log lets each collection expect exactly one search request.
            sim.requests.clear();
        }
        page->ApplyStartMode(0, database);
        page->OnReset();
        Type(IDC_ABSTRACT, "left from worldwide");
        Type(IDC_EC, "H01L");
        Type(IDC_APPLICANT, "acme");
        SearchFor("widget");
        const auto requests = Requests("/searchResults");
        ASSERT_EQ(requests.size(), 1u);
        const auto& params = requests[0].params;
        EXPECT_EQ(params.count("AB"), 0u);
        EXPECT_EQ(params.count("EC"), 0u);
        EXPECT_EQ(params.find("TI")->second, "widget");
        EXPECT_EQ(params.find("PA")->second, "acme");
        EXPECT_EQ(params.find("DB")->second, host);

        ASSERT_EQ(CountRows(view), 15);
        EXPECT_EQ(Cell(IDC_RESULTS, 2, 1), "1000003");
        EXPECT_EQ(Cell(IDC_RESULTS, 2, 2), "widget & gadget number 3 (improved)");
        EXPECT_EQ(page->m_engine.m_hits[2].strField4,
                  "/publicationDetails/biblio?CC=EP&NR=1000003&date=20000101&DB=" + host +
                      "&locale=en_EP&KC=A1");
    }

    // A list above the cap whose 33rd page is the server's last (no ">next" on it).
    struct Case {
        int database;
        int total;         // the engine's total at the end
        const char* title; // pane 0 at the end
    } cases[] = {
        {0, 495, "Search Complete. Displaying all 495 results."},
        {1, 1234, "Search Complete. Displaying all 500 results( Maximum allowed)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.database);
        {
            auto lock = sim.Lock();
            sim.config.total = 1234;
            sim.config.mutateResults = [](std::string html) {
                if (html.find("<td>481</td>") != std::string::npos)
                    offices::ReplaceAll(html, ">next", ">more");
                return html;
            };
        }
        page->ApplyStartMode(0, c.database);
        page->OnReset();
        SearchFor("widget");
        int pages = 1;
        while (view.IsEnabled(IDC_NEXT) && pages < 40) {
            page->OnNext();
            ++pages;
        }
        EXPECT_EQ(pages, 33);
        EXPECT_EQ(CountRows(view), 495);
        EXPECT_EQ(page->m_engine.m_nLastResult, 495);
        EXPECT_EQ(page->m_engine.m_nTotalResults, c.total);
        EXPECT_EQ(Title(), c.title);
        EXPECT_EQ(Cell(IDC_RESULTS, 494, 1), "1000495");
    }
}

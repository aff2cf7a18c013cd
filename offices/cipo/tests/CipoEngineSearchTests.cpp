/*
 * Runs the engine's searches against the simulated result pages and checks both ends: the query
 * and paging parameters the server received, and the hits, totals and error codes the engine kept.
 * A test sets the simulator's total or a fault under its lock, fills the host's terms, and then
 * searches. SearchAllPages starts afresh and walks through the pages, while the tests about a
 * single page or a retry call Search themselves to keep the engine's state between calls.
 * Simulated patents are numbered from 2000001 in result order, so a hit's number also proves its
 * position.
 */
#include "CipoEngineFixture.h"

#include "testing/RefusingPort.h"

using CipoSearch = CipoEngineFixture;

// The values hold characters that have a meaning in a web address, such as &, #, +, = and %20, so
// a missing or doubled escape shows up as a changed query. The PCT case ends in a blank that the
// query must not contain. Country 186 must arrive as GB.
TEST_F(CipoSearch, QueriesArriveExactlyAsBuilt) {
    struct Case {
        const char* name;
        cipo::SearchTerms terms;
        const char* query;
    } cases[] = {
        {"any text", {.anyText = "virtual memory"}, "(virtual memory)"},
        {"any text and title",
         {.anyText = "a&b", .title = "c#d"},
         "(a&b)  <AND>  (  ( (c#d) )  <IN> TITLE )"},
        {"abstract", {.abstract = "x+y=z"}, "(((x+y=z))  <IN> ABSTRACT)"},
        {"inventor", {.inventor = "John Smith"}, "(((John Smith))  <IN> INVENTOR)"},
        {"intl pub number", {.intlPubNumber = "WO1992/007846"}, "(((WO1992/007846))  <IN> INTNUM)"},
        {"claims", {.claims = "latch"}, "(((latch))  <IN> CLAIMS)"},
        {"applicant", {.applicant = "Acme %20"}, "(((Acme %20))  <IN> APPLICANT)"},
        {"owner", {.owner = "GTE Automatic Inc"}, "(((GTE Automatic Inc))  <IN> OWNER)"},
        {"pct number", {.pctNumber = "JP1991/001459 "}, "(((JP1991/001459))  <IN> PCTNUM)"},
        {"ipc with cpc as OR",
         {.ipcClass = "H03K 5/00", .cpcClass = "352/82"},
         "(((H03K 5/00))  <IN> IPC)  <OR>  (((352/82))  <IN> CPC)"},
        {"cpc alone", {.cpcClass = "352/82"}, "(((352/82))  <IN> CPC)"},
        {"country alone", {.inventorCountry = 186}, "(  ( (GB) )  <IN> INVTCOUNTRY )"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto lock = sim.Lock();
            // Drops the requests of the case before, so that the count of one below covers this
            // case alone.
            sim.requests.clear();
        }
        host.SetTerms(c.terms);
        SearchAllPages();
        const auto requests = Requests("/opic-cipo/cpd/eng/search/results.html");
        // Stops the test here if the count is wrong, since the lines below index the first
        // request.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].query, c.query);
        const auto& params = requests[0].params;
        EXPECT_EQ(params.count("query"), 1u);
        EXPECT_EQ(params.find("start")->second, "1");
        EXPECT_EQ(params.find("num")->second, "500");
        EXPECT_EQ(params.find("type")->second, "advanced_search");
    }
}

// A page holds 500 hits, so 750 needs starts 1 and 501. Hits stop at 1000 while the total is kept
// as reported: 4321 still gives two requests and 1000 hits. The text "4,321" checks that the comma
// does not cut the number short.
TEST_F(CipoSearch, TotalsGivePagesAndHits) {
    struct Case {
        int total;
        const char* totalText;
        size_t hits;
        std::vector<std::string> starts;
    } cases[] = {
        {500, "", 500, {"1"}},
        {750, "", 750, {"1", "501"}},
        {1000, "", 1000, {"1", "501"}},
        {4321, "4,321", 1000, {"1", "501"}},
    };
    host.SetTerms({.anyText = "memory"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        {
            auto lock = sim.Lock();
            sim.config.total = c.total;
            sim.config.totalText = c.totalText;
            sim.requests.clear();
        }
        SearchAllPages();
        EXPECT_EQ(engine.m_nErrorCode, 0);
        EXPECT_EQ(engine.m_nTotalResults, c.total);
        ASSERT_EQ(engine.m_vecHits.size(), c.hits);
        EXPECT_EQ(engine.m_nLastResult, static_cast<int>(c.hits));
        EXPECT_TRUE(engine.m_bLastPage);
        // The last hit shows that the pages were appended in order: 750 hits must end with
        // 2000750.
        EXPECT_EQ(engine.m_vecHits.back().number, std::to_string(2000000 + c.hits));
        std::vector<std::string> starts;
        for (const auto& r : Requests("/opic-cipo/cpd/eng/search/"))
            starts.push_back(r.params.find("start")->second);
        EXPECT_EQ(starts, c.starts);
    }
}

// Markers from 800 to 808 each take one expected piece out of the page, and the engine must answer
// with the code of the piece it missed. Marker 0 leaves the page whole, so those cases fail
// through the total, the error report or the HTTP status instead.
TEST_F(CipoSearch, EachFailureShowsItsNumberAndText) {
    const std::string internal = "Error==>Contact Technical Support With this Error Number : ";
    struct Case {
        const char* name;
        int marker;
        int total;
        bool report;
        int status;
        int code;
        std::string text;
    } cases[] = {
        {"no query marker", 800, 30, false, 200, 800,
         "No patent match. Please Check the Search Fields : 800 "},
        {"no count end", 801, 30, false, 200, 801, internal + "801"},
        {"total 0", 0, 0, false, 200, 802, "The Patent Number Requested is Not Found in the Database : 802 "},
        {"no cell marker", 803, 30, false, 200, 803, internal + "803"},
        {"no table end", 804, 30, false, 200, 804, internal + "804"},
        {"no patent link", 805, 30, false, 200, 805, internal + "805"},
        {"no summary link", 806, 30, false, 200, 806, internal + "806"},
        {"no title cell", 807, 30, false, 200, 807, internal + "807"},
        {"no title end", 808, 30, false, 200, 808, internal + "808"},
        {"server report", 0, 30, true, 200, 813,
         "An error occurred while establishing a connection to the server....  :  813"},
        {"HTTP error", 0, 30, false, 500, 811, "Server Error : 811"},
    };
    host.SetTerms({.anyText = "memory"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto lock = sim.Lock();
            // All four settings are written for every case, so no fault carries over into the next
            // one.
            sim.config.missingMarker = c.marker;
            sim.config.total = c.total;
            sim.config.reportError = c.report;
            sim.config.searchStatus = c.status;
        }
        host.statusMessages.clear();
        SearchAllPages();
        EXPECT_EQ(engine.m_nErrorCode, c.code);
        EXPECT_TRUE(engine.m_vecHits.empty());
        // The page shows the text after a failed search (the engine itself shows it at once for
        // a page it could read).
        EXPECT_EQ(engine.ResultStatusText(engine.m_nErrorCode, false), c.text);
    }
}

// A refused connection gives the same code 811 as the HTTP 500 answer, so callers need not tell
// the two apart.
TEST_F(CipoSearch, UnreachableHostIsAServerError) {
    testsupport::RefusingPort refusing;
    engine.m_strHost = "127.0.0.1:" + std::to_string(refusing.Port());
    host.SetTerms({.anyText = "memory"});
    EXPECT_FALSE(engine.Search(host));
    EXPECT_EQ(engine.m_nErrorCode, 811);
    EXPECT_EQ(engine.ResultStatusText(811, false), "Server Error : 811");
}

// Hits from a page count only once the whole page has been read, otherwise a retry would list the
// first rows twice. Search is called directly because SearchAllPages would empty the hits and
// start again from page 1.
TEST_F(CipoSearch, FailedNextKeepsOnlyWholePages) {
    {
        auto lock = sim.Lock();
        sim.config.total = 750;
    }
    host.SetTerms({.anyText = "memory"});
    engine.m_nCurrentPage = 1;
    ASSERT_TRUE(engine.Search(host));
    ASSERT_EQ(engine.m_vecHits.size(), 500u);
    {
        // The second page breaks after some rows were read.
        auto lock = sim.Lock();
        sim.config.missingMarker = 808;
    }
    // Stays at 2 for the retry below, as the test does not set it again.
    engine.m_nCurrentPage = 2;
    EXPECT_FALSE(engine.Search(host));
    EXPECT_EQ(engine.m_nErrorCode, 808);
    EXPECT_EQ(engine.m_vecHits.size(), 500u);
    EXPECT_EQ(engine.m_nLastResult, 500);
    {
        auto lock = sim.Lock();
        sim.config.missingMarker = 0;
    }
    // Trying again continues at 501.
    ASSERT_TRUE(engine.Search(host));
    EXPECT_EQ(engine.m_vecHits.size(), 750u);
    // Index 500 is the 501st hit, so nothing from the broken attempt was left in front of it.
    EXPECT_EQ(engine.m_vecHits[500].number, "2000501");
}

// The next start follows from the hits held, not from the page number. The first page brings 490
// hits instead of 500, so the second request starts at 491 rather than 501. It adds 250 more,
// which makes 740.
TEST_F(CipoSearch, ShortPageListsTheHitsReadAndNextContinuesAfterThem) {
    {
        auto lock = sim.Lock();
        sim.config.total = 750;
        sim.config.shortBy = 10;
    }
    host.SetTerms({.anyText = "memory"});
    SearchAllPages();
    EXPECT_EQ(engine.m_nErrorCode, 0);
    ASSERT_EQ(engine.m_vecHits.size(), 740u);
    // Consecutive numbers prove that no hit is lost or repeated where the two pages meet.
    for (size_t i = 0; i < engine.m_vecHits.size(); ++i)
        ASSERT_EQ(engine.m_vecHits[i].number, std::to_string(2000001 + i)) << i;
    const auto requests = Requests("/opic-cipo/cpd/eng/search/");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].params.find("start")->second, "491");
}

/*
 * Checks the search side of the engine: the query it sends, how it gathers pages of hits in
 * m_vecHits, and what a refused, damaged or stopped answer leaves behind. SearchFor begins a new
 * list at page 1. To go on, a test sets m_nCurrentPage and calls Search itself, which adds the
 * next page to the same list, so a test of page 2 needs a good page 1 first. Simulator settings
 * stay in force until Configure changes them again.
 */
#include "EngineFixture.h"

#include "testing/ChildPeakMemory.h"

#include <cstdint>

using officesim::UsptoConfig;
using officesim::UsptoPages;

namespace {

// Gives the query of the latest request, or an empty text when there was none.
std::string RawQuery(const std::vector<officesim::UsptoRequest>& requests) {
    return requests.empty() ? "" : requests.back().query;
}

} // namespace

// The same form value can send different things: the fourth value 1 gives FIELD1=TTL when the last
// value is 0, but FIELD1=WKU when it is 2. The fourth value 4 turns the search into a number
// search with a query of another shape.
TEST_F(UsptoEngineTest, QueriesReachTheServerAsTyped) {
    struct Case {
        const char* name;
        uspto::SearchForm form;
        int database;
        std::vector<std::string> items;
    } cases[] = {
        {"golf ball in Title",
         {"golf ball", "", 0, 1, 0, 0},
         0,
         {"TERM1=golf+ball", "FIELD1=TTL", "d=ptxt", "l=50"}},
        {"number form",
         {"5146634", "", 0, 4, 0, 0},
         0,
         {"s1=5146634.WKU.", "OS=PN/5146634", "RS=PN/5146634", "f=G"}},
        {"1790 to 1975 with WKU", {"5146634", "", 0, 1, 0, 2}, 0, {"FIELD1=WKU", "d=o179", "f=S"}},
        {"ANDNOT sends NOT", {"golf", "club", 2, 0, 0, 0}, 0, {"co1=NOT"}},
        {"blank, & and # arrive intact", {"a&b #c", "", 0, 0, 0, 0}, 0, {"TERM1=a%26b+%23c"}},
        {"applications", {"golf ball", "", 0, 1, 0, 0}, 1, {"TERM1=golf+ball", "FIELD1=TTL", "d=PG01"}},
    };
    for (const auto& c : cases) {
        // The result is not looked at, because these cases are about the request that was sent.
        SearchFor(c.form, c.database);
        const auto requests = Requests("/netacgi/nph-Parser");
        ASSERT_FALSE(requests.empty()) << c.name;
        EXPECT_EQ(requests.back().host,
                  c.database ? officesim::kUsptoApplicationHost : officesim::kUsptoGrantHost)
            << c.name;
        // An & on both sides of the query and of the item makes it match a whole parameter: "l=50"
        // would not be found in "l=500", nor "d=ptxt" in the tail of a longer name.
        for (const auto& item : c.items)
            EXPECT_NE(("&" + RawQuery(requests) + "&").find("&" + item + "&"), std::string::npos)
                << c.name << ": " << item << " in " << RawQuery(requests);
    }
}

TEST_F(UsptoEngineTest, TotalsPageByTheServersNextLinks) {
    // The totals lie at the page limits: a single hit, one full page, one hit more, and two longer
    // lists. 137 gives pages of 50, 50 and 37 hits, and 2345 gives 47 pages, the last with 45.
    for (int total : {1, 50, 51, 137, 2345}) {
        Configure([&](UsptoConfig& c) { c.total = total; });
        ASSERT_TRUE(SearchFor({"golf", "", 0, 0, 0, 0})) << total;
        int page = 1;
        while (true) {
            const int expectedLast = std::min(total, page * 50);
            EXPECT_EQ(engine.m_nFirstResult, (page - 1) * 50 + 1) << total;
            EXPECT_EQ(engine.m_nLastResult, expectedLast) << total;
            // The list holds the hits of the pages read so far, not just the current one: 100
            // after page 2 of 137. Fatal, since back() needs a filled list.
            ASSERT_EQ(engine.m_vecHits.size(), static_cast<size_t>(expectedLast)) << total;
            EXPECT_EQ(engine.m_vecHits.back().first, UsptoPages::GrantNumber(expectedLast)) << total;
            // Next 50 is offered exactly while a further page exists.
            EXPECT_EQ(engine.m_strNextLink.empty(), expectedLast == total) << total << " page " << page;
            EXPECT_EQ(engine.m_bLastPage, expectedLast == total ? 1 : 0);
            if (engine.m_strNextLink.empty())
                break;
            ++page;
            // Search does not move on by itself; the caller sets the page before asking for it.
            engine.m_nCurrentPage = page;
            ASSERT_TRUE(engine.Search(host)) << total << " page " << page << " " << engine.m_nErrorCode;
        }
        // Rounds up to whole pages: 50 gives 99 / 50 = 1, and 51 gives 100 / 50 = 2.
        EXPECT_EQ(page, (total + 49) / 50) << total;
    }
    Configure([](UsptoConfig& c) { c.total = 0; });
    // A total of 0 is a failed search with its own number, not a success with an empty list.
    EXPECT_FALSE(SearchFor({"golf", "", 0, 0, 0, 0}));
    EXPECT_EQ(engine.m_nErrorCode, 549);
    EXPECT_EQ(Pane1(), "No patent match. Please Check the Search Fields : 549");
}

TEST_F(UsptoEngineTest, AnswersForOneDocumentGiveOneRow) {
    struct Case {
        const char* answer;
        const char* number;
        std::string title;
    } cases[] = {
        {"single", "5146634", "Golf ball marking guide"},
        {"onehit", "5146634", "Golf ball marking guide"},
        {"nofulltext", "4123456", uspto::kNoFullTextTitle},
    };
    for (const auto& c : cases) {
        Configure([&](UsptoConfig& config) { config.answer = c.answer; });
        ASSERT_TRUE(SearchFor({"golf", "", 0, 0, 0, 0})) << c.answer << " " << engine.m_nErrorCode;
        // Each search from page 1 starts the list afresh, so the row of the case before must be
        // gone.
        ASSERT_EQ(engine.m_vecHits.size(), 1u) << c.answer;
        EXPECT_EQ(engine.m_vecHits[0].first, c.number) << c.answer;
        EXPECT_EQ(engine.m_vecHits[0].second, c.title) << c.answer;
        // A single document counts as a complete result list, with a total of 1 and no next page
        // to offer.
        EXPECT_EQ(engine.m_nTotalResults, 1);
        EXPECT_TRUE(engine.m_strNextLink.empty());
    }
}

TEST_F(UsptoEngineTest, RefusalsShowTheServersMessage) {
    struct Case {
        const char* answer;
        int status;
        const char* message;
    } cases[] = {
        {"diagnostic", 200, "A diagnostic message was mailed to the appropriate personel"},
        {"maxusers", 503, "Maximum number of users has been reachedSorry"},
        {"sorry", 200, "Maximum number of users has been reachedSorry"},
        {"singlenomatch", 200, "No patents have matched your query"},
    };
    for (const auto& c : cases) {
        Configure([&](UsptoConfig& config) {
            // Answer and status are set together, so the 503 of one case does not stay for the
            // next.
            config.answer = c.answer;
            config.searchStatus = c.status;
        });
        EXPECT_FALSE(SearchFor({"golf", "", 0, 0, 0, 0})) << c.answer;
        EXPECT_TRUE(engine.m_bServerMessage) << c.answer;
        // A refusal is told by the flag and not by a number: with code 0 the status text is the
        // server's own sentence. This holds for the 503 answer too, where a plain status 500 gives
        // 548 in the test below.
        EXPECT_EQ(engine.m_nErrorCode, 0) << c.answer;
        EXPECT_EQ(engine.ResultStatusText(0, false), c.message) << c.answer;
        EXPECT_TRUE(engine.m_vecHits.empty());
    }
}

TEST_F(UsptoEngineTest, FailedPagesKeepTheHitsReadBefore) {
    ASSERT_TRUE(SearchFor({"golf", "", 0, 0, 0, 0}));
    ASSERT_EQ(engine.m_vecHits.size(), 50u);
    struct Case {
        const char* name;
        std::function<void(UsptoConfig&)> change;
        int code;
        const char* text;
    } cases[] = {
        {"no table end",
         [](UsptoConfig& c) {
             // The tag is 8 characters long, so nothing else of the page is lost.
             c.mutateResults = [](std::string h) { return h.replace(h.find("</TABLE>"), 8, ""); };
         },
         508, "Error==>Contact Technical Support With this Error Number : 508"},
        {"no hit total",
         [](UsptoConfig& c) {
             // These 16 characters close the hit line, so the total loses the mark that ends it.
             c.mutateResults = [](std::string h) { return h.replace(h.find("</strong></I><p>"), 16, ""); };
         },
         0, "Idle"},
        {"HTTP error", [](UsptoConfig& c) { c.searchStatus = 500; }, 548, "Server Cannot be Reached : 548"},
    };
    for (const auto& c : cases) {
        // Starting from a fresh configuration takes away the change of the case before.
        Configure([&](UsptoConfig& config) {
            config = UsptoConfig{};
            c.change(config);
        });
        // A failed page leaves the list at 50 hits, so each case can ask for page 2 again from the
        // same state.
        engine.m_nCurrentPage = 2;
        EXPECT_FALSE(engine.Search(host)) << c.name;
        EXPECT_EQ(engine.m_nErrorCode, c.code) << c.name;
        EXPECT_EQ(engine.ResultStatusText(engine.m_nErrorCode, false), c.text) << c.name;
        EXPECT_EQ(engine.m_vecHits.size(), 50u) << c.name;
        EXPECT_EQ(engine.m_vecHits.back().first, UsptoPages::GrantNumber(50)) << c.name;
    }
}

TEST_F(UsptoEngineTest, StopSearchEndsTheWait) {
    Configure([](UsptoConfig& c) { c.stallSearch = true; });
    // The stop waits until the request has reached the server, so it falls in the middle of the
    // wait. Setting searchAborted also keeps later pumps from aborting a second time.
    host.onPump = [&] {
        if (!Requests("/netacgi/nph-Parser").empty() && !host.searchAborted) {
            host.searchAborted = true;
            host.downloader.Abort();
        }
    };
    EXPECT_FALSE(SearchFor({"golf", "", 0, 0, 0, 0}));
    // The second argument says that the user stopped the search. With it code 548 reads as an
    // abort; without it the same code reads "Server Cannot be Reached".
    EXPECT_EQ(engine.ResultStatusText(engine.m_nErrorCode, true), "Search Aborted by User : 548");
    EXPECT_TRUE(engine.m_vecHits.empty());
}

TEST_F(UsptoEngineTest, NextLinkOffTheHostKeepsThePageAndEndsThePaging) {
    // Text beginning with @ after a host name makes that name the user part of the address, so a
    // link joined that way would lead to other.example.
    Configure([](UsptoConfig& c) { c.nextListPrefix = "@other.example"; });
    ASSERT_TRUE(SearchFor({"golf", "", 0, 0, 0, 0}));
    ASSERT_FALSE(engine.m_strNextLink.empty()) << "the first page reads its first search link";
    engine.m_nCurrentPage = 2;
    ASSERT_TRUE(engine.Search(host)) << engine.m_nErrorCode;
    // Dropping the link is not an error: the page it came on is good and its hits are kept.
    EXPECT_EQ(engine.m_nErrorCode, 0);
    EXPECT_FALSE(engine.m_bError);
    ASSERT_EQ(engine.m_vecHits.size(), 100u);
    EXPECT_EQ(engine.m_vecHits[50].first, UsptoPages::GrantNumber(51));
    EXPECT_EQ(engine.m_vecHits.back().first, UsptoPages::GrantNumber(100));
    EXPECT_EQ(engine.m_nLastResult, 100);
    // The list is not at its end, so this stays off although no next page is offered.
    EXPECT_FALSE(engine.m_bLastPage);
    EXPECT_TRUE(engine.m_strNextLink.empty());
    // Both requests went to the search host; the foreign link was never followed.
    const auto requests = Requests("/netacgi/nph-Parser");
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests)
        EXPECT_EQ(r.host, officesim::kUsptoGrantHost);
}

namespace {

// Result pages whose hit line reads "Hits <first> through <last> out of <total>" instead of the
// simulator's own numbers; the rows stay as the simulator made them.
std::function<std::string(std::string)> HitLine(long long first, long long last, long long total) {
    // Captured by value, because the function is kept in the configuration and runs after HitLine
    // has returned.
    return [=](std::string html) {
        const std::string open = "<BR><I>Hits <strong>", close = "</strong></I><p>";
        const size_t at = html.find(open);
        const size_t end = html.find(close, at);
        // Replaces the line from its opening through its closing mark. The closing mark is looked
        // for from the opening on, so an earlier one on the page is not taken.
        return html.replace(at, end + close.size() - at,
                            open + std::to_string(first) + "</strong> through <strong>" +
                                std::to_string(last) + "</strong> out of <strong>" + std::to_string(total) +
                                close);
    };
}

} // namespace

// The hit line places the page's hits in the list: a line that does not continue the list, spans
// more than the 50 rows a page holds or claims more hits than its page has rows, fails the search
// with the hit line's own numbers and leaves the list as it was.
TEST_F(UsptoEngineTest, HitLinesThatDoNotContinueTheListFailTheSearch) {
    // Code 518 is for a first number that is not the next place in the list, which is 1 on page 1
    // and 51 on page 2. Code 520 is for a range that is too long: 1 through 51 makes 51 hits, one
    // more than a page holds, and 51 through 100 makes 50 where a total of 87 leaves 37 rows for
    // page 2.
    struct Case {
        const char* name;
        int page; // 2: after a good first page of 50 hits
        long long first, last, total;
        int code;
        int hits = 137; // the simulator's own total: page 1 and 2 have 50 rows each at 100 or more
    } cases[] = {
        {"first page jumps to 5,000,000", 1, 5'000'000, 5'000'000, 5'000'000, 518},
        {"first page jumps to 2,000,000,000", 1, 2'000'000'000, 2'000'000'000, 2'000'000'000, 518},
        {"first page spans 5,000,000", 1, 1, 5'000'000, 5'000'000, 520},
        {"first page spans 2,000,000,000", 1, 1, 2'000'000'000, 2'000'000'000, 520},
        {"first page spans 51", 1, 1, 51, 137, 520},
        {"second page repeats the first", 2, 1, 50, 137, 518},
        {"second page skips a page", 2, 101, 137, 137, 518},
        {"second page jumps to 2,000,000,000", 2, 2'000'000'000, 2'000'000'000, 2'000'000'000, 518},
        {"first page claims 50 hits over 3 rows", 1, 1, 50, 50, 520, 3},
        {"first page claims 50 hits over 49 rows", 1, 1, 50, 50, 520, 49},
        {"second page claims 50 hits over 37 rows", 2, 51, 100, 100, 520, 87},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Configure([&](UsptoConfig& config) {
            config = UsptoConfig{};
            config.total = c.hits;
        });
        // The unchanged answer has to work first. It shows that the altered hit line alone causes
        // the failure, and for page 2 it supplies the first 50 hits.
        ASSERT_TRUE(SearchFor({"golf", "", 0, 0, 0, 0}));
        Configure([&](UsptoConfig& config) { config.mutateResults = HitLine(c.first, c.last, c.total); });
        if (c.page == 1) {
            EXPECT_FALSE(SearchFor({"golf", "", 0, 0, 0, 0}));
        } else {
            engine.m_nCurrentPage = 2;
            EXPECT_FALSE(engine.Search(host));
        }
        EXPECT_EQ(engine.m_nErrorCode, c.code);
        EXPECT_EQ(engine.ResultStatusText(engine.m_nErrorCode, false),
                  "Error==>Contact Technical Support With this Error Number : " + std::to_string(c.code));
        // A failed first page leaves the new list empty, without the 50 or fewer hits of the good
        // search before it. A failed second page keeps the first 50.
        EXPECT_EQ(engine.m_vecHits.size(), c.page == 1 ? 0u : 50u);
        EXPECT_TRUE(host.messages.empty());
    }
}

// Run in a child process, a search answered with a huge hit number leaves the memory where it
// was: the list is never sized by the number.
TEST_F(UsptoEngineTest, AHugeHitNumberKeepsTheMemoryBounded) {
    for (long long n : {5'000'000LL, 2'000'000'000LL}) {
        for (bool span : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (span ? " spanned" : " jumped to"));
            // Without span the line reads n through n and jumps ahead; with span it reads 1
            // through n and claims a huge page.
            Configure([&](UsptoConfig& config) { config.mutateResults = HitLine(span ? 1 : n, n, n); });
            const std::int64_t growth = testsupport::ChildPeakMemoryGrowth([&] {
                SearchFor({"golf", "", 0, 0, 0, 0});
            });
            // A negative growth means that the child did not finish, which must not pass for a
            // small one.
            EXPECT_GE(growth, 0) << "the search did not end in the child";
            // 100 << 20 bytes is 100 MiB. A list of 5,000,000 entries of 50 bytes would already
            // take 250,000,000 bytes, so sizing by the smaller number would show as well.
            EXPECT_LT(growth, 100LL << 20);
        }
    }
}

// The list ends at the host's results limit: hits past it are not kept and no further page is
// offered.
TEST_F(UsptoEngineTest, TheListStopsAtTheResultsLimit) {
    host.maxResults = 75;
    ASSERT_TRUE(SearchFor({"golf", "", 0, 0, 0, 0}));
    ASSERT_EQ(engine.m_vecHits.size(), 50u);
    // At 50 hits the limit of 75 is not reached, so the next page is still offered.
    ASSERT_FALSE(engine.m_strNextLink.empty());
    engine.m_nCurrentPage = 2;
    ASSERT_TRUE(engine.Search(host)) << engine.m_nErrorCode;
    // Page 2 brings hits 51 to 100, of which the first 25 are kept.
    ASSERT_EQ(engine.m_vecHits.size(), 75u);
    EXPECT_EQ(engine.m_vecHits.back().first, UsptoPages::GrantNumber(75));
    EXPECT_EQ(engine.m_nLastResult, 75);
    // Reaching the limit counts as the end of the list, even though the server has more hits.
    EXPECT_EQ(engine.m_bLastPage, 1);
    EXPECT_TRUE(engine.m_strNextLink.empty());
}

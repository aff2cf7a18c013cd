/*
 * Checks how search terms become the office's query string and results URL, and how a result
 * page's HTML is read back into hits, totals and error numbers. The query tests compare whole
 * strings, so spacing and brackets count as part of the expected result. Most result tests set up
 * a CipoConfig, have the simulator render a page from it, strip the line breaks and hand the text
 * to ParseResultsPage. Where a second page is read, its start row, total and page count come from
 * the parsed first page, so the first call has to succeed before the second makes sense.
 */
#include "cipo/CipoSearchText.h"

#include "officesim/CipoPages.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cipo;

namespace {

// The downloader hands over text pages without their line breaks.
std::string AsReceived(std::string html) {
    // remove_if only moves the kept characters forward and returns the new end; erase then drops
    // the leftover tail. Without erase the string would keep its old length.
    html.erase(std::remove_if(html.begin(), html.end(), [](char c) { return c == '\r' || c == '\n'; }),
               html.end());
    return html;
}

// `start` is the 1-based number of the first hit to list. Callers leave `count` at the page size
// unless they want the server to list a different number of rows.
std::string Page(const officesim::CipoConfig& config, int start, int count = kResultsPerPage) {
    return AsReceived(officesim::CipoPages::ResultPage(config, "(memory)", start, count));
}

} // namespace

TEST(CipoQuery, EachFieldGivesItsTermInTheOfficeGrammar) {
    // Each row names just the fields it sets; the others keep their defaults and must add nothing
    // to the query. The expected strings show two bracket styles: TITLE and INVTCOUNTRY have
    // blanks inside the brackets, the other named fields do not.
    struct Case {
        const char* name;
        SearchTerms terms;
        // Terms are joined with AND, except that a CPC term directly after an IPC term is joined
        // with OR. The full row shows both: OR stands between 10 and 11, and AND returns before
        // the country. Country numbers 33 and 204 give CA and ZW, while 205 is past the end and is
        // dropped.
        const char* query;
    } cases[] = {
        {"any text", {.anyText = "virtual memory"}, "(virtual memory)"},
        {"title", {.title = "memory"}, "(  ( (memory) )  <IN> TITLE )"},
        {"abstract", {.abstract = "cache"}, "(((cache))  <IN> ABSTRACT)"},
        {"inventor", {.inventor = "John Smith"}, "(((John Smith))  <IN> INVENTOR)"},
        {"intl pub number", {.intlPubNumber = "WO1992/007846"}, "(((WO1992/007846))  <IN> INTNUM)"},
        {"claims", {.claims = "latch"}, "(((latch))  <IN> CLAIMS)"},
        {"applicant", {.applicant = "Acme"}, "(((Acme))  <IN> APPLICANT)"},
        {"owner", {.owner = "GTE Automatic Inc"}, "(((GTE Automatic Inc))  <IN> OWNER)"},
        {"pct number", {.pctNumber = "JP1991/001459 "}, "(((JP1991/001459))  <IN> PCTNUM)"},
        {"ipc", {.ipcClass = "H03K 5/00"}, "(((H03K 5/00))  <IN> IPC)"},
        {"cpc alone joins with AND",
         {.anyText = "a", .cpcClass = "352/82"},
         "(a)  <AND>  (((352/82))  <IN> CPC)"},
        {"ipc with cpc joins with OR",
         {.ipcClass = "G11C", .cpcClass = "352/82"},
         "(((G11C))  <IN> IPC)  <OR>  (((352/82))  <IN> CPC)"},
        {"country alone", {.inventorCountry = 33}, "(  ( (CA) )  <IN> INVTCOUNTRY )"},
        {"any text and title", {.anyText = "a", .title = "b"}, "(a)  <AND>  (  ( (b) )  <IN> TITLE )"},
        {"blanks around a term are trimmed, a blank field gives none",
         {.anyText = "  a  ", .title = "   "},
         "(a)"},
        {"fields join in the fixed order, not the order of the form",
         {.anyText = "1",
          .title = "2",
          .abstract = "3",
          .inventor = "4",
          .intlPubNumber = "5",
          .claims = "6",
          .applicant = "7",
          .owner = "8",
          .pctNumber = "9",
          .ipcClass = "10",
          .cpcClass = "11",
          .inventorCountry = 204},
         "(1)  <AND>  (  ( (2) )  <IN> TITLE )  <AND>  (((3))  <IN> ABSTRACT)  <AND>  (((4))  <IN> INVENTOR)"
         "  <AND>  (((5))  <IN> INTNUM)  <AND>  (((6))  <IN> CLAIMS)  <AND>  (((7))  <IN> APPLICANT)"
         "  <AND>  (((8))  <IN> OWNER)  <AND>  (((9))  <IN> PCTNUM)  <AND>  (((10))  <IN> IPC)"
         "  <OR>  (((11))  <IN> CPC)  <AND>  (  ( (ZW) )  <IN> INVTCOUNTRY )"},
        {"a country outside the list gives no term", {.anyText = "a", .inventorCountry = 205}, "(a)"},
        {"nothing given", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildQuery(c.terms), c.query);
    }
    // Empty follows the same trimming as the query: a title of blanks counts as nothing entered,
    // while a country number of 1 is enough on its own.
    EXPECT_TRUE(SearchTerms{.title = "  "}.Empty());
    EXPECT_FALSE(SearchTerms{.inventorCountry = 1}.Empty());
}

TEST(CipoQuery, QueryTravelsPercentEncodedSoTypedTextCannotAddParameters) {
    // The query contains &, =, # and +, each of which has a meaning of its own in a URL. They must
    // arrive as %26, %3D, %23 and %2B, and blanks as %20, while the separators of the tail stay as
    // they are.
    const std::string url =
        ResultsUrl("patents1.ic.gc.ca", "(a&num=1#x)  <AND>  (b+c)", ResultsUrlTail(1, 0));
    EXPECT_EQ(url,
              "http://patents1.ic.gc.ca/opic-cipo/cpd/eng/search/results.html?query="
              "%28a%26num%3D1%23x%29%20%20%3CAND%3E%20%20%28b%2Bc%29&start=1&num=500&type=advanced_search");
    // The second argument is the start row for a later page; page 1 was given 0 above and still
    // starts at 1.
    EXPECT_EQ(ResultsUrlTail(2, 501), "&start=501&num=500&type=advanced_search");
}

TEST(CipoResults, TotalsGivePagesLastRowsAndTheLastPage) {
    // Paging stops at two pages: 4321 hits still give pageCount 2 and end at row 1000, although
    // the full total is reported. That row also supplies its total as "4,321", which must be read
    // as 4321.
    struct Case {
        int total;
        const char* totalText;
        int pageCount;
        int firstLast;  // last hit of page 1
        int secondLast; // last hit of page 2 (0: no second page)
    } cases[] = {
        {1, "", 1, 1, 0},         {500, "", 1, 500, 0},          {750, "", 2, 500, 750},
        {1000, "", 2, 500, 1000}, {4321, "4,321", 2, 500, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        officesim::CipoConfig config;
        config.total = c.total;
        config.totalText = c.totalText;
        const ResultsPage first = ParseResultsPage(Page(config, 1), 1, 1);
        ASSERT_EQ(first.errorCode, 0);
        EXPECT_EQ(first.total, c.total);
        EXPECT_EQ(first.pageCount, c.pageCount);
        EXPECT_EQ(first.first, 1);
        EXPECT_EQ(first.last, c.firstLast);
        EXPECT_EQ(first.lastPage, c.secondLast == 0);
        // The size is asserted, not just expected, because front() and back() below are undefined
        // on an empty list. A failed ASSERT leaves the whole test, so later rows of the table are
        // not run.
        ASSERT_EQ(first.hits.size(), static_cast<size_t>(c.firstLast));
        EXPECT_EQ(first.hits.front(), (CipoHit{"2000001", "Memory cell array number 1"}));
        // Simulated patent numbers are 2000000 plus the hit number, so hit 750 is 2000750 and a
        // shifted row shows up as a wrong number.
        EXPECT_EQ(first.hits.back().number, std::to_string(2000000 + c.firstLast));
        if (c.secondLast == 0)
            continue;
        // The second page starts one past the last hit read, here 500 + 1 = 501, and is given the
        // total and page count found on page 1.
        const ResultsPage second =
            ParseResultsPage(Page(config, first.last + 1), 2, first.last + 1, first.total, first.pageCount);
        ASSERT_EQ(second.errorCode, 0);
        EXPECT_EQ(second.first, 501);
        EXPECT_EQ(second.last, c.secondLast);
        EXPECT_TRUE(second.lastPage);
        EXPECT_EQ(second.hits.back(), (CipoHit{std::to_string(2000000 + c.secondLast),
                                               "Memory cell array number " + std::to_string(c.secondLast)}));
    }
}

TEST(CipoResults, EachMissingMarkerGivesItsNumberAndNoHits) {
    struct Case {
        // The marker the simulator leaves out, named by the error number expected for it. The 802
        // row uses 0 instead and gets its error from a total of 0.
        int fault;
        int total;
        int code;
        ErrorFlag flag;
    } cases[] = {
        {800, 30, 800, ErrorFlag::NoMatch},       {801, 30, 801, ErrorFlag::InternalError},
        {0, 0, 802, ErrorFlag::NotFound},         {803, 30, 803, ErrorFlag::InternalError},
        {804, 30, 804, ErrorFlag::InternalError}, {805, 30, 805, ErrorFlag::InternalError},
        {806, 30, 806, ErrorFlag::InternalError}, {807, 30, 807, ErrorFlag::InternalError},
        {808, 30, 808, ErrorFlag::InternalError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        officesim::CipoConfig config;
        config.total = c.total;
        config.missingMarker = c.fault;
        const ResultsPage page = ParseResultsPage(Page(config, 1), 1, 1);
        EXPECT_EQ(page.errorCode, c.code);
        EXPECT_EQ(page.flag, c.flag);
        EXPECT_TRUE(page.hits.empty());
    }
}

TEST(CipoResults, ServerReportPageHasItsOwnNumber) {
    // The text goes to the parser directly, since it has no line breaks to strip.
    const ResultsPage page =
        ParseResultsPage("<html><p>RCIPOrt error: the service could not be reached</p></html>", 1, 1);
    EXPECT_TRUE(page.serverReport);
    EXPECT_EQ(page.errorCode, 813);
    EXPECT_EQ(page.flag, ErrorFlag::ServerMessage);
}

TEST(CipoResults, ShortPageKeepsTheHitsReadAndTheNextPageFollowsThem) {
    officesim::CipoConfig config;
    config.total = 750;
    config.shortBy = 20; // every page lacks its last 20 rows
    const ResultsPage first = ParseResultsPage(Page(config, 1), 1, 1);
    ASSERT_EQ(first.errorCode, 0);
    EXPECT_EQ(first.last, 480);
    EXPECT_FALSE(first.lastPage);
    // Starting from first.last + 1 rather than a fixed 501 keeps hits 481 to 500 from being
    // skipped. Rows 481 to 750 are 270, less the 20 missing, which leaves 250 and ends at 730.
    const ResultsPage second =
        ParseResultsPage(Page(config, first.last + 1), 2, first.last + 1, first.total, first.pageCount);
    ASSERT_EQ(second.errorCode, 0);
    EXPECT_EQ(second.first, 481);
    EXPECT_EQ(second.last, 730);
    EXPECT_EQ(second.hits.front().number, "2000481");
    // Page 2 of 2 counts as the last page even though its last hit, 730, is short of the total of
    // 750.
    EXPECT_TRUE(second.lastPage);
}

TEST(CipoResults, ReadsNoMoreHitsThanThePageMayList) {
    // A server that lists 600 rows on the first page of 4321 still gives hits 1 to 500.
    officesim::CipoConfig config;
    config.total = 4321;
    const ResultsPage page = ParseResultsPage(Page(config, 1, 600), 1, 1);
    ASSERT_EQ(page.errorCode, 0);
    EXPECT_EQ(page.hits.size(), 500u);
}

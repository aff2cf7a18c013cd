/*
 * Checks the text side of a DEPATIS search without a network: terms become a query, the query
 * becomes a URL, a total becomes page numbers, and the HTML of a result page becomes hits or a
 * numbered failure. The HTML comes mostly from the DepatisPages generator and is flattened before
 * it is parsed. The paging read from the first result page is handed to the parse of a later one,
 * so the pages have to be read in that order. Most failure cases start from one good page and
 * spoil a single spot.
 */
#include "depatis/DepatisSearchText.h"

#include "officesim/DepatisPages.h"

#include <gtest/gtest.h>

using namespace depatis;
using officesim::DepatisPages;

namespace {

// The downloader hands text pages over without line ends.
std::string Flat(std::string html) {
    std::erase(html, '\n');
    std::erase(html, '\r');
    return html;
}

// `first` is the number of the first hit on the page, so 101 with a total of 120 gives the third
// page, hits 101 to 120. The default of 0 for skippedRow leaves out no row, because hits count
// from 1.
std::string Results(int total, int first, int skippedRow = 0, std::set<int> withoutPdf = {}) {
    officesim::DepatisConfig config;
    config.total = total;
    config.skippedRow = skippedRow;
    config.hitsWithoutPdf = std::move(withoutPdf);
    return Flat(DepatisPages::ResultPage(config, first));
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    // A pattern that is not found fails the test instead of quietly passing on an unchanged page.
    // It is an EXPECT because the ASSERT macros can only be used in functions that return void.
    // Only the first occurrence is replaced.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

} // namespace

// The order of the query comes from the fields and not from the order in which the terms were set:
// inventor first and title second still gives "golf ball/TI AND John Smith/IN". No terms give an
// empty query, without a stray AND.
TEST(DepatisQuery, TermsJoinWithTheirCodesInFieldOrder) {
    struct Case {
        std::vector<std::pair<SearchField, std::string>> terms;
        std::string query;
    } cases[] = {
        {{}, ""},
        {{{kTitle, "golf"}}, "golf/TI"},
        {{{kInventor, "John Smith"}, {kTitle, "golf ball"}}, "golf ball/TI AND John Smith/IN"},
        {{{kFullText, "putter"}, {kSearchFileIpc, "A63B53/04"}, {kApplicationDate, "01.02.2003"}},
         "01.02.2003/AD AND A63B53/04/ICP AND putter/BI"},
        {{{kApplicant, "ABC"}, {kPublicationDate, "1.1.2000"}, {kBiblioIpc, "A63B"}},
         "ABC/PA AND 1.1.2000/PUB AND A63B/ICB"},
    };
    for (const auto& c : cases) {
        SearchTerms terms;
        for (const auto& [field, text] : c.terms)
            terms[field] = text;
        EXPECT_EQ(BuildQuery(terms), c.query);
    }
    // Blanks inside the text go as well as those around it, so even the OR ends up joined to its
    // neighbours.
    EXPECT_EQ(RemoveBlanks(" A63B 53/04 OR A63B53/04 "), "A63B53/04ORA63B53/04");
}

TEST(DepatisQuery, UrlsCarryTheQueryPercentEncoded) {
    const std::string base = HostBase("depatis.example:8080");
    EXPECT_EQ(LanguageUrl(base), "http://depatis.example:8080/DepatisNet/depatisnet?window=1&space=main"
                                 "&content=index&action=index&switchToLang=en");
    EXPECT_EQ(MenuUrl(base), "http://depatis.example:8080/DepatisNet/"
                             "depatisnet?window=1&space=menu&content=index&action=recherche");
    // The query must be encoded as one value: a bare & would end the parameter and a bare # would
    // cut off the rest of the URL. The slash before the field code is encoded too, as %2F.
    EXPECT_EQ(
        FirstResultUrl(base, "golf & club #2/TI"),
        "http://depatis.example:8080/DepatisNet/depatisnet?window=1&space=main&content=ikofax&action=treffer"
        "&query=golf%20%26%20club%20%232%2FTI&so=asc");
    // A later page is asked for by its key alone; the query is not repeated. The key already
    // starts with & and goes into the URL unencoded.
    EXPECT_EQ(
        LaterResultUrl(base, "&firstdoc=51"),
        "http://depatis.example:8080/DepatisNet/depatisnet?window=1&space=main&content=treffer&action=treffer"
        "&firstdoc=51&so=asc&sf=vn");
}

// Pages hold 50 hits and there are at most 10 of them. A total of 51 gives a second page with hit
// 51 alone, and 777 is cut to 10 pages ending at 500.
TEST(DepatisPaging, TotalsGivePageCountsLastPagesAndKeys) {
    struct Case {
        int total, pageCount, lastFirst, lastLast;
    } cases[] = {
        {1, 1, 1, 1},       {50, 1, 1, 50},      {51, 2, 51, 51},
        {120, 3, 101, 120}, {500, 10, 451, 500}, {777, 10, 451, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        const Paging paging = PagingFor(c.total);
        EXPECT_EQ(paging.pageCount, c.pageCount);
        // The remainder is taken from the uncut total, so 777 gives 27 although its last page is
        // full. A total of 50 gives 0, which must mean a full last page and not an empty one.
        EXPECT_EQ(paging.remainder, c.total % 50);
        const PageNumbers last = NumbersFor(paging.pageCount, paging);
        EXPECT_EQ(last.first, c.lastFirst);
        EXPECT_EQ(last.last, c.lastLast);
        EXPECT_TRUE(last.lastPage);
        // A single page has no next page, so there is no key to check for it.
        if (paging.pageCount > 1) {
            EXPECT_FALSE(NumbersFor(1, paging).lastPage);
            // The key names the first hit of the following page: 51 from page 1 and, below, 101
            // from page 2.
            EXPECT_EQ(NumbersFor(1, paging).firstDocKey, "&firstdoc=51");
        }
    }
    EXPECT_EQ(NumbersFor(2, PagingFor(120)).firstDocKey, "&firstdoc=101");
}

TEST(DepatisResults, PagesAreReadWholeWithEachRowTiedToItsHit) {
    ResultPage first;
    // The first page gets an empty Paging and fills it from the total it announces. Hit 2 has no
    // PDF here, to show that a missing link is not taken from a neighbouring row.
    ASSERT_EQ(ParseResultPage(Results(120, 1, 0, {2}), 1, Paging(), first), std::nullopt);
    EXPECT_EQ(first.paging.total, 120);
    EXPECT_EQ(first.paging.pageCount, 3);
    ASSERT_EQ(first.hits.size(), 50u);
    const SearchHit one{"DE10000001A1", "Golf ball number 1", "Yes",
                        "/DepatisNet/depatisnet?action=pdf&docid=DE10000001A1&firstdoc=1",
                        "/DepatisNet/depatisnet?action=bibdat&docid=DE10000001A1"};
    EXPECT_EQ(first.hits[0], one);
    EXPECT_EQ(first.hits[1].strImages, "No");
    EXPECT_EQ(first.hits[1].strPdfLink, "");
    EXPECT_EQ(first.hits[49].strDocId, "DE10000050A1");

    ResultPage third;
    // The third page relies on the paging found on the first one: hits 1 to 100 lie before it,
    // which leaves 20 of the 120.
    ASSERT_EQ(ParseResultPage(Results(120, 101), 3, first.paging, third), std::nullopt);
    EXPECT_EQ(third.numbers.first, 101);
    EXPECT_EQ(third.numbers.last, 120);
    EXPECT_TRUE(third.numbers.lastPage);
    ASSERT_EQ(third.hits.size(), 20u);
    EXPECT_EQ(third.hits.back().strDocId, "DE10000120A1");
    EXPECT_EQ(third.hits.back().strTitle, "Golf ball number 120");
}

// The parser looks for the row numbers in turn, so without number 7 it stops after six hits
// although rows 8 to 50 are there. The page's last number remains 50, since it comes from the
// total.
TEST(DepatisResults, AMissingRowNumberEndsThePageWithoutError) {
    ResultPage page;
    ASSERT_EQ(ParseResultPage(Results(120, 1, 7), 1, Paging(), page), std::nullopt);
    ASSERT_EQ(page.hits.size(), 6u);
    EXPECT_EQ(page.hits[5].strDocId, "DE10000006A1");
    EXPECT_EQ(page.numbers.last, 50);
}

// A number and a flag identify each point where reading can stop. Service error pages carry a text
// of their own; the other cases leave the message empty. A total of zero or one that is no number
// counts as no match, while one too large for an int is an internal failure.
TEST(DepatisResults, EachFailureHasItsNumberAndFlag) {
    const std::string good = Results(120, 1);
    // Row 1 runs from its own number cell up to that of row 2, so a change made inside it leaves
    // the other 49 rows intact.
    const std::string row1 =
        good.substr(good.find("<th>1</th>"), good.find("<th>2</th>") - good.find("<th>1</th>"));
    // Every occurrence of `from` in row 1 becomes `to`.
    auto inRow1 = [&](const std::string& from, const std::string& to) {
        std::string row = row1;
        // The search goes on behind the inserted text, so the loop ends even if `to` contains
        // `from`.
        for (size_t at = row.find(from); at != std::string::npos; at = row.find(from, at + to.size()))
            row.replace(at, from.size(), to);
        return Replace(good, row1, row);
    };
    struct Case {
        const char* name;
        std::string html;
        int code;
        FailureFlag flag;
        std::string message;
    } cases[] = {
        {"breakdown", Flat(DepatisPages::ErrorPage("breakdown")), 718, FailureFlag::ServerMessage,
         "Momentary breakdown of search system"},
        {"syntax", Flat(DepatisPages::ErrorPage("syntax")), 719, FailureFlag::ServerMessage,
         "Syntax Error. Please check the format of the Search Fiields."},
        {"internal", Flat(DepatisPages::ErrorPage("internal")), 720, FailureFlag::ServerMessage,
         "An internal communication error has occurred at the Patent Office."},
        {"other error page", Flat(DepatisPages::ErrorPage("other")), 721, FailureFlag::ServerMessage,
         "An error occurred while establishing a connection to the server...."},
        {"no total", Replace(good, "Total hits:", "Hits:"), 724, FailureFlag::NoMatch, ""},
        {"total without end", "Total hits: 12 <tbody></tbody>", 725, FailureFlag::Internal, ""},
        {"total zero", Replace(good, "Total hits: 120", "Total hits: 0"), 726, FailureFlag::NoMatch, ""},
        {"total not a number", Replace(good, "Total hits: 120", "Total hits: none"), 726,
         FailureFlag::NoMatch, ""},
        {"total too large", Replace(good, "Total hits: 120", "Total hits: 99999999999"), 725,
         FailureFlag::Internal, ""},
        {"no tbody", Replace(good, "<tbody>", "<tbody >"), 727, FailureFlag::Internal, ""},
        {"no tbody end", Replace(good, "</tbody>", ""), 728, FailureFlag::Internal, ""},
        {"no docid", inRow1("docid=", "doc="), 729, FailureFlag::Internal, ""},
        {"no quote after docid", Replace(good, row1, "<th>1</th><td>docid=DE1"), 730, FailureFlag::Internal,
         ""},
        {"no link", Replace(good, row1, "<th>1</th>docid=DE1\""), 731, FailureFlag::Internal, ""},
        {"no link end", Replace(good, row1, "<th>1</th>docid=DE1\" <a href=\"x"), 732, FailureFlag::Internal,
         ""},
        {"no title cell", inRow1("<td>", "<td >"), 733, FailureFlag::Internal, ""},
        {"no title end", inRow1("&nbsp;</td>", "</td>"), 734, FailureFlag::Internal, ""},
        {"no pdf link", inRow1("</span><a href=\"", "</span><a name=\""), 735, FailureFlag::Internal, ""},
        {"no pdf link end",
         Replace(good, row1,
                 "<th>1</th>docid=DE1\" <a href=\"b\"><td>T&nbsp;</td>Display PDF DE1<a href=\"x"),
         736, FailureFlag::Internal, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResultPage page;
        const auto failure = ParseResultPage(c.html, 1, Paging(), page);
        // This has to be an ASSERT, because the lines below dereference the failure.
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->code, c.code);
        EXPECT_EQ(failure->flag, c.flag);
        EXPECT_EQ(failure->message, c.message);
    }
}

/*
 * Tests the number and link checks and the reading of the summary table, without an engine or any
 * request. Pages come from the office simulator: a test changes fields of a CipoDocument, Summary
 * renders it as HTML, and the parser's result is compared with what the change should cause.
 */
#include "cipo/CipoDocumentText.h"

#include "officesim/CipoPages.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace cipo;

namespace {

// Carriage returns and line feeds are taken out before parsing, because the parser looks for its
// markers as unbroken text.
std::string Summary(const officesim::CipoDocument& doc, const std::string& number = "2000001") {
    std::string html = officesim::CipoPages::SummaryPage(doc, number);
    html.erase(std::remove_if(html.begin(), html.end(), [](char c) { return c == '\r' || c == '\n'; }),
               html.end());
    return html;
}

} // namespace

// Twelve digits are the longest number accepted and thirteen the first refused. The last case
// holds full-width digits, which are several bytes each and not ASCII digits.
TEST(CipoChecks, PatentNumbersAreDigitsOnly) {
    struct Case {
        const char* number;
        bool ok;
    } cases[] = {
        {"2000001", true},        {"1", true},          {"123456789012", true}, {"", false},
        {"1234567890123", false}, {"20001a", false},    {"../2000001", false},  {"2000001/x", false},
        {" 2000001", false},      {"2000001\n", false}, {"２０", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPatentNumber(c.number), c.ok) << c.number;
}

// The refused links fall to different rules: the empty text, a leading slash, two dots, or a
// character outside the allowed set. The percent-escaped dots are caught by the "%", not by the
// test for two dots.
TEST(CipoChecks, SectionLinksStayInThePatentFolder) {
    struct Case {
        const char* link;
        bool ok;
    } cases[] = {
        {"image/cover", true},
        {"2000001_a-b.c/x", true},
        {"", false},
        {"/opic-cipo/other", false},
        {"../../2000002/image/cover", false},
        {"image/..", false},
        {"http://evil.example/x", false},
        {"image/cover?x=1", false},
        {"image/cover#x", false},
        {"image cover", false},
        {"image\\cover", false},
        {"image/%2e%2e/x", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSafeSectionLink(c.link), c.ok) << c.link;
}

TEST(CipoDocumentTable, ListsEverySectionWithItsLink) {
    const DocumentTable table = ParseDocumentTable(Summary({}));
    ASSERT_EQ(table.errorCode, 0);
    for (int s = 0; s < kSectionCount; ++s) {
        EXPECT_TRUE(table.present[static_cast<size_t>(s)]) << s;
        EXPECT_EQ(table.links[static_cast<size_t>(s)], officesim::CipoPages::SectionLink(s)) << s;
    }
    // Links are stored without their ending, so the caller adds ".pdf" when it builds the address.
    // Index 2 is the claims section.
    EXPECT_EQ(PatentUrl("h", "2000001", table.links[2] + ".pdf"),
              "http://h/opic-cipo/cpd/eng/patent/2000001/image/claims.pdf");
}

TEST(CipoDocumentTable, RowsAreReadOneByOne) {
    struct Case {
        const char* name;
        officesim::CipoDocument doc;
        std::array<bool, 6> present;
        std::array<const char*, 6> links;
    };
    officesim::CipoDocument noAbstract;
    // A section with no pages is listed as N/A by the simulator, which the expected values below
    // show as present being false.
    noAbstract.pages[1] = 0;
    officesim::CipoDocument noCover;
    noCover.pages[0] = 0;
    officesim::CipoDocument claimsWithoutLink;
    claimsWithoutLink.rowsWithoutLink = {2};
    officesim::CipoDocument hostile;
    // Each link breaks another rule: two dots, a leading slash, and a colon.
    hostile.links = {
        {0, "../../2000002/image/cover"}, {3, "/opic-cipo/secret"}, {4, "http://evil.example/x"}};
    const Case cases[] = {
        {"abstract N/A: later rows still read",
         noAbstract,
         {true, false, true, true, true, true},
         {"image/cover", "", "image/claims", "image/description", "image/drawings", "image/repdraw"}},
        {"cover N/A",
         noCover,
         {false, true, true, true, true, true},
         {"", "image/abstract", "image/claims", "image/description", "image/drawings", "image/repdraw"}},
        {"a row without link does not borrow the next row's",
         claimsWithoutLink,
         {true, true, true, true, true, true},
         {"image/cover", "image/abstract", "", "image/description", "image/drawings", "image/repdraw"}},
        {"hostile links are refused",
         hostile,
         {true, true, true, true, true, true},
         {"", "image/abstract", "image/claims", "", "", "image/repdraw"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DocumentTable table = ParseDocumentTable(Summary(c.doc));
        ASSERT_EQ(table.errorCode, 0);
        // Presence and link are checked apart: a section whose link is missing or refused is still
        // present, which sets it off from one marked N/A.
        for (size_t s = 0; s < 6; ++s) {
            EXPECT_EQ(table.present[s], c.present[s]) << s;
            EXPECT_EQ(table.links[s], c.links[s]) << s;
        }
    }
}

// The simulator leaves out the marker that belongs to the given code. Only 810 and 812 also count
// as patent not found; 811 must not.
TEST(CipoDocumentTable, MissingMarkersGiveTheirNumbers) {
    struct Case {
        int fault;
        bool notFound;
    } cases[] = {{810, true}, {811, false}, {812, true}};
    for (const auto& c : cases) {
        officesim::CipoDocument doc;
        doc.missingMarker = c.fault;
        const DocumentTable table = ParseDocumentTable(Summary(doc));
        EXPECT_EQ(table.errorCode, c.fault);
        EXPECT_EQ(table.notFound, c.notFound) << c.fault;
    }
}

TEST(CipoDocumentTable, NotFoundPageIsRecognised) {
    officesim::CipoDocument missing;
    missing.found = false;
    // The ordinary page is tested as well, because a check that matched every page would pass the
    // first line alone.
    EXPECT_TRUE(SummaryNotFound(Summary(missing, "9999999")));
    EXPECT_FALSE(SummaryNotFound(Summary({})));
}

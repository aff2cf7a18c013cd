/*
 * Pins down how document links, viewer links and section keys are read, including the exact error
 * number for each kind of damage. Input is either a page from the simulated office or a short
 * literal that isolates one marker. Expected addresses are compared whole where the order of their
 * parts matters.
 */
#include "depatis/DepatisDocumentText.h"

#include "officesim/DepatisPages.h"

#include <gtest/gtest.h>

using namespace depatis;

namespace {

const std::string kBase = "http://depatis.example";

// Line breaks are removed because one inside the link would be percent-encoded into the viewer
// address as %0A and spoil the exact comparison.
std::string DocumentPage(const officesim::DepatisDocument& doc) {
    std::string html = officesim::DepatisPages::DocumentPage(doc, "DE10000001A1");
    std::erase(html, '\n');
    return html;
}

} // namespace

TEST(DepatisLinks, OnlyLinksOnTheDepatisHostAreFollowed) {
    // The port is part of the host under test, so the same name without ":81" must be refused. The
    // accepted cases also show that the host is compared without regard to case and that a slash
    // is inserted when the query follows the host directly.
    const std::string host = "depatis.example:81";
    struct Case {
        const char* link;
        const char* url; // empty: refused
    } cases[] = {
        {"/DepatisNet/depatisnet?action=pdf&docid=DE1",
         "http://depatis.example:81/DepatisNet/depatisnet?action=pdf&docid=DE1"},
        {"http://depatis.example:81/DepatisNet/x?a=1", "http://depatis.example:81/DepatisNet/x?a=1"},
        {"HTTPS://Depatis.Example:81/x", "HTTPS://Depatis.Example:81/x"},
        {"http://depatis.example:81?a=1", "http://depatis.example:81/?a=1"},
        {"http://depatis.example/x", ""},
        {"http://depatis.example:81.evil.example/x", ""},
        {"http://depatis.example:81@evil.example/x", ""},
        {"http://evil.example/depatis.example:81/x", ""},
        {"//evil.example/x", ""},
        {"ftp://depatis.example:81/x", ""},
        {"javascript:alert(1)", ""},
        {"depatisnet?action=pdf", ""},
        {"/x y", ""},
        {"/x\\y", ""},
        {"/x\ny", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveLink(host, c.link), c.url) << c.link;
}

TEST(DepatisLinks, DocumentNumbersAreLettersAndDigitsOnly) {
    for (const char* good : {"DE10000001A1", "DE4", "ep123B1"})
        EXPECT_TRUE(IsDocumentNumber(good)) << good;
    // The literal with the two non-ASCII bytes is split because a hex escape takes in every hex
    // digit after it; joined, the "1" would become part of the escape.
    for (const char* bad : {"", "../etc", "DE 1", "DE1/2", "DE1.pdf",
                            "DE\xc3\xa4"
                            "1",
                            "DE1;rm"})
        EXPECT_FALSE(IsDocumentNumber(bad)) << bad;
    // One character over the limit of 64.
    EXPECT_FALSE(IsDocumentNumber(std::string(65, 'A')));
}

TEST(DepatisViewerLink, ReadsThePageCountAndBuildsTheViewerUrl) {
    officesim::DepatisDocument doc;
    ViewerLink link;
    ASSERT_EQ(ParsePdfLink(DocumentPage(doc), kBase, link), 0);
    EXPECT_EQ(link.pages, 14);
    // The address is joined from four pieces of the link: docid, section keys, sort keys, page
    // keys. The sort keys appear twice because the last piece runs from NrFaxPages= through
    // pdfpage=1 and contains them again.
    EXPECT_EQ(link.showPdfUrl,
              "http://depatis.example/DepatisNet/depatisnet?window=1&space=menu&content=treffer"
              "&action=showpdf&docid=DE10000001A1&Bi=1&Ab=1&De=2&Cl=7&Dr=10&Sr=14&so=asc&sf=vn&"
              "NrFaxPages=14&so=asc&sf=vn&struct=&pdfpage=1");
    // PageUrl replaces the final "1" with "12", making the address one character longer. Starting
    // 10 characters before the old end therefore leaves the 11 characters of "&pdfpage=12".
    EXPECT_EQ(PageUrl(link.showPdfUrl, 12).substr(link.showPdfUrl.size() - 10), "&pdfpage=12");
}

TEST(DepatisViewerLink, UnsafeCharactersAreEncoded) {
    // The "#" sits in the section keys and the blank in the sort keys, so two separately encoded
    // pieces are covered. An unencoded "#" would cut off the rest of the query.
    const std::string html = "showpdf&docid=DE1&struct=&Bi=1#x&NrFaxPages=2&so=a b&struct=&pdfpage=1&origin";
    ViewerLink link;
    ASSERT_EQ(ParsePdfLink(html, kBase, link), 0);
    EXPECT_EQ(link.showPdfUrl.find('#'), std::string::npos);
    EXPECT_EQ(link.showPdfUrl.find(' '), std::string::npos);
    EXPECT_NE(link.showPdfUrl.find("Bi=1%23x"), std::string::npos);
}

TEST(DepatisViewerLink, EachMissingMarkerHasItsNumber) {
    // Written with "&amp;" as in real markup, so these cases also depend on the entities being
    // decoded before the inner markers are looked for.
    const std::string good =
        "showpdf&amp;docid=D1&amp;struct=&amp;Bi=1&amp;NrFaxPages=3&amp;so=asc&amp;struct=&amp;"
        "pdfpage=1&amp;origin";
    // Replaces the first occurrence only, and the text must be present: replace throws when find
    // returns npos.
    auto without = [&](const std::string& from, const std::string& to) {
        std::string html = good;
        html.replace(html.find(from), from.size(), to);
        return html;
    };
    // 739 and 740 stand for the start and end of the link itself, 737 for a missing inner start
    // marker, 738 for a missing inner end or an unusable value. Removing the first "struct=&"
    // gives 738, not 737, because the later one is found instead and no "&NrFaxPages" follows it.
    struct Case {
        std::string html;
        int code;
    } cases[] = {
        {without("showpdf&", "showpdf?"), 739},
        {without("origin", "orig"), 740},
        {without("NrFaxPages=3", "Pages=3"), 737},
        {"showpdf&docid=D1&struct=&Bi=1&NrFaxPages=3origin", 738},
        {without("docid=", "doc="), 737},
        {without("struct=&amp;Bi", "structBi"), 738},
        {"showpdf&docid=D1&Bi=1&NrFaxPages=3&so=a&pdfpage=1&origin", 737},
        {without("&amp;so=", "&amp;sort="), 737},
        {without("&amp;struct=&amp;pdfpage", "&amp;pdfpage"), 738},
        {without("pdfpage=1", "pdfpage=2"), 738},
    };
    for (const auto& c : cases) {
        ViewerLink link;
        EXPECT_EQ(ParsePdfLink(c.html, kBase, link), c.code) << c.html;
    }
    // Page counts that are no number, none, or past the page-count bound, up to the int limit
    // and beyond it.
    for (const char* count : {"x", "0", "1000001", "2147483647", "2147483648"}) {
        ViewerLink link;
        EXPECT_EQ(ParsePdfLink(without("NrFaxPages=3", std::string("NrFaxPages=") + count), kBase, link), 738)
            << count;
    }
}

// In the first case De starts at 2 and Cl at 6, so De ends at 5, while Dr has no later section and
// runs to page 12. In the second, Ab runs from 1 to 3 although Bi starts at 3, because Bi does not
// bound the other sections.
TEST(DepatisSections, KeysGiveFirstAndLastPages) {
    struct Case {
        const char* keys;
        int pages;
        // first and last page of Bi, Ab, De, Cl, Dr, Sr (0 0: absent)
        std::array<int, 12> ranges;
        std::array<bool, 7> pastCount;
    } cases[] = {
        {"&Bi=1&Ab=1&De=2&Cl=6&Dr=9&Sr=0&", 12, {1, 1, 1, 1, 2, 5, 6, 8, 9, 12, 0, 0}, {}},
        // Bibliographic pages off page 1: they end before the next section that starts after them.
        {"&Bi=3&Ab=1&De=4&Cl=8&Dr=10&Sr=14&", 14, {3, 3, 1, 3, 4, 7, 8, 9, 10, 13, 14, 14}, {}},
        // Missing and empty keys are absent sections.
        {"&Bi=&De=1&", 5, {0, 0, 0, 0, 1, 5, 0, 0, 0, 0, 0, 0}, {}},
        // A section starting past the count cannot be fetched; the one before it ends at the count.
        {"&Bi=1&De=2&Dr=9&",
         6,
         {1, 1, 0, 0, 2, 6, 0, 0, 9, 0, 0, 0},
         {false, false, false, false, false, true, false}},
        // The largest count an int holds: one past it is no int, yet the last section ends there.
        {"&Bi=1&De=2&Cl=7&", 2147483647, {1, 1, 0, 0, 2, 6, 7, 2147483647, 0, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        SectionPages pages;
        // The keys end in "&", which closes the last value; "pdfpage=1" then completes the
        // address.
        ASSERT_EQ(ParseSectionPages(std::string("http://h/x?docid=D") + c.keys + "pdfpage=1", c.pages, pages),
                  0);
        // The front page has no key and is page 1 in every case.
        EXPECT_EQ(pages.first[kFrontPage], 1);
        EXPECT_EQ(pages.last[kFrontPage], 1);
        for (int s = kBiblioPages; s < kSectionCount; ++s) {
            // The pairs start at Bi, so section s has its first page at 2 * (s - 1) and its last
            // page one further: De, section 3, uses entries 4 and 5.
            EXPECT_EQ(pages.first[s], c.ranges[static_cast<size_t>(2 * (s - 1))]) << s;
            EXPECT_EQ(pages.last[s], c.ranges[static_cast<size_t>(2 * (s - 1) + 1)]) << s;
            // A section past the count is still present: Dr=9 in a 6-page document has first page
            // 9, last page 0 and pastCount set.
            EXPECT_EQ(pages.present[s], c.ranges[static_cast<size_t>(2 * (s - 1))] != 0) << s;
            EXPECT_EQ(pages.pastCount[s], c.pastCount[static_cast<size_t>(s)]) << s;
        }
    }
}

TEST(DepatisSections, AKeyWithoutEndOrNumberHasTheKeysNumber) {
    // A value needs a closing "&" and digits only. In "x?&Bi=1&Ab=2" the Bi value is closed by the
    // next key, so the error belongs to Ab; "2x" and "-1" are closed but are not plain numbers.
    struct Case {
        const char* url;
        int code;
    } cases[] = {
        {"x?&Bi=1", 743}, {"x?&Bi=1&Ab=2", 745}, {"x?&De=2", 747},   {"x?&Cl=2", 749},
        {"x?&Dr=2", 751}, {"x?&Sr=2", 753},      {"x?&Ab=2x&", 745}, {"x?&Cl=-1&", 749},
    };
    for (const auto& c : cases) {
        SectionPages pages;
        EXPECT_EQ(ParseSectionPages(c.url, 10, pages), c.code) << c.url;
    }
}

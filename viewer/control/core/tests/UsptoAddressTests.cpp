/*
 * Takes USPTO addresses apart and builds them, then reads page numbers, PAIR details and section
 * tables out of addresses and HTML. ParseImageUrl yields a UsptoDocument, the same type from which
 * the three Build functions make page, index and section addresses. ReadIndexPage turns an index
 * page into section records, which FindSectionRange later completes with first and last pages
 * through a fetch callback. The HTML for the last two tests comes mostly from Index(). Many rows
 * are malformed on purpose, since the input is text from outside.
 */
#include "viewercontrol/UsptoAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace viewer;

TEST(UsptoAddress, ParseImageUrl) {
    // The default values let a rejected row state just its address and false.
    struct Case {
        const char* address = "";
        bool ok = false;
        const char* prefix = "";
        const char* number = "";
        const char* key = "";
        bool application = false;
    };
    // "US" is cut from the number, but a letter series stays: "USD0512345" gives "D0512345". The
    // form "us...ki" marks an application and loses both ends, and "ki" must close the value, so
    // "us12ki34" is refused. The prefix keeps an explicit port. A missing Docid or key, an empty
    // key, a slash inside a value, a scheme other than http or an @ in the host each refuse the
    // whole address.
    const Case cases[] = {
        {"http://patimg1.uspto.gov/.DImg?Docid=US7654321&PageNum=1&IDKey=AB12CD&ImgFormat=tif", true,
         "http://patimg1.uspto.gov", "7654321", "AB12CD", false},
        {"http://img.aiw.uspto.gov/.DImg?Docid=us20050123456ki&PageNum=3&IDKey=K9&ImgFormat=tif&x=1", true,
         "http://img.aiw.uspto.gov", "20050123456", "K9", true},
        {"http://h:8080/.DImg?Docid=USD0512345&PageNum=1&IDKey=K&ImgFormat=tif", true, "http://h:8080",
         "D0512345", "K", false},
        {"http://h/.DImg?Docid=USRE012345&PageNum=1&IDKey=K&ImgFormat=tif", true, "http://h", "RE012345", "K",
         false},
        {"http://h/.DImg?Docid=US20115678&PageNum=1&IDKey=K&ImgFormat=tif", true, "http://h", "20115678", "K",
         false}, // 2011 is no application year
        // The key may stand last.
        {"http://h/.DImg?Docid=US7654321&PageNum=1&IDKey=K7", true, "http://h", "7654321", "K7", false},
        // Not an image page, or hostile values.
        {"http://h/doc.tif", false},
        {"http://h/.DImg?Docid=US7654321&PageNum=1", false},
        {"http://h/.DImg?PageNum=1&IDKey=K&ImgFormat=tif", false},
        {"http://h/.DImg?Docid=US76/../54&PageNum=1&IDKey=K&ImgFormat=tif", false},
        {"http://h/.DImg?Docid=US7654321&PageNum=1&IDKey=K/../x&ImgFormat=tif", false},
        {"http://h/.DImg?Docid=US7654321&PageNum=1&IDKey=&ImgFormat=tif", false},
        {"http://h/.DImg?Docid=us12ki34&PageNum=1&IDKey=K&ImgFormat=tif", false},
        {"file:///etc/.DImg?Docid=US7654321&PageNum=1&IDKey=K&ImgFormat=tif", false},
        {"http://h@evil/.DImg?Docid=US7654321&PageNum=1&IDKey=K&ImgFormat=tif", false},
    };
    for (const Case& c : cases) {
        const auto doc = ParseImageUrl(c.address);
        // A wrong verdict ends the test here, so past this line an empty result is an expected
        // rejection and the row has no fields to compare.
        ASSERT_EQ(doc.has_value(), c.ok) << c.address;
        if (!doc)
            continue;
        EXPECT_EQ(doc->prefix, c.prefix) << c.address;
        EXPECT_EQ(doc->number, c.number) << c.address;
        EXPECT_EQ(doc->idKey, c.key) << c.address;
        EXPECT_EQ(doc->application, c.application) << c.address;
    }
}

TEST(UsptoAddress, BuiltAddresses) {
    // The order is prefix, key, number, application flag. Key and number are both strings, so
    // swapping them would still compile.
    const UsptoDocument patent{"http://patimg1.uspto.gov", "AB12", "7654321", false};
    const UsptoDocument application{"http://img.aiw.uspto.gov", "K9", "20050123456", true};
    const UsptoDocument withPort{"http://127.0.0.1:4321", "K", "7654321", false};
    // The flag alone selects the spelling of the document id: "US7654321" for a patent,
    // "us20050123456ki" for an application.
    EXPECT_EQ(BuildPageUrl(patent, 2),
              "http://patimg1.uspto.gov/.DImg?Docid=US7654321&PageNum=2&IDKey=AB12&ImgFormat=tif");
    EXPECT_EQ(BuildPageUrl(application, 12),
              "http://img.aiw.uspto.gov/.DImg?Docid=us20050123456ki&PageNum=12&IDKey=K9&ImgFormat=tif");
    // Index addresses name port 80 when the prefix has none, and keep a port that is already
    // there, as 4321 shows below. A patent index asks with idkey=NONE although the document has a
    // key; an application sends its key and the bare number without "us" and "ki".
    EXPECT_EQ(BuildIndexUrl(patent), "http://patimg1.uspto.gov:80/.piw?Docid=US7654321&idkey=NONE");
    EXPECT_EQ(BuildIndexUrl(application),
              "http://img.aiw.uspto.gov:80/.aiw?Docid=20050123456&homeurl=&PageNum=&"
              "Rtype=&SectionNum=&idkey=K9");
    EXPECT_EQ(BuildIndexUrl(withPort), "http://127.0.0.1:4321/.piw?Docid=US7654321&idkey=NONE");
    // The home address is appended as it stands, without any encoding, and comes last.
    EXPECT_EQ(
        BuildSectionUrl(patent, 3, "http://home/"),
        "http://patimg1.uspto.gov:80/.piw?Docid=US7654321&SectionNum=3&IDKey=AB12&HomeUrl=http://home/");
    EXPECT_EQ(BuildSectionUrl(application, 2, "h"),
              "http://img.aiw.uspto.gov:80/.aiw?docid=us20050123456ki&SectionNum=2&IDKey=K9&HomeUrl=h");
}

TEST(UsptoAddress, PageNumbersAndPairInfo) {
    // The number may end at an ampersand or at the end of the address. Zero, a negative number and
    // the five-digit 10000 all give no value, just like a missing PageNum.
    EXPECT_EQ(ReadPageNumber("http://h/.DImg?Docid=US1&PageNum=7&IDKey=K"), 7);
    EXPECT_EQ(ReadPageNumber("http://h/.DImg?Docid=US1&PageNum=12"), 12);
    EXPECT_FALSE(ReadPageNumber("http://h/.DImg?Docid=US1&PageNum=0&IDKey=K"));
    EXPECT_FALSE(ReadPageNumber("http://h/.DImg?Docid=US1&PageNum=10000&IDKey=K"));
    EXPECT_FALSE(ReadPageNumber("http://h/.DImg?Docid=US1&PageNum=-1&IDKey=K"));
    EXPECT_FALSE(ReadPageNumber("http://h/.DImg?Docid=US1"));

    // Each part is read whatever became of the other, and every failure gives its text.
    struct Case {
        const char* address;
        int page;
        const char* appId;
        std::vector<std::string> errors;
    };
    // The resulting page is one more than the number in the address: "pageno%3D4%26" gives 5. The
    // number must be followed by the encoded ampersand %26; a plain one or the end of the address
    // gives Error-2, and a missing marker Error-1. AppId needs a plain ampersand after it, so
    // standing last gives Error-4, and being absent Error-3. A part that failed stays 0 or empty.
    const Case cases[] = {
        {"http://pair/x?AppId=10123456&q=pageno%3D4%26x", 5, "10123456", {}},
        {"http://pair/x?AppId=10123456&q=x", 0, "10123456", {"PAIR_Info Error-1"}},
        {"http://pair/x?AppId=10123456&q=pageno%3D4", 0, "10123456", {"PAIR_Info Error-2"}},
        {"http://pair/x?AppId=1&q=pageno%3D99999%26", 0, "1", {"PAIR_Info Error-2"}},
        {"http://pair/x?AppId=1&q=pageno%3Dx4%26", 0, "1", {"PAIR_Info Error-2"}},
        {"http://pair/x?q=pageno%3D4%26", 5, "", {"PAIR_Info Error-3"}},
        {"http://pair/x?q=pageno%3D4%26&AppId=101", 5, "", {"PAIR_Info Error-4"}},
        {"http://pair/x?AppId=1/../2&q=pageno%3D4%26", 5, "", {"PAIR_Info Error-4"}},
        {"http://pair/x?q=x", 0, "", {"PAIR_Info Error-1", "PAIR_Info Error-3"}},
        {"http://pair/x?q=pageno%3D4&AppId=101", 0, "", {"PAIR_Info Error-2", "PAIR_Info Error-4"}},
    };
    for (const Case& c : cases) {
        const PairPageInfo info = ReadPairPageInfo(c.address);
        EXPECT_EQ(info.page, c.page) << c.address;
        EXPECT_EQ(info.appId, c.appId) << c.address;
        // Comparing the whole list also fixes its order, page error before AppId error, and rules
        // out extra entries.
        EXPECT_EQ(info.errors, c.errors) << c.address;
    }
}

namespace {

// Builds the smallest page the reader accepts: a NumPages comment, then one link per title with
// its name in bold. Section numbers start at 1, so titles[0] becomes SectionNum=1.
std::string Index(int pages, const std::vector<std::string>& titles) {
    std::string body = "<html><!-- NumPages=" + std::to_string(pages) + " -->";
    for (size_t i = 0; i < titles.size(); ++i)
        body += "<a href=\"x?SectionNum=" + std::to_string(i + 1) + "\"><b>" + titles[i] + "</b></a>";
    return body + "</html>";
}

} // namespace

TEST(UsptoAddress, IndexPagesAndSectionTables) {
    {
        const IndexPage index =
            ReadIndexPage(Index(12, {"Front Page", "Drawings", "Specifications", "Claims"}));
        // The later checks index into the records, so loading and record count are asserted first;
        // a failure then stops the test before a read past the end.
        ASSERT_TRUE(index.loaded);
        EXPECT_EQ(index.pageCount, 12);
        ASSERT_EQ(index.sections.records.size(), 4u);
        EXPECT_EQ(index.sections.records[3].m_strName, "Claims");
        // Records are counted from 0 but sections from 1: Claims is records[3] and section 4. Find
        // returns the record position, hence 1 for Drawings.
        EXPECT_EQ(index.sections.records[3].m_nLastSection, 4);
        EXPECT_EQ(index.sections.Find("Drawings"), 1u);
    }
    {
        // Front Page and Claims only: Claims is section 2 and the last one.
        const IndexPage index = ReadIndexPage(Index(3, {"Front Page", "Claims"}));
        ASSERT_EQ(index.sections.records.size(), 2u);
        EXPECT_EQ(index.sections.records[1].m_strName, "Claims");
        EXPECT_EQ(index.sections.records[1].m_nSection, 2);
        EXPECT_EQ(index.sections.records[1].m_nLastSection, 2);
        EXPECT_FALSE(index.sections.Find("Drawings"));
    }
    {
        // A title marker that is missing is no section; the sections after it still count.
        std::string body = Index(9, {"Front Page", "Drawings", "Specifications", "Claims"});
        // 12 is the length of "SectionNum=2", so the page keeps its size and only the digit
        // changes. The record stays in place with an empty name, which keeps Claims at position 3.
        body.replace(body.find("SectionNum=2"), 12, "SectionNum=x");
        const IndexPage index = ReadIndexPage(body);
        ASSERT_EQ(index.sections.records.size(), 4u);
        EXPECT_EQ(index.sections.records[1].m_strName, "");
        EXPECT_EQ(index.sections.records[3].m_strName, "Claims");
    }
    {
        // An unclosed title at the end of the page is read as no section, never beyond the text.
        const std::string body = "<!-- NumPages=4 --> Claims <a href=\"?SectionNum=1\"><b>Front Page</b>"
                                 "<a href=\"?SectionNum=2\"><b>Clai";
        // The loose word "Claims" ahead of the links must not be taken as a title either; only the
        // text of a section's own link counts.
        const IndexPage index = ReadIndexPage(body);
        ASSERT_EQ(index.sections.records.size(), 2u);
        EXPECT_EQ(index.sections.records[1].m_strName, "");
    }
    // The accepted count ends at 9999, and the comment has to be closed: "NumPages=12" without its
    // end is refused although the number itself is readable.
    const std::pair<std::string, bool> counts[] = {
        {"<!-- NumPages=0 -->", false},  {"<!-- NumPages=10000 -->", false}, {"<!-- NumPages=12", false},
        {"<!-- NumPages=x1 -->", false}, {"<!-- NumPages=9999 -->", true},
    };
    for (const auto& [body, loaded] : counts)
        EXPECT_EQ(ReadIndexPage(body).loaded, loaded) << body;
    EXPECT_TRUE(ReadIndexPage("<html>Patent not found</html>").notFound);
}

TEST(UsptoAddress, SectionRangesFetchEachSectionPageOnce) {
    IndexPage index = ReadIndexPage(Index(12, {"Front Page", "Drawings", "Specifications", "Claims"}));
    // Claims' first page (5) lies before Specifications' (8): Specifications ends at the page count.
    const int firstPages[] = {0, 1, 3, 8, 5};
    int fetches = 0;
    // Counts its calls through the captured reference and answers with just the PageNum comment.
    // The optional return type leaves room for a fetch that yields nothing.
    auto fetch = [&](int section) -> std::optional<std::string> {
        ++fetches;
        return "<!-- PageNum=" + std::to_string(firstPages[section]) + " -->";
    };
    // The second argument is a record position: 2 means Specifications, which is section 3 and
    // starts at page 8. The index is not const because the pages found are stored in its records.
    ASSERT_EQ(imagepages::FindSectionRange(index.sections, 2, index.pageCount, fetch),
              imagepages::RangeStatus::Ok);
    EXPECT_EQ(index.sections.records[2].m_nFirstPage, 8);
    EXPECT_EQ(index.sections.records[2].m_nLastPage, 12);
    ASSERT_EQ(imagepages::FindSectionRange(index.sections, 3, index.pageCount, fetch),
              imagepages::RangeStatus::Ok);
    // Both calls together cost two fetches, one for section 3 and one for section 4. Claims' first
    // page is needed to work out where Specifications ends, so the second call can use the stored
    // value. As the last section, Claims runs to page 12.
    EXPECT_EQ(fetches, 2);
    EXPECT_EQ(index.sections.records[3].m_nLastPage, 12);
}

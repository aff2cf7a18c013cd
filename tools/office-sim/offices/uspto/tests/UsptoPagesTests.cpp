/*
 * Checks the simulated USPTO pages by sending HTTP requests to a Simulator on the loopback address
 * and looking for marker strings, status codes and TIFF labels in the replies. The fixture
 * registers UsptoPages before the server starts, and a test then steers the answers by changing
 * pages.config under pages.Lock() between requests. One port plays several hosts, told apart by
 * the Host header that Get can set. Page images are judged with ReadTiffLabel, which reads the
 * drawn text back out of the pixels, so a test knows which document and page it was given.
 */
#include "officesim/Fixtures.h"
#include "officesim/Simulator.h"
#include "officesim/UsptoPages.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <optional>

using namespace officesim;

namespace {

class UsptoPagesTest : public ::testing::Test {
protected:
    // If Start fails, the ASSERT makes gtest skip the test body, but TearDown still runs.
    void SetUp() override {
        pages.Register(sim);
        ASSERT_TRUE(sim.Start());
    }
    // Stalled answers are let go before Stop, so that stopping does not have to wait for a handler
    // that is still held up.
    void TearDown() override {
        pages.ReleaseStalls();
        sim.Stop();
    }
    // Each call makes a new client and connection, so a reply that breaks off in one request
    // cannot disturb the next. The Result is false when no complete reply arrived, which is
    // different from an error status. With an empty host the client library fills in the Host
    // header itself.
    httplib::Result Get(const std::string& target, const std::string& host = "") {
        httplib::Client client("127.0.0.1", sim.Port());
        client.set_keep_alive(false);
        client.set_url_encode(false); // the targets below are sent as written
        httplib::Headers headers;
        if (!host.empty())
            headers.emplace("Host", host);
        return client.Get(target, headers);
    }
    // Declared before sim and therefore destroyed after it, so the pages outlive the server they
    // are registered with.
    UsptoPages pages;
    Simulator sim;
};

// The slashes in "u=" are left plain here, while the links in the reply are expected to carry them
// as "%2F"; the test below checks that change.
const std::string kSearch =
    "/netacgi/nph-Parser?Sect1=PTO2&Sect2=HITOFF&p=1&u=/netahtml/search-bool.html&r=0&f=S&"
    "l=50&TERM1=golf+ball&FIELD1=TTL&co1=AND&TERM2=&FIELD2=&d=ptxt";

} // namespace

// With 50 hits to a page, page 3 of 137 starts at 2 * 50 + 1 = 101 and stops at 137 rather than
// 150. The totals 50 and 51 sit on either side of the boundary: 50 must not offer a next page, 51
// must.
TEST_F(UsptoPagesTest, ResultListsPageByTheirNextLinks) {
    struct Case {
        int total, page;
        bool prev, next;
        const char* hits;
    } cases[] = {
        {137, 1, false, true, "<strong>1</strong> through <strong>50</strong> out of <strong>137</strong>"},
        {137, 2, true, true, "<strong>51</strong> through <strong>100</strong> out of <strong>137</strong>"},
        {137, 3, true, false,
         "<strong>101</strong> through <strong>137</strong> out of <strong>137</strong>"},
        {50, 1, false, false, "<strong>1</strong> through <strong>50</strong> out of <strong>50</strong>"},
        {51, 1, false, true, "<strong>1</strong> through <strong>50</strong> out of <strong>51</strong>"},
    };
    for (const auto& c : cases) {
        UsptoConfig config;
        config.total = c.total;
        const std::string html = UsptoPages::ResultPage(config, false, c.page, "TERM1=golf");
        // Comparing the search result with the expected bool checks both that the link is there
        // and that it is absent when it should be.
        EXPECT_EQ(html.find("[PREV_LIST]") != std::string::npos, c.prev) << c.total << "/" << c.page;
        // Later pages put the next link right after the previous one.
        EXPECT_EQ(html.find("[PREV_LIST]></A><A HREF=") != std::string::npos, c.prev && c.next)
            << c.total << "/" << c.page;
        EXPECT_EQ(html.find("[NEXT_LIST]") != std::string::npos, c.next) << c.total << "/" << c.page;
        EXPECT_NE(html.find(c.hits), std::string::npos) << c.total << "/" << c.page;
    }
    // The loop called ResultPage directly; from here the same kind of list is fetched through the
    // server, with the default config.
    auto res = Get(kSearch);
    ASSERT_TRUE(res);
    EXPECT_NE(res->body.find("PAT. NO."), std::string::npos);
    EXPECT_NE(res->body.find(">6,000,050</A>"), std::string::npos);
    // A phrase comes back in the links between "&quot;", with "%2F" in the form path.
    EXPECT_NE(res->body.find("TERM1=&quot;golf+ball&quot;"), std::string::npos);
    EXPECT_NE(res->body.find("u=%2Fnetahtml%2Fsearch-bool.html"), std::string::npos);
}

TEST_F(UsptoPagesTest, AnswersForOneDocumentAndRefusals) {
    struct Case {
        const char* answer;
        const char* marker;
    } cases[] = {
        {"single", "URL=/netacgi/nph-Parser?Sect1=PTO1"},
        {"onehit", "<TITLE>United States Patent: 5146634</TITLE>"},
        {"nofulltext", "Full text is not available for this patent. Click on \"Images\" button above"},
        {"diagnostic", "A diagnostic message was mailed to the appropriate personel"},
        {"maxusers", "Maximum number of users has been reached"},
        {"sorry", "Sorry"},
    };
    for (const auto& c : cases) {
        {
            // The inner block drops the lock before Get is called. Holding it across the request
            // could leave a handler that needs it waiting for this thread, while this thread waits
            // for the reply.
            auto lock = pages.Lock();
            pages.config.answer = c.answer;
        }
        auto res = Get(kSearch);
        ASSERT_TRUE(res);
        EXPECT_NE(res->body.find(c.marker), std::string::npos) << c.answer;
        // The list heading must be missing too, so a marker that merely turned up beside a normal
        // result list would not pass.
        EXPECT_EQ(res->body.find("PAT. NO."), std::string::npos) << c.answer;
    }
    // config.answer still holds "sorry" from the last case, so this also expects a request for a
    // document by number not to be governed by that setting.
    auto text = Get("/netacgi/nph-Parser?Sect1=PTO1&d=PALL&s1=5146634.WKU.");
    ASSERT_TRUE(text);
    EXPECT_NE(text->body.find("[Image]"), std::string::npos);
    {
        // The same address is asked before and after this insert, so the changed reply can be put
        // down to the new entry.
        auto lock = pages.Lock();
        pages.config.unknown.insert("5146634");
    }
    text = Get("/netacgi/nph-Parser?Sect1=PTO1&d=PALL&s1=5146634.WKU.");
    EXPECT_NE(text->body.find("No patents have matched your query"), std::string::npos);
    text = Get("/netacgi/nph-Parser?Sect1=PTO1&d=PG01&s1=%27200100%27.PGNR.");
    EXPECT_NE(text->body.find("No application publications have matched your query"), std::string::npos);
}

TEST_F(UsptoPagesTest, ImageServerChecksHostAndKeyAndMakesLabelledPages) {
    // 05146634 ends in 34: image host 1 only.
    auto index = Get("/.piw?Docid=05146634&idkey=NONE", kUsptoImageHost1);
    ASSERT_TRUE(index);
    EXPECT_NE(index->body.find("<!-- NumPages=9 -->"), std::string::npos);
    EXPECT_NE(index->body.find("IDKey value=\"A1B2C3D4\">"), std::string::npos);
    EXPECT_NE(index->body.find("docid=US05146634&"), std::string::npos);
    EXPECT_NE(index->body.find("SectionNum=4&IDKey=A1B2C3D4><b>Claims</b>"), std::string::npos);
    // Same document and query, other host: the reply must not be an index.
    index = Get("/.piw?Docid=05146634&idkey=NONE", kUsptoImageHost2);
    EXPECT_EQ(index->body.find("NumPages"), std::string::npos);

    auto section = Get("/.piw?Docid=US05146634&SectionNum=3&IDKey=A1B2C3D4&HomeUrl=x", kUsptoImageHost1);
    // Section 3 of the default document opens on page 5.
    EXPECT_NE(section->body.find("<!-- PageNum=5 -->"), std::string::npos);
    section = Get("/.piw?Docid=US05146634&SectionNum=3&IDKey=WRONG&HomeUrl=x", kUsptoImageHost1);
    EXPECT_EQ(section->body.find("PageNum"), std::string::npos);

    auto page = Get("/.DImg?Docid=US05146634&PageNum=3&IDKey=A1B2C3D4&ImgFormat=tif", kUsptoImageHost1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    // The label drops the leading zero of the requested number, 05146634 becoming 5146634, and
    // counts pages from 1.
    EXPECT_EQ(ReadTiffLabel(page->body), "US5146634 P3");
    // The index announced 9 pages, so 10 is the first one past the end. No image host is named
    // here, nor in the application request below that succeeds, so the refusal has to come from
    // the page number.
    EXPECT_EQ(Get("/.DImg?Docid=US05146634&PageNum=10&IDKey=A1B2C3D4")->status, 404);
    // The key is a beginning of the right one, so comparing just a prefix would wrongly let it
    // through.
    EXPECT_EQ(Get("/.DImg?Docid=US05146634&PageNum=3&IDKey=A1")->status, 404);

    // Applications are asked for in lower case with a trailing "ki"; the label shows the number in
    // capitals without that ending.
    auto application = Get("/.DImg?Docid=us20010000001ki&PageNum=2&IDKey=A1B2C3D4");
    EXPECT_EQ(ReadTiffLabel(application->body), "US20010000001 P2");
}

TEST_F(UsptoPagesTest, PageFaultsByPageNumber) {
    {
        auto lock = pages.Lock();
        // Keyed by page number, so pages not named here, such as 5, are served normally.
        pages.config.defaultDocument.pageFaults = {{2, "500"}, {3, "html"}, {4, "cut"}};
    }
    // PageNum comes last so that the number can simply be appended.
    const std::string base = "/.DImg?Docid=US05146634&IDKey=A1B2C3D4&ImgFormat=tif&PageNum=";
    EXPECT_EQ(Get(base + "2")->status, 500);
    auto html = Get(base + "3");
    // This fault keeps status 200, so just the content type tells it from a real page.
    EXPECT_EQ(html->status, 200);
    EXPECT_EQ(html->get_header_value("Content-Type"), "text/html");
    EXPECT_FALSE(Get(base + "4")); // the connection closes before the announced length
    EXPECT_TRUE(Get(base + "5"));
}

// PAIR pages count from 0 inside the encoded request value; past the last page the host answers
// with its placeholder TIFF of the known size, or with an HTML page. Only the PAIR host serves them.
TEST_F(UsptoPagesTest, PairPagesAndWhatComesPastTheLast) {
    {
        auto lock = pages.Lock();
        // The first value is the number of pages, the second what is sent past the end. With 3
        // pages, indexes 0 to 2 give labels P1 to P3 and index 3 gives the placeholder.
        pages.config.pairApplications["10123456"] = PairApplication{3, "placeholder"};
        pages.config.pairApplications["10999999"] = PairApplication{2, "html"};
    }
    // PairPageAddress returns a full address; cutting it at the path lets Get send it to the local
    // port. If the path were not in it, substr would throw and fail the test.
    const auto target = [](const std::string& appId, int index) {
        const std::string address = UsptoPages::PairPageAddress(appId, index);
        return address.substr(address.find(kUsptoPairPath));
    };
    EXPECT_NE(UsptoPages::PairPageAddress("10123456", 2).find("AppId=10123456&"), std::string::npos);
    // Decoded, this is "pageno=2&", which shows that the index sits inside the encoded value and
    // is not a parameter of its own.
    EXPECT_NE(UsptoPages::PairPageAddress("10123456", 2).find("pageno%3D2%26"), std::string::npos);

    struct Case {
        std::string appId;
        int index;
        int status;
        const char* type;
        std::optional<std::string> label; // of a TIFF answer
    } cases[] = {
        {"10123456", 0, 200, "image/tiff", "10123456 P1"},
        {"10123456", 2, 200, "image/tiff", "10123456 P3"},
        {"10123456", 3, 200, "image/tiff", "NOT AVAILABLE"},
        {"10999999", 1, 200, "image/tiff", "10999999 P2"},
        {"10999999", 2, 200, "text/html", std::nullopt},
        {"1012345", 0, 404, "text/html", std::nullopt},
        {"1012345X", 0, 404, "text/html", std::nullopt},
    };
    for (const auto& c : cases) {
        // Adds the case to the message of any check that fails in this round.
        SCOPED_TRACE(c.appId + "/" + std::to_string(c.index));
        auto res = Get(target(c.appId, c.index), kUsptoPairHost);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        if (c.label) {
            EXPECT_EQ(ReadTiffLabel(res->body), *c.label);
        }
        // The placeholder has status 200 and a TIFF type like a real page, so its exact size
        // matters as a way to recognise it.
        if (c.label && *c.label == "NOT AVAILABLE") {
            EXPECT_EQ(res->body.size(), kUsptoPlaceholderSize);
        }
    }
    // A target that succeeded above, now under an image host's name, to show that the host alone
    // decides the refusal.
    EXPECT_EQ(Get(target("10123456", 0), kUsptoImageHost1)->status, 404);
    EXPECT_EQ(
        Get(std::string(kUsptoPairPath) + "?AppId=10123456&request=docid%3D10123456", kUsptoPairHost)->status,
        404); // no page number

    auto missing = Get(kUsptoMissingPatentPath, kUsptoImageHost1);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->get_header_value("Content-Type"), "image/tiff");
    EXPECT_EQ(ReadTiffLabel(missing->body), "PATENT NOT AVAILABLE");
}

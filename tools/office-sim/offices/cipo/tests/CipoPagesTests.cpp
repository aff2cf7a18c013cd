/*
 * Checks the simulated CIPO pages from outside, over real HTTP on the local port. The fixture
 * registers the pages with a simulator and starts it. Each test then sets the shared configuration
 * under the lock if it needs to, sends requests, and judges the status, the body or the logged
 * request.
 */
#include "officesim/CipoPages.h"
#include "officesim/Fixtures.h"
#include "officesim/Simulator.h"

#include <gtest/gtest.h>
#include <httplib.h>

using namespace officesim;

namespace {

class CipoPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        pages.Register(sim);
        ASSERT_TRUE(sim.Start());
    }
    // Stalls are released before the stop, so a request still being held can end first.
    void TearDown() override {
        pages.ReleaseStalls();
        sim.Stop();
    }
    httplib::Result Get(const std::string& path) {
        httplib::Client client("127.0.0.1", sim.Port());
        client.set_keep_alive(false);
        return client.Get(path, {{"Host", kCipoHost}});
    }
    // Declared before the simulator, so it is destroyed after it: the simulator was handed this
    // object in SetUp.
    CipoPages pages;
    Simulator sim;
};

} // namespace

// With 750 hits, start=501 and num=500 reach past the end, so the rows must run from 501 to 750
// and stop there.
TEST_F(CipoPagesTest, SearchLogsTheDecodedQueryAndListsTheAskedHits) {
    {
        auto lock = pages.Lock();
        pages.config.total = 750;
    }
    auto res = Get("/opic-cipo/cpd/eng/search/results.html?query=%28a%26b%29%20%20%3CAND%3E%20%20%28c%2Bd%29"
                   "&start=501&num=500&type=advanced_search");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.find("750 documents"), std::string::npos);
    EXPECT_NE(res->body.find(">501.</td>"), std::string::npos);
    EXPECT_NE(res->body.find(">750.</td>"), std::string::npos);
    EXPECT_EQ(res->body.find(">751.</td>"), std::string::npos);
    auto lock = pages.Lock();
    ASSERT_EQ(pages.requests.size(), 1u);
    EXPECT_EQ(pages.requests[0].query, "(a&b)  <AND>  (c+d)");
}

TEST_F(CipoPagesTest, SectionPdfHoldsOneLabelledPagePerSectionPage) {
    auto res = Get("/opic-cipo/cpd/eng/patent/2000007/image/description.pdf");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/pdf");
    ASSERT_EQ(CountPdfPages(res->body), 4u);
    EXPECT_EQ(ReadPdfLabel(res->body, 0), "2000007 description 1");
    EXPECT_EQ(ReadPdfLabel(res->body, 3), "2000007 description 4");
}

TEST_F(CipoPagesTest, SectionFaultsAndAbsentSections) {
    {
        auto lock = pages.Lock();
        CipoDocument doc;
        // The expected results below pair key 1 with the abstract, 2 with the claims, 3 with the
        // description and 4 with the drawings.
        doc.pages[1] = 0;
        doc.sectionFaults = {{2, "404"}, {3, "html"}, {4, "broken"}};
        pages.config.documents["2000001"] = doc;
    }
    struct Case {
        const char* file;
        int status;
        bool pdf;
    } cases[] = {
        {"image/cover.pdf", 200, true},     {"image/abstract.pdf", 404, false},
        {"image/claims.pdf", 404, false},   {"image/description.pdf", 200, false},
        {"image/drawings.pdf", 200, false}, {"summary.html", 200, false},
    };
    for (const auto& c : cases) {
        auto res = Get(std::string("/opic-cipo/cpd/eng/patent/2000001/") + c.file);
        ASSERT_TRUE(res) << c.file;
        EXPECT_EQ(res->status, c.status) << c.file;
        // Status alone can't tell a web page or a broken file from a good PDF, as all three come
        // with 200; only the good one has pages to count.
        EXPECT_EQ(CountPdfPages(res->body) > 0, c.pdf) << c.file;
    }
}

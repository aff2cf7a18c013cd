/*
 * Tests the simulated DEPATIS pages over real HTTP, as a client with a cookie would see them. The
 * fixture starts a simulator and carries the session cookie from one request to the next, so the
 * order of the Get calls decides whether a result page or an error comes back. Tests change the
 * configuration or read the request log under the pages' lock, and compare the raw HTML or the PDF
 * labels.
 */
#include "officesim/DepatisPages.h"

#include "officesim/Fixtures.h"
#include "officesim/Simulator.h"

#include <gtest/gtest.h>
#include <httplib.h>

using officesim::DepatisPages;

namespace {

const std::string kBase = "/DepatisNet/depatisnet?window=1&space=main";
const std::string kLanguage = kBase + "&content=index&action=index&switchToLang=en";
const std::string kMenu = "/DepatisNet/depatisnet?window=1&space=menu&content=index&action=recherche";
// The content "ikofax" makes this a first result page, and %2F must reach the log decoded, as
// "golf/ti".
const std::string kFirst = kBase + "&content=ikofax&action=treffer&query=golf%2Fti&so=asc";

// Carries no query, so the hits can come just from what the session stored.
std::string Later(int firstdoc) {
    return kBase + "&content=treffer&action=treffer&firstdoc=" + std::to_string(firstdoc) + "&so=asc&sf=vn";
}

class DepatisPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        pages.Register(sim);
        ASSERT_TRUE(sim.Start());
    }
    void TearDown() override {
        // Ends running stalls first; otherwise a held request could go on for up to 3 s while the
        // server stops.
        pages.ReleaseStalls();
        sim.Stop();
    }
    // A client that keeps the session cookie the service hands out, as a browser would.
    std::string Get(const std::string& path, int* status = nullptr) {
        // A new connection for each call, so the cookie member is the one thing that ties requests
        // to a session.
        httplib::Client client("127.0.0.1", sim.Port());
        client.set_keep_alive(false);
        httplib::Headers headers;
        if (!cookie.empty())
            headers.emplace("Cookie", cookie);
        auto res = client.Get(path, headers);
        // A text no page contains lets searches for expected content fail plainly instead of
        // reading a missing result. The caller's status stays as it was.
        if (!res)
            return "<no answer>";
        if (res->has_header("Set-Cookie")) {
            const std::string set = res->get_header_value("Set-Cookie");
            // Keeps the name and value without the attributes: "JSESSIONID=S1; Path=/" becomes
            // "JSESSIONID=S1".
            cookie = set.substr(0, set.find(';'));
        }
        if (status)
            *status = res->status;
        return res->body;
    }
    DepatisPages pages;
    officesim::Simulator sim;
    std::string cookie;
};

} // namespace

TEST_F(DepatisPagesTest, FirstResultPageOnlyAfterBothPreparatoryPagesOfTheSession) {
    EXPECT_NE(Get(kFirst).find("An error has occurred"), std::string::npos);
    Get(kLanguage);
    EXPECT_NE(Get(kFirst).find("An error has occurred"), std::string::npos);
    Get(kMenu);
    const std::string page = Get(kFirst);
    EXPECT_NE(page.find("Total hits: 120 ("), std::string::npos);
    EXPECT_NE(page.find("<th>50</th>"), std::string::npos);
    EXPECT_EQ(page.find("<th>51</th>"), std::string::npos);
    // Another client (no cookie) is a new session: not set up.
    cookie.clear();
    // The old session would have answered this, since its query was stored; the error shows that
    // the state belongs to the cookie.
    EXPECT_NE(Get(Later(51)).find("An error has occurred"), std::string::npos);
    const auto first = pages.Requests("first");
    // The two refused attempts count too, because a request is logged before it is judged.
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2].params.find("query")->second, "golf/ti");
}

// Page 101 of 120 hits would run to 150 but must end at 120.
TEST_F(DepatisPagesTest, LaterPagesUseThePositionAndTheSessionsQuery) {
    Get(kLanguage);
    Get(kMenu);
    Get(kFirst);
    const std::string last = Get(Later(101));
    EXPECT_NE(last.find("<th>101</th>"), std::string::npos);
    EXPECT_NE(last.find("<th>120</th>"), std::string::npos);
    EXPECT_EQ(last.find("<th>121</th>"), std::string::npos);
    EXPECT_NE(last.find("Display PDF DE10000120A1"), std::string::npos);
}

TEST_F(DepatisPagesTest, SwitchesShapeTheResultPage) {
    {
        // The scope ends before the next Get: the route takes the same mutex on the server's side,
        // so holding it here would leave the request waiting.
        auto lock = pages.Lock();
        pages.config.total = 3;
        pages.config.hitsWithoutPdf = {2};
        pages.config.skippedRow = 3;
    }
    Get(kLanguage);
    Get(kMenu);
    const std::string page = Get(kFirst);
    EXPECT_NE(page.find("Display PDF DE10000001A1"), std::string::npos);
    EXPECT_EQ(page.find("Display PDF DE10000002A1"), std::string::npos);
    EXPECT_EQ(page.find("<th>3</th>"), std::string::npos);
    // Hit 3 has lost its number but not its row, so its link is still there.
    EXPECT_NE(page.find("docid=DE10000003A1"), std::string::npos);

    const struct {
        const char* errorPage;
        const char* marker;
    } errors[] = {{"breakdown", "Momentary breakdown of search system"},
                  {"syntax", "SyntaxError"},
                  {"internal", "An internal communication error has occurred"}};
    // The session stays prepared throughout, and each new error setting takes effect with the next
    // request because the route copies the configuration per request.
    for (const auto& e : errors) {
        {
            auto lock = pages.Lock();
            pages.config.errorPage = e.errorPage;
        }
        const std::string error = Get(kFirst);
        EXPECT_NE(error.find("An error has occurred"), std::string::npos);
        EXPECT_NE(error.find(e.marker), std::string::npos) << e.errorPage;
    }
    {
        auto lock = pages.Lock();
        pages.config.errorPage.clear();
        pages.config.dropMarkers = {"Total hits:"};
    }
    EXPECT_EQ(Get(kFirst).find("Total hits:"), std::string::npos);
}

TEST_F(DepatisPagesTest, DocumentPagesAndLabelledPdfPages) {
    officesim::DepatisDocument doc;
    doc.pages = 3;
    doc.keys = {{"Bi", "2"}, {"Ab", "0"}};
    // Each of the three pages has its own fault, so one document covers a doubled file, a missing
    // page and a web page in place of a PDF.
    doc.pageFaults = {{2, "404"}, {3, "html"}, {1, "twopages"}};
    {
        auto lock = pages.Lock();
        pages.config.documents["DE10000001A1"] = doc;
    }
    const std::string page = Get("/DepatisNet/depatisnet?action=pdf&docid=DE10000001A1");
    // Compared with the raw HTML, hence the entities. The absent section "0" is sent as it stands,
    // and the keys not listed are left out.
    EXPECT_NE(page.find("showpdf&amp;docid=DE10000001A1&amp;struct=&amp;Bi=2&amp;Ab=0&amp;NrFaxPages=3&amp;"),
              std::string::npos);
    EXPECT_NE(page.find("pdfpage=1&amp;origin"), std::string::npos);

    const std::string show = "/DepatisNet/depatisnet?action=showpdf&docid=DE10000001A1&pdfpage=";
    int status = 0;
    const std::string pdf = Get(show + "1", &status);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(officesim::ReadPdfLabel(pdf), "DE10000001A1 P1");
    EXPECT_EQ(officesim::CountPdfPages(pdf), 2u);
    Get(show + "2", &status);
    EXPECT_EQ(status, 404);
    // Searching backwards from position 0 can match just there, so this asks whether the body
    // starts with the tag.
    EXPECT_EQ(Get(show + "3").rfind("<html>", 0), 0u);
    // Page 4 has no fault; its 404 comes from the range check, while that of page 2 comes from the
    // fault.
    Get(show + "4", &status);
    EXPECT_EQ(status, 404);
    EXPECT_NE(
        Get("/DepatisNet/depatisnet?action=bibdat&docid=DE10000001A1").find("BIBLIO-CONTENT DE10000001A1"),
        std::string::npos);
}

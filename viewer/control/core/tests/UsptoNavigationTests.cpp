// Paging and section jumps of a 12-page patent served by a small image server on 127.0.0.1.
#include "viewercontrol/UsptoNavigation.h"

#include <officesim/Fixtures.h>
#include <officesim/Simulator.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

using namespace viewer;

namespace {

// Stands in for the control's window: the code under test reports through these overrides and each
// call is kept, so a test reads the latest status or message with back(). Runs() hands out a
// reference, so the page numbers written by the navigation are the ones checked here.
struct Site : DataPathSite {
    ViewRuns runs;
    std::vector<std::string> statuses;
    std::vector<std::string> messages;
    int endedRuns = 0;
    ViewRuns& Runs() override { return runs; }
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void EndRun() override { ++endedRuns; }
};

class UsptoNavigationTest : public ::testing::Test {
protected:
    // The index and section handlers capture the fixture and look at its fields when a request
    // arrives. A test can therefore change indexPage or missingSectionMarker after the server has
    // started, and the next request sees the change.
    void SetUp() override {
        sim.Get("/.piw", [this](const officesim::Request& r) {
            const std::string section = r.Param("SectionNum");
            if (!section.empty()) {
                if (missingSectionMarker)
                    return officesim::Response::Html("<html>busy</html>");
                // Indexed by SectionNum, which counts from 1, so slot 0 is a filler. SectionNum=4
                // answers PageNum=10, the first page of the claims.
                const int firsts[] = {0, 1, 3, 6, 10};
                const int n = std::stoi(section);
                return officesim::Response::Html("<html><!-- PageNum=" + std::to_string(firsts[n]) +
                                                 " --></html>");
            }
            return officesim::Response::Html(indexPage);
        });
        sim.Get("/.DImg", [](const officesim::Request& r) {
            return officesim::Response::Tiff(
                officesim::MakeLabelledG4Tiff("PAGE " + r.Param("PageNum"), 400, 300));
        });
        ASSERT_TRUE(sim.Start());
        settings.cacheFolder = cache.Path();
    }
    std::string PageUrl(int page) const {
        return sim.BaseUrl() + "/.DImg?Docid=US7654321&PageNum=" + std::to_string(page) +
               "&IDKey=K1&ImgFormat=tif";
    }
    // Counts logged requests whose query contains `part` as plain text. An empty `part` matches
    // any query, which gives the total for the path.
    std::size_t Requests(const std::string& path, const std::string& part) const {
        std::size_t n = 0;
        for (const auto& r : sim.Log())
            if (r.path == path && r.query.find(part) != std::string::npos)
                ++n;
        return n;
    }

    officesim::Simulator sim;
    testsupport::TempFolder cache;
    DataPathSettings settings;
    Site site;
    bool missingSectionMarker = false;
    // Names the four sections and the page count but not where a section starts; that takes a
    // further request with SectionNum, which the jump tests count.
    std::string indexPage =
        "<html>\n<!-- NumPages=12 -->\n<a href=\"?SectionNum=1\"><b>Front Page</b></a>"
        "<a href=\"?SectionNum=2\"><b>Drawings</b></a><a href=\"?SectionNum=3\"><b>Specifications"
        "</b></a><a href=\"?SectionNum=4\"><b>Claims</b></a></html>";
};

} // namespace

TEST_F(UsptoNavigationTest, TwelvePagePatentPagesAndJumps) {
    CTiffDataPath data(site, settings);
    UsptoNavigation nav(data, site, "http://home.example/");
    ASSERT_TRUE(nav.StartUsptoDocument(PageUrl(1)));
    EXPECT_EQ(site.statuses.back(), "FRONT PAGE");
    EXPECT_EQ(site.runs.pageCount, 12);
    EXPECT_TRUE(site.runs.ready);
    // The index is asked for with idkey=NONE although the page address carries IDKey=K1.
    EXPECT_EQ(Requests("/.piw", "idkey=NONE"), 1u);

    nav.Next();
    // Next() starts a transfer, so the page number, the status and the request count are checked
    // after it has ended.
    ASSERT_TRUE(data.WaitForTransfer());
    EXPECT_EQ(site.runs.currentPage, 2);
    EXPECT_EQ(site.statuses.back(), "Page 2");
    // The trailing & keeps the match exact: without it PageNum=2 would also match a number such as
    // 20.
    EXPECT_EQ(Requests("/.DImg", "PageNum=2&"), 1u);

    nav.Last();
    ASSERT_TRUE(data.WaitForTransfer());
    EXPECT_EQ(site.runs.currentPage, 12);
    EXPECT_EQ(site.statuses.back(), "LAST PAGE");

    nav.GoToSection(4); // Claims: its section page is read once
    ASSERT_TRUE(data.WaitForTransfer());
    EXPECT_EQ(site.runs.currentPage, 10);
    EXPECT_EQ(site.statuses.back(), "Claims - 10");
    // Leaving for the drawings makes the second jump to the claims a real move. The counts below
    // stay at 1 because the first page found for a section is remembered.
    nav.GoToSection(2);
    ASSERT_TRUE(data.WaitForTransfer());
    nav.GoToSection(4);
    ASSERT_TRUE(data.WaitForTransfer());
    EXPECT_EQ(Requests("/.piw", "SectionNum=4"), 1u);
    EXPECT_EQ(Requests("/.piw", "SectionNum=2"), 1u);

    // Go To the page shown does nothing; past the end gives its message.
    const auto before = sim.Log().size();
    // Page 10 is on screen after the jump to the claims, and 13 is past the 12 pages. Neither call
    // starts a transfer, so there is nothing to wait for.
    nav.GoToPage(10);
    nav.GoToPage(13);
    EXPECT_EQ(sim.Log().size(), before);
    EXPECT_EQ(site.messages.back(), "Requested Page is Out of Range.");

    nav.First();
    ASSERT_TRUE(data.WaitForTransfer());
    EXPECT_EQ(site.runs.currentPage, 1);
    EXPECT_EQ(site.statuses.back(), "FRONT PAGE");
}

TEST_F(UsptoNavigationTest, FailedSectionLookupStaysOnThePage) {
    CTiffDataPath data(site, settings);
    UsptoNavigation nav(data, site, "h");
    ASSERT_TRUE(nav.StartUsptoDocument(PageUrl(1)));
    // Page 5 is neither the first page of the document nor page 6, where section 3 starts, so a
    // wrong move in either direction would show.
    nav.GoToPage(5);
    ASSERT_TRUE(data.WaitForTransfer());
    // Switched on after the index was read: the document is open, and just the section answers
    // lose their PageNum comment.
    missingSectionMarker = true;
    const auto pagesBefore = Requests("/.DImg", "");
    nav.GoToSection(3);
    EXPECT_EQ(site.messages.back(), "Unable to Locate the Requested Section. Please try again.");
    EXPECT_EQ(site.runs.currentPage, 5);
    // There is no wait before these checks: the lookup has already failed when GoToSection
    // returns, and no page transfer was started.
    EXPECT_FALSE(data.Running());
    EXPECT_EQ(Requests("/.DImg", ""), pagesBefore);
}

TEST_F(UsptoNavigationTest, IndexFailures) {
    struct Case {
        const char* page;
        const char* message;
        const char* status;
    };
    // A page count of 123456 is treated like an absent one. The texts are compared as C strings,
    // so the message constants must end in a null character.
    const Case cases[] = {
        {"<html>Patent not found</html>", kNotFoundMessage.data(), "Error..."},
        {"<html>busy</html>", kMissingInfoMessage.data(), "Hit Refresh"},
        {"<html><!-- NumPages=123456 --></html>", kMissingInfoMessage.data(), "Hit Refresh"},
    };
    for (const Case& c : cases) {
        indexPage = c.page;
        // Each case gets its own Site, so a message or status left by the case before cannot
        // satisfy the checks.
        Site s;
        CTiffDataPath data(s, settings);
        UsptoNavigation nav(data, s, "h");
        EXPECT_FALSE(nav.StartUsptoDocument(PageUrl(1))) << c.page;
        ASSERT_FALSE(s.messages.empty());
        EXPECT_EQ(s.messages.back(), c.message);
        EXPECT_EQ(s.statuses.back(), c.status);
        EXPECT_FALSE(s.runs.ready);
        nav.Next(); // paging stays off
        EXPECT_FALSE(data.Running());
    }
    // An address without the query of a patent page is refused, whatever the server would answer.
    CTiffDataPath plain(site, settings);
    EXPECT_FALSE(UsptoNavigation(plain, site, "h").StartUsptoDocument("http://h/doc.tif"));
}

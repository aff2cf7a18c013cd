// The EPO engine on its own: a recording host instead of a page, the simulated EPO pages on
// 127.0.0.1 and the real PDF component.
#include "epo/CEngine_EPO.h"
#include "epo/EpoIds.h"
#include "officesim/EpoPages.h"
#include "officesim/Simulator.h"

#include "desktop/Desktop.h"
#include "offices/EngineFailure.h"
#include "testing/OfficeTestBed.h"
#include "testing/RecordingEngineHost.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>

using namespace epo;
namespace fs = std::filesystem;

namespace {

// Row texts of the downloader; throws once, at the first progress text of a body while armed.
struct FailingRows : DownloadRowSink {
    void SetItemText(int, int, const std::string& text) override {
        if (armed && text.rfind("Saving", 0) == 0) {
            armed = false;
            ++thrown;
            throw std::bad_alloc();
        }
    }
    bool armed = false;
    int thrown = 0;
};

class EpoEngine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(offices::ServePages(sim, server));
        setenv("SUITE_SETTINGS_DIR", (folder.Path() / "settings").c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(offices::DispatchComponent(PDF_COMPONENT, pdf));
        desktop::SetMessageSink(&messages);
        host.saveDir = folder.Path() / "save";
        host.pdf = &pdf;
        const std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());
        engine.m_strWorldwideHost = hostPort;
        engine.m_strHostBase = "http://" + hostPort;
        engine.m_strCollection = "EPODOC";
    }
    void TearDown() override { offices::StopOfficeTest(sim, server, pdf); }

    // Searches for "widget" and queues hit `hit` (0-based) as the page would.
    void QueueHit(size_t hit) {
        host.terms[0] = "widget";
        ASSERT_TRUE(engine.Search(host));
        ASSERT_GT(engine.m_hits.size(), hit);
        host.queue.push_back(
            DownloadItem{engine.m_hits[hit].strNumber, "", "", engine.m_hits[hit].strField4});
        host.fetches.clear();
    }
    std::vector<officesim::EpoRequest> Requests(const std::string& path) {
        return offices::RequestsTo(sim, path);
    }

    testsupport::TempFolder folder;
    officesim::EpoPages sim;
    officesim::Simulator server;
    CPdfComponent pdf;
    desktop::RecordingMessageSink messages;
    FailingRows rows; // row texts that can fail once; only some tests give them to the downloader
    offices::RecordingEngineHost host;
    CEngine_EPO engine;
};

} // namespace

TEST_F(EpoEngine, SearchTakesTheTermsFromItsHostAndReadsOnePage) {
    host.terms[0] = "widget & co";
    host.terms[6] = "ACME+Söhne";
    ASSERT_TRUE(engine.Search(host));
    EXPECT_EQ(engine.m_hits.size(), 15u);
    EXPECT_EQ(engine.m_nTotalResults, 30);
    EXPECT_EQ(engine.m_nPageCount, 2);
    EXPECT_EQ(engine.m_hits[0].strNumber, "1000001");
    const auto searches = Requests("/searchResults");
    ASSERT_EQ(searches.size(), 1u);
    // The terms arrive as typed: nothing in them changes the query.
    EXPECT_EQ(searches[0].params.find("TI")->second, "widget & co");
    EXPECT_EQ(searches[0].params.find("PA")->second, "ACME+Söhne");
    EXPECT_EQ(searches[0].params.count("AB"), 0u);
    // A text fetch: no file, no progress row.
    ASSERT_EQ(host.fetches.size(), 1u);
    EXPECT_TRUE(host.fetches[0].file.empty());
    EXPECT_EQ(host.folder, host.saveDir / "EPO" / "Temp");
}

TEST_F(EpoEngine, WholeDocumentGoesThroughItsHost) {
    QueueHit(0);
    host.preferences["V_E"] = "1";
    engine.DownloadAll(host);

    const fs::path patent = host.saveDir / "EPO" / "EP1000001";
    EXPECT_EQ(host.startedRows, std::vector<int>{0});
    EXPECT_EQ(host.Row(0), "Download Complete");
    EXPECT_EQ(host.Box(IDC_HTML_STATUS), "Complete");
    EXPECT_EQ(host.Box(IDC_PDF_STATUS), "Complete");
    EXPECT_EQ(host.lastFiles[offices::LastFile::Document], patent / "EP1000001-FULL.pdf");
    EXPECT_EQ(host.lastFiles[offices::LastFile::EpoClaimsHtml], patent / "EP1000001-claims.htm");
    // The page files are handed to the trash only after the verified merge, by an exact mask.
    EXPECT_EQ(host.trashMasks, std::vector<fs::path>{patent / "EP1000001--*.pdf"});
    EXPECT_TRUE(fs::exists(patent / "EP1000001--12.pdf"));
    EXPECT_EQ(host.opened, (std::vector<std::pair<fs::path, bool>>{{patent / "EP1000001-FULL.pdf", false}}));

    // What was fetched how: the detail and viewer pages as text, the HTML pages and the page
    // files into the patent folder with their progress on row 0.
    std::vector<std::string> labels;
    std::vector<int> pages;
    for (const auto& f : host.fetches) {
        if (f.file.empty())
            continue;
        EXPECT_EQ(f.file.parent_path(), patent);
        EXPECT_EQ(f.row, 0);
        if (!f.htmlLabel.empty())
            labels.push_back(f.htmlLabel);
        else {
            pages.push_back(f.page);
            EXPECT_EQ(f.pageCount, 12);
        }
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"Biblio", "Description", "Claims"}));
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(EpoEngine, ReadsSectionRangesFromTheViewerPage) {
    const std::string list =
        "<select><option value=\"1\" selected>1/12&nbsp;Abstract</option>"
        "<option value=\"2\">2/12</option><option value=\"3\">3/12&nbsp;Description</option>"
        "<option value=\"4\">4/12</option><option value=\"9\">9/12&nbsp;Claims</option>"
        "<option value=\"10\">10/12</option><option value=\"11\">11/12</option>"
        "<option value=\"12\">12/12&nbsp;Drawings</option></select>";
    CEngine_EPO& e = engine;
    e.ParsePageCounts(host, list);
    EXPECT_EQ(e.m_nErrorCode, 0);
    EXPECT_EQ(e.m_nPageTotal, 12);
    EXPECT_EQ(std::vector<int>(e.m_nFirstPage, e.m_nFirstPage + 4), (std::vector<int>{1, 3, 9, 12}));
    EXPECT_EQ(std::vector<int>(e.m_nLastPage, e.m_nLastPage + 4), (std::vector<int>{2, 8, 11, 12}))
        << "a label on the last option starts on the last page";
    EXPECT_FALSE(e.m_bPresent[4]);

    struct Case {
        std::string html;
        int code;
    } broken[] = {
        {"<select><option value=\"2\">", 628},
        {"<select><option value=\"1\">1/12</option></select>", 629},
        {"<select><option value=\"1\">1/x2&nbsp;</option></select>", 629},
        // Past the page-count bound: no page is fetched for such a count.
        {"<select><option value=\"1\">1/1000001&nbsp;</option></select>", 629},
        {"<select><option value=\"1\">1/2147483647&nbsp;</option></select>", 629},
        {"<select><option value=\"1\">1/12&nbsp;Abstract</option><option "
         "value=\"3\">3/12&nbsp;Claims</select>",
         633},
    };
    for (const auto& c : broken) {
        e.m_nErrorCode = 0;
        e.m_bError = 0;
        e.ParsePageCounts(host, c.html);
        EXPECT_EQ(e.m_nErrorCode, c.code) << c.html;
    }
}

// A worldwide detail page without any of its text links: no HTML file can be saved, so the HTML
// part reads as failed; the facsimile, when asked for, still comes.
TEST_F(EpoEngine, DetailPageWithoutTextLinksReportsTheHtmlPartFailed) {
    officesim::EpoDocument noLinks;
    noLinks.biblioHtml = noLinks.descriptionHtml = noLinks.claimsHtml = false;
    {
        auto lock = sim.Lock();
        sim.config.defaultDocument = noLinks;
    }
    struct Case {
        bool images;
        const char* row;
        int errorCode;
        const char* pdfBox;
    } cases[] = {
        {false, "Download error!!!", 622, "Failed"},
        {true, "Download Complete", 0, "Complete"},
    };
    QueueHit(0);
    const fs::path patent = host.saveDir / "EPO" / "EP1000001";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.images);
        host.choices.images = c.images;
        host.boxes.clear();
        host.statusMessages.clear();
        engine.DownloadAll(host);
        EXPECT_EQ(host.Row(0), c.row);
        EXPECT_EQ(host.Box(IDC_HTML_STATUS), "Failed");
        EXPECT_EQ(host.Box(IDC_PDF_STATUS), c.pdfBox);
        EXPECT_EQ(engine.m_nErrorCode, c.errorCode);
        EXPECT_FALSE(fs::exists(patent / "EP1000001-biblio.htm"));
        EXPECT_TRUE(host.GetLastFile(offices::LastFile::EpoBiblioHtml).empty());
        for (const auto& f : host.fetches)
            EXPECT_TRUE(f.htmlLabel.empty()) << f.url;
        host.fetches.clear();
    }
    EXPECT_TRUE(fs::exists(patent / "EP1000001-FULL.pdf"));
}

// An allocation failure while an answer is taken in (here a fetch that cannot get its memory)
// ends only that search or that row, with the office's number and a message; the files saved
// before and the next row are as they would be.
TEST_F(EpoEngine, AnAllocationFailureEndsOnlyItsSearchOrRow) {
    host.failAllocationOn = "/searchResults";
    host.terms[0] = "widget";
    EXPECT_FALSE(engine.Search(host));
    EXPECT_EQ(engine.m_nErrorCode, CEngine_EPO::kUnreadableAnswerError);
    EXPECT_TRUE(engine.m_bInternalError);
    EXPECT_TRUE(engine.m_hits.empty());
    EXPECT_EQ(host.statusCodes.back(), CEngine_EPO::kUnreadableAnswerError);
    EXPECT_EQ(host.messages, std::vector<std::string>{offices::kUnreadableAnswerText});

    QueueHit(0);
    QueueHit(1);
    host.failAllocationOn = "&pageNumber=3&";
    engine.DownloadAll(host);
    const fs::path first = host.saveDir / "EPO" / "EP1000001";
    EXPECT_EQ(host.Row(0), "Download error!!!");
    EXPECT_EQ(host.Row(1), "Download Complete");
    EXPECT_NE(
        std::find(host.statusCodes.begin(), host.statusCodes.end(), CEngine_EPO::kUnreadableAnswerError),
        host.statusCodes.end());
    EXPECT_EQ(host.messages.size(), 2u);
    for (const char* kept : {"EP1000001-biblio.htm", "EP1000001--1.pdf", "EP1000001--2.pdf"})
        EXPECT_TRUE(fs::exists(first / kept)) << kept;
    EXPECT_FALSE(fs::exists(first / "EP1000001-FULL.pdf"));
    EXPECT_TRUE(fs::exists(host.saveDir / "EPO" / "EP1000002" / "EP1000002-FULL.pdf"));
}

// The fault comes while the third page of the first row arrives, after its transfer started: the
// downloader must not stay busy with it, or every later fetch of the tab would be refused.
TEST_F(EpoEngine, AFaultInTheMiddleOfAPageEndsOnlyItsRow) {
    host.downloader.m_pList = &rows;
    host.terms[0] = "widget";
    ASSERT_TRUE(engine.Search(host));
    ASSERT_GE(engine.m_hits.size(), 2u);
    for (size_t hit : {0u, 1u})
        host.queue.push_back(
            DownloadItem{engine.m_hits[hit].strNumber, "", "", engine.m_hits[hit].strField4});
    host.beforeFetch = [&](CDownloadDataPath&) {
        if (rows.thrown == 0 && host.fetches.back().url.find("&pageNumber=3&") != std::string::npos)
            rows.armed = true;
    };
    engine.DownloadAll(host);
    EXPECT_EQ(rows.thrown, 1);
    EXPECT_EQ(host.downloader.m_bDone, 1);
    EXPECT_EQ(host.Row(0), "Download error!!!");
    EXPECT_EQ(host.Row(1), "Download Complete");
    const fs::path first = host.saveDir / "EPO" / "EP1000001";
    EXPECT_FALSE(fs::exists(first / "EP1000001--3.pdf"));
    EXPECT_FALSE(fs::exists(first / "EP1000001-FULL.pdf"));
    for (const std::string& name : offices::FileNames(first))
        EXPECT_NE(name.front(), '.') << "a temporary file was left: " << name;
    EXPECT_TRUE(fs::exists(host.saveDir / "EPO" / "EP1000002" / "EP1000002-FULL.pdf"));
}

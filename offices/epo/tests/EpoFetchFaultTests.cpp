// A fault in the middle of a page's body, through the real downloader against the simulated EPO
// pages: that row fails and the next row downloads as usual.
#include "epo/CEngine_EPO.h"
#include "officesim/EpoPages.h"
#include "officesim/Simulator.h"

#include "desktop/Desktop.h"
#include "offices/EngineFailure.h"
#include "testing/OfficeTestBed.h"
#include "testing/RecordingEngineHost.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <new>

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

class EpoFetchFault : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(offices::ServePages(sim, server));
        setenv("SUITE_SETTINGS_DIR", (folder.Path() / "settings").c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(offices::DispatchComponent(PDF_COMPONENT, pdf));
        desktop::SetMessageSink(&messages);
        host.saveDir = folder.Path() / "save";
        host.pdf = &pdf;
        host.downloader.m_pList = &rows;
        const std::string hostPort = "127.0.0.1:" + std::to_string(server.Port());
        engine.m_strWorldwideHost = hostPort;
        engine.m_strHostBase = "http://" + hostPort;
        engine.m_strCollection = "EPODOC";
    }
    void TearDown() override { offices::StopOfficeTest(sim, server, pdf); }

    testsupport::TempFolder folder;
    officesim::EpoPages sim;
    officesim::Simulator server;
    CPdfComponent pdf;
    desktop::RecordingMessageSink messages;
    offices::RecordingEngineHost host;
    FailingRows rows;
    CEngine_EPO engine;
};

} // namespace

// The fault comes while the third page of the first row arrives, after its transfer started: the
// downloader must not stay busy with it, or every later fetch of the tab would be refused.
TEST_F(EpoFetchFault, AFaultInTheMiddleOfAPageEndsOnlyItsRow) {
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

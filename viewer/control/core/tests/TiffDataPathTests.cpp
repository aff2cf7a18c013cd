// The data path end to end against the office simulator on 127.0.0.1: status texts, ready
// states, the cache file, and what faults of the answer (stall, cut, redirect, an HTML page)
// make the control report.
#include "viewercontrol/TiffDataPath.h"

#include "viewercontrol/UsptoAddress.h"

#include <http/Session.h>
#include <officesim/Fixtures.h>
#include <officesim/Simulator.h>
#include <officesim/UsptoPages.h>
#include <raster/ViewerFile.h>
#include <testing/ChildPeakMemory.h>
#include <testing/TempFolder.h>

#include "../../shared/core/tests/TiffFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

using namespace viewer;

namespace {

struct RecordingSite : DataPathSite {
    ViewRuns runs;
    std::vector<std::string> statuses;
    std::vector<int> readyStates;
    std::vector<TransferReport> reports;
    std::vector<std::string> messages;
    int rowsPainted = 0;
    int shownPages = 0;
    int shownHeight = 0;
    int startedDocuments = 0;
    int endedRuns = 0;
    std::vector<std::string> pageNumberAddresses;
    std::vector<std::string> pairAddresses;
    int restored = 0;
    int preferenceReads = 0;
    std::function<bool()> pump = [] { return true; };

    ViewRuns& Runs() override { return runs; }
    void SetStatus(const std::string& text) override { statuses.push_back(text); }
    void ReadyStateChanged(int state) override { readyStates.push_back(state); }
    void PaintRows(const raster::Image&, int first, int end) override { rowsPainted += end - first; }
    void ShowDocument(const std::filesystem::path&, const raster::Image& page, int pages) override {
        shownPages = pages;
        shownHeight = page.Height();
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowReport(const TransferReport& report) override { reports.push_back(report); }
    void EndRun() override { ++endedRuns; }
    void ReadPageNumber(const std::string& address) override { pageNumberAddresses.push_back(address); }
    void ReadPairPageInfo(const std::string& address) override {
        pairAddresses.push_back(address);
        if (const auto info = viewer::ReadPairPageInfo(address); info.errors.empty())
            runs.currentPage = info.page;
    }
    void RestorePreviousImage() override { ++restored; }
    void ReadDisplayPreferences() override { ++preferenceReads; }
    void StartUsptoDocument() override {
        ++startedDocuments;
        runs.ready = true;
        runs.pageCount = 12;
    }
    bool Pump() override { return pump(); }
    bool Saw(const std::string& text) const {
        return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
    }
};

class TiffDataPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        tiff = officesim::MakeLabelledG4Tiff("PAGE 1", 1728, 2200);
        sim.Get("/doc.tif", [this](const officesim::Request&) { return officesim::Response::Tiff(tiff); });
        sim.Get("/.DImg", [this](const officesim::Request& r) {
            return r.variant == "html" ? officesim::Response::Html("<html>Service busy</html>")
                                       : officesim::Response::Tiff(tiff);
        });
        sim.Get("/missingpatent.tif",
                [this](const officesim::Request&) { return officesim::Response::Tiff(tiff); });
        sim.Get("/index.html", [](const officesim::Request&) {
            return officesim::Response::Html("<html>\r\n<!-- NumPages=12 -->\r\n</html>\r\n");
        });
        ASSERT_TRUE(sim.Start());
        settings.cacheFolder = cache.Path();
    }
    std::string Url(const std::string& path) const { return sim.BaseUrl() + path; }
    std::string PageUrl(int page) const {
        return Url("/.DImg?Docid=US7654321&PageNum=" + std::to_string(page) + "&IDKey=K1&ImgFormat=tif");
    }

    officesim::Simulator sim;
    testsupport::TempFolder cache;
    DataPathSettings settings;
    RecordingSite site;
    std::string tiff;
};

} // namespace

TEST_F(TiffDataPathTest, PlainDocumentArrivesWholeWithItsTextsAndCacheFile) {
    std::filesystem::path file;
    {
        CTiffDataPath path(site, settings);
        ASSERT_TRUE(path.Open(Url("/doc.tif")));
        ASSERT_TRUE(path.WaitForTransfer());
        EXPECT_TRUE(path.IsTransferFinished());
        EXPECT_EQ(site.readyStates, (std::vector<int>{3, 4})); // 4 only once
        ASSERT_GE(site.statuses.size(), 4u);
        EXPECT_EQ(site.statuses[0], "Connecting....");
        EXPECT_EQ(site.statuses[1], "Please Wait..");
        EXPECT_EQ(site.statuses.back(), "100% complete");
        EXPECT_TRUE(site.Saw("Reading-->" + std::to_string(tiff.size())));
        EXPECT_EQ(site.shownPages, 1);
        EXPECT_EQ(site.shownHeight, 2200);
        EXPECT_EQ(site.rowsPainted, 2200);
        EXPECT_TRUE(site.reports.empty());
        EXPECT_EQ(path.HitCount(), 0);
        file = path.CacheFile();
        ASSERT_TRUE(path.CacheNameKnown());
        EXPECT_EQ(file.filename(), "doc.tif");
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), tiff);
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "the cache file goes with the control";
}

// A server that sends more than a page can be is stopped at the limit: the page fails as a
// network error and nothing is shown.
TEST_F(TiffDataPathTest, ABodyPastTheLimitIsStoppedAndNotShown) {
    DataPathSettings small = settings;
    small.bodyLimit = tiff.size() / 2;
    CTiffDataPath path(site, small);
    ASSERT_TRUE(path.Open(Url("/doc.tif")));
    ASSERT_TRUE(path.WaitForTransfer());
    EXPECT_TRUE(path.IsTransferFinished());
    EXPECT_EQ(site.shownPages, 0);
    EXPECT_FALSE(site.Saw("Reading-->" + std::to_string(tiff.size())));
    EXPECT_FALSE(site.Saw("100% complete"));
}

TEST_F(TiffDataPathTest, FirstUsptoPageStartsTheDocumentAndCountsAHit) {
    CTiffDataPath path(site, settings);
    path.SetHitCount(998);
    ASSERT_TRUE(path.Open(PageUrl(1)));
    ASSERT_TRUE(path.WaitForTransfer());
    EXPECT_TRUE(path.UsptoPage());
    EXPECT_EQ(path.HitCount(), 1);
    EXPECT_EQ(site.startedDocuments, 1);
    ASSERT_EQ(site.pageNumberAddresses.size(), 1u);
    EXPECT_EQ(site.pageNumberAddresses[0], PageUrl(1));
    EXPECT_TRUE(site.Saw("FRONT PAGE"));
    // The next page is read with the document's texts, and starts nothing again.
    site.runs.currentPage = 2;
    site.statuses.clear();
    ASSERT_TRUE(path.Open(PageUrl(2)));
    ASSERT_TRUE(path.WaitForTransfer());
    EXPECT_EQ(site.startedDocuments, 1);
    EXPECT_EQ(path.HitCount(), 2);
    EXPECT_TRUE(site.Saw("Request 2/12"));
    EXPECT_TRUE(site.Saw("Read 2/12-" + std::to_string(tiff.size())));
    EXPECT_EQ(site.statuses.back(), "Page 2");
}

TEST_F(TiffDataPathTest, FaultsGiveTheirReports) {
    struct Case {
        const char* name;
        officesim::Fault fault;
        const char* heading; // the report shown, or "" for none
        const char* message; // the message shown, or "" for none
        const char* lastStatus;
    };
    officesim::Fault cut;
    cut.cutAfter = tiff.size() / 2;
    officesim::Fault redirect;
    redirect.redirectTo = "/doc.tif";
    officesim::Fault html;
    html.variant = "html";
    const Case cases[] = {
        {"cut", cut, "NETWORK  ERROR", "",
         "Please use the Arrow Buttons to Navigate to the Next/Prev Page. The Network at the USPTO might be "
         "busy "
         "or slow.Aborting Reading this Page...."},
        {"redirect", redirect, "NETWORK  ERROR", "", nullptr},
        {"html", html, "", "Invalid Mime Type", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSite s;
        s.runs.ready = true;
        s.runs.pageCount = 12;
        CTiffDataPath path(s, settings);
        ASSERT_TRUE(path.Open(PageUrl(1))); // a whole first page: the document is a USPTO one
        ASSERT_TRUE(path.WaitForTransfer());
        s.runs.currentPage = 3;
        officesim::Fault f = c.fault;
        f.times = 1;
        sim.SetFault("/.DImg", f);
        const std::size_t targetAsked = sim.CountRequests("/doc.tif");
        ASSERT_TRUE(path.Open(PageUrl(3)));
        ASSERT_TRUE(path.WaitForTransfer());
        sim.ClearFaults();
        if (*c.heading) {
            ASSERT_EQ(s.reports.size(), 1u);
            EXPECT_EQ(s.reports[0].heading, c.heading);
            EXPECT_EQ(s.reports[0].pageLine, "Page 3");
            EXPECT_EQ(s.endedRuns, 1);
        } else {
            EXPECT_TRUE(s.reports.empty());
        }
        if (*c.message) {
            ASSERT_EQ(s.messages.size(), 1u);
            EXPECT_EQ(s.messages[0], c.message);
        }
        if (c.lastStatus) {
            EXPECT_EQ(s.statuses.back(), c.lastStatus);
        }
        if (std::string(c.name) == "redirect") {
            EXPECT_EQ(path.RedirectTarget(), Url("/doc.tif"));
            // The move is reported, not followed: the new address is never asked.
            EXPECT_EQ(sim.CountRequests("/doc.tif"), targetAsked);
        }
    }
}

TEST_F(TiffDataPathTest, UserAbortOfAStalledPageReportsReadingAborted) {
    site.runs.ready = true;
    site.runs.pageCount = 12;
    CTiffDataPath path(site, settings);
    ASSERT_TRUE(path.Open(PageUrl(1)));
    ASSERT_TRUE(path.WaitForTransfer());
    officesim::Fault stall;
    stall.stallAfter = tiff.size() / 2;
    sim.SetFault("/.DImg", stall);
    site.runs.currentPage = 2;
    ASSERT_TRUE(path.Open(PageUrl(2)));
    // The user presses Abort once part of the page has arrived.
    site.pump = [&] {
        if (site.Saw("Read 2/12-" + std::to_string(tiff.size() / 2)))
            path.Abort();
        return true;
    };
    EXPECT_TRUE(path.WaitForTransfer());
    ASSERT_EQ(site.reports.size(), 1u);
    EXPECT_EQ(site.reports[0].heading, "READING ABORTED");
    EXPECT_EQ(site.reports[0].pageLine, "Page 2");
    EXPECT_EQ(site.statuses.back(), "Aborted");
    EXPECT_TRUE(path.IsTransferFinished());
    // Another run of the same control starts clean.
    sim.ClearFaults();
    sim.ReleaseStalls();
    site.pump = [] { return true; };
    site.reports.clear();
    ASSERT_TRUE(path.Open(PageUrl(2)));
    ASSERT_TRUE(path.WaitForTransfer());
    EXPECT_TRUE(site.reports.empty());
    EXPECT_EQ(site.statuses.back(), "Page 2");
}

TEST_F(TiffDataPathTest, ClosingTheHostDuringAWaitStopsQuietly) {
    officesim::Fault stall;
    stall.stallAfter = 100;
    sim.SetFault("/doc.tif", stall);
    int pumps = 0;
    site.pump = [&] { return ++pumps < 5; };
    auto path = std::make_unique<CTiffDataPath>(site, settings);
    ASSERT_TRUE(path->Open(Url("/doc.tif")));
    EXPECT_FALSE(path->WaitForTransfer());
    EXPECT_FALSE(path->Running());
    EXPECT_TRUE(site.reports.empty());
    path.reset();
    sim.ReleaseStalls();
}

TEST_F(TiffDataPathTest, MissingPatentAndTextPages) {
    CTiffDataPath path(site, settings);
    ASSERT_TRUE(path.Open(Url("/missingpatent.tif?IDKey=K1&ImgFormat=tif")));
    ASSERT_TRUE(path.WaitForTransfer());
    EXPECT_EQ(site.startedDocuments, 0);
    EXPECT_EQ(site.statuses.back(), "Error...");
    ASSERT_EQ(site.messages.size(), 1u);
    EXPECT_EQ(site.messages[0], std::string(kPatentMissingMessage));

    path.SetImageTransfer(false);
    ASSERT_TRUE(path.Open(Url("/index.html")));
    ASSERT_TRUE(path.WaitForTransfer());
    path.SetImageTransfer(true);
    EXPECT_EQ(path.HtmlBody(), "<html><!-- NumPages=12 --></html>");
    EXPECT_TRUE(path.CacheNameKnown());
}

TEST_F(TiffDataPathTest, RefusesAddressesItCannotFetch) {
    CTiffDataPath path(site, settings);
    EXPECT_FALSE(path.Open("file:///etc/passwd"));
    EXPECT_FALSE(path.Open("not an address"));
    EXPECT_TRUE(path.IsTransferFinished());
    EXPECT_TRUE(site.statuses.empty());
}

// A local document is its own cache file: neither a later web document, nor a later text page,
// nor the control going away removes it; only files the data path wrote are removed.
TEST_F(TiffDataPathTest, LocalDocumentIsNeverRemoved) {
    testsupport::TempFolder local;
    const auto file = local.Path() / "mine.tif";
    {
        std::ofstream out(file, std::ios::binary);
        out << tiff;
    }
    std::filesystem::path written;
    {
        CTiffDataPath path(site, settings);
        path.OpenLocal(file);
        EXPECT_EQ(path.CacheFile(), file);
        EXPECT_TRUE(path.Complete());
        EXPECT_FALSE(path.ShownAsTiff());
        ASSERT_TRUE(path.Open(Url("/doc.tif")));
        ASSERT_TRUE(path.WaitForTransfer());
        EXPECT_TRUE(path.ShownAsTiff());
        written = path.CacheFile();
        path.SetImageTransfer(false);
        ASSERT_TRUE(path.Open(Url("/index.html")));
        ASSERT_TRUE(path.WaitForTransfer());
        path.SetImageTransfer(true);
        EXPECT_TRUE(std::filesystem::exists(file));
        path.OpenLocal(file);
        path.ResetData();
    }
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(written));
}

namespace {

// Application file pages of the simulated PAIR host, reached by its real name through the host
// map; the address names neither "pair" nor an image server path, so only the host setting
// makes it a PAIR page.
class PairDataPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            auto lock = pages.Lock();
            pages.config.pairApplications[kApp] = officesim::PairApplication{3, "placeholder"};
            pages.config.pairApplications[kHtmlApp] = officesim::PairApplication{3, "html"};
        }
        pages.Register(sim);
        ASSERT_TRUE(sim.Start());
        std::vector<http::HostMapping> map;
        for (const auto& host : sim.Hosts())
            map.push_back(http::HostMapping{host, 0, "127.0.0.1", sim.Port()});
        http::SetHostMap(map);
        settings.cacheFolder = cache.Path();
        settings.pairHost = officesim::kUsptoPairHost;
    }
    void TearDown() override {
        pages.ReleaseStalls();
        sim.Stop();
        http::SetHostMap({});
    }
    // A new SRC, as the browser gives it when the user pages on the PAIR site.
    bool Browse(CTiffDataPath& path, const std::string& address) {
        path.ResetData();
        return path.Open(address) && path.WaitForTransfer();
    }

    static constexpr const char* kApp = "10123456";
    static constexpr const char* kHtmlApp = "10999999";
    officesim::UsptoPages pages;
    officesim::Simulator sim;
    testsupport::TempFolder cache;
    DataPathSettings settings;
    RecordingSite site;
};

} // namespace

// Each page is recognised by the PAIR host, shown whole and read for its page information; the
// page past the last (the placeholder TIFF or an HTML page) ends the document: the previous
// image comes back, "LASTPAGE", and the current page is the last one shown.
TEST_F(PairDataPathTest, PagesUntilThePageAfterTheLast) {
    for (const char* app : {kApp, kHtmlApp}) {
        SCOPED_TRACE(app);
        RecordingSite s;
        CTiffDataPath path(s, settings);
        for (int index = 0; index < 3; ++index) {
            const std::string address = officesim::UsptoPages::PairPageAddress(app, index);
            ASSERT_TRUE(Browse(path, address));
            EXPECT_TRUE(path.PairMode());
            EXPECT_TRUE(path.ShownAsTiff());
            EXPECT_EQ(s.pairAddresses.back(), address);
            EXPECT_EQ(s.runs.currentPage, index + 1);
            EXPECT_EQ(s.statuses.back(), "Page " + std::to_string(index + 1));
        }
        EXPECT_EQ(s.pairAddresses.size(), 3u);
        EXPECT_TRUE(s.pageNumberAddresses.empty());
        EXPECT_EQ(s.startedDocuments, 0);
        EXPECT_EQ(path.HitCount(), 0) << "PAIR pages are not counted as patent hits";

        ASSERT_TRUE(Browse(path, officesim::UsptoPages::PairPageAddress(app, 3)));
        EXPECT_TRUE(path.PastLastPage());
        EXPECT_FALSE(path.ShownAsTiff());
        EXPECT_EQ(s.pairAddresses.size(), 3u) << "a page past the last is not read";
        EXPECT_TRUE(s.runs.lastPage);
        EXPECT_EQ(s.runs.currentPage, 3);
        EXPECT_EQ(s.statuses.back(), "LASTPAGE");
        EXPECT_EQ(s.restored, std::string(app) == kApp ? 1 : 0);
        EXPECT_TRUE(s.reports.empty());
        EXPECT_TRUE(s.messages.empty());
    }
}

// The host setting decides: the same pages under another PAIR host setting are plain documents.
TEST_F(PairDataPathTest, OnlyTheConfiguredHostIsPair) {
    settings.pairHost = "pair-elsewhere.example";
    CTiffDataPath path(site, settings);
    ASSERT_TRUE(Browse(path, officesim::UsptoPages::PairPageAddress(kApp, 1)));
    EXPECT_FALSE(path.PairMode());
    EXPECT_TRUE(site.pairAddresses.empty());
}

// A stalled PAIR page aborted by the user: "Aborted", the reading report, no page information.
TEST_F(PairDataPathTest, AbortedPageEndsAsAborted) {
    CTiffDataPath path(site, settings);
    ASSERT_TRUE(Browse(path, officesim::UsptoPages::PairPageAddress(kApp, 0)));
    officesim::Fault stall;
    stall.stallAfter = 200;
    sim.SetFault(officesim::kUsptoPairPath, stall);
    path.ResetData();
    ASSERT_TRUE(path.Open(officesim::UsptoPages::PairPageAddress(kApp, 1)));
    site.pump = [&] {
        if (site.Saw("Read 1-200"))
            path.Abort();
        return true;
    };
    EXPECT_TRUE(path.WaitForTransfer());
    EXPECT_EQ(site.statuses.back(), "Aborted");
    ASSERT_EQ(site.reports.size(), 1u);
    EXPECT_EQ(site.reports[0].heading, "READING ABORTED");
    EXPECT_EQ(site.pairAddresses.size(), 1u);
}

// The image servers' "missingpatent" page: the patent-missing message instead of a document.
TEST_F(PairDataPathTest, MissingPatentPageFromTheImageServer) {
    CTiffDataPath path(site, settings);
    ASSERT_TRUE(Browse(path, std::string("http://") + officesim::kUsptoImageHost1 +
                                 officesim::kUsptoMissingPatentPath));
    EXPECT_TRUE(path.UsptoPage());
    EXPECT_TRUE(path.PatentMissing());
    EXPECT_FALSE(path.PairMode());
    EXPECT_EQ(site.startedDocuments, 0);
    EXPECT_EQ(site.statuses.back(), "Error...");
    EXPECT_EQ(site.messages, (std::vector<std::string>{std::string(kPatentMissingMessage)}));
}

// An LZW TIFF or a GIF from a web address is refused as the same file is from disk: its
// message, the previous page back, nothing shown; a G4 page from the same server is shown.
TEST_F(TiffDataPathTest, RefusedFormatsOverTheNetworkShowTheirMessage) {
    const std::filesystem::path lzw = cache.Path() / "fixture-lzw.tif";
    viewertest::WriteTiff(lzw, {COMPRESSION_LZW, PHOTOMETRIC_RGB, 3, 8});
    const std::string lzwBytes = testsupport::ReadFile(lzw);
    // A one-pixel GIF.
    const unsigned char gifBytes[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                      0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x2c, 0x00, 0x00, 0x00, 0x00,
                                      0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    const std::string gif(reinterpret_cast<const char*>(gifBytes), sizeof gifBytes);
    sim.Get("/lzw.tif", [&](const officesim::Request&) { return officesim::Response::Tiff(lzwBytes); });
    sim.Get("/pic.gif", [&](const officesim::Request&) {
        officesim::Response r = officesim::Response::Tiff(gif);
        r.contentType = "image/gif";
        return r;
    });
    struct Case {
        const char* path;
        bool refused;
    } cases[] = {{"/lzw.tif", true}, {"/pic.gif", true}, {"/doc.tif", false}};
    CTiffDataPath path(site, settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        site.messages.clear();
        site.statuses.clear();
        site.shownPages = 0;
        site.restored = 0;
        ASSERT_TRUE(path.Open(Url(c.path)));
        ASSERT_TRUE(path.WaitForTransfer());
        EXPECT_TRUE(path.Complete());
        EXPECT_EQ(site.statuses.back(), "100% complete");
        if (c.refused) {
            EXPECT_EQ(site.messages,
                      std::vector<std::string>{"Sorvia does not support LZW TIFF and GIF formats"});
            EXPECT_EQ(site.shownPages, 0) << "nothing of the refused file is shown";
            EXPECT_EQ(site.restored, 1);
            EXPECT_FALSE(path.ShownAsTiff());
        } else {
            EXPECT_TRUE(site.messages.empty());
            EXPECT_EQ(site.shownPages, 1);
            EXPECT_TRUE(path.ShownAsTiff());
        }
    }
}

// Each transfer reads the display preferences again once, when its first data arrive, whether
// the body is a page or a text page, however many chunks it comes in.
TEST_F(TiffDataPathTest, DisplayPreferencesAreReadAtTheFirstDataOfEachTransfer) {
    CTiffDataPath path(site, settings);
    const std::pair<const char*, int> steps[] = {{"/doc.tif", 1}, {"/index.html", 2}, {"/doc.tif", 3}};
    for (const auto& [address, reads] : steps) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(path.Open(Url(address)));
        ASSERT_TRUE(path.WaitForTransfer());
        EXPECT_EQ(site.preferenceReads, reads);
    }
}

// The folders of processes that are gone go when a data path starts; folders of running
// processes (this one, init), links, files and other names stay.
TEST(StaleCacheFolders, OnlyFoldersOfProcessesThatAreGoneAreRemoved) {
    testsupport::TempFolder root;
    // A pid that surely ran and is gone: a child that has ended and been reaped.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string gone = std::to_string(child);
    const std::string self = std::to_string(::getpid());
    const std::filesystem::path outside = root.Path() / "outside";
    std::filesystem::create_directories(outside / "keep");
    struct Entry {
        std::string name;
        enum { Folder, File, Link } kind;
        bool stays;
    } entries[] = {
        {gone + "-1", Entry::Folder, false}, {gone + "-27", Entry::Folder, false},
        {self + "-1", Entry::Folder, true},  {"1-1", Entry::Folder, true},
        {gone + "-x", Entry::Folder, true},  {gone, Entry::Folder, true},
        {"-" + gone, Entry::Folder, true},   {"notes", Entry::Folder, true},
        {gone + "-3", Entry::File, true},    {gone + "-4", Entry::Link, true},
    };
    for (const Entry& e : entries) {
        const std::filesystem::path p = root.Path() / e.name;
        if (e.kind == Entry::Folder) {
            std::filesystem::create_directories(p / "inner");
            testsupport::WriteFile(p / "inner" / "page.tif", "cached");
        } else if (e.kind == Entry::File) {
            testsupport::WriteFile(p, "a file");
        } else {
            std::filesystem::create_directory_symlink(outside, p);
        }
    }
    RecordingSite site;
    DataPathSettings settings;
    settings.cacheFolder = root.Path();
    CTiffDataPath path(site, settings);
    for (const Entry& e : entries)
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(root.Path() / e.name)), e.stays)
            << e.name;
    EXPECT_TRUE(std::filesystem::exists(outside / "keep")) << "nothing behind a link is touched";
}

// The text limit bounds what the control reads as text: an index page, and an HTML answer to an
// image request; an image under the body limit is shown whatever its size against it.
TEST_F(TiffDataPathTest, TheTextLimitBoundsTextPagesOnly) {
    sim.Get("/big-index.html", [](const officesim::Request&) {
        return officesim::Response::Html("<html>\r\n" + std::string(4000, 'x') + "\r\n</html>");
    });
    struct Case {
        const char* name;
        const char* path;
        bool imageTransfer;
        bool fails;
    };
    const Case cases[] = {
        {"an index page past the text limit", "/big-index.html", false, true},
        {"an html answer to an image request", "/big-index.html", true, true},
        {"an index page whatever type its answer names", "/doc.tif", false, true},
        {"an index page within it", "/index.html", false, false},
        {"an image past the text limit", "/doc.tif", true, false},
    };
    DataPathSettings small = settings;
    small.textLimit = tiff.size() / 2;
    ASSERT_GT(small.textLimit, 100u) << "the index page fits";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSite s;
        CTiffDataPath path(s, small);
        path.SetImageTransfer(c.imageTransfer);
        ASSERT_TRUE(path.Open(Url(c.path)));
        ASSERT_TRUE(path.WaitForTransfer());
        EXPECT_EQ(s.reports.size(), c.fails ? 1u : 0u);
        EXPECT_EQ(path.CacheNameKnown(), !c.fails);
        if (!c.imageTransfer) {
            EXPECT_EQ(path.HtmlBody(), c.fails ? "" : "<html><!-- NumPages=12 --></html>");
        } else if (!c.fails) {
            EXPECT_EQ(s.shownPages, 1);
        }
    }
}

// The view keeps the shown document open for its further pages while later bodies arrive. A
// body of the same address that cannot be shown replaces the cache file by a new one, never by
// writing into the open one: the view still reads the pages it shows.
TEST_F(TiffDataPathTest, TheOpenDocumentSurvivesTheNextBodyOfItsAddress) {
    std::string body = tiff;
    sim.Get("/same.tif", [&](const officesim::Request&) { return officesim::Response::Tiff(body); });
    CTiffDataPath path(site, settings);
    ASSERT_TRUE(path.Open(Url("/same.tif")));
    ASSERT_TRUE(path.WaitForTransfer());
    ASSERT_EQ(site.shownPages, 1);
    raster::ViewerDocument shown;
    ASSERT_EQ(shown.Open(path.DocumentFile()), raster::kOk);
    raster::Image before;
    ASSERT_EQ(shown.LoadPage(0, before), raster::kOk);

    // As long as the page, and no TIFF past its header.
    std::fill(body.begin() + 8, body.end(), '\xff');
    site.shownPages = 0;
    ASSERT_TRUE(path.Open(Url("/same.tif")));
    ASSERT_TRUE(path.WaitForTransfer());
    EXPECT_EQ(site.shownPages, 0);
    EXPECT_EQ(testsupport::ReadFile(path.DocumentFile()), body) << "the cache file holds the last body";
    raster::Image after;
    ASSERT_EQ(shown.LoadPage(0, after), raster::kOk);
    EXPECT_TRUE(std::ranges::equal(after.Pixels(), before.Pixels()));
}

namespace {

// A body of over a hundred MiB, as a hostile server may send: a TIFF page, a GIF or an HTML page
// followed by filler. Made per request in the server's thread of this process, and sent from
// that string without a copy, so only what the control holds counts in the child.
struct HugeFetch {
    const char* name;
    const char* path;
    bool imageTransfer;
    bool chunked;            // sent without a Content-Length
    std::uint64_t bodyLimit; // the data path's limits
    std::uint64_t textLimit;
    std::uint64_t held; // what the body may cost at most, besides 64 MiB
    enum { Shown, Refused, Failed } outcome;
    friend void PrintTo(const HugeFetch& c, std::ostream* out) { *out << c.name; }
};

// Just past a power of two, where a buffer grown by doubling copies almost all of it.
constexpr std::size_t kHugeBody = std::size_t{144} << 20;
const std::uint64_t kDefaultBodyLimit = DataPathSettings{}.bodyLimit;
const std::uint64_t kDefaultTextLimit = DataPathSettings{}.textLimit;

class HugeFetchTest : public TiffDataPathTest, public ::testing::WithParamInterface<HugeFetch> {
protected:
    static officesim::Response Padded(std::string start, const char* type, bool chunked) {
        start.resize(kHugeBody, '\n');
        officesim::Response r{200, type, std::move(start), {}, {}};
        if (!chunked)
            r.cutAfter = kHugeBody; // a "cut" at its full length: sent from this string, no copy
        return r;
    }
};

} // namespace

// A page body is held once: the growth of a child that fetches it stays within the body's own
// size (or the limit it is stopped at) plus 64 MiB. Before, the feed decoder's copy, a body
// grown by copies, a page file read whole beside the body, or a text page copied character by
// character each held it a second time. One case a test: each forks once, while the simulator
// is idle (a child forked while a server thread allocates could inherit a held allocator lock).
TEST_P(HugeFetchTest, HoldsTheBodyOnce) {
    const HugeFetch& c = GetParam();
    for (const char* route : {"/huge.tif", "/huge-chunked.tif"}) {
        const bool chunked = std::string(route) == "/huge-chunked.tif";
        sim.Get(route,
                [this, chunked](const officesim::Request&) { return Padded(tiff, "image/tiff", chunked); });
    }
    sim.Get("/huge.gif", [](const officesim::Request&) {
        return Padded(std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13), "image/gif", false);
    });
    sim.Get("/huge.html",
            [](const officesim::Request&) { return Padded("<html><body>", "text/html", false); });
    officesim::Fault chunked;
    chunked.chunked = true;
    sim.SetFault("/huge-chunked.tif", chunked);

    DataPathSettings limited = settings;
    limited.bodyLimit = c.bodyLimit;
    limited.textLimit = c.textLimit;
    const std::int64_t growth = testsupport::ChildPeakMemoryGrowth([&] {
        RecordingSite s;
        CTiffDataPath path(s, limited);
        path.SetImageTransfer(c.imageTransfer);
        if (!path.Open(Url(c.path)) || !path.WaitForTransfer())
            throw std::runtime_error("the fetch did not run");
        // What the child saw reaches the test only as its end: an outcome other than the one
        // expected ends it by an exception, which the measurement reports as -1.
        const bool shown = s.shownPages == 1 && s.reports.empty();
        const bool refused = s.messages == std::vector<std::string>{std::string(kLzwNotSupported)};
        const bool failed = s.shownPages == 0 && s.reports.size() == 1;
        if ((c.outcome == HugeFetch::Shown && !shown) || (c.outcome == HugeFetch::Refused && !refused) ||
            (c.outcome == HugeFetch::Failed && !failed))
            throw std::runtime_error("another outcome");
    });
    ASSERT_GE(growth, 0) << "the child did not end with the outcome expected";
    EXPECT_LT(static_cast<std::uint64_t>(growth), c.held + (std::uint64_t{64} << 20))
        << "grew by " << growth << " bytes";
}

INSTANTIATE_TEST_SUITE_P(
    HugeBodies, HugeFetchTest,
    ::testing::Values(HugeFetch{"image", "/huge.tif", true, false, kDefaultBodyLimit, kDefaultTextLimit,
                                kHugeBody, HugeFetch::Shown},
                      HugeFetch{"image_chunked", "/huge-chunked.tif", true, true, kDefaultBodyLimit,
                                kDefaultTextLimit, kHugeBody, HugeFetch::Shown},
                      HugeFetch{"image_past_the_limit", "/huge.tif", true, false, kHugeBody / 2,
                                kDefaultTextLimit, kHugeBody / 2, HugeFetch::Failed},
                      HugeFetch{"refused_gif", "/huge.gif", true, false, kDefaultBodyLimit, kDefaultTextLimit,
                                kHugeBody, HugeFetch::Refused},
                      HugeFetch{"index_page_past_the_text_limit", "/huge.html", false, false,
                                kDefaultBodyLimit, kDefaultTextLimit, kDefaultTextLimit, HugeFetch::Failed},
                      HugeFetch{"html_answer_past_the_text_limit", "/huge.html", true, false,
                                kDefaultBodyLimit, kDefaultTextLimit, kDefaultTextLimit, HugeFetch::Failed}),
    [](const ::testing::TestParamInfo<HugeFetch>& info) { return info.param.name; });

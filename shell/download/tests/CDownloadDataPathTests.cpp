#include "shell/CDownloadDataPath.h"
#include "testing/RecordingMessageSink.h"

#include "desktop/Desktop.h"
#include "http/Session.h"
#include "officesim/Fixtures.h"
#include "officesim/Simulator.h"
#include "testing/ChildPeakMemory.h"
#include "testing/Gzip.h"
#include "testing/HangGuard.h"
#include "testing/RefusingPort.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace fs = std::filesystem;
using officesim::Fault;
using officesim::Request;
using officesim::Response;

namespace {

struct RowText {
    int row;
    int column;
    std::string text;
};

struct RecordingRows : DownloadRowSink {
    void SetItemText(int row, int column, const std::string& text) override {
        texts.push_back({row, column, text});
    }
    std::vector<RowText> texts;
};

struct CallbackPump : desktop::EventPump {
    void Pump() override {
        ++calls;
        if (onPump)
            onPump();
    }
    std::function<void()> onPump;
    int calls = 0;
};

using testsupport::ReadFile;

using testsupport::RefusingPort;

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        http::SetHostMap({});
        desktop::SetEventPump(&pump);
        desktop::SetMessageSink(&messages);
        dir = fs::temp_directory_path() / ("download-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);

        pdf = officesim::MakeLabelledPdf("EP1000000 P2");
        pdf += std::string("\0binary\0tail\r\n", 14); // NUL bytes after the PDF, kept exactly
        sim.Get("/page.pdf", [this](const Request&) { return Response::Pdf(pdf); });
        sim.Get("/text.html", [](const Request&) {
            return Response::Html("<html>\r\n<body>\r\nline one\r\nline two\n</body>\r\n</html>\r\n");
        });
        sim.Get("/claims.html", [](const Request&) {
            return Response::Html(
                "<html>\r\n<head><META NAME=\"k\" CONTENT=\"v\">\r\n<!--  MAIN CONTENT -->\r\n"
                "<a href=\"/cgi/claims\">Claims</a>\r\n</html>\r\n");
        });
        sim.Get("/error.html", [](const Request&) {
            return Response{404, "text/html", "<html>\r\nNo such patent\r\n</html>", {}};
        });
        sim.Get("/large.pdf", [](const Request&) { return Response::Pdf(std::string(300000, 'p')); });
        ASSERT_TRUE(sim.Start());

        d.m_pList = &rows;
        d.m_nListRow = 4;
    }
    void TearDown() override {
        sim.Stop();
        http::SetTimeouts({});
        desktop::SetEventPump(nullptr);
        desktop::SetMessageSink(nullptr);
        fs::remove_all(dir);
    }

    // The fetch contract as the engines follow it.
    bool Fetch(const std::string& url) {
        d.m_bDone = 1;
        d.Open(url);
        d.Wait();
        return d.m_bSuccess != 0;
    }
    std::string Url(const std::string& path) const { return sim.BaseUrl() + path; }

    // The folder holds nothing but `names`: no temporary file left behind.
    void ExpectOnlyFiles(std::vector<std::string> names) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(found, names);
    }

    officesim::Simulator sim;
    CDownloadDataPath d;
    RecordingRows rows;
    CallbackPump pump;
    desktop::RecordingMessageSink messages;
    fs::path dir;
    std::string pdf;
};

} // namespace

TEST_F(DownloadTest, TextModePageBecomesOneLine) {
    d.m_bSaveToFile = 0;
    ASSERT_TRUE(Fetch(Url("/text.html")));
    EXPECT_EQ(d.m_strText, "<html><body>line oneline two</body></html>");
    EXPECT_EQ(d.m_bDone, 1);
    EXPECT_TRUE(rows.texts.empty()); // no row text in text mode
    EXPECT_GT(pump.calls, 0);        // the GUI was pumped while waiting
}

TEST_F(DownloadTest, FileModeWritesExactBytesAndTextUpToTheFirstNul) {
    d.m_bSaveToFile = 1;
    d.m_strFilePath = (dir / "EP1000000--2.pdf").string();
    ASSERT_TRUE(Fetch(Url("/page.pdf")));
    EXPECT_EQ(ReadFile(d.m_strFilePath), pdf);
    EXPECT_EQ(d.m_strText, std::string(pdf.c_str()));
    EXPECT_EQ(officesim::ReadPdfLabel(ReadFile(d.m_strFilePath)), "EP1000000 P2");
    EXPECT_EQ(d.m_strContentType, "application/pdf");
    EXPECT_EQ(d.m_nHttpStatus, 200);
    ExpectOnlyFiles({"EP1000000--2.pdf"});
}

TEST_F(DownloadTest, PageFileGoesToItsHiddenFileAsItArrives) {
    const fs::path target = dir / "EP1--1.pdf";
    std::ofstream(target) << "old page";
    // A redirect first: only the final response's body may end up in the file.
    Fault redirect;
    redirect.redirectTo = "/large.pdf";
    sim.SetFault("/moved.pdf", redirect);
    sim.Get("/moved.pdf", [](const Request&) { return Response::Pdf("never served"); });
    Fault stall;
    stall.stallAfter = 4096;
    sim.SetFault("/large.pdf", stall);
    d.m_bSaveToFile = 1;
    d.m_strFilePath = target.string();
    std::uintmax_t hiddenSizeDuringStall = 0;
    bool sawStall = false;
    const testsupport::HangGuard guard;
    pump.onPump = [&] {
        if (sawStall || sim.StalledCount() == 0)
            return;
        // Half-way: the bytes so far reach disk under a hidden name while the server holds the
        // rest; the target is untouched. The server may be holding before the client has read
        // what it sent, so keep pumping until the bytes arrive (or a hang is plain).
        hiddenSizeDuringStall = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().filename().string().rfind(".EP1--1.pdf.", 0) == 0)
                hiddenSizeDuringStall = entry.file_size();
        }
        if (hiddenSizeDuringStall < 4096u && !guard.Expired())
            return;
        EXPECT_EQ(ReadFile(target), "old page");
        sawStall = true;
        sim.ReleaseStalls();
    };
    ASSERT_TRUE(Fetch(Url("/moved.pdf")));
    EXPECT_TRUE(sawStall);
    EXPECT_GE(hiddenSizeDuringStall, 4096u) << "the first bytes never reached the hidden file";
    EXPECT_EQ(ReadFile(target), std::string(300000, 'p'));
    EXPECT_EQ(d.m_nDataLength, 300000u);
    // No NUL: the text is the start of the body, as much as an error page needs.
    EXPECT_EQ(d.m_strText, std::string(CDownloadDataPath::kTextPrefix, 'p'));
    ExpectOnlyFiles({"EP1--1.pdf"});
}

TEST_F(DownloadTest, FileModeHtmlIsWrittenAfterItsCleanUpWithLineEndsKept) {
    d.m_bSaveToFile = 1;
    d.m_bCIPO = 1;
    d.m_bHtmlPage = 1;
    d.m_strLabel = "Claims";
    d.m_strCipoHost = "cipo.example";
    d.m_strFilePath = (dir / "claims.html").string();
    ASSERT_TRUE(Fetch(Url("/claims.html")));
    const std::string expected = "<html>\r\n<head><META NAME<!--  MAIN CONTENT -->\r\n"
                                 "<a href=\"http://cipo.example/cgi/claims\">Claims</a>\r\n</html>\r\n";
    EXPECT_EQ(ReadFile(d.m_strFilePath), expected);
    EXPECT_EQ(d.m_strText, expected);
}

TEST_F(DownloadTest, ProgressTextsAndColumns) {
    struct Case {
        const char* name;
        std::function<void(CDownloadDataPath&)> setup;
        std::string path;
        bool chunked;
        std::vector<std::string> texts;
        int column;
    };
    const std::string size = std::to_string(pdf.size());
    const Case cases[] = {
        {"epo page file, column 3",
         [](CDownloadDataPath& x) {
             x.m_bEPO = 1;
             x.m_nPage = 2;
             x.m_nPageCount = 5;
         },
         "/page.pdf",
         false,
         {"Connecting", "Requesting  2 of 5", "Saving 2 of 5->" + size},
         3},
        {"depatis html page, column 2",
         [](CDownloadDataPath& x) {
             x.m_bDEPATIS = 1;
             x.m_bHtmlPage = 1;
             x.m_strLabel = "Biblio";
         },
         "/page.pdf",
         false,
         {"Connecting", "Requesting  Biblio", "Saving Biblio->" + size},
         2},
        {"cipo percent with a known length",
         [](CDownloadDataPath& x) {
             x.m_bCIPO = 1;
             x.m_strPercentLabel = "Part 1";
         },
         "/page.pdf",
         false,
         {"Connecting", "Requesting  Part 1", "Saving Part 1->100%"},
         2},
        {"cipo without a length shows the bytes",
         [](CDownloadDataPath& x) {
             x.m_bCIPO = 1;
             x.m_strPercentLabel = "Part 1";
         },
         "/page.pdf",
         true,
         {"Connecting", "Requesting  Part 1", "Saving Part 1->" + size},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDownloadDataPath x;
        RecordingRows recorded;
        x.m_pList = &recorded;
        x.m_nListRow = 7;
        x.m_bSaveToFile = 1;
        x.m_strFilePath = (dir / "p.pdf").string();
        c.setup(x);
        sim.ClearFaults();
        if (c.chunked) {
            Fault chunked;
            chunked.chunked = true;
            sim.SetFault(c.path, chunked);
        }
        x.m_bDone = 1;
        x.Open(Url(c.path));
        x.Wait();
        EXPECT_EQ(x.m_bSuccess, 1);
        ASSERT_FALSE(recorded.texts.empty());
        std::vector<std::string> texts;
        for (const auto& t : recorded.texts) {
            EXPECT_EQ(t.row, 7);
            EXPECT_EQ(t.column, c.column);
            // Keep the first and last "Saving" text only: how many arrive depends on the chunks.
            if (!texts.empty() && texts.back().rfind("Saving", 0) == 0 && t.text.rfind("Saving", 0) == 0)
                texts.back() = t.text;
            else
                texts.push_back(t.text);
        }
        EXPECT_EQ(texts, c.texts);
    }
}

TEST_F(DownloadTest, AbortFromThePumpMidBodyLeavesNoFile) {
    const fs::path target = dir / "EP1--1.pdf";
    std::ofstream(target) << "old page";
    Fault stall;
    stall.stallAfter = 4096;
    sim.SetFault("/large.pdf", stall);
    d.m_bSaveToFile = 1;
    d.m_strFilePath = target.string();
    pump.onPump = [&] {
        if (sim.StalledCount() > 0 && !d.m_bAbort)
            d.Abort(); // the Stop button, pressed while the engine waits
    };
    EXPECT_FALSE(Fetch(Url("/large.pdf")));
    sim.ReleaseStalls();
    EXPECT_EQ(d.m_bDone, 1);
    EXPECT_EQ(d.m_bAbort, 1);
    EXPECT_EQ(ReadFile(target), "old page");
    ExpectOnlyFiles({"EP1--1.pdf"});
}

TEST_F(DownloadTest, FailedFileFetchesLeaveTheOldFile) {
    struct Case {
        const char* name;
        std::string path;
        Fault fault;
        bool html = false; // an HTML page, held whole, instead of a page file
    };
    Fault none;
    Fault cut;
    cut.cutAfter = 1000;
    Fault empty;
    empty.emptyBody = true;
    Fault movedNowhere; // a redirect status without a Location: nothing to follow
    movedNowhere.status = 302;
    Fault chunked; // the simulator adds "Transfer-Encoding: chunked" after the handler's gzip
    chunked.chunked = true;
    sim.Get("/packed.pdf", [this](const Request&) {
        return Response{200,
                        "application/pdf",
                        testsupport::Gzip(pdf + std::string(1 << 20, 'z')),
                        {{"Transfer-Encoding", "gzip"}}};
    });
    const Case cases[] = {
        {"http error status", "/error.html", none},
        {"connection cut mid-body", "/large.pdf", cut},
        {"empty body", "/page.pdf", empty},
        {"redirect status without a location", "/page.pdf", movedNowhere},
        {"html page with a redirect status without a location", "/claims.html", movedNowhere, true},
        {"transfer coding nobody asked for", "/packed.pdf", chunked},
    };
    const fs::path target = dir / "old.pdf";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(target, std::ios::trunc) << "old page";
        sim.ClearFaults();
        sim.SetFault(c.path, c.fault);
        d.m_bHtmlPage = c.html ? 1 : 0;
        d.m_bSaveToFile = 1;
        d.m_strFilePath = target.string();
        d.m_bSuccess = 1; // left over from an earlier fetch
        EXPECT_FALSE(Fetch(Url(c.path)));
        EXPECT_EQ(d.m_bDone, 1);
        EXPECT_EQ(ReadFile(target), "old page");
        ExpectOnlyFiles({"old.pdf"});
    }
}

TEST_F(DownloadTest, TextModeDeliversAnErrorPage) {
    d.m_bSaveToFile = 0;
    ASSERT_TRUE(Fetch(Url("/error.html")));
    EXPECT_EQ(d.m_strText, "<html>No such patent</html>");
    EXPECT_EQ(d.m_nHttpStatus, 404);
}

// An exception in the middle of a fetch (no memory while a row text is shown or while the GUI is
// pumped) ends that fetch as a failed one and goes on to the caller (an engine's row); the
// downloader is idle again, the old file stays, and the next fetch works.
TEST_F(DownloadTest, AFaultInTheMiddleOfAFetchEndsOnlyThatFetch) {
    enum class Where { Start, RowText, Pump };
    struct Case {
        const char* name;
        Where where;
        bool oneCall; // Fetch(url, file) instead of Open and Wait
    };
    const Case cases[] = {
        {"starting", Where::Start, false},
        {"showing a row text", Where::RowText, false},
        {"showing a row text, one call", Where::RowText, true},
        {"pumping the GUI", Where::Pump, false},
        {"pumping the GUI, one call", Where::Pump, true},
    };
    struct FailingRows : RecordingRows {
        void SetItemText(int row, int column, const std::string& text) override {
            if (fail && text.rfind("Saving", 0) == 0) {
                fail = false;
                throw std::bad_alloc();
            }
            RecordingRows::SetItemText(row, column, text);
        }
        bool fail = false;
    };
    struct FailingStart : CDownloadDataPath {
        void OnStartBinding() override {
            if (fail) {
                fail = false;
                throw std::bad_alloc();
            }
            CDownloadDataPath::OnStartBinding();
        }
        bool fail = false;
    };
    const fs::path target = dir / "EP1--1.pdf";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(target, std::ios::trunc) << "old page";
        Fault hold; // the rest of the body is held: the fault is surely in its middle
        hold.stallAfter = 4096;
        hold.times = 1;
        sim.SetFault("/large.pdf", hold);
        FailingStart fetcher;
        FailingRows failingRows;
        fetcher.m_pList = &failingRows;
        fetcher.fail = c.where == Where::Start;
        failingRows.fail = c.where == Where::RowText;
        bool failPump = c.where == Where::Pump;
        const testsupport::HangGuard guard;
        pump.onPump = [&] {
            if (failPump && sim.StalledCount() > 0) {
                failPump = false;
                throw std::bad_alloc();
            }
            if (guard.Expired())
                fetcher.Abort();
        };
        fetcher.m_bSaveToFile = 1;
        fetcher.m_strFilePath = target.string();
        bool thrown = false;
        try {
            if (c.oneCall) {
                fetcher.Fetch(Url("/large.pdf"), target.string());
            } else {
                fetcher.m_bDone = 1;
                fetcher.Open(Url("/large.pdf"));
                fetcher.Wait();
            }
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        sim.ReleaseStalls();
        EXPECT_TRUE(thrown);
        EXPECT_EQ(fetcher.m_bDone, 1);
        EXPECT_EQ(fetcher.m_bSuccess, 0);
        EXPECT_EQ(ReadFile(target), "old page");
        ExpectOnlyFiles({"EP1--1.pdf"});
        // The same downloader fetches the next page, to a file and as text.
        sim.ClearFaults();
        EXPECT_TRUE(fetcher.Fetch(Url("/large.pdf"), target.string()));
        EXPECT_EQ(ReadFile(target), std::string(300000, 'p'));
        EXPECT_TRUE(fetcher.Fetch(Url("/text.html")));
        EXPECT_EQ(fetcher.m_strText, "<html><body>line oneline two</body></html>");
        ExpectOnlyFiles({"EP1--1.pdf"});
    }
}

TEST_F(DownloadTest, EmptyBodyShowsNotRelevant) {
    Fault empty;
    empty.emptyBody = true;
    sim.SetFault("/text.html", empty);
    d.m_bSaveToFile = 0;
    d.m_strText = "stale";
    EXPECT_TRUE(Fetch(Url("/text.html")));
    EXPECT_EQ(d.m_strText, "");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Not relevant");
}

TEST_F(DownloadTest, UnstartableAndRefusedFetchesReturnAtOnce) {
    const RefusingPort refusing;
    const std::string urls[] = {"not a url", "ftp://127.0.0.1/x.pdf", "file:///etc/passwd",
                                "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/x.pdf"};
    // No time-out can end these fetches: only seeing that they cannot start or are refused does
    // (a retry would go on until the guard stops it).
    http::SetTimeouts({std::chrono::hours(1), std::chrono::hours(1)});
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        d.m_bSaveToFile = 1;
        d.m_strFilePath = (dir / "never.pdf").string();
        d.m_bSuccess = 1; // left over from an earlier fetch
        const testsupport::HangGuard guard;
        bool guardStopped = false;
        pump.onPump = [&] {
            if (!guardStopped && guard.Expired()) {
                guardStopped = true;
                d.Abort();
            }
        };
        EXPECT_FALSE(Fetch(url));
        EXPECT_FALSE(guardStopped) << "the fetch did not end by itself";
        EXPECT_EQ(d.m_bDone, 1);
        EXPECT_FALSE(fs::exists(d.m_strFilePath));
    }
}

TEST_F(DownloadTest, TargetThatCannotBeCreatedFails) {
    d.m_bSaveToFile = 1;
    d.m_strFilePath = (dir / "missing-folder" / "p.pdf").string();
    EXPECT_FALSE(Fetch(Url("/page.pdf")));
    EXPECT_FALSE(fs::exists(dir / "missing-folder"));
}

TEST_F(DownloadTest, AbortWithoutATransferEndsTheWait) {
    d.m_bDone = 0;
    d.Abort();
    EXPECT_EQ(d.m_bDone, 1);
    EXPECT_EQ(d.m_bAbort, 1);
    // The next fetch starts afresh.
    d.m_bSaveToFile = 0;
    EXPECT_TRUE(Fetch(Url("/text.html")));
    EXPECT_EQ(d.m_bAbort, 0);
}

TEST_F(DownloadTest, WaitStepLoopAsEnginesWriteIt) {
    d.m_bSaveToFile = 0;
    d.m_bDone = 1;
    ASSERT_TRUE(d.Open(Url("/text.html")));
    EXPECT_EQ(d.m_bDone, 0);
    while (!d.m_bDone)
        d.WaitStep();
    EXPECT_EQ(d.m_bSuccess, 1);
    EXPECT_EQ(d.m_strText, "<html><body>line oneline two</body></html>");
}

TEST_F(DownloadTest, OneCallFetchesToTextOrToAFile) {
    // A file fetch after a text fetch and a text fetch after a file fetch: the call sets the
    // mode and the target itself, whatever an earlier fetch left.
    const std::string target = (dir / "EP1000000--1.pdf").string();
    ASSERT_TRUE(d.Fetch(Url("/page.pdf"), target));
    EXPECT_EQ(d.m_bSaveToFile, 1);
    EXPECT_EQ(d.m_strFilePath, target);
    EXPECT_EQ(ReadFile(target), pdf);

    ASSERT_TRUE(d.Fetch(Url("/text.html")));
    EXPECT_EQ(d.m_bSaveToFile, 0);
    EXPECT_EQ(d.m_strText, "<html><body>line oneline two</body></html>");
    EXPECT_EQ(ReadFile(target), pdf) << "a text fetch never touches the last file target";

    EXPECT_FALSE(d.Fetch(Url("/error.html"), (dir / "error.pdf").string()));
    EXPECT_FALSE(fs::exists(dir / "error.pdf"));
    EXPECT_FALSE(d.Fetch("ftp://127.0.0.1/x.pdf"));
    EXPECT_EQ(d.m_bDone, 1);
    ExpectOnlyFiles({"EP1000000--1.pdf"});
}

// Answers a hostile server may give. The office's hosts are mapped to the simulator; the
// redirect checks work on the names in the URLs. Every failure leaves the old file of that name
// as it was and nothing else behind, and no request reaches a host outside the office.
class HostileAnswerTest : public DownloadTest {
protected:
    // A body of `size` bytes with no NUL byte, made per request and sent without a copy.
    static Response Huge(const char* type, std::size_t size) {
        Response r{200, type, std::string(size, 'x'), {}};
        r.cutAfter = size; // a "cut" at its full length: the simulator sends this string, no copy
        return r;
    }
    static Response Moved(const std::string& to) {
        return Response{302, "text/html", "<html>Moved</html>", {{"Location", to}}};
    }
    void SetUp() override {
        DownloadTest::SetUp();
        sim.Get("/huge.pdf", [](const Request&) { return Huge("application/pdf", kHugeBody); });
        sim.Get("/huge.html", [](const Request&) { return Huge("text/html", kHugeBody); });
        sim.Get("/to-other.pdf", [](const Request&) { return Moved("http://www.other.test/page.pdf"); });
        sim.Get("/to-image-host.pdf",
                [](const Request&) { return Moved("http://img.office.test/page.pdf"); });
        sim.Get("/to-file.pdf", [](const Request&) { return Moved("file:///etc/passwd"); });
        sim.Get("/to-other.html", [](const Request&) { return Moved("http://www.other.test/text.html"); });
        sim.Route("GET", "img.office.test", "/page.pdf", [this](const Request& r) {
            std::lock_guard lock(mutex);
            imageReferers.push_back(r.Header("Referer"));
            return Response::Pdf(pdf);
        });
        http::SetHostMap({{"www.office.test", 0, "127.0.0.1", sim.Port()},
                          {"img.office.test", 0, "127.0.0.1", sim.Port()},
                          {"www.other.test", 0, "127.0.0.1", sim.Port()}});
        d.SetSizeLimits(kTextCap, kFileCap);
    }
    void TearDown() override {
        http::SetHostMap({});
        DownloadTest::TearDown();
    }
    std::size_t RequestsTo(const std::string& host) const {
        const auto log = sim.Log();
        return static_cast<std::size_t>(std::count_if(
            log.begin(), log.end(), [&](const auto& entry) { return entry.host.rfind(host, 0) == 0; }));
    }

    static constexpr std::size_t kHugeBody = 100'000'000;
    // Lowered limits: a text page of 8 MiB, a page file of 48 MiB. Without its 64 KiB bound the
    // text kept of a page file would grow to the file limit.
    static constexpr std::uint64_t kTextCap = 8ull << 20;
    static constexpr std::uint64_t kFileCap = 48ull << 20;
    std::mutex mutex;
    std::vector<std::string> imageReferers;
};

TEST_F(HostileAnswerTest, FailsAsAFailedDownloadAndLeavesTheOldFile) {
    struct Case {
        const char* name;
        const char* path;
        bool html; // an HTML page, held whole, instead of a page file
    };
    const Case cases[] = {
        {"page file past its limit, no NUL byte", "/huge.pdf", false},
        {"html page past the text limit", "/huge.html", true},
        {"redirect to another host", "/to-other.pdf", false},
        {"redirect of an html page to another host", "/to-other.html", true},
        {"redirect to a file", "/to-file.pdf", false},
    };
    const fs::path target = dir / "old.pdf";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(target, std::ios::trunc) << "old page";
        sim.ClearLog();
        d.m_bHtmlPage = c.html ? 1 : 0;
        d.m_bEPO = 1;
        d.m_strLabel = "Biblio";
        d.m_bSuccess = 1; // left over from an earlier fetch
        EXPECT_FALSE(d.Fetch(std::string("http://www.office.test") + c.path, target.string()));
        EXPECT_EQ(d.m_bDone, 1);
        EXPECT_EQ(ReadFile(target), "old page");
        ExpectOnlyFiles({"old.pdf"});
        EXPECT_LE(d.m_strText.size(), kTextCap);
        EXPECT_EQ(RequestsTo("www.office.test"), 1u);
        EXPECT_EQ(RequestsTo("www.other.test"), 0u);
    }
}

TEST_F(HostileAnswerTest, TextPagePastItsLimitFails) {
    d.m_strText = "stale";
    EXPECT_FALSE(d.Fetch("http://www.office.test/huge.html"));
    EXPECT_EQ(d.m_bDone, 1);
    EXPECT_TRUE(d.m_strText.empty());
}

TEST_F(HostileAnswerTest, RedirectWithinTheOfficeIsFollowedWithoutAReferer) {
    const fs::path target = dir / "EP1--1.pdf";
    ASSERT_TRUE(d.Fetch("http://www.office.test/to-image-host.pdf", target.string()));
    EXPECT_EQ(ReadFile(target), pdf);
    ASSERT_EQ(imageReferers.size(), 1u);
    EXPECT_EQ(imageReferers[0], "") << "the office address was told to another host";
    ExpectOnlyFiles({"EP1--1.pdf"});
}

// Memory stays far below the body: a page file keeps only the start of its text, and a page
// past its limit is stopped at the limit. One case a test: each forks once, while the simulator
// in this process is idle, since a child forked while a server thread is busy sending an earlier
// body could start with an allocator lock that thread held.
struct HugeBody {
    const char* name;
    const char* path;
    bool toFile;
    std::int64_t bound;
};

class HugeBodyTest : public HostileAnswerTest, public ::testing::WithParamInterface<HugeBody> {};

TEST_P(HugeBodyTest, KeepsMemoryBounded) {
    const HugeBody& c = GetParam();
    const fs::path target = dir / "EP1--1.pdf";
    const std::int64_t growth = testsupport::ChildPeakMemoryGrowth(
        [&] { d.Fetch(std::string("http://www.office.test") + c.path, c.toFile ? target.string() : ""); });
    ASSERT_GE(growth, 0) << "the child did not finish";
    EXPECT_LT(growth, c.bound) << "grew by " << growth << " bytes";
    ExpectOnlyFiles({});
}

INSTANTIATE_TEST_SUITE_P(HostileAnswer, HugeBodyTest,
                         ::testing::Values(HugeBody{"page_file", "/huge.pdf", true, 16 << 20},
                                           HugeBody{"text_page", "/huge.html", false, 32 << 20}),
                         [](const ::testing::TestParamInfo<HugeBody>& info) { return info.param.name; });

/*
 * Runs the downloader against a real HTTP server on the loopback address, covering text mode, file
 * mode and several ways to fail. A test sets the downloader's fields, calls Open and then drives
 * WaitStep through Wait until m_bDone is set; the results are read after that. One downloader
 * serves several downloads in a row, so the tests also cover its reuse.
 */
#include "offices/OfficeDownloader.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace offices;

namespace {

class LocalServer {
public:
    LocalServer() {
        server.Get("/crlf", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("line1\r\nline2\nline3", "text/html");
        });
        server.Get("/binary", [](const httplib::Request&, httplib::Response& res) {
            // The length is passed because a string built from the bare literal would end at the
            // zero byte.
            res.set_content(std::string("%PDF-\0\1\2tail", 11), "application/pdf");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("<html>Not Found</html>", "text/html");
        });
        server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            // Stalls for about two seconds at most, in steps of 10 ms, so that the destructor's
            // flag can end it early.
            for (int i = 0; i < 200 && !stop; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        // The system picks a free port, which is known before the thread starts, so Url can use
        // it.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Without this wait a test could connect before the server accepts requests.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        // The flag is set first so that a handler still in "/stall" returns soon and does not hold
        // up the join.
        stop = true;
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    std::thread thread;
    std::atomic<bool> stop{false};
    int port = 0;
};

// The engine's wait: poll until done, calling `onStep` like the GUI pump would.
template <typename F> void Wait(OfficeDownloader& dl, F onStep) {
    while (!dl.m_bDone) {
        dl.WaitStep();
        onStep();
    }
}

std::filesystem::path TempDir() {
    // Process id and test name keep test runs in parallel from sharing a folder.
    auto dir = std::filesystem::temp_directory_path() /
               ("offdl-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

TEST(OfficeDownloader, TextModeJoinsLinesAndFileModeKeepsExactBytes) {
    LocalServer srv;
    OfficeDownloader dl;
    dl.m_bDone = 1;
    dl.Open(srv.Url("/crlf"));
    Wait(dl, [] {});
    ASSERT_TRUE(dl.m_bSuccess);
    EXPECT_EQ(dl.m_strText, "line1line2line3");

    const auto dir = TempDir();
    dl.m_bSaveToFile = 1;
    dl.m_strFilePath = (dir / "p.pdf").string();
    dl.Open(srv.Url("/binary"));
    Wait(dl, [] {});
    ASSERT_TRUE(dl.m_bSuccess);
    std::ifstream in(dir / "p.pdf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, std::string("%PDF-\0\1\2tail", 11));
    // In file mode the text ends before the zero byte, while the file holds all the bytes.
    EXPECT_EQ(dl.m_strText, "%PDF-");
    std::filesystem::remove_all(dir);
}

TEST(OfficeDownloader, FailuresLeaveNoFile) {
    LocalServer srv;
    const auto dir = TempDir();
    OfficeDownloader dl;
    dl.m_bSaveToFile = 1;
    dl.m_strFilePath = (dir / "x.pdf").string();

    dl.Open(srv.Url("/missing"));
    Wait(dl, [] {});
    EXPECT_FALSE(dl.m_bSuccess);
    EXPECT_EQ(dl.m_nStatus, 404);

    // No Wait here: m_bDone must already be set when Open returns.
    dl.Open("ftp://127.0.0.1/x");
    EXPECT_EQ(dl.m_bDone, 1) << "an unusable URL ends at once";
    EXPECT_FALSE(dl.m_bSuccess);

    dl.Open("http://127.0.0.1:1/refused");
    Wait(dl, [] {});
    EXPECT_FALSE(dl.m_bSuccess);

    const auto start = std::chrono::steady_clock::now();
    dl.Open(srv.Url("/stall"));
    int steps = 0;
    Wait(dl, [&] {
        // The abort comes from inside the wait loop, on the fifth step, while the server is still
        // stalling.
        if (++steps == 5)
            dl.Abort();
    });
    EXPECT_FALSE(dl.m_bSuccess);
    EXPECT_TRUE(dl.m_bAbort);
    // One second is well below the two seconds of the stall, so waiting for the answer would fail
    // this.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "abort does not wait";
    // All four downloads had the same target path, so one check at the end covers them.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

/*
 * Drives a live Simulator with real HTTP requests and checks routing, logging, faults, stalls and
 * the host map text. The fixture registers its routes and starts the server before each test, and
 * the Simulator's destructor stops it afterwards. Tests that stall an answer send the request from
 * a second thread and wait for StalledCount() before they release or stop, because the request
 * blocks its own thread until then.
 */
#include "officesim/Simulator.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <thread>

using officesim::Fault;
using officesim::Request;
using officesim::Response;
using officesim::Simulator;

namespace {

class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Its answer depends on the fault's variant and on the q parameter, so tests can see both
        // reach the handler.
        sim.Get("/page", [](const Request& r) {
            if (r.variant == "refusal")
                return Response::Html("<html>refused</html>");
            return Response::Html("line one\nline two\n" + r.Param("q"));
        });
        // Same path as above but with a named host, which must win for that host only.
        sim.Route("GET", "office.example", "/page",
                  [](const Request&) { return Response::Html("office page"); });
        sim.Get("/docs/*", [](const Request& r) { return Response::Pdf("doc " + r.path); });
        ASSERT_TRUE(sim.Start());
    }
    // The port is known only after Start(), so clients are made on demand rather than in the
    // fixture's constructor.
    httplib::Client Client() {
        httplib::Client client("127.0.0.1", sim.Port());
        client.set_keep_alive(false);
        return client;
    }
    Simulator sim;
};

} // namespace

TEST_F(SimulatorTest, RoutesByPathPrefixAndHost) {
    auto client = Client();
    auto plain = client.Get("/page?q=hello%20world");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 200);
    // The handler sees the decoded parameter: "hello%20world" arrives as "hello world".
    EXPECT_EQ(plain->body, "line one\nline two\nhello world");

    // Capitals and the port in the Host header must not keep the request from matching
    // "office.example".
    auto hosted = client.Get("/page", {{"Host", "Office.Example:80"}});
    ASSERT_TRUE(hosted);
    EXPECT_EQ(hosted->body, "office page");

    auto prefixed = client.Get("/docs/a/b.pdf");
    ASSERT_TRUE(prefixed);
    EXPECT_EQ(prefixed->body, "doc /docs/a/b.pdf");
    EXPECT_EQ(prefixed->get_header_value("Content-Type"), "application/pdf");

    auto missing = client.Get("/nothing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(SimulatorTest, LogsMethodHostPathAndRawQuery) {
    auto client = Client();
    ASSERT_TRUE(client.Get("/page?q=a%20b&x=1", {{"Host", "office.example:80"}}));
    ASSERT_TRUE(client.Post("/form?y=2", "a=1", "application/x-www-form-urlencoded"));
    const auto log = sim.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].host, "office.example:80");
    EXPECT_EQ(log[0].path, "/page");
    // The query is logged undecoded and without the question mark.
    EXPECT_EQ(log[0].query, "q=a%20b&x=1");
    EXPECT_EQ(log[1].method, "POST");
    EXPECT_EQ(log[1].query, "y=2");
    EXPECT_EQ(sim.CountRequests("/page"), 1u);
    sim.ClearLog();
    EXPECT_TRUE(sim.Log().empty());
}

TEST_F(SimulatorTest, FaultsChangeTheAnswer) {
    struct Case {
        const char* name;
        Fault fault;
        int status;
        std::string body;
    };
    Fault status;
    status.status = 503;
    Fault body;
    body.body = "other";
    Fault variant;
    variant.variant = "refusal";
    Fault empty;
    empty.emptyBody = true;
    Fault crlf;
    crlf.crlf = true;
    // The requests below send no q parameter, so the handler's unchanged body ends right after
    // "line two\n".
    const Case cases[] = {
        {"status", status, 503, "line one\nline two\n"},   {"body", body, 200, "other"},
        {"variant", variant, 200, "<html>refused</html>"}, {"empty body", empty, 200, ""},
        {"crlf", crlf, 200, "line one\r\nline two\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round replaces the fault of the round before, so the cases do not add up.
        sim.SetFault("/page", c.fault);
        auto client = Client();
        auto res = client.Get("/page");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status);
        EXPECT_EQ(res->body, c.body);
    }
    sim.ClearFaults();
    auto res = Client().Get("/page");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body, "line one\nline two\n");
}

TEST_F(SimulatorTest, GlobalFaultYieldsToPathFaultAndCountsDown) {
    Fault global;
    global.status = 500;
    global.times = 1;
    sim.SetGlobalFault(global);
    Fault path;
    path.body = "path fault";
    sim.SetFault("/docs/x", path);
    auto client = Client();
    // The path fault answers here and leaves the global fault's single use for the next request.
    EXPECT_EQ(client.Get("/docs/x")->body, "path fault");
    EXPECT_EQ(client.Get("/page")->status, 500);
    EXPECT_EQ(client.Get("/page")->status, 200); // used up
}

TEST_F(SimulatorTest, RedirectSendsLocation) {
    Fault redirect;
    redirect.redirectTo = "/docs/moved";
    sim.SetFault("/page", redirect);
    auto client = Client();
    auto res = client.Get("/page");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);
    EXPECT_EQ(res->get_header_value("Location"), "/docs/moved");
}

TEST_F(SimulatorTest, CutAfterBytesClosesTheConnectionEarly) {
    Fault cut;
    cut.cutAfter = 5;
    sim.SetFault("/page", cut);
    auto client = Client();
    std::string received;
    // The call as a whole fails, so the receiver collects the bytes that did arrive.
    auto res = client.Get("/page", [&](const char* data, size_t len) {
        received.append(data, len);
        return true;
    });
    EXPECT_FALSE(res); // the announced length never arrived
    // The first 5 bytes of "line one" are "line " with its space.
    EXPECT_EQ(received, "line ");
}

TEST_F(SimulatorTest, ChunkedAnswerHasNoLength) {
    Fault chunked;
    chunked.chunked = true;
    sim.SetFault("/page", chunked);
    auto res = Client().Get("/page");
    ASSERT_TRUE(res);
    EXPECT_FALSE(res->has_header("Content-Length"));
    EXPECT_EQ(res->get_header_value("Transfer-Encoding"), "chunked");
    EXPECT_EQ(res->body, "line one\nline two\n");
}

TEST_F(SimulatorTest, StallHoldsTheAnswerUntilReleased) {
    Fault stall;
    // The server sends "line" and then waits with the rest of the body.
    stall.stallAfter = 4;
    sim.SetFault("/page", stall);
    auto answer = std::async(std::launch::async, [this] {
        auto client = Client();
        auto res = client.Get("/page");
        return res ? res->body : std::string("failed");
    });
    // The limit only guards a hang (at least 30 s): the answer is held long before it.
    for (int i = 0; i < 15000 && sim.StalledCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Releasing before the answer is held would have no effect on it, and the request would then
    // wait for good.
    ASSERT_EQ(sim.StalledCount(), 1) << "the answer was not held";
    // Still no result after 50 ms, so the client really is waiting for the remaining bytes.
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    sim.ReleaseStalls();
    // After the release the rest follows, and the body is complete with no byte lost or repeated
    // at the hold point.
    EXPECT_EQ(answer.get(), "line one\nline two\n");
}

TEST_F(SimulatorTest, StopReleasesAStalledAnswer) {
    Fault stall;
    // Unlike stallAfter, this holds the answer before any of it is sent.
    stall.stall = true;
    sim.SetFault("/page", stall);
    auto answer = std::async(std::launch::async, [this] {
        auto client = Client();
        return static_cast<bool>(client.Get("/page"));
    });
    // The limit only guards a hang (at least 30 s): the answer is held long before it.
    for (int i = 0; i < 15000 && sim.StalledCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(sim.StalledCount(), 1) << "the answer was not held";
    // Must return although a handler is waiting: Stop() wakes it before joining the server thread.
    sim.Stop();
    // Only the end of the request matters here, so its result is not checked.
    answer.get();
    EXPECT_FALSE(sim.Running());
}

TEST(SimulatorHostMap, OneLinePerHost) {
    EXPECT_EQ(officesim::HostMapText({"a.example", "b.example"}, 4321),
              "a.example 127.0.0.1:4321\nb.example 127.0.0.1:4321\n");
}

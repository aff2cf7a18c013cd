/*
 * Runs HTTP transfers against a local simulator and checks what is delivered, what is refused and
 * which requests reach the server. In the usual pattern a listener records the notifications while
 * Wait drives the transfer to its end, and the test then compares events, body, result and the
 * simulator's log. Host map, time-outs and cookies belong to the process, so the fixture resets
 * them before each of its tests. Tests about stalls and endless bodies use a hang guard in the
 * pump: it ends a wait that would otherwise go on, and the test then fails because the guard had
 * to act.
 */
#include "http/Session.h"
#include "http/Transfer.h"

#include "officesim/Simulator.h"
#include "testing/Gzip.h"
#include "testing/HangGuard.h"
#include "testing/RefusingPort.h"

#include <filesystem>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using http::Event;
using http::Notification;
using http::Result;
using officesim::Fault;
using officesim::Request;
using officesim::Response;

namespace {

using testsupport::RefusingPort;

// Each test gets its own fixture object, so routes, faults, the request log and the transfer's
// body limit start afresh. The handlers read binary through this, which is why it has to live as
// long as the simulator; members are destroyed in reverse order, so it goes last.
class TransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        http::SetHostMap({});
        http::SetTimeouts({});
        http::ClearCookies();
        sim.Get("/page", [](const Request&) { return Response::Html("<html>page</html>"); });
        sim.Get("/binary", [this](const Request&) { return Response::Pdf(binary); });
        sim.Get("/gone", [](const Request&) {
            return Response{404, "text/html", "<html>missing</html>", {}};
        });
        sim.Get("/large", [](const Request&) { return Response::Pdf(std::string(200000, 'x')); });
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // simulator that did not start.
        ASSERT_TRUE(sim.Start());
    }
    void TearDown() override {
        sim.Stop();
        http::SetHostMap({});
        http::SetTimeouts({});
    }

    std::string Url(const std::string& path) const { return sim.BaseUrl() + path; }

    // Runs one transfer to its end and returns what was delivered.
    std::vector<Notification> Fetch(const std::string& url, const std::function<void()>& pump = {}) {
        // EXPECT is used because ASSERT can't appear in a function that returns a value. If Start
        // refuses the URL, the result is empty, so callers that read seen.back() rely on a URL
        // that can be started. The listener holds a reference to this local vector, which is sound
        // because Wait has finished before the function returns.
        std::vector<Notification> seen;
        EXPECT_TRUE(transfer.Start(url, [&](const Notification& n) { seen.push_back(n); }));
        transfer.Wait(pump);
        return seen;
    }

    // Folds each run of Data notifications into one entry, because how many pieces a body arrives
    // in varies from run to run. SendingRequest, Data, Data, Data, LastData becomes
    // SendingRequest, Data, LastData, which can be compared with a fixed list. Repeats of other
    // events are kept.
    static std::vector<Event> Events(const std::vector<Notification>& seen) {
        std::vector<Event> events;
        for (const auto& n : seen)
            if (events.empty() || n.event != Event::Data || events.back() != Event::Data)
                events.push_back(n.event);
        return events;
    }

    // The explicit length carries the content past the embedded NUL bytes; built from a plain C
    // string it would end after the first 9 bytes. Control bytes, a byte above 127 and a CRLF show
    // up any text conversion on the way.
    const std::string binary = std::string("%PDF-1.4\n\0\0\x01\xff binary\r\n tail", 25);
    officesim::Simulator sim;
    http::Transfer transfer;
};

} // namespace

TEST_F(TransferTest, DeliversNotificationsInOrderAndTheExactBody) {
    const auto seen = Fetch(Url("/binary"));
    EXPECT_EQ(Events(seen), (std::vector<Event>{Event::Connecting, Event::SendingRequest, Event::Data,
                                                Event::LastData, Event::Stop}));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().result, Result::Ok);
    // Stop comes last and LastData just before it, so the second notification from the end carries
    // the final progress. Both its numbers must equal the 25 bytes of the body.
    const Notification& last = seen[seen.size() - 2];
    EXPECT_EQ(last.progress, binary.size());
    EXPECT_EQ(last.progressMax, binary.size());
    EXPECT_EQ(transfer.Body(), binary);
    EXPECT_EQ(transfer.HttpStatus(), 200);
    EXPECT_FALSE(transfer.Running());
}

// Result tells whether the exchange itself worked, not whether the server was content. A 404 with
// a complete body is Ok, so callers have to look at HttpStatus as well.
TEST_F(TransferTest, ErrorStatusStillDeliversTheBody) {
    const auto seen = Fetch(Url("/gone"));
    EXPECT_EQ(seen.back().result, Result::Ok);
    EXPECT_EQ(transfer.HttpStatus(), 404);
    EXPECT_EQ(transfer.Body(), "<html>missing</html>");
}

TEST_F(TransferTest, FollowsRedirectsAndReportsThem) {
    // The fault alone makes /old answer with a redirect; no handler is registered for that path.
    Fault redirect;
    redirect.redirectTo = "/page";
    sim.SetFault("/old", redirect);
    const auto seen = Fetch(Url("/old"));
    // A followed redirect adds Redirecting and a second SendingRequest, but no second Connecting.
    // No Data is reported between the first request and the redirect, so listeners don't see the
    // body of the moved page.
    EXPECT_EQ(Events(seen),
              (std::vector<Event>{Event::Connecting, Event::SendingRequest, Event::Redirecting,
                                  Event::SendingRequest, Event::Data, Event::LastData, Event::Stop}));
    EXPECT_EQ(transfer.Body(), "<html>page</html>");
    EXPECT_EQ(sim.CountRequests("/page"), 1u);
    // The redirect's target travels with its notification and stays readable afterwards.
    for (const Notification& n : seen) {
        if (n.event == Event::Redirecting) {
            EXPECT_EQ(n.url, Url("/page"));
        }
    }
    EXPECT_EQ(transfer.RedirectTarget(), Url("/page"));
    EXPECT_EQ(transfer.EffectiveUrl(), Url("/page"));
    // A later transfer without a redirect forgets the earlier target.
    Fetch(Url("/binary"));
    EXPECT_EQ(transfer.RedirectTarget(), "");
    EXPECT_EQ(transfer.EffectiveUrl(), Url("/binary"));
}

TEST_F(TransferTest, RedirectToAnotherSchemeFails) {
    Fault redirect;
    redirect.redirectTo = "file:///etc/passwd";
    sim.SetFault("/old", redirect);
    const auto seen = Fetch(Url("/old"));
    EXPECT_EQ(seen.back().event, Event::Stop);
    EXPECT_EQ(seen.back().result, Result::Failed);
    const auto events = Events(seen);
    // Without LastData a listener can't take the refused redirect for a finished page.
    EXPECT_EQ(std::count(events.begin(), events.end(), Event::LastData), 0);
}

TEST_F(TransferTest, RedirectLoopEndsAfterTwentyRedirects) {
    Fault loop;
    loop.redirectTo = "/loop";
    sim.SetFault("/loop", loop);
    const testsupport::HangGuard guard;
    // The guard bounds the test should the redirect limit ever stop working: the loop would
    // otherwise have no end, since the simulator answers each request at once.
    const auto seen = Fetch(Url("/loop"), [&] {
        if (guard.Expired())
            transfer.Abort();
    });
    EXPECT_EQ(seen.back().result, Result::Failed);
    EXPECT_EQ(sim.CountRequests("/loop"), 21u); // the first request and twenty redirects
}

// Redirects stay with the office asked: its own host or a host of its domain. The office hosts
// are mapped to the simulator; the checks work on the names in the URLs.
TEST_F(TransferTest, RedirectsStayWithTheOffice) {
    // The page handler appends under this lock, since requests are answered while the test is
    // waiting for the transfer.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> referers; // host, Referer
    auto page = [&](const Request& r) {
        std::lock_guard lock(mutex);
        referers.emplace_back(r.host, r.Header("Referer"));
        return Response::Html("page at " + r.host);
    };
    // The target is captured by value because the returned handler is called long after this call
    // has returned.
    auto moved = [](std::string to) {
        return [to](const Request&) { return Response{302, "text/html", "moved", {{"Location", to}}}; };
    };
    sim.Get("/page", page);
    sim.Get("/same", moved("/page#top"));
    // The upper-case host shows that names are compared without regard to case; the page is then
    // served as img.office.test.
    sim.Get("/domain", moved("http://IMG.office.test/page"));
    sim.Get("/other", moved("http://www.other.test/page"));
    // This name ends in the same letters as the office's domain but not at a dot, so a plain
    // suffix comparison would let it through.
    sim.Get("/lookalike", moved("http://www.notoffice.test/page"));
    sim.Get("/address", moved("http://127.0.0.1/page"));
    sim.Get("/secure", moved("https://www.other.test/page"));
    sim.Get("/file", moved("file:///etc/passwd"));
    sim.Get("/ftp", moved("ftp://www.office.test/page"));
    sim.Get("/mail-port", moved("http://www.office.test:25/page"));
    sim.Get("/secure-mail-port", moved("https://www.office.test:25/page"));
    sim.Get("/default-port", moved("http://www.office.test:80/page"));
    sim.Get("/to-default", moved("http://www.office.test/page"));
    sim.Get("/domain-port", moved("http://img.office.test:8080/page"));
    // Every port of every host reaches the simulator, so only the checks keep a request away.
    http::SetHostMap({{"*", 0, "127.0.0.1", sim.Port()}});

    // A null servedBy marks a case that must fail, and then refusal holds the expected reason;
    // otherwise referer holds the expected header, where an empty string means that none was sent.
    // The origin defaults to port 80 and is overridden for the cases that start on 8080.
    struct Case {
        const char* path;
        const char* servedBy; // host of the page delivered; null when the transfer must fail
        const char* referer;  // Referer the page's request carried
        const char* refusal;  // why a failing transfer failed
        const char* origin = "http://www.office.test";
    };
    // These texts are compared with ErrorText word for word, so rewording a message in the
    // transfer means changing it here too.
    const char* const offHost = "redirect to a host outside the office refused";
    const char* const notWeb = "redirect to an address other than http or https refused";
    const char* const otherPort = "redirect to another port refused";
    // A target port passes if it is the origin's or the usual one of the target's scheme. From
    // 8080, port 25 is neither and fails, while a move to port 80 is followed without a Referer.
    // From 80, img.office.test:8080 fails, yet the same target passes from 8080. The scheme is
    // judged before the host: /file names no host at all and still gives the message about the
    // scheme.
    const Case cases[] = {
        {"/same", "www.office.test", "http://www.office.test/same?q=1", nullptr},
        {"/domain", "img.office.test", "", nullptr},
        {"/other", nullptr, nullptr, offHost},
        {"/lookalike", nullptr, nullptr, offHost},
        {"/address", nullptr, nullptr, offHost},
        {"/secure", nullptr, nullptr, offHost},
        {"/file", nullptr, nullptr, notWeb},
        // On the office's own host, so only the scheme check refuses it before the library would.
        {"/ftp", nullptr, nullptr, notWeb},
        // The office's own port or the scheme's usual one; a Referer only to the same port.
        {"/mail-port", nullptr, nullptr, otherPort},
        {"/secure-mail-port", nullptr, nullptr, otherPort},
        {"/mail-port", nullptr, nullptr, otherPort, "http://www.office.test:8080"},
        {"/default-port", "www.office.test", "http://www.office.test/default-port?q=1", nullptr},
        {"/same", "www.office.test", "http://www.office.test:8080/same?q=1", nullptr,
         "http://www.office.test:8080"},
        {"/to-default", "www.office.test", "", nullptr, "http://www.office.test:8080"},
        {"/domain-port", "img.office.test", "", nullptr, "http://www.office.test:8080"},
        {"/domain-port", nullptr, nullptr, otherPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.origin) + c.path);
        // Log and referers are emptied for each case, so the checks for one request below count
        // this case alone.
        sim.ClearLog();
        referers.clear();
        // The query has to come back in the Referer and the fragment has to be dropped:
        // /same?q=1#frag is reported as /same?q=1.
        const auto seen = Fetch(std::string(c.origin) + c.path + "?q=1#frag");
        const auto log = sim.Log();
        if (c.servedBy) {
            EXPECT_EQ(seen.back().result, Result::Ok);
            EXPECT_EQ(transfer.Body(), std::string("page at ") + c.servedBy);
            // This must be fatal, because the next line reads the first entry. Exactly one entry
            // also shows that the page was fetched once.
            ASSERT_EQ(referers.size(), 1u);
            EXPECT_EQ(referers[0].second, c.referer);
        } else {
            EXPECT_EQ(seen.back().result, Result::Failed);
            EXPECT_EQ(transfer.ErrorText(), c.refusal);
            // The page handler fills this list, so an empty one proves that the refused target was
            // not asked, although the host map would have led the request here.
            EXPECT_TRUE(referers.empty());
            const auto events = Events(seen);
            // A refused redirect is not announced: a listener sees Redirecting only for a move
            // that is accepted.
            EXPECT_EQ(std::count(events.begin(), events.end(), Event::Redirecting), 0);
        }
        // Nothing but the office's own hosts, on the first port or the usual one, was asked anything.
        const std::string originPort = std::string(c.origin).ends_with(":8080") ? ":8080" : "";
        for (auto entry : log) {
            // The log may hold the host in the case the URL used, as with IMG.office.test. The
            // parameter is unsigned char because tolower is undefined for negative values other
            // than EOF.
            std::transform(entry.host.begin(), entry.host.end(), entry.host.begin(),
                           [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
            const std::string host = entry.host.substr(0, entry.host.find(':'));
            const std::string port = entry.host.substr(host.size());
            EXPECT_TRUE(host == "www.office.test" || host == "img.office.test") << entry.host;
            EXPECT_TRUE(port.empty() || port == originPort) << entry.host;
        }
    }
}

// A body past the limit ends the transfer as it arrives: the server holds the rest, so only
// stopping at the limit ends these transfers before the guard does.
TEST_F(TransferTest, BodyPastTheLimitStopsTheTransfer) {
    // The limit has to cover the body of a redirect as well, though it is not delivered; otherwise
    // a server could send any amount before the transfer moves on.
    sim.Get("/moved", [](const Request&) {
        return Response{302, "text/html", std::string(200000, 'm'), {{"Location", "/page"}}};
    });
    // Hour-long time-outs rule themselves out as the reason why a transfer ended.
    http::SetTimeouts({std::chrono::hours(1), std::chrono::hours(1)});
    // Counts the bytes instead of storing them. Restart sets the count back to zero, so it covers
    // the latest response and not the sum of several.
    struct Sink : http::BodySink {
        bool Restart() override {
            bytes = 0;
            return true;
        }
        bool Write(const char*, std::size_t size) override {
            bytes += size;
            return true;
        }
        std::size_t bytes = 0;
    };
    struct Case {
        const char* name;
        const char* path;
        bool sink;
    };
    const Case cases[] = {
        {"body in memory", "/large", false},
        {"body to a sink", "/large", true},
        {"body of a redirect", "/moved", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ClearFaults();
        Fault hold;
        // The hold lies between the limit and the full size: 150000 of 200000 bytes go out, enough
        // to pass 100000, and then nothing more. A transfer that checked its limit only at the end
        // of the body would wait here until the guard acts.
        hold.stallAfter = 150000;
        sim.SetFault(c.path, hold);
        Sink sink;
        transfer.SetBodyLimit(100000);
        const testsupport::HangGuard guard;
        bool guardEnded = false;
        std::vector<Notification> seen;
        ASSERT_TRUE(transfer.Start(
            Url(c.path), [&](const Notification& n) { seen.push_back(n); }, c.sink ? &sink : nullptr));
        transfer.Wait([&] {
            if (!guardEnded && guard.Expired()) {
                // The flag keeps the guard from aborting again on later pump calls, and it lets
                // the test tell an end by the guard from an end by the limit.
                guardEnded = true;
                transfer.Abort();
            }
        });
        // Lets the held answer go before the next case sets its own fault.
        sim.ReleaseStalls();
        EXPECT_FALSE(guardEnded) << "the body went on past its limit";
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().result, Result::Failed);
        EXPECT_FALSE(transfer.ErrorText().empty());
        // The body goes either to memory or to the sink, so one of the two is zero and the sum
        // covers both kinds of case. What was accepted before the stop must not exceed the limit
        // either.
        EXPECT_LE(transfer.Body().size() + sink.bytes, 100000u);
    }
    // A body within the limit is whole, and the limit holds for later transfers until changed.
    sim.ClearFaults();
    // The limit is inclusive: a body of 200000 bytes passes at 200000 and fails at 199999.
    transfer.SetBodyLimit(200000);
    EXPECT_EQ(Fetch(Url("/large")).back().result, Result::Ok);
    EXPECT_EQ(transfer.Body().size(), 200000u);
    transfer.SetBodyLimit(199999);
    EXPECT_EQ(Fetch(Url("/large")).back().result, Result::Failed);
}

TEST(SameOfficeHost, OwnHostAndTheOfficeDomainOnly) {
    struct Case {
        const char* from;
        const char* to;
        bool same;
    };
    // The accepted pairs fit one rule: drop the first label of the asking host, then take the rest
    // as the office's domain. patimg1.uspto.gov gives uspto.gov, so that name and anything ending
    // in .uspto.gov match, but notuspto.gov does not. The relation has a direction: uspto.gov
    // would give gov, so it may not send to ppubs.uspto.gov. Addresses have no domain and match
    // just themselves, case and a final dot don't count, and an empty name doesn't match even
    // itself.
    const Case cases[] = {
        {"patimg1.uspto.gov", "patimg1.uspto.gov", true},
        {"patimg1.uspto.gov", "PATIMG1.USPTO.GOV.", true},
        {"patimg1.uspto.gov", "uspto.gov", true},
        {"patimg1.uspto.gov", "ppubs.uspto.gov", true},
        {"patimg1.uspto.gov", "a.b.uspto.gov", true},
        {"worldwide.espacenet.com", "ops.espacenet.com", true},
        {"depatisnet.dpma.de", "register.dpma.de", true},
        {"patents1.ic.gc.ca", "www.ic.gc.ca", true},
        {"patimg1.uspto.gov", "uspto.gov.example.com", false},
        {"patimg1.uspto.gov", "notuspto.gov", false},
        {"patimg1.uspto.gov", "gov", false},
        {"patimg1.uspto.gov", "other.gov", false},
        {"uspto.gov", "ppubs.uspto.gov", false}, // the domain "gov" is a bare top-level domain
        {"ic.gc.ca", "other.gc.ca", false},      // gc.ca is shared by many owners
        {"www.office.co.uk", "other.co.uk", false},
        {"www.office.co.uk", "img.office.co.uk", true},
        {"www.office.co.uk", "office.co.uk", true},
        {"office.co.uk", "img.office.co.uk", false}, // co.uk is shared by many owners
        {"127.0.0.1", "127.0.0.1", true},
        {"10.0.0.1", "11.0.0.1", false},
        {"127.0.0.1", "0.0.1", false},
        {"www.office.test", "127.0.0.1", false},
        {"[::1]", "[::1]", true},
        {"[::1]", "[::2]", false},
        {"localhost", "other", false},
        {"", "", false},
        {"www.office.test", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(http::SameOfficeHost(c.from, c.to), c.same);
    }
}

TEST(RedirectReferer, OnlyToTheSameHostAndPortAndNeverInTheClearAfterASecurePage) {
    struct Case {
        const char* from;
        const char* to;
        const char* referer;
    };
    // Ports are compared by their effective value, so a missing port and :80 are equal for http,
    // but the page's address keeps the port as written, as :443 shows. User name, password and
    // fragment are cut off. Equal ports don't help when the scheme falls from https to http, as
    // the pair on 8443 shows. An address that can't be parsed gives an empty Referer.
    const Case cases[] = {
        {"http://www.office.test/a?q=1", "http://www.office.test/b", "http://www.office.test/a?q=1"},
        {"http://user:pw@www.office.test/a#top", "http://WWW.office.test./b", "http://www.office.test/a"},
        {"https://www.office.test/a", "https://www.office.test/b", "https://www.office.test/a"},
        {"http://www.office.test/a", "http://www.office.test:80/b", "http://www.office.test/a"},
        {"https://www.office.test:443/a", "https://www.office.test/b", "https://www.office.test:443/a"},
        {"http://www.office.test:8080/a", "http://www.office.test:8080/b", "http://www.office.test:8080/a"},
        {"https://www.office.test/a", "http://www.office.test/b", ""},
        {"https://www.office.test:8443/a", "http://www.office.test:8443/b", ""},
        {"http://www.office.test/a", "https://www.office.test/b", ""}, // another port
        {"http://www.office.test:8080/a", "http://www.office.test/b", ""},
        {"http://www.office.test/a", "http://www.office.test:25/b", ""},
        {"http://www.office.test/a", "http://img.office.test/b", ""},
        {"http://www.office.test/a", "ftp://www.office.test/b", ""},
        {"not a url", "http://www.office.test/b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(http::RedirectReferer(c.from, c.to), c.referer);
    }
}

// A refused URL is reported by the return value of Start alone. The listener gets no Stop for it,
// so a caller that waits for one has to check that value first.
TEST_F(TransferTest, UnusableUrlsAreNotStarted) {
    const char* urls[] = {"",
                          "not a url",
                          "ftp://127.0.0.1/file",
                          "file:///etc/passwd",
                          "gopher://x/",
                          "javascript:alert(1)",
                          "/relative/path",
                          "http://"};
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        bool called = false;
        EXPECT_FALSE(transfer.Start(url, [&](const Notification&) { called = true; }));
        EXPECT_FALSE(transfer.Running());
        // Wait has to return at once when nothing was started, and it must not deliver a late
        // notification.
        transfer.Wait({});
        EXPECT_FALSE(called);
    }
}

TEST_F(TransferTest, RefusedConnectionEndsAtOnce) {
    const RefusingPort refusing;
    // No time-out can end it: only seeing the refusal does (a retry would go on until the guard).
    http::SetTimeouts({std::chrono::hours(1), std::chrono::hours(1)});
    const testsupport::HangGuard guard;
    bool guardEnded = false;
    // The pump is the one place where the test gets control during Wait, so the guard is checked
    // there.
    const auto seen = Fetch("http://127.0.0.1:" + std::to_string(refusing.Port()) + "/page", [&] {
        if (!guardEnded && guard.Expired()) {
            guardEnded = true;
            transfer.Abort();
        }
    });
    EXPECT_FALSE(guardEnded) << "the refused connection did not end the transfer";
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().event, Event::Stop);
    // A refusal has its own result, apart from the TimedOut and Failed that other endings give.
    EXPECT_EQ(seen.back().result, Result::CannotConnect);
    EXPECT_FALSE(transfer.ErrorText().empty());
}

TEST_F(TransferTest, CutConnectionIsIncomplete) {
    Fault cut;
    // The server closes after 1000 of the 200000 bytes it was to send. The client can tell such a
    // short body from a complete one, and the result must say so rather than Ok.
    cut.cutAfter = 1000;
    sim.SetFault("/large", cut);
    const auto seen = Fetch(Url("/large"));
    EXPECT_EQ(seen.back().result, Result::Incomplete);
    for (const auto& n : seen)
        EXPECT_NE(n.event, Event::LastData);
}

// Stop ends a transfer at once wherever it waits: before the answer or in the middle of its
// body. No time-out can end these transfers before the guard; only the abort does.
TEST_F(TransferTest, AbortFromThePumpEndsAStalledTransferAtOnce) {
    http::SetTimeouts({std::chrono::hours(1), std::chrono::hours(1)});
    for (bool midBody : {true, false}) {
        SCOPED_TRACE(midBody ? "stalled mid-body" : "stalled before the answer");
        sim.ClearFaults();
        Fault stall;
        if (midBody)
            stall.stallAfter = 5000;
        else
            stall.stall = true;
        sim.SetFault("/large", stall);
        {
            // The answer held for the case before has gone on.
            const testsupport::HangGuard settled;
            // The pump below takes any held answer as its cue to abort. One left over from the
            // case before would set it off too early, before the new transfer has stalled.
            while (sim.StalledCount() > 0 && !settled.Expired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::vector<Notification> seen;
        ASSERT_TRUE(transfer.Start(Url("/large"), [&](const Notification& n) { seen.push_back(n); }));
        const testsupport::HangGuard guard;
        bool guardEnded = false;
        transfer.Wait([&] {
            // Waiting for the simulator to report the hold makes sure that the abort meets a
            // stalled transfer and not one that is still receiving.
            if (sim.StalledCount() > 0)
                transfer.Abort(); // as a Stop button pressed while waiting
            if (!guardEnded && guard.Expired()) {
                guardEnded = true;
                // The guard releases the answer instead of aborting, because Abort is what is
                // being tested: if it had no effect, calling it again would not end the wait.
                sim.ReleaseStalls();
            }
        });
        sim.ReleaseStalls();
        EXPECT_FALSE(guardEnded);
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().event, Event::Stop);
        EXPECT_EQ(seen.back().result, Result::Aborted);
        // The body was cut short, so its end must not be announced, whichever point the stall was
        // at.
        EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](auto& n) { return n.event == Event::LastData; }),
                  0);
        EXPECT_FALSE(transfer.Running());
    }
}

// Here Abort is called from inside a notification, while the transfer is still delivering it. It
// has to take effect without a pump, and Stop must still follow with Aborted.
TEST_F(TransferTest, AbortFromTheListenerDropsTheRest) {
    std::vector<Notification> seen;
    ASSERT_TRUE(transfer.Start(Url("/large"), [&](const Notification& n) {
        seen.push_back(n);
        if (n.event == Event::SendingRequest)
            transfer.Abort();
    }));
    transfer.Wait({});
    EXPECT_EQ(seen.back().result, Result::Aborted);
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](auto& n) { return n.event == Event::LastData; }), 0);
}

TEST_F(TransferTest, StalledTransferTimesOut) {
    // The second value is the stall limit these cases run into. It must cover both silence before
    // the first byte of the answer and silence after part of the body.
    http::SetTimeouts({std::chrono::milliseconds(2000), std::chrono::seconds(1)});
    for (bool midBody : {false, true}) {
        SCOPED_TRACE(midBody ? "stall mid-body" : "stall before the answer");
        Fault stall;
        if (midBody)
            stall.stallAfter = 10;
        else
            stall.stall = true;
        sim.SetFault("/large", stall);
        // Only the guard lets the held answer go, long after the 1 s stall limit and long before
        // the default one: the transfer ends while the answer is still held, on the limit set.
        const testsupport::HangGuard guard;
        bool guardReleased = false;
        // The guard only releases the answer; it doesn't abort. If the stall limit failed, the
        // transfer would then complete and the result would differ from TimedOut.
        const auto seen = Fetch(Url("/large"), [&] {
            if (!guardReleased && guard.Expired()) {
                guardReleased = true;
                sim.ReleaseStalls();
            }
        });
        EXPECT_FALSE(guardReleased) << "the stall limit set did not end the transfer";
        // Has to be read before ReleaseStalls. One answer still held proves that the transfer
        // ended while the server was silent and not because the answer came to an end.
        EXPECT_EQ(sim.StalledCount(), 1) << "the transfer ended without the answer being held";
        sim.ReleaseStalls();
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().result, Result::TimedOut);
    }
}

TEST_F(TransferTest, HostMapSendsOfficeHostsToTheSimulator) {
    sim.Route("GET", "patents.office.example", "/page",
              [](const Request&) { return Response::Html("office answer"); });
    // Port 0 in a mapping matches any port of the host, so the URL with :80 and the one without a
    // port both reach the simulator.
    http::SetHostMap({{"patents.office.example", 0, "127.0.0.1", sim.Port()}});
    Fetch("http://patents.office.example:80/page?x=1");
    EXPECT_EQ(transfer.Body(), "office answer");
    // The map is searched without regard to case, so an address typed in capitals goes to the same
    // place.
    Fetch("http://PATENTS.office.example/page");
    EXPECT_EQ(transfer.Body(), "office answer");
    const auto log = sim.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].host, "patents.office.example"); // the default port is not sent
    EXPECT_EQ(log[0].query, "x=1");

    // A mapping with a port applies to that port only: the other port goes to the host as named
    // (here 127.0.0.1, where nothing listens on it).
    const RefusingPort mapped, other;
    // Nothing listens on the mapped port itself, so getting the page through it proves that the
    // mapping was applied and the simulator's port used instead.
    http::SetHostMap({{"127.0.0.1", mapped.Port(), "127.0.0.1", sim.Port()}});
    Fetch("http://127.0.0.1:" + std::to_string(mapped.Port()) + "/page");
    EXPECT_EQ(transfer.Body(), "<html>page</html>");
    const auto seen = Fetch("http://127.0.0.1:" + std::to_string(other.Port()) + "/page");
    EXPECT_EQ(seen.back().result, Result::CannotConnect);

    // The star stands for any host, including names that no resolver knows.
    http::SetHostMap({{"*", 0, "127.0.0.1", sim.Port()}});
    Fetch("http://any.office.example/page");
    EXPECT_EQ(transfer.Body(), "<html>page</html>");
}

TEST_F(TransferTest, KeepsCookiesForTheSessionAndSendsABrowserAgent) {
    sim.Get("/login", [](const Request&) {
        Response r = Response::Html("welcome");
        // Path=/ matters: without it the cookie's default path would come from the address that
        // set it, and the test would depend on where /login lies.
        r.headers.emplace_back("Set-Cookie", "session=abc123; Path=/");
        return r;
    });
    sim.Get("/echo", [](const Request& r) {
        // The bar keeps the two values apart, so a missing cookie shows as a leading bar:
        // "session=abc123|agent" before clearing, "|agent" after it.
        return Response::Html(r.Header("Cookie") + "|" + r.Header("User-Agent"));
    });
    Fetch(Url("/login"));
    http::Transfer other; // cookies belong to the session, not to one transfer
    ASSERT_TRUE(other.Start(Url("/echo"), {}));
    other.Wait({});
    EXPECT_EQ(other.Body(), std::string("session=abc123|") + http::UserAgent());
    EXPECT_NE(std::string(http::UserAgent()).find("Mozilla/5.0"), std::string::npos);

    // Clearing works for transfers that exist already: the fixture's own transfer, which received
    // the cookie, no longer sends it.
    http::ClearCookies();
    Fetch(Url("/echo"));
    EXPECT_EQ(transfer.Body(), std::string("|") + http::UserAgent());
}

TEST_F(TransferTest, StartWhileRunningIsAProgrammingError) {
    ASSERT_TRUE(transfer.Start(Url("/page"), {}));
    // A bad URL makes Start return false, but a second Start during a transfer throws. The throw
    // must leave the running transfer untouched, so the page still arrives in full below.
    EXPECT_THROW(transfer.Start(Url("/page"), {}), std::logic_error);
    transfer.Wait({});
    EXPECT_EQ(transfer.Body(), "<html>page</html>");
}

// Only the chunked transfer coding is taken: a compression nobody asked for would unpack a small
// answer into a body of any size. The packed answer is real gzip, which the library would
// otherwise undo into its megabyte. A Content-Encoding is delivered as sent.
TEST_F(TransferTest, OnlyTheChunkedTransferCodingIsTaken) {
    const std::string packed = testsupport::Gzip(std::string(1 << 20, 'A'));
    // Both lambdas copy what they use, since the handlers run after withHeader has returned. The
    // name and value are pointers to string literals, which stay valid for the whole program.
    auto withHeader = [packed](const char* name, const char* value) {
        return [=](const Request&) { return Response{200, "application/pdf", packed, {{name, value}}}; };
    };
    sim.Get("/gzip", withHeader("Transfer-Encoding", "gzip"));
    sim.Get("/deflate", withHeader("Transfer-Encoding", "deflate"));
    sim.Get("/encoded", withHeader("Content-Encoding", "gzip"));
    Fault chunked; // the simulator adds "Transfer-Encoding: chunked" after the handler's own
    chunked.chunked = true;
    // With chunking added, /gzip carries two transfer codings and /binary just the chunked one.
    // That makes /binary the control: it shows that chunking as such is accepted and undone.
    for (const char* path : {"/gzip", "/deflate", "/encoded", "/binary"})
        sim.SetFault(path, chunked);
    // Restart keeps what is there, which is enough because each run has its own sink and gets one
    // response.
    struct Sink : http::BodySink {
        bool Restart() override { return true; }
        bool Write(const char* data, std::size_t size) override {
            body.append(data, size);
            return true;
        }
        std::string body;
    };
    struct Case {
        const char* path;
        Result result;
        std::string body;
    };
    const Case cases[] = {
        {"/gzip", Result::Failed, ""},
        {"/deflate", Result::Failed, ""},
        {"/encoded", Result::Ok, packed},
        {"/binary", Result::Ok, binary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Memory and sink are two ways out for the same body, and a refused coding must reach
        // neither.
        for (bool toSink : {false, true}) {
            Sink sink;
            std::vector<Notification> seen;
            ASSERT_TRUE(transfer.Start(
                Url(c.path), [&](const Notification& n) { seen.push_back(n); }, toSink ? &sink : nullptr));
            transfer.Wait({});
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.back().result, c.result) << transfer.ErrorText();
            const std::string& body = toSink ? sink.body : transfer.Body();
            EXPECT_EQ(body.size(), c.body.size());
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing the packed bytes.
            EXPECT_TRUE(body == c.body) << "the body differs from what was sent";
            if (c.result != Result::Ok) {
                // The refusal has to come before any of the body is handed out; failing at the end
                // would be too late for a listener that uses data as it arrives.
                for (const Notification& n : seen)
                    EXPECT_NE(n.event, Event::Data) << "part of the body was taken";
            }
        }
    }
}

// A fault in our own code in the middle of a body (here no memory) ends that transfer and no
// other: thrown inside the library's callbacks it fails the transfer without crossing the
// library; thrown by the listener or the pump it ends the transfer and goes on to the caller.
// Either way the same Transfer fetches the next page as usual.
TEST_F(TransferTest, AFaultInTheMiddleOfABodyEndsOnlyThatTransfer) {
    // Names the place in our code that throws. Listener and Pump run in the caller's reach, so
    // their exception comes out of Wait; the two sink methods are called from the library's
    // callbacks, where it has to be caught and turned into a failed transfer.
    enum class Where { Listener, Pump, SinkWrite, SinkRestart };
    struct Sink : http::BodySink {
        bool Restart() override {
            if (throwOnRestart)
                throw std::bad_alloc();
            return true;
        }
        bool Write(const char*, std::size_t size) override {
            if (throwOnWrite)
                throw std::bad_alloc();
            bytes += size;
            return true;
        }
        bool throwOnRestart = false;
        bool throwOnWrite = false;
        std::size_t bytes = 0;
    };
    struct Case {
        const char* name;
        Where where;
        bool reachesTheCaller;
    };
    const Case cases[] = {
        {"listener at the first data", Where::Listener, true},
        {"pump once data arrived", Where::Pump, true},
        {"body sink writing", Where::SinkWrite, false},
        {"body sink starting a response", Where::SinkRestart, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fault hold; // the rest of the body is held: the fault is surely in its middle
        // 5000 of 200000 bytes arrive, so there is data to set off the fault, while the transfer
        // can't have finished by itself.
        hold.stallAfter = 5000;
        hold.times = 1;
        sim.SetFault("/large", hold);
        Sink sink;
        sink.throwOnRestart = c.where == Where::SinkRestart;
        sink.throwOnWrite = c.where == Where::SinkWrite;
        const bool toSink = c.where == Where::SinkWrite || c.where == Where::SinkRestart;
        // Shared by listener and pump: the listener sets it at the first Data, and the pump throws
        // only after that, so its fault falls within the body too.
        bool sawData = false;
        std::vector<Notification> seen;
        ASSERT_TRUE(transfer.Start(
            Url("/large"),
            [&](const Notification& n) {
                // Recorded before the throw, so in the listener's case the last entry is the Data
                // notification that failed.
                seen.push_back(n);
                sawData = sawData || n.event == Event::Data;
                if (c.where == Where::Listener && n.event == Event::Data)
                    throw std::bad_alloc();
            },
            toSink ? &sink : nullptr));
        const testsupport::HangGuard guard;
        bool thrown = false;
        try {
            // The try surrounds Wait alone, so the test also shows that data is delivered from
            // within Wait and not from Start.
            transfer.Wait([&] {
                if (c.where == Where::Pump && sawData)
                    throw std::bad_alloc();
                // If a fault were swallowed, this abort would end the wait. The case would still
                // fail, because an aborted transfer neither throws nor gives Failed.
                if (guard.Expired())
                    transfer.Abort();
            });
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        sim.ReleaseStalls();
        EXPECT_EQ(thrown, c.reachesTheCaller);
        // Holds after an exception as well: Wait has to end the transfer before the exception
        // leaves it, or the next Start would throw logic_error.
        EXPECT_FALSE(transfer.Running());
        ASSERT_FALSE(seen.empty());
        if (c.reachesTheCaller) {
            EXPECT_NE(seen.back().event, Event::Stop) << "nothing is delivered after the fault";
        } else {
            EXPECT_EQ(seen.back().event, Event::Stop);
            EXPECT_EQ(seen.back().result, Result::Failed);
            EXPECT_EQ(transfer.ErrorText(), "the answer could not be taken in");
        }
        // The next transfer runs as usual.
        const auto next = Fetch(Url("/binary"));
        ASSERT_FALSE(next.empty());
        EXPECT_EQ(next.back().result, Result::Ok);
        // An exact match shows that nothing of the broken body is left over. It also shows that
        // the sink of the earlier transfer is no longer in use, since this body is in memory.
        EXPECT_EQ(transfer.Body(), binary);
    }
}

// Not following, a move is reported with its target and the transfer stops: the target is never
// asked anything, wherever it is.
TEST_F(TransferTest, ARedirectNotFollowedIsReportedAndItsTargetNeverAsked) {
    sim.Get("/elsewhere", [](const Request&) {
        return Response{301, "text/html", "moved", {{"Location", "http://www.other.test/page"}}};
    });
    sim.Get("/near", [](const Request&) {
        return Response{302, "text/html", "moved", {{"Location", "page?x=1"}}};
    });
    // Maps every host to the simulator, so a request to either target would appear in its log
    // instead of getting lost elsewhere.
    http::SetHostMap({{"*", 0, "127.0.0.1", sim.Port()}});
    // The setting belongs to the transfer and lasts over several starts, so it is turned on again
    // for the last part.
    transfer.SetFollowRedirects(false);
    struct Case {
        const char* path;
        const char* target;
    };
    // The second target lies outside the office and is still reported as it is. Since it isn't
    // going to be asked, the refusal that applies when following doesn't replace the report.
    const Case cases[] = {
        {"/near", "http://www.office.test/page?x=1"},
        {"/elsewhere", "http://www.other.test/page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        sim.ClearLog();
        const auto seen = Fetch(std::string("http://www.office.test") + c.path);
        EXPECT_EQ(Events(seen), (std::vector<Event>{Event::Connecting, Event::SendingRequest,
                                                    Event::Redirecting, Event::Stop}));
        // The full list has four entries too, so no Data was folded away: the body of the move is
        // not delivered.
        ASSERT_EQ(seen.size(), 4u);
        EXPECT_EQ(seen[2].url, c.target);
        // The result is Failed although the server answered properly. A caller tells this case
        // from a real failure by RedirectTarget, which isn't empty here.
        EXPECT_EQ(seen.back().result, Result::Failed);
        EXPECT_EQ(transfer.RedirectTarget(), c.target);
        EXPECT_EQ(sim.Log().size(), 1u) << "a request went to the target";
        EXPECT_EQ(sim.CountRequests("/page"), 0u);
    }
    // Following again, the same transfer goes on to the target.
    transfer.SetFollowRedirects(true);
    // The log was last cleared before /elsewhere, which did not ask for /page, so the count of one
    // below belongs to this fetch.
    const auto seen = Fetch("http://www.office.test/near");
    EXPECT_EQ(seen.back().result, Result::Ok);
    EXPECT_EQ(sim.CountRequests("/page"), 1u);
}

// A program that never sets a host map uses the file the environment names. Run in a fresh
// process, since the environment is read once per process.
TEST(HostMapFromEnvironment, FirstTransferReadsTheFile) {
    // The threadsafe style runs the test program anew for the child instead of just forking, so
    // nothing that earlier tests set in this process is carried over. The test also does without
    // the fixture, whose SetUp would set a host map and so keep the file from being used.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 when the mapped page came back, 1 for another
    // body, 2 when the simulator did not start. The order matters: the simulator has to run first
    // because its port goes into the file, and the file must be closed and the variable set before
    // the first transfer reads them.
    EXPECT_EXIT(
        {
            officesim::Simulator sim;
            sim.Get("/page", [](const Request&) { return Response::Html("mapped"); });
            if (!sim.Start())
                std::exit(2);
            const std::string file =
                (std::filesystem::temp_directory_path() / ("http-env-map-" + std::to_string(getpid())))
                    .string();
            {
                FILE* f = std::fopen(file.c_str(), "w");
                std::fprintf(f, "# demo\nimages.office.example:80 127.0.0.1:%d\n", sim.Port());
                std::fclose(f);
            }
            setenv("SUITE_HOST_MAP_FILE", file.c_str(), 1);
            http::Transfer t;
            t.Start("http://images.office.example:80/page", {});
            t.Wait({});
            std::remove(file.c_str());
            std::exit(t.Body() == "mapped" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

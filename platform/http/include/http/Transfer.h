// One asynchronous HTTP GET, run by the caller's waiting routine.
//
// Library callbacks only record what happens; the waiting routine (Wait / Step) performs the
// transfer, delivers the recorded notifications to the listener in order, outside the library,
// calls the caller's pump and then polls the sockets briefly, so waiting costs no busy loop.
// Notifications, in order: Connecting, then per request Redirecting (for every request after
// the first) and SendingRequest, Data (coalesced: the latest count of body bytes), LastData
// when the whole body arrived, and always Stop as the last one.
//
// Only http and https URLs are fetched (also after a redirect). Cookies are kept for the
// session, and the session's host map and timeouts apply (http/Session.h).
//
// Redirects (up to 20) are followed only while they stay with the office that was asked: to the
// first request's own host, or to another host of its office domain (see SameOfficeHost), and
// to the first request's port or the usual port of the target's scheme (80 for http, 443 for
// https). The target is checked before anything is sent to it; any other target fails the
// transfer. A request after a redirect carries the previous address as its Referer only as
// RedirectReferer allows, so no address is told to another host or port, nor sent in the clear
// after a secure page. SetFollowRedirects(false) reports a move instead of following it.
//
// Only the chunked transfer coding is accepted: an answer whose Transfer-Encoding names any
// other coding fails (Result::Failed) before any of its body is taken. A Content-Encoding is
// left as it is: the body is delivered as sent.
//
// A fault in our own code while the library runs (an exception in a body sink, no memory for
// the body) fails only that transfer (Result::Failed); no exception passes through the library.
// An exception from the listener or the pump ends the transfer at once (see Step).
// A Transfer is used from one thread; it must outlive its wait.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace http {

enum class Event { Connecting, Redirecting, SendingRequest, Data, LastData, Stop };

enum class Result {
    Ok,            // the whole body arrived (whatever the HTTP status)
    Aborted,       // Abort() was called
    CannotConnect, // no connection could be made (refused, unknown host)
    TimedOut,      // connect or stall timeout
    Incomplete,    // the connection broke before the whole body arrived
    Failed,        // any other failure (a redirect refused, too many or not followed, a body past its
                   // limit, a transfer coding other than chunked, a fault in a callback, ...)
};

const char* Describe(Result result);

struct Notification {
    Event event = Event::Connecting;
    std::uint64_t progress = 0;    // body bytes received so far
    std::uint64_t progressMax = 0; // announced body length; 0 when the server sent none
    Result result = Result::Ok;    // Stop only
    std::string url = {};          // Redirecting: the address the transfer was sent on to
};

// Where a transfer's body goes instead of memory. Called from inside the waiting routine as the
// bytes arrive, so a body of any size costs no memory of its own.
// Whether a redirect from a request to `requestHost` may go on to `targetHost` (host names as in
// URLs, compared without case, a final dot ignored). True for the same host, and for a target
// in the request host's office domain: the request host without its first label, itself or any
// host below it (patimg1.uspto.gov may send on to uspto.gov or to ppubs.uspto.gov). The first
// label is only dropped when what remains still names one owner's domain: at least two labels,
// and not a short second level under a two-letter country code (co.uk, gc.ca, com.au), which
// many owners share; otherwise only the host itself matches. An address literal (IPv4 or IPv6)
// only ever matches itself. False when either host is empty.
bool SameOfficeHost(std::string_view requestHost, std::string_view targetHost);

// The Referer a request to `to` carries after a redirect from `from` (both absolute http or
// https addresses): `from` without credentials and fragment, when both name the same host
// (without case, a final dot ignored) and the same port (the scheme's default when none is
// given), and `to` is not plain http after an https page. Empty otherwise: no Referer is sent.
std::string RedirectReferer(const std::string& from, const std::string& to);

class BodySink {
public:
    virtual ~BodySink() = default;
    // A new response begins (after a redirect or an interim answer): only the body of the last
    // response counts, so what earlier ones wrote is to be dropped. false fails the transfer.
    virtual bool Restart() = 0;
    // The next bytes of the body. false fails the transfer (Result::Failed).
    virtual bool Write(const char* data, std::size_t size) = 0;
};

class Transfer {
public:
    using Listener = std::function<void(const Notification&)>;

    Transfer();
    ~Transfer(); // a running transfer is dropped without further notifications
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Starts fetching `url`. Returns false, starting nothing and delivering nothing, when the URL
    // cannot be parsed or its scheme is not http or https. Throws std::logic_error while a
    // transfer is running. With a `sink` (not owned; it must outlive the transfer) the body goes
    // there and Body() stays empty; without one the body is kept in memory.
    bool Start(const std::string& url, Listener listener, BodySink* sink = nullptr);

    // The largest response body later transfers accept, in memory or in a sink. A body that
    // grows past it is stopped as its bytes arrive, without reading the rest, and the transfer
    // fails (Result::Failed; ErrorText says why). The default is no limit. Not while running.
    void SetBodyLimit(std::uint64_t bytes);

    // Whether later transfers follow redirects (the default) or report them. Not following, a
    // redirect answer (3xx with a Location) delivers Redirecting with its target, resolved
    // against the request, and then Stop with Result::Failed; nothing is sent to the target,
    // whatever it is. Not while running.
    void SetFollowRedirects(bool follow);

    // The waiting routine: runs passes of Step, calling `pump` between them, until Stop has
    // been delivered. Returns at once when nothing runs.
    void Wait(const std::function<void()>& pump);

    // One pass: performs, delivers the recorded notifications, then (while the transfer still
    // runs) calls `pump` and waits up to `poll` for socket activity. Returns true while the
    // transfer runs. When the listener or `pump` throws, the transfer is dropped (as by Drop)
    // and the exception goes on: the Transfer is idle and ready for the next Start.
    bool Step(const std::function<void()>& pump = {},
              std::chrono::milliseconds poll = std::chrono::milliseconds(20));

    // Stops the transfer; may be called from the listener or from inside the pump. The next
    // pass delivers Stop with Result::Aborted (pending Data and LastData are dropped). Does
    // nothing when nothing runs.
    void Abort();

    // Ends a running transfer at once, delivering nothing more (not even Stop) and sending or
    // reading nothing more; for a caller cleaning up after an exception. Does nothing when
    // nothing runs.
    void Drop();

    bool Running() const;
    // The bytes of the current response body received so far (the whole body after LastData);
    // empty when the body went to a sink.
    const std::string& Body() const;
    // Moves the received body out (Body() is empty afterwards). For the listener of LastData or
    // Stop, or after the wait.
    std::string TakeBody();
    // The address of the last request made (the given one until a redirect is followed);
    // empty before Start.
    std::string EffectiveUrl() const;
    // The address the last redirect sent the transfer to; empty when none was followed.
    const std::string& RedirectTarget() const;
    // HTTP status of the last response; 0 when none arrived.
    long HttpStatus() const;
    // Content-Type of the last response as sent; empty when none was sent.
    std::string ContentType() const;
    // The library's text for the last failure; empty after success.
    const std::string& ErrorText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace http

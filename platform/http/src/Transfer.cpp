#include "http/Transfer.h"

#include "SessionInternal.h"
#include "ascii/Ascii.h"
#include "http/Session.h"

#include <curl/curl.h>

#include <charconv>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

namespace http {

const char* Describe(Result result) {
    switch (result) {
    case Result::Ok:
        return "complete";
    case Result::Aborted:
        return "aborted";
    case Result::CannotConnect:
        return "cannot connect";
    case Result::TimedOut:
        return "timed out";
    case Result::Incomplete:
        return "connection broken before the whole body arrived";
    case Result::Failed:
        return "failed";
    }
    return "failed";
}

namespace {

Result MapCode(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return Result::Ok;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return Result::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return Result::TimedOut;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
        return Result::Incomplete;
    default:
        return Result::Failed;
    }
}

// A host name as compared: lower case, without a final dot.
std::string NormalHost(std::string_view host) {
    if (!host.empty() && host.back() == '.')
        host.remove_suffix(1);
    return ascii::Lower(host);
}

// An IPv6 literal has colons; an IPv4 one (in any of its spellings) ends in a label that starts
// with a digit, which no top-level domain does.
bool IsAddressLiteral(std::string_view host) {
    if (host.find(':') != std::string_view::npos || host.find('[') != std::string_view::npos)
        return true;
    const auto dot = host.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
    return !last.empty() && last.front() >= '0' && last.front() <= '9';
}

// The domain of the office that owns `host` (normalised, no address literal): the host without
// its first label when that still names one owner's domain; otherwise the host itself.
std::string OfficeDomain(const std::string& host) {
    const auto firstDot = host.find('.');
    if (firstDot == std::string::npos)
        return host;
    const std::string rest = host.substr(firstDot + 1);
    const auto secondDot = rest.find('.');
    if (secondDot == std::string::npos || secondDot == 0)
        return host; // a bare top-level domain is no office's own
    if (rest.find('.', secondDot + 1) == std::string::npos) {
        // Two labels: a short second level under a country code (co.uk, gc.ca, com.au) is
        // shared by many owners.
        const std::size_t secondLevel = secondDot;
        const std::size_t countryCode = rest.size() - secondDot - 1;
        if (countryCode == 2 && secondLevel <= 3)
            return host;
    }
    return rest;
}

struct UrlHandle {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlPtr = std::unique_ptr<CURLU, UrlHandle>;

// One part of a URL; empty when the URL has no such part.
std::string UrlPart(CURLU* url, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string value(text);
    curl_free(text);
    return value;
}

// The parsed URL when it is absolute with a host and its scheme is http or https; else null.
UrlPtr ParseWebUrl(const std::string& text) {
    UrlPtr url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return nullptr;
    const std::string scheme = UrlPart(url.get(), CURLUPART_SCHEME);
    if ((scheme != "http" && scheme != "https") || UrlPart(url.get(), CURLUPART_HOST).empty())
        return nullptr;
    return url;
}

// The usual port of a parsed web URL's scheme.
long DefaultPort(CURLU* url) {
    return UrlPart(url, CURLUPART_SCHEME) == "https" ? 443 : 80;
}

// The port a parsed web URL goes to: the one it names, else its scheme's usual one; -1 when
// the named port cannot be read.
long EffectivePort(CURLU* url) {
    const std::string port = UrlPart(url, CURLUPART_PORT);
    if (port.empty())
        return DefaultPort(url);
    long value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    return ec == std::errc() && end == port.data() + port.size() ? value : -1;
}

} // namespace

std::string RedirectReferer(const std::string& from, const std::string& to) {
    const UrlPtr previous = ParseWebUrl(from);
    const UrlPtr next = ParseWebUrl(to);
    if (!previous || !next)
        return {};
    if (NormalHost(UrlPart(previous.get(), CURLUPART_HOST)) !=
            NormalHost(UrlPart(next.get(), CURLUPART_HOST)) ||
        EffectivePort(previous.get()) != EffectivePort(next.get()))
        return {};
    // A secure page's address never travels over a plain connection.
    if (UrlPart(previous.get(), CURLUPART_SCHEME) == "https" &&
        UrlPart(next.get(), CURLUPART_SCHEME) != "https")
        return {};
    // As a browser sends it: no credentials, no fragment.
    curl_url_set(previous.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(previous.get(), CURLUPART_PASSWORD, nullptr, 0);
    curl_url_set(previous.get(), CURLUPART_FRAGMENT, nullptr, 0);
    return UrlPart(previous.get(), CURLUPART_URL);
}

bool SameOfficeHost(std::string_view requestHost, std::string_view targetHost) {
    const std::string from = NormalHost(requestHost);
    const std::string to = NormalHost(targetHost);
    if (from.empty() || to.empty())
        return false;
    if (from == to)
        return true;
    if (IsAddressLiteral(from) || IsAddressLiteral(to))
        return false;
    const std::string domain = OfficeDomain(from);
    if (domain == from)
        return false;
    return to == domain ||
           (to.size() > domain.size() && to.ends_with(domain) && to[to.size() - domain.size() - 1] == '.');
}

// The largest announced body length reserved in advance; a larger announcement grows as it comes.
constexpr std::uint64_t kReserveLimit = 512ull * 1024 * 1024;
// Redirects followed for one transfer before it fails.
constexpr int kMaxRedirects = 20;

struct Transfer::Impl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* connectTo = nullptr;
    Listener listener;
    std::deque<Notification> pending;
    std::string body;
    BodySink* sink = nullptr;
    bool sinkFailed = false;
    std::uint64_t received = 0; // body bytes of the current response
    std::uint64_t bodyLimit = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t skipped = 0; // body bytes of a redirect answer, read but not kept
    bool sawLocation = false;  // the current response has a Location header
    bool bodyChecked = false;  // the current response was told to be a redirect or not
    bool skipBody = false;     // the current response is a redirect about to be followed
    bool tooLarge = false;
    bool codingRefused = false;  // the answer names a transfer coding other than chunked
    bool callbackFailed = false; // a callback of ours failed (an exception, such as no memory)
    bool followRedirects = true;
    int redirects = 0;
    std::string originHost; // host of the first request: the office redirects must stay with
    long originPort = 0;    // its port (the scheme's default when none was given)
    std::string currentUrl; // address of the request in progress
    std::string errorText;
    std::string redirectTarget;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    long httpStatus = 0;
    int requests = 0;
    bool running = false;
    bool attached = false; // the easy handle is in the multi handle
    bool abortRequested = false;
    std::chrono::steady_clock::duration stallLimit{};
    std::chrono::steady_clock::time_point lastActivity;

    ~Impl() { Release(); }

    void Release() {
        if (easy) {
            if (attached)
                curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
        attached = false;
        curl_slist_free_all(connectTo);
        connectTo = nullptr;
        if (multi) {
            curl_multi_cleanup(multi);
            multi = nullptr;
        }
    }

    void Record(Notification n) {
        // Data notifications between two deliveries carry only the latest count.
        if (n.event == Event::Data && !pending.empty() && pending.back().event == Event::Data) {
            pending.back() = n;
            return;
        }
        pending.push_back(n);
    }

    std::uint64_t ContentLength() const {
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
            return 0;
        return static_cast<std::uint64_t>(length);
    }

    // --- library callbacks: they only record ----------------------------------------------

    // The library's C code calls these: no exception may pass through it. A callback that
    // fails records it and returns the library's error value, which ends the transfer (Failed).
    static int OnPrereq(void* self, char*, char*, int, int) noexcept {
        auto* impl = static_cast<Impl*>(self);
        try {
            impl->Prereq();
            return CURL_PREREQFUNC_OK;
        } catch (...) {
            impl->callbackFailed = true;
            return CURL_PREREQFUNC_ABORT;
        }
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) noexcept {
        auto* impl = static_cast<Impl*>(self);
        try {
            return impl->Header(data, size * count);
        } catch (...) {
            impl->callbackFailed = true;
            return 0;
        }
    }

    static size_t OnWrite(char* data, size_t size, size_t count, void* self) noexcept {
        auto* impl = static_cast<Impl*>(self);
        try {
            return impl->Write(data, size * count);
        } catch (...) {
            impl->callbackFailed = true;
            return CURL_WRITEFUNC_ERROR;
        }
    }

    void Prereq() {
        lastActivity = std::chrono::steady_clock::now();
        if (requests++ > 0) {
            char* url = nullptr;
            if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
                redirectTarget = url;
            Notification n{Event::Redirecting};
            n.url = redirectTarget;
            Record(std::move(n));
        }
        Record({Event::SendingRequest});
    }

    // Returns the bytes taken, or 0 to fail the transfer.
    size_t Header(const char* data, size_t length) {
        lastActivity = std::chrono::steady_clock::now();
        const std::string_view line(data, length);
        // A new status line starts a new response (after a redirect or an interim answer): only
        // the body of the last response counts.
        if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
            body.clear();
            received = 0;
            skipped = 0;
            sawLocation = false;
            bodyChecked = false;
            skipBody = false;
            if (sink && !sink->Restart()) {
                sinkFailed = true;
                return 0; // the library then fails the transfer
            }
        } else if (ascii::StartsWithNoCase(line, "location:") &&
                   !ascii::Trim(line.substr(9), " \t\r\n").empty()) {
            sawLocation = true;
        } else if (ascii::StartsWithNoCase(line, "transfer-encoding:") && !OnlyChunked(line.substr(18))) {
            // The library would undo a compression nobody asked for, so a small answer could
            // unpack into a body of any size: such an answer fails before any of its body is
            // taken.
            codingRefused = true;
            return 0;
        }
        return length;
    }

    // Whether a Transfer-Encoding list names no coding but chunked.
    static bool OnlyChunked(std::string_view list) {
        while (!list.empty()) {
            const auto comma = list.find(',');
            std::string_view coding = list.substr(0, comma);
            coding = coding.substr(0, coding.find(';'));
            coding = ascii::Trim(coding, " \t\r\n");
            if (!coding.empty() && !ascii::EqualNoCase(coding, "chunked"))
                return false;
            if (comma == std::string_view::npos)
                break;
            list.remove_prefix(comma + 1);
        }
        return true;
    }

    size_t Write(const char* data, size_t length) {
        if (abortRequested)
            return CURL_WRITEFUNC_ERROR;
        lastActivity = std::chrono::steady_clock::now();
        if (!bodyChecked) {
            // The library names a redirect's target only once the answer is complete; its
            // status and Location header tell it apart before.
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            bodyChecked = true;
            skipBody = sawLocation && status >= 300 && status <= 399;
        }
        if (skipBody) {
            // The body of a redirect is not the answer: it is read and dropped, within the limit.
            if (length > bodyLimit - skipped) {
                tooLarge = true;
                return CURL_WRITEFUNC_ERROR;
            }
            skipped += length;
            return length;
        }
        // Past the limit the transfer stops here: the rest of the body is never read.
        if (length > bodyLimit - received) {
            tooLarge = true;
            return CURL_WRITEFUNC_ERROR;
        }
        if (sink) {
            if (!sink->Write(data, length)) {
                sinkFailed = true;
                return CURL_WRITEFUNC_ERROR;
            }
        } else {
            if (body.empty()) {
                // Room for the announced length at once (within reason), instead of growing by copies.
                const std::uint64_t announced = ContentLength();
                if (announced > 0 && announced <= kReserveLimit && announced <= bodyLimit)
                    body.reserve(static_cast<std::size_t>(announced));
            }
            body.append(data, length);
        }
        received += length;
        Record({Event::Data, received, ContentLength()});
        return length;
    }

    // The address the current response redirects to (the library resolves a relative one);
    // null when it is no redirect.
    const char* RedirectUrl() const {
        long status = 0;
        char* url = nullptr;
        if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status < 300 ||
            status > 399 || curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &url) != CURLE_OK)
            return nullptr;
        return url;
    }

    // Points the handle at `url` for the next request, with `referer` (null for none).
    CURLcode Aim(const std::string& url, const char* referer) {
        CURLcode rc = curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(easy, CURLOPT_REFERER, referer);
        currentUrl = url;
        return rc;
    }

    // Sends the transfer on to `target` after a redirect answer, when it may go there. Returns
    // the reason when it may not (nothing is then sent anywhere); null when it went on.
    const char* FollowRedirect(const std::string& target) {
        if (++redirects > kMaxRedirects)
            return "too many redirects";
        const UrlPtr url = ParseWebUrl(target);
        if (!url)
            return "redirect to an address other than http or https refused";
        const std::string host = UrlPart(url.get(), CURLUPART_HOST);
        if (!SameOfficeHost(originHost, host))
            return "redirect to a host outside the office refused";
        // The office's own port, or the usual port of the target's scheme: a redirect must not
        // turn a request into one to another service of the office's machine (mail, say).
        const long port = EffectivePort(url.get());
        if (port != originPort && port != DefaultPort(url.get()))
            return "redirect to another port refused";
        const std::string referer = RedirectReferer(currentUrl, target);
        if (Aim(target, referer.empty() ? nullptr : referer.c_str()) != CURLE_OK ||
            curl_multi_add_handle(multi, easy) != CURLM_OK)
            return "the redirect could not be followed";
        attached = true;
        return nullptr;
    }

    // Moves finished transfers' results into the queue, or sends the transfer on after a
    // redirect. True when the transfer ended.
    bool CollectDone() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE || message->easy_handle != easy)
                continue;
            const CURLcode code = message->data.result;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &httpStatus);
            const char* redirect = code == CURLE_OK ? RedirectUrl() : nullptr;
            const std::string target = redirect ? redirect : "";
            curl_multi_remove_handle(multi, easy);
            attached = false;
            Result result = MapCode(code);
            if (redirect && !followRedirects) {
                // The move is reported and not followed: nothing is sent to its target.
                Notification n{Event::Redirecting};
                n.url = target;
                redirectTarget = target;
                Record(std::move(n));
                result = Result::Failed;
                errorText = "redirect not followed";
            } else if (redirect) {
                const char* refused = FollowRedirect(target);
                if (!refused)
                    return false;
                result = Result::Failed;
                errorText = refused;
            } else if (codingRefused) {
                errorText = "the answer names a transfer coding other than chunked";
            } else if (callbackFailed) {
                errorText = "the answer could not be taken in";
            } else if (result == Result::Ok) {
                errorText.clear();
                Record({Event::LastData, received, ContentLength()});
            } else if (tooLarge) {
                errorText = "the body is larger than allowed";
            } else if (sinkFailed) {
                errorText = "the body could not be stored";
            } else {
                errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
            }
            Notification stop{Event::Stop, received, 0, result};
            pending.push_back(stop);
            return true;
        }
        return false;
    }

    // Ends the transfer here and now: what is still queued is dropped, Stop(result) follows.
    void EndNow(Result result, const char* text) {
        if (attached) {
            curl_multi_remove_handle(multi, easy);
            attached = false;
        }
        pending.clear();
        errorText = text;
        Notification stop{Event::Stop, received, 0, result};
        pending.push_back(stop);
    }
    void AbortNow() { EndNow(Result::Aborted, "aborted"); }

    // Ends the transfer without a word: nothing more is delivered, not even Stop, and nothing
    // more is sent or read. For a wait that an exception leaves.
    void Drop() noexcept {
        if (attached) {
            curl_multi_remove_handle(multi, easy);
            attached = false;
        }
        pending.clear();
        listener = nullptr;
        running = false;
        abortRequested = false;
        errorText = "dropped";
    }

    // Nothing received for the stall time since the request went out (the connect timeout
    // covers the set-up before it). Measured here rather than by the library's speed average, which reacts
    // only seconds after the last byte.
    bool Stalled() const {
        return requests > 0 && std::chrono::steady_clock::now() - lastActivity > stallLimit;
    }

    // Delivers the queue in order. Returns true when Stop was delivered.
    bool Deliver() {
        while (!pending.empty()) {
            if (abortRequested && pending.front().event != Event::Stop)
                AbortNow(); // an abort from a listener drops what is still queued
            const Notification n = pending.front();
            pending.pop_front();
            if (n.event == Event::Stop) {
                running = false;
                pending.clear();
                Listener done = std::move(listener);
                listener = nullptr;
                if (done)
                    done(n);
                return true;
            }
            if (listener)
                listener(n);
        }
        return false;
    }
};

Transfer::Transfer() : m_impl(std::make_unique<Impl>()) {}
Transfer::~Transfer() = default;

bool Transfer::Start(const std::string& url, Listener listener, BodySink* sink) {
    if (m_impl->running)
        throw std::logic_error("http::Transfer::Start: a transfer is running");
    detail::EnsureGlobalInit();
    m_impl->Release();
    m_impl->redirectTarget.clear();

    // Only absolute http and https URLs are started at all.
    const UrlPtr parsed = ParseWebUrl(url);
    if (!parsed)
        return false;
    const std::string host = UrlPart(parsed.get(), CURLUPART_HOST);
    const long port = EffectivePort(parsed.get());

    Impl& impl = *m_impl;
    impl.multi = curl_multi_init();
    impl.easy = curl_easy_init();
    if (!impl.multi || !impl.easy) {
        impl.Release();
        return false;
    }
    CURLcode rc = detail::ApplySession(impl.easy, &impl.connectTo);
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(impl.easy, option, value);
    };
    if (rc == CURLE_OK)
        rc = impl.Aim(url, nullptr);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, not by the library, so each target is checked before any
    // request goes to it (Impl::FollowRedirect).
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_BUFFERSIZE, 256L * 1024); // fewer, larger deliveries for page files
    set(CURLOPT_ERRORBUFFER, impl.errorBuffer);
    set(CURLOPT_PREREQFUNCTION, &Impl::OnPrereq);
    set(CURLOPT_PREREQDATA, &impl);
    set(CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
    set(CURLOPT_HEADERDATA, &impl);
    set(CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
    set(CURLOPT_WRITEDATA, &impl);
    if (rc != CURLE_OK || curl_multi_add_handle(impl.multi, impl.easy) != CURLM_OK) {
        impl.Release();
        return false;
    }
    impl.attached = true;
    impl.listener = std::move(listener);
    impl.pending.clear();
    impl.body.clear();
    impl.sink = sink;
    impl.sinkFailed = false;
    impl.received = 0;
    impl.skipped = 0;
    impl.sawLocation = false;
    impl.bodyChecked = false;
    impl.skipBody = false;
    impl.tooLarge = false;
    impl.codingRefused = false;
    impl.callbackFailed = false;
    impl.redirects = 0;
    impl.originHost = host;
    impl.originPort = port;
    impl.errorText.clear();
    impl.errorBuffer[0] = '\0';
    impl.httpStatus = 0;
    impl.requests = 0;
    impl.abortRequested = false;
    impl.stallLimit = CurrentTimeouts().stall;
    impl.lastActivity = std::chrono::steady_clock::now();
    impl.running = true;
    try {
        impl.Record({Event::Connecting});
    } catch (...) {
        impl.Drop();
        throw;
    }
    return true;
}

bool Transfer::Step(const std::function<void()>& pump, std::chrono::milliseconds poll) {
    Impl& impl = *m_impl;
    if (!impl.running)
        return false;
    // A listener or pump that throws ends the transfer here: the exception goes on to the
    // caller, and the transfer is not left marked running with nobody to finish it.
    try {
        if (impl.abortRequested) {
            impl.AbortNow();
        } else {
            int active = 0;
            const CURLMcode mc = curl_multi_perform(impl.multi, &active);
            if (mc != CURLM_OK) {
                impl.errorText = curl_multi_strerror(mc);
                if (impl.attached) {
                    curl_multi_remove_handle(impl.multi, impl.easy);
                    impl.attached = false;
                }
                impl.pending.push_back({Event::Stop, impl.received, 0, Result::Failed});
            } else if (!impl.CollectDone() && impl.Stalled()) {
                impl.EndNow(Result::TimedOut, "no data received for the stall time");
            }
        }
        if (impl.Deliver())
            return false;
        if (pump)
            pump();
        // An abort from the pump is handled by the next pass without waiting.
        if (impl.running && !impl.abortRequested && impl.attached) {
            int ready = 0;
            curl_multi_poll(impl.multi, nullptr, 0, static_cast<int>(poll.count()), &ready);
        }
        return impl.running;
    } catch (...) {
        if (impl.running)
            impl.Drop();
        throw;
    }
}

void Transfer::Wait(const std::function<void()>& pump) {
    while (Step(pump)) {
    }
}

void Transfer::SetFollowRedirects(bool follow) {
    if (m_impl->running)
        throw std::logic_error("http::Transfer::SetFollowRedirects: a transfer is running");
    m_impl->followRedirects = follow;
}

void Transfer::Drop() {
    if (m_impl->running)
        m_impl->Drop();
}

void Transfer::SetBodyLimit(std::uint64_t bytes) {
    if (m_impl->running)
        throw std::logic_error("http::Transfer::SetBodyLimit: a transfer is running");
    m_impl->bodyLimit = bytes;
}

void Transfer::Abort() {
    if (m_impl->running)
        m_impl->abortRequested = true;
}

bool Transfer::Running() const {
    return m_impl->running;
}
const std::string& Transfer::Body() const {
    return m_impl->body;
}
std::string Transfer::ContentType() const {
    char* type = nullptr;
    if (!m_impl->easy || curl_easy_getinfo(m_impl->easy, CURLINFO_CONTENT_TYPE, &type) != CURLE_OK || !type)
        return {};
    return type;
}
std::string Transfer::TakeBody() {
    return std::exchange(m_impl->body, std::string());
}
std::string Transfer::EffectiveUrl() const {
    char* url = nullptr;
    if (!m_impl->easy || curl_easy_getinfo(m_impl->easy, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url)
        return {};
    return url;
}
const std::string& Transfer::RedirectTarget() const {
    return m_impl->redirectTarget;
}
long Transfer::HttpStatus() const {
    return m_impl->httpStatus;
}
const std::string& Transfer::ErrorText() const {
    return m_impl->errorText;
}

} // namespace http

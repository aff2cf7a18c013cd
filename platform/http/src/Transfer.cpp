#include "http/Transfer.h"

#include "SessionInternal.h"
#include "http/Session.h"

#include <curl/curl.h>

#include <cstring>
#include <deque>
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

} // namespace

// The largest announced body length reserved in advance; a larger announcement grows as it comes.
constexpr std::uint64_t kReserveLimit = 512ull * 1024 * 1024;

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

    static int OnPrereq(void* self, char*, char*, int, int) {
        auto* impl = static_cast<Impl*>(self);
        impl->lastActivity = std::chrono::steady_clock::now();
        if (impl->requests++ > 0) {
            char* url = nullptr;
            if (curl_easy_getinfo(impl->easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url)
                impl->redirectTarget = url;
            Notification n{Event::Redirecting};
            n.url = impl->redirectTarget;
            impl->Record(std::move(n));
        }
        impl->Record({Event::SendingRequest});
        return CURL_PREREQFUNC_OK;
    }

    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const size_t length = size * count;
        impl->lastActivity = std::chrono::steady_clock::now();
        // A new status line starts a new response (after a redirect or an interim answer): only
        // the body of the last response counts.
        if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
            impl->body.clear();
            impl->received = 0;
            if (impl->sink && !impl->sink->Restart()) {
                impl->sinkFailed = true;
                return 0; // the library then fails the transfer
            }
        }
        return length;
    }

    static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
        auto* impl = static_cast<Impl*>(self);
        const size_t length = size * count;
        if (impl->abortRequested)
            return CURL_WRITEFUNC_ERROR;
        impl->lastActivity = std::chrono::steady_clock::now();
        if (impl->sink) {
            if (!impl->sink->Write(data, length)) {
                impl->sinkFailed = true;
                return CURL_WRITEFUNC_ERROR;
            }
        } else {
            if (impl->body.empty()) {
                // Room for the announced length at once (within reason), instead of growing by copies.
                const std::uint64_t announced = impl->ContentLength();
                if (announced > 0 && announced <= kReserveLimit)
                    impl->body.reserve(static_cast<std::size_t>(announced));
            }
            impl->body.append(data, length);
        }
        impl->received += length;
        impl->Record({Event::Data, impl->received, impl->ContentLength()});
        return length;
    }

    // Moves finished transfers' results into the queue. True when the transfer ended.
    bool CollectDone() {
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE || message->easy_handle != easy)
                continue;
            const CURLcode code = message->data.result;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &httpStatus);
            curl_multi_remove_handle(multi, easy);
            attached = false;
            const Result result = MapCode(code);
            if (result == Result::Ok) {
                errorText.clear();
                Record({Event::LastData, received, ContentLength()});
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
    CURLU* parsed = curl_url();
    if (!parsed)
        return false;
    char* scheme = nullptr;
    const bool usable = curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme &&
                        (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
    curl_free(scheme);
    curl_url_cleanup(parsed);
    if (!usable)
        return false;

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
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 20L);
    set(CURLOPT_AUTOREFERER, 1L);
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
    impl.errorText.clear();
    impl.errorBuffer[0] = '\0';
    impl.httpStatus = 0;
    impl.requests = 0;
    impl.abortRequested = false;
    impl.stallLimit = CurrentTimeouts().stall;
    impl.lastActivity = std::chrono::steady_clock::now();
    impl.running = true;
    impl.Record({Event::Connecting});
    return true;
}

bool Transfer::Step(const std::function<void()>& pump, std::chrono::milliseconds poll) {
    Impl& impl = *m_impl;
    if (!impl.running)
        return false;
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
}

void Transfer::Wait(const std::function<void()>& pump) {
    while (Step(pump)) {
    }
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

/*
 * Runs an in-process HTTP server that answers from registered handlers and can spoil its answers
 * on demand. Start binds the socket and runs the accept loop on its own thread. A GET or POST then
 * goes through Impl::Serve, which logs it, takes a matching fault, picks a handler by method, host
 * and path, and applies the fault to the response. Callers and server threads share routes,
 * faults, log and stall state under one mutex, which is not held while a handler runs. Stop wakes
 * held answers before it joins the thread, since the join would otherwise wait on them.
 */
#include "officesim/Simulator.h"

#include "ascii/Ascii.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace officesim {

namespace {

// "Host: example.org:80" -> "example.org"; an IPv6 literal keeps its brackets.
std::string HostWithoutPort(std::string_view host) {
    // The colons inside an IPv6 literal must not be taken for the port separator: "[::1]:80" gives
    // "[::1]". Without a closing bracket the whole text is kept.
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        return ascii::Lower(close == std::string_view::npos ? host : host.substr(0, close + 1));
    }
    const auto colon = host.find(':');
    return ascii::Lower(colon == std::string_view::npos ? host : host.substr(0, colon));
}

// Puts a CR before each LF that lacks one, so existing CRLF line ends are not doubled: "a\nb\r\n"
// becomes "a\r\nb\r\n".
std::string WithCrlf(const std::string& body) {
    std::string out;
    out.reserve(body.size() + body.size() / 16);
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\n' && (i == 0 || body[i - 1] != '\r'))
            out += '\r';
        out += body[i];
    }
    return out;
}

// The first four fields together identify a route. Route() keeps one entry per combination, so two
// matching routes cannot tie in FindRoute().
struct RouteEntry {
    std::string method;
    std::string host; // lower case, empty for any
    std::string path; // without the trailing '*' for a prefix
    bool prefix = false;
    Handler handler;
};

} // namespace

// A missing parameter and one with an empty value both give an empty string.
std::string Request::Param(const std::string& name) const {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

// HTTP header names ignore case, so the entries are scanned with both sides lowered instead of
// looked up by key. The first match wins.
std::string Request::Header(const std::string& name) const {
    const std::string wanted = ascii::Lower(name);
    for (const auto& [key, value] : headers)
        if (ascii::Lower(key) == wanted)
            return value;
    return {};
}

struct Simulator::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> running{false};
    std::atomic<bool> serverEnded{false}; // the server thread's accept loop has returned

    // Guards everything declared below it. It is not recursive, so code that holds it must not
    // call another method that locks it.
    mutable std::mutex mutex;
    std::condition_variable released;
    // A held answer waits until this differs from the value it saw on entry, so a release frees
    // only the answers held at that moment.
    std::uint64_t releaseGeneration = 0;
    bool stopping = false;
    int stalled = 0;

    std::vector<RouteEntry> routes;
    std::vector<std::string> hosts;
    std::map<std::string, Fault> pathFaults;
    std::optional<Fault> globalFault;
    std::vector<LoggedRequest> log;

    // Returns a copy of the handler, so the caller can run it without the mutex even if the route
    // is replaced meanwhile. An empty Handler means that nothing matched.
    Handler FindRoute(const std::string& method, const std::string& host, const std::string& path) {
        std::lock_guard lock(mutex);
        const RouteEntry* best = nullptr;
        int bestScore = -1;
        for (const auto& route : routes) {
            if (route.method != method)
                continue;
            if (!route.host.empty() && route.host != host)
                continue;
            const bool matches =
                route.prefix ? path.compare(0, route.path.size(), route.path) == 0 : path == route.path;
            if (!matches)
                continue;
            // Exact paths beat prefixes, longer prefixes beat shorter ones, a named host beats any.
            int score = (route.prefix ? 0 : 1 << 20) + static_cast<int>(route.path.size()) * 2 +
                        (route.host.empty() ? 0 : 1);
            // For "/docs/a" the prefix "/docs/" scores 12, or 13 with a named host, and the exact
            // path 1048576 + 14 = 1048590. Doubling the length keeps the host's one point from
            // outweighing a longer prefix.
            if (score > bestScore) {
                best = &route;
                bestScore = score;
            }
        }
        return best ? best->handler : Handler();
    }

    // The fault for this request, counting down a limited one.
    std::optional<Fault> TakeFault(const std::string& path) {
        std::lock_guard lock(mutex);
        // Zero means used up, a negative count never runs out, and a positive one drops by one per
        // request.
        auto take = [](Fault& fault) -> std::optional<Fault> {
            if (fault.times == 0)
                return std::nullopt;
            if (fault.times > 0)
                --fault.times;
            return fault;
        };
        // A path fault that still applies leaves the global count untouched; a used-up one lets
        // the global fault act.
        if (auto it = pathFaults.find(path); it != pathFaults.end())
            if (auto fault = take(it->second))
                return fault;
        if (globalFault)
            return take(*globalFault);
        return std::nullopt;
    }

    // Blocks until ReleaseStalls() or Stop(); false when the server is stopping.
    bool Hold() {
        std::unique_lock lock(mutex);
        // ReleaseStalls() changes the number under the same mutex, so a release after this point
        // cannot be missed.
        const auto generation = releaseGeneration;
        ++stalled;
        // The condition also covers spurious wake-ups and a server that is already stopping, where
        // the wait ends at once.
        released.wait(lock, [&] { return stopping || releaseGeneration != generation; });
        --stalled;
        return !stopping;
    }

    void Serve(const httplib::Request& hreq, httplib::Response& hres) {
        LoggedRequest entry;
        entry.method = hreq.method;
        entry.host = hreq.get_header_value("Host");
        entry.path = hreq.path;
        if (const auto mark = hreq.target.find('?'); mark != std::string::npos)
            entry.query = hreq.target.substr(mark + 1);
        {
            std::lock_guard lock(mutex);
            // Logged before any fault acts, so redirected, stalled and cut requests count too. The
            // host stays as sent, while handlers get it in lower case without the port.
            log.push_back(entry);
        }

        // Taken once per request. The steps below use this copy, so SetFault() or ClearFaults()
        // does not alter an answer in progress.
        const std::optional<Fault> fault = TakeFault(hreq.path);

        Request request;
        request.method = hreq.method;
        request.host = HostWithoutPort(entry.host);
        request.path = hreq.path;
        request.query = entry.query;
        request.body = hreq.body;
        request.params.insert(hreq.params.begin(), hreq.params.end());
        request.headers.insert(hreq.headers.begin(), hreq.headers.end());
        if (fault)
            request.variant = fault->variant;

        Response response;
        // A redirect skips the handler, but the fault's other changes still apply below: a status
        // set there replaces the 302.
        if (fault && !fault->redirectTo.empty()) {
            response.status = 302;
            response.headers.emplace_back("Location", fault->redirectTo);
            response.body = "<html><body>Moved</body></html>";
        } else if (Handler handler = FindRoute(hreq.method, request.host, request.path)) {
            response = handler(request);
        } else {
            response = Response::NotFound();
        }

        // The order matters: emptyBody wins over a replacement body, and the CRLF conversion sees
        // the final text. The stall comes last, with the answer built but nothing sent yet.
        if (fault) {
            if (fault->status)
                response.status = *fault->status;
            if (fault->body)
                response.body = *fault->body;
            if (fault->emptyBody)
                response.body.clear();
            if (fault->crlf)
                response.body = WithCrlf(response.body);
            if (fault->stall && !Hold()) {
                hres.status = 503;
                return;
            }
        }

        hres.status = response.status;
        for (const auto& [name, value] : response.headers)
            hres.set_header(name, value);

        // A path fault's cut wins over the handler's own.
        const bool cuts = (fault && fault->cutAfter) || response.cutAfter;
        const bool holds = fault && fault->stallAfter;
        if (cuts || holds) {
            // The provider runs after Serve() has returned, so it shares ownership of the body
            // instead of referring to the local response.
            auto body = std::make_shared<std::string>(std::move(response.body));
            const std::size_t total = body->size();
            const std::size_t cutAt = fault && fault->cutAfter
                                          ? *fault->cutAfter
                                          : (response.cutAfter ? *response.cutAfter : total);
            const std::size_t cut = std::min(cutAt, total);
            // Clamping keeps hold <= cut <= total. With a 20 byte body, stallAfter 4 and cutAfter
            // 12, the client gets 4 bytes, then a wait, then 8 more before the connection breaks
            // off.
            const std::size_t hold = std::min(holds ? *fault->stallAfter : total, cut);
            // The full length is announced even when the body will be cut, which is how the client
            // can tell that bytes are missing.
            hres.set_content_provider(
                total, response.contentType,
                [this, body, cut, hold, holds](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset < hold) {
                        if (!sink.write(body->data() + offset, hold - offset))
                            return false;
                        offset = hold;
                    }
                    // With hold at 0 this waits before the first body byte.
                    if (holds && offset == hold) {
                        if (!Hold())
                            return false;
                    }
                    if (offset < cut) {
                        if (!sink.write(body->data() + offset, cut - offset))
                            return false;
                        offset = cut;
                    }
                    // Ending the provider before the announced length closes the connection.
                    return offset >= body->size();
                });
            return;
        }
        // A cut or a stallAfter has returned above, so either one takes precedence over chunked.
        if (fault && fault->chunked) {
            auto body = std::make_shared<std::string>(std::move(response.body));
            hres.set_chunked_content_provider(
                response.contentType, [body](std::size_t offset, httplib::DataSink& sink) {
                    if (offset < body->size() && !sink.write(body->data() + offset, body->size() - offset))
                        return false;
                    // Marks the end of the chunked body; without it the client could not tell that
                    // the answer is complete.
                    sink.done();
                    return true;
                });
            return;
        }
        hres.set_content(response.body, response.contentType);
    }
};

Simulator::Simulator() : m_impl(std::make_unique<Impl>()) {
    // The raw pointer stays valid because the Impl lives on the heap and owns the server that
    // keeps this lambda.
    auto serve = [impl = m_impl.get()](const httplib::Request& req, httplib::Response& res) {
        impl->Serve(req, res);
    };
    // Catch-all patterns bring unknown paths to Serve() as well, so they are logged before they
    // get NotFound.
    m_impl->server.Get(".*", serve);
    m_impl->server.Post(".*", serve);
    // One request per connection, so stopping never waits for an idle keep-alive connection.
    m_impl->server.set_keep_alive_max_count(1);
}

// Destroying a std::thread that is still joinable terminates the program, so the server has to be
// stopped first.
Simulator::~Simulator() {
    Stop();
}

void Simulator::Route(std::string method, std::string host, std::string path, Handler handler) {
    RouteEntry entry;
    entry.method = std::move(method);
    entry.host = HostWithoutPort(host);
    entry.prefix = !path.empty() && path.back() == '*';
    if (entry.prefix)
        path.pop_back();
    entry.path = std::move(path);
    entry.handler = std::move(handler);
    std::lock_guard lock(m_impl->mutex);
    auto& routes = m_impl->routes;
    routes.erase(std::remove_if(routes.begin(), routes.end(),
                                [&](const RouteEntry& r) {
                                    return r.method == entry.method && r.host == entry.host &&
                                           r.path == entry.path && r.prefix == entry.prefix;
                                }),
                 routes.end());
    routes.push_back(std::move(entry));
}

// Feeds Hosts() only; routing does not consult this list. Duplicates are found by exact spelling,
// and the order of adding is kept.
void Simulator::AddHost(std::string host) {
    std::lock_guard lock(m_impl->mutex);
    if (std::find(m_impl->hosts.begin(), m_impl->hosts.end(), host) == m_impl->hosts.end())
        m_impl->hosts.push_back(std::move(host));
}

std::vector<std::string> Simulator::Hosts() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->hosts;
}

// Port 0 lets the system choose a free port, which Port() then reports. Returns false if binding
// or listening fails, and throws if the server is already running.
bool Simulator::Start(int port, const std::string& bindAddress) {
    if (m_impl->running)
        throw std::logic_error("Simulator::Start: already running");
    {
        std::lock_guard lock(m_impl->mutex);
        // An earlier Stop() leaves this set, and Hold() would then refuse to wait.
        m_impl->stopping = false;
    }
    if (port == 0) {
        port = m_impl->server.bind_to_any_port(bindAddress);
        if (port <= 0)
            return false;
    } else if (!m_impl->server.bind_to_port(bindAddress, port)) {
        return false;
    }
    m_impl->port = port;
    m_impl->running = true;
    // Has to be cleared before the thread starts, or it could wipe out the flag that thread sets.
    m_impl->serverEnded = false;
    // The socket is bound and listening already, so clients may connect before this runs.
    m_impl->thread = std::thread([impl = m_impl.get()] {
        impl->server.listen_after_bind();
        impl->serverEnded = true;
    });
    // The server only honours stop() once its accept loop runs; wait for that so a Stop() right
    // after Start() cannot be lost. A server that ends without ever running failed to start.
    while (!m_impl->server.is_running()) {
        if (m_impl->serverEnded) {
            m_impl->thread.join();
            m_impl->running = false;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void Simulator::Stop() {
    if (!m_impl->running)
        return;
    {
        std::lock_guard lock(m_impl->mutex);
        // Set before the join so that held handlers give up and let the server finish. Changing it
        // under the mutex keeps a waiter from missing it between its check and its sleep.
        m_impl->stopping = true;
    }
    m_impl->released.notify_all();
    m_impl->server.stop();
    if (m_impl->thread.joinable())
        m_impl->thread.join();
    m_impl->running = false;
}

bool Simulator::Running() const {
    return m_impl->running;
}
int Simulator::Port() const {
    return m_impl->port;
}
// Needs a successful Start() first, as the port is 0 until then.
std::string Simulator::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(m_impl->port);
}

// Matches the exact path without the query. A new fault replaces the old one together with its
// remaining count.
void Simulator::SetFault(const std::string& path, Fault fault) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->pathFaults[path] = std::move(fault);
}

void Simulator::SetGlobalFault(Fault fault) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->globalFault = std::move(fault);
}

// Answers already held stay held; ReleaseStalls() or Stop() frees those.
void Simulator::ClearFaults() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->pathFaults.clear();
    m_impl->globalFault.reset();
}

void Simulator::ReleaseStalls() {
    {
        std::lock_guard lock(m_impl->mutex);
        ++m_impl->releaseGeneration;
    }
    m_impl->released.notify_all();
}

// Lets a caller wait until an answer is really held before calling ReleaseStalls(), which has no
// effect on later ones.
int Simulator::StalledCount() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->stalled;
}

std::vector<LoggedRequest> Simulator::Log() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->log;
}

void Simulator::ClearLog() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->log.clear();
}

std::size_t Simulator::CountRequests(std::string_view path) const {
    std::lock_guard lock(m_impl->mutex);
    return static_cast<std::size_t>(std::count_if(m_impl->log.begin(), m_impl->log.end(),
                                                  [&](const LoggedRequest& r) { return r.path == path; }));
}

std::string HostMapText(const std::vector<std::string>& hosts, int port) {
    std::string text;
    for (const auto& host : hosts)
        text += host + " 127.0.0.1:" + std::to_string(port) + "\n";
    return text;
}

} // namespace officesim

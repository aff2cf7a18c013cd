// Simulated office web servers on 127.0.0.1.
//
// A Simulator runs an HTTP server on a free local port in a background thread. Office modules add
// their pages as routes; tests switch faults on per path or for every request and read back the
// log of requests the server saw. The same class backs the office-sim program of the demo.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace officesim {

// One request as the server saw it; `host` is the Host header as sent (it may carry ":80"),
// `query` the raw query string without the "?" (not decoded).
struct LoggedRequest {
    std::string method;
    std::string host;
    std::string path;
    std::string query;
};

// What a route handler is given.
struct Request {
    std::string method;
    std::string host;    // Host header without the port, lower case
    std::string path;    // decoded path
    std::string query;   // raw query string without the "?"
    std::string body;    // request body (form posts)
    std::string variant; // the body variant chosen by a fault switch, empty for the normal page
    std::multimap<std::string, std::string> params;  // decoded query and form parameters
    std::multimap<std::string, std::string> headers; // request headers as sent

    // First value of a header (name compared without case); empty when it is missing.
    std::string Header(const std::string& name) const;

    // First value of a parameter; empty when it is missing.
    std::string Param(const std::string& name) const;
    bool HasParam(const std::string& name) const { return params.count(name) != 0; }
};

// What a route handler answers.
struct Response {
    int status = 200;
    std::string contentType = "text/html";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // Sends the headers and this many body bytes, then closes: a handler's own cut connection,
    // for answers whose faults differ by request parameters rather than by path.
    std::optional<std::size_t> cutAfter = std::nullopt;

    static Response Html(std::string body) { return Response{200, "text/html", std::move(body), {}, {}}; }
    static Response Pdf(std::string body) {
        return Response{200, "application/pdf", std::move(body), {}, {}};
    }
    static Response Tiff(std::string body) { return Response{200, "image/tiff", std::move(body), {}, {}}; }
    static Response NotFound() {
        return Response{404, "text/html", "<html><body>Not Found</body></html>", {}, {}};
    }
};

using Handler = std::function<Response(const Request&)>;

// Faults applied to the answer of a route (or of every request). Unset members leave the
// answer as the handler made it. Applied in this order: redirect, status, body, variant, empty
// body, CRLF line ends; then the sending faults (stall, stall after K bytes, cut after K bytes).
struct Fault {
    std::optional<int> status;             // replace the status code
    std::optional<std::string> body;       // replace the body
    std::string variant;                   // passed to the handler as Request::variant
    bool emptyBody = false;                // send no body at all (Content-Length 0)
    bool crlf = false;                     // every bare LF of the body becomes CR LF
    std::string redirectTo;                // answer 302 with this Location instead
    bool stall = false;                    // hold the answer (no headers) until ReleaseStalls() or Stop()
    std::optional<std::size_t> stallAfter; // send headers and this many body bytes, then hold
    std::optional<std::size_t> cutAfter = std::nullopt;   // send headers and this many body bytes, then close
    bool chunked = false;                  // send the body chunked, without a Content-Length
    int times = -1;                        // how many requests the fault applies to; -1 for all
};

class Simulator {
public:
    Simulator();
    ~Simulator(); // stops the server
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Adds a route. `host` empty matches every host, otherwise it is compared without case and
    // without port against the Host header. A `path` ending in "*" matches every path starting
    // with the part before it. A later route for the same method, host and path replaces the
    // earlier one; exact paths win over prefixes, specific hosts over any host.
    void Route(std::string method, std::string host, std::string path, Handler handler);
    void Get(std::string path, Handler handler) { Route("GET", "", std::move(path), std::move(handler)); }
    void Post(std::string path, Handler handler) { Route("POST", "", std::move(path), std::move(handler)); }

    // Lets an office module add its routes and hosts: calls `office(*this)`.
    void Register(const std::function<void(Simulator&)>& office) { office(*this); }

    // Host names the offices use; the program writes them into its host-map file.
    void AddHost(std::string host);
    std::vector<std::string> Hosts() const;

    // Starts serving on 127.0.0.1 (or `bindAddress`) in a background thread. `port` 0 picks a
    // free port. Returns false when the port cannot be bound. Routes may be added while running.
    bool Start(int port = 0, const std::string& bindAddress = "127.0.0.1");
    // Releases every stalled answer and stops the server; waits for its threads. Idempotent.
    void Stop();
    bool Running() const;
    int Port() const;
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;

    // Faults for one path (exact, as in the request) or for every request. A path fault wins
    // over the global one.
    void SetFault(const std::string& path, Fault fault);
    void SetGlobalFault(Fault fault);
    void ClearFaults();
    // Lets every held answer go on (stalled ones are then sent whole, the "stall after K bytes"
    // ones continue with the rest of the body).
    void ReleaseStalls();
    // Number of answers currently held by a stall.
    int StalledCount() const;

    std::vector<LoggedRequest> Log() const;
    void ClearLog();
    // Number of logged requests whose path equals `path`.
    std::size_t CountRequests(std::string_view path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The host-map lines for the given hosts, all sent to 127.0.0.1:<port>: one "host 127.0.0.1:port"
// line each, the format the http layer reads from its host-map file.
std::string HostMapText(const std::vector<std::string>& hosts, int port);

} // namespace officesim

/*
 * Holds the HTTP session shared by the whole process: a host map and timeouts behind one mutex,
 * and one libcurl share handle with the cookies and DNS cache. ApplySession copies the map and
 * timeouts into each easy handle it is given, so later changes through the setters do not reach a
 * handle already prepared. Its first call also loads the host map from the environment, unless
 * SetHostMap came before. The share handle is created on first need, after libcurl's global
 * initialisation.
 */
#include "http/Session.h"

#include "ascii/Ascii.h"

#include "SessionInternal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>

namespace http {

namespace {

// `mutex` guards the map, its flag and the timeouts. `share` is written once, inside Share's
// call_once, and `locks` belong to libcurl's callbacks.
struct SessionState {
    std::mutex mutex;
    std::vector<HostMapping> hostMap;
    bool hostMapSet = false; // set by SetHostMap (the environment is then not consulted)
    Timeouts timeouts;
    CURLSH* share = nullptr;
    // The share handle may be used from several threads (tests run servers and clients side by
    // side); one lock per kind of shared data, as libcurl asks.
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

// A function-local static is built on first use, so other static initialisers can call in here
// too.
SessionState& State() {
    static SessionState state;
    return state;
}

// The access kind is ignored: readers take the exclusive lock as well, because the unlock callback
// is not told which kind was taken.
void LockShare(CURL*, curl_lock_data data, curl_lock_access, void*) {
    State().locks[static_cast<std::size_t>(data)].lock();
}

void UnlockShare(CURL*, curl_lock_data data, void*) {
    State().locks[static_cast<std::size_t>(data)].unlock();
}

// Returns null when the handle could not be created. That outcome is final, since call_once does
// not run again after a normal return.
CURLSH* Share() {
    static std::once_flag once;
    std::call_once(once, [] {
        detail::EnsureGlobalInit();
        CURLSH* share = curl_share_init();
        if (!share)
            return;
        // The lock callbacks are in place before the handle is published to other threads.
        curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShare);
        curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShare);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        State().share = share;
    });
    return State().share;
}

// The whole text must be a number from 1 to 65535: "80x", "+80", "0" and "65536" all give nullopt.
std::optional<int> ParsePort(std::string_view text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

// Colons are refused, which rules out IPv6 literals and keeps the colon-separated entries built in
// ApplySession unambiguous.
bool ValidHost(std::string_view host) {
    if (host.empty())
        return false;
    return std::all_of(host.begin(), host.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; });
}

std::string_view Trim(std::string_view text) {
    return ascii::Trim(text, " \t\r");
}

} // namespace

// Even an empty map counts as set, so calling this before the first ApplySession keeps the
// environment's map out.
void SetHostMap(std::vector<HostMapping> map) {
    std::lock_guard lock(State().mutex);
    State().hostMap = std::move(map);
    State().hostMapSet = true;
}

std::vector<HostMapping> HostMap() {
    std::lock_guard lock(State().mutex);
    return State().hostMap;
}

// Reads lines such as "Example.com:80 localhost:8080", giving host "example.com", port 80, toHost
// "localhost" and toPort 8080. The source port is optional, the target port is not. `out` changes
// only when every line is valid.
bool ParseHostMap(std::string_view text, std::vector<HostMapping>& out, std::string* error) {
    std::vector<HostMapping> map;
    int lineNumber = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank and comment lines count too, so the number in an error matches the file.
        ++lineNumber;
        if (line.empty() || line.front() == '#')
            continue;
        auto fail = [&] {
            if (error)
                *error = "host map line " + std::to_string(lineNumber) + ": \"" + std::string(line) + "\"";
            return false;
        };
        const auto gap = line.find_first_of(" \t");
        if (gap == std::string_view::npos)
            return fail();
        const std::string_view from = line.substr(0, gap);
        // Anything after the target stays in `to` and fails the checks below: "a b:80 c" leaves
        // "80 c" as the port.
        const std::string_view to = Trim(line.substr(gap + 1));

        HostMapping mapping;
        const auto fromColon = from.rfind(':');
        const std::string_view fromHost =
            fromColon == std::string_view::npos ? from : from.substr(0, fromColon);
        if (fromColon != std::string_view::npos) {
            const auto port = ParsePort(from.substr(fromColon + 1));
            if (!port)
                return fail();
            mapping.port = *port;
        }
        if (fromHost != "*" && !ValidHost(fromHost))
            return fail();
        mapping.host = ascii::Lower(fromHost);

        const auto toColon = to.rfind(':');
        if (toColon == std::string_view::npos)
            return fail();
        const auto toPort = ParsePort(to.substr(toColon + 1));
        if (!toPort || !ValidHost(to.substr(0, toColon)))
            return fail();
        mapping.toHost = std::string(to.substr(0, toColon));
        mapping.toPort = *toPort;
        map.push_back(std::move(mapping));
    }
    out = std::move(map);
    return true;
}

// An unset or empty variable is success and leaves the map alone. A file that cannot be read or
// parsed also leaves the earlier map in force.
bool LoadHostMapFromEnvironment(std::string* error) {
    const char* file = std::getenv("SUITE_HOST_MAP_FILE");
    if (!file || !*file)
        return true;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (!in || !(text << in.rdbuf())) {
        if (error)
            *error = std::string("cannot read the host map file ") + file;
        return false;
    }
    std::vector<HostMapping> map;
    if (!ParseHostMap(text.str(), map, error))
        return false;
    SetHostMap(std::move(map));
    return true;
}

void SetTimeouts(const Timeouts& timeouts) {
    std::lock_guard lock(State().mutex);
    State().timeouts = timeouts;
}

Timeouts CurrentTimeouts() {
    std::lock_guard lock(State().mutex);
    return State().timeouts;
}

const char* UserAgent() {
    return "Mozilla/5.0 (X11; Linux x86_64; rv:115.0) Gecko/20100101 Firefox/115.0";
}

// The cookies live in the share handle, so a temporary easy handle is attached to it just to pass
// on the command that erases them all.
void ClearCookies() {
    CURLSH* share = Share();
    if (!share)
        return;
    CURL* easy = curl_easy_init();
    if (!easy)
        return;
    curl_easy_setopt(easy, CURLOPT_SHARE, share);
    curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
    curl_easy_cleanup(easy);
}

namespace detail {

void EnsureGlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The output is nulled first, so the caller can free it after any return.
CURLcode ApplySession(CURL* easy, curl_slist** connectToOut) {
    *connectToOut = nullptr;
    // A program that never set a host map gets the one the environment names, read once.
    static std::once_flag environmentOnce;
    std::call_once(environmentOnce, [] {
        bool set = false;
        {
            // The lock ends before the load, because SetHostMap takes the same non-recursive
            // mutex.
            std::lock_guard lock(State().mutex);
            set = State().hostMapSet;
        }
        std::string error;
        if (!set && !LoadHostMapFromEnvironment(&error))
            std::fprintf(stderr, "http: %s; no host map in use\n", error.c_str());
    });
    std::vector<HostMapping> map;
    Timeouts timeouts;
    {
        std::lock_guard lock(State().mutex);
        map = State().hostMap;
        timeouts = State().timeouts;
    }
    CURLcode rc = CURLE_OK;
    // After the first failure the remaining options are skipped, so `rc` keeps the first error.
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK)
            rc = curl_easy_setopt(easy, option, value);
    };
    if (CURLSH* share = Share())
        set(CURLOPT_SHARE, share);
    set(CURLOPT_COOKIEFILE, ""); // cookies in memory, for the session only
    set(CURLOPT_USERAGENT, UserAgent());
    set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));

    curl_slist* connectTo = nullptr;
    for (const auto& m : map) {
        // An empty host or port matches any in libcurl: "*" with port 0 to localhost:8080 becomes
        // "::localhost:8080".
        const std::string host = m.host == "*" ? std::string() : m.host;
        const std::string port = m.port == 0 ? std::string() : std::to_string(m.port);
        const std::string entry = host + ":" + port + ":" + m.toHost + ":" + std::to_string(m.toPort);
        curl_slist* next = curl_slist_append(connectTo, entry.c_str());
        if (!next) {
            // A failed append leaves the old list intact, and the caller has not received it yet,
            // so it is freed here.
            curl_slist_free_all(connectTo);
            return CURLE_OUT_OF_MEMORY;
        }
        connectTo = next;
    }
    *connectToOut = connectTo;
    if (connectTo) {
        set(CURLOPT_CONNECT_TO, connectTo);
        // Mapped hosts go straight to their target, never through a proxy from the environment.
        set(CURLOPT_PROXY, "");
    } else {
        set(CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    }
    return rc;
}

} // namespace detail

} // namespace http

// Process-wide settings of every transfer: the host map, timeouts and the session's cookies.
//
// The host map sends connections for named hosts to another address without changing the URL
// or the Host header, so real-looking office host names reach a local simulator. Unless
// SetHostMap was called first, the first transfer of the process reads the file named by the
// environment variable SUITE_HOST_MAP_FILE (see LoadHostMapFromEnvironment; a bad file is
// reported on stderr and ignored); tests set the map directly. With no map every host is
// reached as named.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace http {

struct HostMapping {
    std::string host; // host name as in URLs, compared without case; "*" for every host
    int port = 0;     // port as in URLs; 0 for any port
    std::string toHost;
    int toPort = 0;
};

// Replaces the process-wide host map (also with an empty one, which turns it off).
void SetHostMap(std::vector<HostMapping> map);
std::vector<HostMapping> HostMap();

// Parses host-map text: one mapping a line, "host[:port] target-host:target-port"; blank lines
// and lines starting with '#' are skipped. Returns false (with `error` naming the line) on the
// first bad line; `out` is then left unchanged.
bool ParseHostMap(std::string_view text, std::vector<HostMapping>& out, std::string* error = nullptr);

// Reads the file named by SUITE_HOST_MAP_FILE and makes it the host map. True when the variable
// is unset (nothing to do) or the file was read; false with `error` filled when the file cannot
// be read or parsed, leaving the map as it was.
bool LoadHostMapFromEnvironment(std::string* error = nullptr);

struct Timeouts {
    std::chrono::milliseconds connect{30000}; // connection set-up
    std::chrono::seconds stall{60};           // no byte received for this long ends the transfer
};
void SetTimeouts(const Timeouts& timeouts);
Timeouts CurrentTimeouts();

// The User-Agent every request sends.
const char* UserAgent();

// Forgets every cookie of the session.
void ClearCookies();

} // namespace http

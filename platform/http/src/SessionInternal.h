// Shared between Session.cpp and Transfer.cpp only.
#pragma once

#include <curl/curl.h>

namespace http::detail {

// Initialises libcurl once for the process.
void EnsureGlobalInit();
// Applies the session's share handle (cookies, DNS cache), host map, timeouts, proxy rule and
// user agent to an easy handle. `connectTo` receives the host-map list the handle now points
// to (or nullptr); the caller frees it with curl_slist_free_all after curl_easy_cleanup, also
// on failure. Returns the first failing CURLcode, or CURLE_OK.
CURLcode ApplySession(CURL* easy, curl_slist** connectTo);

} // namespace http::detail

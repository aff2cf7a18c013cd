// The simulated EPO pages: result lists, refusal pages, detail pages, the document viewer's
// page list, the HTML text pages and one PDF file per document page.
//
// Everything is generated from EpoConfig, which a test may change between requests (under
// Lock()). Hit i (1-based) of a result list is document "EP" + (1000000 + i); its detail
// link carries the keys CC, NR, FT, date, DB, locale and KC, KC last. A list of the EP or WIPO
// collection (any DB but "EPODOC") is laid out as those collections show it: the detail link
// has no FT key, a link to the patent family ("Also published as") stands between the number
// and the title, and the title links to the text view with "FT=D" and reads "Widget &amp; gadget
// NUMBER i (improved)".
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace officesim {

class Simulator;

// Default EPO host names; the simulator answers for them through the host map.
inline constexpr const char* kWorldwideHost = "worldwide.espacenet.com";
inline constexpr const char* kEpHost = "ep.espacenet.com";
inline constexpr const char* kWipoHost = "wo.espacenet.com";

struct EpoSection {
    std::string label; // "Abstract", "Description", "Claims", "Drawings", "Search report"
    int firstPage = 1;
};

struct EpoDocument {
    int pages = 12;
    bool facsimile = true;
    std::vector<EpoSection> sections{{"Abstract", 1}, {"Description", 3}, {"Claims", 9}, {"Drawings", 11}};
    bool biblioHtml = true, descriptionHtml = true, claimsHtml = true;
    int detailStatus = 200; // anything else: the detail page fails with it
    // page -> "404", "html", "broken" (bad PDF), "twopages" (a good PDF holding the page twice)
    // or "stall"
    std::map<int, std::string> pageFaults;
    int pageCountOverride = 0; // viewer says this many pages instead of `pages`
};

struct EpoConfig {
    int total = 30;
    std::string totalText; // shown instead of `total` when set ("1,234")
    // "robot", "gateway", "error", "toomany" or empty.
    std::string refusal;
    // Applied to every generated result page before it is sent.
    std::function<std::string(std::string)> mutateResults;
    int searchStatus = 200;
    bool stallSearch = false; // hold the result page until released (or stallLimit)
    // How long a stall holds at most when nothing releases it. A test that proves a client
    // gave up on a held answer makes it far longer than the client could honestly need.
    std::chrono::milliseconds stallLimit{3000};
    std::map<std::string, EpoDocument> documents; // by NR; others get the default document
    EpoDocument defaultDocument;
};

struct EpoRequest {
    std::string path;
    std::multimap<std::string, std::string> params; // decoded
};

class EpoPages {
public:
    EpoPages();
    // Adds the EPO routes and host names to `sim`. The object must outlive the serving.
    void Register(Simulator& sim);
    // Ends every stall at once (call before stopping the server).
    void ReleaseStalls();
    // Number of answers a stall holds right now: a client that gave up while this is above 0
    // did not wait for the held answer.
    int HeldCount();

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }
    EpoConfig config;                 // change under Lock()
    std::vector<EpoRequest> requests; // read under Lock()

    // The same page generators the routes use, for tests of the parser.
    static std::string ResultPage(const EpoConfig& config, int pageIndex, const std::string& db);
    // A PDF of `pages` pages, each carrying "%<marker>" in its content stream.
    static std::string PagePdf(const std::string& marker, int pages = 1);

private:
    std::mutex m_mutex;
    bool m_released = false;
    int m_held = 0;
};

// The demo's EPO pages (42 hits, 12-page documents), registered once per simulator program.
void RegisterEpoOffice(Simulator& sim);

} // namespace officesim

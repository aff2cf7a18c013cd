// The simulated CIPO pages: advanced-search result pages, a patent's summary page with its
// document table, its claims page, and one PDF per document section.
//
// Everything is generated from CipoConfig, which a test may change between requests (under
// Lock()). Hit i (1-based) of a result list is patent number 2000000 + i with the title
// "Memory cell array number i". A section PDF holds pages labelled "<number> <section> <page>"
// ("2000001 claims 2"), so a test can check the order of a merged document.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace officesim {

class Simulator;

// Default CIPO host name; the simulator answers for it through the host map.
inline constexpr const char* kCipoHost = "patents1.ic.gc.ca";

// The six document sections in the order of the summary page's table.
inline constexpr std::array<const char*, 6> kCipoSectionNames = {
    "Cover Page", "Abstract", "Claims", "Description", "Drawings", "Representative Drawing"};
// The short words of the section PDFs' names and labels, in the same order.
inline constexpr std::array<const char*, 6> kCipoSectionWords = {"cover",       "abstract", "claims",
                                                                 "description", "drawings", "repdraw"};

struct CipoDocument {
    bool found = true; // false: the summary page says the number "was not found"
    // Pages per section; 0 shows the section as "N/A" in the document table.
    std::array<int, 6> pages{1, 1, 3, 4, 2, 1};
    // Section index (0 to 5) -> "404", "html" (an HTML body), "broken" (a cut PDF) or "stall".
    std::map<int, std::string> sectionFaults;
    // Section index -> the link written in its row instead of the normal one (hostile links).
    std::map<int, std::string> links;
    std::set<int> rowsWithoutLink; // section rows that carry no link at all
    // A marker the summary page lacks: 810 (the document block), 811 (its table end) or 812
    // (a row without a section name after the named rows).
    int missingMarker = 0;
    int summaryStatus = 200, claimsStatus = 200;
};

struct CipoConfig {
    int total = 30;
    std::string totalText; // shown instead of `total` when set ("4,321")
    // A marker the result pages lack: 800 to 808 (802 is a total of 0, set `total` instead).
    int missingMarker = 0;
    bool reportError = false; // the result page is the server's connection-failure page
    int shortBy = 0;          // rows left off the end of every result page
    int searchStatus = 200;
    bool stallSearch = false;                      // hold the result page until released (or 3 s)
    std::map<std::string, CipoDocument> documents; // by patent number; others get the default
    CipoDocument defaultDocument;
};

struct CipoRequest {
    std::string path;
    std::multimap<std::string, std::string> params; // decoded
    std::string query;                              // the decoded "query" parameter of a search
};

class CipoPages {
public:
    CipoPages();
    // Adds the CIPO routes and host name to `sim`. The object must outlive the serving.
    void Register(Simulator& sim);
    // Ends every stall at once (call before stopping the server).
    void ReleaseStalls();

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }
    CipoConfig config;                 // change under Lock()
    std::vector<CipoRequest> requests; // read under Lock()

    // The page generators the routes use, for tests of the parsers. `start` is the first hit
    // number of the page, `count` the number of hits asked for.
    static std::string ResultPage(const CipoConfig& config, const std::string& query, int start, int count);
    static std::string SummaryPage(const CipoDocument& doc, const std::string& number);
    static std::string ClaimsPage(const std::string& number);
    static std::string SectionPdf(const CipoDocument& doc, const std::string& number, int section);
    // The link a section row carries normally, relative to the patent's folder, without ".pdf".
    static std::string SectionLink(int section);

private:
    std::mutex m_mutex;
    bool m_released = false;
};

// The demo's CIPO pages (64 hits), registered once per simulator program.
void RegisterCipoOffice(Simulator& sim);

} // namespace officesim

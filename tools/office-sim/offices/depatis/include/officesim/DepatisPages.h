// The simulated DEPATIS pages: the language switch, the search menu, result lists of 50 hits,
// bibliographic pages, document pages with their page-viewer link, and one labelled PDF file per
// document page.
//
// The service keeps state per client (a session cookie): a first result page is answered only
// after the session fetched the language switch and the search menu, and later result pages
// take the query of the session's last first page, so only "firstdoc" names the position.
//
// Everything is generated from DepatisConfig, which a test may change between requests (under
// Lock()). Hit i (1-based) is document "DE" + (10000000 + i) + "A1"; its title is
// "Golf ball number i".
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace officesim {

class Simulator;

// Default DEPATIS host name; the simulator answers for it through the host map.
inline constexpr const char* kDepatisHost = "depatisnet.dpma.de";
// The one path every DEPATIS page is served under; the query's keys choose the page.
inline constexpr const char* kDepatisPath = "/DepatisNet/depatisnet";

struct DepatisDocument {
    int pages = 14;
    // First page of each section by key ("Bi", "Ab", "De", "Cl", "Dr", "Sr"), in this order in
    // the page-viewer link. A key missing from the map is left out of the link; a value is sent
    // as it stands, so "0" marks an absent section and "12x" or "" test the parser.
    std::vector<std::pair<std::string, std::string>> keys{{"Bi", "1"}, {"Ab", "1"},  {"De", "2"},
                                                          {"Cl", "7"}, {"Dr", "10"}, {"Sr", "14"}};
    std::string pageCountText; // shown as the page count instead of `pages` when set
    // page -> "404", "html", "broken" (bad PDF), "stall" or "twopages" (a good PDF holding the
    // page twice)
    std::map<int, std::string> pageFaults;
    int documentStatus = 200; // the document page answers with this status
};

struct DepatisConfig {
    int total = 120;
    std::set<int> hitsWithoutPdf; // hit numbers whose row has no "Display PDF" link
    int skippedRow = 0;           // this hit's row marker is left out of its result page
    // "breakdown", "syntax", "internal" or "other": the result page is that error page.
    std::string errorPage;
    // Each marker text is removed from every result and document page before it is sent.
    std::vector<std::string> dropMarkers;
    // Applied to every generated result page before it is sent (after dropMarkers).
    std::function<std::string(std::string)> mutateResults;
    // Applied to every generated document page before it is sent (after dropMarkers).
    std::function<std::string(std::string)> mutateDocument;
    int searchStatus = 200;
    int biblioStatus = 200;                           // bibliographic pages answer with this status
    bool stallSearch = false;                         // hold result pages until released (or 3 s)
    bool stallPreparatory = false;                    // hold the language and menu pages likewise
    std::map<std::string, DepatisDocument> documents; // by document number
    DepatisDocument defaultDocument;
};

// One request to the DEPATIS path, as the server saw it.
struct DepatisRequest {
    std::string kind; // "language", "menu", "first", "later", "biblio", "document", "page", "other"
    std::string session;
    std::multimap<std::string, std::string> params; // decoded
    std::string rawQuery;
};

class DepatisPages {
public:
    DepatisPages();
    // Adds the DEPATIS routes and host name to `sim`. The object must outlive the serving.
    void Register(Simulator& sim);
    // Ends every stall at once (call before stopping the server).
    void ReleaseStalls();

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }
    DepatisConfig config;                 // change under Lock()
    std::vector<DepatisRequest> requests; // read under Lock()

    // The requests of one kind, in order (takes the lock).
    std::vector<DepatisRequest> Requests(const std::string& kind);

    // The generators the routes use, for tests of the parsers.
    static std::string DocumentNumber(int hit);
    // Result page with hits first..min(first + 49, total, 500).
    static std::string ResultPage(const DepatisConfig& config, int first);
    static std::string DocumentPage(const DepatisDocument& doc, const std::string& docId);
    static std::string BiblioPage(const std::string& docId);
    static std::string ErrorPage(const std::string& kind);

private:
    struct Session {
        bool language = false, menu = false;
        std::string query;
        bool searched = false;
    };
    std::mutex m_mutex;
    bool m_released = false;
    int m_nextSession = 1;
    std::map<std::string, Session> m_sessions;
};

// The demo's DEPATIS pages (120 hits, 14-page documents), registered once per simulator program.
void RegisterDepatisOffice(Simulator& sim);

} // namespace officesim

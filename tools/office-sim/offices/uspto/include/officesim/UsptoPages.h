// The simulated USPTO pages: the two full-text databases (result lists, the answers for one
// document, refusal pages, the text page of a document) and the image servers (index pages,
// section pages and one G4 TIFF per page, labelled "US<number> P<page>" and made on demand).
//
// Everything is generated from UsptoConfig, which a test may change between requests (under
// Lock()). Hit i (1-based) of a granted-patent list is patent 6000000 + i, shown with thousands
// commas ("6,000,001"); hit i of an application list is publication 20010000000 + i. Every other
// number of the right form is a document too (UsptoConfig::defaultDocument), unless listed in
// UsptoConfig::unknown. Result pages, number queries and the one-document answers all share the
// one search path, so their variants live here rather than in the simulator's path faults.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace officesim {

class Simulator;

// Default USPTO host names; the simulator answers for them through the host map.
inline constexpr const char* kUsptoGrantHost = "patft.uspto.gov";
inline constexpr const char* kUsptoApplicationHost = "appft.uspto.gov";
inline constexpr const char* kUsptoImageHost1 = "patimg1.uspto.gov";
inline constexpr const char* kUsptoImageHost2 = "patimg2.uspto.gov";
inline constexpr const char* kUsptoImageDomain = "uspto.gov";
// The application image host the text pages of applications link to.
inline constexpr const char* kUsptoApplicationImageHost = "aiw1.uspto.gov";
// The host of the application file pages (PAIR): one TIFF page per address.
inline constexpr const char* kUsptoPairHost = "portal.uspto.gov";
inline constexpr const char* kUsptoPairPath = "/ifw/image";
// The image servers' page for a patent they do not have.
inline constexpr const char* kUsptoMissingPatentPath = "/missingpatent.tif";
// The size of the image servers' placeholder TIFF for a page that is not available.
inline constexpr std::size_t kUsptoPlaceholderSize = 4740;

struct UsptoDocument {
    int pages = 9;
    // Section titles with their first pages, in server order; the first is the front page.
    std::vector<std::pair<std::string, int>> sections{
        {"Front Page", 1}, {"Drawings", 2}, {"Specifications", 5}, {"Claims", 8}};
    std::string title = "Golf ball marking guide";
    std::string key = "A1B2C3D4"; // the image server's access key ("A1&x" tests a bad one)
    bool fullText = true;         // false: the text page says full text is not available
    // Index-page faults: "nonumpages", "nonumpagesend" (no " -->" after the count), "nokey",
    // "zeropages", "nodocid", "notfound" (neither key, page count nor document id, as for a
    // document the image server lacks).
    std::string indexFault;
    std::map<int, std::string> sectionFaults; // section number -> "nopagenum"
    // Page faults by page number: "404", "500", "html" (an HTML page with status 200),
    // "cut" (the connection closes half-way), "stall" (held until released or stallLimit).
    std::map<int, std::string> pageFaults;
};

// An application file on the PAIR host. Its pages are labelled "<AppId> P<page>".
struct PairApplication {
    int pages = 5;
    // The answer for a page past the last: "placeholder" (the 4740-byte TIFF) or "html".
    std::string pastEnd = "placeholder";
};

struct UsptoConfig {
    int total = 137;           // hits of a granted-patent search
    int applicationTotal = 75; // hits of an application search
    // What a search answers instead of the result list: "single" (a redirect to one document),
    // "singlenomatch" (a redirect whose document is not there), "onehit" (the document page
    // itself), "nofulltext", "diagnostic", "maxusers", "sorry" (refusal pages), or empty.
    std::string answer;
    std::set<int> patnRows;     // hit numbers whose row carries a "PATN" cell
    std::set<int> missingRows;  // hit numbers whose row is left out; the hit line still counts them
    bool upperImageTags = true; // "><IMG ALIGN=" (else "><img align=") after the list links
    // Put before the next-list link of every result page, e.g. "@other.example" for a link that
    // leaves the search host (a first page is read from its first search link, which stays).
    std::string nextListPrefix;
    int searchStatus = 200;     // HTTP status of the search answers
    bool stallSearch = false;   // hold the search answer until released (or stallLimit)
    // How long a stall holds at most when nothing releases it. A test that proves a client
    // gave up on a held answer makes it far longer than the client could honestly need.
    std::chrono::milliseconds stallLimit{3000};
    // Applied to every generated search answer before it is sent.
    std::function<std::string(std::string)> mutateResults;
    std::set<std::string> unknown;                  // numbers the full-text server does not know
    std::map<std::string, UsptoDocument> documents; // by number without commas; others get the default
    UsptoDocument defaultDocument;
    // Page images with their directory before the data, so a viewer can paint a page as it
    // arrives (as written by the TIFF library, the directory follows the data).
    bool pagesDirectoryFirst = false;
    // PAIR application files by application number (8 digits); others get the default.
    std::map<std::string, PairApplication> pairApplications;
    PairApplication defaultPairApplication;
};

struct UsptoRequest {
    std::string host;
    std::string path;
    std::string query;                              // raw, as sent
    std::multimap<std::string, std::string> params; // decoded
};

class UsptoPages {
public:
    UsptoPages();
    // Adds the USPTO routes and host names to `sim`. The object must outlive the serving.
    void Register(Simulator& sim);
    // Ends every stall at once (call before stopping the server).
    void ReleaseStalls();
    // Number of answers a stall holds right now: a client that gave up while this is above 0
    // did not wait for the held answer.
    int HeldCount();

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_mutex); }
    UsptoConfig config;                 // change under Lock()
    std::vector<UsptoRequest> requests; // read under Lock()

    // The page generators the routes use, for tests of the parsers.
    // A result list page: `page` is 1-based; `application` picks the application database.
    static std::string ResultPage(const UsptoConfig& config, bool application, int page,
                                  const std::string& query);
    static std::string TextPage(const std::string& number, const UsptoDocument& doc);
    static std::string GrantNumber(int hit);       // "6,000,001" for hit 1
    static std::string ApplicationNumber(int hit); // "20010000001" for hit 1
    // The address of page `pageIndex` (0-based, as the PAIR host counts) of an application
    // file: the page sits inside an encoded request value, "pageno%3D<n>%26".
    static std::string PairPageAddress(const std::string& appId, int pageIndex,
                                       const std::string& host = kUsptoPairHost);
    // The placeholder page: a valid one-page TIFF of exactly kUsptoPlaceholderSize bytes.
    static std::string PlaceholderTiff();

private:
    std::mutex m_mutex;
    bool m_released = false;
    int m_held = 0;
    std::map<std::string, std::string> m_tiffs; // made pages by label
};

// The demo's USPTO pages, registered once per simulator program.
void RegisterUsptoOffice(Simulator& sim);

} // namespace officesim

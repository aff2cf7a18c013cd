// The text side of the CIPO advanced search: the query the office's search grammar expects,
// the results address, and the reading of one results page. No fetching, no page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cipo {

inline constexpr int kResultsPerPage = 500;
inline constexpr int kMaxResults = 1000;

// The flag an error number sets beside m_bError.
enum class ErrorFlag { None, NoMatch, NotFound, InternalError, ServerError, ServerMessage };

// The page's search fields, as typed (they are trimmed here). `inventorCountry` is the index
// in the country box (0 for "Select").
struct SearchTerms {
    std::string anyText{}, title{}, abstract{}, inventor{}, intlPubNumber{}, claims{}, applicant{}, owner{},
        pctNumber{}, ipcClass{}, cpcClass{};
    int inventorCountry = 0;

    // True when no field holds a term and no country is chosen.
    bool Empty() const;
};

// The query in the office's grammar: each non-empty field becomes a term ("(" text ")" for any
// text, "(  ( (" value ") )  <IN> F )" for the title and the country, "(((" value "))  <IN> F)"
// for the others), joined in a fixed order by "  <AND>  "; the cpc term joins with "  <OR>  "
// when an ipc class is given. Empty when no field holds a term. A country index outside the
// table gives no term.
std::string BuildQuery(const SearchTerms& terms);

// "&start=" S "&num=500&type=advanced_search"; S is 1 for the first page, else `nextStart`.
std::string ResultsUrlTail(int currentPage, int nextStart);

// "http://" host "/opic-cipo/cpd/eng/search/results.html?query=" + the query percent-encoded
// + the tail. The query's blanks, brackets and angle brackets travel encoded, so nothing a
// user types can add a parameter or end the query early.
std::string ResultsUrl(std::string_view host, std::string_view query, std::string_view tail);

struct CipoHit {
    std::string number; // exactly as written in the office's patent link (leading blanks removed)
    std::string title;

    bool operator==(const CipoHit&) const = default;
};

// One results page read.
struct ResultsPage {
    int errorCode = 0; // 0, or 800 to 808 for a missing marker or a total of 0
    ErrorFlag flag = ErrorFlag::None;
    bool serverReport = false; // the page is the server's own connection-failure report
    int total = 0;             // the office's total (first page), else as passed in
    int pageCount = 0;         // result pages to fetch, at most kMaxResults / kResultsPerPage
    int first = 0, last = 0;   // 1-based numbers of the first and last hit read
    bool lastPage = false;     // no further page is to be fetched
    std::vector<CipoHit> hits; // only filled when errorCode is 0
};

// The report line shown for a page that holds the server's connection-failure marker.
inline constexpr const char* kServerReportMessage =
    "An error occurred while establishing a connection to the server....";

// Reads results page `currentPage` (1-based) from `text` (line breaks already removed).
// `firstResult` is the number of the first hit the page must hold (the hits held so far + 1).
// On the first page the total and the page count are read from the page; later pages take
// `total` and `pageCount` as read before. Row reading stops without error at the first row
// marker that is missing (a short page): `last` is then the last hit read. It never reads past
// the hits the page may list (at most hit kMaxResults). A page with an error returns no hits.
ResultsPage ParseResultsPage(std::string_view text, int currentPage, int firstResult, int total = 0,
                             int pageCount = 0);

} // namespace cipo

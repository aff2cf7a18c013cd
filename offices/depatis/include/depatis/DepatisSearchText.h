// The DEPATIS search road without a window: the query, the service's URLs, the paging numbers and
// the reading of a result page by its markers.
#pragma once

#include "depatis/SearchHit.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace depatis {

inline constexpr int kResultsPerPage = 50;
inline constexpr int kMaxResults = 500;

// The eight search fields, in the order their terms join the query.
enum SearchField {
    kTitle,
    kApplicant,
    kInventor,
    kPublicationDate,
    kBiblioIpc,
    kApplicationDate,
    kSearchFileIpc,
    kFullText,
    kFieldCount
};
inline constexpr const char* kQueryCodes[kFieldCount] = {"/TI",  "/PA", "/IN",  "/PUB",
                                                         "/ICB", "/AD", "/ICP", "/BI"};

using SearchTerms = std::array<std::string, kFieldCount>;

// `text` without any blank (the ipc fields are used so).
std::string RemoveBlanks(std::string_view text);

// Each non-empty term followed directly by its code, joined by " AND "; empty when every term
// is empty. Terms are taken as they stand (the caller trims them and removes the ipc blanks).
std::string BuildQuery(const SearchTerms& terms);

// "http://" + host; `host` may carry a port.
std::string HostBase(std::string_view host);
std::string LanguageUrl(std::string_view hostBase);
std::string MenuUrl(std::string_view hostBase);
// The query is percent-encoded, so blanks, "&", "#" and "/" arrive as typed.
std::string FirstResultUrl(std::string_view hostBase, std::string_view query);
// `firstDocKey` is "&firstdoc=" followed by a number (see PageNumbers).
std::string LaterResultUrl(std::string_view hostBase, std::string_view firstDocKey);

// What a failed result page sets besides the error flag, with its number and, for a server
// error page, the text to show.
enum class FailureFlag { NoMatch, Internal, ServerMessage };
struct Failure {
    int code = 0;
    FailureFlag flag = FailureFlag::Internal;
    std::string message;
    bool operator==(const Failure&) const = default;
};

// Total, page count (at most 10) and the remainder of the total over 50.
struct Paging {
    int total = 0;
    int remainder = 0;
    int pageCount = 0;
};
Paging PagingFor(int total);

// First and last result number of page `page` (1-based), whether it is the last page, and the
// key that asks for the page after it.
struct PageNumbers {
    int first = 0;
    int last = 0;
    bool lastPage = false;
    std::string firstDocKey;
};
PageNumbers NumbersFor(int page, const Paging& paging);

// One result page read whole.
struct ResultPage {
    Paging paging;
    PageNumbers numbers;
    // Hits numbers.first, numbers.first + 1, ... in order: reading stops at the first number
    // whose row marker is missing, and never goes past numbers.last.
    std::vector<SearchHit> hits;
};

// Reads result page `page` (1-based). The first page takes its paging from its total; later
// pages keep `known`. nullopt when the page was read whole; otherwise the failure, and `out`
// must not be used.
std::optional<Failure> ParseResultPage(std::string_view html, int page, const Paging& known, ResultPage& out);

} // namespace depatis

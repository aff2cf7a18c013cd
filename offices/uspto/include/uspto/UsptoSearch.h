// The USPTO search, GUI-free: the query addresses of both full-text databases, the reading of
// their answers (result lists, the answers for one document, refusal pages) and the checks of
// a typed patent number. The engine keeps the state; these functions only build and read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace uspto {

// What the page's search controls hold (list positions as the lists show them).
struct SearchForm {
    std::string term1, term2; // trimmed
    int op = 0;               // "AND", "OR", "ANDNOT"
    int field1 = 0, field2 = 0;
    int years = 0; // granted patents: "1976 to present", "1790 to present", "1790 to 1975"
};

struct Query {
    std::string url;
    bool numberQuery = false; // built in the patent-number form
};

// The first result page of a granted-patent search on `hostBase` ("http://host[:port]"). Every
// term enters the address percent-encoded, so a blank, "&" or "#" reaches the server as typed.
Query BuildPatentQuery(const SearchForm& form, std::string_view hostBase);
// The first result page of an application search.
std::string BuildApplicationQuery(const SearchForm& form, std::string_view hostBase);
// The text page of one document: `number` checked beforehand (prefix and digits, or 11 digits).
std::string BuildNumberQuery(std::string_view number, bool application, std::string_view hostBase);

struct Hit {
    std::string number, title;
};

// One answer of the full-text server, read.
struct ResultPage {
    enum class Kind {
        List,          // a result list: hits first..last of total
        Redirect,      // a single-document answer: fetch redirectUrl and read it with ParseSingleDocument
        OneDocument,   // the document itself (or its full-text-not-available page): one hit
        NoMatch,       // the no-match sentence (549)
        ServerMessage, // a refusal page; `message` says what the server said
        Error,         // a marker was missing or a value was wrong: `errorCode`
        NoHitLine,     // a result list without its hit line: no hits and no number
    };
    Kind kind = Kind::Error;
    std::vector<Hit> hits; // the page's hits, hit first first
    int first = 0, last = 0, total = 0;
    bool lastPage = false;
    std::string nextLink;    // absolute address of the next list; empty when there is none
    std::string redirectUrl; // Redirect: the absolute address of the document
    std::string message;     // ServerMessage
    int errorCode = 0;       // Error (500-526), NoMatch (549)
    bool notFound = false;   // a single-document answer whose document is not there
};

// Reads an answer to a search. `page` is the 1-based result page asked for; `hostBase` the
// database's host, to which the next-list link and the redirect path are joined. A next-list
// link that would leave that host is not followed: the page's hits stand and it has no next
// list. A redirect that would leave it is refused with 501.
// Rows are read only inside their row of the result table; the hit numbers must satisfy
// 1 <= first <= last <= total.
ResultPage ParseResultPage(std::string_view body, bool application, int page, std::string_view hostBase);

// Reads the document page a single-document answer pointed to: a one-document hit, a refusal,
// or no match (the document is not there).
ResultPage ParseSingleDocument(std::string_view body);

// The title shown for a patent whose full text is not available.
inline constexpr const char* kNoFullTextTitle =
    "Full text is not available. Select this row and Click on Download button to get the patent.";

// Checks a number typed in Download mode with its patent type (list position 1 "Application",
// 2 "Utility", 3-7 the prefixed types). Returns the document number (type prefix + digits) in
// `number`, or false with the refusal text in `message`.
bool CheckTypedNumber(int patentType, std::string_view typed, std::string& number, std::string& message);

// A document number taken from a result row or the queue as a name for folders and files:
// commas dropped; then it must be an optional type prefix followed by digits. Empty otherwise.
std::string DocumentName(std::string_view number);

} // namespace uspto

/*
 * Turns search terms into the office's query language and a results address, and reads the results
 * pages that come back. BuildQuery makes the query, ResultsUrlTail the paging part, and ResultsUrl
 * joins the two. ParseResultsPage reads the total and works out the page count on page 1 only; for
 * later pages the caller has to hand both back in, together with the number of the first result. A
 * failure is returned as a code and a flag with an empty hit list.
 */
#include "cipo/CipoSearchText.h"

#include "offices/TextScan.h"
#include "offices/UrlText.h"
#include "shell/CodeTables.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace cipo {

namespace {

constexpr std::string_view kAnd = "  <AND>  ";
constexpr std::string_view kOr = "  <OR>  ";

// Used for the title and the country. OtherForm has the same brackets and differs only in its
// spaces.
std::string TitleForm(std::string_view value, std::string_view field) {
    return "(  ( (" + std::string(value) + ") )  <IN> " + std::string(field) + " )";
}

std::string OtherForm(std::string_view value, std::string_view field) {
    return "(((" + std::string(value) + "))  <IN> " + std::string(field) + ")";
}

// The joint is left out before the first term, so a query cannot begin with an operator.
void Append(std::string& query, const std::string& term, std::string_view joint = kAnd) {
    if (!query.empty())
        query += joint;
    query += term;
}

// "n." where the character before n is not a digit, so hit 1 is not found inside "21.".
size_t FindRowMarker(std::string_view text, int n, size_t from) {
    const std::string marker = std::to_string(n) + ".";
    // In "21. 1." the marker for 1 is first met at position 1, refused because of the 2 before it,
    // and then accepted at position 4.
    for (size_t pos = text.find(marker, from); pos != std::string_view::npos;
         pos = text.find(marker, pos + 1)) {
        if (pos == 0 || !std::isdigit(static_cast<unsigned char>(text[pos - 1])))
            return pos;
    }
    return std::string_view::npos;
}

} // namespace

bool SearchTerms::Empty() const {
    // Fields are trimmed as in BuildQuery, so a field that trims to nothing counts as empty in
    // both places.
    for (const std::string* field : {&anyText, &title, &abstract, &inventor, &intlPubNumber, &claims,
                                     &applicant, &owner, &pctNumber, &ipcClass, &cpcClass}) {
        if (!offices::Trim(*field).empty())
            return false;
    }
    return inventorCountry == 0;
}

std::string BuildQuery(const SearchTerms& terms) {
    using offices::Trim;
    std::string query;
    if (const auto text = Trim(terms.anyText); !text.empty())
        Append(query, "(" + text + ")");
    if (const auto title = Trim(terms.title); !title.empty())
        Append(query, TitleForm(title, "TITLE"));
    // The CPC class is missing from this table because its joint depends on whether an IPC class
    // is given. IPC stands last so that CPC follows it directly.
    const std::pair<const std::string*, const char*> others[] = {
        {&terms.abstract, "ABSTRACT"}, {&terms.inventor, "INVENTOR"},   {&terms.intlPubNumber, "INTNUM"},
        {&terms.claims, "CLAIMS"},     {&terms.applicant, "APPLICANT"}, {&terms.owner, "OWNER"},
        {&terms.pctNumber, "PCTNUM"},  {&terms.ipcClass, "IPC"},
    };
    for (const auto& [field, word] : others) {
        if (const auto value = Trim(*field); !value.empty())
            Append(query, OtherForm(value, word));
    }
    // With both classes given, a patent in either one will do, so they are joined by OR; a CPC
    // class without an IPC class is joined by AND like the other terms.
    if (const auto cpc = Trim(terms.cpcClass); !cpc.empty())
        Append(query, OtherForm(cpc, "CPC"), Trim(terms.ipcClass).empty() ? kAnd : kOr);
    const int country = terms.inventorCountry;
    // Index 0 means no country. The upper test is made against the code list, which is separate
    // from the item list the index was chosen from.
    if (country > 0 && static_cast<size_t>(country) < codes::kCipoCountryCodes.size())
        Append(query, TitleForm(codes::kCipoCountryCodes[static_cast<size_t>(country)], "INVTCOUNTRY"));
    return query;
}

std::string ResultsUrlTail(int currentPage, int nextStart) {
    // Page 1 starts at 1 whatever nextStart holds; for page 2 with a nextStart of 51 the tail
    // begins with "&start=51".
    return "&start=" + std::to_string(currentPage == 1 ? 1 : nextStart) +
           "&num=" + std::to_string(kResultsPerPage) + "&type=advanced_search";
}

std::string ResultsUrl(std::string_view host, std::string_view query, std::string_view tail) {
    // Only the query is encoded. The tail goes in as it is, because its ampersands have to remain
    // separators.
    return "http://" + std::string(host) +
           "/opic-cipo/cpd/eng/search/results.html?query=" + offices::PercentEncode(query) +
           std::string(tail);
}

ResultsPage ParseResultsPage(std::string_view text, int currentPage, int firstResult, int total,
                             int pageCount) {
    ResultsPage page;
    // Hits read before the failure are dropped, so a caller never gets half a page; a total
    // already read stays in the result.
    auto fail = [&page](int code, ErrorFlag flag) {
        page.errorCode = code;
        page.flag = flag;
        page.hits.clear();
        return page;
    };
    // Tested ahead of the markers, since an error page that lacks them would otherwise be reported
    // under one of their codes.
    if (text.find("RCIPOrt error") != std::string_view::npos) {
        page.serverReport = true;
        return fail(813, ErrorFlag::ServerMessage);
    }

    page.total = total;
    page.pageCount = pageCount;
    if (currentPage == 1) {
        const offices::Marked query = offices::Between(text, "Query Submitted:", "documents", 800, 801);
        // Code 800 is taken as a search without a match, any other code as an internal error.
        if (!query.ok)
            return fail(query.error, query.error == 800 ? ErrorFlag::NoMatch : ErrorFlag::InternalError);
        std::string_view count = query.text;
        // The count follows the echoed query in its own paragraph.
        const size_t paragraph = count.find("<p>");
        // Steps over the three characters of the paragraph tag. Without a tag at most two
        // characters are dropped, and min keeps that within a shorter text.
        count.remove_prefix(paragraph != std::string_view::npos ? paragraph + 3
                                                                : std::min<size_t>(2, count.size()));
        std::string digits;
        // Separators are removed first, so "1,234 " is read as 1234.
        for (char c : count) {
            if (c != ',' && c != ' ')
                digits += c;
        }
        size_t n = 0;
        while (n < digits.size() && std::isdigit(static_cast<unsigned char>(digits[n])))
            ++n;
        int value = 0;
        // Text without leading digits leaves the value at 0 and ends as 802, like a real count of
        // zero.
        if (n > 0) {
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + n, value);
            if (ec != std::errc())
                return fail(801, ErrorFlag::InternalError); // a count past any int
        }
        if (value == 0)
            return fail(802, ErrorFlag::NotFound);
        page.total = value;
        // Rounds up: at 50 results per page, 101 results would give 2 + 1 = 3 pages. The cap keeps
        // the page count within kMaxResults.
        page.pageCount = std::min(value / kResultsPerPage + (value % kResultsPerPage ? 1 : 0),
                                  kMaxResults / kResultsPerPage);
    }

    page.first = firstResult;
    int last;
    // The last page ends at the total or at kMaxResults, whichever is smaller; an earlier one ends
    // at a multiple of kResultsPerPage.
    if (currentPage >= page.pageCount) {
        last = std::min(page.total, kMaxResults);
        page.lastPage = true;
    } else {
        last = std::min(currentPage * kResultsPerPage, page.total);
    }

    constexpr std::string_view kCell = "<td class=\"alignTop\">";
    const size_t blockStart = text.find(kCell);
    if (blockStart == std::string_view::npos)
        return fail(803, ErrorFlag::InternalError);
    constexpr std::string_view kTableEnd = "</table>";
    const size_t tableEnd = text.find(kTableEnd, blockStart);
    if (tableEnd == std::string_view::npos)
        return fail(804, ErrorFlag::InternalError);
    const std::string_view block = text.substr(blockStart, tableEnd + kTableEnd.size() - blockStart);

    constexpr std::string_view kPatent = "/opic-cipo/cpd/eng/patent/";
    constexpr std::string_view kSummary = "/summary";
    size_t from = 0;
    for (int n = firstResult; n <= last; ++n) {
        const size_t k = FindRowMarker(block, n, from);
        if (k == std::string_view::npos)
            break; // a short page: the hits read so far are the page
        // The link is looked for from the row marker on and the title from the end of the link, so
        // both belong to the same hit.
        const offices::Marked link = offices::Between(block, kPatent, kSummary, 805, 806, k);
        if (!link.ok)
            return fail(link.error, ErrorFlag::InternalError);
        const offices::Marked title = offices::Between(block, kCell, "</td>", 807, 808, link.end);
        if (!title.ok)
            return fail(title.error, ErrorFlag::InternalError);
        std::string number(link.text);
        // Cuts leading spaces; a text of spaces only becomes empty, since the search then returns
        // npos and erase removes everything.
        number.erase(0, number.find_first_not_of(' '));
        page.hits.push_back(CipoHit{std::move(number), offices::Trim(title.text)});
        from = k + 1;
    }
    // A first result of 51 with 20 hits gives 70; without hits the value is one below the first
    // result.
    page.last = firstResult + static_cast<int>(page.hits.size()) - 1;
    // A page that yields nothing has nothing to continue from.
    if (page.hits.empty())
        page.lastPage = true;
    return page;
}

} // namespace cipo

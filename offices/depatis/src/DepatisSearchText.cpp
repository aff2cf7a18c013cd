/*
 * Builds the addresses for a search session and reads the returned result page into numbered hits.
 * The functions keep no state: the caller holds the Paging worked out from page 1 and passes it
 * back for later pages, and the firstDocKey computed for one page goes into LaterResultUrl to
 * request the next. Parsing reports trouble as a Failure carrying a code and the kind of flag to
 * raise, while nullopt means success. On a failure the output may be partly filled, so it counts
 * only after success.
 */
#include "depatis/DepatisSearchText.h"

#include "offices/TextScan.h"
#include "offices/UrlText.h"

#include <algorithm>
#include <charconv>

namespace depatis {

namespace {

constexpr std::string_view kHref = "<a href=\"";

// Strips spaces only, not tabs or line breaks. The result is a view into the caller's text and
// must not outlive it.
std::string_view TrimLeft(std::string_view text) {
    const size_t start = text.find_first_not_of(' ');
    return start == std::string_view::npos ? std::string_view() : text.substr(start);
}

std::string WithoutAmpEntities(std::string_view text) {
    std::string out(text);
    offices::ReplaceAll(out, "&amp;", "&");
    return out;
}

// The general marker is tested first, so the specific phrases count only on an error page. Nullopt
// means just that this marker is absent; the page may still turn out unreadable later.
std::optional<Failure> ReadServerErrorPage(std::string_view html) {
    if (html.find("An error has occurred") == std::string_view::npos)
        return std::nullopt;
    static const struct {
        const char* marker;
        int code;
        const char* message;
    } kKinds[] = {
        {"Momentary breakdown of search system", 718, "Momentary breakdown of search system"},
        {"SyntaxError", 719, "Syntax Error. Please check the format of the Search Fiields."},
        {"An internal communication error has occurred", 720,
         "An internal communication error has occurred at the Patent Office."},
    };
    // The first matching entry wins, so table order decides when a page holds several phrases;
    // with none of them the result is 721.
    for (const auto& kind : kKinds) {
        if (html.find(kind.marker) != std::string_view::npos)
            return Failure{kind.code, FailureFlag::ServerMessage, kind.message};
    }
    return Failure{721, FailureFlag::ServerMessage,
                   "An error occurred while establishing a connection to the server...."};
}

// The total of the first page: the number after "Total hits:", before the next ")".
std::optional<Failure> ReadTotal(std::string_view html, int& total) {
    static constexpr std::string_view kTotal = "Total hits:";
    const size_t at = html.find(kTotal);
    // A page without the total is reported as no match, whereas a total whose closing bracket is
    // missing is an internal error.
    if (at == std::string_view::npos)
        return Failure{724, FailureFlag::NoMatch, {}};
    const size_t start = at + kTotal.size();
    const size_t close = html.find(')', start);
    if (close == std::string_view::npos)
        return Failure{725, FailureFlag::Internal, {}};
    const std::string_view text = TrimLeft(html.substr(start, close - start));
    const size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    total = 0;
    if (digits > 0) {
        // Only digits are passed in, so the conversion can fail only by overflow: 2147483648 gives
        // 725. Text with no leading digit skips this step, keeps total at 0 and ends as 726.
        auto [end, ec] = std::from_chars(text.data(), text.data() + digits, total);
        if (ec != std::errc())
            return Failure{725, FailureFlag::Internal, {}};
    }
    if (total == 0)
        return Failure{726, FailureFlag::NoMatch, {}};
    return std::nullopt;
}

Failure Internal(int code) {
    return Failure{code, FailureFlag::Internal, {}};
}

// Reads the row that starts at `row` (its "<th>n</th>" marker) into `hit`.
std::optional<Failure> ReadRow(std::string_view row, SearchHit& hit) {
    const offices::Marked docid = offices::Between(row, "docid=", "\"", 729, 730);
    if (!docid.ok)
        return Internal(docid.error);
    hit.strDocId = std::string(TrimLeft(docid.text));

    const offices::Marked link = offices::Between(row, kHref, "\"", 731, 732);
    if (!link.ok)
        return Internal(link.error);
    hit.strDocLink = WithoutAmpEntities(link.text);

    // The search starts behind the link's closing quote, so a cell that comes before the link is
    // not taken for the title.
    const offices::Marked title = offices::Between(row, "<td>", "&nbsp;</td>", 733, 734, link.end + 1);
    if (!title.ok)
        return Internal(title.error);
    hit.strTitle = std::string(TrimLeft(title.text));

    // A missing display text is a normal result, a document without images, and not an error. The
    // number is read first because it is part of the text searched for; an empty one would match
    // the display text of any document, so it counts as no images.
    const size_t display = row.find("Display PDF " + hit.strDocId, title.end + 1);
    if (display == std::string_view::npos || hit.strDocId.empty()) {
        hit.strImages = "No";
        hit.strPdfLink.clear();
        return std::nullopt;
    }
    // Starting at the display text skips the document link, which has the same opening marker.
    const offices::Marked pdf = offices::Between(row, kHref, "\"", 735, 736, display);
    if (!pdf.ok)
        return Internal(pdf.error);
    hit.strPdfLink = WithoutAmpEntities(pdf.text);
    hit.strImages = "Yes";
    return std::nullopt;
}

} // namespace

std::string RemoveBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ')
            out += c;
    }
    return out;
}

// Each filled term is followed by the code at its own field index. With only fields 0 and 2
// filled, the result is term 0 and its code, " AND ", then term 2 and its code; with none filled
// it is empty.
std::string BuildQuery(const SearchTerms& terms) {
    std::string query;
    for (int i = 0; i < kFieldCount; ++i) {
        if (terms[static_cast<size_t>(i)].empty())
            continue;
        if (!query.empty())
            query += " AND ";
        query += terms[static_cast<size_t>(i)];
        query += kQueryCodes[i];
    }
    return query;
}

std::string HostBase(std::string_view host) {
    return "http://" + std::string(host);
}

static std::string MainBase(std::string_view hostBase) {
    return std::string(hostBase) + "/DepatisNet/depatisnet?window=1&space=main";
}

std::string LanguageUrl(std::string_view hostBase) {
    return MainBase(hostBase) + "&content=index&action=index" + "&switchToLang=en";
}

std::string MenuUrl(std::string_view hostBase) {
    return std::string(hostBase) +
           "/DepatisNet/depatisnet?window=1&space=menu&content=index&action=recherche";
}

std::string FirstResultUrl(std::string_view hostBase, std::string_view query) {
    return MainBase(hostBase) + "&content=ikofax&action=treffer" + "&query=" + offices::PercentEncode(query) +
           "&so=asc";
}

// firstDocKey is inserted unencoded, so it must be a complete parameter such as "&firstdoc=51".
std::string LaterResultUrl(std::string_view hostBase, std::string_view firstDocKey) {
    return MainBase(hostBase) + "&content=treffer&action=treffer" + std::string(firstDocKey) +
           "&so=asc&sf=vn";
}

// If kResultsPerPage were 50, a total of 120 would give remainder 20 and pageCount 3. The page
// count is capped by kMaxResults, but total keeps the full number the server reported.
Paging PagingFor(int total) {
    Paging paging;
    paging.total = std::max(total, 0);
    paging.remainder = paging.total % kResultsPerPage;
    paging.pageCount = paging.total / kResultsPerPage + (paging.remainder != 0 ? 1 : 0);
    paging.pageCount = std::min(paging.pageCount, kMaxResults / kResultsPerPage);
    return paging;
}

// Pages count from 1. With 50 per page and 120 hits, page 2 covers 51 to 100 with the key
// "&firstdoc=101", and page 3 covers 101 to 120 and is the last. A page beyond that gets a last
// number below its first, so no row is read for it.
PageNumbers NumbersFor(int page, const Paging& paging) {
    PageNumbers numbers;
    numbers.first = (page - 1) * kResultsPerPage + 1;
    if (page >= paging.pageCount) {
        numbers.last = std::min(paging.total, kMaxResults);
        numbers.lastPage = true;
    } else {
        numbers.last = page * kResultsPerPage;
    }
    numbers.firstDocKey = "&firstdoc=" + std::to_string(numbers.last + 1);
    return numbers;
}

std::optional<Failure> ParseResultPage(std::string_view html, int page, const Paging& known,
                                       ResultPage& out) {
    // Checked before the total: an error page without a total would otherwise be reported as no
    // match.
    if (auto error = ReadServerErrorPage(html))
        return error;
    out.paging = known;
    if (page == 1) {
        int total = 0;
        if (auto error = ReadTotal(html, total))
            return error;
        out.paging = PagingFor(total);
    }
    out.numbers = NumbersFor(page, out.paging);
    out.hits.clear();

    const offices::Marked table = offices::Between(html, "<tbody>", "</tbody>", 727, 728);
    if (!table.ok)
        return Internal(table.error);
    // table.open is where the opening tag starts and 8 is the length of the closing tag, so the
    // block holds both tags.
    const std::string_view block = html.substr(table.open, table.end + 8 - table.open);

    size_t from = 0;
    for (int n = out.numbers.first; n <= out.numbers.last; ++n) {
        const std::string marker = "<th>" + std::to_string(n) + "</th>";
        const size_t at = block.find(marker, from);
        // Reading stops at the first missing number instead of skipping it. Hits carry no number
        // of their own, and the caller places them one after another from numbers.first, so a
        // skipped row would shift all those after it.
        if (at == std::string_view::npos)
            break;
        // A row ends where the next row's header cell starts, so a row that lacks a marker
        // never borrows it from the row below.
        const size_t next = block.find("<th>", at + marker.size());
        const std::string_view row =
            block.substr(at, (next == std::string_view::npos ? block.size() : next) - at);
        SearchHit hit;
        // One unreadable row fails the whole page.
        if (auto error = ReadRow(row, hit))
            return error;
        out.hits.push_back(std::move(hit));
        from = at + 1;
    }
    return std::nullopt;
}

} // namespace depatis

/*
 * Turns the user's search terms into an espacenet address, fetches the result page and cuts its
 * HTML into one DownloadItem per hit. Search resets the error state and runs SearchPage, which
 * picks a query builder by database, lets FetchUrl store the page in m_strText and hands that text
 * to ParseResults. The builders and the parser both work from m_nCurrentPage, which must be set
 * before Search is called. Failures travel through m_nErrorCode and the flags rather than by
 * exception, and the paging members are written once every row has been read, apart from a total
 * of zero.
 */
#include "epo/CEngine_EPO.h"

#include "ascii/Ascii.h"

#include "epo/EpoIds.h"
#include "offices/EngineFailure.h"
#include "offices/TextScan.h"
#include "offices/UrlText.h"

#include <algorithm>

using offices::PercentEncode;
using offices::ReplaceAll;

namespace {

// One refusal page of the office: marker is the text looked for in the HTML, message is kept as
// the server message, and the last two fields are the error numbers for database 0 and for the EP
// and WIPO databases.
struct Refusal {
    const char* marker;
    const char* message;
    int worldwide;
    int epWipo;
};

// The order matters, because ParseResults stops at the first marker it finds: a page holding both
// "Gateway Timeout" and "An error has occurred" is reported as 6001 or 6004. The comparison is
// case-sensitive.
const Refusal kRefusals[] = {
    {"Client has been determined to be a robot due to recent behaviour",
     "Session requests per minute exceeded. See FAQ's", 6000, 6003},
    {"Gateway Timeout", "A gateway timeout occurred.Retry the request", 6001, 6004},
    {"An error has occurred", "An error has occurred.Retry the request", 6002, 6005},
    {"too many queries per minute", "Too many  requests per minute exceeded. See FAQ's", 6002, 6002},
};

// Uses the same table as ParseResults, so a page let through here despite its error status is
// bound to end there as a refusal with its own number.
bool IsRefusalPage(const std::string& html) {
    return std::any_of(std::begin(kRefusals), std::end(kRefusals),
                       [&](const Refusal& r) { return html.find(r.marker) != std::string::npos; });
}

} // namespace

void CEngine_EPO::SetError(offices::EngineHost& host, int code, int& flag) {
    offices::SetEngineError(*this, host, code, flag);
}

// The caller's request serves as a template and its url is overwritten. A 404 with an ordinary
// body returns false with 6006, while a 504 whose body says "Gateway Timeout" returns true and
// becomes 6001 or 6004 in ParseResults.
bool CEngine_EPO::FetchUrl(offices::EngineHost& host, const std::string& url,
                           const offices::FetchRequest& how) {
    offices::FetchRequest request = how;
    request.url = url;
    // The page's downloader pumps the GUI while it waits, so the Stop buttons work.
    const offices::FetchReply reply = host.Fetch(request);
    // Stored before the status check, so after a failed fetch m_strText holds the failed reply and
    // no longer the previous page.
    m_strText = reply.text;
    // The downloader hands over the body of an HTTP error page in text mode. The office's
    // refusal pages (a gateway timeout, a robot check) may come with an error status and are
    // told apart by their markers; any other error page is a failed fetch.
    if (!reply.ok || (reply.httpStatus >= 400 && !IsRefusalPage(reply.text))) {
        offices::SetServerError(*this, 6006);
        return false;
    }
    return true;
}

// The lambda drops the result of SearchPage, so a failure inside the step has to show in m_bError,
// which is tested after the step has run.
bool CEngine_EPO::Search(offices::EngineHost& host) {
    ClearFlags();
    m_strServerMessage.clear();
    m_nErrorCode = 0;
    return offices::RunServerStep(*this, host, kUnreadableAnswerError, -1, [&] { SearchPage(host); }) &&
           !m_bError;
}

bool CEngine_EPO::SearchPage(offices::EngineHost& host) {
    if (m_nDatabase == 0)
        BuildQuery(host);
    else
        BuildQueryEpWo(host);

    host.PrepareSaveFolder(false, m_strDocumentName);
    const bool fetched = FetchUrl(host, m_strSearchUrl);
    const bool epWipo = m_nDatabase != 0;
    // A stopped search ends the same way whatever the transfer did.
    if (host.SearchAborted()) {
        // FetchUrl may just have reported the cut transfer as 6006. The server flag is cleared and
        // the number replaced, so that a stop is not shown as a server failure.
        m_bServerError = 0;
        m_bError = 1;
        m_nErrorCode = epWipo ? 610 : 600;
        host.ShowResultStatus(m_nErrorCode);
        return false;
    }
    if (!fetched) {
        host.ShowResultStatus(m_nErrorCode);
        return false;
    }
    std::vector<DownloadItem> hits;
    if (!ParseResults(host, m_strText, hits))
        return false;
    // Only a page read whole joins the list, so list row i is always hit i.
    m_hits.insert(m_hits.end(), hits.begin(), hits.end());
    return !m_bError;
}

void CEngine_EPO::BuildQuery(offices::EngineHost& host) {
    // The office counts pages from 0 and the engine from 1, so current page 1 is sent as page=0.
    m_strSearchUrl = m_strHostBase + "/searchResults?page=" + std::to_string(m_nCurrentPage - 1) +
                     "&DB=" + PercentEncode(m_strCollection) + "&locale=en_EP";
    // Term i belongs to key i, so kSearchFieldKeys and the page's term list must keep the same
    // order. Empty terms are left out of the address.
    for (int i = 0; i < 10; ++i) {
        if (!host.SearchTerm(i).empty())
            m_strSearchUrl +=
                std::string("&") + epo::kSearchFieldKeys[i] + "=" + PercentEncode(host.SearchTerm(i));
    }
    m_strSearchUrl += "&ST=advanced&compact=false";
}

void CEngine_EPO::BuildQueryEpWo(offices::EngineHost& host) {
    m_strSearchUrl = m_strHostBase + "/searchResults?page=" + std::to_string(m_nCurrentPage - 1) +
                     "&DB=" + PercentEncode(m_strCollection) + "&locale=en_EP";
    for (int i = 0; i < 10; ++i) {
        const std::string key = epo::kSearchFieldKeys[i];
        // These two terms are not sent to the EP and WIPO collections even when the page still
        // holds text for them. Skipping by key keeps i in step with SearchTerm(i).
        if (key == "AB" || key == "EC")
            continue;
        if (!host.SearchTerm(i).empty())
            m_strSearchUrl += "&" + key + "=" + PercentEncode(host.SearchTerm(i));
    }
    m_strSearchUrl += "&ST=advanced&compact=false";
}

// Checks for refusals, then reads the total, works out which result numbers this page should show,
// and reads exactly that many rows. On false, hits may hold the rows read before the failure.
bool CEngine_EPO::ParseResults(offices::EngineHost& host, const std::string& html,
                               std::vector<DownloadItem>& hits) {
    const bool epWipo = m_nDatabase != 0;
    for (const auto& refusal : kRefusals) {
        if (html.find(refusal.marker) != std::string::npos) {
            m_strServerMessage = refusal.message;
            SetError(host, epWipo ? refusal.epWipo : refusal.worldwide, m_bServerMessage);
            return false;
        }
    }

    // A marker the page lacks ends the reading with `code`, raising `flag`.
    const auto missing = [&](size_t at, int code, int& flag) {
        if (at != std::string::npos)
            return false;
        SetError(host, code, flag);
        return true;
    };
    // The text between two markers. A page without the opening marker lacks what is read
    // (m_bNotFound, openCode); one without the closing marker is broken (closeCode).
    const auto cut = [&](std::string_view text, std::string_view open, std::string_view close, int openCode,
                         int closeCode, size_t from = 0) {
        const offices::Marked marked = offices::Between(text, open, close, openCode, closeCode, from);
        if (!marked.ok)
            SetError(host, marked.error, marked.error == openCode ? m_bNotFound : m_bInternalError);
        return marked;
    };

    // Total: "<b>" digits (with thousands commas) "</b>" between the list title and "result".
    const offices::Marked list = cut(html, "RESULT LIST</strong>", "result", 611, 612);
    if (!list.ok)
        return false;
    const offices::Marked count = cut(list.text, "<b>", "</b>", 611, 612);
    if (!count.ok)
        return false;
    // "1,234" becomes "1234" before it is read as a number.
    std::string digits(count.text);
    digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
    const auto total = offices::ReadDecimal(offices::Trim(digits));
    if (!total) {
        SetError(host, 612, m_bInternalError);
        return false;
    }
    // A count of zero is a proper answer and gets its own number and flag, apart from a count that
    // is absent or unreadable.
    if (*total == 0) {
        m_nTotalResults = 0;
        SetError(host, 613, m_bNoMatch);
        return false;
    }
    int totalResults = *total;
    const bool lastPage = html.find(">next") == std::string::npos;

    // Paging.
    const int perPage = host.ResultsPerPage();
    const int cap = host.MaxResults();
    // ResultsPerPage must be above zero, as it divides here and below. With 45 hits and 20 per
    // page the remainder is 5 and the page count 3.
    const int remainder = totalResults % perPage;
    int pageCount = totalResults / perPage + (remainder != 0 ? 1 : 0);
    // The cap counts whole pages only: with a cap of 500 and 20 per page, the 62 pages of 1,234
    // hits shrink to 25.
    pageCount = std::min(pageCount, cap / perPage);
    const int firstResult = (m_nCurrentPage - 1) * perPage + 1;
    int lastResult;
    // With 45 hits and 20 per page, page 2 lists 21 to 40 and page 3, which has no next link,
    // lists 41 to 45.
    if (!lastPage)
        lastResult = m_nCurrentPage * perPage;
    else if (totalResults <= cap)
        lastResult = totalResults;
    else
        lastResult = epWipo ? cap : m_nCurrentPage * perPage;
    // Never list past the hits the office offers for this page.
    lastResult = std::min(lastResult, std::min(totalResults, pageCount * perPage));
    // A capped worldwide search reports what can be listed: 1,234 hits under a cap of 500 give a
    // total of 500 on page 25. The page count and remainder keep the values worked out before.
    if (!epWipo && lastPage && totalResults >= cap)
        totalResults = lastResult;
    // Reached when the page asked for lies past the end: page 4 of 45 hits at 20 per page would
    // run from 61 to 45.
    if (lastResult < firstResult) {
        SetError(host, 614, m_bNotFound);
        return false;
    }

    // Rows.
    static const std::string kRowStart = "<tr class=\"rowcol_result_hi\">";
    static const std::string kRowEnd = "in my patents list";
    size_t pos = 0;
    for (int n = firstResult; n <= lastResult; ++n) {
        // Each search starts where the last row ended. A page with fewer rows than the paging
        // promised fails as a whole with 614.
        const offices::Marked rowText = cut(html, kRowStart, kRowEnd, 614, 615, pos);
        if (!rowText.ok)
            return false;
        const std::string row(rowText.text);
        pos = rowText.end;

        // The link is still escaped HTML, so "CC=EP&amp;NR=1000001&amp;" yields 1000001 without
        // the country code.
        const offices::Marked number = cut(row, "NR=", "&amp", 616, 617);
        if (!number.ok)
            return false;
        DownloadItem hit;
        hit.strNumber = number.text;

        const size_t anchor = row.find(epWipo ? "FT=D" : "href=", number.end);
        if (missing(anchor, 618, m_bInternalError))
            return false;
        const size_t gt = row.find('>', anchor);
        // When '>' is missing, close becomes npos as well, so one check covers both and gives 619.
        const size_t close = gt == std::string::npos ? gt : row.find("</a>", gt + 1);
        if (missing(close, 619, m_bInternalError))
            return false;
        // Lowering the case first lets the lists below match %2F and %2f alike; the title is
        // therefore kept in lower case.
        std::string titleText = ascii::Lower(row.substr(gt + 1, close - gt - 1));
        static const std::pair<const char*, const char*> kCodes[] = {
            {"%2f", "/"}, {"%2c", ","}, {"%28", "("}, {"%29", ")"},  {"%3d", "="}, {"%5b", "["},
            {"%5d", "]"}, {"%26", "&"}, {"%27", "'"}, {"%22", "\""}, {"%3f", "?"}, {"%60", "'"},
        };
        for (const auto& [from, to] : kCodes)
            ReplaceAll(titleText, from, to);
        if (epWipo)
            ReplaceAll(titleText, "&amp;", "&");
        ReplaceAll(titleText, "<wbr/>", "");
        std::replace(titleText.begin(), titleText.end(), '+', ' ');
        ReplaceAll(titleText, "</span>", "");
        ReplaceAll(titleText, "<span class=\"highlight\">", "");
        hit.strField2 = offices::Trim(titleText);

        // Searched from the start of the row, so the link kept is the first href in it, whatever
        // anchor gave the title.
        const size_t href = row.find("href=\"");
        if (missing(href, 620, m_bInternalError))
            return false;
        const size_t linkEnd = row.find("\">", href + 6);
        if (missing(linkEnd, 621, m_bInternalError))
            return false;
        hit.strField4 = row.substr(href + 6, linkEnd - href - 6);
        ReplaceAll(hit.strField4, "&amp;", "&");
        hits.push_back(std::move(hit));
    }

    m_nTotalResults = totalResults;
    m_nLastPageRemainder = remainder;
    m_nPageCount = pageCount;
    // A page also counts as last when the capped page count is reached, even if the office still
    // shows a next link.
    m_bLastPage = lastPage || m_nCurrentPage >= pageCount;
    m_nFirstResult = firstResult;
    m_nLastResult = lastResult;
    return true;
}

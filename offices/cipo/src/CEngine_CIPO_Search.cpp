/*
 * Runs the search one results page per call and holds the fetch and error wording that downloads
 * share. Search builds the query from the host's fields, fetches the address and appends the
 * parsed hits to m_vecHits. It reads m_nCurrentPage without advancing it, so the caller sets the
 * page beforehand; later pages also rely on the totals and last hit stored by the page before.
 */
#include "cipo/CEngine_CIPO.h"

#include "offices/EngineFailure.h"
#include "offices/UrlText.h"

using cipo::ErrorFlag;

// The flag is passed by reference, so the caller picks which member is raised with the code and
// thereby which text ResultStatusText gives.
void CEngine_CIPO::SetError(Host& host, int code, int& flag) {
    offices::SetEngineError(*this, host, code, flag);
}

// The first flag that is set decides the wording, so m_bError, which accompanies the specific
// flags, comes last. Code 809 with m_bNotFound gives the not-found text ending in 809. A nonzero
// code with no flag set gives an empty string.
std::string CEngine_CIPO::ResultStatusText(int code, bool searchAborted) const {
    if (code == 0)
        return "Idle";
    const std::string n = std::to_string(code);
    if (m_bAborted)
        return "Download Aborted by User :  " + n;
    if (m_bNoMatch)
        return "No patent match. Please Check the Search Fields : " + n + " ";
    if (m_bNotFound)
        return "The Patent Number Requested is Not Found in the Database : " + n + " ";
    if (searchAborted)
        return "Search Aborted by User : " + n;
    if (m_bServerError)
        return "Server Error : " + n;
    if (m_bServerMessage)
        return m_strServerMessage + "  :  " + n;
    if (m_bInternalError)
        return "Error==>Contact Technical Support With this Error Number : " + n;
    if (m_bError)
        return "Contact Technical Support With this Error Number: " + n;
    return {};
}

bool CEngine_CIPO::FetchUrl(Host& host, const offices::FetchRequest& request, offices::FetchReply* reply) {
    offices::FetchReply fetched = host.Fetch(request);
    // An error page of the office (a 404 for an unknown patent, a 500) is a failed fetch, not
    // a page to read markers from.
    const bool ok = fetched.ok && fetched.httpStatus < 400;
    // The reply is handed over even after a failure; ok is worked out first because the move
    // empties fetched.
    if (reply)
        *reply = std::move(fetched);
    if (!ok)
        offices::SetServerError(*this, 811);
    return ok;
}

bool CEngine_CIPO::Search(Host& host) {
    ClearFlags();
    m_nErrorCode = 0;
    m_strServerMessage.clear();
    offices::RunServerStep(*this, host, kUnreadableAnswerError, -1, [&] {
        BuildQuery(host);
        if (m_bError)
            return;
        // Hits are gathered in a local list, so a page that fails halfway leaves m_vecHits
        // unchanged.
        std::vector<cipo::CipoHit> hits;
        ParseResults(host, hits);
        // Only a page read whole joins the list, so list row i is always hit i + 1.
        if (!m_bError)
            m_vecHits.insert(m_vecHits.end(), hits.begin(), hits.end());
    });
    return !m_bError;
}

void CEngine_CIPO::BuildQuery(Host& host) {
    cipo::SearchTerms terms;
    // This order must match cipo::kSearchFieldIds, which defines the field numbers SearchTerm
    // takes; a swap would send a term to the wrong search field.
    std::string* fields[] = {&terms.anyText,       &terms.title,    &terms.abstract,  &terms.inventor,
                             &terms.intlPubNumber, &terms.claims,   &terms.applicant, &terms.owner,
                             &terms.pctNumber,     &terms.ipcClass, &terms.cpcClass};
    for (int i = 0; i < 11; ++i)
        *fields[i] = host.SearchTerm(i);
    // A country text that is not a decimal number counts as 0, meaning no country.
    terms.inventorCountry = offices::ReadDecimal(host.SearchTerm(cipo::kCountryField)).value_or(0);
    m_strQuery = cipo::BuildQuery(terms);
    // With 500 hits read, page 2 asks for "&start=501"; page 1 starts at 1 regardless of
    // m_nLastResult.
    m_strUrlTail = cipo::ResultsUrlTail(m_nCurrentPage, m_nLastResult + 1);
    m_strResultsUrl = cipo::ResultsUrl(m_strHost, m_strQuery, m_strUrlTail);
}

void CEngine_CIPO::ParseResults(Host& host, std::vector<cipo::CipoHit>& hits) {
    host.PrepareSaveFolder(false, {});
    offices::FetchRequest request;
    request.url = m_strResultsUrl;
    offices::FetchReply fetched;
    if (!FetchUrl(host, request, &fetched))
        return;

    const bool first = m_nCurrentPage == 1;
    // Counted from the hits actually held: with 500 in the list, the page must begin at hit 501.
    const int firstResult = first ? 1 : static_cast<int>(m_vecHits.size()) + 1;
    cipo::ResultsPage page = cipo::ParseResultsPage(fetched.text, m_nCurrentPage, firstResult,
                                                    first ? 0 : m_nTotalResults, first ? 0 : m_nPageCount);
    // Checked before the flag so that the server's own report is shown as its message and not as
    // an internal error.
    if (page.serverReport) {
        m_strServerMessage = cipo::kServerReportMessage;
        SetError(host, page.errorCode, m_bServerMessage);
        return;
    }
    switch (page.flag) {
    case ErrorFlag::None:
        break;
    case ErrorFlag::NoMatch:
        SetError(host, page.errorCode, m_bNoMatch);
        return;
    case ErrorFlag::NotFound:
        SetError(host, page.errorCode, m_bNotFound);
        return;
    default:
        SetError(host, page.errorCode, m_bInternalError);
        return;
    }
    // Reached just for a page without error, so a failed page leaves the totals and the paging
    // position of the previous one in place.
    m_nTotalResults = page.total;
    m_nPageCount = page.pageCount;
    m_nFirstResult = page.first;
    m_nLastResult = page.last;
    m_bLastPage = page.lastPage ? 1 : 0;
    hits = std::move(page.hits);
}

#include "depatis/CEngine_DEPATIS.h"

#include "offices/EngineFailure.h"

#include <algorithm>

using namespace depatis;

void CEngine_DEPATIS::SetError(Host& host, int code, int& flag) {
    offices::SetEngineError(*this, host, code, flag);
}

bool CEngine_DEPATIS::FetchUrl(Host& host, const std::string& url) {
    offices::FetchRequest request;
    request.url = url;
    request.row = m_bDownloadRunning ? m_nCurrentRow : -1;
    const offices::FetchReply reply = host.Fetch(request);
    // The service may send its own error page with an error status; that page is read by its
    // markers. Any other error status is a failed fetch.
    const bool errorPage = reply.text.find("An error has occurred") != std::string::npos;
    if (reply.ok && (reply.httpStatus < 400 || errorPage)) {
        m_strFetchedText = reply.text;
        return true;
    }
    m_strFetchedText.clear();
    m_bServerError = 1;
    m_bError = 1;
    // A search has no download row to mark.
    if (m_bDownloadRunning)
        SetRowError(host);
    m_nErrorCode = 793;
    host.ShowResultStatus(793);
    return false;
}

bool CEngine_DEPATIS::Search(Host& host) {
    ClearFlags();
    m_strServerMessage.clear();
    m_nErrorCode = 0;
    m_bDownloadRunning = false;
    offices::RunServerStep(*this, host, kUnreadableAnswerError, -1, [&] {
        BuildQuery(host);
        if (!m_bError)
            ParseResults(host, m_hits);
    });
    return !m_bError;
}

void CEngine_DEPATIS::BuildQuery(Host& host) {
    if (m_nCurrentPage == 1) {
        // The service answers a search only in a session switched to English that has shown
        // its search menu; both are asked for again for every new search.
        BuildLanguageUrl();
        FetchLanguagePage(host);
        if (m_bError)
            return;
        BuildMenuUrl();
        FetchMenuPage(host);
        if (m_bError)
            return;
    }
    SearchTerms terms;
    for (int field = 0; field < kFieldCount; ++field) {
        std::string term = host.SearchTerm(field);
        if (field == kBiblioIpc || field == kSearchFileIpc)
            term = RemoveBlanks(term);
        terms[static_cast<size_t>(field)] = std::move(term);
    }
    m_strQuery = depatis::BuildQuery(terms);
    m_strRequestUrl = m_nCurrentPage == 1 ? FirstResultUrl(HostBase(m_strHost), m_strQuery)
                                          : LaterResultUrl(HostBase(m_strHost), m_strFirstDocKey);
}

void CEngine_DEPATIS::BuildLanguageUrl() {
    m_strLanguageUrl = LanguageUrl(HostBase(m_strHost));
}

void CEngine_DEPATIS::FetchLanguagePage(Host& host) {
    host.PrepareSaveFolder(false, {});
    FetchUrl(host, m_strLanguageUrl);
}

void CEngine_DEPATIS::BuildMenuUrl() {
    m_strMenuUrl = MenuUrl(HostBase(m_strHost));
}

void CEngine_DEPATIS::FetchMenuPage(Host& host) {
    host.PrepareSaveFolder(false, {});
    FetchUrl(host, m_strMenuUrl);
}

void CEngine_DEPATIS::ParseResults(Host& host, std::vector<SearchHit>& hits) {
    host.PrepareSaveFolder(false, {});
    if (!FetchUrl(host, m_strRequestUrl))
        return;
    if (host.SearchAborted()) {
        m_bError = 1;
        m_nErrorCode = 717;
        host.ShowResultStatus(717);
        return;
    }
    ResultPage page;
    if (auto failure = ParseResultPage(m_strFetchedText, m_nCurrentPage, m_paging, page)) {
        if (failure->flag == FailureFlag::ServerMessage)
            m_strServerMessage = failure->message;
        int& flag = failure->flag == FailureFlag::NoMatch         ? m_bNoMatch
                    : failure->flag == FailureFlag::ServerMessage ? m_bServerMessage
                                                                  : m_bInternalError;
        if (m_nCurrentPage == 1 && failure->flag == FailureFlag::NoMatch)
            m_nTotalResults = 0;
        SetError(host, failure->code, flag);
        return;
    }
    // The page was read whole: only now do its hits, its numbers and the key of the next page
    // count. Each hit lands at its own result number, so a row the page lacked never shifts
    // the hits after it.
    m_paging = page.paging;
    m_nTotalResults = page.paging.total;
    m_nRemainder = page.paging.remainder;
    m_nPageCount = page.paging.pageCount;
    m_nFirstResult = page.numbers.first;
    m_nLastResult = page.numbers.last;
    m_bLastPage = page.numbers.lastPage ? 1 : 0;
    m_strFirstDocKey = page.numbers.firstDocKey;
    hits.resize(static_cast<size_t>(m_nFirstResult - 1));
    for (auto& hit : page.hits)
        hits.push_back(std::move(hit));
    hits.resize(static_cast<size_t>(std::max(m_nLastResult, m_nFirstResult - 1)));
}

#include "uspto/CEngine_USPTO.h"

#include "offices/EngineFailure.h"
#include "offices/UrlText.h"

#include <algorithm>
#include <cstdint>

namespace {

// The refusal pages of the full-text servers; they may come with an HTTP error status.
bool IsRefusalPage(const std::string& text) {
    return text.find("A diagnostic message was mailed to the appropriate personel") != std::string::npos ||
           text.find("Maximum number of users has been reached") != std::string::npos;
}

} // namespace

void CEngine_USPTO::SetError(offices::EngineHost& host, int code, int& flag) {
    offices::SetEngineError(*this, host, code, flag);
}

std::string CEngine_USPTO::ResultStatusText(int code, bool searchAborted) const {
    if (code == 0)
        return m_bServerMessage && !m_strServerMessage.empty() ? m_strServerMessage : "Idle";
    const char* pattern = m_bAborted         ? "Download Aborted by User : %d"
                          : m_bNoMatch       ? "No patent match. Please Check the Search Fields : %d"
                          : m_bNotFound      ? "The Patent Number Requested is Not Found in the Database : %d"
                          : searchAborted    ? "Search Aborted by User : %d"
                          : m_bServerError   ? "Server Cannot be Reached : %d"
                          : m_bServerMessage ? nullptr
                          : m_bInternalError ? "Error==>Contact Technical Support With this Error Number : %d"
                          : m_bError         ? "Contact Technical Support With this Error Number : %d"
                                             : "";
    if (!pattern)
        return offices::FormatInt(m_strServerMessage + " : %d", code);
    return offices::FormatInt(pattern, code);
}

void CEngine_USPTO::ReadHosts(offices::EngineHost& host) {
    m_strGrantHost = host.Preference(kGrantHostSetting, m_strGrantHost);
    m_strApplicationHost = host.Preference(kApplicationHostSetting, m_strApplicationHost);
    m_strImageHost1 = host.Preference(kImageHost1Setting, m_strImageHost1);
    m_strImageHost2 = host.Preference(kImageHost2Setting, m_strImageHost2);
    m_strApplicationImageDomain =
        host.Preference(kApplicationImageDomainSetting, m_strApplicationImageDomain);
    m_strHomePage = host.Preference(kHomePageSetting, m_strHomePage);
}

std::string CEngine_USPTO::HostBase() const {
    return "http://" + (m_nDatabase == 0 ? m_strGrantHost : m_strApplicationHost);
}

bool CEngine_USPTO::FetchUrl(offices::EngineHost& host, const offices::FetchRequest& request) {
    m_reply = host.Fetch(request);
    // A refusal page may come with an error status and is read by its markers; any other
    // error page is a failed fetch.
    if (!m_reply.ok || (m_reply.httpStatus >= 400 && !IsRefusalPage(m_reply.text))) {
        offices::SetServerError(*this, 548);
        return false;
    }
    return true;
}

bool CEngine_USPTO::FetchText(offices::EngineHost& host, const std::string& url) {
    offices::FetchRequest request;
    request.url = url;
    // Text pages are fetched in the Temp folder; one that cannot be made fails the fetch.
    if (!host.PrepareSaveFolder(false, {})) {
        m_bServerError = m_bError = 1;
        m_nErrorCode = 548;
        return false;
    }
    return FetchUrl(host, request);
}

bool CEngine_USPTO::Search(offices::EngineHost& host) {
    ClearFlags();
    m_nErrorCode = 0;
    m_strServerMessage.clear();
    ReadHosts(host);
    offices::RunServerStep(*this, host, kUnreadableAnswerError, -1, [&] {
        if (m_nDatabase == 0)
            BuildPatentQuery(host);
        else
            BuildApplicationQuery(host);
        if (m_bError)
            return;
        ParseResults(host);
        if (!m_bError && m_bSingleDocument)
            ParseSingleDocument(host);
    });
    return !m_bError;
}

void CEngine_USPTO::BuildPatentQuery(offices::EngineHost& host) {
    m_bNumberQuery = 0;
    m_strSearchUrl.clear();
    if (m_nCurrentPage >= 2) {
        // Later pages follow the server's own link, checked when it was read.
        if (m_strNextLink.empty())
            SetError(host, 523, m_bInternalError);
        m_strSearchUrl = m_strNextLink;
        return;
    }
    const uspto::Query query = uspto::BuildPatentQuery(m_form, HostBase());
    m_bNumberQuery = query.numberQuery ? 1 : 0;
    m_strSearchUrl = query.url;
}

void CEngine_USPTO::BuildApplicationQuery(offices::EngineHost& host) {
    if (m_nCurrentPage >= 2) {
        if (m_strNextLink.empty())
            SetError(host, 523, m_bInternalError);
        m_strSearchUrl = m_strNextLink;
        return;
    }
    m_strSearchUrl = uspto::BuildApplicationQuery(m_form, HostBase());
}

namespace {

// Puts the hits of a page read whole at their hit numbers, none past hit `limit`.
void PlaceHits(std::vector<std::pair<std::string, std::string>>& all, const uspto::ResultPage& page,
               int limit) {
    const size_t first = static_cast<size_t>(page.first - 1);
    const size_t room = limit > page.first - 1 ? static_cast<size_t>(limit) - first : 0;
    const size_t count = std::min(page.hits.size(), room);
    if (all.size() < first + count)
        all.resize(first + count);
    for (size_t i = 0; i < count; ++i)
        all[first + i] = {page.hits[i].number, page.hits[i].title};
}

} // namespace

void CEngine_USPTO::ParseResults(offices::EngineHost& host) {
    m_strRedirectUrl.clear();
    m_bSingleDocument = 0;
    if (!FetchText(host, m_strSearchUrl))
        return;
    const uspto::ResultPage page =
        uspto::ParseResultPage(m_reply.text, m_nDatabase != 0, m_nCurrentPage, HostBase());
    if (TakeFailure(host, page))
        return;
    if (page.kind == uspto::ResultPage::Kind::Redirect) {
        m_strRedirectUrl = page.redirectUrl;
        m_bSingleDocument = 1;
        return;
    }
    // The hit line places the page's hits in the list, so it must continue the list: a first
    // page starts at hit 1, a later one right after the last hit of the page before, and its
    // range fits one page of rows and the rows the page has. Taken as it stands, a line that
    // jumps ahead or spans more than a page would size the list as the server likes, and one
    // that claims more hits than rows would leave blank rows in the list.
    const std::int64_t expectedFirst = m_nCurrentPage <= 1 ? 1 : std::int64_t{m_nLastResult} + 1;
    if (page.first != expectedFirst) {
        SetError(host, 518, m_bInternalError);
        return;
    }
    const std::int64_t claimed = std::int64_t{page.last} - page.first + 1;
    if (claimed > host.ResultsPerPage() || claimed > static_cast<std::int64_t>(page.hits.size())) {
        SetError(host, 520, m_bInternalError);
        return;
    }
    const int limit = host.MaxResults();
    PlaceHits(m_vecHits, page, limit);
    m_nFirstResult = page.first;
    m_nLastResult = std::min(page.last, limit);
    m_nTotalResults = page.total;
    // The list ends at the results limit, whatever the server has after it.
    const bool atLimit = page.last >= limit;
    m_bLastPage = page.lastPage || atLimit ? 1 : 0;
    m_strNextLink = atLimit ? std::string() : page.nextLink;
}

void CEngine_USPTO::ParseSingleDocument(offices::EngineHost& host) {
    if (!FetchText(host, m_strRedirectUrl))
        return;
    const uspto::ResultPage page = uspto::ParseSingleDocument(m_reply.text);
    if (TakeFailure(host, page)) {
        if (page.notFound)
            m_bNoMatch = m_bNotFound = 1;
        return;
    }
    PlaceHits(m_vecHits, page, host.MaxResults());
    m_nFirstResult = m_nLastResult = m_nTotalResults = 1;
    m_bLastPage = 1;
    m_strNextLink.clear();
}

bool CEngine_USPTO::TakeFailure(offices::EngineHost& host, const uspto::ResultPage& page) {
    using Kind = uspto::ResultPage::Kind;
    switch (page.kind) {
    case Kind::ServerMessage:
        m_bServerMessage = m_bError = 1;
        m_strServerMessage = page.message;
        return true;
    case Kind::NoMatch:
        SetError(host, 549, m_bNoMatch);
        return true;
    case Kind::Error:
        SetError(host, page.errorCode, m_bInternalError);
        return true;
    case Kind::NoHitLine:
        // Only the error flag: the page's status then reads "Idle" and the list stays as it was.
        m_bError = 1;
        return true;
    case Kind::Redirect:
    case Kind::OneDocument:
    case Kind::List:
        break;
    }
    return false;
}

// The state every office engine keeps and its page reads after each call: the failure flags,
// the error number and the paging of the result list.
#pragma once

#include <string>

namespace offices {

struct EngineState {
    int m_bError = 0;         // any error in the current search or row
    int m_bNotFound = 0;      // the requested patent is not in the database
    int m_bNoMatch = 0;       // the search found nothing
    int m_bAborted = 0;       // the user stopped the download
    int m_bServerError = 0;   // the server was unreachable or answered with an error page
    int m_bInternalError = 0; // a page lacked an expected marker
    int m_bServerMessage = 0; // the server sent a refusal page; m_strServerMessage is its text
    std::string m_strServerMessage;
    int m_nErrorCode = 0; // number of the last failure, 0 for none
    int m_nCurrentRow = 0;
    int m_nFirstResult = 0, m_nLastResult = 0, m_nTotalResults = 0;
    int m_bLastPage = 0;
    int m_nCurrentPage = 1;
    int m_nPageCount = 1;
    int m_nDatabase = 0, m_nMode = 0;

    // Clears the failure flags before a search or a row (not the error number).
    void ClearFlags() {
        m_bError = m_bNotFound = m_bNoMatch = m_bAborted = m_bServerError = m_bInternalError = 0;
        m_bServerMessage = 0;
    }
};

} // namespace offices

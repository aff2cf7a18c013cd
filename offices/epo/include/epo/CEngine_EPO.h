// The EPO engine: result-list search and document download.
//
// Every method takes the page and writes into it: list rows, status boxes, pane texts and
// the flags below. Failures never throw: a flag, m_nErrorCode and a short text in the row.
#pragma once

#include "offices/DownloadItem.h"
#include "shell/CPdfMerger.h"

#include <string>
#include <vector>

class CPage_EPO;

// The page files of a document are joined by the shell's PDF merge it derives from.
class CEngine_EPO : public CPdfMerger {
public:
    // --- Search ------------------------------------------------------------------------
    // One result page (m_nCurrentPage). Appends the page's hits to m_hits only when the
    // whole page was read; true when no error is set.
    bool Search(CPage_EPO& page);
    void BuildQuery(CPage_EPO& page);
    void BuildQueryEpWo(CPage_EPO& page);
    // Reads one result page from `html` into `hits`; false with the flags set on a missing
    // marker. Does not fetch.
    bool ParseResults(CPage_EPO& page, const std::string& html, std::vector<DownloadItem>& hits);
    // The downloader's fetch contract: fields set by the caller, then a wait whose steps pump
    // the GUI. false (with m_bServerError, m_bError and 6006) when the fetch failed or the
    // server answered with an HTTP error status.
    bool FetchUrl(CPage_EPO& page, const std::string& url);

    // --- Download ----------------------------------------------------------------------
    void DownloadAll(CPage_EPO& page);
    void DownloadQueue(CPage_EPO& page);
    void DownloadOne(CPage_EPO& page);
    void ParseDocumentLink(CPage_EPO& page);
    void MakeDocumentName(CPage_EPO& page);
    void GetDetailPage(CPage_EPO& page);
    void ParseDetailPage(CPage_EPO& page);
    void GetPageCounts(CPage_EPO& page);
    // Reads the page count and section ranges from the viewer page text.
    void ParsePageCounts(CPage_EPO& page, const std::string& html);
    void SaveHtmlSections(CPage_EPO& page);
    void SaveHtmlSection(CPage_EPO& page, int token, int n);
    void MergeFull(CPage_EPO& page);
    void CopySectionChoices(CPage_EPO& page);
    void MergeSections(CPage_EPO& page);
    void FetchPages(CPage_EPO& page, int first, int last);
    void BuildPageUrl(CPage_EPO& page, int n);
    void SetRowError(CPage_EPO& page);
    void Cleanup(CPage_EPO& page);
    void OpenResults(CPage_EPO& page);

    // --- State the page reads --------------------------------------------------------
    int m_bError = 0, m_bNotFound = 0, m_bNoMatch = 0, m_bAborted = 0, m_bServerError = 0,
        m_bInternalError = 0;
    int m_bServerMessage = 0;
    std::string m_strServerMessage;
    int m_nErrorCode = 0;
    int m_nCurrentRow = 0;
    int m_nFirstResult = 0, m_nLastResult = 0, m_nTotalResults = 0;
    int m_bLastPage = 0;
    int m_nCurrentPage = 1;
    int m_nPageCount = 1;
    int m_nDatabase = 0, m_nMode = 0;
    int m_nLastPageRemainder = 0;

    std::vector<DownloadItem> m_hits; // list row i shows m_hits[i]
    std::string m_strSearchUrl;
    std::string m_strHostBase;   // "http://" + host of the chosen collection
    std::string m_strCollection; // "EPODOC" or the EP / WIPO host name
    std::string m_strWorldwideHost;

    // --- Download state ---------------------------------------------------------------
    std::string m_strNumber, m_strLink;
    std::string m_strKindCode, m_strCountry, m_strLocale, m_strDate, m_strLinkCollection;
    std::string m_strCountQuery, m_strDetailQuery, m_strPageQueryHead, m_strPageQueryTail;
    std::string m_strDocumentName;
    std::string m_strDetailUrl, m_strCountUrl, m_strPageUrl;
    std::string m_strBiblioUrl, m_strDescriptionUrl, m_strClaimsUrl;
    int m_bHasBiblioHtml = 0, m_bHasDescriptionHtml = 0, m_bHasClaimsHtml = 0;
    int m_bFacsimile = 0;
    // The detail page was read, so m_bFacsimile says something about the document.
    int m_bDetailRead = 0;
    int m_nPageTotal = 0;
    int m_nFirstPage[5] = {}, m_nLastPage[5] = {};
    int m_bPresent[5] = {}, m_bRequested[5] = {};
    int m_bSkipped[5] = {}; // a section whose page range is inconsistent: not merged
    std::string m_strSuffix;
    int m_nPageNumber = 0;

private:
    void SetError(CPage_EPO& page, int code, int& flag);
    // The last merge wrote a readable PDF of exactly `pages` pages; only then may the page
    // files go.
    bool MergedPagesOk(int pages) const;
};

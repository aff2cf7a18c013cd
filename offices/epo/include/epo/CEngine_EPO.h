// The EPO engine: result-list search and document download.
//
// Every method takes the page as an offices::EngineHost: it writes row and box texts and pane
// texts through it and fetches, merges, trashes and opens through it; the page reads the flags
// below. Failures never throw: a flag, m_nErrorCode and a short text in the row.
#pragma once

#include "offices/DownloadItem.h"
#include "offices/EngineHost.h"
#include "offices/EngineState.h"
#include "shell/CPdfMerger.h"

#include <filesystem>
#include <string>
#include <vector>

// The page files of a document are joined by the shell's PDF merge it derives from.
class CEngine_EPO : public CPdfMerger, public offices::EngineState {
public:
    // The error number of a search or row ended by an answer that could not be taken in (an
    // allocation or parse failure); see offices::RunServerStep.
    static constexpr int kUnreadableAnswerError = 638;

    // --- Search ------------------------------------------------------------------------
    // One result page (m_nCurrentPage). Appends the page's hits to m_hits only when the
    // whole page was read; true when no error is set.
    bool Search(offices::EngineHost& host);
    void BuildQuery(offices::EngineHost& host);
    void BuildQueryEpWo(offices::EngineHost& host);
    // Reads one result page from `html` into `hits`; false with the flags set on a missing
    // marker. Does not fetch.
    bool ParseResults(offices::EngineHost& host, const std::string& html, std::vector<DownloadItem>& hits);
    // One fetch through the page's downloader, to text (`file` empty) or to `file`; the GUI is
    // pumped while it waits. false (with m_bServerError, m_bError and 6006) when the fetch
    // failed or the server answered with an HTTP error status; m_strText holds the body.
    bool FetchUrl(offices::EngineHost& host, const std::string& url, const offices::FetchRequest& how = {});

    // --- Download ----------------------------------------------------------------------
    void DownloadAll(offices::EngineHost& host);
    void DownloadQueue(offices::EngineHost& host);
    void DownloadOne(offices::EngineHost& host);
    void ParseDocumentLink(offices::EngineHost& host);
    void MakeDocumentName(offices::EngineHost& host);
    void GetDetailPage(offices::EngineHost& host);
    void ParseDetailPage(offices::EngineHost& host);
    void GetPageCounts(offices::EngineHost& host);
    // Reads the page count and section ranges from the viewer page text.
    void ParsePageCounts(offices::EngineHost& host, const std::string& html);
    void SaveHtmlSections(offices::EngineHost& host);
    void SaveHtmlSection(offices::EngineHost& host, int token, int n);
    void MergeFull(offices::EngineHost& host);
    void CopySectionChoices(offices::EngineHost& host);
    void MergeSections(offices::EngineHost& host);
    void FetchPages(offices::EngineHost& host, int first, int last);
    void BuildPageUrl(offices::EngineHost& host, int n);
    void SetRowError(offices::EngineHost& host);
    void Cleanup(offices::EngineHost& host);
    void OpenResults(offices::EngineHost& host);

    // --- Search state (the shared flags and paging are in offices::EngineState) -------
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
    // The body of the last fetch; the file of the last page or HTML fetch.
    std::string m_strText;
    std::filesystem::path m_strFilePath;

private:
    // Search without the guard around it.
    bool SearchPage(offices::EngineHost& host);
    void SetError(offices::EngineHost& host, int code, int& flag);
    // The last merge wrote a readable PDF of exactly `pages` pages; only then may the page
    // files go. Otherwise the file that merge wrote is removed: it is no result.
    bool MergedPagesOk(int pages);
};

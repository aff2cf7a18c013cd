// The CIPO engine: advanced search over the office's results pages and the download of a
// patent's summary and claims pages and its section PDFs, merged into one PDF in Full scope.
//
// Every method takes the page as an offices::EngineHost and writes into it: row and box texts,
// pane texts, files. Failures never throw: a flag, m_nErrorCode and a short text in the row.
#pragma once

#include "cipo/CipoDocumentText.h"
#include "cipo/CipoSearchText.h"
#include "offices/EngineHost.h"
#include "offices/EngineState.h"
#include "shell/CPdfMerger.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace cipo {
// Search-field numbers the engine asks its host for: 0 to 10 are the eleven edits in the order
// of SearchTerms, kCountryField the index chosen in the country box, as decimal text.
inline constexpr int kCountryField = 11;
} // namespace cipo

class CEngine_CIPO : public CPdfMerger, public offices::EngineState {
public:
    using Host = offices::EngineHost;

    // The error number of a search or row ended by an answer that could not be taken in (an
    // allocation or parse failure); see offices::RunServerStep.
    static constexpr int kUnreadableAnswerError = 815;

    // --- Search ------------------------------------------------------------------------
    // Fetches and reads result page m_nCurrentPage. Its hits join m_vecHits only when the
    // whole page was read. True when no error is set.
    bool Search(Host& host);
    void BuildQuery(Host& host);
    void ParseResults(Host& host, std::vector<cipo::CipoHit>& hits);
    // One transfer. false, with m_bServerError, m_bError and 811, when the fetch failed or
    // the server answered with an HTTP error status.
    bool FetchUrl(Host& host, const offices::FetchRequest& request, offices::FetchReply* reply = nullptr);

    // --- Download ----------------------------------------------------------------------
    void DownloadAll(Host& host);
    void DownloadOne(Host& host);
    void DownloadTextStep(Host& host);
    void DownloadText(Host& host);
    void BuildDocumentUrls(Host& host);
    void SaveHtmlPage(Host& host, const std::string& kind, int index);
    void CheckSummaryPage(Host& host, const std::string& text);
    void ParseSections(Host& host);
    void DownloadImages(Host& host);
    void DownloadSectionPdf(Host& host, int index);
    void SetRowError(Host& host);
    void FinishDownload(Host& host);
    void OpenResults(Host& host);

    // The pane-1 text for `code` from the flags and the page's search-aborted flag; "Idle"
    // for 0.
    std::string ResultStatusText(int code, bool searchAborted) const;

    // --- State ---------------------------------------------------------------------------
    std::string m_strHost = "patents1.ic.gc.ca"; // "host" or "host:port", set by the page
    std::string m_strPdfUrl;
    std::string m_strResultsUrl;
    std::vector<cipo::CipoHit> m_vecHits; // element i is hit number i + 1
    std::string m_strNumber;
    std::string m_strUrlTail;
    std::string m_strSummaryUrl, m_strClaimsUrl;
    std::string m_strPageUrl;
    std::array<std::string, cipo::kSectionCount> m_strSectionUrl;
    std::array<unsigned char, cipo::kSectionCount> m_bSectionPresent{};
    int m_bPartial = 0;
    int m_nCipoPartCount = 0; // parts saved for the current row
    std::string m_strSuffix;
    std::string m_strSummaryText;
    std::string m_strQuery; // the query in the office's grammar, before encoding

private:
    void SetError(Host& host, int code, int& flag);
    // The section is to be fetched: Full scope takes every section.
    bool Chosen(const offices::DownloadChoices& choices, int section) const;
    std::filesystem::path m_folder;                      // the patent folder of the row
    int m_bMerged = 0;                                   // this row's parts were joined into m_strMergedFile
    std::array<int, cipo::kSectionCount> m_nPartPages{}; // pages of each part saved in this row
};

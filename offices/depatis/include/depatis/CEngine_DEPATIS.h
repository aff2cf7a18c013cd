// The DEPATIS engine: field search with paging by first-document key, and the download of a
// document's bibliographic page and of its PDF pages, merged whole or by section.
//
// Every method takes the page through offices::EngineHost and writes rows, boxes and pane texts
// there. Failures never throw: a flag, m_nErrorCode and a short text in the row.
#pragma once

#include "depatis/DepatisDocumentText.h"
#include "depatis/DepatisSearchText.h"
#include "depatis/SearchHit.h"
#include "offices/EngineHost.h"
#include "offices/EngineState.h"
#include "shell/CPdfMerger.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace depatis {

// Status boxes of the page the engine writes (control ids of the DEPATIS page).
inline constexpr int IDC_HTML_STATUS = 1167;
inline constexpr int IDC_IMAGES_STATUS = 1168;
// Front page, bibliographic pages, abstract, description, claims, drawings, search report.
inline constexpr int kSectionStatusIds[kSectionCount] = {1171, 1165, 1123, 1124, 1125, 1128, 1129};

// Default DEPATIS host and the setting that replaces it.
inline constexpr const char* kDefaultHost = "depatisnet.dpma.de";
inline constexpr const char* kHostSetting = "DEPATIS_Host";

} // namespace depatis

class CEngine_DEPATIS : public CPdfMerger, public offices::EngineState {
public:
    using Host = offices::EngineHost;

    // The error number of a search or row ended by an answer that could not be taken in (an
    // allocation or parse failure); see offices::RunServerStep.
    static constexpr int kUnreadableAnswerError = 794;

    // --- Search ------------------------------------------------------------------------
    // Reads result page m_nCurrentPage into m_hits; true when no error is set. The first page
    // is preceded by the language switch and the search menu. A page joins m_hits only when it
    // was read whole; m_hits[i] is always result number i + 1 (a number whose row the page
    // lacked holds an empty hit).
    bool Search(Host& host);
    void BuildQuery(Host& host);
    void BuildLanguageUrl();
    void FetchLanguagePage(Host& host);
    void BuildMenuUrl();
    void FetchMenuPage(Host& host);
    void ParseResults(Host& host, std::vector<SearchHit>& hits);
    // Fetches `url` as text. false (with m_bServerError, m_bError and 793) when the fetch failed
    // or the server answered with an HTTP error status, unless the body is the service's own
    // error page. During a download the row then reads its failure text.
    bool FetchUrl(Host& host, const std::string& url);

    // --- Download ----------------------------------------------------------------------
    void DownloadAll(Host& host);
    void DownloadOne(Host& host);
    void PreparePdfPages(Host& host);
    void FetchDocumentPage(Host& host);
    void ParsePdfLink(Host& host);
    void ParseSectionPages(Host& host);
    void BuildSectionUrls(Host& host);
    void CopySectionChoices(Host& host);
    void DownloadBiblioHtml(Host& host);
    void ProcessPdfPages(Host& host);
    // Fetches and merges the chosen sections (or the whole document); true when every merge of
    // the row was verified.
    bool MergeSections(Host& host);
    void FetchSectionPages(Host& host, int first, int last, int kind);
    void NextPageUrl(Host& host, int n);
    void SavePage(Host& host, int n);
    void SetRowError(Host& host);
    void Cleanup(Host& host);
    void OpenResults(Host& host);

    // --- State the page reads --------------------------------------------------------
    std::string m_strHost = depatis::kDefaultHost; // host (and port) of every URL
    std::string m_strRequestUrl;
    std::vector<SearchHit> m_hits; // index = result number - 1
    std::string m_strQuery;
    std::string m_strDocId, m_strPdfLink, m_strDocLink;
    std::string m_strLanguageUrl, m_strMenuUrl;
    std::string m_strPageUrl, m_strNextPageUrl;
    std::string m_strFirstDocKey;
    std::string m_strShowPdfUrl;
    int m_nDocumentPages = 0;
    int m_bHasPdf = 0;
    int m_bNoImages = 0;
    int m_nRemainder = 0;
    depatis::Paging m_paging;

    // Per section (front page, bibliographic pages, abstract, description, claims, drawings,
    // search report).
    int m_nSectionFirst[depatis::kSectionCount] = {};
    int m_nSectionLast[depatis::kSectionCount] = {};
    std::string m_strSectionUrl[depatis::kSectionCount];
    int m_bSectionPresent[depatis::kSectionCount] = {};
    int m_bSectionChosen[depatis::kSectionCount] = {};
    int m_bSectionPastCount[depatis::kSectionCount] = {};
    std::string m_strSuffix;

    // Files of the row in work: the whole document and the bibliographic page.
    std::filesystem::path m_strDocumentFile, m_strBiblioFile;
    // Page k of the section being fetched and the section's page count (progress texts).
    int m_nPageOfSection = 0, m_nSectionPageCount = 0;
    // The body of the last text fetch.
    std::string m_strFetchedText;

private:
    enum class PassStep { Starting, Saved, Failed };
    void SetError(Host& host, int code, int& flag);
    // Writes a status box of the page and keeps its text for the end of the row.
    void SetBox(Host& host, int box, std::string_view text);
    // The sections' boxes during the one pass over the whole document: "Saving" from a
    // section's first page, "Success" once its last page is in, "Failed" when a page of it failed.
    void FollowWholeDocumentPass(Host& host, int page, PassStep step);
    // End of a failed row: no box may still read as working or waiting.
    void EndFailedRowBoxes(Host& host);
    // Fetches `url` into `file` of the patent folder; false with the fetch failure set.
    bool FetchFile(Host& host, const std::string& url, const std::filesystem::path& file,
                   const std::string& htmlLabel, int page, int pageCount);
    // The last merge wrote a readable PDF of exactly `pages` pages; only then may the page
    // files go. Otherwise the file that merge wrote is removed: it is no result.
    bool MergedPagesOk(int pages);
    offices::DownloadChoices m_choices;
    bool m_bDownloadRunning = false;
    // The last text this row wrote into each status box.
    std::map<int, std::string> m_boxText;
};

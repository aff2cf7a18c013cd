// The USPTO engine: searches of the two full-text databases and the download of documents as
// their text page and their page images, joined into multi-page TIFF files.
//
// Every method takes the page as an offices::EngineHost: rows, status boxes, panes, fetches,
// merges and the trash go through it. Failures never throw: a flag, m_nErrorCode and a short
// text in the row.
#pragma once

#include "imagepages/ImagePages.h"
#include "offices/EngineHost.h"
#include "offices/EngineState.h"
#include "shell/CTiffMerger.h"
#include "uspto/UsptoSearch.h"

#include <string>
#include <utility>
#include <vector>

class CEngine_USPTO : public CTiffMerger, public offices::EngineState {
public:
    // Setting names of the hosts (host or host:port) and of the home page address the image
    // server is given; defaults are the office's own.
    static constexpr const char* kGrantHostSetting = "USPTO_Grant_Host";
    static constexpr const char* kApplicationHostSetting = "USPTO_Application_Host";
    static constexpr const char* kImageHost1Setting = "USPTO_Image_Host_1";
    static constexpr const char* kImageHost2Setting = "USPTO_Image_Host_2";
    static constexpr const char* kApplicationImageDomainSetting = "USPTO_Application_Image_Domain";
    static constexpr const char* kHomePageSetting = "USPTO_Home_Page";

    // The error number of a search or row ended by an answer that could not be taken in (an
    // allocation or parse failure); see offices::RunServerStep.
    static constexpr int kUnreadableAnswerError = 550;

    // --- Search ------------------------------------------------------------------------
    // One result page (m_nCurrentPage). Hits join m_vecHits, at their hit numbers, only when
    // the whole page was read and its hit line continues the list (the first hit right after
    // the last one held, 518 otherwise) within one page of rows (520 otherwise); none past the
    // host's results limit, which ends the list. True when no error is set.
    bool Search(offices::EngineHost& host);
    void BuildPatentQuery(offices::EngineHost& host);
    void BuildApplicationQuery(offices::EngineHost& host);
    void ParseResults(offices::EngineHost& host);
    void ParseSingleDocument(offices::EngineHost& host);
    // One fetch. False (m_bServerError, m_bError, 548) when the transfer failed or the server
    // answered with an HTTP error status and no refusal page; the reply stays in m_reply.
    bool FetchUrl(offices::EngineHost& host, const offices::FetchRequest& request);
    // A text page through FetchUrl, with the Temp folder as working folder.
    bool FetchText(offices::EngineHost& host, const std::string& url);
    // Reads the host settings into the host members (done at the start of every operation).
    void ReadHosts(offices::EngineHost& host);

    // --- Download ----------------------------------------------------------------------
    void DownloadAll(offices::EngineHost& host);
    void DownloadOne(offices::EngineHost& host);
    void LocateDocument(offices::EngineHost& host);
    void BuildNumberQuery(const std::string& number);
    void DownloadText(offices::EngineHost& host);
    bool IsNoMatchPage(const std::string& text) const;
    void DownloadImages(offices::EngineHost& host);
    void GetWantedSections(offices::EngineHost& host);
    void DownloadSections(offices::EngineHost& host);
    // Fetches page images first..last into the patent folder; true when every page came as a
    // TIFF file.
    bool DownloadPages(offices::EngineHost& host, int first, int last);
    void SetRowError(offices::EngineHost& host);
    void Cleanup(offices::EngineHost& host);

    // --- Image server (index pages and sections) ---------------------------------------
    void MakeImageDocId();
    void BuildImageViewerUrl();
    void ReadPatentImagePage(offices::EngineHost& host);
    void BuildApplicationImageUrl(offices::EngineHost& host, const std::string& text);
    void ReadApplicationImagePage(offices::EngineHost& host);
    void ParseSections(offices::EngineHost& host, const std::string& text);
    void FindSectionPages(offices::EngineHost& host);
    void BuildSectionUrl(int sectionNumber);
    void BuildPageImageUrl(int pageNumber);
    void ResetDocument();

    // The pane 1 text for error number `code` from the flags ("Idle" for 0, or the server's
    // refusal when one came); `searchAborted` is the page's Stop Search flag.
    std::string ResultStatusText(int code, bool searchAborted) const;

    // --- What the page hands over before a call ------------------------------------------
    uspto::SearchForm m_form;
    int m_bRetry = 0, m_nRetryRow = 0;

    // --- State --------------------------------------------------------------------------
    int m_nCurrentImagePage = 0;
    std::string m_strSearchUrl, m_strNumberUrl, m_strImagePageUrl, m_strSectionUrl, m_strPageImageUrl;
    std::string m_strApplicationImageBase;
    // Hit i (1-based) at index i - 1; a hit never read is an empty pair.
    std::vector<std::pair<std::string, std::string>> m_vecHits;
    imagepages::SectionTable m_vecSections;
    std::string m_strPatentNumber;
    std::string m_strDocumentName; // m_strPatentNumber checked, as folder and file names take it
    std::string m_strDocId, m_strIdKey, m_strImageDocId, m_strImageHost;
    int m_nPagesToFetch = 0;
    int m_bInfoIncomplete = 0;
    std::string m_strNextLink; // absolute address of the next result list; empty when none
    int m_bNumberQuery = 0;
    std::string m_strRedirectUrl;
    int m_bSingleDocument = 0;
    std::string m_strPrefix;
    int m_bHasFront = 0, m_bHasDrawings = 0, m_bHasClaims = 0, m_bHasSpecs = 0;
    int m_bWantFront = 0, m_bWantDrawings = 0, m_bWantSpecs = 0, m_bWantClaims = 0;
    int m_nFrontIndex = 0, m_nDrawingsIndex = 0, m_nSpecsIndex = 0, m_nClaimsIndex = 0;
    int m_nSectionFirst = 0, m_nSectionLast = 0;
    std::string m_strSuffix;
    int m_bSingleNumber = 0;
    bool m_bImages = true;
    bool m_bSections = false;

    // Hosts, from the settings.
    std::string m_strGrantHost = "patft.uspto.gov";
    std::string m_strApplicationHost = "appft.uspto.gov";
    std::string m_strImageHost1 = "patimg1.uspto.gov";
    std::string m_strImageHost2 = "patimg2.uspto.gov";
    std::string m_strApplicationImageDomain = "uspto.gov";
    std::string m_strHomePage = "http://www.uspto.gov";

    // The last fetch's reply.
    offices::FetchReply m_reply;

private:
    void SetError(offices::EngineHost& host, int code, int& flag);
    // The outcomes a result page and a single-document page share: a server message, no match
    // or an error, recorded in the flags. True when the page was one of them.
    bool TakeFailure(offices::EngineHost& host, const uspto::ResultPage& page);
    // The access key of an image page into m_strIdKey. A page without the key is a document the
    // server does not know (notFoundCode); any other fault is badCode. True when the key was read.
    bool TakeIdKey(offices::EngineHost& host, const imagepages::TextField& key, int notFoundCode,
                   int badCode);
    // A page count or page number that is there but is no usable number: nothing can be
    // fetched, and no error number means that, so the user is told the information is
    // incomplete.
    void SetInfoIncomplete(offices::EngineHost& host);
    // Joins pages first..last into name + suffix + ".tif" and checks the result holds exactly
    // those pages; the merged file's path, or empty after a failed merge.
    std::string MergeChecked(offices::EngineHost& host, const std::string& suffix, int first, int last);
    std::string HostBase() const;
    bool SectionPresent(int section) const;
    int SectionIndex(int section) const;
};

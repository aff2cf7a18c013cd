// The office page's downloader: one HTTP transfer at a time, delivered as text or as a file.
//
// The engine follows the fetch contract: set the mode and its fields, set m_bDone to 1, call
// Open, then wait while m_bDone is 0, calling WaitStep and the shell's pump in turn; after the
// wait a clear m_bSuccess means the fetch failed. The transfer runs over the http layer (its
// host map and timeouts apply) and only inside WaitStep, in the calling (GUI) thread. Abort may
// be called from a handler that runs inside the pump.
//
// A file-mode body is written to a temporary name beside the target and renamed over it only
// when complete, so a stopped or failed transfer never leaves a file that looks whole.
#pragma once

#include "offices/PageView.h"

#include <functional>
#include <memory>
#include <string>

namespace offices {

class OfficeDownloader {
public:
    OfficeDownloader();
    ~OfficeDownloader();
    OfficeDownloader(const OfficeDownloader&) = delete;
    OfficeDownloader& operator=(const OfficeDownloader&) = delete;

    // Starts the transfer of an http or https URL. A URL that cannot be used ends at once:
    // m_bDone stays 1 and m_bSuccess 0.
    void Open(const std::string& url);
    // Runs the transfer for at most a few milliseconds; when it has ended, delivers the body
    // and sets m_bDone. An HTTP error status counts as a failed fetch.
    void WaitStep();
    // Stops the transfer in progress; the wait ends when the worker has let go.
    void Abort();

    std::string m_strFilePath; // target file of a file-mode transfer
    std::string m_strFolder;   // working folder of the page
    int m_bDone = 1;
    int m_bSaveToFile = 0;
    int m_nPage = 0;
    int m_nPageCount = 0;
    int m_nListRow = 0;
    std::string m_strText;  // body as text (text mode without CR and LF)
    std::string m_strLabel; // name of the HTML page in progress texts
    bool m_bEPO = false;
    bool m_bHtmlPage = false;
    bool m_bSuccess = false;
    bool m_bAbort = false;
    int m_nEpoDatabase = 0;
    int m_nStatus = 0;            // HTTP status of the last transfer, 0 when none arrived
    std::string m_strContentType; // Content-Type of the last body

    // Progress texts go into this list's row m_nListRow (column 3 on the EPO page, else 2).
    PageView* m_pView = nullptr;
    int m_nListId = 0;
    // Rewrites an HTML page before it is stored (the office's clean-up); none by default.
    std::function<std::string(const std::string& html)> m_cleanup;

private:
    void RowText(const std::string& text);
    void Deliver();

    struct Transfer;
    std::shared_ptr<Transfer> m_transfer;
};

} // namespace offices

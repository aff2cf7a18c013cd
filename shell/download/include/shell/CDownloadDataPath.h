// The URL downloader every office page owns: one HTTP transfer at a time, delivered as text or
// written to a file, with progress texts in a row of the page's download list.
//
// Fetch(url, file) runs the whole contract below in one call; the engines use it. The steps:
//   1. Set the mode and its fields: text mode (m_bSaveToFile 0) or file mode (m_bSaveToFile
//      non-zero, target in m_strFilePath); m_bHtmlPage and, for an HTML page, m_strLabel; for
//      page files m_nPage and m_nPageCount; m_nListRow and m_pList for the progress row.
//   2. Set m_bDone to 1 and call Open(url). A URL that cannot even be started (not http or
//      https, malformed) leaves m_bDone at 1, so the wait below ends at once.
//   3. Wait: Wait() (or WaitStep() while m_bDone is 0) performs the transfer, delivers its
//      notifications, pumps the GUI through desktop::Pump() and polls briefly.
//   4. m_bSuccess 0 means the fetch failed. Otherwise the body is in m_strText (text mode), or
//      in the file m_strFilePath (file mode); m_strText then holds an HTML page whole, and of a
//      page file only its first kTextPrefix bytes, enough to tell an error page by its markers.
//
// Success means the whole body arrived and, in file mode, was written: the file is written to a
// temporary name beside the target and renamed over it only then, so a failed or stopped fetch
// leaves the target as it was. A file-mode transfer that is not an HTML page (a page file) is
// written to that temporary file as its bytes arrive, so memory use does not grow with its
// size; an HTML page is held whole, because its clean-up works on the whole text. In file mode an HTTP error
// status (400 and above) or a redirect answer that is not followed (300 to 399, such as one without a
// Location) fails the fetch (neither is ever saved as a page file); in text mode the body of such a page is
// delivered like any other, because the engines recognise such pages by their markers.
//
// An exception thrown while a fetch runs (from the row texts, a message, a clean-up, no memory)
// ends that fetch: Open, Wait and WaitStep (and so Fetch) drop the transfer, remove a page
// file's temporary file and set m_bDone 1 and m_bSuccess 0 before the exception goes on, so the
// next fetch of this downloader starts as usual.
//
// Bodies are bounded: a text or HTML page past the text limit (64 MiB) or a page file past the
// file limit (1 GiB) fails the fetch as soon as it grows past it, without reading the rest; its
// temporary file is removed and the target left as it was.
#pragma once

#include "shell/DownloadRowSink.h"

#include "files/ReplaceFile.h"
#include "http/Transfer.h"

#include <cstdint>
#include <memory>
#include <string>

class CDownloadDataPath : private http::BodySink {
public:
    // Progress states of a transfer, as the downloader shows them.
    enum class BindStatus { Connecting, Redirecting, SendingRequest, DownloadingData, EndDownloadData };

    // Default limits of a body (see above) and the part of a page file kept as text.
    static constexpr std::uint64_t kTextLimit = 64ull * 1024 * 1024;
    static constexpr std::uint64_t kFileLimit = 1024ull * 1024 * 1024;
    static constexpr std::size_t kTextPrefix = 64 * 1024;

    CDownloadDataPath();
    virtual ~CDownloadDataPath();
    CDownloadDataPath(const CDownloadDataPath&) = delete;
    CDownloadDataPath& operator=(const CDownloadDataPath&) = delete;

    // Starts the transfer of `url` (step 2 of the contract). Returns false, with m_bDone left
    // as the caller set it and m_bSuccess 0, when it cannot be started. Throws
    // std::logic_error while a transfer of this downloader runs.
    bool Open(const std::string& url);
    // The whole fetch: text mode when `filePath` is empty, else file mode into `filePath`
    // (m_bSaveToFile and m_strFilePath set accordingly), m_bDone set, Open, then the wait, pumping
    // the GUI. The progress fields (m_bHtmlPage, m_strLabel, m_nPage, m_nPageCount, m_nListRow)
    // are the caller's. Returns m_bSuccess: true when the whole body arrived (and was written);
    // false for a URL that cannot be started, a failed, stopped or, in file mode, HTTP-error
    // transfer, a body past its limit or a redirect away from the office (http/Transfer.h).
    // Throws std::logic_error while a transfer of this downloader runs.
    bool Fetch(const std::string& url, const std::string& filePath = {});
    // Replaces the limits later fetches apply to a text or HTML page and to a page file (a
    // body larger than its limit fails the fetch). Throws std::logic_error while a transfer of
    // this downloader runs.
    void SetSizeLimits(std::uint64_t textLimit, std::uint64_t fileLimit);
    // Waits until m_bDone is set, pumping the GUI; returns at once when nothing runs.
    void Wait();
    // One pass of the wait: performs, delivers, pumps, then polls up to 20 ms.
    void WaitStep();
    // Sets m_bAbort; stops a running transfer (the wait then ends with m_bSuccess 0), or sets
    // m_bDone at once when none runs. Safe from a handler running inside the pump.
    void Abort();

    // The office clean-ups of an HTML page (run on m_strText; each sets m_pData and
    // m_nDataLength to the rewritten text).
    void FixHtml_USPTO();
    void FixHtml_CIPO();
    void FixHtml_EPO();
    void FixHtml_DEPATIS();

    // --- Members of the fetch contract -------------------------------------------------

    // Bytes written in file mode (the body, or the cleaned text); null after a page file that was
    // written as it arrived, whose bytes are only in the file (m_nDataLength still counts them).
    const char* m_pData = nullptr;
    std::uint32_t m_dwMinSize = 0; // a data notification not above this shows "Not relevant"
    std::string m_strFilePath;     // target of a file-mode transfer
    std::string m_strFolder;       // working folder of the page
    int m_bDone = 1;               // the transfer has ended
    int m_bSaveToFile = 0;         // 0 text mode, else file mode
    int m_nPage = 0;               // page number shown in page progress texts
    int m_nPageCount = 0;          // page total shown in page progress texts
    int m_nListRow = 0;            // row of m_pList that shows the progress
    std::string m_strText;         // the body up to its first NUL (of a page file at most
                                   // kTextPrefix bytes); text mode: without CR and LF
    std::string m_strLabel;        // name of the HTML page in progress texts
    std::string m_strPercentLabel; // name in the CIPO percent progress texts
    std::uint8_t m_bUSPTO = 0;
    std::uint8_t m_bEPO = 0;
    std::uint8_t m_bDEPATIS = 0;
    std::uint8_t m_bCIPO = 0;
    int m_nUsptoDatabase = 0;           // 0 granted patents, otherwise published applications
    std::uint8_t m_bHtmlPage = 0;       // run the office clean-up, show labelled progress texts
    std::uint8_t m_bSuccess = 0;        // the fetch succeeded (see above)
    std::uint8_t m_bAbort = 0;          // the user asked to stop
    int m_nEpoDatabase = 0;             // 0 Worldwide, otherwise EP or WIPO
    std::uint32_t m_nDataLength = 0;    // number of bytes at m_pData
    DownloadRowSink* m_pList = nullptr; // progress row target; not owned; may be null

    // Hosts the clean-ups make links absolute to ("host" or "host:port"); the pages set them
    // from their settings.
    std::string m_strUsptoGrantHost = "patft.uspto.gov";
    std::string m_strUsptoApplicationHost = "appft.uspto.gov";
    std::string m_strCipoHost = "patents1.ic.gc.ca";
    std::string m_strDepatisHost = "depatisnet.dpma.de";

    // HTTP status and Content-Type of the last response (0 and empty when none arrived).
    long m_nHttpStatus = 0;
    std::string m_strContentType;

protected:
    // The transfer's notifications, in order: OnStartBinding when it starts, OnProgress and
    // OnDataAvailable while it runs, OnStopBinding always last.
    virtual void OnStartBinding();
    virtual void OnProgress(std::uint64_t progress, std::uint64_t progressMax, BindStatus status);
    virtual void OnDataAvailable(std::uint64_t size, bool last);
    virtual void OnStopBinding(http::Result result);
    virtual void ResetData();

private:
    bool Begin(const std::string& url);
    void EndAfterFault() noexcept;
    void OnNotification(const http::Notification& n);
    void SetRowText(const std::string& text);
    bool WriteTargetFile();
    void FinishStreamedFile(std::uint64_t size);

    // http::BodySink: a page file's bytes go to m_partFile as they arrive.
    bool Restart() override;
    bool Write(const char* data, std::size_t size) override;

    std::string m_buffer; // the bytes m_pData points to in file mode
    bool m_bodyComplete = false;
    bool m_streaming = false;    // this transfer's body goes to m_partFile
    bool m_textComplete = false; // m_strText reached the body's first NUL or kTextPrefix bytes
    std::uint64_t m_textLimit = kTextLimit;
    std::uint64_t m_fileLimit = kFileLimit;
    files::ReplacementFile m_partFile;
    http::Transfer m_transfer; // last: dropped before the file its body goes to
};

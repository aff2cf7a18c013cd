// The control's one network data path: fetches the SRC document or a USPTO page, index or
// section page over http::Transfer, feeds an arriving TIFF to the progressive decoder, keeps
// the whole body in a per-control cache file, and tells its site (the view) what to show.
// A body is held once, in one buffer (BodyBuffer) that the decoder reads and the cache file is
// written from; it is given back once the body has been handled.
//
// The transfer's notifications map onto the progress codes of TransferTexts.h: Connecting 2,
// SendingRequest 11, Redirecting 3 (the transfer is then stopped: a moved page is reported),
// the first Data 4 (effective address) and 13 (content type), every Data 5, LastData writes
// the cache file, then 14 and the last data step; Stop ends the transfer. One transfer runs at
// a time; it advances only while its owner steps it (Step, or WaitForTransfer).
#pragma once

#include "viewercontrol/BodyBuffer.h"
#include "viewercontrol/TransferTexts.h"

#include <http/Transfer.h>
#include <raster/FeedDecoder.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace viewer {

// What the data path asks of the view and its frame.
class DataPathSite {
public:
    virtual ~DataPathSite() = default;
    virtual ViewRuns& Runs() = 0;
    virtual void SetStatus(const std::string& text) = 0;
    virtual void ReadyStateChanged(int /*state*/) {}
    // Rows [first, end) of the arriving page are ready to paint.
    virtual void PaintRows(const raster::Image& /*page*/, int /*first*/, int /*end*/) {}
    // The whole document arrived and lies in `file`; `firstPage` is its first page, decoded.
    virtual void ShowDocument(const std::filesystem::path& /*file*/, const raster::Image& /*firstPage*/,
                              int /*pageCount*/) {}
    // A page that is not there: drop what was painted and show the previous page again.
    virtual void RestorePreviousImage() {}
    virtual void ShowMessage(const std::string& /*text*/) {}
    // The report dialog (OK only); returns when the user closed it.
    virtual void ShowReport(const TransferReport& /*report*/) {}
    // Ends the running save, print or playback run.
    virtual void EndRun() {}
    // A USPTO page arrived: read its page number from the address (or the PAIR page
    // information in PAIR mode).
    virtual void ReadPageNumber(const std::string& /*beginAddress*/) {}
    virtual void ReadPairPageInfo(const std::string& /*beginAddress*/) {}
    // The first USPTO page of a document arrived and the view is not set up yet.
    virtual void StartUsptoDocument() {}
    // The first data of a transfer arrived: the display preferences are read again.
    virtual void ReadDisplayPreferences() {}
    // A transfer was opened: whoever steps transfers (a timer) should start.
    virtual void TransferStarted() {}
    // The transfer has ended (after its end texts and reports).
    virtual void TransferEnded() {}
    // Lets the window system run during a nested wait; false when the host is closing.
    virtual bool Pump() { return true; }
};

struct DataPathSettings {
    std::string usptoDomain = "uspto.gov";
    std::string pairHost = "portal.uspto.gov";
    std::filesystem::path cacheFolder; // empty: $XDG_CACHE_HOME/sorviaxf (or ~/.cache/sorviaxf)
    // A page is held in memory as it arrives; one larger than this fails as a network error
    // once the limit is passed, the rest unread. The image readers take no larger file.
    std::uint64_t bodyLimit = std::uint64_t{1} << 30;
    // The same for a text page: an index or section page, and any answer of a text type (an
    // HTML page in place of an image). No page of text the control reads is near this size.
    std::uint64_t textLimit = std::uint64_t{64} << 20;
};

// Removes the folders "<pid>-<n>" under `root` (the cache folder of the data paths) whose
// process no longer runs. The first data path of a process calls it for its root.
void RemoveStaleCacheFolders(const std::filesystem::path& root);

class CTiffDataPath {
public:
    CTiffDataPath(DataPathSite& site, DataPathSettings settings);
    ~CTiffDataPath(); // stops a running transfer and removes the cache file
    CTiffDataPath(const CTiffDataPath&) = delete;
    CTiffDataPath& operator=(const CTiffDataPath&) = delete;

    // "SRC": the document's address as the host gave it.
    const std::string& Src() const { return m_src; }
    const DataPathSettings& Settings() const { return m_settings; }
    void SetSrc(const std::string& src) { m_src = src; }
    // Forgets the document: a running transfer stops without a report, no cache file is known.
    void ResetData();
    // A local document: the file itself is the cache file and has arrived whole.
    void OpenLocal(const std::filesystem::path& file);

    // Starts fetching `address`; false when it is no http or https address or a transfer runs.
    bool Open(const std::string& address);
    // One step of the running transfer (for a timer); true while it runs. Does nothing while
    // another step or a wait of this data path is under way (a dialog shown from a
    // notification, or the pump of a nested wait, must not step it again).
    bool Step();
    // Steps the transfer, letting the site pump, until it ends. False only when the host
    // closed meanwhile: the transfer is then stopped before this returns.
    bool WaitForTransfer();
    // The user stopped the transfer: the abort report for a USPTO page (unless closing).
    void Abort(bool closing = false);

    bool IsTransferFinished() const { return m_finished; }
    bool Running() const { return m_transfer.Running(); }
    // True while a step or a nested wait of this data path is on the stack.
    bool Stepping() const { return m_depth > 0; }
    // The whole document had arrived when the view first showed it (it was not fed).
    bool LoadedWhole() const { return m_loadedWhole; }
    void SetLoadedWhole(bool whole) { m_loadedWhole = whole; }
    // The last image transfer brought a TIFF that was shown (not a placeholder, an HTML page, a
    // cut or an aborted one).
    bool ShownAsTiff() const { return m_shownAsTiff; }

    // The last text/html body without line breaks (index and section pages).
    const std::string& HtmlBody() const { return m_htmlBody; }
    const std::string& BeginAddress() const { return m_beginAddress; }
    const std::string& CurrentAddress() const { return m_currentAddress; }
    const std::string& RedirectTarget() const { return m_redirectTarget; }
    const std::string& MimeType() const { return m_mimeType; }
    bool CacheNameKnown() const { return m_cacheNameKnown; }
    const std::filesystem::path& CacheFile() const { return m_cacheFile; }
    // The last image body written (a later index or section page leaves it in place).
    const std::filesystem::path& DocumentFile() const { return m_documentFile; }
    int ReadyState() const { return m_readyState; }
    int HitCount() const { return m_hitCount; }
    void SetHitCount(int count) { m_hitCount = count; }
    bool PairMode() const { return m_pairMode; }
    bool UsptoPage() const { return m_usptoPage; }
    bool PatentMissing() const { return m_patentMissing; }
    bool PastLastPage() const { return m_pastLastPage; }
    bool Aborted() const { return m_aborted; }
    bool Complete() const { return m_complete; }
    int FedPageCount() const { return m_pageCount; }
    bool AbortConfirmed() const { return m_abortConfirmed; }
    void SetAbortConfirmed(bool confirmed) { m_abortConfirmed = confirmed; }

    // Cleared while an index or section page is fetched as text.
    void SetImageTransfer(bool image) { m_imageTransfer = image; }
    bool ImageTransfer() const { return m_imageTransfer; }

private:
    void OnNotification(const http::Notification& n);
    void OnStartBinding();
    void OnFirstData();
    void OnProgress(int code, std::uint64_t bytes, const std::string& text);
    void OnDataAvailable(bool last);
    void OnStopBinding(http::Result result);
    void FinishFeed();
    void ReportTransferError();
    void PassLastPage();
    void SetReadyState(int state);
    TransferKind Kind() const;
    bool WriteCacheFile(std::span<const std::uint8_t> body);
    void RemoveOwnCacheFile(const std::filesystem::path& file);
    void Feed();

    DataPathSite& m_site;
    DataPathSettings m_settings;
    http::Transfer m_transfer;
    BodyBuffer m_body; // the body of the running transfer
    std::unique_ptr<raster::FeedDecoder> m_decoder;
    std::filesystem::path m_cacheFolder;
    std::filesystem::path m_cacheFile;    // the last body written
    std::filesystem::path m_documentFile; // the last image body written

    std::string m_src;
    std::string m_redirectTarget;
    std::string m_currentAddress;
    std::string m_beginAddress;
    std::string m_mimeType;
    std::string m_htmlBody;
    std::uint64_t m_bytes = 0;
    std::uint64_t m_fed = 0;
    int m_pageCount = 0;
    int m_readyState = 4;
    int m_hitCount = 0;
    bool m_aborted = false;
    bool m_noProgressYet = true;
    bool m_redirected = false;
    bool m_complete = false;
    bool m_cacheNameKnown = false;
    bool m_patentMissing = false;
    bool m_finished = true;
    bool m_usptoPage = false;
    bool m_pastLastPage = false;
    bool m_imageTransfer = true;
    bool m_pairMode = false;
    bool m_firstData = true;
    bool m_closing = false;
    bool m_thisUspto = false; // this transfer brought a USPTO image page
    bool m_abortConfirmed = false;
    bool m_loadedWhole = false;
    bool m_shownAsTiff = false;
    bool m_quiet = false; // a reset stops the transfer: no texts, no reports
    int m_depth = 0;
};

} // namespace viewer

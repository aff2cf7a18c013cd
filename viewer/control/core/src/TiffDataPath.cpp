#include "viewercontrol/TiffDataPath.h"

#include "viewercontrol/UsptoAddress.h"

#include <files/ReplaceFile.h>
#include <raster/Codecs.h>
#include <raster/Status.h>
#include <raster/ViewerFile.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <set>
#include <system_error>

namespace viewer {

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Sizes of the image server's placeholder for a page that is not available.
constexpr std::uintmax_t kPlaceholderSizes[] = {4740, 4781};

std::filesystem::path DefaultCacheRoot() {
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "sorviaxf";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".cache" / "sorviaxf";
    return std::filesystem::temp_directory_path() / "sorviaxf";
}

std::atomic<int> g_serial{0};

// The process id of a cache folder's name "<pid>-<n>"; 0 for any other name.
pid_t OwnerOf(const std::string& name) {
    const auto dash = name.find('-');
    if (dash == 0 || dash == std::string::npos || dash + 1 == name.size())
        return 0;
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::string_view text(name);
    if (!digits(text.substr(0, dash)) || !digits(text.substr(dash + 1)) || dash > 9)
        return 0;
    return static_cast<pid_t>(std::stol(name.substr(0, dash)));
}

} // namespace

void RemoveStaleCacheFolders(const std::filesystem::path& root) {
    std::error_code ec;
    std::filesystem::directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const pid_t pid = OwnerOf(it->path().filename().string());
        if (pid <= 0 || pid == ::getpid())
            continue;
        // Only a real folder (never a link) of a process that is gone: a process that runs,
        // ours or another user's (EPERM), keeps its folder.
        std::error_code statusError;
        if (!std::filesystem::is_directory(it->symlink_status(statusError)) || statusError)
            continue;
        if (::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        std::error_code removeError;
        std::filesystem::remove_all(it->path(), removeError);
    }
}

CTiffDataPath::CTiffDataPath(DataPathSite& site, DataPathSettings settings)
    : m_site(site), m_settings(std::move(settings)) {
    m_transfer.SetBodyLimit(m_settings.bodyLimit);
    // A page that moved is reported, never followed: no request goes to the new address.
    m_transfer.SetFollowRedirects(false);
    const std::filesystem::path root =
        m_settings.cacheFolder.empty() ? DefaultCacheRoot() : m_settings.cacheFolder;
    m_cacheFolder = root / (std::to_string(::getpid()) + "-" + std::to_string(++g_serial));
    // A host killed by a signal never removed its folder: the first control of a process sweeps
    // the folders of processes that no longer run.
    static std::mutex sweptMutex;
    static std::set<std::filesystem::path> swept;
    std::lock_guard lock(sweptMutex);
    if (swept.insert(root).second)
        RemoveStaleCacheFolders(root);
}

CTiffDataPath::~CTiffDataPath() {
    m_closing = true;
    m_transfer.Abort(); // the transfer is dropped without notifications
    std::error_code ec;
    std::filesystem::remove_all(m_cacheFolder, ec);
}

TransferKind CTiffDataPath::Kind() const {
    return {m_usptoPage, m_pairMode, m_imageTransfer};
}

void CTiffDataPath::SetReadyState(int state) {
    if (m_readyState == state)
        return;
    m_readyState = state;
    m_site.ReadyStateChanged(state);
}

void CTiffDataPath::ResetData() {
    if (m_transfer.Running()) {
        m_quiet = true;
        m_transfer.Abort();
        // Inside a step or a wait, that one delivers the end; else it is run to its end here.
        if (m_depth == 0) {
            ++m_depth;
            while (m_transfer.Step({}, std::chrono::milliseconds(0))) {
            }
            --m_depth;
            m_quiet = false;
        }
    }
    m_decoder.reset();
    m_body.Release();
    m_noProgressYet = true;
    m_fed = 0;
    m_bytes = 0;
    m_cacheFile.clear();
    m_cacheNameKnown = m_loadedWhole = m_complete = m_aborted = m_usptoPage = m_shownAsTiff = false;
    m_pairMode = false;
    m_finished = true;
    m_readyState = 3;
}

void CTiffDataPath::OpenLocal(const std::filesystem::path& file) {
    ResetData();
    m_cacheFile = file;
    m_cacheNameKnown = true;
    m_complete = true;
    m_finished = true;
    m_shownAsTiff = false;
    SetReadyState(4);
}

void CTiffDataPath::RemoveOwnCacheFile(const std::filesystem::path& file) {
    // Only files this data path wrote go: a local document is its own cache file.
    if (file.empty() || file.parent_path() != m_cacheFolder)
        return;
    std::error_code ec;
    std::filesystem::remove(file, ec);
}

bool CTiffDataPath::Open(const std::string& address) {
    if (m_transfer.Running() || m_depth > 0)
        return false;
    const std::string previous = m_currentAddress;
    m_currentAddress = address;
    OnStartBinding();
    m_body.Begin(m_transfer, !m_imageTransfer, m_settings.textLimit);
    if (!m_transfer.Start(
            address, [this](const http::Notification& n) { OnNotification(n); }, &m_body)) {
        m_finished = true;
        m_currentAddress = previous;
        return false;
    }
    SetReadyState(3);
    m_site.TransferStarted();
    return true;
}

void CTiffDataPath::OnStartBinding() {
    // Reset of the data.
    m_noProgressYet = true;
    m_fed = 0;
    m_bytes = 0;
    m_decoder.reset();
    m_firstData = true;
    // Start of a transfer.
    m_mimeType.clear();
    m_beginAddress.clear();
    m_redirectTarget.clear();
    m_cacheNameKnown = false;
    m_redirected = false;
    m_aborted = false;
    m_complete = false;
    m_finished = false;
    m_pastLastPage = false;
    m_patentMissing = false;
    m_thisUspto = false;
    m_pairMode = false;
    if (m_imageTransfer)
        m_shownAsTiff = false;
}

bool CTiffDataPath::Step() {
    if (m_depth > 0)
        return m_transfer.Running();
    ++m_depth;
    const bool running = m_transfer.Step({}, std::chrono::milliseconds(0));
    --m_depth;
    return running;
}

bool CTiffDataPath::WaitForTransfer() {
    if (m_depth > 0) // waited for already further up: that wait ends the transfer
        return !m_closing;
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_depth);
    bool closed = false;
    m_transfer.Wait([&] {
        if (!closed && !m_site.Pump()) {
            // The host is closing: stop, let the transfer unwind, then return.
            closed = true;
            m_closing = true;
            Abort(true);
        }
    });
    return !closed;
}

void CTiffDataPath::Abort(bool closing) {
    if (closing)
        m_closing = true;
    m_aborted = true;
    m_shownAsTiff = false;
    m_decoder.reset();
    if (!m_closing && m_usptoPage) {
        ViewRuns& runs = m_site.Runs();
        const TransferReport report = AbortReport(runs);
        if (runs.saving || runs.printing || runs.playback)
            m_site.SetStatus("Aborted: " + report.pageLine);
        if (!runs.playback)
            m_site.ShowReport(report);
        m_abortConfirmed = true;
    }
    m_transfer.Abort();
    SetReadyState(4);
}

void CTiffDataPath::OnNotification(const http::Notification& n) {
    if (m_quiet && n.event != http::Event::Stop)
        return;
    switch (n.event) {
    case http::Event::Connecting:
        OnProgress(kConnecting, 0, {});
        break;
    case http::Event::SendingRequest:
        OnProgress(kSendingRequest, 0, {});
        break;
    case http::Event::Redirecting:
        OnProgress(kRedirecting, 0, n.url);
        break;
    case http::Event::Data:
        if (m_firstData)
            OnFirstData();
        m_bytes = n.progress;
        OnProgress(kDownloading, n.progress, {});
        OnDataAvailable(false);
        break;
    case http::Event::LastData:
        if (m_firstData) // an empty body
            OnFirstData();
        m_bytes = m_body.Size();
        m_currentAddress = m_transfer.EffectiveUrl();
        if (WriteCacheFile(m_body.Bytes()))
            OnProgress(kCacheFileName, 0, m_cacheFile.string());
        OnDataAvailable(true);
        m_body.Release(); // the body lies in the cache file, and what was read of it is taken
        break;
    case http::Event::Stop:
        m_body.Release();
        OnStopBinding(n.result);
        break;
    }
}

void CTiffDataPath::OnFirstData() {
    m_firstData = false;
    OnProgress(kBeginDownload, 0, m_transfer.EffectiveUrl());
    OnProgress(kMimeType, 0, m_transfer.ContentType());
    // Another window may have changed how pages are sized since the last page arrived.
    m_site.ReadDisplayPreferences();
}

void CTiffDataPath::OnProgress(int code, std::uint64_t bytes, const std::string& text) {
    switch (code) {
    case kRedirecting:
        m_redirected = true;
        m_currentAddress = text;
        m_redirectTarget = text;
        SetReadyState(4);
        // A page that moved is not followed: the binding stops and the move is reported.
        m_transfer.Abort();
        break;
    case kBeginDownload:
        m_beginAddress = text;
        m_pairMode = IsPairAddress(text, m_settings.pairHost);
        // The PAIR site pages by giving the control a new address, which resets the data path:
        // each PAIR page is known as a patent page from its own address, so its texts, its
        // abort report and the end of the file (an HTML page) treat it as one.
        if (m_pairMode && IsUsptoImageAddress(text, m_currentAddress, m_settings.usptoDomain))
            m_usptoPage = true;
        break;
    case kDownloading:
        m_noProgressYet = false;
        break;
    case kMimeType:
        m_mimeType = text;
        SetReadyState(4);
        break;
    case kCacheFileName:
        m_cacheNameKnown = true;
        break;
    default:
        break;
    }
    if (const auto status = ProgressText(code, m_site.Runs(), Kind(), bytes))
        m_site.SetStatus(*status);
}

void CTiffDataPath::Feed() {
    const std::span<const std::uint8_t> body = m_body.Bytes();
    if (body.size() <= m_fed)
        return;
    if (!m_decoder)
        m_decoder = std::make_unique<raster::FeedDecoder>();
    m_decoder->Feed(body);
    m_fed = body.size();
    const auto [first, end] = m_decoder->TakeNewRows();
    if (end > first)
        m_site.PaintRows(m_decoder->Picture(), first, end);
}

void CTiffDataPath::OnDataAvailable(bool last) {
    if (m_aborted) {
        m_decoder.reset();
        m_complete = true;
        m_transfer.Abort();
        SetReadyState(4);
        return;
    }
    if (m_redirected) {
        m_transfer.Abort();
        SetReadyState(4);
        return;
    }
    const bool tiff = Contains(m_mimeType, "image/tiff");
    const bool html = Contains(m_mimeType, "text/html");
    if (m_pairMode) {
        if (!html) {
            if (!m_noProgressYet)
                Feed();
            if (last && tiff) {
                if (IsUsptoImageAddress(m_beginAddress, m_currentAddress, m_settings.usptoDomain)) {
                    m_usptoPage = m_thisUspto = true;
                    std::error_code ec;
                    const auto size = std::filesystem::file_size(m_cacheFile, ec);
                    if (!ec && m_cacheNameKnown &&
                        (size == kPlaceholderSizes[0] || size == kPlaceholderSizes[1])) {
                        PassLastPage();
                        m_decoder.reset();
                        m_site.RestorePreviousImage();
                        SetReadyState(4);
                        return;
                    }
                }
                FinishFeed();
            }
        } else if (last) {
            if (Contains(m_beginAddress, m_settings.usptoDomain) || Contains(m_beginAddress, "/.DImg?") ||
                Contains(m_currentAddress, "ImgFormat=tif") || Contains(m_currentAddress, "IDKey"))
                PassLastPage();
            SetReadyState(4);
        }
        return;
    }
    if (!m_noProgressYet && m_imageTransfer && !html)
        Feed();
    if (!last)
        return;
    if (tiff) {
        m_thisUspto = IsUsptoImageAddress(m_beginAddress, m_currentAddress, m_settings.usptoDomain);
        m_usptoPage = m_thisUspto;
        m_patentMissing = Contains(m_beginAddress, "missingpatent");
    }
    if (!m_imageTransfer) {
        // Index and section pages are read as text, without line breaks.
        const std::string_view body = m_body.Text();
        m_htmlBody.clear();
        m_htmlBody.shrink_to_fit();
        m_htmlBody.reserve(body.size() -
                           static_cast<std::size_t>(std::count(body.begin(), body.end(), '\r')) -
                           static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n')));
        std::remove_copy_if(body.begin(), body.end(), std::back_inserter(m_htmlBody),
                            [](char c) { return c == '\r' || c == '\n'; });
    } else if (!html) {
        FinishFeed();
    }
}

void CTiffDataPath::PassLastPage() {
    ViewRuns& runs = m_site.Runs();
    runs.lastPage = true;
    if (!runs.saving && !runs.printing) {
        if (m_pairMode) {
            // The page asked for is in the address, not counted ahead by the view: the page
            // still shown is the one before it.
            if (const PairPageInfo info = ReadPairPageInfo(m_beginAddress); info.page > 1)
                runs.currentPage = info.page - 1;
        } else if (runs.currentPage > 1) {
            --runs.currentPage;
        }
    }
    m_pastLastPage = true;
}

void CTiffDataPath::FinishFeed() {
    if (!m_decoder)
        m_decoder = std::make_unique<raster::FeedDecoder>();
    m_fed = m_body.Size();
    const int status = m_decoder->Finish(m_body.Bytes());
    // Everything below reads the cache file: the body in memory goes first, so that reading
    // a file whole (a format other than TIFF) never holds it a second time.
    m_body.Release();
    raster::ViewerFileInfo info;
    if (m_cacheNameKnown && raster::GetViewerFileInfo(m_cacheFile, 0, info) == raster::kOk &&
        raster::IsRefusedFormat(info.format)) {
        // Refused as it is from disk: the rows painted while it arrived make way for the page
        // shown before.
        m_decoder.reset();
        m_pageCount = 0;
        SetReadyState(4);
        m_site.RestorePreviousImage();
        m_site.ShowMessage(std::string(kLzwNotSupported));
        m_site.SetStatus(std::string(kCompleteText));
        m_complete = true;
        return;
    }
    const auto [first, end] = m_decoder->TakeNewRows();
    if (end > first)
        m_site.PaintRows(m_decoder->Picture(), first, end);
    SetReadyState(4);
    m_complete = true;
    if (status != raster::kOk || !m_decoder->HasPicture()) {
        // Never "complete" for a document that could not be read.
        m_pageCount = 0;
        m_site.SetStatus(std::string("Error: ") + raster::StatusText(status));
        return;
    }
    int pages = 1;
    if (m_cacheNameKnown && raster::TiffPageCount(m_cacheFile, pages) != raster::kOk)
        pages = 1;
    m_pageCount = pages;
    m_shownAsTiff = true;
    m_site.ShowDocument(m_cacheFile, m_decoder->Picture(), pages);
    m_site.SetStatus(std::string(kCompleteText));
}

void CTiffDataPath::OnStopBinding(http::Result result) {
    ViewRuns& runs = m_site.Runs();
    if (m_closing || m_quiet) {
        m_quiet = false;
        m_complete = m_finished = true;
        return;
    }
    const bool aborted = m_aborted; // a user abort; a redirect stops the binding too, and is reported
    if (result != http::Result::Ok)
        m_cacheNameKnown = false; // only a whole body counts as arrived
    if (m_pairMode) {
        if (m_thisUspto) {
            runs.ready = true;
            if (!m_pastLastPage)
                m_site.ReadPairPageInfo(m_beginAddress);
        }
        if (m_imageTransfer)
            if (const auto text = EndOfTransferText(runs, Kind(), m_pageCount, m_aborted))
                m_site.SetStatus(*text);
        runs.sectionStatus = false;
    } else {
        if (m_thisUspto) {
            m_hitCount = NextHitCount(m_hitCount);
            if (m_imageTransfer)
                m_site.ReadPageNumber(m_beginAddress);
        }
        if (m_imageTransfer && (m_thisUspto || m_pageCount > 1 || m_aborted))
            if (const auto text = EndOfTransferText(runs, Kind(), m_pageCount, m_aborted))
                m_site.SetStatus(*text);
        if (m_imageTransfer) {
            runs.sectionStatus = false;
            runs.lastPage = false;
        }
    }
    const bool htmlForImage = m_imageTransfer && !m_pairMode && Contains(m_mimeType, "text/html") &&
                              IsUsptoImageAddress(m_beginAddress, m_currentAddress, m_settings.usptoDomain);
    if ((!m_cacheNameKnown || m_redirected || htmlForImage) && !aborted)
        ReportTransferError();
    if (!m_pairMode && m_imageTransfer && m_thisUspto && !runs.ready && runs.pageCount == 0 && !aborted) {
        if (m_patentMissing) {
            m_site.SetStatus("Error...");
            m_site.ShowMessage(std::string(kPatentMissingMessage));
        } else {
            m_site.StartUsptoDocument();
        }
    }
    m_complete = true;
    m_finished = true;
    m_aborted = false;
    m_site.TransferEnded();
}

void CTiffDataPath::ReportTransferError() {
    const bool html = Contains(m_mimeType, "text/html");
    if (html && m_pairMode && m_usptoPage)
        return;
    if (html && m_imageTransfer &&
        IsUsptoImageAddress(m_beginAddress, m_currentAddress, m_settings.usptoDomain)) {
        m_site.ShowMessage(std::string(kInvalidMimeType));
        return;
    }
    ViewRuns& runs = m_site.Runs();
    const TransferReport report = NetworkErrorReport(runs, Kind());
    if (!report.explanation.empty())
        m_site.SetStatus(report.explanation);
    m_site.ShowReport(report);
    m_site.EndRun();
    m_complete = true;
}

bool CTiffDataPath::WriteCacheFile(std::span<const std::uint8_t> body) {
    std::error_code ec;
    std::filesystem::create_directories(m_cacheFolder, ec);
    if (ec)
        return false;
    const std::filesystem::path path = m_cacheFolder / CacheFileNameFor(m_currentAddress);
    // Only two files are kept: the shown document and the last text page.
    const bool image = !Contains(m_mimeType, "text/html");
    if (m_cacheFile != path && m_cacheFile != m_documentFile)
        RemoveOwnCacheFile(m_cacheFile);
    if (image && m_documentFile != path)
        RemoveOwnCacheFile(m_documentFile);
    // Through a temporary file renamed over the old one: the view may hold the document of the
    // same address open for its further pages, and a write that fails must not cost it.
    if (files::ReplaceFile(path, body) != files::ReplaceResult::Replaced) {
        m_cacheFile.clear();
        return false;
    }
    m_cacheFile = path;
    if (image)
        m_documentFile = path;
    return true;
}

} // namespace viewer

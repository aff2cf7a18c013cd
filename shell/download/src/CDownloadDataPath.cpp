#include "shell/CDownloadDataPath.h"

#include "desktop/Desktop.h"
#include "files/ReplaceFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

std::string Format(const char* format, auto... args) {
    const int length = std::snprintf(nullptr, 0, format, args...);
    if (length <= 0)
        return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.pop_back();
    return text;
}

void PumpEvents() {
    desktop::Pump().Pump();
}

void RemoveAll(std::string& text, char c) {
    std::erase(text, c);
}

} // namespace

CDownloadDataPath::CDownloadDataPath() = default;
CDownloadDataPath::~CDownloadDataPath() = default;

bool CDownloadDataPath::Open(const std::string& url) {
    if (m_transfer.Running())
        throw std::logic_error("CDownloadDataPath::Open: a transfer is running");
    try {
        return Begin(url);
    } catch (...) {
        EndAfterFault();
        throw;
    }
}

bool CDownloadDataPath::Begin(const std::string& url) {
    ResetData();
    m_nHttpStatus = 0;
    m_strContentType.clear();
    m_bodyComplete = false;
    // A page file goes straight to its temporary file. When that cannot be made the sink
    // refuses the first response, which fails the fetch as a file that cannot be written.
    m_streaming = m_bSaveToFile && !m_bHtmlPage;
    m_textComplete = false;
    if (m_streaming)
        m_partFile.Open(m_strFilePath);
    m_transfer.SetBodyLimit(m_streaming ? m_fileLimit : m_textLimit);
    if (!m_transfer.Start(
            url, [this](const http::Notification& n) { OnNotification(n); }, m_streaming ? this : nullptr)) {
        m_partFile.Abandon();
        // Never bound: no start and no stop notification, so m_bDone stays as the caller set it.
        // A success flag left over from an earlier fetch must not count for this one.
        m_bSuccess = 0;
        return false;
    }
    OnStartBinding();
    return true;
}

bool CDownloadDataPath::Fetch(const std::string& url, const std::string& filePath) {
    m_bSaveToFile = filePath.empty() ? 0 : 1;
    if (!filePath.empty())
        m_strFilePath = filePath;
    m_bDone = 1;
    if (!Open(url))
        return false;
    while (!m_bDone)
        WaitStep();
    return m_bSuccess != 0;
}

void CDownloadDataPath::SetSizeLimits(std::uint64_t textLimit, std::uint64_t fileLimit) {
    if (m_transfer.Running())
        throw std::logic_error("CDownloadDataPath::SetSizeLimits: a transfer is running");
    m_textLimit = textLimit;
    m_fileLimit = fileLimit;
}

void CDownloadDataPath::Wait() {
    try {
        while (!m_bDone && m_transfer.Running())
            m_transfer.Step(PumpEvents);
    } catch (...) {
        EndAfterFault();
        throw;
    }
}

void CDownloadDataPath::WaitStep() {
    try {
        if (m_transfer.Running())
            m_transfer.Step(PumpEvents);
        else
            m_bDone = 1; // nothing runs, so nothing is left to wait for
    } catch (...) {
        EndAfterFault();
        throw;
    }
}

// An exception (no memory, a failing row or message) ends the fetch as a failed one, and the
// downloader is idle again: otherwise its transfer stayed marked running, and every later
// fetch of the page would be refused.
void CDownloadDataPath::EndAfterFault() noexcept {
    m_transfer.Drop();
    m_partFile.Abandon();
    m_streaming = false;
    m_bDone = 1;
    m_bSuccess = 0;
}

void CDownloadDataPath::Abort() {
    m_bAbort = 1;
    if (m_transfer.Running())
        m_transfer.Abort(); // the next pass of the wait delivers the stop
    else
        m_bDone = 1;
}

void CDownloadDataPath::OnNotification(const http::Notification& n) {
    switch (n.event) {
    case http::Event::Connecting:
        OnProgress(0, 0, BindStatus::Connecting);
        break;
    case http::Event::Redirecting:
        OnProgress(0, 0, BindStatus::Redirecting);
        break;
    case http::Event::SendingRequest:
        OnProgress(0, 0, BindStatus::SendingRequest);
        break;
    case http::Event::Data:
        OnProgress(n.progress, n.progressMax, BindStatus::DownloadingData);
        OnDataAvailable(n.progress, false);
        break;
    case http::Event::LastData:
        m_nHttpStatus = m_transfer.HttpStatus();
        m_strContentType = m_transfer.ContentType();
        m_bodyComplete = true;
        OnProgress(n.progress, n.progressMax, BindStatus::EndDownloadData);
        OnDataAvailable(n.progress, true);
        break;
    case http::Event::Stop:
        m_nHttpStatus = m_transfer.HttpStatus();
        m_strContentType = m_transfer.ContentType();
        OnStopBinding(n.result);
        break;
    }
}

void CDownloadDataPath::OnStartBinding() {
    m_bDone = 0;
    m_bSuccess = 0;
    m_bAbort = 0;
    m_strText.clear();
}

void CDownloadDataPath::OnStopBinding(http::Result result) {
    m_bDone = 1;
    // A stopped or broken page file never reaches its name (after success it was renamed already).
    m_partFile.Abandon();
    // Success is only ever what the last data decided; a broken or stopped transfer never counts.
    if (result != http::Result::Ok || !m_bodyComplete)
        m_bSuccess = 0;
}

void CDownloadDataPath::ResetData() {
    m_partFile.Abandon();
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    m_pData = nullptr;
    m_nDataLength = 0;
    m_dwMinSize = 0;
}

void CDownloadDataPath::SetRowText(const std::string& text) {
    if (!m_bSaveToFile || !m_pList)
        return;
    m_pList->SetItemText(m_nListRow, m_bEPO ? 3 : 2, text);
}

void CDownloadDataPath::OnProgress(std::uint64_t progress, std::uint64_t progressMax, BindStatus status) {
    const long bytes = progress > static_cast<std::uint64_t>(std::numeric_limits<long>::max())
                           ? std::numeric_limits<long>::max()
                           : static_cast<long>(progress);
    switch (status) {
    case BindStatus::Connecting:
        SetRowText("Connecting");
        break;
    case BindStatus::SendingRequest:
        if (m_bHtmlPage)
            SetRowText(Format("Requesting  %s", m_strLabel.c_str()));
        else if (m_bCIPO)
            SetRowText(Format("Requesting  %s", m_strPercentLabel.c_str()));
        else
            SetRowText(Format("Requesting  %d of %d", m_nPage, m_nPageCount));
        break;
    case BindStatus::DownloadingData:
        if (m_bHtmlPage) {
            SetRowText(Format("Saving %s->%ld", m_strLabel.c_str(), bytes));
        } else if (m_bCIPO) {
            if (progressMax > 0) {
                const auto percent = static_cast<long>(static_cast<double>(progress) * 100.0 /
                                                       static_cast<double>(progressMax));
                SetRowText(Format("Saving %s->%ld%%", m_strPercentLabel.c_str(), percent));
            } else {
                // No announced length: a percentage cannot be known, so show the bytes so far.
                SetRowText(Format("Saving %s->%ld", m_strPercentLabel.c_str(), bytes));
            }
        } else {
            SetRowText(Format("Saving %d of %d->%ld", m_nPage, m_nPageCount, bytes));
        }
        break;
    case BindStatus::Redirecting:
    case BindStatus::EndDownloadData:
        break;
    }
}

void CDownloadDataPath::OnDataAvailable(std::uint64_t size, bool last) {
    if (m_bAbort && m_transfer.Running()) {
        m_transfer.Abort();
        return;
    }
    if (size <= m_dwMinSize)
        desktop::Messages().Show("Not relevant", "Brevant", desktop::Buttons::Ok, desktop::Icon::None);
    if (!last)
        return;
    if (m_streaming) {
        FinishStreamedFile(size);
        return;
    }

    m_strText.clear();
    m_buffer = m_transfer.TakeBody();
    if (m_buffer.empty()) {
        // An empty page is delivered as no text; an empty page file is never written.
        if (!m_bSaveToFile)
            m_bSuccess = 1;
        return;
    }
    if (m_buffer.size() > std::numeric_limits<std::uint32_t>::max())
        return; // more than this downloader can describe: a failed fetch
    m_pData = m_buffer.data();
    m_nDataLength = static_cast<std::uint32_t>(m_buffer.size());
    m_strText.assign(m_buffer.c_str()); // up to the first NUL byte

    if (m_bHtmlPage) {
        if (m_bUSPTO)
            FixHtml_USPTO();
        else if (m_bCIPO)
            FixHtml_CIPO();
        else if (m_bEPO)
            FixHtml_EPO();
        else if (m_bDEPATIS)
            FixHtml_DEPATIS();
    }

    if (!m_bSaveToFile) {
        RemoveAll(m_strText, '\r');
        RemoveAll(m_strText, '\n');
        m_pData = m_strText.c_str();
        m_nDataLength = static_cast<std::uint32_t>(m_strText.size());
        m_bSuccess = 1;
        return;
    }
    // An error page, or a redirect answer that names no target, is never stored as a page file.
    if (m_nHttpStatus >= 300)
        return;
    m_bSuccess = WriteTargetFile() ? 1 : 0;
}

// The last data of a page file written as it arrived: m_strText was gathered on the way; the
// temporary file becomes the target unless the answer was an error page, a redirect answer (one
// that names no target: a followed one is not the last answer) or empty.
void CDownloadDataPath::FinishStreamedFile(std::uint64_t size) {
    m_pData = nullptr;
    m_nDataLength = 0;
    if (!m_partFile.IsOpen() || m_partFile.Size() == 0 || m_nHttpStatus >= 300 ||
        size > std::numeric_limits<std::uint32_t>::max()) {
        m_partFile.Abandon();
        return;
    }
    m_nDataLength = static_cast<std::uint32_t>(m_partFile.Size());
    m_bSuccess = m_partFile.Commit() == files::ReplaceResult::Replaced ? 1 : 0;
}

bool CDownloadDataPath::Restart() {
    m_strText.clear();
    m_textComplete = false;
    return m_partFile.IsOpen() && m_partFile.Restart();
}

// Only the start of a page file is kept as text: an error page shows its markers there, and
// the rest of a large file must not cost memory.
bool CDownloadDataPath::Write(const char* data, std::size_t size) {
    if (!m_textComplete) {
        const std::size_t room = kTextPrefix - m_strText.size();
        const std::size_t look = std::min(size, room);
        const void* nul = std::memchr(data, '\0', look);
        const std::size_t textBytes =
            nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : look;
        m_strText.append(data, textBytes);
        m_textComplete = nul != nullptr || m_strText.size() >= kTextPrefix;
    }
    return m_partFile.IsOpen() && m_partFile.Write(data, size);
}

// Writes m_nDataLength bytes from m_pData to m_strFilePath through a temporary file in the same
// folder, renamed over the target only when everything was written. On failure the target is
// left as it was.
bool CDownloadDataPath::WriteTargetFile() {
    return files::ReplaceFile(m_strFilePath, [this](int fd) {
               return files::WriteAll(fd, m_pData, m_nDataLength);
           }) == files::ReplaceResult::Replaced;
}

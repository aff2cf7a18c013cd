#include "offices/OfficeDownloader.h"

#include "offices/UrlText.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace offices {

struct OfficeDownloader::Transfer {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    bool aborted = false;
    bool ok = false;
    int status = 0;
    std::string contentType;
    std::string body;
    httplib::Client* client = nullptr;
    std::thread worker;
};

namespace {

// Splits "http://host[:port]/rest" into the origin and the path with its query.
bool SplitUrl(const std::string& url, std::string& origin, std::string& path) {
    static constexpr std::string_view kScheme = "http://";
    if (url.compare(0, kScheme.size(), kScheme) != 0)
        return false;
    size_t slash = url.find('/', kScheme.size());
    origin = url.substr(0, slash);
    path = slash == std::string::npos ? "/" : url.substr(slash);
    if (origin.size() == kScheme.size())
        return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

} // namespace

OfficeDownloader::OfficeDownloader() = default;

OfficeDownloader::~OfficeDownloader() {
    if (m_transfer) {
        Abort();
        if (m_transfer->worker.joinable())
            m_transfer->worker.join();
    }
}

void OfficeDownloader::RowText(const std::string& text) {
    if (!m_pView || !m_bSaveToFile)
        return;
    m_pView->SetCell(m_nListId, m_nListRow, m_bEPO ? 3 : 2, text);
    m_pView->Refresh(m_nListId);
}

void OfficeDownloader::Open(const std::string& url) {
    if (m_transfer && m_transfer->worker.joinable())
        m_transfer->worker.join();
    m_transfer.reset();
    m_strText.clear();
    m_nStatus = 0;
    m_strContentType.clear();
    std::string origin, path;
    if (!SplitUrl(url, origin, path)) {
        m_bSuccess = false;
        m_bDone = 1;
        return;
    }
    m_bDone = 0;
    m_bSuccess = false;
    m_bAbort = false;
    RowText("Connecting");
    if (m_bHtmlPage)
        RowText("Requesting  " + m_strLabel);
    else
        RowText("Requesting  " + std::to_string(m_nPage) + " of " + std::to_string(m_nPageCount));

    auto transfer = std::make_shared<Transfer>();
    m_transfer = transfer;
    transfer->worker = std::thread([transfer, origin, path] {
        httplib::Client client(origin);
        client.set_connection_timeout(10);
        client.set_read_timeout(30);
        {
            std::lock_guard lock(transfer->mutex);
            if (transfer->aborted) {
                transfer->finished = true;
                transfer->ended.notify_all();
                return;
            }
            transfer->client = &client;
        }
        std::string body;
        auto result = client.Get(
            path, [&](const httplib::Response&) { return true; },
            [&](const char* data, size_t length) {
                std::lock_guard lock(transfer->mutex);
                if (transfer->aborted)
                    return false;
                body.append(data, length);
                return true;
            });
        std::lock_guard lock(transfer->mutex);
        transfer->client = nullptr;
        if (result) {
            transfer->status = result->status;
            transfer->contentType = result->get_header_value("Content-Type");
            transfer->ok = !transfer->aborted && result->status >= 200 && result->status < 300;
        }
        transfer->body = std::move(body);
        transfer->finished = true;
        transfer->ended.notify_all();
    });
}

void OfficeDownloader::WaitStep() {
    if (m_bDone || !m_transfer)
        return;
    {
        std::unique_lock lock(m_transfer->mutex);
        if (!m_transfer->ended.wait_for(lock, std::chrono::milliseconds(5),
                                        [&] { return m_transfer->finished; }))
            return;
    }
    m_transfer->worker.join();
    Deliver();
    m_bDone = 1;
}

void OfficeDownloader::Abort() {
    m_bAbort = true;
    if (!m_transfer) {
        m_bDone = 1;
        return;
    }
    std::lock_guard lock(m_transfer->mutex);
    m_transfer->aborted = true;
    if (m_transfer->client)
        m_transfer->client->stop();
}

void OfficeDownloader::Deliver() {
    Transfer& t = *m_transfer;
    m_nStatus = t.status;
    m_strContentType = t.contentType;
    if (!t.ok || m_bAbort) {
        m_bSuccess = false;
        return;
    }
    std::string text = std::move(t.body);
    if (m_bSaveToFile) {
        if (m_bHtmlPage)
            RowText("Saving " + m_strLabel + "->" + std::to_string(text.size()));
        else
            RowText("Saving " + std::to_string(m_nPage) + " of " + std::to_string(m_nPageCount) + "->" +
                    std::to_string(text.size()));
    }
    if (m_bHtmlPage && m_cleanup)
        text = m_cleanup(text);
    if (!m_bSaveToFile) {
        std::string flat;
        flat.reserve(text.size());
        for (char c : text) {
            if (c != '\r' && c != '\n')
                flat += c;
        }
        m_strText = std::move(flat);
        m_bSuccess = true;
        return;
    }
    // File mode: the bytes exactly as received (or cleaned up), under a temporary name first.
    m_strText = text.substr(0, text.find('\0'));
    const std::filesystem::path target(m_strFilePath);
    std::filesystem::path partial = target;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(partial, ec);
            m_bSuccess = false;
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        m_bSuccess = false;
        return;
    }
    m_bSuccess = true;
}

} // namespace offices

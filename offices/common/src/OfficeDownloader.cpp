/*
 * Runs one HTTP fetch at a time and delivers its body as flat text or as a file. Open clears the
 * last result and starts a transfer, WaitStep is called repeatedly until m_bDone is set, and
 * Deliver judges and stores the outcome. Notifications write progress to the list row and record
 * how the transfer ended. Abort only asks for the end, so a running transfer still finishes
 * through WaitStep.
 */
#include "offices/OfficeDownloader.h"

#include "offices/UrlText.h"

#include "http/Transfer.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace offices {

// Lives on the heap so its address survives the move into m_transfer: the notification callback
// writes stopped and result through a plain pointer to it.
struct OfficeDownloader::Transfer {
    http::Transfer transfer;
    bool stopped = false;
    http::Result result = http::Result::Failed;
};

OfficeDownloader::OfficeDownloader() = default;

OfficeDownloader::~OfficeDownloader() = default;

void OfficeDownloader::RowText(const std::string& text) {
    if (!m_pView || !m_bSaveToFile)
        return;
    m_pView->SetCell(m_nListId, m_nListRow, m_bEPO ? 3 : 2, text);
    m_pView->Refresh(m_nListId);
}

void OfficeDownloader::Open(const std::string& url) {
    m_transfer.reset();
    m_strText.clear();
    m_nStatus = 0;
    m_strContentType.clear();
    m_bSuccess = false;
    m_bAbort = false;
    auto transfer = std::make_shared<Transfer>();
    Transfer* t = transfer.get();
    const bool started = transfer->transfer.Start(url, [this, t](const http::Notification& n) {
        switch (n.event) {
        case http::Event::Connecting:
            RowText("Connecting");
            break;
        case http::Event::SendingRequest:
            RowText(m_bHtmlPage
                        ? "Requesting  " + m_strLabel
                        : "Requesting  " + std::to_string(m_nPage) + " of " + std::to_string(m_nPageCount));
            break;
        case http::Event::Data:
            RowText(m_bHtmlPage ? "Saving " + m_strLabel + "->" + std::to_string(n.progress)
                                : "Saving " + std::to_string(m_nPage) + " of " +
                                      std::to_string(m_nPageCount) + "->" + std::to_string(n.progress));
            break;
        case http::Event::Stop:
            t->stopped = true;
            t->result = n.result;
            break;
        default:
            break;
        }
    });
    if (!started) {
        // A URL that cannot be used ends at once, as a failed fetch.
        m_bDone = 1;
        return;
    }
    m_transfer = std::move(transfer);
    m_bDone = 0;
}

void OfficeDownloader::WaitStep() {
    if (m_bDone || !m_transfer)
        return;
    // One call makes at most one short step, so the caller keeps control between steps. The flag
    // is tested again afterwards so that the step which ends the transfer also delivers it.
    if (!m_transfer->stopped)
        m_transfer->transfer.Step({}, std::chrono::milliseconds(5));
    if (!m_transfer->stopped)
        return;
    Deliver();
    m_bDone = 1;
}

void OfficeDownloader::Abort() {
    m_bAbort = true;
    // With nothing running no Stop event will come, so the fetch is marked done here; m_bSuccess
    // keeps the false that Open gave it.
    if (!m_transfer || !m_transfer->transfer.Running()) {
        m_bDone = 1;
        return;
    }
    m_transfer->transfer.Abort();
}

void OfficeDownloader::Deliver() {
    http::Transfer& t = m_transfer->transfer;
    m_nStatus = static_cast<int>(t.HttpStatus());
    m_strContentType = t.ContentType();
    // An error status is a failed fetch: its page is never delivered as the document.
    if (m_transfer->result != http::Result::Ok || m_bAbort || m_nStatus < 200 || m_nStatus > 299) {
        m_bSuccess = false;
        return;
    }
    std::string text = t.TakeBody();
    if (m_bHtmlPage && m_cleanup)
        text = m_cleanup(text);
    // Text mode drops every CR and LF, so "a\r\nb" becomes "ab".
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
    // The data goes to "name.ext.part" and takes the target's name only once it is complete, so a
    // failed write leaves no half file under the final name.
    const std::filesystem::path target(m_strFilePath);
    std::filesystem::path partial = target;
    partial += ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        // Tested after close, because buffered bytes may fail only when they are flushed.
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

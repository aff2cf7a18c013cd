// The site of the control's data path: tells the control that owns it what the data path
// reports (the control passes it on to its window, when there is one), and steps the running
// transfer from a timer.
#pragma once

#include "viewercontrol/TiffDataPath.h"
#include "viewercontrol/TransferTexts.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class wxWindow;
namespace viewer {
class UsptoNavigation;
} // namespace viewer

// What the transfer tells the control that owns it, and the little it asks of it. The calls about
// the shown page do nothing while the control has no window.
class TransferOwner {
public:
    virtual ~TransferOwner() = default;
    // The data path the transfer is the site of, and the patent's paging over it.
    virtual viewer::CTiffDataPath& DataPath() = 0;
    virtual viewer::UsptoNavigation& Navigation() = 0;
    // The control is going away: nothing waits or is shown any more.
    virtual bool IsClosing() const = 0;
    // Expires when the control is deleted (for calls deferred to the event loop).
    virtual std::weak_ptr<bool> AliveToken() const = 0;
    virtual void SetReadyState(int state) = 0;
    // The parent of the transfer's dialogs; null while there is no window.
    virtual wxWindow* DialogParent() const = 0;
    virtual void ShowStatus(const std::string& text) = 0;

    // An image page starts to arrive; rows [first, end) of it are decoded.
    virtual void ImagePageArriving() = 0;
    virtual void PaintArrivingRows(const raster::Image& page, int first, int end) = 0;
    // The whole document arrived and lies in `file`.
    virtual void OnWebDocument(const std::filesystem::path& file, const raster::Image& firstPage,
                               int pageCount) = 0;
    // A page that is not there: the page as last loaded comes back.
    virtual void RestorePreviousImage() = 0;
    // A plain image (neither a patent page nor a PAIR page) has arrived whole: the view is ready.
    virtual void PlainImageEnded() = 0;
    // A patent page (or a PAIR page, which also makes the view ready) was shown and its number read.
    virtual void PatentPageRead(bool pairPage) = 0;
    // The first page of a patent is shown: reads its index (waiting for it). False when there is
    // no window, the page is no patent's, or the index could not be read.
    virtual bool StartUsptoView() = 0;
};

class CWebTransfer : public wxEvtHandler, public viewer::DataPathSite {
public:
    explicit CWebTransfer(TransferOwner& owner);
    ~CWebTransfer() override;

    // True when `src` is an http or https address.
    static bool IsWebAddress(const std::string& src);
    // Starts fetching the control's SRC; false when the address cannot be fetched.
    bool Start(const std::string& address);
    // Stops the transfer; `closing` skips the abort report (the control is going away).
    void Abort(bool closing = false);
    const std::string& LastStatus() const { return m_lastStatus; }
    // The control is being destroyed: nothing is forwarded any more.
    void Detach() { m_detached = true; }
    // Sees every status text the data path writes (tests and tools).
    std::function<void(const std::string&)> m_onStatus;

    // The site.
    viewer::ViewRuns& Runs() override { return m_runs; }
    void SetStatus(const std::string& text) override;
    void ReadyStateChanged(int state) override;
    void PaintRows(const raster::Image& page, int first, int end) override;
    void ShowDocument(const std::filesystem::path& file, const raster::Image& firstPage,
                      int pageCount) override;
    void RestorePreviousImage() override;
    void ReadDisplayPreferences() override;
    void ShowMessage(const std::string& text) override;
    void ShowReport(const viewer::TransferReport& report) override;
    void EndRun() override;
    void ReadPageNumber(const std::string& beginAddress) override;
    void ReadPairPageInfo(const std::string& beginAddress) override;
    void StartUsptoDocument() override;
    void TransferStarted() override;
    void TransferEnded() override;
    bool Pump() override;

private:
    void OnTimer(wxTimerEvent& event);

    TransferOwner& m_owner;
    viewer::ViewRuns m_runs;
    wxTimer m_timer;
    std::string m_lastStatus;
    bool m_detached = false;
    bool m_inEndRun = false;
};

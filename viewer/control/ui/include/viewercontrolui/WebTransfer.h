// The site of the control's data path: forwards what the data path reports to the control, its
// frame and view (when the window exists), and steps the running transfer from a timer.
#pragma once

#include "viewercontrol/TiffDataPath.h"
#include "viewercontrol/TransferTexts.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <functional>
#include <string>

class CPalometCtrl;
class CVEKView;

class CWebTransfer : public wxEvtHandler, public viewer::DataPathSite {
public:
    explicit CWebTransfer(CPalometCtrl& control);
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
    CVEKView* View() const;

    CPalometCtrl& m_control;
    viewer::ViewRuns m_runs;
    wxTimer m_timer;
    std::string m_lastStatus;
    bool m_detached = false;
    bool m_inEndRun = false;
};

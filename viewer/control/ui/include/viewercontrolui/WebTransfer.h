// A SRC given as a web address: the control's network data path, stepped by a timer while it
// runs, with the control and its frame as the data path's site.
#pragma once

#include "viewercontrol/TiffDataPath.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <memory>
#include <string>

class CPalometCtrl;

class CWebTransfer : public wxEvtHandler, public viewer::DataPathSite {
public:
    explicit CWebTransfer(CPalometCtrl& control);
    ~CWebTransfer() override;

    // True when `src` is an http or https address.
    static bool IsWebAddress(const std::string& src);
    // Starts fetching; false when the address cannot be fetched.
    bool Start(const std::string& address);
    // Stops the transfer; `closing` skips the abort report (the control is going away).
    void Abort(bool closing = false);
    viewer::CTiffDataPath& DataPath() { return *m_data; }
    const std::string& LastStatus() const { return m_lastStatus; }

    // The site.
    viewer::ViewRuns& Runs() override { return m_runs; }
    void SetStatus(const std::string& text) override;
    void ReadyStateChanged(int state) override;
    void ShowDocument(const std::filesystem::path& file, const raster::Image& firstPage,
                      int pageCount) override;
    void ShowMessage(const std::string& text) override;
    void ShowReport(const viewer::TransferReport& report) override;
    bool Pump() override;

private:
    void OnTimer(wxTimerEvent& event);

    CPalometCtrl& m_control;
    viewer::ViewRuns m_runs;
    std::unique_ptr<viewer::CTiffDataPath> m_data;
    wxTimer m_timer;
    std::string m_lastStatus;
};

#include "viewercontrolui/WebTransfer.h"

#include "desktopwx/WxText.h"
#include "viewercontrolui/CMainFrame.h"
#include "viewercontrolui/CPalometCtrl.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

namespace {

constexpr int kStepMs = 15;

} // namespace

CWebTransfer::CWebTransfer(CPalometCtrl& control)
    : m_control(control), m_data(std::make_unique<viewer::CTiffDataPath>(*this, viewer::DataPathSettings{})),
      m_timer(this) {
    Bind(wxEVT_TIMER, &CWebTransfer::OnTimer, this);
}

CWebTransfer::~CWebTransfer() {
    m_timer.Stop();
    m_data.reset(); // stops a running transfer and removes the cache file
}

bool CWebTransfer::IsWebAddress(const std::string& src) {
    return src.rfind("http://", 0) == 0 || src.rfind("https://", 0) == 0;
}

bool CWebTransfer::Start(const std::string& address) {
    if (!m_data->Open(address))
        return false;
    m_timer.Start(kStepMs);
    return true;
}

void CWebTransfer::Abort(bool closing) {
    if (m_data->Running())
        m_data->Abort(closing);
}

void CWebTransfer::OnTimer(wxTimerEvent&) {
    if (!m_data->Step())
        m_timer.Stop();
}

void CWebTransfer::SetStatus(const std::string& text) {
    m_lastStatus = text;
    if (CMainFrame* frame = m_control.GetFrame())
        frame->SetStatusText(desktopwx::ToWx(text));
}

void CWebTransfer::ReadyStateChanged(int state) {
    m_control.OnWebReadyState(state);
}

void CWebTransfer::ShowDocument(const std::filesystem::path& file, const raster::Image&, int) {
    m_control.OnWebDocument(file);
}

void CWebTransfer::ShowMessage(const std::string& text) {
    if (m_control.GetFrame())
        wxMessageBox(desktopwx::ToWx(text), "Sorvia", wxOK, m_control.GetFrame());
}

void CWebTransfer::ShowReport(const viewer::TransferReport& report) {
    std::string text = report.shortLine + "\n" + report.reason;
    if (!report.explanation.empty())
        text += "\n\n" + report.explanation;
    if (!report.pageLine.empty())
        text += "\n\n" + report.pageLine;
    if (m_control.GetFrame())
        wxMessageBox(desktopwx::ToWx(text), desktopwx::ToWx(report.heading), wxOK, m_control.GetFrame());
}

bool CWebTransfer::Pump() {
    if (wxTheApp)
        wxTheApp->Yield(true);
    return !m_control.m_bClosing;
}

#include "viewercontrolui/WebTransfer.h"

#include "desktop/Desktop.h"
#include "desktopwx/WxText.h"
#include "viewercontrolui/CMainFrame.h"
#include "viewercontrolui/CPalometCtrl.h"
#include "viewercontrolui/CVEKView.h"
#include "viewercontrolui/ControlDialogs.h"
#include "viewershared/CPalometApp.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <memory>

namespace {

constexpr int kStepMs = 15;

} // namespace

CWebTransfer::CWebTransfer(CPalometCtrl& control) : m_control(control), m_timer(this) {
    Bind(wxEVT_TIMER, &CWebTransfer::OnTimer, this);
}

CWebTransfer::~CWebTransfer() {
    m_timer.Stop();
}

bool CWebTransfer::IsWebAddress(const std::string& src) {
    return src.rfind("http://", 0) == 0 || src.rfind("https://", 0) == 0;
}

bool CWebTransfer::Start(const std::string& address) {
    return m_control.m_dataPath.Open(address);
}

void CWebTransfer::Abort(bool closing) {
    if (m_control.m_dataPath.Running())
        m_control.m_dataPath.Abort(closing);
}

CVEKView* CWebTransfer::View() const {
    if (m_detached)
        return nullptr;
    CMainFrame* frame = m_control.GetFrame();
    return frame ? frame->GetActiveView() : nullptr;
}

void CWebTransfer::TransferStarted() {
    if (m_detached)
        return;
    m_control.m_dataPath.SetHitCount(ThePalometApp().m_nHitCount);
    if (CVEKView* view = View(); view && m_control.m_dataPath.ImageTransfer())
        view->BeginArrivingPage();
    if (!m_timer.IsRunning())
        m_timer.Start(kStepMs);
}

void CWebTransfer::OnTimer(wxTimerEvent&) {
    viewer::CTiffDataPath& data = m_control.m_dataPath;
    if (data.Stepping())
        return; // a wait further up the stack steps it
    if (!data.Step())
        m_timer.Stop();
}

void CWebTransfer::TransferEnded() {
    CPalometApp& app = ThePalometApp();
    const viewer::CTiffDataPath& data = m_control.m_dataPath;
    app.m_bBusy = false;
    app.m_bPairMode = data.PairMode();
    app.m_nHitCount = data.HitCount();
    if (data.UsptoPage())
        app.m_bPatentDocument = true;
    if (CVEKView* view = View(); view && data.ImageTransfer() && !data.UsptoPage() && !data.PairMode())
        view->m_bReady = true;
}

void CWebTransfer::SetStatus(const std::string& text) {
    m_lastStatus = text;
    if (m_detached)
        return;
    if (m_onStatus)
        m_onStatus(text);
    if (CMainFrame* frame = m_control.GetFrame())
        frame->SetStatusText(desktopwx::ToWx(text));
}

void CWebTransfer::ReadyStateChanged(int state) {
    // The control's ready state is 3 from SRC until the document has arrived; later page
    // fetches leave it at 4.
    if (state == 4 && !m_detached)
        m_control.SetReadyState(4);
}

void CWebTransfer::PaintRows(const raster::Image& page, int first, int end) {
    if (CVEKView* view = View(); view && m_control.m_dataPath.ImageTransfer())
        view->PaintArrivingRows(page, first, end);
}

void CWebTransfer::ShowDocument(const std::filesystem::path& file, const raster::Image& firstPage,
                                int pageCount) {
    if (m_detached)
        return;
    m_control.OnWebDocument(file);
    if (CVEKView* view = View())
        view->ShowFedDocument(file, firstPage, pageCount);
}

void CWebTransfer::RestorePreviousImage() {
    if (CVEKView* view = View())
        view->RestoreReference();
}

void CWebTransfer::ReadDisplayPreferences() {
    if (!m_detached)
        ThePalometApp().ReadDisplayPreferences();
}

void CWebTransfer::ShowMessage(const std::string& text) {
    if (m_detached)
        return;
    desktop::Messages().Show(text, "Sorvia", desktop::Buttons::Ok, desktop::Icon::Information);
}

void CWebTransfer::ShowReport(const viewer::TransferReport& report) {
    if (m_detached)
        return;
    CMainFrame* frame = m_control.GetFrame();
    if (!frame)
        return;
    CAbortInfoDlg dialog(frame, desktopwx::ToWx(report.pageLine), desktopwx::ToWx(report.heading),
                         desktopwx::ToWx(report.shortLine), desktopwx::ToWx(report.reason),
                         desktopwx::ToWx(report.explanation));
    dialog.ShowModal();
}

void CWebTransfer::EndRun() {
    // The navigation's EndRun ends the run's counters and calls back here.
    if (m_detached)
        return;
    if (!m_inEndRun) {
        m_inEndRun = true;
        m_control.m_navigation.EndRun();
        m_inEndRun = false;
        return;
    }
    ThePalometApp().m_bBusy = false;
    m_runs.abortedRun = true;
}

void CWebTransfer::ReadPageNumber(const std::string& beginAddress) {
    if (m_detached)
        return;
    m_control.m_navigation.ReadPageNumber(beginAddress, m_control.m_dataPath.Aborted());
    if (CVEKView* view = View()) {
        view->m_bMultiPage = true;
        view->GetImageWindow()->SetToolType(ImageWindow::kToolPan);
    }
}

void CWebTransfer::ReadPairPageInfo(const std::string& beginAddress) {
    if (m_detached)
        return;
    const viewer::PairPageInfo info = viewer::ReadPairPageInfo(beginAddress);
    if (!info.error.empty()) {
        ShowMessage(info.error); // reading ends at the first error
        return;
    }
    m_runs.currentPage = info.page;
    if (CVEKView* view = View()) {
        view->m_bMultiPage = true;
        view->m_bReady = true;
        view->GetImageWindow()->SetToolType(ImageWindow::kToolPan);
    }
}

void CWebTransfer::StartUsptoDocument() {
    // The index is fetched over this same data path, so not from inside the notification that
    // ends this transfer: from the event loop, once it has unwound.
    if (m_detached || !wxTheApp)
        return;
    std::weak_ptr<bool> alive = m_control.AliveToken();
    wxTheApp->CallAfter([this, alive] {
        const auto token = alive.lock();
        if (!token || !*token || m_detached || m_control.m_bClosing)
            return;
        CVEKView* view = View();
        if (!view || m_runs.ready)
            return;
        if (view->StartUsptoDocument() && !m_control.m_bClosing && !ThePalometApp().m_bInitialHelp) {
            CNewFeaturesDlg dialog(m_control.GetFrame());
            if (dialog.ShowModal() == wxID_OK)
                ThePalometApp().WriteInitialHelp();
        }
    });
}

bool CWebTransfer::Pump() {
    if (m_detached || m_control.m_bClosing)
        return false;
    // Everything but idle processing: windows that were closed are deleted only once the wait
    // has unwound.
    constexpr long kEvents = wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT | wxEVT_CATEGORY_TIMER |
                             wxEVT_CATEGORY_THREAD | wxEVT_CATEGORY_SOCKET;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        loop->YieldFor(kEvents);
    } else if (wxTheApp) {
        std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
        loop->YieldFor(kEvents);
    }
    return !m_detached && !m_control.m_bClosing;
}

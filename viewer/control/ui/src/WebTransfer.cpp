#include "viewercontrolui/WebTransfer.h"

#include "desktop/Desktop.h"
#include "desktopwx/WxText.h"
#include "viewercontrol/UsptoNavigation.h"
#include "viewercontrolui/AliveToken.h"
#include "viewercontrolui/ControlDialogs.h"
#include "viewershared/CPalometApp.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <memory>

namespace {

constexpr int kStepMs = 15;

} // namespace

CWebTransfer::CWebTransfer(TransferOwner& owner) : m_owner(owner), m_timer(this) {
    Bind(wxEVT_TIMER, &CWebTransfer::OnTimer, this);
}

CWebTransfer::~CWebTransfer() {
    m_timer.Stop();
}

bool CWebTransfer::IsWebAddress(const std::string& src) {
    return src.rfind("http://", 0) == 0 || src.rfind("https://", 0) == 0;
}

bool CWebTransfer::Start(const std::string& address) {
    return m_owner.DataPath().Open(address);
}

void CWebTransfer::Abort(bool closing) {
    if (m_owner.DataPath().Running())
        m_owner.DataPath().Abort(closing);
}

void CWebTransfer::TransferStarted() {
    if (m_detached)
        return;
    viewer::CTiffDataPath& data = m_owner.DataPath();
    data.SetHitCount(ThePalometApp().m_nHitCount);
    if (data.ImageTransfer())
        m_owner.ImagePageArriving();
    if (!m_timer.IsRunning())
        m_timer.Start(kStepMs);
}

void CWebTransfer::OnTimer(wxTimerEvent&) {
    viewer::CTiffDataPath& data = m_owner.DataPath();
    if (data.Stepping())
        return; // a wait further up the stack steps it
    if (!data.Step())
        m_timer.Stop();
}

void CWebTransfer::TransferEnded() {
    CPalometApp& app = ThePalometApp();
    const viewer::CTiffDataPath& data = m_owner.DataPath();
    app.m_bBusy = false;
    app.m_bPairMode = data.PairMode();
    app.m_nHitCount = data.HitCount();
    if (data.UsptoPage())
        app.m_bPatentDocument = true;
    if (!m_detached && data.ImageTransfer() && !data.UsptoPage() && !data.PairMode())
        m_owner.PlainImageEnded();
}

void CWebTransfer::SetStatus(const std::string& text) {
    m_lastStatus = text;
    if (m_detached)
        return;
    if (m_onStatus)
        m_onStatus(text);
    m_owner.ShowStatus(text);
}

void CWebTransfer::ReadyStateChanged(int state) {
    // The control's ready state is 3 from SRC until the document has arrived; later page
    // fetches leave it at 4.
    if (state == 4 && !m_detached)
        m_owner.SetReadyState(4);
}

void CWebTransfer::PaintRows(const raster::Image& page, int first, int end) {
    if (!m_detached && m_owner.DataPath().ImageTransfer())
        m_owner.PaintArrivingRows(page, first, end);
}

void CWebTransfer::ShowDocument(const std::filesystem::path& file, const raster::Image& firstPage,
                                int pageCount) {
    if (m_detached)
        return;
    m_owner.OnWebDocument(file, firstPage, pageCount);
}

void CWebTransfer::RestorePreviousImage() {
    if (!m_detached)
        m_owner.RestorePreviousImage();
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
    wxWindow* parent = m_owner.DialogParent();
    if (!parent)
        return;
    CAbortInfoDlg dialog(parent, desktopwx::ToWx(report.pageLine), desktopwx::ToWx(report.heading),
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
        m_owner.Navigation().EndRun();
        m_inEndRun = false;
        return;
    }
    ThePalometApp().m_bBusy = false;
    m_runs.abortedRun = true;
}

void CWebTransfer::ReadPageNumber(const std::string& beginAddress) {
    if (m_detached)
        return;
    m_owner.Navigation().ReadPageNumber(beginAddress, m_owner.DataPath().Aborted());
    m_owner.PatentPageRead(false);
}

void CWebTransfer::ReadPairPageInfo(const std::string& beginAddress) {
    if (m_detached)
        return;
    const viewer::PairPageInfo info = viewer::ReadPairPageInfo(beginAddress);
    // Every part that could not be read is reported, and the page is taken as far as it was
    // read: without a page number the page keeps the first page's, which every new address
    // starts from.
    for (const std::string& error : info.errors)
        ShowMessage(error);
    if (info.page > 0)
        m_runs.currentPage = info.page;
    m_owner.PatentPageRead(true);
}

void CWebTransfer::StartUsptoDocument() {
    // The index is fetched over this same data path, so not from inside the notification that
    // ends this transfer: from the event loop, once it has unwound.
    if (m_detached || !wxTheApp)
        return;
    std::weak_ptr<bool> alive = m_owner.AliveToken();
    wxTheApp->CallAfter([this, alive] {
        if (!AliveFlag::Alive(alive) || m_detached || m_owner.IsClosing() || m_runs.ready)
            return;
        if (m_owner.StartUsptoView() && !m_owner.IsClosing() && !ThePalometApp().m_bInitialHelp) {
            CNewFeaturesDlg dialog(m_owner.DialogParent());
            if (dialog.ShowModal() == wxID_OK)
                ThePalometApp().WriteInitialHelp();
        }
    });
}

bool CWebTransfer::Pump() {
    if (m_detached || m_owner.IsClosing())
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
    return !m_detached && !m_owner.IsClosing();
}

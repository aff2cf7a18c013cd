#include "viewercontrolui/CPalometCtrl.h"

#include "desktopwx/WxText.h"
#include "settings/SettingsStore.h"
#include "viewercontrol/ControlTexts.h"
#include "viewercontrolui/CMainFrame.h"
#include "viewercontrolui/CVEKView.h"
#include "viewercontrolui/ControlDialogs.h"
#include "viewercontrolui/WebTransfer.h"
#include "viewershared/CPalometApp.h"

#include <wx/app.h>
#include <wx/sizer.h>

#include <cctype>

namespace {

// The local path a SRC names: a path as it is, or a file: address with its escapes decoded.
std::filesystem::path LocalPath(const std::string& src) {
    std::string rest = src;
    if (rest.rfind("file://", 0) == 0)
        rest = rest.substr(7);
    else
        return src;
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

void StartApplication() {
    static bool started = false;
    if (!started) {
        started = true;
        ThePalometApp().InitInstance();
    }
}

} // namespace

void CTiffDataPath::ResetData() {
    m_cacheFile.clear();
    m_bCacheNameKnown = m_bLoadedWhole = m_bComplete = m_bAborted = m_bUsptoPage = false;
    m_bFinished = true;
}

CActiveXDocControl::CActiveXDocControl(wxWindow* parent, CPalometCtrl& control)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize(), wxBORDER_SIMPLE),
      m_control(control), m_timer(this, kTimerId) {
    Bind(wxEVT_SIZE, &CActiveXDocControl::OnSize, this);
    Bind(wxEVT_TIMER, &CActiveXDocControl::OnTimer, this, kTimerId);
}

CActiveXDocControl::~CActiveXDocControl() {
    m_timer.Stop();
    m_control.OnDestroy();
}

void CActiveXDocControl::OnSize(wxSizeEvent& event) {
    if (m_pFrame) {
        m_pFrame->SetSize(GetClientSize());
        m_pFrame->Refresh();
    }
    event.Skip();
}

void CActiveXDocControl::UpdateCommands() {
    if (m_pFrame)
        m_pFrame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

void CActiveXDocControl::OnTimer(wxTimerEvent&) {
    UpdateCommands();
}

CPalometCtrl::CPalometCtrl() {
    StartApplication();
}

CPalometCtrl::~CPalometCtrl() {
    *m_alive = false;
    m_web.reset();
    if (CActiveXDocControl* window = m_window.get())
        delete window; // runs OnDestroy
}

CMainFrame* CPalometCtrl::GetFrame() const {
    return m_window ? m_window->GetFrame() : nullptr;
}

void CPalometCtrl::SetReadyState(int state) {
    if (state == m_nReadyState)
        return;
    m_nReadyState = state;
    if (m_onReadyStateChange)
        m_onReadyStateChange(state);
}

void CPalometCtrl::SetSrc(const std::string& src) {
    m_dataPath.ResetData();
    m_dataPath.m_strSrc = src;
    m_dataPath.m_bFinished = false;
    if (CWebTransfer::IsWebAddress(src)) {
        if (!m_web)
            m_web = std::make_unique<CWebTransfer>(*this);
        m_bTransferPending = false;
        if (!m_web->Start(src))
            m_dataPath.m_bFinished = true;
        return;
    }
    m_bTransferPending = true;
    // Like any transfer, the document arrives from the event loop, after the host's next steps.
    if (wxTheApp) {
        std::weak_ptr<bool> alive = m_alive;
        wxTheApp->CallAfter([this, alive] {
            if (auto a = alive.lock(); a && *a && m_bTransferPending)
                CompleteTransfer();
        });
    }
}

void CPalometCtrl::OnResetState() {
    m_bTransferPending = false;
    m_dataPath.ResetData();
}

void CPalometCtrl::CompleteTransfer() {
    m_bTransferPending = false;
    m_dataPath.m_cacheFile = LocalPath(m_dataPath.m_strSrc);
    m_dataPath.m_bCacheNameKnown = true;
    m_dataPath.m_bFinished = true;
    if (GetFrame())
        LoadWhole();
    else
        m_dataPath.m_bLoadedWhole = true;
    m_dataPath.m_bComplete = true;
    SetReadyState(4);
}

void CPalometCtrl::OnWebReadyState(int state) {
    SetReadyState(state);
}

void CPalometCtrl::OnWebDocument(const std::filesystem::path& file) {
    m_dataPath.m_cacheFile = file;
    m_dataPath.m_bCacheNameKnown = true;
    m_dataPath.m_bFinished = true;
    m_dataPath.m_bComplete = true;
    if (GetFrame())
        LoadWhole();
    else
        m_dataPath.m_bLoadedWhole = true;
}

void CPalometCtrl::LoadWhole() {
    m_dataPath.m_bLoadedWhole = true;
    if (CMainFrame* frame = GetFrame())
        frame->GetActiveView()->LoadWhole(m_dataPath.m_cacheFile);
}

CActiveXDocControl* CPalometCtrl::OnCreate(wxWindow* parent) {
    if (m_window)
        return m_window.get();
    auto* window = new CActiveXDocControl(parent, *this);
    m_window = window;
    m_bClosing = false;
    // The cache file opens as the document unless it is a slide list.
    std::filesystem::path path;
    const std::string cache = m_dataPath.m_cacheFile.string();
    if (m_dataPath.m_bCacheNameKnown && !cache.empty() && cache.find(".sld") == std::string::npos)
        path = m_dataPath.m_cacheFile;
    window->m_pFrame = new CMainFrame(window, *this);
    window->m_pFrame->SetSize(window->GetClientSize());
    CVEKView* view = window->m_pFrame->GetActiveView();
    std::error_code ec;
    if (!path.empty() && std::filesystem::is_regular_file(path, ec) &&
        view->GetDocument().OnOpenDocument(path))
        view->LoadIntoView();
    else
        view->GetDocument().OnNewDocument();
    view->OnInitialUpdate();
    window->m_timer.Start(CActiveXDocControl::kTimerPeriodMs);

    if (m_dataPath.m_bLoadedWhole) {
        const std::string text = viewer::CreatedText(m_nImageIndex + 1, m_nImageCount,
                                                     view->GetDocument().HasFile() ? view->m_nPageCount : 1);
        view->m_bReady = true;
        window->m_pFrame->SetStatusText(desktopwx::ToWx(text));
    } else {
        window->m_pFrame->SetStatusText(desktopwx::ToWx(viewer::kContacting));
    }
    return window;
}

void CPalometCtrl::OnDestroy() {
    if (m_bClosing)
        return;
    m_bClosing = true;
    m_bTransferPending = false;
    if (m_web)
        m_web->Abort(true); // unwinds a wait before the window goes
    m_dataPath.m_bAborted = !m_dataPath.m_bFinished;
    m_window = nullptr;
    SetReadyState(4);
    m_nImageIndex = 0;
    m_nImageCount = 1;
    ThePalometApp().WriteHitCount();
}

void CPalometCtrl::ShowPropertyPage(wxWindow* parent) {
    CPalometPropPage page(parent);
    page.ShowModal();
}

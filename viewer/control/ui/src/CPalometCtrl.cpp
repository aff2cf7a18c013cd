/*
 * Runs the control's life in its host: it takes a document address, hands it to the data path and
 * shows the result in a window that may be created before or after the document arrives. SetSrc
 * gives web addresses to the transfer site and completes local ones from the event loop. What the
 * site reports goes on to the view when there is one; without a window the document is marked as
 * loaded whole and OnCreate picks it up. A wait can run the event loop deep in the stack, so
 * Release, SetSrc and OnDestroy work around a step still under way.
 */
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
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cctype>
#include <optional>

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
        // An escape needs two hex digits after the percent sign, also at the very end of the text.
        // A percent sign without them is copied as it stands.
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
        // Set before the call, so a control made while InitInstance runs does not start the
        // application a second time.
        started = true;
        ThePalometApp().InitInstance();
    }
}

// Where the control finds the image server and the PAIR host, and the home page it names in
// section page addresses: settings of its preferences key, with these defaults.
struct UsptoSettings {
    viewer::DataPathSettings dataPath;
    std::string homeUrl = "http://patft.uspto.gov";
};

const UsptoSettings& ReadUsptoSettings() {
    // Read once per process, at the first control: a later change of the stored settings shows
    // after a restart. A missing or empty value leaves the default in place.
    static const UsptoSettings values = [] {
        UsptoSettings v;
        settings::Key key;
        if (settings::Key::Open(settings::Hive::CurrentUser, CPalometApp::kPreferencesKey, key) ==
            settings::Status::Ok) {
            std::string text;
            if (key.GetString("USPTO_Domain", text) == settings::Status::Ok && !text.empty())
                v.dataPath.usptoDomain = text;
            if (key.GetString("PAIR_Host", text) == settings::Status::Ok && !text.empty())
                v.dataPath.pairHost = text;
            if (key.GetString("HomeUrl", text) == settings::Status::Ok && !text.empty())
                v.homeUrl = text;
        }
        return v;
    }();
    return values;
}

} // namespace

CActiveXDocControl::CActiveXDocControl(wxWindow* parent, CPalometCtrl& control)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize(), wxBORDER_SIMPLE),
      m_control(control), m_timer(this, kTimerId) {
    Bind(wxEVT_SIZE, &CActiveXDocControl::OnSize, this);
    Bind(wxEVT_TIMER, &CActiveXDocControl::OnTimer, this, kTimerId);
}

CActiveXDocControl::~CActiveXDocControl() {
    // The timer stops first, then the control drops its transfer and its pointer to this window.
    // The control must therefore outlive the window.
    m_timer.Stop();
    m_control.OnDestroy();
}

void CActiveXDocControl::OnSize(wxSizeEvent& event) {
    // Size events can come before OnCreate has made the frame.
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

// Transfers change what the commands may do without any user input, so their states are asked for
// again at a fixed period.
void CActiveXDocControl::OnTimer(wxTimerEvent&) {
    UpdateCommands();
}

CPalometCtrl::CPalometCtrl()
    : m_site(*this), m_dataPath(m_site, (StartApplication(), ReadUsptoSettings().dataPath)),
      m_navigation(m_dataPath, m_site, ReadUsptoSettings().homeUrl) {}

CPalometCtrl::~CPalometCtrl() {
    // Expired first, so that calls still queued in the event loop find the control gone. The
    // window goes while the site and the data path still exist, because OnDestroy uses both.
    m_alive.Expire();
    if (CActiveXDocControl* window = m_window.get())
        delete window; // runs OnDestroy
    m_site.Detach();
}

void CPalometCtrl::Release(CPalometCtrl* control) {
    if (!control || control->m_bReleased)
        return;
    // The host must not use the pointer after this call. The flag turns a second Release into
    // nothing while the deletion is still queued, and clearing the callback keeps the host from
    // hearing of the teardown.
    control->m_bReleased = true;
    control->m_onReadyStateChange = nullptr;
    if (!control->m_dataPath.Stepping() || !wxTheApp) {
        delete control;
        return;
    }
    // A wait or a step is under way further up the stack: stop the transfer so it unwinds, and
    // delete the control from the event loop once it has.
    control->m_bClosing = true;
    control->m_bTransferPending = false;
    control->m_dataPath.Abort(true);
    wxTheApp->CallAfter([control] { delete control; });
}

CMainFrame* CPalometCtrl::GetFrame() const {
    // Null before OnCreate and after OnDestroy, and also while OnCreate is still building the
    // frame.
    return m_window ? m_window->GetFrame() : nullptr;
}

void CPalometCtrl::SetReadyState(int state) {
    if (state == m_nReadyState)
        return;
    // Stored before the callback runs, so a host that asks from inside it sees the new state.
    // Setting the same state twice is reported once.
    m_nReadyState = state;
    if (m_onReadyStateChange)
        m_onReadyStateChange(state);
}

void CPalometCtrl::SetSrc(const std::string& src) {
    if (m_dataPath.Stepping()) {
        // A wait further up the stack owns the transfer: the new document comes once it has
        // unwound.
        if (wxTheApp) {
            std::weak_ptr<bool> alive = m_alive.Token();
            // Posts itself again as long as the step lasts. The address is copied because the
            // caller's string may be gone by then, and the token guards against a deleted control.
            wxTheApp->CallAfter([this, alive, src] {
                if (AliveFlag::Alive(alive) && !m_bClosing)
                    SetSrc(src);
            });
        }
        return;
    }
    ForgetDocument();
    m_dataPath.SetSrc(src);
    SetReadyState(3);
    if (CWebTransfer::IsWebAddress(src)) {
        // Cancels a local document that an earlier SetSrc queued, which would otherwise complete
        // over the web address.
        m_bTransferPending = false;
        m_site.Start(src);
        return;
    }
    // Two local addresses set in a row queue two calls: the first completes with the latest
    // address and clears this flag, the second finds it cleared and does nothing.
    m_bTransferPending = true;
    // Like any transfer, the document arrives from the event loop, after the host's next steps.
    if (wxTheApp) {
        std::weak_ptr<bool> alive = m_alive.Token();
        wxTheApp->CallAfter([this, alive] {
            if (AliveFlag::Alive(alive) && m_bTransferPending)
                CompleteTransfer();
        });
    }
}

void CPalometCtrl::OnResetState() {
    m_bTransferPending = false;
    if (!m_dataPath.Stepping()) // else the SRC that follows resets once the wait has unwound
        ForgetDocument();
}

void CPalometCtrl::ForgetDocument() {
    m_dataPath.ResetData();
    // CVEKView::CommandState takes the view as ready from either the run counters or the view's
    // own flag, so both are reset here.
    m_site.Runs() = viewer::ViewRuns{};
    m_navigation.Reset();
    ThePalometApp().m_bPatentDocument = false;
    if (CVEKView* view = ActiveView())
        view->m_bReady = false;
}

void CPalometCtrl::CompleteTransfer() {
    m_bTransferPending = false;
    m_dataPath.OpenLocal(LocalPath(m_dataPath.Src()));
    // The view loads the file now if it exists. Otherwise the mark alone tells OnCreate that the
    // document is already there.
    if (GetFrame())
        LoadWhole();
    else
        m_dataPath.SetLoadedWhole(true);
    SetReadyState(4);
}

void CPalometCtrl::OnWebDocument(const std::filesystem::path& file, const raster::Image& firstPage,
                                 int pageCount) {
    // With a window the view shows the fed page itself; without one, the window shows the
    // arrived document when it is created.
    if (CVEKView* view = ActiveView())
        view->ShowFedDocument(file, firstPage, pageCount);
    else
        m_dataPath.SetLoadedWhole(true);
}

CVEKView* CPalometCtrl::ActiveView() const {
    CMainFrame* frame = GetFrame();
    return frame ? frame->GetActiveView() : nullptr;
}

wxWindow* CPalometCtrl::DialogParent() const {
    return GetFrame();
}

void CPalometCtrl::ShowStatus(const std::string& text) {
    if (CMainFrame* frame = GetFrame())
        frame->SetStatusText(desktopwx::ToWx(text));
}

void CPalometCtrl::ImagePageArriving() {
    if (CVEKView* view = ActiveView())
        view->BeginArrivingPage();
}

void CPalometCtrl::PaintArrivingRows(const raster::Image& page, int first, int end) {
    if (CVEKView* view = ActiveView())
        view->PaintArrivingRows(page, first, end);
}

void CPalometCtrl::RestorePreviousImage() {
    if (CVEKView* view = ActiveView())
        view->RestoreReference();
}

void CPalometCtrl::PlainImageEnded() {
    if (CVEKView* view = ActiveView())
        view->m_bReady = true;
}

void CPalometCtrl::PatentPageRead(bool pairPage) {
    CVEKView* view = ActiveView();
    if (!view)
        return;
    // A PAIR page is ready at this point. Other patent pages become ready when
    // CVEKView::StartUsptoDocument has loaded the index.
    view->m_bMultiPage = true;
    if (pairPage)
        view->m_bReady = true;
    view->GetImageWindow()->SetToolType(ImageWindow::kToolPan);
}

bool CPalometCtrl::StartUsptoView() {
    CVEKView* view = ActiveView();
    return view && view->StartUsptoDocument();
}

void CPalometCtrl::LoadWhole() {
    m_dataPath.SetLoadedWhole(true);
    if (CVEKView* view = ActiveView())
        view->LoadWhole(m_dataPath.CacheFile());
}

void CPalometCtrl::FitControlToScreen() {
    CActiveXDocControl* window = m_window.get();
    wxWindow* parent = window ? window->GetParent() : nullptr;
    const wxSize client = parent ? parent->GetClientSize() : wxSize(m_nBrowserWidth, m_nBrowserHeight);
    const int screen = wxSystemSettings::GetMetric(wxSYS_SCREEN_X);
    // A screen 1280 wide gives 1082, and one of 800 or less gives 570. If the host shows just 900
    // of the 1082, the control becomes 900 wide.
    int width = screen <= 800 ? 570 : screen - 198;
    if (parent && client.x > 0)
        width = std::min(width, client.x); // never wider than the host shows
    // Keeps the host's client size, not the control's width; the view's zoom styles measure
    // against it. An unknown size falls back to the computed width and the last known height.
    m_nBrowserWidth = client.x > 0 ? client.x : width;
    m_nBrowserHeight = client.y > 0 ? client.y : m_nBrowserHeight;
    CVEKView* view = ActiveView();
    // Leaves m_bFitted unset, so a page that arrives once there is a view still gets the control
    // fitted.
    if (!view)
        return;
    // A host with a sizer decides the size itself, and setting it here would be undone at the next
    // layout.
    if (parent && parent->GetSizer() == nullptr)
        window->SetSize(0, 0, width, m_nBrowserHeight);
    ImageWindow* image = view->GetImageWindow();
    if (image->HasImage()) {
        if (const auto mode = viewer::ZoomByDisplayStyle(
                ThePalometApp().m_nDisplayStyle, viewer::ZoomContext::UsptoSizing, image->GetImage().Width(),
                image->GetImage().Height(), width, m_nBrowserHeight))
            image->SetZoomMode(*mode);
    }
    image->SetToolType(ImageWindow::kToolPan);
    // The view tests this before it fits the control for an arriving page, so the pages that
    // follow do not resize it again.
    m_bFitted = true;
}

CActiveXDocControl* CPalometCtrl::OnCreate(wxWindow* parent) {
    if (m_window)
        return m_window.get();
    auto* window = new CActiveXDocControl(parent, *this);
    m_window = window;
    // OnDestroy left this set; a control whose window went away can be given a new one.
    m_bClosing = false;
    // The cache file opens as the document unless it is a slide list.
    std::filesystem::path path;
    const std::string cache = m_dataPath.CacheFile().string();
    if (m_dataPath.CacheNameKnown() && !cache.empty() && cache.find(".sld") == std::string::npos)
        path = m_dataPath.CacheFile();
    window->m_pFrame = new CMainFrame(window, *this);
    window->m_pFrame->SetSize(window->GetClientSize());
    CVEKView* view = window->m_pFrame->GetActiveView();
    std::error_code ec;
    // The error code overload keeps a file that cannot be examined from throwing; such a path
    // opens as a new, empty document.
    if (!path.empty() && std::filesystem::is_regular_file(path, ec) &&
        view->GetDocument().OnOpenDocument(path))
        view->LoadIntoView();
    else
        view->GetDocument().OnNewDocument();
    view->OnInitialUpdate();
    window->m_timer.Start(CActiveXDocControl::kTimerPeriodMs);

    if (m_dataPath.LoadedWhole()) {
        CreatedAfterArrival(*view);
    } else {
        window->m_pFrame->SetStatusText(desktopwx::ToWx(viewer::kContacting));
    }
    return window;
}

void CPalometCtrl::OnDestroy() {
    // Release also sets this flag before it aborts a running step, and the window deleted later
    // then has nothing to stop.
    if (m_bClosing)
        return;
    m_bClosing = true;
    m_bTransferPending = false;
    m_site.Abort(true); // unwinds a wait before the window goes
    // Cleared before the state changes, so a host callback already sees a control without a
    // window.
    m_window = nullptr;
    SetReadyState(4);
    m_nImageIndex = 0;
    m_nImageCount = 1;
    ThePalometApp().WriteHitCount();
}

// Shows a document that came before the window did. OnCreate calls it once the frame is in place,
// which is why the frame is not tested for null.
void CPalometCtrl::CreatedAfterArrival(CVEKView& view) {
    CMainFrame* frame = GetFrame();
    if (m_dataPath.UsptoPage() && !m_dataPath.PairMode())
        FitControlToScreen();
    std::string text = viewer::CreatedText(m_nImageIndex + 1, m_nImageCount,
                                           view.GetDocument().HasFile() ? view.m_nPageCount : 1);
    viewer::ViewRuns& runs = m_site.Runs();
    if (m_dataPath.PairMode()) {
        view.m_bMultiPage = true;
        if (m_dataPath.ImageTransfer())
            m_site.ReadPairPageInfo(m_dataPath.BeginAddress());
        text = "Page " + std::to_string(runs.currentPage);
        view.m_bReady = true;
    } else if (m_dataPath.UsptoPage()) {
        const std::optional<int> page = viewer::ReadPageNumber(m_dataPath.BeginAddress());
        text = "Page " + std::to_string(page.value_or(1));
        // No index has been read for this patent yet. A missing patent ends here with its message,
        // and the view does not become ready.
        if (!runs.ready && runs.pageCount == 0) {
            if (m_dataPath.PatentMissing()) {
                text = "Error...";
                frame->SetStatusText(desktopwx::ToWx(text));
                m_site.ShowMessage(std::string(viewer::kPatentMissingMessage));
                return;
            }
            m_site.StartUsptoDocument(); // from the event loop: it fetches the index
        }
    } else {
        view.m_bReady = true;
    }
    frame->SetStatusText(desktopwx::ToWx(text));
}

void CPalometCtrl::ShowPropertyPage(wxWindow* parent) {
    CPalometPropPage page(parent);
    page.ShowModal();
}

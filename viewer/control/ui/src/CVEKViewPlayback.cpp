// Slide playback of the view: every page of the document in turn, with a pumped pause between
// pages so that Stop, Abort and closing the window work while it plays.
#include "viewercontrolui/CVEKView.h"

#include "desktopwx/WxText.h"
#include "viewercontrol/TiffDataPath.h"
#include "viewershared/CPalometApp.h"

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace {

std::string SlideText(int page, int count) {
    return "Page " + std::to_string(page) + "/" + std::to_string(count) + "-SLIDE";
}

} // namespace

std::function<void(CVEKView&)>& CVEKView::SlideHook() {
    static std::function<void(CVEKView&)> hook;
    return hook;
}

bool CVEKView::PlaybackPause(int ms, bool sleep) {
    wxWeakRef<CVEKView> alive(this);
    for (int i = 0; i < ms / 10; ++i) {
        if (wxTheApp)
            wxTheApp->Yield(true);
        if (!alive || m_control.IsClosing())
            return false;
        if (!m_bPlaying)
            return true;
        if (sleep)
            wxMilliSleep(10);
    }
    return true;
}

void CVEKView::PlayUspto() {
    CPalometApp& app = ThePalometApp();
    viewer::ViewRuns& runs = UsptoRuns();
    wxWeakRef<CVEKView> alive(this);
    runs.playback = true;
    while (m_bPlaying && runs.currentPage <= runs.pageCount) {
        app.m_bBusy = true;
        m_image->SetToolType(ImageWindow::kToolNone);
        if (!m_control.DataPath().Running()) {
            Navigation().ShowUsptoPage(runs.currentPage);
            if (!WaitForTransfer() || !alive || IsClosing())
                return;
        }
        if (SlideHook())
            SlideHook()(*this);
        if (!alive || IsClosing())
            return;
        // The pause is pumped, so Stop and closing the window work during it.
        const int delay = app.m_nSlideDelay;
        if (!PlaybackPause(delay > 0 ? delay * 1000 : 500, true))
            return;
        if (!m_bStopRequested)
            ++runs.currentPage;
    }
    m_bPlaying = false;
    runs.playback = false;
    if (runs.currentPage > runs.pageCount)
        runs.currentPage = runs.pageCount;
    Navigation().ShowUsptoPage(m_bStopRequested ? m_nStopPage : 1);
}

void CVEKView::OnPlayBack() {
    if (m_bPlaying)
        return; // a second Play while the loop runs
    CPalometApp& app = ThePalometApp();
    ResetTools();
    app.m_bBusy = true;
    m_bStopRequested = false;
    m_bPlayback = true;
    wxWeakRef<CVEKView> view(this);
    if (IsUsptoDocument()) {
        m_bPlaying = true;
        PlayUspto();
        if (!view) {
            app.m_bBusy = false;
            return;
        }
    } else if (m_doc.HasFile() && m_nPageCount > 1) {
        m_bPlaying = true;
        while (m_bPlaying) {
            if (m_nCurrentPage >= m_nPageCount) {
                m_bPlaying = false;
                ShowPage(1);
                break;
            }
            ShowPage(m_nCurrentPage + 1);
            m_frame->SetStatusText(desktopwx::ToWx(SlideText(m_nCurrentPage, m_nPageCount)));
            wxWeakRef<CVEKView> alive(this);
            if (SlideHook())
                SlideHook()(*this);
            const int delay = app.m_nSlideDelay;
            if (!alive || !PlaybackPause(delay > 0 ? delay * 1000 : 1000, delay > 0)) {
                // The view went away while it waited: nothing of it may be touched.
                app.m_bBusy = false;
                return;
            }
        }
    }
    m_bPlaying = false;
    app.m_bBusy = false;
    m_bPlayback = false;
}

void CVEKView::OnStopPlayBack() {
    const bool uspto = IsUsptoDocument();
    m_nStopPage = uspto ? UsptoRuns().currentPage : m_nCurrentPage;
    m_bPlaying = false;
    m_bStopRequested = true;
    // A page on its way is stopped; during a playback the data path shows no report for it.
    if (uspto && m_control.DataPath().Running()) {
        ThePalometApp().m_bPatentDocument = true;
        m_control.DataPath().SetAbortConfirmed(true);
        m_control.DataPath().Abort();
    }
}

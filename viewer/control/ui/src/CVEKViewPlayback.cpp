// Slide playback of the view: every page of the document in turn, with a pumped pause between
// pages so that Stop, Abort and closing the window work while it plays.
#include "viewercontrolui/CVEKView.h"

#include "desktopwx/WxText.h"
#include "viewercontrolui/CMainFrame.h"
#include "viewercontrolui/CPalometCtrl.h"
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

bool CVEKView::PlaybackPause() {
    const int delay = ThePalometApp().m_nSlideDelay;
    const int cycles = (delay > 0 ? delay * 1000 : 1000) / 10;
    wxWeakRef<CVEKView> alive(this);
    for (int i = 0; i < cycles; ++i) {
        if (wxTheApp)
            wxTheApp->Yield(true);
        if (!alive || m_control.m_bClosing)
            return false;
        if (!m_bPlaying)
            return true;
        if (delay > 0)
            wxMilliSleep(10);
    }
    return true;
}

void CVEKView::OnPlayBack() {
    if (m_bPlaying)
        return; // a second Play while the loop runs
    CPalometApp& app = ThePalometApp();
    ResetTools();
    app.m_bBusy = true;
    m_bStopRequested = false;
    m_bPlayback = true;
    if (m_doc.HasFile() && m_nPageCount > 1) {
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
            if (!alive || !PlaybackPause()) {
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
    m_nStopPage = m_nCurrentPage;
    m_bPlaying = false;
    m_bStopRequested = true;
}

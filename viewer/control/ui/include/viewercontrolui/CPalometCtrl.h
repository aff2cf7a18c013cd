// The viewer control: its object (properties, ready state, data path of the SRC document) and,
// once activated inside the host's window, its window with the child frame (toolbar and view).
#pragma once

#include "viewercontrolui/AliveToken.h"
#include "viewercontrolui/ViewOwner.h"
#include "viewercontrolui/WebTransfer.h"

#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "viewercontrol/TiffDataPath.h"
#include "viewercontrol/UsptoNavigation.h"

class CMainFrame;
class CPalometCtrl;
class CVEKView;

// The control's window: covers its host area with the frame and drives command enabling.
class CActiveXDocControl : public wxPanel {
public:
    static constexpr int kTimerId = 867;
    static constexpr int kTimerPeriodMs = 300;

    CActiveXDocControl(wxWindow* parent, CPalometCtrl& control);
    ~CActiveXDocControl() override;
    CMainFrame* GetFrame() const { return m_pFrame; }
    CPalometCtrl& GetControl() const { return m_control; }
    // One idle-update tick: every command of the frame follows its update handler.
    void UpdateCommands();

private:
    friend class CPalometCtrl;
    void OnSize(wxSizeEvent& event);
    void OnTimer(wxTimerEvent& event);

    CPalometCtrl& m_control;
    CMainFrame* m_pFrame = nullptr;
    wxTimer m_timer;
};

// The control owns its window (frame and view) and its transfer; they report to it through the
// interfaces they declare (ViewOwner, TransferOwner) and never see this class.
class CPalometCtrl : public ViewOwner, public TransferOwner {
public:
    // Dispatch ids of the control's properties, methods and events.
    static constexpr int kDispSrc = 1;
    static constexpr int kDispResetState = 2;
    static constexpr int kDispReadyState = -525;
    static constexpr int kDispReadyStateChange = -609;

    CPalometCtrl();
    ~CPalometCtrl() override;
    CPalometCtrl(const CPalometCtrl&) = delete;
    CPalometCtrl& operator=(const CPalometCtrl&) = delete;

    // The host lets go of the control. While a transfer is waited for or stepped further up the
    // stack, the transfer is stopped, the wait unwinds and the control is deleted afterwards from
    // the event loop; otherwise at once.
    static void Release(CPalometCtrl* control);

    // "SRC": starts the transfer of the document (it completes from the event loop).
    void SetSrc(const std::string& src);
    const std::string& GetSrc() const { return m_dataPath.Src(); }
    int GetReadyState() const { return m_nReadyState; }
    // The host's reset: the data path forgets its document.
    void OnResetState();

    // In-place activation: creates the window in `parent` (sized to fill it by the host's sizer)
    // with the frame, the document opened from the cache file unless its name holds ".sld".
    CActiveXDocControl* OnCreate(wxWindow* parent);
    CActiveXDocControl* GetWindow() const { return m_window.get(); }
    CMainFrame* GetFrame() const;
    // The property page "General".
    void ShowPropertyPage(wxWindow* parent);

    // Receives every ReadyStateChange with the new state.
    std::function<void(int)> m_onReadyStateChange;

    // The data path's site and stepping timer; declared before the data path it serves.
    CWebTransfer m_site;
    // The SRC data path: every document, page, index and section page comes through it.
    viewer::CTiffDataPath m_dataPath;
    // Paging and section jumps of a USPTO patent, over the data path.
    viewer::UsptoNavigation m_navigation;
    bool m_bClosing = false;
    int m_nImageIndex = 0, m_nImageCount = 1;
    int m_nBrowserWidth = 570, m_nBrowserHeight = 840;

    // Runs the pending transfer now (normally from the event loop after SetSrc).
    void CompleteTransfer();

    CWebTransfer* GetWebTransfer() { return &m_site; }
    void SetReadyState(int state) override;
    // The whole document arrived (fed or local): the view shows it, or the window shows it
    // when it is created.
    void OnWebDocument(const std::filesystem::path& file, const raster::Image& firstPage,
                       int pageCount) override;
    // Sizes the control for USPTO pages: the width by the screen (at most the host's client
    // area, so it always shows whole), the height of the host's client area; the page zoomed by
    // the display style's USPTO sizing.
    void FitControlToScreen() override;
    bool Fitted() const override { return m_bFitted; }
    // Expires when the control is deleted (for calls deferred to the event loop).
    std::weak_ptr<bool> AliveToken() const override { return m_alive.Token(); }

    // What the view and the transfer ask of the control.
    viewer::CTiffDataPath& DataPath() override { return m_dataPath; }
    viewer::UsptoNavigation& Navigation() override { return m_navigation; }
    viewer::ViewRuns& Runs() override { return m_site.Runs(); }
    bool IsClosing() const override { return m_bClosing; }
    int ImageIndex() const override { return m_nImageIndex; }
    int ImageCount() const override { return m_nImageCount; }
    int BrowserWidth() const override { return m_nBrowserWidth; }
    int BrowserHeight() const override { return m_nBrowserHeight; }

    // What the transfer tells the control: passed on to the window's frame and view.
    wxWindow* DialogParent() const override;
    void ShowStatus(const std::string& text) override;
    void ImagePageArriving() override;
    void PaintArrivingRows(const raster::Image& page, int first, int end) override;
    void RestorePreviousImage() override;
    void PlainImageEnded() override;
    void PatentPageRead(bool pairPage) override;
    bool StartUsptoView() override;

private:
    friend class CActiveXDocControl;
    void OnDestroy();
    void LoadWhole();
    // A new document comes: the data path, the patent's pages and the view's readiness reset.
    void ForgetDocument();
    // The window was created after the document arrived: its final text at once.
    void CreatedAfterArrival(CVEKView& view);
    // The window's view; null while there is no window.
    CVEKView* ActiveView() const;

    int m_nReadyState = 3;
    bool m_bFitted = false;
    bool m_bReleased = false;
    wxWeakRef<CActiveXDocControl> m_window;
    AliveFlag m_alive;
    bool m_bTransferPending = false;
};

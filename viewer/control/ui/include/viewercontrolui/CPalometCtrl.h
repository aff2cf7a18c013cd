// The viewer control: its object (properties, ready state, data path of the SRC document) and,
// once activated inside the host's window, its window with the child frame (toolbar and view).
#pragma once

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

class CPalometCtrl {
public:
    // Dispatch ids of the control's properties, methods and events.
    static constexpr int kDispSrc = 1;
    static constexpr int kDispResetState = 2;
    static constexpr int kDispReadyState = -525;
    static constexpr int kDispReadyStateChange = -609;

    CPalometCtrl();
    ~CPalometCtrl();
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
    void SetReadyState(int state);
    // The whole document arrived (fed or local): the view shows it, or the window shows it
    // when it is created.
    void OnWebDocument(const std::filesystem::path& file);
    // Sizes the control for USPTO pages: the width by the screen (at most the host's client
    // area, so it always shows whole), the height of the host's client area; the page zoomed by
    // the display style's USPTO sizing.
    void FitControlToScreen();
    bool Fitted() const { return m_bFitted; }
    // Expires when the control is deleted (for calls deferred to the event loop).
    std::weak_ptr<bool> AliveToken() const { return m_alive; }

private:
    friend class CActiveXDocControl;
    void OnDestroy();
    void LoadWhole();
    // A new document comes: the data path, the patent's pages and the view's readiness reset.
    void ForgetDocument();
    // The window was created after the document arrived: its final text at once.
    void CreatedAfterArrival(CVEKView& view);

    int m_nReadyState = 3;
    bool m_bFitted = false;
    bool m_bReleased = false;
    wxWeakRef<CActiveXDocControl> m_window;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_bTransferPending = false;
};

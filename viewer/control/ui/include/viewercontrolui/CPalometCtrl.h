// The viewer control: its object (properties, ready state, data path of the SRC document) and,
// once activated inside the host's window, its window with the child frame (toolbar and view).
#pragma once

#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CMainFrame;
class CPalometCtrl;
class CWebTransfer;

// The SRC transfer. A local document (a path or a file: address) arrives whole: the file itself
// is the cache file.
class CTiffDataPath {
public:
    void ResetData();

    std::string m_strSrc;              // as the host put it
    std::filesystem::path m_cacheFile; // kept whole, however long
    bool m_bCacheNameKnown = false;
    bool m_bLoadedWhole = false;
    bool m_bComplete = false;
    bool m_bFinished = true;
    bool m_bAborted = false;
    bool m_bUsptoPage = false;
};

// The control's window: covers its host area with the frame and drives command enabling.
class CActiveXDocControl : public wxPanel {
public:
    static constexpr int kTimerId = 867;
    static constexpr int kTimerPeriodMs = 300;

    CActiveXDocControl(wxWindow* parent, CPalometCtrl& control);
    ~CActiveXDocControl() override;
    CMainFrame* GetFrame() const { return m_pFrame; }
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

    // "SRC": starts the transfer of the document (it completes from the event loop).
    void SetSrc(const std::string& src);
    const std::string& GetSrc() const { return m_dataPath.m_strSrc; }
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

    CTiffDataPath m_dataPath;
    bool m_bClosing = false;
    int m_nImageIndex = 0, m_nImageCount = 1;
    int m_nBrowserWidth = 570, m_nBrowserHeight = 840;

    // Runs the pending transfer now (normally from the event loop after SetSrc).
    void CompleteTransfer();

    // A SRC given as a web address comes over the network data path.
    CWebTransfer* GetWebTransfer() const { return m_web.get(); }
    void OnWebReadyState(int state);
    void OnWebDocument(const std::filesystem::path& file);

private:
    friend class CActiveXDocControl;
    void SetReadyState(int state);
    void OnDestroy();
    void LoadWhole();

    int m_nReadyState = 3;
    wxWeakRef<CActiveXDocControl> m_window;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_bTransferPending = false;
    std::unique_ptr<CWebTransfer> m_web;
};

// The desktop viewer's main window: the toolbar with its read-only status field, the image
// window, a four-pane status bar, the File menu with the recent files and the Preferences popup.
#pragma once

#include <wx/docview.h>

#include <functional>
#include <memory>
#include <vector>

class CEditToolBar;
class CImagingTools;
class CVEKApp;
class ImageWindow;
class wxTimer;

class CMainFrame : public wxDocParentFrame {
public:
    CMainFrame(wxDocManager* manager, CVEKApp& app);
    ~CMainFrame() override;

    ImageWindow* GetImageWindow() const { return m_image; }
    CEditToolBar* GetEditToolBar() const { return m_wndToolBar; }
    void SetStatusField(const wxString& text);
    wxString GetStatusField() const;
    // The recent-file entries of the File menu from the list.
    void UpdateRecentFiles(const std::vector<std::string>& files);
    // The Preferences popup as the Pref button shows it.
    wxMenu* CreatePrefMenu() const;
    // The Imaging menu and the image tools (Process button, Zoom, Pan, Copy ...).
    CImagingTools& Imaging() const { return *m_imaging; }

    // The three lock keys' states; the desktop's keyboard state unless a test puts its own.
    struct LockKeys {
        bool caps = false, num = false, scroll = false;
    };
    std::function<LockKeys()> readLockKeys;
    // Panes 1 to 3 show "CAP", "NUM" and "SCRL" while that lock is on; the frame calls this on a
    // short timer so the panes follow the keys wherever they were pressed.
    void UpdateLockIndicators();

    // Play is running / an image has been shown.
    bool m_bPlaying = false;
    bool m_bImageShown = false;

private:
    void OnPrefMenu(wxCommandEvent& event);
    void OnProcessMenu(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    CVEKApp& m_app;
    CEditToolBar* m_wndToolBar = nullptr;
    ImageWindow* m_image = nullptr;
    std::unique_ptr<CImagingTools> m_imaging;
    wxMenu* m_fileMenu = nullptr;
    std::unique_ptr<wxTimer> m_lockTimer;
    std::vector<wxMenuItem*> m_recentItems;
};

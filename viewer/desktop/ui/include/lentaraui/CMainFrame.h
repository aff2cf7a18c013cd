// The desktop viewer's main window: the toolbar with its read-only status field, the image
// window, a four-pane status bar, the File menu with the recent files and the Preferences popup.
#pragma once

#include "lentaraui/CVEKView.h"
#include "lentaraui/ImagingTools.h"

#include <wx/docview.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class CEditToolBar;
class ImageWindow;
class wxTimer;

// The frame's title; the file's name follows it after " - ".
inline constexpr const char* kFrameTitle =
    "Desktop TIFF Image Viewer and TIFFtoPDF Convertor by Palomet Enterprises, Inc.";

class CMainFrame : public wxDocParentFrame, public CVEKView::Frame {
public:
    // What the frame asks of the program that owns it. The program also serves the image tools
    // the frame holds.
    class Owner : public CImagingTools::Host {
    public:
        // The File menu's commands.
        virtual void OnFileOpen() = 0;
        virtual void OnFileNew() = 0;
        virtual void OnRecentFile(std::size_t index) = 0;
        // Play stops: the frame is closing, its document and view go next.
        virtual void StopPlay() = 0;

    protected:
        ~Owner() = default;
    };

    // `owner` outlives the frame.
    CMainFrame(wxDocManager* manager, Owner& owner);
    ~CMainFrame() override;

    ImageWindow* GetImageWindow() const override { return m_image; }
    CEditToolBar* GetEditToolBar() const { return m_wndToolBar; }
    void SetStatusField(const wxString& text) override;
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
    // What the view shows through.
    wxFrame& FrameWindow() override { return *this; }
    void SetPlaying(bool playing) override { m_bPlaying = playing; }
    void SetImageShown(bool shown) override { m_bImageShown = shown; }
    void ResetTools() override { m_imaging->ResetTools(); }

    void OnPrefMenu(wxCommandEvent& event);
    void OnProcessMenu(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    Owner& m_app;
    CEditToolBar* m_wndToolBar = nullptr;
    ImageWindow* m_image = nullptr;
    std::unique_ptr<CImagingTools> m_imaging;
    wxMenu* m_fileMenu = nullptr;
    std::unique_ptr<wxTimer> m_lockTimer;
    std::vector<wxMenuItem*> m_recentItems;
};

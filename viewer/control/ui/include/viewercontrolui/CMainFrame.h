// The child frame of the control: the toolbar with the status edit on top, the view below.
#pragma once

#include <wx/panel.h>

class CEditToolBar;
class CPalometCtrl;
class CVEKView;

class CMainFrame : public wxPanel {
public:
    CMainFrame(wxWindow* parent, CPalometCtrl& control);

    // Reads the ten flags (unless Customize Toolbar already did) and rebuilds the toolbar.
    void BuildToolbarButtons();
    void SetStatusText(const wxString& text);
    wxString GetStatusText() const;

    CEditToolBar* GetToolBar() const { return m_wndToolBar; }
    CVEKView* GetActiveView() const { return m_pView; }

    // The Preferences and ClipBoard popup menus, shown at `where` (client coordinates; the
    // pointer's place when omitted).
    void OnPrefMenu(wxCommandEvent& event);
    void OnClipboardMenu(wxCommandEvent& event);
    wxMenu* CreatePrefMenu() const;
    wxMenu* CreateClipboardMenu() const;

private:
    CEditToolBar* m_wndToolBar = nullptr;
    CVEKView* m_pView = nullptr;
};

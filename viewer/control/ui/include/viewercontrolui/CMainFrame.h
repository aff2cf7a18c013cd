// The child frame of the control: the toolbar with the status edit on top, the view below.
#pragma once

#include "viewercontrolui/ViewOwner.h"

#include <wx/panel.h>

class CEditToolBar;
class CVEKView;

class CMainFrame : public wxPanel, public ViewFrame {
public:
    // The frame and its view; the view reports to `control`, which owns them.
    CMainFrame(wxWindow* parent, ViewOwner& control);

    // Reads the ten flags (unless Customize Toolbar already did) and rebuilds the toolbar.
    void BuildToolbarButtons() override;
    void SetStatusText(const wxString& text) override;
    wxString GetStatusText() const;
    void ShowStatusNow() override;

    CEditToolBar* GetToolBar() const override { return m_wndToolBar; }
    CVEKView* GetActiveView() const { return m_pView; }

    // The Preferences and ClipBoard popup menus, shown at `where` (client coordinates; the
    // pointer's place when omitted).
    void OnPrefMenu(wxCommandEvent& event);
    void OnClipboardMenu(wxCommandEvent& event);
    wxMenu* CreatePrefMenu() const override;
    wxMenu* CreateClipboardMenu() const override;

private:
    CEditToolBar* m_wndToolBar = nullptr;
    CVEKView* m_pView = nullptr;
};

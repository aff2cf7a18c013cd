// What the control's view needs of the windows and the control around it: its frame (status
// text, toolbar, popup menus) and the control that owns it (the data path, the patent, the
// sizes the control measured). The view knows only these two interfaces.
#pragma once

class CEditToolBar;
class wxMenu;
class wxString;

namespace viewer {
class CTiffDataPath;
class UsptoNavigation;
struct ViewRuns;
} // namespace viewer

// The frame the view sits in.
class ViewFrame {
public:
    virtual ~ViewFrame() = default;
    virtual void SetStatusText(const wxString& text) = 0;
    // Paints the frame now, so that the status text shows before a long step.
    virtual void ShowStatusNow() = 0;
    virtual CEditToolBar* GetToolBar() const = 0;
    // Reads the toolbar flags (unless Customize Toolbar already did) and rebuilds the toolbar.
    virtual void BuildToolbarButtons() = 0;
    // The Preferences and ClipBoard menus; the caller owns them.
    virtual wxMenu* CreatePrefMenu() const = 0;
    virtual wxMenu* CreateClipboardMenu() const = 0;
};

// The control that owns the view.
class ViewOwner {
public:
    virtual ~ViewOwner() = default;
    // The data path every page comes through, the patent's paging over it, and the run counters.
    virtual viewer::CTiffDataPath& DataPath() = 0;
    virtual viewer::UsptoNavigation& Navigation() = 0;
    virtual viewer::ViewRuns& Runs() = 0;
    // The control is going away: a wait that returns finds nothing to continue with.
    virtual bool IsClosing() const = 0;
    // Which image of how many the control shows (a document that is not a multi-page file).
    virtual int ImageIndex() const = 0;
    virtual int ImageCount() const = 0;
    // The browser's client area as the control measured it; 0 or less when not known.
    virtual int BrowserWidth() const = 0;
    virtual int BrowserHeight() const = 0;
    // The control was sized for USPTO pages (FitControlToScreen ran).
    virtual bool Fitted() const = 0;
    virtual void FitControlToScreen() = 0;
};

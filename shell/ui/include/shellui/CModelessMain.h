// A top-level window with a four-pane status bar: pane 0 the title line and the menu prompts,
// pane 1 the messages, pane 2 the search or download clip, pane 3 the office name. The
// panes' services are what the office pages call through MainWindow.
#pragma once

#include <wx/animate.h>
#include <wx/frame.h>
#include <wx/statusbr.h>

// The status bar; it keeps the two clips placed over pane 2 when it is resized.
class CDialogStatusBar : public wxStatusBar {
public:
    explicit CDialogStatusBar(wxWindow* parent);
    // The rectangle of pane 2 shrunk by one pixel on each side.
    wxRect GetAnimationRect() const;
    void AddClip(wxAnimationCtrl* clip) { m_clips[m_clipCount++] = clip; }

private:
    void OnSize(wxSizeEvent& event);
    wxAnimationCtrl* m_clips[2] = {nullptr, nullptr};
    int m_clipCount = 0;
};

class CModelessMain : public wxFrame {
public:
    enum Pane { kTitlePane = 0, kMessagePane = 1, kAnimationPane = 2, kOfficePane = 3 };

    CModelessMain(const wxString& title, long style);

    // Pane 0 and pane 1: replace the text and redraw at once.
    void SetStatusTitle(const wxString& text);
    void SetStatusMessage(const wxString& text);
    // true empties pane 2 and plays the clip over it, repeating; false stops and hides the
    // clip and writes "Idle   " into the pane.
    void PlaySearchAnimation(bool play);
    void PlayDownloadAnimation(bool play);

    CDialogStatusBar* GetBar() const { return m_statusBar; }
    wxAnimationCtrl* GetSearchClip() const { return m_searchAnimation; }
    wxAnimationCtrl* GetDownloadClip() const { return m_downloadAnimation; }

protected:
    // Stops and hides both clips (before the window goes away).
    void StopAnimations();
    // While a menu is open pane 0 shows the highlighted item's prompt; when it closes, "Ready".
    void DoGiveHelp(const wxString& text, bool show) override;

private:
    void PlayAnimation(wxAnimationCtrl* clip, bool play);

    wxAnimationCtrl* m_searchAnimation = nullptr;
    wxAnimationCtrl* m_downloadAnimation = nullptr;
    CDialogStatusBar* m_statusBar = nullptr;
};

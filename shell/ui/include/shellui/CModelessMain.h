// A top-level window with a four-pane status bar: pane 0 the title line and the menu prompts,
// pane 1 the messages, pane 2 the search or download clip, pane 3 the office name. The
// panes' services are what the office pages call through MainWindow.
#pragma once

#include <wx/animate.h>
#include <wx/frame.h>
#include <wx/statusbr.h>

#include <array>

class wxStaticText;

// The status bar; it keeps the two clips placed over pane 2 when it is resized. Pane 0 is kept
// wide enough for the page's title line; pane 1 gives way first when the bar is narrow.
// Each pane's text is shown by a native label placed over the pane, which screen readers read
// (the bar itself only draws, and drawn text reaches no reader); the bar draws the panes' frames.
class CDialogStatusBar : public wxStatusBar {
public:
    explicit CDialogStatusBar(wxWindow* parent);
    // Widens pane 0 when `title` needs more room than any title before it.
    void FitTitle(const wxString& title);
    // The rectangle of pane 2 shrunk by one pixel on each side.
    wxRect GetAnimationRect() const;
    void AddClip(wxAnimationCtrl* clip) { m_clips[m_clipCount++] = clip; }

protected:
    // The pane's label takes the new text.
    void DoUpdateStatusText(int number) override;
    // Draws no text (the labels show it); notes whether the text is cut, for the pane's tip.
    void DrawFieldText(wxDC& dc, const wxRect& rect, int i, int textHeight) override;

private:
    static constexpr int kPanePadding = 16; // the pane's border and margins around its text
    static constexpr int kPaneCount = 4;

    int TextWidth(const wxString& text);
    void LayOutPanes();
    void PlaceLabels();
    void OnSize(wxSizeEvent& event);

    std::array<wxStaticText*, kPaneCount> m_labels{};

    int m_titleNeed = 0;
    int m_messageNeed = 0;
    int m_animationNeed = 0;
    int m_officeNeed = 0;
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

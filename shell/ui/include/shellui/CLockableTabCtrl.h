// A row of tabs that can be locked: a locked tab is drawn embossed grey and cannot be brought
// to the front by a click, an arrow key or a program call. The rules live in
// shellui::LockableTabs; this window draws them and feeds them mouse and keyboard input.
#pragma once

#include "model/LockableTabs.h"

#include <wx/control.h>

#include <functional>
#include <vector>

class CLockableTabCtrl : public wxControl {
public:
    CLockableTabCtrl(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Appends a tab with `caption`; the first tab becomes the selection.
    void AddTab(const wxString& caption);
    int GetTabCount() const { return m_tabs.Count(); }
    int GetSelection() const { return m_tabs.Selection(); }

    bool IsTabEnabled(int i, int* position = nullptr) const { return m_tabs.IsTabEnabled(i, position); }
    // Locks or unlocks tab i and redraws it; see shellui::LockableTabs::EnableTab.
    bool EnableTab(int i, bool enable);
    int NextEnabledTab(int start, bool forward) const { return m_tabs.NextEnabledTab(start, forward); }
    // Brings tab i to the front when the page in front accepts to be left; locked tabs are
    // passed over or refused.
    void SetActiveTab(int i);
    // The program's own selection change, as shellui::LockableTabs::SetCurSel (no page is
    // asked, no notification). Returns the previous selection, -1 when refused.
    int SetCurSel(int i);

    // Whether the page in front may be left; called before every change of selection.
    void SetLeaveQuery(std::function<bool()> query) { m_tabs.SetLeaveQuery(std::move(query)); }
    // Called after the selection changed through a click, a key or SetActiveTab.
    void SetSelectionChanged(std::function<void(int)> notify);

    // The colour of the tab in front, which opens into its page (the page's background).
    void SetFrontColour(const wxColour& colour);

    // The tab under a point in client coordinates, -1 for none.
    int HitTest(const wxPoint& point) const;
    wxRect GetTabRect(int i) const;
    // Draws the whole strip; used by the paint handler and by tests.
    void DrawTabs(wxDC& dc) const;

protected:
    wxSize DoGetBestSize() const override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void DrawItem(wxDC& dc, int i) const;
    void Relayout();

    shellui::LockableTabs m_tabs;
    std::vector<wxString> m_captions;
    std::vector<wxRect> m_rects;
    std::function<void(int)> m_selectionChanged;
    wxColour m_frontColour;
};

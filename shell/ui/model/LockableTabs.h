// The selection and locking rules of a row of tabs, free of any window code.
//
// A locked tab cannot be brought to the front by a click, an arrow key or a program call.
// The tab strip window forwards its input here and draws what this class says; the owner
// supplies two callbacks: whether the page in front accepts to be left (its data are valid),
// and a notification that the selection changed so the matching page can be shown.
#pragma once

#include <functional>
#include <vector>

namespace shellui {

class LockableTabs {
public:
    // Returns true when the page in front may be left. Unset means it always may.
    using LeaveQuery = std::function<bool()>;
    // Called with the new selection after it changed through SetActiveTab, a key or a click.
    using SelectionChanged = std::function<void(int)>;

    enum class Key { Left, Right, Up, Down };

    explicit LockableTabs(int count = 0);

    void SetLeaveQuery(LeaveQuery query) { m_leaveQuery = std::move(query); }
    void SetSelectionChanged(SelectionChanged notify) { m_selectionChanged = std::move(notify); }

    // Adds a tab at the end; the first tab added becomes the selection.
    void AddTab();
    int Count() const { return m_count; }
    // The selected tab, -1 when there is no tab.
    int Selection() const { return m_selection; }

    // False for an index outside 0 .. Count()-1 and for a locked tab; `position` (when given)
    // receives a locked tab's place in the locked list.
    bool IsTabEnabled(int i, int* position = nullptr) const;

    // Locks or unlocks tab i. False when i is out of range, or when locking the selected tab
    // finds no other enabled tab to move to (nothing is locked then). True otherwise, also
    // when the tab already was in the requested state.
    bool EnableTab(int i, bool enable);

    // The first enabled tab from `start` in the given direction, wrapping round once; -1 when
    // there is none.
    int NextEnabledTab(int start, bool forward) const;

    // Brings tab i to the front when it is in range and the page in front may be left; a
    // locked tab is passed over as SetCurSel says. Notifies the selection in every case in
    // which the page was left.
    void SetActiveTab(int i);

    // The low-level selection change a program makes. An enabled tab is selected. For a
    // locked tab, a step of one from the current tab or a wrap-round between the ends moves on
    // to the next enabled tab in that direction; any other jump to a locked tab is refused
    // (-1) and the selection stays. Returns the previous selection, or -1 when refused.
    int SetCurSel(int i);

    // Arrow keys: right and down step forward (the last tab wraps to tab 0), left and up step
    // back (tab 0, or no selection, wraps to the last tab).
    void OnKey(Key key);

    // A click on tab `hit` (-1 when the click hit no tab). Returns true when the selection
    // changed to `hit`; a locked tab, no tab, or a page that refuses to be left refuse it.
    bool OnClick(int hit);

    const std::vector<int>& LockedTabs() const { return m_locked; }

private:
    bool PageAcceptsLeave() const { return !m_leaveQuery || m_leaveQuery(); }
    void Notify() const {
        if (m_selectionChanged)
            m_selectionChanged(m_selection);
    }

    int m_count = 0;
    int m_selection = -1;
    std::vector<int> m_locked; // unordered, each index once
    LeaveQuery m_leaveQuery;
    SelectionChanged m_selectionChanged;
};

} // namespace shellui

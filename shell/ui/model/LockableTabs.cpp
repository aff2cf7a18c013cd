/*
 * Keeps the selected index and the locked indices of a row of tabs and decides where a request to
 * move may land. Keys, and the move forced by locking the tab in front, go through SetActiveTab,
 * which asks the leave callback, lets SetCurSel pick the tab and then notifies. A click makes its
 * own tests and sets the selection directly. SetCurSel by itself neither asks nor notifies.
 */
#include "LockableTabs.h"

#include <algorithm>
#include <cstdlib>

namespace shellui {

LockableTabs::LockableTabs(int count) {
    for (int i = 0; i < count; ++i)
        AddTab();
}

void LockableTabs::AddTab() {
    ++m_count;
    if (m_selection < 0)
        m_selection = 0;
}

bool LockableTabs::IsTabEnabled(int i, int* position) const {
    if (i < 0 || i >= m_count)
        return false;
    auto found = std::find(m_locked.begin(), m_locked.end(), i);
    if (found == m_locked.end())
        return true;
    if (position)
        *position = static_cast<int>(found - m_locked.begin());
    return false;
}

bool LockableTabs::EnableTab(int i, bool enable) {
    if (i < 0 || i >= m_count)
        return false;
    int position = -1;
    const bool enabled = IsTabEnabled(i, &position);
    if (enabled == enable)
        return true;
    if (enable) {
        m_locked.erase(m_locked.begin() + position);
        return true;
    }
    if (i == m_selection) {
        // The search starts behind i and can wrap round to i, which is still enabled here; getting
        // i back means no other tab is free.
        const int next = NextEnabledTab(i == m_count - 1 ? 0 : i + 1, true);
        if (next < 0 || next == i)
            return false;
        SetActiveTab(next);
        // The tab is locked even when its page refused to be left: the caller asked for it.
    }
    m_locked.push_back(i);
    return true;
}

int LockableTabs::NextEnabledTab(int start, bool forward) const {
    if (forward) {
        for (int i = std::max(start, 0); i < m_count; ++i)
            if (IsTabEnabled(i))
                return i;
        if (start >= 1)
            for (int i = 0; i < start && i < m_count; ++i)
                if (IsTabEnabled(i))
                    return i;
        return -1;
    }
    for (int i = std::min(start, m_count - 1); i >= 0; --i)
        if (IsTabEnabled(i))
            return i;
    for (int i = m_count - 1; i > start; --i)
        if (IsTabEnabled(i))
            return i;
    return -1;
}

void LockableTabs::SetActiveTab(int i) {
    if (i < 0 || i >= m_count || !PageAcceptsLeave())
        return;
    SetCurSel(i);
    Notify();
}

int LockableTabs::SetCurSel(int i) {
    if (i < 0 || i >= m_count)
        return -1;
    const int cur = m_selection;
    if (IsTabEnabled(i)) {
        m_selection = i;
        return cur;
    }
    const int distance = std::abs(i - cur);
    if (distance == 1 || distance == i || distance == cur) {
        // With four tabs, going from 3 to a locked 0 gives step -3, so the search runs forward and
        // tries 1 next; from 0 to a locked 3, step 3 searches backward and tries 2.
        const int step = i - cur;
        const int next = NextEnabledTab(i, step == 1 || step < -1);
        if (next >= 0)
            return SetCurSel(next);
    }
    return -1;
}

void LockableTabs::OnKey(Key key) {
    if (m_count <= 0)
        return;
    const int cur = m_selection;
    if (key == Key::Right || key == Key::Down)
        SetActiveTab(cur >= m_count - 1 ? 0 : cur + 1);
    else
        SetActiveTab(cur <= 0 ? m_count - 1 : cur - 1);
}

bool LockableTabs::OnClick(int hit) {
    // The page is asked last, so a click on the tab in front, on a locked tab or beside the tabs
    // never runs its check.
    if (hit == m_selection || !IsTabEnabled(hit) || !PageAcceptsLeave())
        return false;
    m_selection = hit;
    Notify();
    return true;
}

} // namespace shellui

// The wx half every office panel shares: a panel that shows its page core's view.
//
// An office panel derives from it, creates its controls with the page's control ids, registers
// each with Add (lists are ReportList), builds its page core on *this and forwards every event
// to the core's handler unless Quiet(): while the core changes a control, the control's own
// change events are not forwarded back.
#pragma once

#include "offices/PageView.h"
#include "officesui/ReportList.h"

#include <wx/panel.h>

#include <map>
#include <string>
#include <vector>

namespace offices {

class WxPageView : public wxPanel, public PageView {
public:
    explicit WxPageView(wxWindow* parent);
    ~WxPageView() override;

    using wxPanel::Enable;
    using wxPanel::IsEnabled;
    using wxPanel::IsShown;
    using wxPanel::Refresh;
    using wxPanel::Show;

    // Registers `window` under its id and returns it.
    template <class T> T* Add(T* window) {
        m_controls[window->GetId()] = window;
        return window;
    }
    // The control with the page's id, or nullptr.
    wxWindow* Control(int id) const;
    ReportList* List(int id) const;
    bool Quiet() const { return m_quiet > 0; }
    // The width the main window's status bar needs so that its title pane shows the widest of
    // `titles` whole beside the other panes, in this panel's font.
    int StatusBarRoom(const std::vector<std::string>& titles) const;

    // PageView
    void SetText(int id, std::string_view text) override;
    std::string GetText(int id) const override;
    void Enable(int id, bool enable) override;
    bool IsEnabled(int id) const override;
    void Show(int id, bool show) override;
    bool IsShown(int id) const override;
    void SetCheck(int id, int checked) override;
    int GetCheck(int id) const override;
    void SetReadOnly(int id, bool readOnly) override;
    void ClearList(int list) override;
    int RowCount(int list) const override;
    void SetCell(int list, int row, int column, std::string_view text) override;
    std::string GetCell(int list, int row, int column) const override;
    std::vector<int> SelectedRows(int list) const override;
    void SelectRow(int list, int row, bool select) override;
    void ClearSelection(int list) override;
    int FocusedRow(int list) const override;
    void EnsureVisible(int list, int row) override;
    void Refresh(int id) override;

protected:
    // Counts nested changes made by the core; events raised meanwhile are not forwarded.
    class QuietScope {
    public:
        explicit QuietScope(WxPageView& view) : m_view(view) { ++m_view.m_quiet; }
        ~QuietScope() { --m_view.m_quiet; }
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;

    private:
        WxPageView& m_view;
    };

private:
    // Runs `change` on the list `id`, when there is one, without forwarding its events.
    template <class Change> void ChangeListQuietly(int id, Change change) {
        if (ReportList* list = List(id)) {
            QuietScope quiet(*this);
            change(*list);
        }
    }

    std::map<int, wxWindow*> m_controls;
    int m_quiet = 0;
};

} // namespace offices

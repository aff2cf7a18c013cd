// The widgets of an office page as its core sees them.
//
// A page core never touches a window: it sets texts, enabling, visibility and check states
// by control id and fills list rows through this interface. The wx panel implements it over
// real controls; MemoryPageView keeps the same state in maps so tests can read it back.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace offices {

class PageView {
public:
    virtual ~PageView() = default;

    virtual void SetText(int id, std::string_view text) = 0;
    // Empty for an unknown control.
    virtual std::string GetText(int id) const = 0;
    virtual void Enable(int id, bool enable) = 0;
    virtual bool IsEnabled(int id) const = 0;
    virtual void Show(int id, bool show) = 0;
    virtual bool IsShown(int id) const = 0;
    virtual void SetCheck(int id, int checked) = 0;
    virtual int GetCheck(int id) const = 0;
    virtual void SetReadOnly(int id, bool readOnly) = 0;

    // Lists: rows are numbered from 0; setting a cell past the end appends empty rows up to it.
    virtual void ClearList(int list) = 0;
    virtual int RowCount(int list) const = 0;
    virtual void SetCell(int list, int row, int column, std::string_view text) = 0;
    // Empty for a row or column that does not exist.
    virtual std::string GetCell(int list, int row, int column) const = 0;
    virtual std::vector<int> SelectedRows(int list) const = 0;
    virtual void SelectRow(int list, int row, bool select) = 0;
    virtual void ClearSelection(int list) = 0;
    // -1 when no row has the focus.
    virtual int FocusedRow(int list) const = 0;
    virtual void EnsureVisible(int list, int row) = 0;
    // Repaints at once (the list shows progress during a nested wait).
    virtual void Refresh(int id) = 0;
};

// Keeps every state in memory; unknown controls read as enabled, shown, unchecked and empty.
class MemoryPageView : public PageView {
public:
    void SetText(int id, std::string_view text) override { texts[id] = std::string(text); }
    std::string GetText(int id) const override;
    void Enable(int id, bool enable) override { disabled[id] = !enable; }
    bool IsEnabled(int id) const override;
    void Show(int id, bool show) override { hidden[id] = !show; }
    bool IsShown(int id) const override;
    void SetCheck(int id, int checked) override { checks[id] = checked; }
    int GetCheck(int id) const override;
    void SetReadOnly(int id, bool readOnly) override { readOnlyState[id] = readOnly; }

    void ClearList(int list) override;
    int RowCount(int list) const override;
    void SetCell(int list, int row, int column, std::string_view text) override;
    std::string GetCell(int list, int row, int column) const override;
    std::vector<int> SelectedRows(int list) const override;
    void SelectRow(int list, int row, bool select) override;
    void ClearSelection(int list) override;
    int FocusedRow(int list) const override;
    void EnsureVisible(int, int) override {}
    void Refresh(int) override {}

    std::map<int, std::string> texts;
    std::map<int, bool> disabled;
    std::map<int, bool> hidden;
    std::map<int, int> checks;
    std::map<int, bool> readOnlyState;
    std::map<int, std::vector<std::vector<std::string>>> lists;
    std::map<int, std::set<int>> selected;
    std::map<int, int> focused;
    // Every text a cell ever held, in order: lets tests see progress texts that were overwritten.
    std::vector<std::pair<int, std::string>> cellHistory;
};

} // namespace offices

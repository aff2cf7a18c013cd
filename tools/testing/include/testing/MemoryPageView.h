// An office page's widgets kept in memory, for page tests without a window.
#pragma once

#include "offices/PageView.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace offices {

// Keeps every state in memory; unknown controls read as enabled, shown, unchecked and empty.
class MemoryPageView : public PageView {
public:
    void SetText(int id, std::string_view text) override { texts[id] = std::string(text); }
    std::string GetText(int id) const override;
    void Enable(int id, bool enable) override {
        disabled[id] = !enable;
        enableHistory.emplace_back(id, enable);
    }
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
    // Every enabling and disabling, in order: lets tests see the order a handler worked in.
    std::vector<std::pair<int, bool>> enableHistory;
};

} // namespace offices

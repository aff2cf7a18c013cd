/*
 * Holds the state of a page's controls in maps keyed by control id, so page logic can run without
 * a window. Lookups of an unknown id return a default and add no entry, while the functions that
 * change a list create its entry on first use. Rows, selection and focus live in separate maps,
 * and focus is -1 when no row has it.
 */
#include "testing/MemoryPageView.h"

namespace offices {

std::string MemoryPageView::GetText(int id) const {
    auto it = texts.find(id);
    return it == texts.end() ? std::string() : it->second;
}

// The map stores the disabled state, so an id that was never touched counts as enabled.
bool MemoryPageView::IsEnabled(int id) const {
    auto it = disabled.find(id);
    return it == disabled.end() || !it->second;
}

bool MemoryPageView::IsShown(int id) const {
    auto it = hidden.find(id);
    return it == hidden.end() || !it->second;
}

int MemoryPageView::GetCheck(int id) const {
    auto it = checks.find(id);
    return it == checks.end() ? 0 : it->second;
}

// Selection and focus go too, as they hold row indexes that would point at removed rows;
// cellHistory stays.
void MemoryPageView::ClearList(int list) {
    lists[list].clear();
    selected[list].clear();
    focused[list] = -1;
}

int MemoryPageView::RowCount(int list) const {
    auto it = lists.find(list);
    return it == lists.end() ? 0 : static_cast<int>(it->second.size());
}

// Grows the list to fit: writing row 2, column 1 of an empty list leaves rows 0 and 1 without
// cells and gives row 2 an empty cell 0.
void MemoryPageView::SetCell(int list, int row, int column, std::string_view text) {
    if (row < 0 || column < 0)
        return;
    auto& rows = lists[list];
    if (rows.size() <= static_cast<size_t>(row))
        rows.resize(static_cast<size_t>(row) + 1);
    auto& cells = rows[static_cast<size_t>(row)];
    if (cells.size() <= static_cast<size_t>(column))
        cells.resize(static_cast<size_t>(column) + 1);
    cells[static_cast<size_t>(column)] = std::string(text);
    cellHistory.emplace_back(row, std::string(text));
}

// Rows can differ in length, so the column is checked against its own row.
std::string MemoryPageView::GetCell(int list, int row, int column) const {
    auto it = lists.find(list);
    if (it == lists.end() || row < 0 || column < 0 || static_cast<size_t>(row) >= it->second.size())
        return {};
    const auto& cells = it->second[static_cast<size_t>(row)];
    return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)] : std::string();
}

std::vector<int> MemoryPageView::SelectedRows(int list) const {
    auto it = selected.find(list);
    if (it == selected.end())
        return {};
    return {it->second.begin(), it->second.end()};
}

// The row must already exist, so cells are filled before rows are selected.
void MemoryPageView::SelectRow(int list, int row, bool select) {
    if (row < 0 || row >= RowCount(list))
        return;
    if (select) {
        selected[list].insert(row);
        focused[list] = row;
    } else {
        // Deselecting leaves the focus where it was.
        selected[list].erase(row);
    }
}

void MemoryPageView::ClearSelection(int list) {
    selected[list].clear();
    focused[list] = -1;
}

int MemoryPageView::FocusedRow(int list) const {
    auto it = focused.find(list);
    return it == focused.end() ? -1 : it->second;
}

} // namespace offices

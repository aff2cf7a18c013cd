// The widgets of an office page as its core sees them.
//
// A page core never touches a window: it sets texts, enabling, visibility and check states
// by control id and fills list rows through this interface. The wx panel implements it over
// real controls; tests use a memory view (tools/testing) that keeps the same state in maps.
#pragma once

#include <string>
#include <string_view>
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

} // namespace offices

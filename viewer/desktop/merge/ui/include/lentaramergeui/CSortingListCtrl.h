// The merge dialog's file list: a native list with a check box and one text per row, sorted by
// clicking its header (the header shows the sort column and direction) and rearranged by moving
// single rows.
//
// Every row keeps its texts as the bytes it was given (its item data), so a path that is not
// valid UTF-8 comes back unchanged; the shown text is only for the eye. The view never reorders
// rows on its own: the header's sort indicator is drawn, but the order is always the list's own,
// which SortColumn and the moves change.
#pragma once

#include <wx/dataview.h>

#include <functional>
#include <string>
#include <vector>

class CSortingListCtrl : public wxDataViewListCtrl {
public:
    // One check-box column, then one text column per title.
    CSortingListCtrl(wxWindow* parent, wxWindowID id, const std::vector<wxString>& titles,
                     const wxSize& size = wxDefaultSize);

    int GetItemCount() const { return static_cast<int>(m_rows.size()); }
    // Inserts a row at `index` (clamped to the list), unchecked and not selected.
    void InsertItemTexts(int index, const std::vector<std::string>& texts);
    // Deletes every row for which `test(row)` is true; returns how many went.
    int DeleteItemsIf(const std::function<bool(int row)>& test);
    void DeleteAll();
    // Sorts by text column `column` (0 is the first text) in the natural order of the merge rules
    // and shows the indicator on its header.
    void SortColumn(int column, bool ascending);
    // -1 when no column is sorted.
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_ascending; }

    // Moves row `row` one step up or down, or to the top or bottom, swapping it with each
    // neighbour on the way (texts, check and selection move with it). False when it cannot move.
    bool MoveUp(int row);
    bool MoveDown(int row);
    bool MoveToTop(int row);
    bool MoveToBottom(int row);

    const std::vector<std::string>& ItemTexts(int row) const { return m_rows.at(row).texts; }
    // Column `column`'s text of every row, top first.
    std::vector<std::string> ColumnTexts(int column = 0) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    bool AnyChecked() const;
    std::vector<int> SelectedRows() const;
    void SelectOnly(int row);

private:
    struct Row {
        std::vector<std::string> texts;
        bool checked = false;
        bool selected = false;
    };
    // Reads the check boxes and the selection from the window into m_rows.
    void Capture();
    // Shows m_rows as they are.
    void ShowRows();
    bool Swap(int row, int step, int times);
    void OnColumnSorted(wxDataViewEvent& event);

    std::vector<Row> m_rows;
    std::vector<wxDataViewColumn*> m_textColumns;
    int m_sortColumn = -1;
    bool m_ascending = true;
};

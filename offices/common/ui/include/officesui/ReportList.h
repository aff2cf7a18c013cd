// The result and download lists of an office page: a native report list (rows and cells that
// screen readers see) with the office lists' look: white text on dark grey, grid lines, one
// selected row at a time, selected across the whole row.
#pragma once

#include <wx/dataview.h>

#include <string>
#include <vector>

namespace offices {

class ReportList : public wxDataViewListCtrl {
public:
    struct Column {
        const char* label;
        // Texts the column must show whole at the current font (the widest decides the width);
        // the last column takes whatever width is left.
        std::vector<std::string> samples;
    };

    // `multiple`: several rows may be selected at once (the USPTO result list).
    ReportList(wxWindow* parent, wxWindowID id, const std::vector<Column>& columns, bool multiple = false);

    // Sets each column but the last to the width of its widest sample (or its label) in the
    // list's font, plus the cell margins; the last column fills the rest.
    void FitColumns();
    // The width of `text` in the list's font, in pixels.
    int TextWidth(const std::string& text) const;
    // The client width the fixed columns need together, with room for a last column that shows
    // at least its label.
    int MinimumWidth() const;

    int RowCount() const { return GetItemCount(); }
    // Appends empty rows up to `row`, then sets the cell. Out-of-range columns are ignored.
    void SetCell(int row, int column, const std::string& text);
    std::string GetCell(int row, int column) const;

private:
    std::vector<Column> m_columns;
};

} // namespace offices

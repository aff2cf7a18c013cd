/*
 * Shows rows of text in a native list and keeps its column widths matched to the font and the
 * window. Every size event refits the columns: all but the last get a width measured from sample
 * texts, and the last takes what remains. Cells are addressed by row and column number, writing
 * past the end adds rows, and both reading and writing check their ranges first.
 */
#include "officesui/ReportList.h"

#include "desktopwx/WxText.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

using desktopwx::FromWx;
using desktopwx::ToWx;

namespace offices {

namespace {

const wxColour kListBack(79, 79, 79);
// Cell padding and the grid line on both sides of a text column, as the native list draws it.
constexpr int kCellMargin = 18;

} // namespace

ReportList::ReportList(wxWindow* parent, wxWindowID id, const std::vector<Column>& columns, bool multiple)
    : wxDataViewListCtrl(parent, id, wxDefaultPosition, wxDefaultSize,
                         (multiple ? wxDV_MULTIPLE : wxDV_SINGLE) | wxDV_HORIZ_RULES | wxDV_VERT_RULES |
                             wxDV_ROW_LINES),
      m_columns(columns) {
    // Columns are appended in the order of m_columns, so one index serves both the description and
    // the native column.
    for (const Column& c : m_columns)
        AppendTextColumn(c.label, wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_DEFAULT, wxALIGN_LEFT,
                         wxDATAVIEW_COL_RESIZABLE);
    SetBackgroundColour(kListBack);
    SetForegroundColour(*wxWHITE);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skip lets the control's own size handling run as well.
        event.Skip();
        FitColumns();
    });
}

int ReportList::TextWidth(const std::string& text) const {
    // wxClientDC takes a non-const window; the cast serves only to measure text.
    wxClientDC dc(const_cast<ReportList*>(this));
    dc.SetFont(GetFont());
    return dc.GetTextExtent(ToWx(text)).GetWidth();
}

int ReportList::MinimumWidth() const {
    int width = 0;
    for (size_t c = 0; c < m_columns.size(); ++c) {
        int widest = TextWidth(m_columns[c].label);
        // The last column counts only its label. With a label 40 wide and samples of 60 and 90, a
        // first column needs 90 + 18 = 108; a last label of 50 adds 68, giving 176.
        if (c + 1 < m_columns.size()) {
            for (const std::string& sample : m_columns[c].samples)
                widest = std::max(widest, TextWidth(sample));
        }
        width += widest + kCellMargin;
    }
    return width;
}

void ReportList::FitColumns() {
    const int count = static_cast<int>(std::min<size_t>(GetColumnCount(), m_columns.size()));
    // Leaves before `count - 1` could become the index -1.
    if (count == 0)
        return;
    int used = 0;
    for (int c = 0; c + 1 < count; ++c) {
        int widest = TextWidth(m_columns[static_cast<size_t>(c)].label);
        for (const std::string& sample : m_columns[static_cast<size_t>(c)].samples)
            widest = std::max(widest, TextWidth(sample));
        const int width = widest + kCellMargin;
        GetColumn(static_cast<unsigned>(c))->SetWidth(width);
        used += width;
    }
    // Room for a vertical scroll bar is set aside even while none shows. With a client width of
    // 500, 300 used and a bar of 17, the last column gets 183, but never less than its label and
    // margin.
    const int rest = GetClientSize().GetWidth() - used - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    const int last = std::max(rest, TextWidth(m_columns[static_cast<size_t>(count - 1)].label) + kCellMargin);
    GetColumn(static_cast<unsigned>(count - 1))->SetWidth(last);
}

void ReportList::SetCell(int row, int column, const std::string& text) {
    const int columns = static_cast<int>(GetColumnCount());
    if (row < 0 || column < 0 || column >= columns)
        return;
    // Writing to row 4 of a list with two rows appends three, making five.
    while (GetItemCount() <= row) {
        wxVector<wxVariant> values(static_cast<size_t>(columns), wxVariant(wxString()));
        AppendItem(values);
    }
    const wxString value = ToWx(text);
    // An unchanged text causes neither a repaint nor a change notice.
    if (GetTextValue(static_cast<unsigned>(row), static_cast<unsigned>(column)) == value)
        return;
    SetTextValue(value, static_cast<unsigned>(row), static_cast<unsigned>(column));
    // A changed value only repaints the cell; the row's change notice is what makes the native
    // list refresh the texts it gave screen readers, which otherwise keep the first one read.
    GetStore()->ItemChanged(RowToItem(row));
}

std::string ReportList::GetCell(int row, int column) const {
    // A cell out of range reads as empty text, just like an empty cell.
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= static_cast<int>(GetColumnCount()))
        return {};
    return FromWx(GetTextValue(static_cast<unsigned>(row), static_cast<unsigned>(column)));
}

} // namespace offices

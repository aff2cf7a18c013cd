/*
 * Shows a checkable, multi-select table whose rows can be inserted, deleted, sorted and moved
 * while ticks and selection stay with their rows. The texts live in m_rows, but the control holds
 * the user's latest ticks and selection. A change that keeps rows therefore has a fixed order:
 * Capture copies that state into m_rows, m_rows is rearranged, and ShowRows refills the control
 * from it. Header clicks reach the same path through OnColumnSorted and SortColumn.
 */
#include "lentaramergeui/CSortingListCtrl.h"

#include "desktopwx/WxText.h"
#include "lentaramerge/MergeRules.h"

#include <algorithm>

namespace {

// The rows' own order, whatever the sort column and direction: the view draws the header's
// indicator without reordering anything behind the list's back.
class ListOrderStore : public wxDataViewListStore {
public:
    // Ignoring the direction keeps the view from turning round rows that SortColumn has already
    // put in descending order.
    int Compare(const wxDataViewItem& a, const wxDataViewItem& b, unsigned, bool) const override {
        const unsigned ra = GetRow(a), rb = GetRow(b);
        return ra < rb ? -1 : ra > rb ? 1 : 0;
    }
};

} // namespace

CSortingListCtrl::CSortingListCtrl(wxWindow* parent, wxWindowID id, const std::vector<wxString>& titles,
                                   const wxSize& size)
    : wxDataViewListCtrl(parent, id, wxDefaultPosition, size,
                         wxDV_MULTIPLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES | wxDV_ROW_LINES) {
    wxObjectDataPtr<ListOrderStore> store(new ListOrderStore);
    // The store goes in before the columns, because appending a column also registers it with the
    // current store. AssociateModel takes its own reference, so the local pointer may let go
    // afterwards.
    AssociateModel(store.get());
    AppendToggleColumn(wxString(), wxDATAVIEW_CELL_ACTIVATABLE, 32, wxALIGN_CENTER, 0);
    for (const wxString& title : titles)
        m_textColumns.push_back(AppendTextColumn(title, wxDATAVIEW_CELL_INERT, wxCOL_WIDTH_AUTOSIZE,
                                                 wxALIGN_LEFT,
                                                 wxDATAVIEW_COL_SORTABLE | wxDATAVIEW_COL_RESIZABLE));
    Bind(wxEVT_DATAVIEW_COLUMN_SORTED, &CSortingListCtrl::OnColumnSorted, this);
}

// Rows are matched by index, so this must run before m_rows is reordered or resized; afterwards
// ticks and selection would land on the wrong rows.
void CSortingListCtrl::Capture() {
    const int count = std::min(static_cast<int>(m_rows.size()), static_cast<int>(GetStore()->GetItemCount()));
    for (int i = 0; i < count; ++i) {
        m_rows[static_cast<std::size_t>(i)].checked = GetToggleValue(static_cast<unsigned>(i), 0);
        m_rows[static_cast<std::size_t>(i)].selected = IsRowSelected(i);
    }
}

void CSortingListCtrl::ShowRows() {
    Freeze();
    DeleteAllItems();
    wxDataViewItemArray selection;
    int index = 0;
    for (const Row& row : m_rows) {
        wxVector<wxVariant> values;
        values.push_back(wxVariant(row.checked));
        // The store expects one value per column, tick first, so a row with too few texts is
        // padded with empty strings.
        for (std::size_t c = 0; c < m_textColumns.size(); ++c)
            values.push_back(wxVariant(c < row.texts.size() ? desktopwx::ToWx(row.texts[c]) : wxString()));
        AppendItem(values);
        if (row.selected)
            selection.push_back(RowToItem(index));
        ++index;
    }
    SetSelections(selection);
    Thaw();
    // Refilling the list clears the header's indicator: draw it again.
    if (m_sortColumn >= 0)
        m_textColumns[static_cast<std::size_t>(m_sortColumn)]->SetSortOrder(m_ascending);
}

void CSortingListCtrl::InsertItemTexts(int index, const std::vector<std::string>& texts) {
    Capture();
    index = std::clamp(index, 0, GetItemCount());
    m_rows.insert(m_rows.begin() + index, Row{texts, false, false});
    ShowRows();
}

int CSortingListCtrl::DeleteItemsIf(const std::function<bool(int)>& test) {
    Capture();
    std::vector<Row> kept;
    int deleted = 0;
    // The test sees indices of the list as it still stands, so it may call IsChecked(i); nothing
    // is removed until the loop ends.
    for (int i = 0; i < GetItemCount(); ++i) {
        if (test(i))
            ++deleted;
        else
            kept.push_back(m_rows[static_cast<std::size_t>(i)]);
    }
    m_rows = std::move(kept);
    ShowRows();
    return deleted;
}

void CSortingListCtrl::DeleteAll() {
    m_rows.clear();
    ShowRows();
}

void CSortingListCtrl::SortColumn(int column, bool ascending) {
    if (column < 0 || column >= static_cast<int>(m_textColumns.size()))
        return;
    Capture();
    // order[n] is the old index of the row that goes to place n: b10, a, b9 sorted to a, b9, b10
    // gives 1, 2, 0.
    const std::vector<std::size_t> order = lentara::SortedOrder(ColumnTexts(column), ascending);
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (std::size_t i : order)
        sorted.push_back(m_rows[i]);
    m_rows = std::move(sorted);
    // Both are set before ShowRows, which redraws the header's indicator from them.
    m_sortColumn = column;
    m_ascending = ascending;
    ShowRows();
}

void CSortingListCtrl::OnColumnSorted(wxDataViewEvent& event) {
    // The header has already taken its new direction (ascending on a new column, toggled on the
    // sorted one); the rows follow it.
    const wxDataViewColumn* clicked = event.GetDataViewColumn();
    for (std::size_t c = 0; c < m_textColumns.size(); ++c)
        if (m_textColumns[c] == clicked)
            SortColumn(static_cast<int>(c), clicked->IsSortOrderAscending());
    event.Skip();
}

// Gives one entry per row, even where a row is too short for the column, so that positions match
// m_rows as SortColumn needs.
std::vector<std::string> CSortingListCtrl::ColumnTexts(int column) const {
    std::vector<std::string> texts;
    texts.reserve(m_rows.size());
    for (const Row& row : m_rows)
        texts.push_back(static_cast<std::size_t>(column) < row.texts.size()
                            ? row.texts[static_cast<std::size_t>(column)]
                            : std::string());
    return texts;
}

// Reads the control, because m_rows misses ticks the user has made since the last Capture.
bool CSortingListCtrl::IsChecked(int row) const {
    return row >= 0 && row < static_cast<int>(GetStore()->GetItemCount()) &&
           GetToggleValue(static_cast<unsigned>(row), 0);
}

void CSortingListCtrl::SetChecked(int row, bool checked) {
    if (row >= 0 && row < GetItemCount()) {
        m_rows[static_cast<std::size_t>(row)].checked = checked;
        SetToggleValue(checked, static_cast<unsigned>(row), 0);
    }
}

bool CSortingListCtrl::AnyChecked() const {
    for (int i = 0; i < static_cast<int>(GetStore()->GetItemCount()); ++i)
        if (GetToggleValue(static_cast<unsigned>(i), 0))
            return true;
    return false;
}

std::vector<int> CSortingListCtrl::SelectedRows() const {
    std::vector<int> rows;
    for (int i = 0; i < GetItemCount(); ++i)
        if (IsRowSelected(i))
            rows.push_back(i);
    return rows;
}

void CSortingListCtrl::SelectOnly(int row) {
    UnselectAll();
    if (row >= 0 && row < GetItemCount())
        SelectRow(static_cast<unsigned>(row));
}

// Walks the row along by neighbour swaps, so the rows it passes keep their order: from a, b9, b10,
// MoveToTop(2) gives a, b10, b9 and then b10, a, b9. Only the start row is checked, so callers
// must choose times to keep row + step * times inside the list.
bool CSortingListCtrl::Swap(int row, int step, int times) {
    if (row < 0 || row >= GetItemCount() || times <= 0)
        return false;
    Capture();
    for (int i = 0; i < times; ++i, row += step)
        std::swap(m_rows[static_cast<std::size_t>(row)], m_rows[static_cast<std::size_t>(row + step)]);
    ShowRows();
    return true;
}

bool CSortingListCtrl::MoveUp(int row) {
    return Swap(row, -1, row > 0 ? 1 : 0);
}

bool CSortingListCtrl::MoveDown(int row) {
    return Swap(row, 1, row + 1 < GetItemCount() ? 1 : 0);
}

bool CSortingListCtrl::MoveToTop(int row) {
    return Swap(row, -1, row);
}

bool CSortingListCtrl::MoveToBottom(int row) {
    return Swap(row, 1, GetItemCount() - 1 - row);
}

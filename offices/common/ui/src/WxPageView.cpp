/*
 * Carries out the page core's requests on real wx controls, translating ids to windows and UTF-8
 * strings to wx strings. Each call looks its control up in the map filled by Add; an unknown id,
 * or a control of the wrong kind, makes a setter do nothing and a getter return an empty, false,
 * zero or -1 result. Calls that could raise change events hold a QuietScope, so the event handlers
 * in OfficePanel see Quiet() and do not call back into the core.
 */
#include "officesui/WxPageView.h"

#include "desktopwx/WxText.h"
#include "model/MainWindowTexts.h"

#include <algorithm>

#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using desktopwx::FromWx;
using desktopwx::ToWx;

namespace offices {

WxPageView::WxPageView(wxWindow* parent) : wxPanel(parent, wxID_ANY) {}

WxPageView::~WxPageView() = default;

int WxPageView::StatusBarRoom(const std::vector<std::string>& titles) const {
    // Each pane is drawn with a margin on both sides; the size grip takes about a line's height.
    const int margin = FromDIP(12);
    auto width = [this, margin](std::string_view text) {
        return GetTextExtent(ToWx(text)).GetWidth() + margin;
    };
    // Stays 0 when there are no titles. With a margin of 12, titles 100 and 140 wide give 152.
    int title = 0;
    for (const std::string& text : titles)
        title = std::max(title, width(text));
    return title + width(shellui::MessagePaneText()) + width(shellui::kIdleAnimationText) +
           width(shellui::kOfficePaneText) + 2 * GetCharHeight();
}

wxWindow* WxPageView::Control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

ReportList* WxPageView::List(int id) const {
    // Yields nullptr both for an unknown id and for a control that is not a list.
    return dynamic_cast<ReportList*>(Control(id));
}

void WxPageView::SetText(int id, std::string_view text) {
    wxWindow* w = Control(id);
    QuietScope quiet(*this);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w)) {
        // ChangeValue, unlike SetValue, sends no wxEVT_TEXT.
        edit->ChangeValue(ToWx(text));
    } else if (auto* label = dynamic_cast<wxStaticText*>(w)) {
        // A static's label is shown as typed: "&" is not a mnemonic here.
        label->SetLabelText(ToWx(text));
    } else if (w) {
        // Buttons, checks and radios come here, where "&" does mark a mnemonic.
        w->SetLabel(ToWx(text));
    }
}

std::string WxPageView::GetText(int id) const {
    wxWindow* w = Control(id);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(w))
        return FromWx(edit->GetValue());
    // GetLabelText undoes the escaping done by SetLabelText, so a text with "&" reads back as it
    // was set.
    if (auto* label = dynamic_cast<wxStaticText*>(w))
        return FromWx(label->GetLabelText());
    return w ? FromWx(w->GetLabel()) : std::string();
}

void WxPageView::Enable(int id, bool enable) {
    if (wxWindow* w = Control(id))
        w->Enable(enable);
}

bool WxPageView::IsEnabled(int id) const {
    wxWindow* w = Control(id);
    // Asks for the control's own state; IsEnabled would also be false while a parent is disabled.
    return w && w->IsThisEnabled();
}

void WxPageView::Show(int id, bool show) {
    // Sizers give a hidden control no room, so a real change needs a new layout; an unchanged
    // state skips that work.
    if (wxWindow* w = Control(id); w && w->IsShown() != show) {
        w->Show(show);
        Layout();
    }
}

bool WxPageView::IsShown(int id) const {
    wxWindow* w = Control(id);
    return w && w->IsShown();
}

// A zero leaves a radio as it is: a radio is cleared by choosing another of its group. Any other
// value, 2 as well as 1, checks the control.
void WxPageView::SetCheck(int id, int checked) {
    QuietScope quiet(*this);
    wxWindow* w = Control(id);
    if (auto* check = dynamic_cast<wxCheckBox*>(w))
        check->SetValue(checked != 0);
    else if (auto* radio = dynamic_cast<wxRadioButton*>(w); radio && checked)
        radio->SetValue(true);
}

int WxPageView::GetCheck(int id) const {
    wxWindow* w = Control(id);
    if (auto* check = dynamic_cast<wxCheckBox*>(w))
        return check->GetValue() ? 1 : 0;
    if (auto* radio = dynamic_cast<wxRadioButton*>(w))
        return radio->GetValue() ? 1 : 0;
    return 0;
}

void WxPageView::SetReadOnly(int id, bool readOnly) {
    if (auto* edit = dynamic_cast<wxTextCtrl*>(Control(id)))
        edit->SetEditable(!readOnly);
}

void WxPageView::ClearList(int list) {
    // Deleting rows can change the selection, and that event must not reach the page as a click.
    ChangeListQuietly(list, [](ReportList& l) { l.DeleteAllItems(); });
}

int WxPageView::RowCount(int list) const {
    ReportList* l = List(list);
    return l ? l->RowCount() : 0;
}

void WxPageView::SetCell(int list, int row, int column, std::string_view text) {
    ChangeListQuietly(list, [&](ReportList& l) { l.SetCell(row, column, std::string(text)); });
}

std::string WxPageView::GetCell(int list, int row, int column) const {
    ReportList* l = List(list);
    return l ? l->GetCell(row, column) : std::string();
}

std::vector<int> WxPageView::SelectedRows(int list) const {
    std::vector<int> rows;
    if (ReportList* l = List(list)) {
        wxDataViewItemArray items;
        l->GetSelections(items);
        for (const wxDataViewItem& item : items) {
            const int row = l->ItemToRow(item);
            if (row != wxNOT_FOUND)
                rows.push_back(row);
        }
        // The order of GetSelections is not relied on; callers get ascending rows, such as 1, 4
        // for a selection of 4 and 1.
        std::sort(rows.begin(), rows.end());
    }
    return rows;
}

void WxPageView::SelectRow(int list, int row, bool select) {
    ReportList* l = List(list);
    if (!l || row < 0 || row >= l->RowCount())
        return;
    QuietScope quiet(*this);
    if (select) {
        l->SelectRow(static_cast<unsigned>(row));
        // Moves the current item along with the selection, so FocusedRow reports the row just
        // selected. Unselecting leaves the current item alone.
        l->SetCurrentItem(l->RowToItem(row));
    } else {
        l->UnselectRow(static_cast<unsigned>(row));
    }
}

void WxPageView::ClearSelection(int list) {
    ChangeListQuietly(list, [](ReportList& l) { l.UnselectAll(); });
}

int WxPageView::FocusedRow(int list) const {
    ReportList* l = List(list);
    if (!l)
        return -1;
    const wxDataViewItem item = l->GetCurrentItem();
    // The current item can differ from the selected rows; -1 means there is none.
    return item.IsOk() ? l->ItemToRow(item) : -1;
}

void WxPageView::EnsureVisible(int list, int row) {
    ReportList* l = List(list);
    // The range is checked first, so RowToItem is asked only for rows that exist.
    if (l && row >= 0 && row < l->RowCount())
        l->EnsureVisible(l->RowToItem(row));
}

void WxPageView::Refresh(int id) {
    if (wxWindow* w = Control(id)) {
        w->Refresh();
        // Refresh only marks the control for repainting; Update paints it at once, even if the
        // calling handler keeps the event loop waiting.
        w->Update();
    }
}

} // namespace offices

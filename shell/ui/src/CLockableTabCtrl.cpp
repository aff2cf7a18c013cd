/*
 * Shows a row of tabs and turns mouse and keyboard input into requests to m_tabs, which holds the
 * selection and the locks. When a click, a key or SetActiveTab gets through there, the callback
 * set in the constructor repaints the strip and passes the new index to the owner. Captions and
 * rectangles are kept in parallel with the tabs of m_tabs, so one index means the same tab in all
 * three; AddTab is where they grow together. Painting reads this state and changes none of it.
 */
#include "shellui/CLockableTabCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace {
constexpr int kTabPadding = 14; // blanks left and right of a caption
constexpr int kTabHeightExtra = 10;
constexpr int kSelectedRaise = 2; // the selected tab stands this much higher than the others
} // namespace

CLockableTabCtrl::CLockableTabCtrl(wxWindow* parent, wxWindowID id)
    : wxControl(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxWANTS_CHARS) {
    // wxAutoBufferedPaintDC requires this style. It also stops the system from erasing the
    // background, so DrawTabs has to fill the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CLockableTabCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CLockableTabCtrl::OnLeftDown, this);
    Bind(wxEVT_KEY_DOWN, &CLockableTabCtrl::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &CLockableTabCtrl::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &CLockableTabCtrl::OnFocus, this);
    // Repainting comes before the owner's callback, and happens even when no owner callback is
    // set.
    m_tabs.SetSelectionChanged([this](int i) {
        Refresh();
        if (m_selectionChanged)
            m_selectionChanged(i);
    });
}

void CLockableTabCtrl::SetSelectionChanged(std::function<void(int)> notify) {
    m_selectionChanged = std::move(notify);
}

void CLockableTabCtrl::SetFrontColour(const wxColour& colour) {
    m_frontColour = colour;
    Refresh();
}

void CLockableTabCtrl::AddTab(const wxString& caption) {
    m_captions.push_back(caption);
    // The first tab becomes the selection here without a notification, so the owner has to show
    // the first page itself.
    m_tabs.AddTab();
    Relayout();
    // wx caches the best size; without this call a sizer would go on using the width from before
    // the new tab.
    InvalidateBestSize();
    Refresh();
}

bool CLockableTabCtrl::EnableTab(int i, bool enable) {
    const bool done = m_tabs.EnableTab(i, enable);
    // Only this tab's look changes here. If locking it moved the selection, the callback has
    // already asked for a full repaint.
    if (done)
        Refresh(true, i >= 0 && i < static_cast<int>(m_rects.size()) ? &m_rects[i] : nullptr);
    return done;
}

void CLockableTabCtrl::SetActiveTab(int i) {
    m_tabs.SetActiveTab(i);
}

int CLockableTabCtrl::SetCurSel(int i) {
    const int previous = m_tabs.SetCurSel(i);
    // This path runs no callback, so the repaint is requested here and showing the matching page
    // is left to the caller.
    Refresh();
    return previous;
}

int CLockableTabCtrl::HitTest(const wxPoint& point) const {
    for (size_t i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].Contains(point))
            return static_cast<int>(i);
    return -1;
}

wxRect CLockableTabCtrl::GetTabRect(int i) const {
    if (i < 0 || i >= static_cast<int>(m_rects.size()))
        return {};
    return m_rects[i];
}

void CLockableTabCtrl::Relayout() {
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const int height = dc.GetCharHeight() + kTabHeightExtra;
    m_rects.clear();
    // Tabs follow each other without gaps after a 2 pixel margin. A caption 40 pixels wide makes a
    // tab of 40 + 2 * 14 = 68, so the first covers x 2 to 69 and the next starts at 70.
    int x = 2;
    for (const wxString& caption : m_captions) {
        const int width = dc.GetTextExtent(caption).GetWidth() + 2 * kTabPadding;
        m_rects.emplace_back(x, kSelectedRaise, width, height);
        x += width;
    }
}

wxSize CLockableTabCtrl::DoGetBestSize() const {
    // The 2 pixel margin on the left, where Relayout starts, and the same again on the right.
    int width = 4;
    for (const wxRect& r : m_rects)
        width += r.GetWidth();
    const int height = m_rects.empty() ? 24 : m_rects.front().GetHeight() + kSelectedRaise;
    return {width, height};
}

void CLockableTabCtrl::DrawItem(wxDC& dc, int i) const {
    const bool selected = i == m_tabs.Selection();
    const bool enabled = m_tabs.IsTabEnabled(i);
    // A copy, so raising the selected tab affects only the drawing and HitTest keeps using the
    // stored rectangle.
    wxRect r = m_rects[i];
    if (selected)
        r.Inflate(0, kSelectedRaise).Offset(0, -kSelectedRaise / 2);

    // The tab in front takes its page's colour and opens into it; the others sit a shade darker.
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour front =
        m_frontColour.IsOk() ? m_frontColour : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    dc.SetBrush(wxBrush(selected ? front : face.ChangeLightness(90)));
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawRectangle(r.x, r.y, r.width, r.height + (selected ? 1 : 0));
    if (selected) {
        // DrawTabs has already drawn a shadow line along the bottom; this covers it under the
        // selected tab. Starting one pixel in keeps the tab's left border.
        const int bottom = GetClientSize().y - 1;
        dc.SetPen(wxPen(front));
        dc.DrawLine(r.x + 1, bottom, r.GetRight(), bottom);
    }

    // Selected tab text sits 7 pixels in; others 4 in and 2 down, as on the classic tabs.
    const wxPoint origin = selected ? wxPoint(r.x + 7, r.y) : wxPoint(r.x + 4, r.y + 2);
    // The offset is taken off the width and height, so the label is centred in the space that
    // remains and does not start at origin itself.
    wxRect textRect(origin.x, origin.y, r.GetRight() - origin.x, r.height - (origin.y - r.y));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxColour previous = dc.GetTextForeground();
    const int centre = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
    if (enabled) {
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        dc.DrawLabel(m_captions[i], textRect, centre);
    } else {
        // Embossed: a highlight copy one pixel right and down, the grey text over it.
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_3DHIGHLIGHT));
        wxRect shadow = textRect;
        shadow.Offset(1, 1);
        dc.DrawLabel(m_captions[i], shadow, centre);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
        dc.DrawLabel(m_captions[i], textRect, centre);
    }
    // The same DC goes on to draw the next tab, so the text colour is handed back as it was found.
    dc.SetTextForeground(previous);
    if (selected && HasFocus()) {
        // The label is already drawn, and a filled rectangle would cover it.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT), 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(wxRect(r).Deflate(3));
    }
}

void CLockableTabCtrl::DrawTabs(wxDC& dc) const {
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    // Drawn before the tabs, because the selected one must paint over its part of this line.
    dc.DrawLine(0, size.y - 1, size.x, size.y - 1);
    // The selected tab is drawn last so it overlaps its neighbours.
    for (int i = 0; i < static_cast<int>(m_rects.size()); ++i)
        if (i != m_tabs.Selection())
            DrawItem(dc, i);
    if (m_tabs.Selection() >= 0 && m_tabs.Selection() < static_cast<int>(m_rects.size()))
        DrawItem(dc, m_tabs.Selection());
}

void CLockableTabCtrl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DrawTabs(dc);
}

void CLockableTabCtrl::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    // A click beside the tabs gives -1, which OnClick refuses, so it only takes the focus.
    m_tabs.OnClick(HitTest(event.GetPosition()));
}

void CLockableTabCtrl::OnKeyDown(wxKeyEvent& event) {
    using Key = shellui::LockableTabs::Key;
    switch (event.GetKeyCode()) {
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        m_tabs.OnKey(Key::Right);
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        m_tabs.OnKey(Key::Down);
        break;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        m_tabs.OnKey(Key::Left);
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        m_tabs.OnKey(Key::Up);
        break;
    case WXK_TAB:
        // wxWANTS_CHARS brings the Tab key here instead of letting it move the focus, so the
        // control has to pass the focus on itself.
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        break;
    default:
        // Keys not handled here must travel on, or shortcuts and other handlers would not see them
        // while the strip has the focus.
        event.Skip();
        return;
    }
    Refresh();
}

void CLockableTabCtrl::OnFocus(wxFocusEvent& event) {
    // The dotted focus frame depends on HasFocus, so both gaining and losing the focus need a
    // repaint. Skipping the event lets wx do its own focus handling as well.
    Refresh();
    event.Skip();
}

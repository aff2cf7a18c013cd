/*
 * A progress bar that shows itself either through a system gauge or, once a usable bitmap is set,
 * by tiling that bitmap over the filled part of the panel. Range, step and position live in
 * m_state; SetRange and SetPos change it, pass the fraction on to the gauge and ask for a repaint,
 * which draws only while a bitmap is held. Two free functions build bevelled tiles.
 */
#include "viewersharedui/CBitmapProgressCtrl.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>

#include <algorithm>
#include <cstdlib>

CBitmapProgressCtrl::CBitmapProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size)
    : wxPanel(parent, id, pos, size, wxBORDER_SUNKEN) {
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxPoint(0, 0), GetClientSize());
    SetMinSize(size);
    Bind(wxEVT_PAINT, &CBitmapProgressCtrl::OnPaint, this);
    Bind(wxEVT_SIZE, &CBitmapProgressCtrl::OnSize, this);
}

// Null goes back to the gauge; an unusable bitmap is refused with 0 and the current look stays.
// The size test matters because Draw steps its loops by the tile's width and height, so a zero
// would never end.
int CBitmapProgressCtrl::SetBitmap(const wxBitmap* tile, bool redraw) {
    if (tile && (!tile->IsOk() || tile->GetWidth() < 1 || tile->GetHeight() < 1))
        return 0;
    m_bitmap = tile ? *tile : wxBitmap();
    m_gauge->Show(!m_bitmap.IsOk());
    if (redraw)
        Refresh(true);
    return 1;
}

void CBitmapProgressCtrl::SyncGauge() {
    // The system bar shows the same fraction, on a range it can hold.
    const int lower = m_state.Lower(), upper = m_state.Upper();
    // Widened before subtracting, as the difference can exceed an int. The span has no sign, so a
    // range from 200 down to 100 at position 150 gives 50 of 100, a gauge value of 500.
    const long long span = std::llabs(static_cast<long long>(upper) - lower);
    const long long done =
        std::clamp<long long>(static_cast<long long>(m_state.Pos()) - std::min(lower, upper), 0, span);
    m_gauge->SetRange(1000);
    m_gauge->SetValue(span > 0 ? static_cast<int>(done * 1000 / span) : 0);
}

void CBitmapProgressCtrl::SetRange(int lower, int upper) {
    m_state.SetRange(lower, upper);
    SyncGauge();
    Refresh(false);
}

void CBitmapProgressCtrl::SetStep(int step) {
    m_state.SetStep(step);
}

void CBitmapProgressCtrl::SetPos(int position) {
    m_state.SetPos(position);
    SyncGauge();
    Refresh(false);
}

void CBitmapProgressCtrl::OnSize(wxSizeEvent& event) {
    m_gauge->SetSize(GetClientSize());
    Refresh(true);
    event.Skip();
}

void CBitmapProgressCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (m_bitmap.IsOk())
        Draw(dc);
}

void CBitmapProgressCtrl::Draw(wxDC& dc) const {
    const wxSize client = GetClientSize();
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const viewer::ProgressState::Fill fill = m_state.FilledPart(client.x, client.y);
    if (fill.width <= 0 || fill.height <= 0)
        return;
    // Tiles from the corner rightwards and downwards; the last column and row are cut.
    wxBitmap buffer(fill.width, fill.height);
    {
        // The scope ends the memory DC, which releases the buffer before it is drawn.
        wxMemoryDC memory(buffer);
        for (int y = 0; y < fill.height; y += m_bitmap.GetHeight())
            for (int x = 0; x < fill.width; x += m_bitmap.GetWidth())
                memory.DrawBitmap(m_bitmap, x, y);
    }
    dc.DrawBitmap(buffer, fill.x, fill.y);
}

wxBitmap BevelledTile(const wxSize& size, const wxColour& face, const wxColour& light, const wxColour& dark) {
    const int w = size.GetWidth(), h = size.GetHeight();
    wxBitmap tile(w, h);
    wxMemoryDC dc(tile);
    dc.SetBackground(wxBrush(face));
    dc.Clear();
    dc.SetPen(wxPen(light));
    dc.DrawLine(0, 0, w - 1, 0);
    dc.DrawLine(0, 0, 0, h - 1);
    dc.SetPen(wxPen(dark));
    // DrawLine leaves out its end point, so the dark lines run to h and w to reach the bottom
    // right corner.
    dc.DrawLine(w - 1, 0, w - 1, h);
    dc.DrawLine(0, h - 1, w, h - 1);
    dc.SelectObject(wxNullBitmap);
    return tile;
}

wxBitmap PrintProgressTile() {
    return BevelledTile({12, 16}, wxColour(40, 90, 200), wxColour(140, 180, 255), wxColour(10, 40, 120));
}

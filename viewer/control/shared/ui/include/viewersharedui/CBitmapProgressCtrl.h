// The progress bar of both viewers whose filled part is a small picture laid side by side. Without
// a picture it is the system's own progress bar.
#pragma once

#include "viewershared/ProgressFill.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/panel.h>

class wxGauge;

class CBitmapProgressCtrl : public wxPanel {
public:
    CBitmapProgressCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxSize(200, 20));

    // The tile: 1 when set (or when `tile` is null: back to the system bar), 0 when the bitmap is
    // not usable (nothing changes then). `redraw` repaints at once.
    int SetBitmap(const wxBitmap* tile, bool redraw = true);
    void SetRange(int lower, int upper);
    void SetStep(int step);
    void SetPos(int position);
    void StepIt() { SetPos(m_state.Pos() + m_state.Step()); }

    const viewer::ProgressState& State() const { return m_state; }
    bool HasBitmap() const { return m_bitmap.IsOk(); }
    // Paints the bar with its tile into `dc` (the window's own paint does the same).
    void Draw(wxDC& dc) const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void SyncGauge();

    viewer::ProgressState m_state;
    wxBitmap m_bitmap;
    wxGauge* m_gauge;
};

// A block of `face` with a light top and left edge and a dark bottom and right edge.
wxBitmap BevelledTile(const wxSize& size, const wxColour& face, const wxColour& light, const wxColour& dark);
// Tile 272 of the print progress bar: a blue bevelled block.
wxBitmap PrintProgressTile();

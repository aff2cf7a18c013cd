/*
 * A label that paints its own text, in one or more lines, over a coloured background and with the
 * alignment given by its style at construction. The setters store a value and those that change
 * the look repaint. Measuring and painting split m_text with the same function, so the best size
 * fits what is drawn. With the link flag on, a left click opens the text in the browser if it is a
 * web address.
 */
#include "viewersharedui/CLabelCtrl.h"

#include "desktopwx/WxText.h"
#include "viewershared/LabelLayout.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <algorithm>

// The lowest byte is red: 0x102030 gives red 0x30, green 0x20 and blue 0x10.
wxColour FromColorRef(std::uint32_t colorref) {
    return wxColour(static_cast<unsigned char>(colorref & 0xFF),
                    static_cast<unsigned char>((colorref >> 8) & 0xFF),
                    static_cast<unsigned char>((colorref >> 16) & 0xFF));
}

CLabelCtrl::CLabelCtrl(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxControl(parent, id, pos, size, (style & ~wxBORDER_MASK) | wxBORDER_NONE),
      m_crBack(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)),
      m_crText(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)), m_text(label) {
    m_align = viewer::AlignmentFromStyle(0, style & wxALIGN_CENTRE_HORIZONTAL, style & wxALIGN_RIGHT,
                                         style & wxALIGN_CENTRE_VERTICAL);
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // OnPaint fills the whole client area, so wx need not erase the background first, which would
    // flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::SetLabel(label);
    Bind(wxEVT_PAINT, &CLabelCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CLabelCtrl::OnLeftDown, this);
    // Comes after the text and the font, because default extents are replaced by the best size
    // measured from both.
    SetInitialSize(size);
}

// The flag makes CurrentBackColour stop following the system colour. Update paints at once instead
// of with the next paint event.
CLabelCtrl& CLabelCtrl::SetBkColor(const wxColour& colour) {
    m_crBack = colour;
    m_bUseSystemBack = false;
    Refresh();
    Update();
    return *this;
}

CLabelCtrl& CLabelCtrl::SetTextColor(const wxColour& colour) {
    m_crText = colour;
    m_bUseSystemText = false;
    Refresh();
    Update();
    return *this;
}

CLabelCtrl& CLabelCtrl::SetLink(bool link) {
    m_bLink = link;
    return *this;
}

CLabelCtrl& CLabelCtrl::SetLinkCursor(const wxCursor& cursor) {
    m_linkCursor = cursor;
    SetCursor(cursor.IsOk() ? cursor : wxNullCursor);
    return *this;
}

// The base class gets the text too, so that GetLabel agrees with what is painted. The cached best
// size was measured for the old text and is dropped.
void CLabelCtrl::SetLabel(const wxString& label) {
    m_text = label;
    wxControl::SetLabel(label);
    InvalidateBestSize();
    Refresh();
}

bool CLabelCtrl::Enable(bool enable) {
    const bool changed = wxControl::Enable(enable);
    Refresh(); // the embossed look comes and goes at once
    Update();
    return changed;
}

wxColour CLabelCtrl::CurrentBackColour() const {
    return m_bUseSystemBack ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE) : m_crBack;
}

// The widest line by the tallest line height times the number of lines, plus 2 pixels each way.
// Text that yields no lines still counts as one: a character height of 13 gives 2 by 15.
wxSize CLabelCtrl::DoGetBestSize() const {
    wxClientDC dc(const_cast<CLabelCtrl*>(this));
    dc.SetFont(GetFont());
    int width = 0, lineHeight = dc.GetCharHeight();
    const auto lines = viewer::SplitLabelLines(desktopwx::FromWx(m_text));
    for (const std::string& line : lines) {
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(desktopwx::ToWx(line), &w, &h);
        width = std::max(width, w);
        lineHeight = std::max(lineHeight, h);
    }
    return {width + 2, lineHeight * std::max<int>(1, static_cast<int>(lines.size())) + 2};
}

void CLabelCtrl::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetBrush(wxBrush(CurrentBackColour()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, client.x, client.y);
    const auto lines = viewer::SplitLabelLines(desktopwx::FromWx(m_text));
    if (lines.empty())
        return;
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    std::vector<wxString> texts;
    std::vector<int> widths;
    int textWidth = 0, lineHeight = 0;
    for (const std::string& line : lines) {
        texts.push_back(desktopwx::ToWx(line));
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(texts.back(), &w, &h);
        widths.push_back(w);
        textWidth = std::max(textWidth, w);
        lineHeight = std::max(lineHeight, h);
    }
    const int textHeight = lineHeight * static_cast<int>(texts.size());
    // The block of all lines is placed first; the stored widths then align each line within it.
    const viewer::LabelRect place =
        viewer::PlaceLabelText(textWidth, textHeight, client.x, client.y, m_align);
    wxDCClipper clip(dc, wxRect(place.x, place.y, place.width, place.height));
    // Text wider or taller than the label starts at its edge and is cut on the far side.
    const int originX = textWidth > client.x ? 0 : place.x;
    const int originY = textHeight > client.y ? 0 : place.y;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const int x = originX + viewer::LabelLineX(widths[i], textWidth, m_align);
        const int y = originY + static_cast<int>(i) * lineHeight;
        // Disabled text looks embossed: a highlight copy one pixel down and right, then the shadow
        // colour on top. Swapping the two would cover the text with its highlight.
        if (!IsEnabled()) {
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
            dc.DrawText(texts[i], x + 1, y + 1);
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
        } else {
            dc.SetTextForeground(m_crText);
        }
        dc.DrawText(texts[i], x, y);
    }
}

bool CLabelCtrl::OpenLink() {
    if (!m_bLink)
        return false;
    // Only web addresses are handed on: the text never becomes a command or a local path.
    const wxString text = m_text.Strip(wxString::both);
    if (!text.StartsWith("http://") && !text.StartsWith("https://"))
        return false;
    return wxLaunchDefaultBrowser(text);
}

void CLabelCtrl::OnLeftDown(wxMouseEvent& event) {
    OpenLink();
    // Lets the default handling of the click go on.
    event.Skip();
}

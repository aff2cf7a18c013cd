/*
 * Shows a picture in a scrolling window at a chosen zoom and lets the mouse and keys pan, zoom,
 * magnify, mark a region or move a floating piece over it. Mouse events arrive in window pixels;
 * adding the scroll offset gives logical pixels, those of the scaled picture, and dividing by the
 * scale gives image pixels. The region, outline and floater position are kept in image pixels and
 * so survive a zoom, while the zoom rectangle and lens position are logical. A new picture or zoom
 * goes through Rescale, which drops a cached bitmap of the wrong size, and OnPaint draws it
 * afresh. A press sets a drag flag, motion acts on it, and release or loss of capture clears it.
 */
#include "viewersharedui/ImageWindow.h"

#include "viewershared/DisplayScaler.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Pictures up to this many pixels are drawn whole once per zoom; larger ones are drawn per paint,
// only where the window needs it.
constexpr long long kMaxCachedPixels = 16LL << 20;

// The image is created uncleared, so rgb must hold exactly width * height * 3 bytes: 100 by 50
// pixels need 15000. More would run past the buffer and fewer would leave garbage pixels.
wxImage RgbImage(const std::vector<std::uint8_t>& rgb, int width, int height) {
    wxImage image(width, height, false);
    std::memcpy(image.GetData(), rgb.data(), rgb.size());
    return image;
}

} // namespace

ImageWindow::ImageWindow(wxWindow* parent, wxWindowID id)
    : wxScrolledCanvas(parent, id, wxDefaultPosition, wxDefaultSize,
                       wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE) {
    // OnPaint fills the whole visible area itself, so the system must not erase the background
    // first; that would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // One scroll unit is one pixel. GetScrollPixels and every Scroll call here rely on this rate
    // and do no unit conversion.
    SetScrollRate(1, 1);
    Bind(wxEVT_PAINT, &ImageWindow::OnPaint, this);
    Bind(wxEVT_SIZE, &ImageWindow::OnSize, this);
    Bind(wxEVT_MOUSEWHEEL, &ImageWindow::OnWheel, this);
    Bind(wxEVT_LEFT_DOWN, &ImageWindow::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ImageWindow::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &ImageWindow::OnLeftDouble, this);
    Bind(wxEVT_MOTION, &ImageWindow::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ImageWindow::OnCaptureLost, this);
    Bind(wxEVT_RIGHT_DOWN, &ImageWindow::OnRightDown, this);
    Bind(wxEVT_KEY_DOWN, &ImageWindow::OnKey, this);
}

// Replaces the picture and discards everything tied to the old one: floater, region, outline and
// cached bitmap. The zoom mode and percent stay as they were.
void ImageWindow::SetImage(raster::Image image) {
    m_image = std::move(image);
    // Read before Free, since afterwards the floater is empty either way. The callback thus runs
    // only when a piece was really lost, and it finds the new picture in place and the floater
    // gone.
    const bool dropped = !m_floater.Empty();
    m_floater.Free();
    m_floaterDrag = m_magnifying = false;
    if (dropped && onDropFloater)
        onDropFloater();
    m_region = {};
    m_outline.clear();
    m_cache = wxBitmap();
    m_cacheSize = {};
    Rescale(nullptr);
}

// Copies rows first up to but not including end from page and redraws only their band, keeping
// region, floater and scroll position. The range is clipped to the page, and an empty range or
// page does nothing.
void ImageWindow::UpdateRows(const raster::Image& page, int first, int end) {
    first = std::max(first, 0);
    end = std::min(end, page.Height());
    if (page.Empty() || first >= end)
        return;
    // The row copy below needs the same size, depth and stride on both sides. Any difference means
    // a different picture, so it is set whole, which also drops the region and floater.
    if (m_image.Width() != page.Width() || m_image.Height() != page.Height() ||
        m_image.Bits() != page.Bits() || m_image.Stride() != page.Stride()) {
        SetImage(page);
        return;
    }
    for (int y = first; y < end; ++y)
        std::memcpy(m_image.Row(y), page.Row(y), page.Stride());
    if (page.Bits() == 8)
        m_image.Palette() = page.Palette();
    // The rows' band in the drawn picture, one pixel wider on each side (a drawn pixel averages
    // the page rows it covers).
    const wxSize scaled = GetScaledSize();
    // For rows 10 to 20 at half scale the band runs from floor(5) - 1 = 4 to ceil(10) + 1 = 11.
    const int top = std::max(0, static_cast<int>(std::floor(first * ScaleY())) - 1);
    const int bottom = std::min(scaled.y, static_cast<int>(std::ceil(end * ScaleY())) + 1);
    if (bottom <= top)
        return;
    // Only a bitmap drawn at the present size can be patched. Without one there is nothing to
    // mend, and OnPaint renders from the updated m_image. The memory DC ends with this block,
    // which releases the bitmap before it is next painted.
    if (m_cache.IsOk() && m_cacheSize == scaled) {
        wxImage band(scaled.x, bottom - top, false);
        viewer::RenderScaled(m_image, scaled.x, scaled.y, 0, top, scaled.x, bottom - top, band.GetData());
        wxMemoryDC memory(m_cache);
        memory.DrawBitmap(wxBitmap(band), 0, top);
    }
    // GTK draws only in the paint handler: ask for the band's part of the window.
    const wxPoint at = CalcScrolledPosition(wxPoint(0, top));
    RefreshRect(wxRect(at.x, at.y, scaled.x, bottom - top), false);
}

void ImageWindow::ClearImage() {
    SetImage(raster::Image());
}

// Worked out afresh from the mode, percent and current client size on each call; no scale is
// stored. Code that converts a position across a zoom must therefore do so before it changes
// m_mode or m_percent.
double ImageWindow::ScaleX() const {
    const wxSize client = GetClientSize();
    return viewer::ZoomScale(m_mode, m_percent, m_image.Width(), m_image.Height(), client.x, client.y);
}

// Only stretch mode scales the two axes separately; in the other modes the horizontal scale serves
// both.
double ImageWindow::ScaleY() const {
    if (m_mode == viewer::kZoomStretch)
        return viewer::StretchScaleY(m_image.Height(), GetClientSize().y);
    return ScaleX();
}

// Each side is at least one pixel, so a thin picture does not vanish: 2000 by 9 at 5 percent gives
// 100 by 1, where rounding 0.45 alone would give 0.
wxSize ImageWindow::GetScaledSize() const {
    if (m_image.Empty())
        return {0, 0};
    return {std::max(1, static_cast<int>(std::lround(m_image.Width() * ScaleX()))),
            std::max(1, static_cast<int>(std::lround(m_image.Height() * ScaleY())))};
}

// Reports the scale really shown, so a fitted picture at scale 0.333 gives 33. The zoom steps
// start from this value and carry on from what the user sees, not from an older m_percent.
int ImageWindow::GetZoomPercent() const {
    return m_image.Empty() ? m_percent : std::max(1, static_cast<int>(std::lround(ScaleX() * 100)));
}

// Brings the cache, scroll range and window in line with the current zoom. Call it after m_mode,
// m_percent or m_image changes. A non-null keepCentreImage is an image position to scroll to the
// middle of the window.
void ImageWindow::Rescale(const wxPoint* keepCentreImage) {
    const wxSize size = GetScaledSize();
    if (size != m_cacheSize)
        m_cache = wxBitmap();
    // Must come before Scroll, which is limited by the virtual size; with the old size a larger
    // zoom could not scroll far enough.
    SetVirtualSize(size);
    if (keepCentreImage) {
        const wxSize client = GetClientSize();
        // Image column 500 at a new scale of 2 lies at logical 1000; in a window 400 wide the view
        // starts at 800, which puts that column in the middle.
        const int x = static_cast<int>(std::lround(keepCentreImage->x * ScaleX())) - client.x / 2;
        const int y = static_cast<int>(std::lround(keepCentreImage->y * ScaleY())) - client.y / 2;
        Scroll(std::max(0, x), std::max(0, y));
    }
    Refresh();
}

void ImageWindow::SetZoomMode(viewer::ZoomMode mode) {
    m_mode = mode;
    Rescale(nullptr);
}

void ImageWindow::SetZoomPercent(int percent) {
    m_percent = std::clamp(percent, 5, 3200);
    m_mode = viewer::kZoomNormal;
    Rescale(nullptr);
}

void ImageWindow::ZoomIn() {
    const int next = viewer::ZoomStepIn(GetZoomPercent());
    const wxSize client = GetClientSize();
    // The middle of the window is turned into an image position with the old scale, so this has to
    // precede the change of m_percent and m_mode below.
    const wxPoint centre = GetScrollPixels() + wxPoint(client.x / 2, client.y / 2);
    const wxPoint image(static_cast<int>(centre.x / ScaleX()), static_cast<int>(centre.y / ScaleY()));
    m_percent = next;
    m_mode = viewer::kZoomNormal;
    Rescale(m_centerOnZoom ? &image : nullptr);
}

void ImageWindow::ZoomOut() {
    const int next = viewer::ZoomStepOut(GetZoomPercent());
    const wxSize client = GetClientSize();
    // As in ZoomIn, the centre is taken at the old scale before the zoom changes.
    const wxPoint centre = GetScrollPixels() + wxPoint(client.x / 2, client.y / 2);
    const wxPoint image(static_cast<int>(centre.x / ScaleX()), static_cast<int>(centre.y / ScaleY()));
    m_percent = next;
    m_mode = viewer::kZoomNormal;
    Rescale(m_centerOnZoom ? &image : nullptr);
}

void ImageWindow::ScrollByPixels(int dx, int dy) {
    const wxPoint at = GetScrollPixels();
    Scroll(std::max(0, at.x + dx), std::max(0, at.y + dy));
}

wxPoint ImageWindow::GetScrollPixels() const {
    return GetViewStart(); // one scroll unit is one pixel
}

ImageWindow::ViewState ImageWindow::GetViewState() const {
    return {m_mode, m_percent, GetScrollPixels()};
}

// The scroll offset is applied last because it is in pixels of the saved zoom and needs the
// virtual size that Rescale sets.
void ImageWindow::SetViewState(const ViewState& state) {
    m_mode = state.mode;
    m_percent = state.percent;
    Rescale(nullptr);
    Scroll(state.scroll.x, state.scroll.y);
}

// Switching tools in the middle of a drag ends it, and the mouse is released so that later clicks
// reach other windows.
void ImageWindow::SetToolType(ToolType tool) {
    m_tool = tool;
    m_dragging = m_magnifying = false;
    if (HasCapture())
        ReleaseMouse();
    SetCursor(tool == kToolPan    ? wxCursor(wxCURSOR_HAND)
              : tool == kToolNone ? wxNullCursor
                                  : wxCursor(wxCURSOR_CROSS));
}

// Zooms in or out by a factor around the clicked position, which moves to the middle of the window
// if m_centerOnZoom is set.
void ImageWindow::ZoomAt(const wxPoint& window, bool in) {
    // m_zoomFactor is the fraction added per click: 0.25 takes 100 percent to 125 going in and to
    // 80 going out. The floor of 0.01 keeps the factor above 1, so the direction cannot flip.
    const double factor = 1.0 + std::max(0.01, m_zoomFactor);
    const int now = GetZoomPercent();
    const int next = std::clamp(static_cast<int>(std::lround(in ? now * factor : now / factor)), 5, 3200);
    const wxPoint logical = CalcUnscrolledPosition(window);
    const wxPoint image(static_cast<int>(logical.x / ScaleX()), static_cast<int>(logical.y / ScaleY()));
    m_percent = next;
    m_mode = viewer::kZoomNormal;
    Rescale(m_centerOnZoom ? &image : nullptr);
}

void ImageWindow::SetFloater(raster::Image piece, viewer::RegionPoint at) {
    m_floater = std::move(piece);
    m_floaterAt = at;
    m_floaterDrag = false;
    Refresh();
}

// Removes the piece without calling onDropFloater; OnKey and SetImage make that call themselves.
void ImageWindow::DropFloater() {
    m_floater.Free();
    m_floaterDrag = false;
    Refresh();
}

// The floater's place in logical pixels, or an empty rectangle when there is none. Both corners
// are converted from image pixels, so the piece scales with the page.
wxRect ImageWindow::FloaterRect() const {
    if (m_floater.Empty())
        return {};
    return wxRect(ToLogical(m_floaterAt),
                  ToLogical({m_floaterAt.x + m_floater.Width(), m_floaterAt.y + m_floater.Height()}));
}

void ImageWindow::DrawFloater(wxDC& dc) const {
    // Only the part the window shows is drawn, so a large piece costs no more than the window.
    const wxRect r = FloaterRect();
    const wxRect part = r.Intersect(wxRect(GetScrollPixels(), GetClientSize()));
    if (r.IsEmpty() || part.IsEmpty())
        return;
    wxImage picture(part.width, part.height, false);
    // The offset is that of the visible part within the scaled piece: with the piece at 50 and the
    // view starting at 80, drawing starts 30 pixels into it.
    viewer::RenderScaled(m_floater, r.width, r.height, part.x - r.x, part.y - r.y, part.width, part.height,
                         picture.GetData());
    dc.DrawBitmap(wxBitmap(picture), part.x, part.y);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(*wxBLACK, 1, wxPENSTYLE_SHORT_DASH));
    dc.DrawRectangle(r);
}

void ImageWindow::DrawLens(wxDC& dc) const {
    // The page at three times its shown size around the mouse, in a grey frame.
    const double scale = kLensZoomPercent / 100.0;
    const wxSize shown = GetScaledSize();
    // Capped before the cast, because a greatly enlarged page times the lens scale could exceed
    // what an int holds.
    const int sw = static_cast<int>(std::min(1e9, shown.x * scale));
    const int sh = static_cast<int>(std::min(1e9, shown.y * scale));
    // The lens shows the spot under the mouse at its centre: at three times the shown size,
    // logical 100 becomes 300, and half the lens side is taken off to reach its left edge.
    const int x0 = static_cast<int>(m_lensAt.x * scale) - kLensSide / 2;
    const int y0 = static_cast<int>(m_lensAt.y * scale) - kLensSide / 2;
    wxImage lens(kLensSide, kLensSide, false);
    viewer::RenderScaled(m_image, sw, sh, x0, y0, kLensSide, kLensSide, lens.GetData());
    const wxPoint at(m_lensAt.x - kLensSide / 2, m_lensAt.y - kLensSide / 2);
    dc.DrawBitmap(wxBitmap(lens), at);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(wxColour(0x80, 0x80, 0x80), 1));
    dc.DrawRectangle(wxRect(at, wxSize(kLensSide, kLensSide)));
}

void ImageWindow::OnRightDown(wxMouseEvent& event) {
    if (m_tool == kToolZoom && !m_image.Empty()) {
        ZoomAt(event.GetPosition(), false);
        return;
    }
    event.Skip();
}

// While a floater exists, Escape discards it and Enter asks the owner to place it through
// onPlaceFloater. Enter does not remove the piece here. Other keys pass on to the default
// handling.
void ImageWindow::OnKey(wxKeyEvent& event) {
    if (!m_floater.Empty() && event.GetKeyCode() == WXK_ESCAPE) {
        DropFloater();
        if (onDropFloater)
            onDropFloater();
        return;
    }
    if (!m_floater.Empty() && (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)) {
        if (onPlaceFloater)
            onPlaceFloater();
        return;
    }
    event.Skip();
}

void ImageWindow::CancelRgn() {
    m_region = {};
    m_outline.clear();
    Refresh();
}

void ImageWindow::SetRegion(const viewer::RegionShape& region) {
    m_region = region;
    m_outline.clear();
    Refresh();
}

// Returns an invalid wxImage when no region pixels could be copied; PutOnClipboard checks for
// that.
wxImage ImageWindow::RegionImage() const {
    std::vector<std::uint8_t> rgb;
    int w = 0, h = 0;
    if (!viewer::CopyRegionRgb(m_image, m_region, rgb, w, h))
        return wxImage();
    return RgbImage(rgb, w, h);
}

wxImage ImageWindow::WholeImage() const {
    std::vector<std::uint8_t> rgb;
    if (!viewer::ImageRgb(m_image, rgb))
        return wxImage();
    return RgbImage(rgb, m_image.Width(), m_image.Height());
}

namespace {
bool PutOnClipboard(const wxImage& image) {
    if (!image.IsOk())
        return false;
    // The locker opens the clipboard and closes it again on every return from here.
    wxClipboardLocker locker;
    if (!locker)
        return false;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    return wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
}
} // namespace

bool ImageWindow::CopyRegionToClipboard() {
    return PutOnClipboard(RegionImage());
}

bool ImageWindow::CopyImageToClipboard() {
    return PutOnClipboard(WholeImage());
}

// Rounds down, not toward zero: a drag past the left edge to logical -1 at scale 2 gives image
// column -1, not 0. The result may lie outside the picture.
viewer::RegionPoint ImageWindow::ToImage(const wxPoint& window) const {
    const wxPoint logical = CalcUnscrolledPosition(window);
    return {static_cast<int>(std::floor(logical.x / ScaleX())),
            static_cast<int>(std::floor(logical.y / ScaleY()))};
}

wxPoint ImageWindow::ToLogical(viewer::RegionPoint p) const {
    return {static_cast<int>(std::lround(p.x * ScaleX())), static_cast<int>(std::lround(p.y * ScaleY()))};
}

void ImageWindow::OnSize(wxSizeEvent& event) {
    // In the other modes the scale can depend on the client size, so the virtual size and cache
    // have to follow the window.
    if (m_mode != viewer::kZoomNormal)
        Rescale(nullptr);
    event.Skip();
}

void ImageWindow::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // Shifts the DC by the scroll offset, so everything below draws in logical coordinates.
    DoPrepareDC(dc);
    const wxSize scaled = GetScaledSize();
    const wxPoint origin = GetScrollPixels();
    const wxSize client = GetClientSize();
    const wxRect visible(origin, client);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_APPWORKSPACE)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(visible);
    if (m_image.Empty())
        return;
    const wxRect picture(wxPoint(0, 0), scaled);
    // Multiplied as long long, since 60000 by 60000 pixels would overflow an int. The limit is
    // 16777216 pixels, so 4096 by 4096 is still cached.
    if (static_cast<long long>(scaled.x) * scaled.y <= kMaxCachedPixels) {
        if (!m_cache.IsOk() || m_cacheSize != scaled) {
            wxImage whole(scaled.x, scaled.y, false);
            viewer::RenderScaled(m_image, scaled.x, scaled.y, 0, 0, scaled.x, scaled.y, whole.GetData());
            m_cache = wxBitmap(whole);
            m_cacheSize = scaled;
        }
        dc.DrawBitmap(m_cache, 0, 0);
    } else {
        // Beyond the limit only the part in view is rendered, again on each paint, so memory use
        // follows the window size and not the zoom.
        const wxRect part = visible.Intersect(picture);
        if (!part.IsEmpty()) {
            wxImage piece(part.width, part.height, false);
            viewer::RenderScaled(m_image, scaled.x, scaled.y, part.x, part.y, part.width, part.height,
                                 piece.GetData());
            dc.DrawBitmap(wxBitmap(piece), part.x, part.y);
        }
    }
    // The marks go on top of the page and are not part of m_cache, so moving them needs a repaint
    // but no new rendering of a cached page.
    DrawOutline(dc);
    if (!m_floater.Empty())
        DrawFloater(dc);
    if (m_magnifying)
        DrawLens(dc);
}

// Draws the zoom rectangle, then either the finished region or the outline still being made. A
// region takes precedence over m_outline.
void ImageWindow::DrawOutline(wxDC& dc) const {
    wxPen pen(*wxBLACK, 1, m_frameType == 0 ? wxPENSTYLE_SHORT_DASH : wxPENSTYLE_SOLID);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(pen);
    if (!m_zoomRect.IsEmpty())
        dc.DrawRectangle(m_zoomRect);
    std::vector<wxPoint> points;
    for (const viewer::RegionPoint& p : m_outline)
        points.push_back(ToLogical(p));
    if (!m_region.Empty()) {
        const raster::Area b = m_region.Bounds();
        const wxPoint a = ToLogical({b.left, b.top});
        // The added one puts the frame on the far side of the last column and row: at 400 percent
        // a right bound of 2 maps to 12 instead of 8.
        const wxPoint z = ToLogical({b.right + 1, b.bottom + 1});
        const wxRect r(a, z);
        switch (m_region.Type()) {
        case viewer::kRegionRectangle:
            dc.DrawRectangle(r);
            return;
        case viewer::kRegionEllipse:
            dc.DrawEllipse(r);
            return;
        case viewer::kRegionRounded:
            dc.DrawRoundedRectangle(r, m_region.CornerRadius() * ScaleX());
            return;
        case viewer::kRegionTriangle: {
            std::vector<wxPoint> corners;
            for (const viewer::RegionPoint& p : m_region.TriangleCorners())
                corners.push_back(ToLogical(p));
            dc.DrawPolygon(static_cast<int>(corners.size()), corners.data());
            return;
        }
        default:
            // Other shapes are drawn from the region's own points, with the first repeated to
            // close the line. An outline in progress skips this and stays open.
            points.clear();
            for (const viewer::RegionPoint& p : m_region.Points())
                points.push_back(ToLogical(p));
            if (!points.empty())
                points.push_back(points.front());
        }
    }
    if (points.size() >= 2)
        dc.DrawLines(static_cast<int>(points.size()), points.data());
}

void ImageWindow::OnWheel(wxMouseEvent& event) {
    // Only the vertical wheel scrolls the page, one fixed step per notification: toward the
    // user scrolls down. A sideways swipe is left to the window's default handling.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
        event.Skip();
        return;
    }
    ScrollByPixels(0, event.GetWheelRotation() < 0 ? kWheelStep : -kWheelStep);
}

void ImageWindow::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    // The floater is tested before the tools, so it can be grabbed with any of them, even with
    // none chosen.
    if (!m_floater.Empty() && FloaterRect().Contains(CalcUnscrolledPosition(event.GetPosition()))) {
        m_floaterDrag = true;
        // Remembers where inside the piece it was grabbed, so that it does not jump its corner to
        // the mouse on the first motion.
        m_floaterGrab = CalcUnscrolledPosition(event.GetPosition()) - FloaterRect().GetTopLeft();
        if (!HasCapture())
            CaptureMouse();
        return;
    }
    if (m_image.Empty() || m_tool == kToolNone) {
        event.Skip();
        return;
    }
    if (m_tool == kToolZoom) {
        ZoomAt(event.GetPosition(), true);
        return;
    }
    if (m_tool == kToolMagnifier) {
        m_magnifying = true;
        m_lensAt = CalcUnscrolledPosition(event.GetPosition());
        if (!HasCapture())
            CaptureMouse();
        Refresh();
        return;
    }
    // Panning needs the start in window pixels and the scroll offset at that time; regions use the
    // anchor in image pixels.
    m_dragStart = event.GetPosition();
    m_scrollAtStart = GetScrollPixels();
    m_anchor = ToImage(event.GetPosition());
    // Polygon clicks return before m_dragging is set and the mouse is captured, so the outline
    // grows between separate clicks. A finished region is cleared when the next polygon begins.
    if (m_tool == kToolRegion && m_regionType == viewer::kRegionPolygon) {
        // Each click adds a corner; a double click closes the polygon.
        if (!m_region.Empty())
            m_region = {};
        m_outline.push_back(m_anchor);
        Refresh();
        return;
    }
    m_dragging = true;
    if (m_tool == kToolRegion) {
        m_region = {};
        m_outline = {m_anchor};
    }
    if (!HasCapture())
        CaptureMouse();
}

void ImageWindow::OnMotion(wxMouseEvent& event) {
    if (m_floaterDrag && event.LeftIsDown()) {
        const wxPoint corner = CalcUnscrolledPosition(event.GetPosition()) - m_floaterGrab;
        m_floaterAt = {static_cast<int>(std::lround(corner.x / ScaleX())),
                       static_cast<int>(std::lround(corner.y / ScaleY()))};
        Refresh();
        return;
    }
    if (m_magnifying && event.LeftIsDown()) {
        m_lensAt = CalcUnscrolledPosition(event.GetPosition());
        Refresh();
        return;
    }
    if (!m_dragging || !event.LeftIsDown()) {
        event.Skip();
        return;
    }
    const wxPoint pos = event.GetPosition();
    const viewer::RegionPoint here = ToImage(pos);
    switch (m_tool) {
    case kToolPan:
        // Measured from the start of the drag, not from the last event, so clamping at an edge
        // adds up no error. Starting at scroll 100 and moving the mouse from 50 to 20 gives 100 -
        // (20 - 50) = 130.
        Scroll(std::max(0, m_scrollAtStart.x - (pos.x - m_dragStart.x)),
               std::max(0, m_scrollAtStart.y - (pos.y - m_dragStart.y)));
        return;
    case kToolZoomRect:
        // wxRect puts two corners in order itself, so the drag may go in any direction.
        m_zoomRect = wxRect(CalcUnscrolledPosition(m_dragStart), CalcUnscrolledPosition(pos));
        break;
    case kToolRegion:
        if (m_regionType == viewer::kRegionFreehand) {
            // When zoomed in, several mouse positions fall on one image pixel; a repeat of the
            // last point is not stored.
            if (m_outline.empty() || !(m_outline.back() == here))
                m_outline.push_back(here);
        } else {
            // The box is rebuilt from the fixed anchor on each move, so the region already exists
            // before the button is released.
            m_region = viewer::RegionShape::Box(m_regionType, m_anchor, here);
            m_outline.clear();
        }
        break;
    default:
        break;
    }
    Refresh();
}

void ImageWindow::OnLeftUp(wxMouseEvent& event) {
    if (m_floaterDrag || m_magnifying) {
        m_floaterDrag = m_magnifying = false;
        FinishDrag();
        Refresh();
        return;
    }
    if (!m_dragging) {
        event.Skip();
        return;
    }
    FinishDrag();
    // A freehand line needs at least three points to enclose an area; only then does it become a
    // region.
    if (m_tool == kToolRegion && m_regionType == viewer::kRegionFreehand && m_outline.size() >= 3) {
        m_region = viewer::RegionShape::Outline(viewer::kRegionFreehand, m_outline);
        m_outline.clear();
    } else if (m_tool == kToolZoomRect && m_zoomRect.width >= 4 && m_zoomRect.height >= 4) {
        // Zoom so the rectangle fills the window, its corner at the top left.
        const wxSize client = GetClientSize();
        const double scale = ScaleX();
        const double imageW = m_zoomRect.width / scale, imageH = m_zoomRect.height / scale;
        // A rectangle of 200 by 100 at scale 0.5 covers 400 by 200 image pixels. In a window of
        // 800 by 600 the ratios are 2 and 3, and the smaller one, 200 percent, keeps both sides in
        // view.
        const double fit = std::min(client.x / imageW, client.y / imageH);
        // Taken in image pixels at the old scale; after Rescale it is turned back with the new one
        // for scrolling.
        const wxPoint corner(static_cast<int>(m_zoomRect.x / scale),
                             static_cast<int>(m_zoomRect.y / ScaleY()));
        // The cast rounds down, so the rectangle does not come out slightly larger than the
        // window.
        m_percent = std::clamp(static_cast<int>(fit * 100), 5, 3200);
        m_mode = viewer::kZoomNormal;
        m_zoomRect = {};
        Rescale(nullptr);
        Scroll(static_cast<int>(corner.x * ScaleX()), static_cast<int>(corner.y * ScaleY()));
        return;
    }
    m_zoomRect = {};
    Refresh();
}

void ImageWindow::OnLeftDouble(wxMouseEvent& event) {
    if (!m_floater.Empty() && FloaterRect().Contains(CalcUnscrolledPosition(event.GetPosition()))) {
        if (onPlaceFloater)
            onPlaceFloater();
        return;
    }
    // The first press of the double click has already added its corner in OnLeftDown, so the
    // outline is closed as it stands. Below three corners it stays open.
    if (m_tool == kToolRegion && m_regionType == viewer::kRegionPolygon && m_outline.size() >= 3) {
        m_region = viewer::RegionShape::Outline(viewer::kRegionPolygon, m_outline);
        m_outline.clear();
        Refresh();
        return;
    }
    event.Skip();
}

// Called when something else takes the mouse, in which case no button release may follow. The
// capture is already gone, so there is nothing to release here.
void ImageWindow::OnCaptureLost(wxMouseCaptureLostEvent&) {
    m_dragging = m_floaterDrag = m_magnifying = false;
    m_zoomRect = {};
}

void ImageWindow::FinishDrag() {
    m_dragging = false;
    // wxWidgets asserts when a window releases a mouse it has not captured, hence the check.
    if (HasCapture())
        ReleaseMouse();
}

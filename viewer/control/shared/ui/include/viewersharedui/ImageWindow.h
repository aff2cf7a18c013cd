// The viewers' image window: one page on a scrolled canvas, zoomed by mode or percent, with the
// pan, zoom, zoom-rectangle, magnifier and region tools, copying to the clipboard and a pasted
// picture that floats over the page until it is placed.
//
// A reduced page is drawn with each screen pixel averaging the pixels it covers (1-bit pages show
// grey instead of losing strokes); the drawn picture is kept per zoom so scrolling and repainting
// never scale again.
#pragma once

#include "raster/Image.h"
#include "viewershared/RegionShape.h"
#include "viewershared/ZoomStyle.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/scrolwin.h>

#include <functional>
#include <vector>

class ImageWindow : public wxScrolledCanvas {
public:
    enum ToolType : int {
        kToolNone = 0,
        kToolPan = 1,
        kToolZoomRect = 2,
        kToolRegion = 3,
        kToolZoom = 4,     // left click zooms in, right click out, by the zoom factor
        kToolMagnifier = 5 // while the button is held, a lens follows the mouse
    };
    // Lens of the magnifier: side in window pixels and enlargement over the shown page.
    static constexpr int kLensSide = 500;
    static constexpr int kLensZoomPercent = 300;
    // Pixels one wheel notification scrolls, whatever its size.
    static constexpr int kWheelStep = 50;

    explicit ImageWindow(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Shows the image (taking it over); any region is cancelled, the zoom mode kept.
    void SetImage(raster::Image image);
    void ClearImage();
    // A page arriving row by row: rows [first, end) of `page` are new. The first call for a page
    // of another size (or after SetImage) takes the whole page; later calls copy only those rows
    // and repaint only where they show.
    void UpdateRows(const raster::Image& page, int first, int end);
    bool HasImage() const { return !m_image.Empty(); }
    const raster::Image& GetImage() const { return m_image; }

    void SetZoomMode(viewer::ZoomMode mode);
    viewer::ZoomMode GetZoomMode() const { return m_mode; }
    // The scale in percent the page is drawn at (for every mode).
    int GetZoomPercent() const;
    void SetZoomPercent(int percent); // normal mode at that percent
    void ZoomIn();
    void ZoomOut();
    void EnableCenterOnZoom(bool on) { m_centerOnZoom = on; }
    bool IsCenterOnZoomEnabled() const { return m_centerOnZoom; }
    // Size of the drawn picture in window pixels.
    wxSize GetScaledSize() const;

    void ScrollByPixels(int dx, int dy);
    wxPoint GetScrollPixels() const;

    // The undo copy of a zoom: everything that says how the page is shown.
    struct ViewState {
        viewer::ZoomMode mode = viewer::kZoomNormal;
        int percent = 100;
        wxPoint scroll;
    };
    ViewState GetViewState() const;
    void SetViewState(const ViewState& state);

    void SetToolType(ToolType tool);
    ToolType GetToolType() const { return m_tool; }
    void SetRegionType(viewer::RegionType type) { m_regionType = type; }
    viewer::RegionType GetRegionType() const { return m_regionType; }
    // Step of the zoom tool: 0.2 zooms by a fifth per click.
    void SetZoomFactor(double factor) { m_zoomFactor = factor; }
    // Outline style of the region being drawn: 0 dashed, others solid.
    void SetRgnFrameType(int type) { m_frameType = type; }
    void CancelRgn();
    bool HasRegion() const { return !m_region.Empty(); }
    const viewer::RegionShape& GetRegion() const { return m_region; }
    void SetRegion(const viewer::RegionShape& region);

    // Bitmaps for the clipboard: the region's bounding box (white outside the shape) or the whole
    // page. An invalid image when there is nothing to copy.
    wxImage RegionImage() const;
    wxImage WholeImage() const;
    // Put them on the clipboard; false when there is nothing to copy or the clipboard is busy.
    bool CopyRegionToClipboard();
    bool CopyImageToClipboard();

    // A picture floating over the page with its top left at image pixel `at`: dragged with the
    // mouse, placed by a double click on it or Enter (onPlaceFloater), dropped with Escape.
    void SetFloater(raster::Image piece, viewer::RegionPoint at);
    bool HasFloater() const { return !m_floater.Empty(); }
    const raster::Image& GetFloater() const { return m_floater; }
    viewer::RegionPoint GetFloaterPosition() const { return m_floaterAt; }
    void DropFloater();
    std::function<void()> onPlaceFloater;
    std::function<void()> onDropFloater; // Escape or a new image dropped it
    // Whether the magnifier's lens is showing, and its centre in window coordinates.
    bool IsMagnifying() const { return m_magnifying; }

    // Window point to image pixel and back, at the current zoom and scroll.
    viewer::RegionPoint ToImage(const wxPoint& window) const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDouble(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnKey(wxKeyEvent& event);
    void ZoomAt(const wxPoint& window, bool in);
    wxRect FloaterRect() const; // logical
    void DrawFloater(wxDC& dc) const;
    void DrawLens(wxDC& dc) const;

    void Rescale(const wxPoint* keepCentreImage);
    double ScaleX() const;
    double ScaleY() const;
    void DrawOutline(wxDC& dc) const;
    wxPoint ToLogical(viewer::RegionPoint p) const;
    void FinishDrag();

    raster::Image m_image;
    viewer::ZoomMode m_mode = viewer::kZoomNormal;
    int m_percent = 100;
    bool m_centerOnZoom = true;
    ToolType m_tool = kToolNone;
    viewer::RegionType m_regionType = viewer::kRegionRectangle;
    int m_frameType = 0;
    viewer::RegionShape m_region;
    double m_zoomFactor = 0.2;
    raster::Image m_floater;
    viewer::RegionPoint m_floaterAt;
    bool m_floaterDrag = false;
    wxPoint m_floaterGrab; // logical offset of the mouse within the floater
    bool m_magnifying = false;
    wxPoint m_lensAt; // logical

    // Drawn picture cache: valid while its size matches the scaled size.
    wxBitmap m_cache;
    wxSize m_cacheSize;

    // Mouse drags.
    bool m_dragging = false;
    wxPoint m_dragStart;     // window coordinates
    wxPoint m_scrollAtStart; // pan
    viewer::RegionPoint m_anchor;
    std::vector<viewer::RegionPoint> m_outline; // free hand and polygon points being drawn
    wxRect m_zoomRect;                          // zoom rectangle being drawn (logical)
};

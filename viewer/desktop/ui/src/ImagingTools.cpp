/*
 * Connects the imaging menu, the region and view tools and the clipboard commands to the session
 * and the image window. An imaging command gathers its values from a colour chooser, a dialog or
 * the defaults, runs on the session, limited to a drawn region if there is one, and tells the host
 * when the image changed. A pasted picture takes a longer way: it floats in the window until the
 * window calls back to place it, and only then is it merged and committed. The session is fetched
 * from the host at each use and may be null.
 */
#include "lentaraui/ImagingTools.h"

#include "desktop/Desktop.h"
#include "desktopwx/WxText.h"
#include "lentara/CommandIds.h"
#include "lentara/ImagingCommands.h"
#include "lentara/LentaraPreferences.h"
#include "lentara/ViewSession.h"
#include "lentaraui/ImagingDialogs.h"
#include "viewershared/RegionMask.h"
#include "viewersharedui/ImageWindow.h"

#include <wx/clipbrd.h>
#include <wx/colordlg.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace lentara;
using desktopwx::ToWx;

namespace {

struct RegionTool {
    int id;
    viewer::RegionType type;
};

// BindAll and OnRegion both work from this table. A new shape also needs its item in
// CreateImagingMenu.
constexpr RegionTool kRegionTools[] = {
    {ID_REGION_TRIANGLE, viewer::kRegionTriangle}, {ID_REGION_RECTANGLE, viewer::kRegionRectangle},
    {ID_REGION_ROUNDED, viewer::kRegionRounded},   {ID_REGION_ELLIPSE, viewer::kRegionEllipse},
    {ID_REGION_FREEHAND, viewer::kRegionFreehand}, {ID_REGION_POLYGON, viewer::kRegionPolygon},
};

// A clipboard picture as a 24-bit image.
raster::Image FromWxImage(const wxImage& picture) {
    // Returns an empty image when the picture is invalid or memory cannot be had; OnPasteRegion
    // tests for that.
    raster::Image image;
    if (!picture.IsOk() || !image.Allocate(picture.GetWidth(), picture.GetHeight(), 24))
        return {};
    const unsigned char* data = picture.GetData();
    const std::size_t row = static_cast<std::size_t>(picture.GetWidth()) * 3;
    // wxImage packs its rows, so a picture 5 wide has 15 bytes per row. The target is reached
    // through Row, so its own row spacing does not matter.
    for (int y = 0; y < picture.GetHeight(); ++y)
        std::memcpy(image.Row(y), data + row * static_cast<std::size_t>(y), row);
    return image;
}

} // namespace

CImagingTools::CImagingTools(wxFrame& frame, ImageWindow& window, Host& host)
    : m_frame(frame), m_window(window), m_host(host) {
    // Bitmaps travel through the clipboard as PNG.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // An empty result means the user cancelled, and OnImagingCommand then runs nothing.
    chooseColour = [this]() -> std::optional<wxColour> {
        wxColourData data;
        data.SetChooseFull(true);
        wxColourDialog dialog(&m_frame, &data);
        if (m_host.RunModal(dialog) != wxID_OK)
            return std::nullopt;
        return dialog.GetColourData().GetColour();
    };
    // These callbacks, like the handlers bound in BindAll, capture this object, so it has to live
    // as long as the window and the frame can call them.
    m_window.onPlaceFloater = [this] { PlaceFloater(); };
    m_window.onDropFloater = [this] { m_frame.SetStatusText("Ready", 0); };
    BindAll();
}

// Not kept in a member, because CVEKApp closes the old document and makes a new one whenever a
// file is opened.
ViewSession* CImagingTools::Session() const {
    return m_host.ImagingSession();
}

// The shared condition for changing the image or using a view tool: a session, a picture in it and
// no playback, which would replace the page meanwhile.
bool CImagingTools::ImageReady() const {
    const ViewSession* session = Session();
    return session && session->HasImage() && !session->IsRunning();
}

void CImagingTools::Changed() {
    m_host.ImageChanged();
}

// The caller receives the menu and has to hand it on or delete it; the submenus belong to it once
// they are appended.
wxMenu* CImagingTools::CreateImagingMenu() const {
    // The result of the lookup is used without a test, so an id given to this helper must be one
    // that FindImagingCommand knows.
    auto text = [](int id) { return ToWx(FindImagingCommand(id)->menuText); };
    auto add = [&](wxMenu* menu, std::initializer_list<int> ids) {
        for (int id : ids)
            menu->Append(WxId(id), text(id));
    };
    auto* orientation = new wxMenu;
    add(orientation, {ID_FLIP, ID_REVERSE});
    auto* rotate = new wxMenu;
    add(rotate, {ID_ROTATE_90, ID_ROTATE_180, ID_ROTATE_270, ID_ROTATE_ANGLE});
    orientation->AppendSubMenu(rotate, "Rotate");
    add(orientation, {ID_SHEAR, ID_RESIZE, ID_RESAMPLE});

    auto* colour = new wxMenu;
    add(colour, {ID_GRAYSCALE, ID_COLOR_DEPTH});
    auto* halftone = new wxMenu;
    add(halftone, {ID_HALFTONE_VIEW, ID_HALFTONE_PRINT});
    colour->AppendSubMenu(halftone, "HalfTone");
    add(colour, {ID_INVERT, ID_SOLARIZE, ID_FILL});

    auto* artistic = new wxMenu;
    add(artistic,
        {ID_BLEND, ID_BLUR, ID_FIND_EDGES, ID_MOSAIC, ID_OILIFY, ID_POSTER, ID_SHARPEN, ID_SMOOTH, ID_STAMP});
    auto* intensity = new wxMenu;
    add(intensity, {ID_BRIGHTNESS, ID_CONTRAST, ID_GAMMA, ID_HUE, ID_SATURATION, ID_EQUALIZE});

    auto* regional = new wxMenu;
    // Cancel Tool has no command behind it and no key: always disabled.
    regional->Append(WxId(ID_CANCEL_TOOL), "&Cancel Tool\tCtrl+Q");
    // These are check items because the update handler in BindAll calls Check on them to mark the
    // current shape.
    regional->AppendCheckItem(WxId(ID_REGION_TRIANGLE), "&Triangle");
    regional->AppendCheckItem(WxId(ID_REGION_RECTANGLE), "&Rectangle");
    regional->AppendCheckItem(WxId(ID_REGION_ROUNDED), "R&ounded Rectangle");
    regional->AppendCheckItem(WxId(ID_REGION_ELLIPSE), "&Ellipse");
    regional->AppendCheckItem(WxId(ID_REGION_FREEHAND), "&Free Hand");
    regional->AppendCheckItem(WxId(ID_REGION_POLYGON), "&Polygon");
    regional->AppendSeparator();
    regional->Append(WxId(ID_COPY), "Copy Region");
    regional->Append(WxId(ID_PASTE_REGION), text(ID_PASTE_REGION));
    // The menu's Ctrl+Q is only a label: no accelerator comes from a popup.

    auto* menu = new wxMenu;
    menu->AppendSubMenu(orientation, "Orientation");
    menu->AppendSubMenu(colour, "Color");
    menu->AppendSubMenu(artistic, "Artistic");
    menu->AppendSubMenu(intensity, "Intensity");
    menu->AppendSubMenu(regional, "Regional");
    return menu;
}

void CImagingTools::BindAll() {
    // The condition is stored as a function and asked at each update event, so the menu follows
    // the state without being told.
    auto enable = [this](int id, std::function<bool()> enabled) {
        m_frame.Bind(
            wxEVT_UPDATE_UI, [enabled](wxUpdateUIEvent& event) { event.Enable(enabled()); }, WxId(id));
    };
    for (const ImagingCommand& c : ImagingCommands()) {
        // The handlers keep a copy of the id, since the loop variable is gone when they run.
        const int id = c.id;
        m_frame.Bind(
            wxEVT_MENU, [this, id](wxCommandEvent&) { OnImagingCommand(id); }, WxId(id));
        // While a pasted picture floats, it is placed or dropped before anything else changes the image.
        enable(id, [this, id] { return ImagingAvailable(id) && ImageReady() && !m_window.HasFloater(); });
    }
    enable(ID_CANCEL_TOOL, [] { return false; });
    for (const RegionTool& r : kRegionTools) {
        const int id = r.id;
        const viewer::RegionType type = r.type;
        m_frame.Bind(
            wxEVT_MENU, [this, id](wxCommandEvent&) { OnRegion(id); }, WxId(id));
        m_frame.Bind(
            wxEVT_UPDATE_UI,
            [this, type](wxUpdateUIEvent& event) {
                // Unlike the imaging commands, drawing a region needs only a picture, so it stays
                // available during playback; OnRegion applies the same test.
                const ViewSession* session = Session();
                event.Enable(session && session->HasImage());
                // Both tests are needed: the first leaves the item unticked while another kind of
                // tool is on, the second picks the shape.
                event.Check(m_window.GetToolType() == ImageWindow::kToolRegion &&
                            m_window.GetRegionType() == type);
            },
            WxId(id));
    }
    struct Toggle {
        int id;
        void (CImagingTools::*handler)();
        ImageWindow::ToolType tool;
    } toggles[] = {
        {ID_ZOOM, &CImagingTools::OnZoom, ImageWindow::kToolZoom},
        {ID_ZOOM_RECT, &CImagingTools::OnZoomRect, ImageWindow::kToolZoomRect},
        {ID_PAN, &CImagingTools::OnPan, ImageWindow::kToolPan},
        {ID_MAGNIFY, &CImagingTools::OnMagnify, ImageWindow::kToolMagnifier},
    };
    for (const Toggle& t : toggles) {
        // Copied out of the entry because the array is local to this method, while the handlers
        // outlive it.
        const auto handler = t.handler;
        const ImageWindow::ToolType tool = t.tool;
        m_frame.Bind(
            wxEVT_MENU, [this, handler](wxCommandEvent&) { (this->*handler)(); }, WxId(t.id));
        m_frame.Bind(
            wxEVT_UPDATE_UI,
            [this, tool](wxUpdateUIEvent& event) {
                event.Enable(ImageReady());
                event.Check(m_window.GetToolType() == tool);
            },
            WxId(t.id));
    }
    m_frame.Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnCopyRegion(); }, WxId(ID_COPY));
    // Needs no region, since OnCopyRegion copies the whole image when none is drawn.
    enable(ID_COPY, [this] { return ImageReady(); });
}

// Tests the conditions again instead of trusting that the menu item was disabled.
void CImagingTools::OnImagingCommand(int id) {
    const ImagingCommand* command = FindImagingCommand(id);
    ViewSession* session = Session();
    if (!command || !session || !ImageReady() || !ImagingAvailable(id))
        return;
    // Pasting changes nothing yet, so it leaves before any values are gathered; PlaceFloater does
    // the change later.
    if (id == ID_PASTE_REGION) {
        OnPasteRegion();
        return;
    }
    // These defaults stand for commands without a dialog; the branches below replace them in part
    // or in full.
    ImagingValues values = InitialValues(*command, session->Shown());
    if (command->dialog == ImagingDialog::Colour) {
        const std::optional<wxColour> colour = chooseColour();
        if (!colour)
            return;
        values.colour = {colour->Red(), colour->Green(), colour->Blue()};
    } else if (command->dialog != ImagingDialog::None) {
        CImagingDlg dialog(&m_frame, *command, session->Shown());
        if (m_host.RunModal(dialog) != wxID_OK)
            return; // nothing ran: the image and its undo level stay as they were
        values = dialog.GetValues();
    }
    wxBusyCursor wait;
    // A drawn region limits the command to its pixels, as a selection does in any image editor.
    std::optional<raster::Region> region;
    if (m_window.HasRegion())
        region = viewer::ToRasterRegion(m_window.GetRegion());
    // A null region means the whole image. The views are refreshed only when the run reports a
    // change.
    if (RunImagingCommand(*session, id, values, region ? &*region : nullptr) == RunResult::Changed)
        Changed();
}

// True means that the next click switches the tool on, false that it switches it off. The handler
// that turns a tool on calls this first and flips its own flag afterwards.
void CImagingTools::ResetToggles() {
    m_bZoom = m_bZoomRect = m_bMagnify = m_bPan = true;
}

// The first click finds the flag true, selects the tool, sets all four flags and flips its own to
// false; the second selects no tool and flips it back to true. If Pan is clicked in between, its
// reset makes the zoom flag true again, so the next click on Zoom switches it on.
void CImagingTools::OnZoom() {
    if (!ImageReady())
        return;
    if (m_bZoom) {
        // Zooming changes the view, not the image: the undo level stays; Original can reset the zoom.
        Session()->MarkViewChanged();
        m_window.SetZoomFactor(0.2);
        m_window.SetToolType(ImageWindow::kToolZoom);
        ResetToggles();
    } else {
        m_window.SetToolType(ImageWindow::kToolNone);
    }
    // Has to come after ResetToggles, which would otherwise set the flag back to true and make the
    // second click select the tool again.
    m_bZoom = !m_bZoom;
}

void CImagingTools::OnZoomRect() {
    if (!ImageReady())
        return;
    if (m_bZoomRect) {
        // Marked as a view change for the same reason as in OnZoom.
        Session()->MarkViewChanged();
        m_window.SetToolType(ImageWindow::kToolZoomRect);
        ResetToggles();
    } else {
        m_window.SetToolType(ImageWindow::kToolNone);
    }
    m_bZoomRect = !m_bZoomRect;
}

void CImagingTools::OnPan() {
    if (!ImageReady())
        return;
    if (m_bPan) {
        m_window.SetToolType(ImageWindow::kToolPan);
        ResetToggles();
    } else {
        m_window.SetToolType(ImageWindow::kToolNone);
    }
    m_bPan = !m_bPan;
}

void CImagingTools::OnMagnify() {
    if (!ImageReady())
        return;
    if (m_bMagnify) {
        // The frame type is shared with the region tools, where OnRegion sets 0, so either side
        // sets its own when picked.
        m_window.SetRgnFrameType(2);
        m_window.SetToolType(ImageWindow::kToolMagnifier);
        ResetToggles();
    } else {
        m_window.SetToolType(ImageWindow::kToolNone);
    }
    m_bMagnify = !m_bMagnify;
}

// An id that is not in the table changes nothing.
void CImagingTools::OnRegion(int id) {
    const ViewSession* session = Session();
    if (!session || !session->HasImage())
        return;
    for (const RegionTool& r : kRegionTools)
        if (r.id == id) {
            m_window.SetToolType(ImageWindow::kToolRegion);
            m_window.SetRegionType(r.type);
            m_window.SetRgnFrameType(0);
        }
}

void CImagingTools::OnCopyRegion() {
    if (!ImageReady())
        return;
    // The region's bounding box when one is drawn, white outside its shape; else the whole image.
    if (m_window.HasRegion())
        m_window.CopyRegionToClipboard();
    else
        m_window.CopyImageToClipboard();
}

void CImagingTools::OnPasteRegion() {
    raster::Image piece;
    {
        // The block limits the lock to the reading, so the clipboard is free again before the
        // picture starts to float. A clipboard that cannot be opened or holds no bitmap ends the
        // paste quietly.
        wxClipboardLocker locker;
        if (!locker || !wxTheClipboard->IsSupported(wxDF_BITMAP))
            return;
        wxBitmapDataObject data;
        if (!wxTheClipboard->GetData(data) || !data.GetBitmap().IsOk())
            return;
        piece = FromWxImage(data.GetBitmap().ConvertToImage());
    }
    if (piece.Empty())
        return;
    // The picture floats at the top left of what the window shows until it is placed.
    const viewer::RegionPoint at = m_window.ToImage(wxPoint(0, 0));
    // Negative coordinates are raised to 0: a window corner at (-30, 12) in image terms puts the
    // picture at (0, 12), where it starts inside the image.
    m_window.SetFloater(std::move(piece), {std::max(0, at.x), std::max(0, at.y)});
    m_frame.SetStatusText(kFloaterHelp, 0);
}

// Called by the window through onPlaceFloater. The paste is made on a working image, and the
// session takes it over only through CommitImaging, so a failed paste is never committed.
void CImagingTools::PlaceFloater() {
    ViewSession* session = Session();
    if (!m_window.HasFloater() || !session || !session->HasImage())
        return;
    raster::Image result = session->Shown();
    const viewer::RegionPoint at = m_window.GetFloaterPosition();
    const int status = lentara::PasteImage(result, m_window.GetFloater(), at.x, at.y);
    // Position and picture have to be read before this. The floater goes on failure too, so after
    // the warning the user has to paste again.
    m_window.DropFloater();
    m_frame.SetStatusText("Ready", 0);
    if (status != raster::kOk) {
        desktop::Messages().Show(FailureMessage(status), kProgramName, desktop::Buttons::Ok,
                                 desktop::Icon::Warning);
        return;
    }
    if (CommitImaging(*session, std::move(result), false) == RunResult::Changed)
        Changed();
}

// A picture still floating is discarded, not placed, so a reset never alters the image. The flags
// are reset along with the tool, so that the next click on any of the four view tools switches it
// on.
void CImagingTools::ResetTools() {
    ResetToggles();
    m_window.CancelRgn();
    m_window.DropFloater();
    m_window.SetToolType(ImageWindow::kToolNone);
    m_frame.SetStatusText("Ready", 0);
}

// The desktop viewer's Imaging menu and its tools on the frame: the image commands (with their
// dialogs), the region shapes, Copy and Paste Region through the clipboard, and the Zoom,
// ZoomRect, Pan and Magnify toggles of the toolbar.
#pragma once

#include <wx/colour.h>

#include <functional>
#include <optional>

class ImageWindow;
class wxDialog;
class wxFrame;
class wxMenu;
namespace lentara {
class ViewSession;
}

class CImagingTools {
public:
    // What the tools ask of the program that holds them: the open document and the dialogs.
    class Host {
    public:
        // The open document's session; nothing while no document is open.
        virtual lentara::ViewSession* ImagingSession() = 0;
        // The document's image changed: its views show it.
        virtual void ImageChanged() = 0;
        // Runs a modal dialog and returns its result.
        virtual int RunModal(wxDialog& dialog) = 0;

    protected:
        ~Host() = default;
    };

    // The commands are bound on `frame`, act on `window`, and must not outlive either or `host`.
    CImagingTools(wxFrame& frame, ImageWindow& window, Host& host);

    // The Imaging popup: Orientation, Color, Artistic, Intensity and Regional.
    wxMenu* CreateImagingMenu() const;

    // Runs a command of the Imaging table (its dialog first where it has one).
    void OnImagingCommand(int id);
    void OnZoom();
    void OnZoomRect();
    void OnPan();
    void OnMagnify();
    void OnRegion(int id);
    void OnCopyRegion();
    void OnPasteRegion();
    // Pastes the floating picture where it lies now.
    void PlaceFloater();
    // Original: tool none, the four toggles back, no region, no floating picture.
    void ResetTools();

    // 1 (true) when the next use turns the tool on.
    bool m_bZoom = true, m_bZoomRect = true, m_bMagnify = true, m_bPan = true;

    // The Fill colour chooser; nothing when cancelled. Tests replace it.
    std::function<std::optional<wxColour>()> chooseColour;

private:
    lentara::ViewSession* Session() const;
    bool ImageReady() const; // an image is shown and Play is not running
    void Changed();          // the views show the new image
    void ResetToggles();
    void BindAll();

    wxFrame& m_frame;
    ImageWindow& m_window;
    Host& m_host;
};

// The status bar text while a pasted picture floats.
inline constexpr const char* kFloaterHelp =
    "Drag the pasted picture into place, then double-click it or press Enter. Esc drops it.";

// The Imaging menu's commands without a window: one table of command id -> operation, caption,
// OK text, size change and update hint; the values their dialogs collect; running a command on
// a copy of the shown image and entering the result into the view's one level of undo.
#pragma once

#include "raster/Image.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace raster {
class Region;
}

namespace lentara {

class ViewSession;

// Command ids of the Imaging menu (the toolbar's Zoom, ZoomRect, Pan, Magnify and Copy are in
// CommandIds.h).
enum ImagingId : int {
    ID_FLIP = 32774,
    ID_REVERSE = 32775,
    ID_ROTATE_ANGLE = 32778,
    ID_SHEAR = 32779,
    ID_RESIZE = 32782,
    ID_RESAMPLE = 32783,
    ID_POSTER = 32788,
    ID_MOSAIC = 32789,
    ID_BLUR = 32790,
    ID_SMOOTH = 32791,
    ID_SHARPEN = 32792,
    ID_BLEND = 32794,
    ID_STAMP = 32795,
    ID_FIND_EDGES = 32797,
    ID_OILIFY = 32798,
    ID_COLOR_DEPTH = 32809,
    ID_BRIGHTNESS = 32811,
    ID_HUE = 32813,
    ID_SATURATION = 32814,
    ID_GAMMA = 32815,
    ID_INVERT = 32816,
    ID_FILL = 32817,
    ID_SOLARIZE = 32818,
    ID_HALFTONE_VIEW = 32821,
    ID_HALFTONE_PRINT = 32822,
    ID_GRAYSCALE = 32823,
    ID_EQUALIZE = 32828,
    ID_PASTE_REGION = 32870,
    ID_REGION_TRIANGLE = 32872,
    ID_REGION_RECTANGLE = 32873,
    ID_REGION_ROUNDED = 32874,
    ID_REGION_ELLIPSE = 32875,
    ID_REGION_FREEHAND = 32876,
    ID_REGION_POLYGON = 32877,
    ID_ROTATE_90 = 32880,
    ID_ROTATE_180 = 32881,
    ID_ROTATE_270 = 32882,
    ID_CANCEL_TOOL = 32939,
    ID_CONTRAST = 32942,
};

// What collects a command's values before it runs.
enum class ImagingDialog {
    None,       // runs at once
    Angle,      // an angle and a back colour (rotate, shear)
    Size,       // width and height
    ColorDepth, // bits per pixel and dithering
    Halftone,   // the screen angle
    Level,      // one value (the LevelSpec of the command)
    Colour,     // the system colour chooser (Fill)
};

// View update after a change: 0 nothing, 1 palette, 2 recompute the view rectangle.
struct ImagingCommand {
    int id;
    std::string_view menuText;
    ImagingDialog dialog;
    std::string_view feature; // the caption's feature name; empty without a caption
    int captionNumber;
    std::string_view okText;
    std::string_view button2; // the dialog's third button
    bool sizeChanges;
    int hint;
};

// Every command of the table, in menu order within each submenu.
std::span<const ImagingCommand> ImagingCommands();
const ImagingCommand* FindImagingCommand(int id);
// "Feature----------" followed by the feature name.
std::string DialogCaption(const ImagingCommand& command);

// The one value of a Level dialog: shown as value / divisor.
struct LevelSpec {
    std::string_view label;
    int minimum, maximum, initial;
    int divisor = 1;
};
std::optional<LevelSpec> LevelFor(int id);

// Whether the raster layer offers the command's operation in this build; the menu shows the
// others disabled.
bool ImagingAvailable(int id);

// Colour depths the Color Depth dialog offers.
enum class Depth { Bits1, Bits4, Bits8, Grey8, Bits24 };

struct ImagingValues {
    int level = 0;             // Level dialogs, in the dialog's own units (before the divisor)
    double angle = 0;          // degrees, clockwise: rotate, shear, halftone
    bool vertical = false;     // shear: slant the columns instead of the rows
    raster::Rgb colour;        // rotate and shear back colour, Fill colour
    int width = 0, height = 0; // size dialogs
    Depth depth = Depth::Bits24;
    int dither = 0; // to 1 bit: 0 none, 1 Floyd-Steinberg, 2 Stucki, 3 ordered
};

// The values a command's dialog starts with for this image.
ImagingValues InitialValues(const ImagingCommand& command, const raster::Image& image);

// Runs the command's operation on `image` in place; a raster status. On failure the image is
// left exactly as it was. Paste Region and the tools are not operations of this kind.
int ApplyImaging(int id, const ImagingValues& values, raster::Image& image);

// Places `piece` (any depth) with its top left at (x, y) of `image`, clipped to the image. The
// result keeps the image's depth when the piece fits in it (a black and white piece on a 1-bit
// page, a grey piece on a grey one); otherwise the image becomes RGB.
int PasteImage(raster::Image& image, const raster::Image& piece, int x, int y);

// A reduced copy for a dialog's preview: at most `side` pixels on the longer side, as levels.
raster::Image PreviewCopy(const raster::Image& image, int side);

enum class RunResult { Changed, Unchanged, Failed };

// Runs the command on a copy of the shown image. Only a real change becomes the shown image and
// takes the undo level; an unchanged result leaves undo, redo and Original as they were; a
// failure shows its message and leaves everything as it was. With a drawn `region`, a command
// that keeps the size changes only the pixels under the region; one that changes the size (turns,
// shear, resize) works on the whole image.
RunResult RunImagingCommand(ViewSession& session, int id, const ImagingValues& values,
                            const raster::Region* region = nullptr);
// The same for a result made elsewhere (Paste Region).
RunResult CommitImaging(ViewSession& session, raster::Image result, bool sizeChanges);

// The message shown when a command fails with this status.
std::string FailureMessage(int status);

} // namespace lentara

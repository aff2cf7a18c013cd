/*
 * Carries out the imaging commands on the picture a session is showing. One constant table
 * describes the commands and their dialogs, a second holds the range of those that take a level,
 * and InitialValues turns both into the values a dialog opens with. RunImagingCommand copies the
 * shown image, lets ApplyImaging change the copy, and hands it back through CommitImaging, so a
 * failed command ends in a message and leaves the session alone. Pasting has its own entry point,
 * PasteImage, which works on a caller's image.
 */
#include "lentara/ImagingCommands.h"

#include "desktop/Desktop.h"
#include "lentara/LentaraPreferences.h"
#include "lentara/ViewSession.h"
#include "raster/Effects.h"
#include "raster/Operations.h"
#include "raster/Region.h"
#include "raster/Status.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace lentara {

namespace {

using D = ImagingDialog;

// COLORREF values are 0x00BBGGRR.
constexpr raster::Rgb FromColorRef(unsigned ref) {
    // Red sits in the low byte, so 0x8000FF gives red 255, green 0 and blue 128.
    return {static_cast<std::uint8_t>(ref & 0xFF), static_cast<std::uint8_t>((ref >> 8) & 0xFF),
            static_cast<std::uint8_t>((ref >> 16) & 0xFF)};
}

// Ids must be unique, because FindImagingCommand returns the first match. A new row also needs a
// case in ApplyImaging, and a row in kLevels if its dialog is D::Level. ID_PASTE_REGION has no
// such case: ApplyImaging answers kUnsupported for it.
constexpr ImagingCommand kCommands[] = {
    // Orientation
    {ID_FLIP, "Flip", D::None, "", 0, "", "", false, 0},
    {ID_REVERSE, "Reverse", D::None, "", 0, "", "", false, 0},
    {ID_ROTATE_90, "90 Clockwise", D::None, "", 0, "", "", true, 2},
    {ID_ROTATE_180, "180 Clockwise", D::None, "", 0, "", "", true, 0},
    {ID_ROTATE_270, "270 Clockwise", D::None, "", 0, "", "", true, 2},
    {ID_ROTATE_ANGLE, "Specify Angle", D::Angle, "Rotate", 91, "Rotate", "Help", true, 2},
    {ID_SHEAR, "Shear", D::Angle, "Shear", 93, "Shear", "Help", true, 2},
    {ID_RESIZE, "Resize", D::Size, "Resize", 61, "Resize", "Help", true, 2},
    {ID_RESAMPLE, "Resample", D::Size, "Resample", 62, "Resample", "Help", true, 2},
    // Color
    {ID_GRAYSCALE, "Grayscale", D::None, "", 0, "", "", false, 1},
    {ID_COLOR_DEPTH, "Color Depth", D::ColorDepth, "Color Resolution", 31, "Color Res", "Help", false, 1},
    {ID_HALFTONE_VIEW, "View", D::Halftone, "Halftone", 76, "Halftone", "Help", false, 1},
    {ID_HALFTONE_PRINT, "Print", D::Halftone, "Halftone", 76, "Halftone", "Help", false, 1},
    {ID_INVERT, "Invert", D::None, "", 0, "", "", false, 1},
    {ID_SOLARIZE, "Solarize", D::Level, "Solarize", 84, "Solarize", "Help", false, 1},
    {ID_FILL, "Fill", D::Colour, "", 0, "", "", false, 1},
    // Artistic
    {ID_BLEND, "Blend", D::Level, "Blend", 117, "Blend", "Help", false, 0},
    {ID_BLUR, "Blur", D::Level, "Blur", 79, "Blur", "Help", false, 1},
    {ID_FIND_EDGES, "Find Edges", D::None, "", 0, "", "", false, 0},
    {ID_MOSAIC, "Mosaic", D::Level, "Mosaic", 78, "Apply", "Mosaic??", false, 1},
    {ID_OILIFY, "Oilify", D::Level, "Oilify", 81, "Oilify", "Help", false, 1},
    {ID_POSTER, "Poster", D::Level, "Poster", 77, "Poster", "Help", false, 1},
    {ID_SHARPEN, "Sharpen", D::Level, "Sharpen", 70, "Sharpen", "Help", false, 1},
    {ID_SMOOTH, "Smooth", D::Level, "Smooth", 80, "Smooth", "Help", false, 1},
    {ID_STAMP, "Stamp", D::Level, "Stamp", 111, "Emboss", "Help", false, 0},
    // Intensity
    {ID_BRIGHTNESS, "Brightness", D::Level, "Brightness", 71, "Bright", "Help", false, 1},
    {ID_CONTRAST, "Contrast", D::Level, "Contrast", 72, "Contrast", "Help", false, 1},
    {ID_GAMMA, "Gamma", D::Level, "Gamma Correct", 120, "Gamma", "Help", false, 1},
    {ID_HUE, "Hue", D::Level, "Hue", 75, "Hue", "Help", false, 1},
    {ID_SATURATION, "Saturation", D::Level, "Saturation", 73, "Saturate", "Help", false, 1},
    {ID_EQUALIZE, "Equalize", D::None, "", 0, "", "", false, 1},
    // Regional
    {ID_PASTE_REGION, "Paste Region", D::None, "", 0, "", "", false, 0},
};

struct LevelRow {
    int id;
    LevelSpec spec;
};

// The numbers are lowest, highest and initial value. Gamma is held in hundredths, so 10 to 500
// means 0.10 to 5.00 once ApplyImaging divides by 100. Brightness, contrast, hue and saturation
// start at 0, which ApplyImaging treats as no change. The ranges are not enforced here;
// ApplyImaging does its own clamping where a filter needs it.
constexpr LevelRow kLevels[] = {
    {ID_SOLARIZE, {"Threshold", 0, 255, 128}},
    {ID_BLEND, {"Range", 1, 100, 10}},
    {ID_BLUR, {"Size", 1, 20, 3}},
    {ID_MOSAIC, {"Tile size", 2, 100, 8}},
    {ID_OILIFY, {"Size", 1, 10, 3}},
    {ID_POSTER, {"Levels", 2, 64, 8}},
    {ID_SHARPEN, {"Size", 1, 10, 2}},
    {ID_SMOOTH, {"Passes", 1, 10, 1}},
    {ID_STAMP, {"Depth", 1, 100, 50}},
    {ID_BRIGHTNESS, {"Brightness", -100, 100, 0}},
    {ID_CONTRAST, {"Contrast", -100, 100, 0}},
    {ID_GAMMA, {"Gamma", 10, 500, 100, 100}},
    {ID_HUE, {"Angle", -180, 180, 0}},
    {ID_SATURATION, {"Saturation", -100, 100, 0}},
};

// The size check runs first, so a refused size never reaches Image::Allocate. Callers report
// either refusal as kNoMemory, which FailureMessage words as a result that is too large.
bool Allocate(raster::Image& image, int width, int height, int bits) {
    return raster::SizeAllowed(width, height, bits) && image.Allocate(width, height, bits);
}

// The image as 24-bit RGB.
int ToRgb(const raster::Image& src, raster::Image& dst) {
    raster::Image levels;
    // Everything is brought to plain levels first, so just two cases remain: already 24-bit, or
    // pixels to look up in a palette. dst is written only after the last step that can fail.
    if (const int s = raster::ToLevels(src, levels); s != raster::kOk)
        return s;
    if (levels.Bits() == 24) {
        dst = std::move(levels);
        return raster::kOk;
    }
    raster::Image rgb;
    if (!Allocate(rgb, levels.Width(), levels.Height(), 24))
        return raster::kNoMemory;
    if (const int s = raster::PaletteToRgb(levels, levels.Whole(), rgb, rgb.Whole()); s != raster::kOk)
        return s;
    // The new image was allocated from a size and depth alone, so the source's resolution has to
    // be carried over by hand.
    rgb.resolution = src.resolution;
    dst = std::move(rgb);
    return raster::kOk;
}

// The image as 8-bit grey.
int ToGreyImage(const raster::Image& src, raster::Image& dst) {
    // An 8-bit grey image is copied as it stands, palette included, with no conversion.
    if (src.Bits() == 8 && src.IsGrey()) {
        dst = src;
        return raster::kOk;
    }
    raster::Image grey;
    if (!Allocate(grey, src.Width(), src.Height(), 8))
        return raster::kNoMemory;
    // A 1-bit source is widened by To8Bit, while other depths are reduced by ToGrey. Both fill an
    // 8-bit image, which then gets the grey palette below so that its indexes show as grey levels.
    const int s = src.Bits() == 1 ? raster::To8Bit(src, src.Whole(), grey, grey.Whole())
                                  : raster::ToGrey(src, src.Whole(), grey, grey.Whole());
    if (s != raster::kOk)
        return s;
    grey.SetGreyPalette();
    grey.resolution = src.resolution;
    dst = std::move(grey);
    return raster::kOk;
}

// Writes `result` over `image` only when the work succeeded.
int Take(raster::Image& image, raster::Image&& result, int status) {
    // Callers pass std::move(out) and the call that fills out in the same argument list. That
    // works in either evaluation order, because std::move only binds a reference here and the
    // contents move inside this body, after the status is known.
    if (status != raster::kOk)
        return status;
    // The result takes over the old resolution, so callers need not set it. A transform that
    // changes the resolution must not finish here; see RotateQuarter.
    result.resolution = image.resolution;
    image = std::move(result);
    return raster::kOk;
}

// Same-size transform through a fresh image, so a failure never leaves half a result.
template <typename F> int SameSize(raster::Image& image, F op) {
    // op receives the source and an output of equal size and depth, and returns a raster status.
    // It must not touch the source, which is still the caller's image.
    raster::Image out;
    if (!Allocate(out, image.Width(), image.Height(), image.Bits()))
        return raster::kNoMemory;
    // 8-bit pixels are palette indexes, so moved pixels keep their colours only if the output has
    // the same palette and palette size. Both are set before op runs.
    out.Palette() = image.Palette();
    out.SetPaletteSize(image.PaletteSize());
    return Take(image, std::move(out), op(image, out));
}

// A quarter turn swaps width and height, so the output is allocated as height by width. It does
// not end in Take, which would put the unswapped resolution back.
int RotateQuarter(raster::Image& image, bool clockwise) {
    raster::Image out;
    if (!Allocate(out, image.Height(), image.Width(), image.Bits()))
        return raster::kNoMemory;
    out.Palette() = image.Palette();
    out.SetPaletteSize(image.PaletteSize());
    std::swap(out.resolution.x, out.resolution.y);
    const int s = raster::Rotate90(clockwise, image, image.Whole(), out, out.Whole());
    if (s != raster::kOk)
        return s;
    // Read before the move replaces image. The axes trade places with the pixels: a page at 204 by
    // 98 becomes 98 by 204, which keeps its proportions right when the two differ.
    const raster::Resolution r = image.resolution;
    image = std::move(out);
    image.resolution = {r.y, r.x, r.unit};
    return raster::kOk;
}

// Scales to exactly width by height at the same depth and palette, without keeping proportions.
// Take keeps the resolution, so the physical size implied by it changes along with the pixel
// count.
int Resize(raster::Image& image, int width, int height) {
    if (width < 1 || height < 1)
        return raster::kBadArgument;
    raster::Image out;
    if (!Allocate(out, width, height, image.Bits()))
        return raster::kNoMemory;
    out.Palette() = image.Palette();
    out.SetPaletteSize(image.PaletteSize());
    return Take(image, std::move(out), raster::ResizeArea(image, image.Whole(), out, out.Whole()));
}

// Each case builds its result in a separate image and goes through Take, so a failed conversion
// leaves the caller's image as it was.
int ColorDepth(raster::Image& image, Depth depth, int dither) {
    raster::Image out;
    switch (depth) {
    case Depth::Bits1: {
        // A 1-bit image is already the answer, and leaving early avoids dithering it a second
        // time.
        if (image.Bits() == 1)
            return raster::kOk;
        raster::Image grey;
        if (const int s = ToGreyImage(image, grey); s != raster::kOk)
            return s;
        if (!Allocate(out, image.Width(), image.Height(), 1))
            return raster::kNoMemory;
        // The dither choice is clamped to 0 to 3, so a stray value such as 7 acts as 3 instead of
        // reaching To1Bit.
        return Take(image, std::move(out),
                    raster::To1Bit(std::clamp(dither, 0, 3), grey, grey.Whole(), out, out.Whole()));
    }
    case Depth::Bits4:
    case Depth::Bits8: {
        raster::Image rgb;
        if (const int s = ToRgb(image, rgb); s != raster::kOk)
            return s;
        // Both depths are stored as 8-bit images and differ in the number of colours asked for, 16
        // or 256. An image reduced to 16 colours therefore still reports 8 bits.
        if (!Allocate(out, image.Width(), image.Height(), 8))
            return raster::kNoMemory;
        return Take(
            image, std::move(out),
            raster::RgbToPalette(depth == Depth::Bits4 ? 16 : 256, rgb, rgb.Whole(), out, out.Whole()));
    }
    case Depth::Grey8:
        return Take(image, std::move(out), ToGreyImage(image, out));
    case Depth::Bits24:
        return Take(image, std::move(out), ToRgb(image, out));
    }
    // Reached only when depth holds a value that is none of the enumerators above.
    return raster::kBadArgument;
}

// Find Edges: the edges, then the image before the filter combined into them (each level the
// lighter of the two), so the outlines stand out on the picture. Both steps work on copies: a
// failed filter changes nothing.
int FindEdgesCombined(raster::Image& image) {
    raster::Image edges;
    if (const int s = raster::ToLevels(image, edges); s != raster::kOk)
        return s;
    if (const int s = raster::FindEdges(edges, 1); s != raster::kOk)
        return s;
    // The edges are the target, and image is still the picture from before the filter because
    // nothing has written to it yet.
    if (const int s = raster::Combine(edges, image, raster::CombineMode::Lighter); s != raster::kOk)
        return s;
    return Take(image, std::move(edges), raster::kOk);
}

// Levels of a piece of any depth as RGB, or its grey levels; whether it is grey and whether it is
// black and white only.
struct PieceKind {
    // Both start true and are disproved by Kind as it scans. bilevel implies grey, since a
    // coloured pixel clears the two together.
    bool grey = true, bilevel = true;
};

// The image must be 24-bit, as the scan steps three bytes per pixel. Pixels of 0,0,0 and
// 255,255,255 leave both flags set, one of 128,128,128 clears bilevel, and one of 10,10,12 clears
// both and ends the scan.
PieceKind Kind(const raster::Image& rgb) {
    PieceKind k;
    for (int y = 0; y < rgb.Height() && k.grey; ++y) {
        const std::uint8_t* p = rgb.Row(y);
        for (int x = 0; x < rgb.Width(); ++x, p += 3) {
            if (p[0] != p[1] || p[1] != p[2]) {
                k.grey = k.bilevel = false;
                // This leaves the row only; the k.grey test in the outer loop then stops the
                // remaining rows.
                break;
            }
            if (p[0] != 0 && p[0] != 255)
                k.bilevel = false;
        }
    }
    return k;
}

// Compares size and depth first, so the row comparison below reads equally long rows in both
// images. A change of depth alone already makes two images different.
bool Same(const raster::Image& a, const raster::Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Bits() != b.Bits())
        return false;
    // Equal indexes can stand for different colours, so 8-bit images must agree in their palettes
    // too.
    if (a.Bits() == 8 && (a.PaletteSize() != b.PaletteSize() || a.Palette() != b.Palette()))
        return false;
    // Bytes that hold pixels, rounded up: 10 pixels take 2 bytes at 1 bit and 30 at 24 bits.
    // Anything a row has beyond that is left out of the comparison.
    const std::size_t used = (static_cast<std::size_t>(a.Width()) * a.Bits() + 7) / 8;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Row(y), b.Row(y), used) != 0)
            return false;
    return true;
}

} // namespace

std::span<const ImagingCommand> ImagingCommands() {
    return kCommands;
}

// The pointer leads into the constant table, so it stays valid and must not be freed. An unknown
// id gives null.
const ImagingCommand* FindImagingCommand(int id) {
    for (const ImagingCommand& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

std::string DialogCaption(const ImagingCommand& command) {
    return "Feature----------" + std::string(command.feature);
}

// An empty result means the command takes no level, not that its id is unknown.
std::optional<LevelSpec> LevelFor(int id) {
    for (const LevelRow& row : kLevels)
        if (row.id == id)
            return row.spec;
    return std::nullopt;
}

// Tells only that the id has a table row, not that ApplyImaging can run it.
bool ImagingAvailable(int id) {
    return FindImagingCommand(id) != nullptr;
}

// Commands without a level row or a case below keep the defaults of ImagingValues. Size and depth
// are filled in for every command, so a size dialog accepted as it opens asks for the current
// size.
ImagingValues InitialValues(const ImagingCommand& command, const raster::Image& image) {
    ImagingValues v;
    if (const auto level = LevelFor(command.id))
        v.level = level->initial;
    switch (command.id) {
    case ID_ROTATE_ANGLE:
        v.angle = 5;
        v.colour = FromColorRef(0xFF00FF);
        break;
    case ID_SHEAR:
        v.angle = 5;
        v.colour = FromColorRef(0x8000FF);
        break;
    case ID_HALFTONE_VIEW:
    case ID_HALFTONE_PRINT:
        v.angle = 45;
        break;
    default:
        break;
    }
    v.width = image.Width();
    v.height = image.Height();
    // The tests run in order, so a 24-bit image is offered as Bits24 even if every pixel is grey,
    // and only then are grey and coloured 8-bit images told apart. Bits4 is never preselected,
    // because such images are stored as 8-bit.
    v.depth = image.Bits() == 1    ? Depth::Bits1
              : image.Bits() == 24 ? Depth::Bits24
              : image.IsGrey()     ? Depth::Grey8
                                   : Depth::Bits8;
    return v;
}

// Changes image in place and returns a raster status. Some cases build a new image and finish with
// Take, others pass image straight to a raster call, so callers that need the old picture after a
// failure should pass a copy, as RunImagingCommand does.
int ApplyImaging(int id, const ImagingValues& v, raster::Image& image) {
    if (image.Empty())
        return raster::kNotAllocated;
    // A double, so that the divisions below keep their fraction: level 3 halved is 1.5, not 1.
    const double level = v.level;
    // A level at its neutral value leaves the image as it is (a 1-bit page stays 1-bit).
    const bool neutral = id == ID_GAMMA ? v.level == 100 : v.level == 0;
    switch (id) {
    case ID_FLIP:
        return SameSize(image, [](const raster::Image& src, raster::Image& out) {
            return raster::Flip(src, src.Whole(), out, out.Whole());
        });
    case ID_REVERSE:
        return SameSize(image, [](const raster::Image& src, raster::Image& out) {
            return raster::Mirror(src, src.Whole(), out, out.Whole());
        });
    case ID_ROTATE_90:
        return RotateQuarter(image, true);
    case ID_ROTATE_270:
        return RotateQuarter(image, false);
    case ID_ROTATE_180:
        return SameSize(image, [](const raster::Image& src, raster::Image& out) {
            return raster::Rotate180(src, src.Whole(), out, out.Whole());
        });
    case ID_ROTATE_ANGLE:
        return raster::RotateAny(image, v.angle, v.colour);
    case ID_SHEAR:
        // The angle goes to one axis and the other gets 0, so a single command never shears both
        // ways.
        return v.vertical ? raster::Shear(image, 0, v.angle, v.colour)
                          : raster::Shear(image, v.angle, 0, v.colour);
    case ID_RESIZE:
        return Resize(image, v.width, v.height);
    case ID_RESAMPLE:
        return raster::Resample(image, v.width, v.height, raster::ResampleFilter::Cubic);
    case ID_GRAYSCALE: {
        raster::Image grey;
        return Take(image, std::move(grey), ToGreyImage(image, grey));
    }
    case ID_COLOR_DEPTH:
        return ColorDepth(image, v.depth, v.dither);
    case ID_INVERT:
        return SameSize(image, [](const raster::Image& src, raster::Image& out) {
            return raster::Negative(src, src.Whole(), out, out.Whole());
        });
    case ID_SOLARIZE:
        return raster::Solarize(image, std::clamp(v.level, 0, 255));
    case ID_FILL:
        return raster::FillColour(image, v.colour);
    case ID_HALFTONE_VIEW:
        return raster::Halftone(image, raster::HalftoneKind::View, v.angle);
    case ID_HALFTONE_PRINT:
        return raster::Halftone(image, raster::HalftoneKind::Print, v.angle);
    case ID_OILIFY:
        return raster::Oilify(image, std::clamp(v.level, 1, 32));
    case ID_BLEND:
        return raster::Blend(image, std::clamp(v.level, 1, 100));
    case ID_BLUR:
        // The second value is half the size but at least 0.5: size 3 gives 1.5, size 1 gives 0.5.
        // Sharpen follows the same rule.
        return raster::Blur(image, std::max(1, v.level), std::max(0.5, level / 2));
    case ID_FIND_EDGES:
        return FindEdgesCombined(image);
    case ID_MOSAIC:
        return raster::Mosaic(image, std::max(1, v.level));
    case ID_POSTER:
        // The upper bound here is 256, wider than the 64 the dialog offers, so other callers may
        // ask for more levels.
        return raster::Posterize(image, std::clamp(v.level, 2, 256));
    case ID_SHARPEN:
        return raster::Sharpen(image, std::max(1, v.level), std::max(0.5, level / 2));
    case ID_SMOOTH: {
        // The passes build on each other in a copy, so a failure in a later pass discards the
        // earlier ones as well. A level of 0 or less still makes one pass.
        raster::Image work = image;
        for (int i = 0; i < std::max(1, v.level); ++i)
            if (const int s = raster::Smooth(work); s != raster::kOk)
                return s;
        return Take(image, std::move(work), raster::kOk);
    }
    case ID_STAMP:
        // The dialog's 50 becomes 1.0 and 100 becomes 2.0. Levels below 5 are all raised to 0.1.
        return raster::Emboss(image, 1, std::max(0.1, level / 50));
    case ID_BRIGHTNESS:
        if (neutral)
            return raster::kOk;
        return raster::BrightnessContrast(image, level, 0);
    case ID_CONTRAST:
        if (neutral)
            return raster::kOk;
        return raster::BrightnessContrast(image, 0, level);
    case ID_GAMMA:
        if (neutral)
            return raster::kOk;
        // Hundredths to a factor: 220 becomes 2.2. The lower bound keeps the factor above zero for
        // levels of 0 or less.
        return raster::Gamma(image, std::max(0.01, level / 100));
    case ID_HUE:
        if (neutral)
            return raster::kOk;
        return raster::Modulate(image, 100, 100, level);
    case ID_SATURATION:
        if (neutral)
            return raster::kOk;
        // Modulate takes percentages with 100 as no change, so the level is an offset: -100 gives
        // 0, 50 gives 150. Hue above leaves both percentages at 100 and passes its angle instead.
        return raster::Modulate(image, 100, 100 + level, 0);
    case ID_EQUALIZE:
        return raster::Equalize(image);
    default:
        return raster::kUnsupported;
    }
}

// x and y place the piece's top left corner and may be negative, in which case the part still
// overlapping is pasted. With a piece 50 wide, x = -50 misses the image and x = -49 leaves one
// column on it.
int PasteImage(raster::Image& image, const raster::Image& piece, int x, int y) {
    if (image.Empty() || piece.Empty())
        return raster::kNotAllocated;
    // A piece wholly off the image changes nothing.
    if (x >= image.Width() || y >= image.Height() || x + piece.Width() <= 0 || y + piece.Height() <= 0)
        return raster::kOk;
    // The piece in the smallest depth that holds it, so a black and white piece keeps a 1-bit
    // page 1-bit and a grey one a grey page grey.
    raster::Image rgb;
    if (const int s = ToRgb(piece, rgb); s != raster::kOk)
        return s;
    const PieceKind kind = Kind(rgb);
    raster::Image small;
    if (kind.grey) {
        if (!Allocate(small, rgb.Width(), rgb.Height(), kind.bilevel ? 1 : 8))
            return raster::kNoMemory;
        for (int py = 0; py < rgb.Height(); ++py) {
            const std::uint8_t* p = rgb.Row(py);
            // The three channels are equal in a grey piece, so reading the first is enough. In a
            // black and white piece that byte is 0 or 255, which becomes bit 0 or 1.
            for (int px = 0; px < rgb.Width(); ++px)
                small.Set(px, py, kind.bilevel ? (p[3 * px] ? 1u : 0u) : p[3 * px]);
        }
    } else {
        small = std::move(rgb);
    }
    // The paste goes into a copy, so a failure part way through cannot show in image.
    raster::Image target = image;
    const int status = raster::PasteImage(target, small, x, y);
    return Take(image, std::move(target), status);
}

// Fits the image into a square of the given side, keeping its proportions. Failures of any kind
// return an empty image, so callers should test for that.
raster::Image PreviewCopy(const raster::Image& image, int side) {
    raster::Image levels;
    if (image.Empty() || side < 1 || raster::ToLevels(image, levels) != raster::kOk)
        return {};
    // Capped at 1.0, so small images are not enlarged. 3000 by 2000 with side 300 gives a scale of
    // 0.1 and a copy of 300 by 200.
    const double scale = std::min(1.0, static_cast<double>(side) / std::max(image.Width(), image.Height()));
    const int w = std::max(1, static_cast<int>(std::lround(image.Width() * scale)));
    // A very long, flat image could round to nothing: 5000 by 10 at side 100 gives a height of
    // 0.2, which is raised to 1.
    const int h = std::max(1, static_cast<int>(std::lround(image.Height() * scale)));
    if (w == levels.Width() && h == levels.Height())
        return levels;
    raster::Image out;
    if (!out.Allocate(w, h, levels.Bits()))
        return {};
    out.Palette() = levels.Palette();
    if (raster::ResizeArea(levels, levels.Whole(), out, out.Whole()) != raster::kOk)
        return {};
    return out;
}

// Both texts promise an unchanged image, which holds because RunImagingCommand applies the command
// to a copy.
std::string FailureMessage(int status) {
    if (status == raster::kNoMemory)
        return "The result of this command would be too large. The image was left unchanged.";
    return std::string("This command cannot be applied to the image (") + raster::StatusText(status) +
           "). The image was left unchanged.";
}

// A result identical to the shown image, such as a flipped blank page, does not reach ReplaceShown
// and is reported as Unchanged. sizeChanges is passed on as given; it is not worked out from the
// two sizes.
RunResult CommitImaging(ViewSession& session, raster::Image result, bool sizeChanges) {
    if (Same(result, session.Shown()))
        return RunResult::Unchanged;
    session.ReplaceShown(std::move(result), sizeChanges);
    return RunResult::Changed;
}

// An unknown id or a session without an image fails silently. A message appears only when
// ApplyImaging itself reports a failure.
RunResult RunImagingCommand(ViewSession& session, int id, const ImagingValues& values) {
    const ImagingCommand* command = FindImagingCommand(id);
    if (!command || !session.HasImage())
        return RunResult::Failed;
    raster::Image work = session.Shown();
    if (const int s = ApplyImaging(id, values, work); s != raster::kOk) {
        desktop::Messages().Show(FailureMessage(s), kProgramName, desktop::Buttons::Ok,
                                 desktop::Icon::Warning);
        return RunResult::Failed;
    }
    return CommitImaging(session, std::move(work), command->sizeChanges);
}

} // namespace lentara

// Font values of the annotation line ("12b/Arial") and of multitext lines ("12bi(Arial)"), and the
// font state the two share within one conversion call.
#pragma once

#include "raster/Text.h"

#include <string>
#include <string_view>

namespace raskel {

// Pitch-and-family values as the font values choose them.
inline constexpr int kPitchFixed = 1;
inline constexpr int kFamilyRoman = 16;
inline constexpr int kFamilySwiss = 32;

// Face and pitch-and-family value last chosen in the current call; empty and 0 at its start.
struct FontState {
    std::string face;
    int pitchFamily = 0;
};

struct FontChoice {
    double size = 0; // the number at the start of the size-and-letters field
    bool bold = false, italic = false, underline = false;
    std::string face;    // empty: the pitch-and-family value decides
    int pitchFamily = 0; // 0, kPitchFixed, kFamilyRoman or kFamilySwiss
};

// "size and letters[/face]". Letters: b bold, i italic, u underline; without a face, r a roman
// family, c a fixed-pitch font, otherwise swiss. A named face keeps the pitch-and-family value
// last chosen. Updates `state`.
FontChoice ChooseAnnotationFont(std::string_view fontValue, FontState& state);

// "size and letters[(face)]": with "(", the face is the text up to the next ")" (or the end of the
// field when there is none), trimmed, and the pitch-and-family value stays as last chosen; without
// it, the face stays as last chosen and the letters choose the pitch-and-family value. Updates
// `state`.
FontChoice ChooseMultiTextFont(std::string_view field, FontState& state);

// Cell height in pixels: the size times 1.5 (20 when that is below 1) times resolution / 100.
int CellHeightFor(double size, int resolution);
// Average character width in pixels for pages whose pixels are much wider than tall (horizontal
// over vertical resolution above 1.9); 0 otherwise, leaving the face its own proportions.
int CharWidthFor(int xres, int yres);

// The request for the text layer. `angle` in degrees.
raster::FontRequest MakeFontRequest(const FontChoice& choice, int height, int width, double angle);

} // namespace raskel

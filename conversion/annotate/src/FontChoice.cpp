/*
 * Turns font values into a FontChoice and that into a request for the text layer. Both Choose
 * functions read size and style from the letters, then write the face and pitch-and-family value
 * through the caller's FontState, so the order of calls affects later results. The height and
 * width helpers are independent of that state and supply the pixel sizes for MakeFontRequest.
 */
#include "annotate/FontChoice.h"

#include "ascii/Ascii.h"

#include "annotate/AnnotationText.h"

#include <algorithm>
#include <cmath>

namespace raskel {

namespace {

std::string Trim(std::string_view text) {
    return std::string(ascii::Trim(text, " "));
}

// Expects lower-cased letters. They may stand in any order and anywhere in the field: "12bi" and
// "ib12" both set bold and italic, but only the first has a size, as the number must lead.
void ApplyLetters(FontChoice& choice, const std::string& letters) {
    choice.size = LeadingNumber(letters);
    choice.bold = letters.find('b') != std::string::npos;
    choice.italic = letters.find('i') != std::string::npos;
    choice.underline = letters.find('u') != std::string::npos;
}

// Roman wins when both "r" and "c" are present.
int FamilyFromLetters(const std::string& letters) {
    if (letters.find('r') != std::string::npos)
        return kFamilyRoman;
    if (letters.find('c') != std::string::npos)
        return kPitchFixed;
    return kFamilySwiss;
}

} // namespace

FontChoice ChooseAnnotationFont(std::string_view fontValue, FontState& state) {
    std::string value(fontValue);
    std::size_t slash = value.find('/');
    std::string letters = ascii::Lower(value.substr(0, slash));
    std::string face;
    if (slash != std::string::npos) {
        std::size_t next = value.find('/', slash + 1);
        face =
            Trim(value.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1));
    }
    FontChoice choice;
    ApplyLetters(choice, letters);
    // The face is overwritten even when empty, the pitch-and-family value only without a face. So
    // "12r" followed by "12/Arial" gives Arial with kFamilyRoman still set.
    if (face.empty())
        state.pitchFamily = FamilyFromLetters(letters);
    state.face = face;
    choice.face = state.face;
    choice.pitchFamily = state.pitchFamily;
    return choice;
}

FontChoice ChooseMultiTextFont(std::string_view field, FontState& state) {
    std::string lower = ascii::Lower(field);
    FontChoice choice;
    std::size_t open = lower.find('(');
    if (open != std::string::npos) {
        std::size_t close = lower.find(')', open + 1);
        // The face keeps its own case; only the letters are lower-cased.
        std::string_view original =
            field.substr(open + 1, close == std::string::npos ? std::string_view::npos : close - open - 1);
        state.face = Trim(original);
        // Only the part before the face is searched for letters; otherwise the "i" in "12(Arial)"
        // would switch on italic.
        ApplyLetters(choice, lower.substr(0, open + 1));
    } else {
        ApplyLetters(choice, lower);
        state.pitchFamily = FamilyFromLetters(lower);
    }
    choice.face = state.face;
    choice.pitchFamily = state.pitchFamily;
    return choice;
}

int CellHeightFor(double size, int resolution) {
    // Size 12 at resolution 200 gives 18 * 2 = 36 pixels; a missing size counts as 20 and gives
    // 40.
    double height = size * 1.5;
    if (height < 1)
        height = 20;
    return RoundWhole(height * resolution / 100.0);
}

int CharWidthFor(int xres, int yres) {
    if (yres <= 0)
        return 0;
    double ratio = static_cast<double>(xres) / yres;
    // At 200 by 100 the ratio is 2 and the width 24 * 2 - 1 = 47.
    return ratio > 1.9 ? RoundWhole(24 * ratio - 1) : 0;
}

raster::FontRequest MakeFontRequest(const FontChoice& choice, int height, int width, double angle) {
    raster::FontRequest request;
    request.face = choice.face;
    // A pitch-and-family value of 0, as in a fresh FontState, also ends up as Swiss.
    request.family = choice.pitchFamily == kFamilyRoman  ? raster::FontFamily::Roman
                     : choice.pitchFamily == kPitchFixed ? raster::FontFamily::Modern
                                                         : raster::FontFamily::Swiss;
    request.height = height;
    request.width = width;
    request.bold = choice.bold;
    request.italic = choice.italic;
    request.underline = choice.underline;
    request.angle = angle;
    return request;
}

} // namespace raskel

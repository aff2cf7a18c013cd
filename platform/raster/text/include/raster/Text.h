// Text drawing onto the raster image model: fonts found through fontconfig, glyphs rendered by
// FreeType without anti-aliasing, so what lands on a 1-bit page is exactly what lands on a grey or
// colour page. Ink is black; an opaque line first fills its text cell with white.
//
// Metrics: a font's height is the height of its character cell (ascent plus descent) in pixels;
// a non-zero width is the average character width in pixels and scales the glyphs horizontally.
// A line's reference point is the top left corner of its cell; an angle turns the line about
// that point, counter-clockwise in degrees (90: the text runs upwards).
#pragma once

#include "raster/Image.h"

#include <memory>
#include <string>
#include <string_view>

namespace raster {

// Generic family used when no face is named, or when the named face is not installed.
enum class FontFamily { Swiss, Roman, Modern };

struct FontRequest {
    std::string face; // family name such as "DejaVu Sans"; empty: the generic family decides
    FontFamily family = FontFamily::Swiss;
    int height = 0; // cell height in pixels; 0 or less: 16
    int width = 0;  // average character width in pixels; 0 or less: the font's own proportions
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double angle = 0; // degrees, counter-clockwise
};

enum class TextAlign { Left, Centre, Right };

class Font {
public:
    // Finds the installed font nearest to the request and sizes it. Returns null when no
    // scalable font can be found or loaded (fontconfig without fonts, a broken font file).
    static std::unique_ptr<Font> Open(const FontRequest& request);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int CellHeight() const;
    int Ascent() const;
    // Advance of a line of text in pixels along its direction (the text is UTF-8, or Windows-1252
    // when it is not valid UTF-8).
    int TextWidth(std::string_view text) const;
    // File of the face that was chosen, for messages and tests.
    const std::string& FilePath() const;

    struct Impl;

private:
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
    friend int DrawTextAt(Image&, const Area&, const Font&, int, int, std::string_view, bool);
    friend int DrawTextInBox(Image&, const Area&, const Font&, TextAlign, std::string_view, bool);
};

// Draws one line with its cell's top left corner at (x, y), turned by the font's angle, clipped to
// `clip` (which is itself clipped to the image). `opaque` fills the cell with white first.
// Returns kOk, kNotAllocated for an empty image, kBadBits for a depth the model does not know.
int DrawTextAt(Image& image, const Area& clip, const Font& font, int x, int y, std::string_view text,
               bool opaque);

// Draws the text in `box`: lines are cut at "\n" (a "\r" before it is dropped) and stacked from the
// box's top, one cell height apart; each line is placed left, centred or right in the box, and
// everything is clipped to the box. The font's angle is not used. Returns as DrawTextAt.
int DrawTextInBox(Image& image, const Area& box, const Font& font, TextAlign align, std::string_view text,
                  bool opaque);

// Code points of a text: UTF-8 when the whole text is valid UTF-8, otherwise Windows-1252.
std::u32string DecodeText(std::string_view text);

} // namespace raster

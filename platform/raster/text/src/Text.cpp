/*
 * Finds a font, sizes it to a pixel cell and paints lines of text into an image, one black or
 * white pixel at a time. Font::Open takes a file from FindFont and fills an Impl, which measuring
 * and drawing then share. Both drawing calls check the image, cut their area to it, decode the
 * text and hand lines to DrawLine, which lays paper first, then glyphs, then the underline,
 * through a Painter that enforces the clip. LineWidth and DrawLine must add up the same advances,
 * or backgrounds, alignment and underlines would stop fitting the glyphs.
 */
#include "raster/Text.h"

#include "raster/Status.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

namespace raster {

namespace {

// Our own fontconfig configuration, loaded once and only read afterwards; freed at exit so that
// nothing of it outlives the process's leak checks.
std::mutex g_fontconfigMutex;

struct FontConfig {
    FcConfig* config = nullptr;
    bool loaded = false;
    ~FontConfig() {
        if (config)
            FcConfigDestroy(config);
    }
    // Takes no lock itself, so the caller must hold g_fontconfigMutex. A failed load is remembered
    // too: later calls return null without trying again.
    FcConfig* Get() {
        if (!loaded) {
            loaded = true;
            config = FcInitLoadConfigAndFonts();
        }
        return config;
    }
};
FontConfig g_fontconfig;

// Weight and slant describe the font that was found, not the one asked for. Open compares them
// with the request to decide what has to be imitated.
struct FoundFont {
    std::string file;
    int index = 0;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
};

bool FindFont(const FontRequest& request, FoundFont& found) {
    std::lock_guard lock(g_fontconfigMutex);
    FcConfig* config = g_fontconfig.Get();
    if (!config)
        return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    // Family order is preference order: the named face goes in first and the generic family after
    // it as the fallback.
    if (!request.face.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(request.face.c_str()));
    const char* generic = request.family == FontFamily::Roman    ? "serif"
                          : request.family == FontFamily::Modern ? "monospace"
                                                                 : "sans-serif";
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions complete the pattern and have to run before FcFontMatch, which compares
    // installed fonts with the finished pattern.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    // The string belongs to `match`, so it is copied into `found` before the pattern is destroyed.
    // A missing weight, slant or index leaves the default in FoundFont.
    FcChar8* file = nullptr;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        found.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &found.index);
        FcPatternGetInteger(match, FC_WEIGHT, 0, &found.weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &found.slant);
    }
    FcPatternDestroy(match);
    return ok;
}

} // namespace

// Measuring and drawing both load glyphs into the face's single slot, so even const calls change
// shared state and one Font must not be used from two threads at once.
struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    std::string file;
    int cellHeight = 0;
    int ascent = 0;
    double scaleX = 1;     // horizontal stretch from the requested average width
    bool embolden = false; // bold asked for, the face found is not bold
    bool slant = false;    // italic asked for, the face found is upright
    bool underline = false;
    double angle = 0;     // radians, counter-clockwise
    int underlineTop = 0; // from the cell's top, pixels
    int underlineHeight = 1;

    // The face goes before the library that owns it. The null checks let Open return at any failed
    // step and leave the clean-up to this destructor.
    ~Impl() {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }

    // Advance of one glyph in pixels (unhinted, before the horizontal stretch).
    double Advance(char32_t c) const {
        // A character the font lacks gets index 0, the missing-glyph shape, and is measured with
        // that shape's advance.
        FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
            return 0;
        // The linear advance is 16.16 fixed point: 557056 / 65536 is 8.5 pixels.
        double a = face->glyph->linearHoriAdvance / 65536.0;
        // Imitated bold widens each glyph by a 24th of the cell, one pixel for a 24 pixel cell.
        // DrawLine adds the same amount to its pen.
        if (embolden)
            a += cellHeight / 24.0;
        return a;
    }

    // The sum stays fractional and callers round it once; rounding each glyph would let the error
    // grow with the length of the line.
    double LineWidth(const std::u32string& text) const {
        double w = 0;
        for (char32_t c : text)
            w += Advance(c) * scaleX;
        return w;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Font::~Font() = default;

std::unique_ptr<Font> Font::Open(const FontRequest& request) {
    FoundFont found;
    if (!FindFont(request, found))
        return nullptr;
    auto impl = std::make_unique<Impl>();
    if (FT_Init_FreeType(&impl->library) != 0)
        return nullptr;
    if (FT_New_Face(impl->library, found.file.c_str(), found.index, &impl->face) != 0 ||
        !FT_IS_SCALABLE(impl->face))
        return nullptr;
    FT_Face face = impl->face;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    const int height = request.height > 0 ? request.height : 16;
    // Size the face so that ascender plus descender fill the cell exactly.
    const double units = static_cast<double>(face->ascender) - face->descender;
    if (units <= 0)
        return nullptr;
    // The descender is negative, hence the subtraction above. With ascender 1900, descender -500
    // and height 24, one unit is 0.01 pixel; an em of 2048 units is then 20.48 pixels, passed on
    // as 1311 in 64ths. At 72 dpi a point equals a pixel.
    const double pixelsPerUnit = height / units;
    const double emPixels = face->units_per_EM * pixelsPerUnit;
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(emPixels * 64)), 72, 72) != 0)
        return nullptr;
    impl->file = found.file;
    impl->cellHeight = height;
    impl->ascent = static_cast<int>(std::lround(face->ascender * pixelsPerUnit));
    // Styles are imitated only where the match falls short: a demibold face is not thickened, and
    // an oblique one is not slanted again.
    impl->embolden = request.bold && found.weight < FC_WEIGHT_DEMIBOLD;
    impl->slant = request.italic && found.slant == FC_SLANT_ROMAN;
    impl->underline = request.underline;
    impl->angle = request.angle * std::numbers::pi / 180.0;
    // The stretch is the requested width over the natural average: 12 over 8 gives 1.5. Without a
    // usable OS/2 average the advance of "x" stands in; Advance leaves scaleX out, so it can be
    // called before that is set.
    if (request.width > 0) {
        double average = 0;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            os2 && os2->xAvgCharWidth > 0)
            average = os2->xAvgCharWidth * pixelsPerUnit;
        else
            average = impl->Advance(U'x');
        if (average > 0)
            impl->scaleX = request.width / average;
    }
    // FreeType gives the centre of the underline, so half the thickness is taken off to reach its
    // top edge. With ascent 19, position -1.5 and thickness 1, the top is 19 + 1 = 20.
    double position = face->underline_position * pixelsPerUnit; // below the baseline: negative
    double thickness = std::max(1.0, face->underline_thickness * pixelsPerUnit);
    impl->underlineHeight = static_cast<int>(std::lround(thickness));
    impl->underlineTop = impl->ascent + static_cast<int>(std::lround(-position - thickness / 2));
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<Font>(new Font(std::move(impl)));
}

int Font::CellHeight() const {
    return m_impl->cellHeight;
}
int Font::Ascent() const {
    return m_impl->ascent;
}
const std::string& Font::FilePath() const {
    return m_impl->file;
}
int Font::TextWidth(std::string_view text) const {
    return static_cast<int>(std::lround(m_impl->LineWidth(DecodeText(text))));
}

// The first pass stops at the first sequence that is not valid UTF-8, and reaching the end is the
// proof of validity. One bad byte therefore sends the whole text through the Windows-1252 table.
std::u32string DecodeText(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80             ? 0
                    : (b & 0xE0) == 0xC0 ? 1
                    : (b & 0xF0) == 0xE0 ? 2
                    : (b & 0xF8) == 0xF0 ? 3
                                         : -1;
        // Stops on a byte that cannot start a sequence, or on a sequence whose last byte would lie
        // past the end of the text.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size())
            break;
        // The shift keeps the payload bits of the lead byte: 5, 4 or 3 for one, two or three
        // following bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            auto n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) {
                bad = true;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        // Smallest code point each length may carry. This rejects overlong forms such as C0 80,
        // which decodes to 0, below 0x80; surrogates and values above 0x10FFFF are refused as
        // well.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (bad || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            break;
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    if (i == text.size())
        return out;
    // Not UTF-8: Windows-1252, whose 0x80..0x9F hold printable characters where Latin-1 has
    // controls (the five unassigned bytes stay as they are).
    static constexpr char16_t k1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    out.clear();
    for (char ch : text) {
        auto b = static_cast<unsigned char>(ch);
        out.push_back(b >= 0x80 && b < 0xA0 ? k1252[b - 0x80] : b);
    }
    return out;
}

namespace {

// Writes black or white pixels of any depth the model holds.
class Painter {
public:
    // The two pixel values are settled once here: palette indexes at 8 bits, colours at 24,
    // otherwise 0 for black and 1 for white. The clip is the only bounds test in this class, so
    // callers pass one already cut to the image.
    Painter(Image& image, const Area& clip) : m_image(image), m_clip(clip) {
        if (image.Bits() == 8) {
            m_black = Nearest(0);
            m_white = Nearest(255);
        } else if (image.Bits() == 24) {
            m_black = 0;
            m_white = 0xFFFFFF;
        } else {
            m_black = 0;
            m_white = 1;
        }
    }
    // All four edges of an Area are inclusive, which is why widths and far edges elsewhere add 1.
    bool Inside(int x, int y) const {
        return x >= m_clip.left && x <= m_clip.right && y >= m_clip.top && y <= m_clip.bottom;
    }
    void Ink(int x, int y) {
        if (Inside(x, y))
            m_image.Set(x, y, m_black);
    }
    void Paper(int x, int y) {
        if (Inside(x, y))
            m_image.Set(x, y, m_white);
    }
    const Area& Clip() const { return m_clip; }

private:
    // Sums the differences of the three channels from a grey level. Of equally near entries the
    // lowest index wins, and an empty palette yields 0.
    std::uint32_t Nearest(int level) const {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < m_image.PaletteSize(); ++i) {
            const Rgb& c = m_image.Palette()[static_cast<std::size_t>(i)];
            long d = std::labs(c.r - level) + std::labs(c.g - level) + std::labs(c.b - level);
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        return static_cast<std::uint32_t>(best);
    }
    Image& m_image;
    Area m_clip;
    std::uint32_t m_black = 0, m_white = 1;
};

// A rectangle in text space (u along the line, v down across it, both from the cell's top left)
// painted through the turn onto the image: every pixel whose centre falls inside is set.
void FillTextRect(Painter& painter, double ox, double oy, double angle, double u0, double u1, double v0,
                  double v1, bool ink) {
    const double c = std::cos(angle), s = std::sin(angle);
    // Direction of the line is (c, -s) on the image (y down); across it, downwards, is (s, c).
    double xs[4], ys[4];
    // Turns the four corners to get a bounding box to scan. At 90 degrees the corner u = 30, v = 0
    // lands 30 pixels straight above the origin.
    const double us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int k = 0; k < 4; ++k) {
        xs[k] = ox + us[k] * c + vs[k] * s;
        ys[k] = oy - us[k] * s + vs[k] * c;
    }
    const Area& clip = painter.Clip();
    if (clip.Empty())
        return;
    // Clamped to the clip while still floating point, so far-off rectangles convert safely.
    auto within = [](double v, int low, int high) {
        // The extra pixel on either side keeps a rectangle wholly outside from being pulled onto
        // the clip's edge. For a clip of 0 to 99 and a rectangle from 500 to 600, x0 is 100 and x1
        // is 99, so the loop does not run.
        return static_cast<int>(std::clamp(v, static_cast<double>(low) - 1, static_cast<double>(high) + 1));
    };
    int x0 = std::max(clip.left, within(std::floor(*std::min_element(xs, xs + 4)), clip.left, clip.right));
    int x1 = std::min(clip.right, within(std::ceil(*std::max_element(xs, xs + 4)), clip.left, clip.right));
    int y0 = std::max(clip.top, within(std::floor(*std::min_element(ys, ys + 4)), clip.top, clip.bottom));
    int y1 = std::min(clip.bottom, within(std::ceil(*std::max_element(ys, ys + 4)), clip.top, clip.bottom));
    // Near edges are included and far edges excluded, so touching rectangles do not share pixels.
    // Moving both bounds by eps stops rounding in the sine and cosine from deciding pixels that
    // lie exactly on an edge.
    const double eps = 1e-9;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Turns the pixel's centre back into text space, the inverse of the corner mapping
            // above, so a turned rectangle is filled without holes.
            double dx = x + 0.5 - ox, dy = y + 0.5 - oy;
            double u = dx * c - dy * s, v = dx * s + dy * c;
            if (u >= u0 - eps && u < u1 - eps && v >= v0 - eps && v < v1 - eps) {
                if (ink)
                    painter.Ink(x, y);
                else
                    painter.Paper(x, y);
            }
        }
}

// Has to pass before a Painter is built, since Painter treats every depth other than 8 and 24 as
// 1-bit.
int CheckImage(const Image& image) {
    if (image.Empty())
        return kNotAllocated;
    if (image.Bits() != 1 && image.Bits() != 8 && image.Bits() != 24)
        return kBadBits;
    return kOk;
}

Area Intersect(const Area& a, const Area& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// One line with its cell's top left at (ox, oy) on the image, turned by `angle`.
void DrawLine(Painter& painter, const Font::Impl& font, double ox, double oy, double angle,
              const std::u32string& text, bool opaque) {
    const double width = font.LineWidth(text);
    if (opaque)
        FillTextRect(painter, ox, oy, angle, 0, width, 0, font.cellHeight, false);
    if (painter.Clip().Empty())
        return;

    const double c = std::cos(angle), s = std::sin(angle);
    // Glyph transform (y up, as FreeType has it): stretch, optional slant, then the turn.
    const double shear = font.slant ? 0.2 : 0;
    const double a = font.scaleX, b = shear;
    FT_Matrix matrix;
    // The product of the turn and the stretch with slant, in 16.16 fixed point. Unturned, with
    // stretch 1.5 and a slant, xx is 98304, xy 13107, yx 0 and yy 65536.
    matrix.xx = static_cast<FT_Fixed>(std::lround((c * a) * 65536));
    matrix.xy = static_cast<FT_Fixed>(std::lround((c * b - s) * 65536));
    matrix.yx = static_cast<FT_Fixed>(std::lround((s * a) * 65536));
    matrix.yy = static_cast<FT_Fixed>(std::lround((s * b + c) * 65536));
    // Hinting fits outlines to the upright pixel grid, so it is kept only when the glyph is not
    // turned, stretched or slanted.
    const FT_Int32 flags = FT_LOAD_NO_BITMAP | (angle != 0 || a != 1 || shear != 0 ? FT_LOAD_NO_HINTING : 0);

    // Baseline origin: down by the ascent across the line.
    const double bx = ox + font.ascent * s, by = oy + font.ascent * c;
    // A glyph lies within `pad` of its pen position. Glyphs farther than that from the clip are
    // measured but not rendered, and once the pen is farther than that beyond every corner of the
    // clip nothing more of the line can show.
    const Area& clip = painter.Clip();
    const double pad = 2.0 * (font.cellHeight + font.ascent + 1) * std::max(1.0, font.scaleX);
    // Largest distance from the baseline origin to a corner of the clip. Being a plain distance,
    // it holds for any angle.
    double reach = 0;
    for (double cx : {double(clip.left), double(clip.right) + 1})
        for (double cy : {double(clip.top), double(clip.bottom) + 1})
            reach = std::max(reach, std::hypot(cx - bx, cy - by));
    reach += pad;
    // Keeps pen positions within the range of int, because ix and iy are converted below for
    // rendered glyphs.
    constexpr double kFar = 1 << 30;
    double pen = 0;
    for (char32_t ch : text) {
        if (pen > reach)
            break;
        const double px = bx + pen * c, py = by - pen * s;
        // The whole pixels place the bitmap and the fraction goes into the glyph transform in
        // 64ths, so spacing is not rounded per glyph. px = 12.25 gives ix 12 and delta.x 16; py =
        // 30.75 gives iy 30 and delta.y -48, negative because FreeType's y points up.
        const double ix = std::floor(px), iy = std::floor(py);
        const double awayX = std::max({clip.left - px, 0.0, px - (clip.right + 1.0)});
        const double awayY = std::max({clip.top - py, 0.0, py - (clip.bottom + 1.0)});
        const bool visible = std::hypot(awayX, awayY) <= pad && std::fabs(px) < kFar && std::fabs(py) < kFar;
        FT_Vector delta;
        delta.x = static_cast<FT_Pos>(std::lround((px - ix) * 64));
        delta.y = static_cast<FT_Pos>(std::lround(-(py - iy) * 64));
        // Takes effect when a glyph is loaded, so it must come before FT_Load_Glyph and be renewed
        // for each pen position.
        FT_Set_Transform(font.face, &matrix, &delta);
        FT_UInt index = FT_Get_Char_Index(font.face, ch);
        if (FT_Load_Glyph(font.face, index, flags) != 0)
            continue;
        FT_GlyphSlot slot = font.face->glyph;
        // The unhinted advance, as LineWidth measures it, so boxes and drawing agree.
        pen +=
            (slot->linearHoriAdvance / 65536.0 + (font.embolden ? font.cellHeight / 24.0 : 0)) * font.scaleX;
        // Tested after the pen has moved, so skipped glyphs still take up their room and later
        // ones stay in place.
        if (!visible || slot->format != FT_GLYPH_FORMAT_OUTLINE)
            continue;
        if (font.embolden)
            FT_Outline_Embolden(&slot->outline,
                                static_cast<FT_Pos>(std::lround(font.cellHeight / 24.0 * 64)));
        // Rendering replaces the outline with a bitmap, so the thickening has to be done before
        // it.
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
            continue;
        const FT_Bitmap& bm = slot->bitmap;
        const int left = static_cast<int>(ix) + slot->bitmap_left;
        // bitmap_top counts upwards from the baseline: with iy 30 and bitmap_top 12 the first row
        // is 18.
        const int top = static_cast<int>(iy) - slot->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const unsigned char* line = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
            for (unsigned col = 0; col < bm.width; ++col)
                if (line[col >> 3] & (0x80 >> (col & 7)))
                    painter.Ink(left + static_cast<int>(col), top + static_cast<int>(row));
        }
    }
    // The transform stays on the face between calls, so it is cleared for whoever loads a glyph
    // next.
    FT_Set_Transform(font.face, nullptr, nullptr);
    if (font.underline)
        FillTextRect(painter, ox, oy, angle, 0, width, font.underlineTop,
                     font.underlineTop + font.underlineHeight, true);
}

} // namespace

int DrawTextAt(Image& image, const Area& clip, const Font& font, int x, int y, std::string_view text,
               bool opaque) {
    if (int s = CheckImage(image); s != kOk)
        return s;
    Painter painter(image, Intersect(clip, image.Whole()));
    // The text is one line here: a "\n" is not a break but is looked up as a glyph like any other
    // character.
    DrawLine(painter, *font.m_impl, x, y, font.m_impl->angle, DecodeText(text), opaque);
    return kOk;
}

int DrawTextInBox(Image& image, const Area& box, const Font& font, TextAlign align, std::string_view text,
                  bool opaque) {
    if (int s = CheckImage(image); s != kOk)
        return s;
    Painter painter(image, Intersect(box, image.Whole()));
    const Font::Impl& impl = *font.m_impl;
    std::size_t start = 0;
    // Kept as a double so that stacking many lines cannot overflow an int.
    double top = box.top;
    // Lines below the clip cannot show; the ones above it are passed over without drawing.
    while (start <= text.size() && top <= painter.Clip().bottom) {
        std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Lines above the clip skip decoding and measuring, but `top` still moves down for them.
        if (top + impl.cellHeight >= painter.Clip().top) {
            std::u32string decoded = DecodeText(line);
            const double width = std::round(impl.LineWidth(decoded));
            double left = box.left;
            if (align == TextAlign::Centre)
                left = box.left + std::trunc((box.right + 1.0 - box.left - width) / 2);
            else if (align == TextAlign::Right)
                left = box.right + 1.0 - width;
            DrawLine(painter, impl, left, top, 0, decoded, opaque);
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
        top += impl.cellHeight;
    }
    return kOk;
}

} // namespace raster

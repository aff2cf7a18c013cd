/*
 * Builds shapes as pixel masks and uses them to limit image operations, cut-outs and pastes. A
 * shape is kept as a kind plus an inclusive bounding box, and is read one row at a time as a list
 * of inclusive column runs. The image functions clip that box to the image, work on the rectangle,
 * and let the runs decide which pixels reach the result. When two images differ in depth or
 * palette, both are first converted to a common form and the target is replaced at the end.
 */
#include "raster/Region.h"

#include "raster/Effects.h"
#include "raster/Operations.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace raster {
namespace {

// First and last pixel whose centres lie in the closed span a..b of the grid.
std::pair<int, int> Centres(double a, double b) {
    // The centre of pixel x is at x + 0.5, so the span 0.5..2.5 gives 0 and 2. A span holding no
    // centre, such as 0.6..1.4, gives 1 and 0: first after last means no pixels.
    return {static_cast<int>(std::ceil(a - 0.5)), static_cast<int>(std::floor(b - 0.5))};
}

// Clips the run to columns 0..width-1 and drops it when nothing is left, so a call may add no run;
// the polygon code compares sizes to find out.
void AddRun(std::vector<std::pair<int, int>>& runs, std::pair<int, int> run, int width) {
    run.first = std::max(run.first, 0);
    run.second = std::min(run.second, width - 1);
    if (run.first <= run.second)
        runs.push_back(run);
}

// Areas include their last row and column, hence the -1. An area wholly outside the image comes
// back with its edges crossed, which callers catch through Empty().
Area Clip(const Area& a, const Image& image) {
    return {std::max(a.left, 0), std::max(a.top, 0), std::min(a.right, image.Width() - 1),
            std::min(a.bottom, image.Height() - 1)};
}

// The leftmost pixel is the highest bit of its byte: x = 10 is byte 1, shifted right by 5.
inline int GetBit(const std::uint8_t* row, int x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Rewrites the whole byte but changes one bit, so the seven neighbouring pixels keep their values.
inline void PutBit(std::uint8_t* row, int x, int v) {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
    row[x >> 3] = static_cast<std::uint8_t>(v ? row[x >> 3] | mask : row[x >> 3] & ~mask);
}

// Copies n pixels from column sx of one row to column dx of another, same depth.
void CopyPixels(const std::uint8_t* s, int sx, std::uint8_t* d, int dx, int n, int bits) {
    // Bilevel pixels go one at a time because sx and dx may sit at different bits of their bytes,
    // and the bytes at both ends can hold pixels that must stay.
    if (bits == 1) {
        for (int i = 0; i < n; ++i)
            PutBit(d, dx + i, GetBit(s, sx + i));
        return;
    }
    const std::size_t bpp = static_cast<std::size_t>(bits / 8);
    std::memcpy(d + dx * bpp, s + sx * bpp, static_cast<std::size_t>(n) * bpp);
}

// Decides whether raw pixel bytes can be copied between the images. At 8 bits a byte is a palette
// index, so equal depth is not enough: the palettes must match too.
bool SameForm(const Image& a, const Image& b) {
    return a.Bits() == b.Bits() && (a.Bits() != 8 || a.Palette() == b.Palette());
}

// Levels of both images, made the same depth (RGB when either is RGB).
int CommonLevels(const Image& a, const Image& b, Image& la, Image& lb) {
    if (const int s = ToLevels(a, la); s != kOk)
        return s;
    if (const int s = ToLevels(b, lb); s != kOk)
        return s;
    if (la.Bits() == lb.Bits())
        return kOk;
    // A reference to the caller's output, so the move below replaces la or lb itself. The RGB copy
    // needs its own image because the 8-bit one is still being read.
    Image& grey = la.Bits() == 8 ? la : lb;
    Image rgb;
    if (!rgb.Allocate(grey.Width(), grey.Height(), 24))
        return kNoMemory;
    if (const int s = PaletteToRgb(grey, grey.Whole(), rgb, rgb.Whole()); s != kOk)
        return s;
    rgb.resolution = grey.resolution;
    grey = std::move(rgb);
    return kOk;
}

// Copies the piece onto the image at (left, top) over the pixels of each row's runs; `runsOf`
// gives the runs of a piece row in piece columns.
template <typename RunsOf> void Place(Image& image, const Image& piece, int left, int top, RunsOf runsOf) {
    std::vector<std::pair<int, int>> runs;
    // Limits the loop to rows present in both: a piece of 10 rows at top = -3 on an image of 5
    // rows fills rows 0..4 from piece rows 3..7.
    const int y0 = std::max(top, 0), y1 = std::min(top + piece.Height(), image.Height());
    for (int y = y0; y < y1; ++y) {
        runsOf(y - top, runs);
        for (auto [first, last] : runs) {
            // Only the image's edges are applied here, in piece columns: with left = -4, columns
            // 0..3 fall off. The runs from runsOf must already lie inside the piece.
            first = std::max(first, -left);
            last = std::min(last, image.Width() - 1 - left);
            if (first <= last)
                CopyPixels(piece.Row(y - top), first, image.Row(y), first + left, last - first + 1,
                           image.Bits());
        }
    }
}

} // namespace

Region Region::Rectangle(const Area& area) {
    Region r;
    r.m_kind = Kind::Rectangle;
    r.m_box = area;
    return r;
}

Region Region::RoundedRectangle(const Area& area, int cornerWidth, int cornerHeight) {
    Region r = Rectangle(area);
    // Leaves an empty area as a plain rectangle, before std::clamp, whose upper bound must not be
    // below its lower one.
    if (area.Empty())
        return r;
    r.m_kind = Kind::Rounded;
    r.m_cornerWidth = std::clamp(cornerWidth, 0, area.Width());
    r.m_cornerHeight = std::clamp(cornerHeight, 0, area.Height());
    return r;
}

Region Region::Ellipse(const Area& area) {
    Region r = Rectangle(area);
    r.m_kind = Kind::Ellipse;
    return r;
}

// Puts the apex at the middle of the top edge and the base along the outer bottom edge, hence the
// + 1. For columns and rows 0..3 the corners are (2,0), (4,4) and (0,4): row 0 holds no pixel, row
// 1 holds 1..2 and row 3 holds 0..3.
Region Region::Triangle(const Area& area) {
    if (area.Empty())
        return {};
    return Polygon({{area.left + area.Width() / 2.0, double(area.top)},
                    {area.right + 1.0, area.bottom + 1.0},
                    {double(area.left), area.bottom + 1.0}});
}

Region Region::Polygon(std::vector<Point> points) {
    Region r;
    if (points.size() < 3)
        return r;
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Point& p : points) {
        // Casting a non-finite or out-of-range double to int is undefined, so one such point
        // rejects the whole polygon. The kind is set after this loop, so the region returned here
        // is still a default one.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > kMaxSide * 4.0 ||
            std::abs(p.y) > kMaxSide * 4.0)
            return r;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const auto [left, right] = Centres(minX, maxX);
    const auto [top, bottom] = Centres(minY, maxY);
    r.m_kind = Kind::Polygon;
    r.m_box = {left, top, right, bottom};
    r.m_points = std::move(points);
    return r;
}

// Asks for the row cut off just after x, so runs further right are never added.
bool Region::Contains(int x, int y) const {
    if (x < 0)
        return false;
    std::vector<std::pair<int, int>> runs;
    Runs(y, x + 1, runs);
    return std::any_of(runs.begin(), runs.end(), [x](auto r) { return r.first <= x && x <= r.second; });
}

// Replaces the contents of `runs` with the row's pixels as inclusive runs, left to right and
// without overlap, clipped to 0..width-1. CopyRegion depends on that order. A row outside the box
// gives an empty list.
void Region::Runs(int y, int width, std::vector<std::pair<int, int>>& runs) const {
    runs.clear();
    if (Empty() || y < m_box.top || y > m_box.bottom || width < 1)
        return;
    const double py = y + 0.5;
    // The box names whole pixels, while the shapes are computed on continuous edges, so the far
    // edges are one past the last pixel.
    const double left = m_box.left, right = m_box.right + 1.0, top = m_box.top, bottom = m_box.bottom + 1.0;
    switch (m_kind) {
    case Kind::None:
        return;
    case Kind::Rectangle:
        AddRun(runs, {m_box.left, m_box.right}, width);
        return;
    case Kind::Rounded: {
        const double rx = m_cornerWidth / 2.0, ry = m_cornerHeight / 2.0;
        double inset = 0;
        // How far the row's centre reaches into the top or bottom corner band, 0 between them.
        // With 8 by 8 corners, row 0 gives 3.5 of 4, an inset of about 2.06, and the run starts 2
        // pixels in from the left.
        const double into = py < top + ry ? top + ry - py : (py > bottom - ry ? py - (bottom - ry) : 0);
        if (into > 0 && ry > 0 && rx > 0) {
            const double d = std::min(into / ry, 1.0);
            inset = rx * (1 - std::sqrt(1 - d * d));
        }
        auto run = Centres(left + inset, right - inset);
        AddRun(runs, run, width);
        return;
    }
    case Kind::Ellipse: {
        const double cx = (left + right) / 2, cy = (top + bottom) / 2, a = (right - left) / 2,
                     b = (bottom - top) / 2;
        // Distance from the centre as a fraction of the half height. In a 4 by 4 box row 0 gives
        // -0.75 and the run 1..2; row 1 gives -0.25 and the run 0..3. Beyond 1 the square root
        // would have no real value.
        const double dy = (py - cy) / b;
        if (std::abs(dy) > 1)
            return;
        const double half = a * std::sqrt(1 - dy * dy);
        AddRun(runs, Centres(cx - half, cx + half), width);
        return;
    }
    case Kind::Polygon: {
        std::vector<double> crossings;
        const std::size_t n = m_points.size();
        for (std::size_t i = 0; i < n; ++i) {
            const Point& a = m_points[i];
            const Point& b = m_points[(i + 1) % n];
            // An end exactly on the line counts as above it, so an outline passing through a
            // vertex there is counted once. Horizontal edges fail this test, which also keeps the
            // division away from zero.
            if ((a.y <= py) != (b.y <= py))
                crossings.push_back(a.x + (py - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        // Even-odd rule: the row is inside between crossings 0 and 1, 2 and 3, and so on.
        // Crossings 1, 3, 5, 9 give the runs 1..2 and 5..8.
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const std::size_t before = runs.size();
            // Half open, so an outline that doubles back on itself holds no pixels and two
            // shapes sharing an edge do not both take its pixels.
            AddRun(runs,
                   {static_cast<int>(std::ceil(crossings[i] - 0.5)),
                    static_cast<int>(std::ceil(crossings[i + 1] - 0.5)) - 1},
                   width);
            // Runs that touch join, so callers see each pixel once.
            if (runs.size() > before && before > 0 && runs[before].first <= runs[before - 1].second + 1) {
                runs[before - 1].second = std::max(runs[before - 1].second, runs[before].second);
                runs.pop_back();
            }
        }
        return;
    }
    }
}

// Runs `op` on a copy of the region's bounding box, then writes back only the pixels in the shape.
// `op` therefore sees pixels outside the shape too, and the image is unchanged if it fails.
int ApplyInRegion(Image& image, const Region& region, const std::function<int(Image&)>& op) {
    if (image.Empty())
        return kNotAllocated;
    const Area box = Clip(region.Bounds(), image);
    if (region.Empty() || box.Empty())
        return kBadArgument;
    Image piece;
    if (!piece.Allocate(box.Width(), box.Height(), image.Bits()))
        return kNoMemory;
    if (const int s = CopyArea(image, box, piece, piece.Whole()); s != kOk)
        return s;
    piece.resolution = image.resolution;
    if (const int s = op(piece); s != kOk)
        return s;
    // `op` may change the depth or palette but not the size, because piece pixels go back to the
    // positions they came from.
    if (piece.Width() != box.Width() || piece.Height() != box.Height())
        return kBadArgument;
    auto runsOf = [&](int py, std::vector<std::pair<int, int>>& runs) {
        region.Runs(py + box.top, image.Width(), runs);
        for (auto& r : runs) {
            // From image columns to piece columns: with box.left = 10 the run 12..15 becomes 2..5.
            r.first -= box.left;
            r.second -= box.left;
        }
    };
    if (SameForm(image, piece)) {
        Place(image, piece, box.left, box.top, runsOf);
        return kOk;
    }
    Image base, top;
    if (const int s = CommonLevels(image, piece, base, top); s != kOk)
        return s;
    Place(base, top, box.left, box.top, runsOf);
    image = std::move(base);
    return kOk;
}

// Cuts out the region's bounding box and paints what lies outside the shape white.
int CopyRegion(const Image& src, const Region& region, Image& dst) {
    if (src.Empty())
        return kNotAllocated;
    const Area box = Clip(region.Bounds(), src);
    if (region.Empty() || box.Empty())
        return kBadArgument;
    // White as the source stores it. It stays -1 when an 8-bit palette has no pure white; the copy
    // is then made in RGB, where white can be written.
    int white = -1;
    if (src.Bits() == 1)
        white = 1;
    else if (src.Bits() == 24)
        white = 0xFF;
    else
        for (int i = 0; i < src.PaletteSize() && white < 0; ++i)
            if (src.Palette()[static_cast<std::size_t>(i)] == Rgb{255, 255, 255})
                white = i;
    Image out;
    if (!out.Allocate(box.Width(), box.Height(), white < 0 ? 24 : src.Bits()))
        return kNoMemory;
    const int s = white < 0 ? PaletteToRgb(src, box, out, out.Whole()) : CopyArea(src, box, out, out.Whole());
    if (s != kOk)
        return s;
    if (white < 0)
        white = 0xFF;
    const int bits = out.Bits();
    auto paint = [&](std::uint8_t* row, int first, int last) {
        if (bits == 1) {
            for (int x = first; x <= last; ++x)
                PutBit(row, x, 1);
        } else {
            const std::size_t bpp = static_cast<std::size_t>(bits / 8);
            // One byte value can fill a whole span because white in RGB is three equal bytes.
            std::memset(row + first * bpp, white, static_cast<std::size_t>(last - first + 1) * bpp);
        }
    };
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < out.Height(); ++y) {
        region.Runs(y + box.top, src.Width(), runs);
        int next = 0; // first column not yet kept or painted
        for (const auto& [first, last] : runs) {
            // Paints the gap before each run. With box.left = 10, a width of 8 and the run 12..14,
            // columns 0..1 are painted here and 5..7 after the loop.
            if (first - box.left > next)
                paint(out.Row(y), next, first - box.left - 1);
            next = std::max(next, last - box.left + 1);
        }
        if (next < out.Width())
            paint(out.Row(y), next, out.Width() - 1);
    }
    out.resolution = src.resolution;
    // Moved in last, so `dst` is untouched on failure and may be the same image as `src`.
    dst = std::move(out);
    return kOk;
}

// Pastes the piece with its corner at (left, top), which may be negative. The mask is in the
// piece's own coordinates; null pastes the whole piece. Partial overlap is clipped in Place, but
// no overlap at all is an error.
int PasteImage(Image& image, const Image& piece, int left, int top, const Region* mask) {
    if (image.Empty() || piece.Empty())
        return kNotAllocated;
    if (left >= image.Width() || top >= image.Height() || left + piece.Width() <= 0 ||
        top + piece.Height() <= 0)
        return kBadArgument;
    auto runsOf = [&](int py, std::vector<std::pair<int, int>>& runs) {
        if (mask) {
            mask->Runs(py, piece.Width(), runs);
        } else {
            runs.assign(1, {0, piece.Width() - 1});
        }
    };
    if (SameForm(image, piece)) {
        Place(image, piece, left, top, runsOf);
        return kOk;
    }
    Image base, over;
    if (const int s = CommonLevels(image, piece, base, over); s != kOk)
        return s;
    Place(base, over, left, top, runsOf);
    // The target may change form here: pasting an RGB piece turns an 8-bit image into RGB.
    image = std::move(base);
    return kOk;
}

} // namespace raster

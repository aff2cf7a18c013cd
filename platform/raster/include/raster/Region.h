// Regions of an image: the shapes a user draws (rectangle, rounded rectangle, ellipse, triangle,
// polygon, free hand) as a mask that operations and copies can be limited to.
//
// A shape is kept as geometry, not as pixels, so a region costs the same whatever its size; a
// pixel belongs to it when the pixel's centre lies inside the shape. Shapes may reach past the
// image: everything is clipped to the image it is used on.
#pragma once

#include "raster/Image.h"
#include "raster/Status.h"

#include <functional>
#include <utility>
#include <vector>

namespace raster {

// A point on the pixel grid's corners: (0, 0) is the top left corner of the image, (w, h) the
// bottom right; pixel (x, y) spans x..x+1, y..y+1.
struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

class Region {
public:
    // An empty region (no pixels).
    Region() = default;

    // The pixels of the area (inclusive, as Area everywhere).
    static Region Rectangle(const Area& area);
    // The area with its corners rounded: each corner is a quarter of an ellipse cornerWidth
    // wide and cornerHeight high (each clamped to the area's side).
    static Region RoundedRectangle(const Area& area, int cornerWidth, int cornerHeight);
    // The ellipse inscribed in the area.
    static Region Ellipse(const Area& area);
    // The triangle with its apex at the middle of the area's top edge and its base along the
    // bottom edge.
    static Region Triangle(const Area& area);
    // The polygon through the points, closed back to the first (also a free-hand outline);
    // crossing outlines follow the even-odd rule. Fewer than 3 points: empty.
    static Region Polygon(std::vector<Point> points);

    bool Empty() const { return m_kind == Kind::None || m_box.Empty(); }
    // Smallest area holding every pixel of the shape (not clipped to any image).
    Area Bounds() const { return m_box; }
    bool Contains(int x, int y) const;
    // The region's pixels of row y within columns 0..width-1, as inclusive (first, last) runs
    // left to right. `runs` is cleared first.
    void Runs(int y, int width, std::vector<std::pair<int, int>>& runs) const;

private:
    enum class Kind { None, Rectangle, Rounded, Ellipse, Polygon };
    Kind m_kind = Kind::None;
    Area m_box;
    int m_cornerWidth = 0, m_cornerHeight = 0;
    std::vector<Point> m_points;
};

// Runs `op` on the part of the image under the region's bounds and keeps its result only on the
// region's pixels. The depth changes as the op's does (a grey result on a 1-bit page makes the
// page grey; a result in other colours than the image's palette makes it RGB). An op that
// changes the size is refused (kBadArgument), as is a region outside the image; on any failure
// the image is left as it was.
int ApplyInRegion(Image& image, const Region& region, const std::function<int(Image&)>& op);

// The region's bounding box (clipped to the image) as an image of its own, white outside the
// shape. The depth is kept; a palette image without white becomes RGB. kBadArgument when the
// region misses the image.
int CopyRegion(const Image& src, const Region& region, Image& dst);

// Places `piece` with its top left corner at (left, top), clipped to the image. Pixels of the
// piece outside `mask` (when given, in the piece's coordinates) are left out. The image takes
// the depth both need: equal depths and palettes are kept, otherwise grey or RGB levels.
// kBadArgument when the piece misses the image entirely.
int PasteImage(Image& image, const Image& piece, int left, int top, const Region* mask = nullptr);

} // namespace raster

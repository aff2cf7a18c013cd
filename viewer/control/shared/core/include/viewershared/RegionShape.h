// Regions a user draws on a page, in image pixels, and copying what they cover.
#pragma once

#include "raster/Image.h"

#include <cstdint>
#include <vector>

namespace viewer {

// Region types as the viewers number them.
enum RegionType : int {
    kRegionPolygon = 0,
    kRegionRectangle = 1,
    kRegionEllipse = 2,
    kRegionRounded = 3,
    kRegionTriangle = 4, // apex at the top middle of its box, base along the bottom
    kRegionFreehand = 5,
};

struct RegionPoint {
    int x = 0, y = 0;
    friend bool operator==(const RegionPoint&, const RegionPoint&) = default;
};

class RegionShape {
public:
    RegionShape() = default;
    // Rectangle, ellipse, rounded rectangle or triangle spanned by two corners (either order, inclusive).
    static RegionShape Box(RegionType type, RegionPoint a, RegionPoint b);
    // Polygon or free-hand outline; closed from the last point back to the first.
    static RegionShape Outline(RegionType type, std::vector<RegionPoint> points);

    bool Empty() const;
    RegionType Type() const { return m_type; }
    const std::vector<RegionPoint>& Points() const { return m_points; }
    // Smallest rectangle holding the shape (inclusive); empty for an empty shape.
    raster::Area Bounds() const;
    // Whether the pixel's centre lies inside the shape.
    bool Contains(int x, int y) const;
    // Corner radius of a rounded rectangle, in pixels.
    int CornerRadius() const;
    // The corners of a triangle (apex, bottom right, bottom left), in pixel edges.
    std::vector<RegionPoint> TriangleCorners() const;

private:
    RegionType m_type = kRegionRectangle;
    std::vector<RegionPoint> m_points; // Box: the two corners, normalised
};

// The part of the image under the region's bounding box (cut to the image) as RGB, 3 bytes a
// pixel; pixels outside the shape are white. False when nothing of the region lies on the image.
bool CopyRegionRgb(const raster::Image& image, const RegionShape& region, std::vector<std::uint8_t>& rgb,
                   int& width, int& height);

// The whole image as RGB; false for an empty image.
bool ImageRgb(const raster::Image& image, std::vector<std::uint8_t>& rgb);

} // namespace viewer

/*
 * Describes a selected region of an image by its type and points, tests which pixels belong to it,
 * and copies images or regions out as RGB bytes. Box types hold two opposite corners and the
 * others hold an outline, and Bounds reduces either to a box whose right and bottom pixels are
 * included. Contains judges each pixel by its centre, and CopyRegionRgb uses it to leave pixels
 * outside the shape white.
 */
#include "viewershared/RegionShape.h"

#include "viewershared/DisplayScaler.h"

#include <algorithm>
#include <cmath>

namespace viewer {

// The corners may come in any order; they are stored as top left, then bottom right.
RegionShape RegionShape::Box(RegionType type, RegionPoint a, RegionPoint b) {
    RegionShape s;
    s.m_type = type;
    s.m_points = {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    return s;
}

RegionShape RegionShape::Outline(RegionType type, std::vector<RegionPoint> points) {
    RegionShape s;
    s.m_type = type;
    s.m_points = std::move(points);
    return s;
}

// A box type needs exactly two points and an outline at least three. Bounds and Contains check
// this before they touch the points.
bool RegionShape::Empty() const {
    const bool box = m_type == kRegionRectangle || m_type == kRegionEllipse || m_type == kRegionRounded ||
                     m_type == kRegionTriangle;
    return box ? m_points.size() != 2 : m_points.size() < 3;
}

raster::Area RegionShape::Bounds() const {
    if (Empty())
        return {};
    raster::Area a{m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
    for (const RegionPoint& p : m_points) {
        a.left = std::min(a.left, p.x), a.right = std::max(a.right, p.x);
        a.top = std::min(a.top, p.y), a.bottom = std::max(a.bottom, p.y);
    }
    return a;
}

int RegionShape::CornerRadius() const {
    const raster::Area b = Bounds();
    // An eighth of the shorter side, rounded down but at least 1: an 80 by 40 box gets 5.
    return std::max(1, std::min(b.Width(), b.Height()) / 8);
}

std::vector<RegionPoint> RegionShape::TriangleCorners() const {
    const raster::Area b = Bounds();
    // Adding 1 moves from the last included pixel to its outer edge. A box from 0 to 9 both ways
    // gives the top corner (5, 0) and the base corners (10, 10) and (0, 10).
    return {{(b.left + b.right + 1) / 2, b.top}, {b.right + 1, b.bottom + 1}, {b.left, b.bottom + 1}};
}

namespace {
// Even-odd rule over a closed outline, points taken at (x + shift, y + shift).
bool InsideOutline(const std::vector<RegionPoint>& points, double shift, double px, double py) {
    bool inside = false;
    const std::size_t n = points.size();
    // Starting j at the last point includes the edge that closes the outline.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = points[i].x + shift, yi = points[i].y + shift;
        const double xj = points[j].x + shift, yj = points[j].y + shift;
        // The first test is true only if the edge crosses the height py. Horizontal edges fail it,
        // so the division by yj - yi is never reached with zero.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}
} // namespace

bool RegionShape::Contains(int x, int y) const {
    if (Empty())
        return false;
    const raster::Area b = Bounds();
    if (x < b.left || x > b.right || y < b.top || y > b.bottom)
        return false;
    // The half moves to the pixel's centre, matching the edge coordinates used below.
    const double px = x + 0.5, py = y + 0.5;
    switch (m_type) {
    case kRegionRectangle:
        return true;
    case kRegionEllipse: {
        const double cx = (b.left + b.right + 1) / 2.0, cy = (b.top + b.bottom + 1) / 2.0;
        const double rx = b.Width() / 2.0, ry = b.Height() / 2.0;
        const double dx = (px - cx) / rx, dy = (py - cy) / ry;
        // In a 10 by 10 box at the origin, pixel (0, 5) gives 0.81 + 0.01 and is inside, while
        // pixel (0, 0) gives 0.81 + 0.81 and is outside.
        return dx * dx + dy * dy <= 1.0;
    }
    case kRegionRounded: {
        const double r = CornerRadius();
        const double left = b.left + r, right = b.right + 1 - r, top = b.top + r, bottom = b.bottom + 1 - r;
        // Finds the nearest point of the box shrunk by the radius. Only near a corner do both
        // distances count, which rounds the corners and leaves the sides straight.
        const double cx = std::clamp(px, left, right), cy = std::clamp(py, top, bottom);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
    }
    case kRegionTriangle:
        // Triangle corners already lie on pixel edges and need no shift; outline points name
        // pixels, so they are shifted by half to the centres.
        return InsideOutline(TriangleCorners(), 0.0, px, py);
    default:
        return InsideOutline(m_points, 0.5, px, py);
    }
}

// On success rgb holds width * height pixels of three bytes, without row padding. On false the
// three outputs are unchanged.
bool CopyRegionRgb(const raster::Image& image, const RegionShape& region, std::vector<std::uint8_t>& rgb,
                   int& width, int& height) {
    if (image.Empty() || region.Empty())
        return false;
    raster::Area b = region.Bounds();
    // A region may reach past the image, so its box is cut to the image; nothing is copied if no
    // overlap remains.
    b.left = std::max(b.left, 0), b.top = std::max(b.top, 0);
    b.right = std::min(b.right, image.Width() - 1), b.bottom = std::min(b.bottom, image.Height() - 1);
    if (b.Empty())
        return false;
    width = b.Width();
    height = b.Height();
    rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0xFF);
    // One row at a time through the renderer at scale 1, then white outside the shape.
    std::vector<std::uint8_t> line(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        RenderScaled(image, image.Width(), image.Height(), b.left, b.top + y, width, 1, line.data());
        std::uint8_t* out = rgb.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        // Contains works in image coordinates, so the box's origin is added to the output
        // position.
        for (int x = 0; x < width; ++x)
            if (region.Contains(b.left + x, b.top + y))
                std::copy_n(&line[3 * static_cast<std::size_t>(x)], 3, out + 3 * static_cast<std::size_t>(x));
    }
    return true;
}

// Copies the whole image at its own size in the same packed layout, with no shape test.
bool ImageRgb(const raster::Image& image, std::vector<std::uint8_t>& rgb) {
    if (image.Empty())
        return false;
    rgb.resize(static_cast<std::size_t>(image.Width()) * static_cast<std::size_t>(image.Height()) * 3);
    RenderScaled(image, image.Width(), image.Height(), 0, 0, image.Width(), image.Height(), rgb.data());
    return true;
}

} // namespace viewer

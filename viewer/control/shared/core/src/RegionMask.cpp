#include "viewershared/RegionMask.h"

namespace viewer {

raster::Region ToRasterRegion(const RegionShape& shape) {
    if (shape.Empty())
        return {};
    const raster::Area box = shape.Bounds();
    switch (shape.Type()) {
    case kRegionRectangle:
        return raster::Region::Rectangle(box);
    case kRegionEllipse:
        return raster::Region::Ellipse(box);
    case kRegionRounded: // circular corners of the shape's radius
        return raster::Region::RoundedRectangle(box, 2 * shape.CornerRadius(), 2 * shape.CornerRadius());
    case kRegionTriangle: { // its corners lie on pixel edges already
        std::vector<raster::Point> corners;
        for (const RegionPoint& p : shape.TriangleCorners())
            corners.push_back({double(p.x), double(p.y)});
        return raster::Region::Polygon(std::move(corners));
    }
    default: {
        // The viewer's outline points are pixel centres; the raster layer's lie on pixel corners.
        std::vector<raster::Point> points;
        points.reserve(shape.Points().size());
        for (const RegionPoint& p : shape.Points())
            points.push_back({p.x + 0.5, p.y + 0.5});
        return raster::Region::Polygon(std::move(points));
    }
    }
}

} // namespace viewer

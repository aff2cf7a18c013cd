// The raster region made from a drawn shape holds exactly the pixels the shape does.
#include "viewershared/RegionMask.h"

#include <gtest/gtest.h>

#include <random>

using namespace viewer;

namespace {

// Pixels of a grid reaching past the shape where the two disagree.
long Disagreements(const RegionShape& shape, const raster::Region& region) {
    // The grid runs from -3 to 69 both ways, past the shapes in these tests, so stray pixels
    // outside an outline count too. Left of 0 the region is not asked at all: a shape that held a
    // pixel there would count as a disagreement.
    long n = 0;
    for (int y = -3; y < 70; ++y)
        for (int x = -3; x < 70; ++x)
            n += shape.Contains(x, y) != (x >= 0 && region.Contains(x, y));
    return n;
}

} // namespace

TEST(RegionMask, HoldsThePixelsOfTheDrawnShape) {
    // One row per shape type plus narrow, small and empty ones, where rounding at the edges shows
    // first.
    const struct {
        const char* name;
        RegionShape shape;
    } rows[] = {
        {"rectangle", RegionShape::Box(kRegionRectangle, {30, 12}, {4, 50})},
        {"ellipse", RegionShape::Box(kRegionEllipse, {3, 7}, {60, 33})},
        {"thin ellipse", RegionShape::Box(kRegionEllipse, {10, 10}, {11, 40})},
        {"rounded", RegionShape::Box(kRegionRounded, {0, 0}, {39, 39})},
        {"wide rounded", RegionShape::Box(kRegionRounded, {2, 5}, {65, 21})},
        {"triangle", RegionShape::Box(kRegionTriangle, {4, 3}, {40, 30})},
        {"even triangle", RegionShape::Box(kRegionTriangle, {0, 0}, {9, 9})},
        {"polygon", RegionShape::Outline(kRegionPolygon, {{0, 0}, {39, 0}, {0, 39}})},
        {"free hand square", RegionShape::Outline(kRegionFreehand, {{5, 5}, {14, 5}, {14, 14}, {5, 14}})},
        {"empty", RegionShape()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Disagreements(r.shape, ToRasterRegion(r.shape)), 0);
    }
    // Free-hand outlines that wander and cross themselves.
    std::mt19937 random(11);
    for (int i = 0; i < 40; ++i) {
        std::vector<RegionPoint> points;
        // 3 to 22 corners, enough for an area, with coordinates from 0 to 63 to stay inside the
        // grid.
        const int n = 3 + static_cast<int>(random() % 20);
        for (int k = 0; k < n; ++k)
            points.push_back({static_cast<int>(random() % 64), static_cast<int>(random() % 64)});
        const RegionShape shape = RegionShape::Outline(kRegionFreehand, points);
        SCOPED_TRACE(i);
        EXPECT_EQ(Disagreements(shape, ToRasterRegion(shape)), 0);
    }
}

/*
 * Checks that copying a drawn region out of a page gives an RGB block the size of the shape's
 * bounding box, cut at the page's edges and white outside the shape. The page is entirely black,
 * so counting black pixels in the copy measures the area the shape covers. Shapes or pages with
 * nothing to copy must be refused.
 */
#include "viewershared/RegionShape.h"

#include <gtest/gtest.h>

namespace {

using namespace viewer;

// Throws because the ASSERT macros cannot be used in a function that returns a value; googletest
// reports the exception as a failure of the test.
raster::Image Black(int w, int h) {
    raster::Image image;
    if (!image.Allocate(w, h, 1)) // all black
        throw std::runtime_error("allocate");
    return image;
}

// Looks at the first of the three bytes of a pixel, which is enough while pixels are either black
// or white.
int BlackPixels(const std::vector<std::uint8_t>& rgb) {
    int n = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        n += rgb[i] == 0;
    return n;
}

// Each shape copies its bounding box; only what lies inside the shape keeps the page's pixels.
TEST(RegionShape, CopiesBoundingBoxWhiteOutsideTheShape) {
    const raster::Image page = Black(100, 80);
    // Boxes include both corners, so 10 to 29 is 20 pixels wide. Curved and slanted edges get a
    // range around the true area, for instance 40 x 40 / 2 = 800 for the triangle. The free-hand
    // square is exact: its box is 10 x 10 but its inside holds 9 x 9 = 81.
    struct Case {
        const char* name;
        RegionShape shape;
        int width, height;
        int minBlack, maxBlack;
    } cases[] = {
        {"rectangle", RegionShape::Box(kRegionRectangle, {10, 10}, {29, 19}), 20, 10, 200, 200},
        {"corners in any order", RegionShape::Box(kRegionRectangle, {29, 19}, {10, 10}), 20, 10, 200, 200},
        {"ellipse", RegionShape::Box(kRegionEllipse, {0, 0}, {39, 39}), 40, 40, 1200, 1290}, // pi*20^2 = 1257
        {"rounded", RegionShape::Box(kRegionRounded, {0, 0}, {39, 39}), 40, 40, 1560, 1599},
        {"triangle in its box", RegionShape::Box(kRegionTriangle, {39, 39}, {0, 0}), 40, 40, 760, 840}, // 800
        {"polygon triangle", RegionShape::Outline(kRegionPolygon, {{0, 0}, {39, 0}, {0, 39}}), 40, 40, 740,
         840},
        {"free hand square", RegionShape::Outline(kRegionFreehand, {{5, 5}, {14, 5}, {14, 14}, {5, 14}}), 10,
         10, 81, 81},
        {"cut by the page edge", RegionShape::Box(kRegionRectangle, {90, 70}, {120, 100}), 10, 10, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> rgb;
        int w = 0, h = 0;
        ASSERT_TRUE(CopyRegionRgb(page, c.shape, rgb, w, h));
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
        const int black = BlackPixels(rgb);
        EXPECT_GE(black, c.minBlack);
        EXPECT_LE(black, c.maxBlack);
        // The corners of the box are outside an ellipse.
        if (c.shape.Type() == kRegionEllipse) {
            EXPECT_EQ(rgb[0], 255);
        }
    }
}

TEST(RegionShape, EmptyOrOffThePage) {
    const raster::Image page = Black(10, 10);
    std::vector<std::uint8_t> rgb;
    int w, h;
    EXPECT_FALSE(CopyRegionRgb(page, RegionShape(), rgb, w, h));
    // Two corners enclose no area, so the outline counts as empty.
    EXPECT_FALSE(CopyRegionRgb(page, RegionShape::Outline(kRegionPolygon, {{0, 0}, {5, 5}}), rgb, w, h));
    EXPECT_FALSE(CopyRegionRgb(page, RegionShape::Box(kRegionRectangle, {20, 20}, {30, 30}), rgb, w, h));
    EXPECT_FALSE(
        CopyRegionRgb(raster::Image(), RegionShape::Box(kRegionRectangle, {0, 0}, {3, 3}), rgb, w, h));
    ASSERT_TRUE(ImageRgb(page, rgb));
    // 10 x 10 pixels of three bytes, without padding at the ends of the rows.
    EXPECT_EQ(rgb.size(), 300u);
}

} // namespace

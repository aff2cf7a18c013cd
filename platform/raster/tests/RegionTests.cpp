// Region shapes, and operations, copies and pastes limited to them.
#include "raster/Region.h"

#include "raster/Effects.h"
#include "raster/Operations.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace raster;

namespace {

// The region's pixels on a width x height grid as rows of '#' and '.'.
std::string Draw(const Region& region, int width, int height) {
    std::string out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            out += region.Contains(x, y) ? '#' : '.';
        out += '\n';
    }
    return out;
}

long Count(const Region& region, int width, int height) {
    long n = 0;
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < height; ++y) {
        region.Runs(y, width, runs);
        for (auto [a, b] : runs)
            n += b - a + 1;
    }
    return n;
}

} // namespace

// Each shape covers the pixels whose centres it holds.
TEST(Region, ShapesCoverThePixelsTheyHold) {
    const struct {
        const char* name;
        Region region;
        std::string picture;
    } rows[] = {
        {"rectangle", Region::Rectangle({1, 1, 4, 2}),
         "......\n"
         ".####.\n"
         ".####.\n"
         "......\n"},
        {"ellipse", Region::Ellipse({0, 0, 8, 4}),
         "..#####..\n"
         "#########\n"
         "#########\n"
         "#########\n"
         "..#####..\n"},
        {"rounded rectangle", Region::RoundedRectangle({0, 0, 6, 4}, 4, 4),
         ".#####.\n"
         "#######\n"
         "#######\n"
         "#######\n"
         ".#####.\n"},
        {"triangle", Region::Triangle({0, 0, 6, 3}),
         "...#...\n"
         "..###..\n"
         ".#####.\n"
         "#######\n"},
        // A concave L: the notch stays out.
        {"polygon", Region::Polygon({{0, 0}, {3, 0}, {3, 2}, {5, 2}, {5, 4}, {0, 4}}),
         "###..\n"
         "###..\n"
         "#####\n"
         "#####\n"},
        // Crossing outlines: where the two halves of a bow tie overlap nothing is inside twice.
        {"free hand crossing",
         Region::Polygon({{0, 0}, {6, 0}, {6, 3}, {2, 3}, {2, 1}, {4, 1}, {4, 4}, {0, 4}}),
         "######\n"
         "##..##\n"
         "##..##\n"
         "####..\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const int width = static_cast<int>(r.picture.find('\n'));
        const int height = static_cast<int>(r.picture.size()) / (width + 1);
        EXPECT_EQ(Draw(r.region, width, height), r.picture);
    }
}

// Shapes reaching past the image are clipped to it; shapes with no inside are empty.
TEST(Region, ClippedAndEmptyShapes) {
    const Region big = Region::Ellipse({-50, -50, 149, 149});
    EXPECT_EQ(Count(big, 100, 100), 100 * 100); // the image lies wholly inside the ellipse
    EXPECT_FALSE(big.Contains(-1, 5));

    EXPECT_TRUE(Region::Polygon({{0, 0}, {5, 5}}).Empty());
    EXPECT_TRUE(Region::Polygon({{0, 0}, {5, 0}, {std::nan(""), 3}}).Empty());
    EXPECT_TRUE(Region::Rectangle({5, 5, 4, 9}).Empty());
    EXPECT_EQ(Count(Region::Polygon({{0, 0}, {5, 5}, {10, 10}}), 20, 20), 0); // a line holds no centres
    EXPECT_TRUE(Region().Empty());
}

// An operation inside a region changes only the region's pixels; the depth follows the result.
TEST(Region, OperationStaysInsideTheRegion) {
    const Region ellipse = Region::Ellipse({3, 2, 16, 9});
    for (int bits : {1, 8, 24}) {
        SCOPED_TRACE(bits);
        const Image original = rastertest::Pattern(20, 12, bits);
        Image whole = original, inside = original;
        ASSERT_EQ(Negative(whole, whole.Whole(), whole, whole.Whole()), kOk);
        ASSERT_EQ(
            ApplyInRegion(inside, ellipse, [](Image& p) { return Negative(p, p.Whole(), p, p.Whole()); }),
            kOk);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(rastertest::Colour(inside, x, y),
                          rastertest::Colour(ellipse.Contains(x, y) ? whole : original, x, y))
                    << x << "," << y;
    }
    // A 1-bit page blurred in a region turns grey, the rest keeping its black and white.
    const Image page = rastertest::Pattern(20, 12, 1);
    Image blurred = page, reference = page;
    ASSERT_EQ(ApplyInRegion(blurred, Region::Rectangle({4, 4, 9, 7}), [](Image& p) { return Blur(p, 1, 1); }),
              kOk);
    ASSERT_EQ(blurred.Bits(), 8);
    ASSERT_TRUE(blurred.IsGrey());
    long changed = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool in = x >= 4 && x <= 9 && y >= 4 && y <= 7;
            if (!in) {
                ASSERT_EQ(rastertest::Colour(blurred, x, y), rastertest::Colour(page, x, y));
            }
            changed += in && rastertest::Colour(blurred, x, y) != rastertest::Colour(page, x, y);
        }
    EXPECT_GT(changed, 0);
}

// A region operation that fails, changes the size, or misses the image leaves it untouched.
TEST(Region, RefusedOperationsLeaveTheImage) {
    const Image original = rastertest::Pattern(20, 12, 24);
    const struct {
        const char* name;
        Region region;
        std::function<int(Image&)> op;
        int status;
    } rows[] = {
        {"op fails", Region::Ellipse({2, 2, 10, 10}), [](Image& p) { return Gamma(p, -1); }, kBadArgument},
        {"op turns", Region::Rectangle({2, 2, 12, 6}), [](Image& p) { return RotateAny(p, 90, Rgb{}); },
         kBadArgument},
        {"outside", Region::Rectangle({30, 30, 40, 40}), [](Image& p) { return Blur(p, 1, 1); },
         kBadArgument},
        {"empty", Region(), [](Image& p) { return Blur(p, 1, 1); }, kBadArgument},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Image img = original;
        EXPECT_EQ(ApplyInRegion(img, r.region, r.op), r.status);
        EXPECT_EQ(rastertest::Differences(img, original), 0);
    }
}

// A copied region is its bounding box, white outside the shape, in the source's depth where that
// depth has white.
TEST(Region, CopyIsTheBoundsWhiteOutside) {
    const Region ellipse = Region::Ellipse({5, 3, 14, 10});
    const struct {
        int bits;
        bool paletteWithWhite;
        int copyBits;
    } rows[] = {{1, false, 1}, {8, false, 24}, {8, true, 8}, {24, false, 24}};
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.bits << " white entry " << r.paletteWithWhite);
        Image src = rastertest::Pattern(20, 12, r.bits);
        if (r.paletteWithWhite)
            src.Palette()[200] = {255, 255, 255};
        Image copy;
        ASSERT_EQ(CopyRegion(src, ellipse, copy), kOk);
        ASSERT_EQ(copy.Width(), 10);
        ASSERT_EQ(copy.Height(), 8);
        EXPECT_EQ(copy.Bits(), r.copyBits);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(rastertest::Colour(copy, x, y),
                          ellipse.Contains(x + 5, y + 3) ? rastertest::Colour(src, x + 5, y + 3) : 0xFFFFFFu)
                    << x << "," << y;
    }
    // Clipped to the image; a region off the image copies nothing.
    const Image src = rastertest::Pattern(20, 12, 24);
    Image copy;
    ASSERT_EQ(CopyRegion(src, Region::Rectangle({15, 8, 40, 40}), copy), kOk);
    EXPECT_EQ(copy.Width(), 5);
    EXPECT_EQ(copy.Height(), 4);
    EXPECT_EQ(CopyRegion(src, Region::Rectangle({25, 0, 30, 5}), copy), kBadArgument);
    EXPECT_EQ(copy.Width(), 5);
}

// A pasted piece lands at its place, clipped, through its mask, the page taking the depth both
// need.
TEST(Region, PastePlacesThePiece) {
    Image piece;
    ASSERT_TRUE(piece.Allocate(6, 4, 24));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            piece.Set(x, y, 0xFF0000u + static_cast<std::uint32_t>(x * 16 + y));
    const Image page = rastertest::Pattern(10, 8, 1);
    const struct {
        const char* name;
        int left, top;
        bool masked;
    } rows[] = {{"inside", 2, 3, false},
                {"over the top left", -3, -2, false},
                {"over the bottom right", 7, 6, false},
                {"through an ellipse", 1, 1, true}};
    const Region mask = Region::Ellipse({0, 0, 5, 3});
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Image img = page;
        ASSERT_EQ(PasteImage(img, piece, r.left, r.top, r.masked ? &mask : nullptr), kOk);
        ASSERT_EQ(img.Bits(), 24);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x) {
                const int px = x - r.left, py = y - r.top;
                const bool covered =
                    px >= 0 && py >= 0 && px < 6 && py < 4 && (!r.masked || mask.Contains(px, py));
                ASSERT_EQ(rastertest::Colour(img, x, y),
                          covered ? rastertest::Colour(piece, px, py) : rastertest::Colour(page, x, y))
                    << x << "," << y;
            }
    }
    Image img = page;
    EXPECT_EQ(PasteImage(img, piece, 10, 0), kBadArgument);
    EXPECT_EQ(PasteImage(img, piece, 0, -4), kBadArgument);
    EXPECT_EQ(img.Bits(), 1);
    // Same depth and palette: the page keeps its depth.
    Image bilevel = page, patch;
    ASSERT_TRUE(patch.Allocate(3, 3, 1));
    ASSERT_EQ(PasteImage(bilevel, patch, 1, 1), kOk);
    EXPECT_EQ(bilevel.Bits(), 1);
    EXPECT_EQ(bilevel.Get(2, 2), 0u);
}

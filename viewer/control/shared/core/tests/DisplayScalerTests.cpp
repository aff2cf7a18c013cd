#include "viewershared/DisplayScaler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::uint8_t> Render(const raster::Image& image, int sw, int sh, int x, int y, int w, int h) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3), 0x55);
    viewer::RenderScaled(image, sw, sh, x, y, w, h, rgb.data());
    return rgb;
}

TEST(DisplayScaler, ReducedBilevelPageAveragesToGrey) {
    // 8x8, left half white (set bits), right half black; one black stroke one pixel wide at x=1.
    raster::Image page;
    ASSERT_TRUE(page.Allocate(8, 8, 1));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x)
            page.Set(x, y, x == 1 ? 0 : 1);
    const auto rgb = Render(page, 2, 2, 0, 0, 2, 2);
    // Left cell: 12 of 16 white; right cell: all black. The thin stroke stays visible as grey.
    EXPECT_EQ(rgb[0], 191);
    EXPECT_EQ(rgb[1], 191);
    EXPECT_EQ(rgb[3], 0);
    EXPECT_EQ(rgb[6], 191);
}

TEST(DisplayScaler, EnlargedAndOutsideParts) {
    raster::Image rgbImage;
    ASSERT_TRUE(rgbImage.Allocate(2, 1, 24));
    rgbImage.Set(0, 0, 0xFF0000);
    rgbImage.Set(1, 0, 0x0000FF);
    // Scaled to 4x2, rendered from x=1 with one column past the right edge.
    const auto rgb = Render(rgbImage, 4, 2, 1, 0, 4, 1);
    const std::uint8_t expected[] = {255, 0, 0, 0, 0, 255, 0, 0, 255, 255, 255, 255};
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin(), rgb.end()),
              std::vector<std::uint8_t>(std::begin(expected), std::end(expected)));
}

TEST(DisplayScaler, PaletteColoursAreAveraged) {
    raster::Image pal;
    ASSERT_TRUE(pal.Allocate(2, 1, 8));
    pal.Palette()[1] = {200, 0, 100};
    pal.Palette()[2] = {0, 100, 0};
    pal.Set(0, 0, 1);
    pal.Set(1, 0, 2);
    const auto rgb = Render(pal, 1, 1, 0, 0, 1, 1);
    EXPECT_EQ(rgb[0], 100);
    EXPECT_EQ(rgb[1], 50);
    EXPECT_EQ(rgb[2], 50);
}

TEST(DisplayScaler, EmptyImageOrRectangleLeavesWhite) {
    raster::Image none;
    const auto rgb = Render(none, 10, 10, 0, 0, 2, 2);
    for (std::uint8_t v : rgb)
        EXPECT_EQ(v, 255);
    std::vector<std::uint8_t> untouched(3, 7);
    viewer::RenderScaled(none, 10, 10, 0, 0, 0, 5, untouched.data());
    EXPECT_EQ(untouched[0], 7);
}

} // namespace

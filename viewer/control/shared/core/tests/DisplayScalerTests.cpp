#include "viewershared/DisplayScaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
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

// A large page drawn a pixel large: one cell of 4200 x 4100 pixels, whose sum of white levels
// (17 million pixels at 255) passes what 32 bits hold, still averages to the page's level.
TEST(DisplayScaler, OneCellOfMillionsOfPixelsAveragesRight) {
    raster::Image bilevel, grey;
    ASSERT_TRUE(bilevel.Allocate(4200, 4100, 1));
    ASSERT_TRUE(grey.Allocate(4200, 4100, 8)); // a grey ramp palette: index 255 is white
    for (int y = 0; y < 4100; ++y) {
        std::fill_n(bilevel.Row(y), bilevel.Stride(), std::uint8_t{0xFF});
        std::fill_n(grey.Row(y), grey.Stride(), std::uint8_t{255});
    }
    for (const raster::Image* page : {&bilevel, &grey}) {
        SCOPED_TRACE(page->Bits());
        const auto rgb = Render(*page, 1, 1, 0, 0, 1, 1);
        EXPECT_EQ(rgb, std::vector<std::uint8_t>(3, 255));
    }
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

// The area average of a 1-bit page worked out pixel by pixel: each drawn pixel covers source
// [d * source / scaled, (d + 1) * source / scaled), at least one pixel and never past the edge, and
// is 255 times its white share, rounded to nearest. Parts off the picture stay white.
std::vector<std::uint8_t> ReferenceBilevel(const raster::Image& page, int sw, int sh, int x, int y, int w,
                                           int h) {
    const auto span = [](int source, int scaled, int d) {
        int a = static_cast<int>(static_cast<std::int64_t>(d) * source / scaled);
        int b = static_cast<int>(static_cast<std::int64_t>(d + 1) * source / scaled);
        a = std::clamp(a, 0, source - 1);
        return std::pair{a, std::clamp(b, a + 1, source)};
    };
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w * h * 3), 255);
    for (int oy = 0; oy < h; ++oy)
        for (int ox = 0; ox < w; ++ox) {
            if (x + ox < 0 || x + ox >= sw || y + oy < 0 || y + oy >= sh)
                continue;
            const auto [ax, bx] = span(page.Width(), sw, x + ox);
            const auto [ay, by] = span(page.Height(), sh, y + oy);
            std::uint32_t white = 0;
            for (int sy = ay; sy < by; ++sy)
                for (int sx = ax; sx < bx; ++sx)
                    white += page.Get(sx, sy);
            const std::uint32_t n = static_cast<std::uint32_t>((bx - ax) * (by - ay));
            const auto v = static_cast<std::uint8_t>((white * 255 + n / 2) / n);
            for (int k = 0; k < 3; ++k)
                rgb[static_cast<std::size_t>((oy * w + ox) * 3 + k)] = v;
        }
    return rgb;
}

TEST(DisplayScaler, BilevelMatchesPixelByPixelAverage) {
    struct Case {
        int width, height; // the page
        int sw, sh;        // drawn size
        int x, y, w, h;    // rectangle drawn
    };
    const Case cases[] = {
        {77, 53, 30, 21, 0, 0, 30, 21},     // reduced, 2-3 pixels a column
        {77, 53, 77, 53, 0, 0, 77, 53},     // one to one
        {77, 53, 200, 140, 0, 0, 200, 140}, // enlarged, columns share pixels
        {77, 53, 231, 159, 45, 31, 50, 40}, // enlarged part starting mid-byte
        {131, 97, 40, 29, 13, 5, 20, 20},   // reduced part starting mid-byte
        {131, 97, 40, 29, -3, -2, 50, 35},  // past every edge
        {9, 600, 3, 2, 0, 0, 3, 2},         // cells taller than 255 rows
        {1, 1, 5, 3, 0, 0, 5, 3},           // a single pixel
        {64, 8, 64, 8, 0, 0, 64, 8},        // whole bytes, to the last one
    };
    std::mt19937 rng(7);
    for (const Case& c : cases) {
        raster::Image page;
        ASSERT_TRUE(page.Allocate(c.width, c.height, 1));
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                page.Set(x, y, rng() % 3 != 0);
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " as " << c.sw << "x" << c.sh
                                          << " at " << c.x << "," << c.y);
        EXPECT_EQ(Render(page, c.sw, c.sh, c.x, c.y, c.w, c.h),
                  ReferenceBilevel(page, c.sw, c.sh, c.x, c.y, c.w, c.h));
    }
}

} // namespace

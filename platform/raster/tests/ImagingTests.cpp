// Colour fill, halftone and the size cap of the imaging operations: behaviours with no
// ImageMagick counterpart to compare against.
#include "raster/Effects.h"
#include "raster/Operations.h"
#include "raster/Region.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace raster;

namespace {

Image Flat(int width, int height, int level) {
    Image img;
    img.Allocate(width, height, 8);
    std::fill(img.Pixels().begin(), img.Pixels().end(), static_cast<std::uint8_t>(level));
    return img;
}

double WhiteShare(const Image& page) {
    long white = 0;
    for (int y = 0; y < page.Height(); ++y)
        for (int x = 0; x < page.Width(); ++x)
            white += page.Get(x, y);
    return static_cast<double>(white) / (double(page.Width()) * page.Height());
}

// Pixels that differ from the pixel `dx`, `dy` away, over the part where both exist.
long ShiftDifferences(const Image& page, int dx, int dy) {
    long n = 0;
    for (int y = std::max(0, -dy); y < std::min(page.Height(), page.Height() - dy); ++y)
        for (int x = std::max(0, -dx); x < std::min(page.Width(), page.Width() - dx); ++x)
            n += page.Get(x, y) != page.Get(x + dx, y + dy);
    return n;
}

} // namespace

// The fill keeps the depth when it can hold the colour and changes it only as far as needed.
TEST(FillColour, KeepsTheDepthWhereItHoldsTheColour) {
    const Rgb red{200, 10, 10}, grey{90, 90, 90}, white{255, 255, 255};
    const struct {
        const char* name;
        int bits;
        Rgb colour;
        int resultBits;
        bool grey; // result is a grey ramp image
    } rows[] = {
        {"white on 1-bit", 1, white, 1, false}, {"black on 1-bit", 1, Rgb{}, 1, false},
        {"grey on 1-bit", 1, grey, 8, true},    {"red on 1-bit", 1, red, 24, false},
        {"grey on grey", 8, grey, 8, true},     {"red on grey", 8, red, 24, false},
        {"palette colour", 88, red, 8, false},  {"colour not in palette", 88, Rgb{1, 2, 3}, 24, false},
        {"red on RGB", 24, red, 24, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Image img;
        ASSERT_TRUE(img.Allocate(13, 7, r.bits == 88 ? 8 : r.bits));
        if (r.bits == 88) {
            img.Palette()[0] = {0, 0, 1}; // not grey
            img.Palette()[42] = red;
            img.SetPaletteSize(50);
        }
        img.resolution = {300, 300, ResolutionUnit::Inch};
        ASSERT_EQ(FillColour(img, r.colour), kOk);
        EXPECT_EQ(img.Bits(), r.resultBits);
        if (r.resultBits == 8) {
            EXPECT_EQ(img.IsGrey(), r.grey);
        }
        EXPECT_EQ(img.Width(), 13);
        EXPECT_EQ(img.resolution.x, 300);
        const std::uint32_t want =
            std::uint32_t{r.colour.r} << 16 | std::uint32_t{r.colour.g} << 8 | r.colour.b;
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x)
                ASSERT_EQ(rastertest::Colour(img, x, y), want) << x << "," << y;
    }
}

// Flat levels come out with their share of white, at any angle and of either kind; black and
// white stay solid.
TEST(Halftone, DotsCoverEachLevelInProportion) {
    for (HalftoneKind kind : {HalftoneKind::Print, HalftoneKind::View})
        for (double angle : {0.0, 15.0, 45.0, 75.0, -30.0})
            for (int level : {0, 40, 128, 200, 255}) {
                SCOPED_TRACE(testing::Message()
                             << "kind " << int(kind) << " angle " << angle << " level " << level);
                Image img = Flat(160, 160, level);
                img.resolution = {300, 300, ResolutionUnit::Inch};
                ASSERT_EQ(Halftone(img, kind, angle), kOk);
                ASSERT_EQ(img.Bits(), 1);
                EXPECT_EQ(img.resolution.x, 300);
                EXPECT_NEAR(WhiteShare(img), level / 255.0, level == 0 || level == 255 ? 0 : 0.02);
            }
}

// The screen is turned by the angle: at 300 dpi a print screen has 5-pixel cells, and turned by
// atan(3/4) its dots repeat every (4, -3) and (3, 4) pixels but not along the rows.
TEST(Halftone, ScreenFollowsTheAngle) {
    Image src = Flat(120, 120, 128);
    for (int y = 0; y < 120; ++y) // colour input is taken by its lightness
        for (int x = 0; x < 120; ++x)
            src.Set(x, y, 128);
    src.resolution = {300, 300, ResolutionUnit::Inch};
    Image upright = src, turned = src;
    ASSERT_EQ(Halftone(upright, HalftoneKind::Print, 0), kOk);
    ASSERT_EQ(Halftone(turned, HalftoneKind::Print, std::atan2(3.0, 4.0) * 180 / std::acos(-1.0)), kOk);
    const long pixels = 120 * 120;
    EXPECT_EQ(ShiftDifferences(upright, 5, 0), 0);
    EXPECT_EQ(ShiftDifferences(upright, 0, 5), 0);
    EXPECT_LT(ShiftDifferences(turned, 4, -3), pixels / 200);
    EXPECT_LT(ShiftDifferences(turned, 3, 4), pixels / 200);
    EXPECT_GT(ShiftDifferences(turned, 5, 0), pixels / 10);

    // The view kind has its own fixed cell whatever the resolution.
    Image view = src;
    ASSERT_EQ(Halftone(view, HalftoneKind::View, 0), kOk);
    EXPECT_EQ(ShiftDifferences(view, 8, 0), 0);
    EXPECT_GT(ShiftDifferences(view, 5, 0), pixels / 10);

    Image colour;
    ASSERT_TRUE(colour.Allocate(40, 40, 24));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            colour.Set(x, y, 0x808080);
    Image grey = Flat(40, 40, 128);
    ASSERT_EQ(Halftone(colour, HalftoneKind::View, 20), kOk);
    ASSERT_EQ(Halftone(grey, HalftoneKind::View, 20), kOk);
    EXPECT_EQ(rastertest::Differences(colour, grey), 0);

    EXPECT_EQ(Halftone(grey, HalftoneKind::View, std::nan("")), kBadArgument);
}

// A result past the size cap is refused and leaves the image exactly as it was: a 1-bit page the
// cap allows whose grey or colour form it does not.
TEST(Imaging, ResultPastTheSizeCapIsRefused) {
    Image page;
    ASSERT_TRUE(page.Allocate(65536, 12800, 1));
    ASSERT_FALSE(SizeAllowed(65536, 12800, 8));
    std::fill(page.Pixels().begin(), page.Pixels().end(), std::uint8_t{0xA5});
    const Image small = [] {
        Image i;
        i.Allocate(8, 8, 1);
        return i;
    }();
    const struct {
        const char* name;
        std::function<int(Image&)> op;
    } ops[] = {
        {"blur", [](Image& i) { return Blur(i, 1, 1); }},
        {"emboss", [](Image& i) { return Emboss(i, 1, 1); }},
        {"posterize", [](Image& i) { return Posterize(i, 4); }},
        {"oilify", [](Image& i) { return Oilify(i, 1); }},
        {"blend", [](Image& i) { return Blend(i, 1); }},
        {"resample", [](Image& i) { return Resample(i, 65536, 12800, ResampleFilter::Triangle); }},
        {"fill red",
         [](Image& i) {
             return FillColour(i, Rgb{255, 0, 0});
         }},
        {"combine", [](Image& i) { return Combine(i, i, CombineMode::Add); }},
        {"region blur",
         [](Image& i) {
             return ApplyInRegion(i, Region::Rectangle({0, 0, 65535, 12799}),
                                  [](Image& p) { return Blur(p, 1, 1); });
         }},
        {"paste colour",
         [](Image& i) {
             Image colour;
             colour.Allocate(4, 4, 24);
             return PasteImage(i, colour, 0, 0);
         }},
    };
    for (const auto& o : ops) {
        SCOPED_TRACE(o.name);
        EXPECT_EQ(o.op(page), kNoMemory);
        EXPECT_EQ(page.Bits(), 1);
        EXPECT_EQ(page.Width(), 65536);
        EXPECT_TRUE(std::all_of(page.Pixels().begin(), page.Pixels().end(),
                                [](std::uint8_t b) { return b == 0xA5; }));
    }
    // A smaller page turns grey as asked.
    Image fine = small;
    EXPECT_EQ(Blur(fine, 1, 1), kOk);
    EXPECT_EQ(fine.Bits(), 8);
}

// Bad values are refused before anything changes.
TEST(Imaging, BadValuesAreRefused) {
    const struct {
        const char* name;
        std::function<int(Image&)> op;
    } bad[] = {
        {"resample width 0", [](Image& i) { return Resample(i, 0, 5, ResampleFilter::Cubic); }},
        {"resample filter", [](Image& i) { return Resample(i, 5, 5, static_cast<ResampleFilter>(9)); }},
        {"oilify 0", [](Image& i) { return Oilify(i, 0); }},
        {"blend 101", [](Image& i) { return Blend(i, 101); }},
        {"combine sizes",
         [](Image& i) {
             Image other;
             other.Allocate(3, 3, 8);
             return Combine(i, other, CombineMode::Add);
         }},
        {"halftone kind", [](Image& i) { return Halftone(i, static_cast<HalftoneKind>(5), 0); }},
    };
    const Image original = rastertest::Pattern(20, 10, 8);
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        Image img = original;
        EXPECT_EQ(b.op(img), kBadArgument);
        EXPECT_EQ(img.Bits(), 8);
        EXPECT_EQ(rastertest::Differences(img, original), 0);
    }
    Image empty;
    EXPECT_EQ(FillColour(empty, Rgb{}), kNotAllocated);
    EXPECT_EQ(Resample(empty, 4, 4, ResampleFilter::Triangle), kNotAllocated);
    EXPECT_EQ(Halftone(empty, HalftoneKind::View, 0), kNotAllocated);
}

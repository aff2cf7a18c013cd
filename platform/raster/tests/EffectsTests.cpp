// Image effects checked against ImageMagick's same operation on small generated images of each
// depth: exact where both compute the same formula, within a stated mean and largest level
// difference where the two interpolate or round differently.
#include "raster/Effects.h"
#include "raster/Operations.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>

using namespace raster;

namespace {

std::string Magick() {
    return std::filesystem::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16"
                                                               : "/usr/bin/convert";
}

// Depth codes of the fixtures: 1-bit, grey, palette, RGB.
constexpr int kBilevel = 1, kGrey = 8, kPalette = 88, kColour = 24;

// Smooth gradients with a hard-edged block and a diagonal, so filters, turns and level maps
// each have something to move.
Image Fixture(int depth) {
    const int w = 40, h = 30;
    Image img;
    img.Allocate(w, h, depth == kPalette ? 8 : depth);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool block = x >= 10 && x < 22 && y >= 8 && y < 19;
            const bool line = std::abs(x - y - 5) <= 1;
            switch (depth) {
            case kBilevel:
                img.Set(x, y, ((x / 5 + y / 5) % 2 == 0) != line);
                break;
            case kGrey:
                img.Set(x, y, block ? 20 : (line ? 240 : (x * 5 + y * 2) & 0xFF));
                break;
            case kPalette:
                img.Set(x, y, block ? 3 : (line ? 250 : (x * 4 + y * 3) & 0xFF));
                break;
            default: {
                const std::uint32_t r = block ? 200 : x * 6, g = line ? 255 : y * 8,
                                    b = block ? 30 : (x + y) * 3;
                img.Set(x, y, r << 16 | g << 8 | b);
            }
            }
        }
    if (depth == kPalette)
        for (int i = 0; i < 256; ++i)
            img.Palette()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                static_cast<std::uint8_t>((i * 3 / 2) & 0xFF)};
    return img;
}

void WritePnm(const std::filesystem::path& p, const Image& img) {
    const bool rgb = img.Bits() == 24;
    std::string head = std::string(rgb ? "P6" : "P5") + "\n" + std::to_string(img.Width()) + " " +
                       std::to_string(img.Height()) + "\n255\n";
    std::vector<std::uint8_t> bytes(head.begin(), head.end());
    for (int y = 0; y < img.Height(); ++y)
        bytes.insert(bytes.end(), img.Row(y), img.Row(y) + img.Width() * (rgb ? 3 : 1));
    rastertest::WriteBytes(p, bytes);
}

// Reads the binary PPM ImageMagick writes (8-bit, no comments).
Image ReadPpm(const std::filesystem::path& p) {
    const auto bytes = rastertest::ReadBytes(p);
    std::size_t pos = 0;
    auto field = [&] {
        while (pos < bytes.size() && std::isspace(bytes[pos]))
            ++pos;
        std::string s;
        while (pos < bytes.size() && !std::isspace(bytes[pos]))
            s += static_cast<char>(bytes[pos++]);
        return s;
    };
    Image img;
    if (field() != "P6")
        return img;
    const int w = std::stoi(field()), h = std::stoi(field());
    field();
    ++pos;
    if (!img.Allocate(w, h, 24) || bytes.size() < pos + std::size_t(w) * h * 3)
        return {};
    for (int y = 0; y < h; ++y)
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(pos + std::size_t(y) * w * 3), w * 3,
                    img.Row(y));
    return img;
}

const Rgb kWhite{255, 255, 255};

// Combines the image with itself turned upside down.
int CombineFlipped(Image& image, CombineMode mode) {
    Image flipped = image;
    if (const int s = Flip(image, image.Whole(), flipped, flipped.Whole()); s != kOk)
        return s;
    return Combine(image, flipped, mode);
}

struct Difference {
    double mean = 0; // mean absolute level difference over all channels
    int largest = 0;
};

Difference CompareAt(const Image& ours, const Image& theirs, int ox, int oy, int tx, int ty) {
    const int w = std::min(ours.Width(), theirs.Width()), h = std::min(ours.Height(), theirs.Height());
    Difference d;
    double sum = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = rastertest::Colour(ours, x + ox, y + oy);
            const std::uint32_t b = rastertest::Colour(theirs, x + tx, y + ty);
            for (int shift : {0, 8, 16}) {
                const int diff = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                sum += diff;
                d.largest = std::max(d.largest, diff);
            }
        }
    d.mean = sum / (3.0 * w * h);
    return d;
}

// Compares over the smaller image. When the canvases differ in size (the margins of a turn or
// a slant are a convention, not content), the smaller is placed where it matches best.
Difference Compare(const Image& ours, const Image& theirs) {
    const int dw = ours.Width() - theirs.Width(), dh = ours.Height() - theirs.Height();
    Difference best{1e9, 255};
    for (int y = 0; y <= std::abs(dh); ++y)
        for (int x = 0; x <= std::abs(dw); ++x) {
            const Difference d =
                CompareAt(ours, theirs, dw > 0 ? x : 0, dh > 0 ? y : 0, dw < 0 ? x : 0, dh < 0 ? y : 0);
            if (d.mean < best.mean)
                best = d;
        }
    return best;
}

struct Case {
    const char* name;
    std::vector<std::string> magick;
    std::function<int(Image&)> ours;
    double meanBound; // 0 with largestBound 0: exact
    int largestBound;
    int sizeSlack = 0;       // how many pixels the result's sides may differ by
    double bilevelMean = -1; // for a 1-bit page turned as 1-bit (pixels only flip); -1: meanBound
};

// Runs every case on the four fixtures. ImageMagick gets the fixture as levels, which is what
// the effects themselves work on.
void CheckAgainstMagick(const Case& c) {
    if (!std::filesystem::exists(Magick()))
        GTEST_SKIP() << "ImageMagick not installed";
    rastertest::TempDir dir;
    for (int depth : {kBilevel, kGrey, kPalette, kColour}) {
        const Image fixture = Fixture(depth);
        Image levels;
        ASSERT_EQ(ToLevels(fixture, levels), kOk);
        const auto in = dir / ("in" + std::to_string(depth) + (levels.Bits() == 24 ? ".ppm" : ".pgm"));
        WritePnm(in, levels);
        {
            SCOPED_TRACE(std::string(c.name) + " on depth code " + std::to_string(depth));
            const auto out = dir / (std::string(c.name) + std::to_string(depth) + ".ppm");
            // One thread: ImageMagick's thread pool spins for seconds when the suite fills every core.
            std::vector<std::string> argv = {Magick(), "-limit", "thread", "1", in.string()};
            argv.insert(argv.end(), c.magick.begin(), c.magick.end());
            if (depth == kBilevel && c.sizeSlack > 0) // turned pages stay bilevel
                argv.insert(argv.end(), {"-threshold", "50%"});
            argv.insert(argv.end(), {"-depth", "8", "ppm:" + out.string()});
            std::string log;
            ASSERT_TRUE(rastertest::Run(argv, &log)) << log;
            const Image theirs = ReadPpm(out);
            ASSERT_FALSE(theirs.Empty());
            Image ours = fixture;
            ASSERT_EQ(c.ours(ours), kOk);
            EXPECT_LE(std::abs(ours.Width() - theirs.Width()), c.sizeSlack);
            EXPECT_LE(std::abs(ours.Height() - theirs.Height()), c.sizeSlack);
            const Difference d = Compare(ours, theirs);
            std::printf("%-14s depth %2d: mean %.3f largest %d\n", c.name, depth, d.mean, d.largest);
            if (depth == kBilevel && c.bilevelMean >= 0) {
                EXPECT_LE(d.mean, c.bilevelMean);
            } else {
                EXPECT_LE(d.mean, c.meanBound);
                EXPECT_LE(d.largest, c.largestBound);
            }
        }
    }
}

} // namespace

// One table of every effect; each row runs as its own test so the suite spreads them over cores.
const std::vector<Case>& Cases() {
    // Level maps: exact where the formula has no rounding, otherwise a level apart at most
    // (ImageMagick computes at 16 bits and rounds to 8 at the end).
    static const std::vector<Case> cases = {
        {"gamma2.2", {"-gamma", "2.2"}, [](Image& i) { return Gamma(i, 2.2); }, 0.6, 1},
        {"gamma0.5", {"-gamma", "0.5"}, [](Image& i) { return Gamma(i, 0.5); }, 0.6, 1},
        {"solarize50", {"-solarize", "50%"}, [](Image& i) { return Solarize(i, 127); }, 0, 0},
        {"solarize25", {"-solarize", "25%"}, [](Image& i) { return Solarize(i, 63); }, 0, 0},
        {"posterize2", {"+dither", "-posterize", "2"}, [](Image& i) { return Posterize(i, 2); }, 0, 0},
        {"posterize5", {"+dither", "-posterize", "5"}, [](Image& i) { return Posterize(i, 5); }, 0.6, 1},
        {"bright+30",
         {"-brightness-contrast", "30x0"},
         [](Image& i) { return BrightnessContrast(i, 30, 0); },
         0.6,
         1},
        {"contrast+40",
         {"-brightness-contrast", "0x40"},
         [](Image& i) { return BrightnessContrast(i, 0, 40); },
         0.6,
         1},
        {"both-20x-50",
         {"-brightness-contrast", "-20x-50"},
         [](Image& i) { return BrightnessContrast(i, -20, -50); },
         0.6,
         1},
        {"equalize", {"-equalize"}, [](Image& i) { return Equalize(i); }, 0.6, 1},
        // Hue, saturation and lightness.
        {"lighter", {"-modulate", "130,100,100"}, [](Image& i) { return Modulate(i, 130, 100, 0); }, 0.8, 1},
        {"saturated",
         {"-modulate", "100,160,100"},
         [](Image& i) { return Modulate(i, 100, 160, 0); },
         0.8,
         1},
        {"greyed", {"-modulate", "100,0,100"}, [](Image& i) { return Modulate(i, 100, 0, 0); }, 0.8, 1},
        {"hue+90", {"-modulate", "100,100,150"}, [](Image& i) { return Modulate(i, 100, 100, 90); }, 0.8, 1},
        {"hue-144", {"-modulate", "80,120,20"}, [](Image& i) { return Modulate(i, 80, 120, -144); }, 0.8, 1},
        // Neighbourhood filters.
        {"blur2x1", {"-blur", "2x1"}, [](Image& i) { return Blur(i, 2, 1.0); }, 0.6, 1},
        {"blur3x2.5", {"-blur", "3x2.5"}, [](Image& i) { return Blur(i, 3, 2.5); }, 0.6, 1},
        {"sharpen2x1", {"-sharpen", "2x1"}, [](Image& i) { return Sharpen(i, 2, 1.0); }, 0.6, 1},
        {"smooth",
         {"-define", "convolve:scale=!", "-morphology", "Convolve", "Square:1"},
         [](Image& i) { return Smooth(i); },
         0.6,
         1},
        {"edge1", {"-edge", "1"}, [](Image& i) { return FindEdges(i, 1); }, 0, 0},
        {"emboss1", {"-emboss", "1"}, [](Image& i) { return Emboss(i, 1, 1.0); }, 0.6, 2},
        {"emboss2x1.5", {"-emboss", "2x1.5"}, [](Image& i) { return Emboss(i, 2, 1.5); }, 0.6, 2},
        {"mosaic5", {"-scale", "20%", "-scale", "500%"}, [](Image& i) { return Mosaic(i, 5); }, 0.6, 1},
        {"blend3",
         {"-define", "convolve:scale=!", "-morphology", "Convolve", "Square:3"},
         [](Image& i) { return Blend(i, 3); },
         0.6,
         1},
        {"oilify2", {"-paint", "2"}, [](Image& i) { return Oilify(i, 2); }, 0, 0},
        // Filtered resampling, shrinking and enlarging.
        {"resample-linear",
         {"-filter", "Triangle", "-resize", "23x17!"},
         [](Image& i) { return Resample(i, 23, 17, ResampleFilter::Triangle); },
         0.6,
         1},
        {"resample-cubic",
         {"-filter", "Catrom", "-resize", "61x47!"},
         [](Image& i) { return Resample(i, 61, 47, ResampleFilter::Cubic); },
         0.6,
         1},
        {"resample-lanczos",
         {"-filter", "Lanczos", "-resize", "27x19!"},
         [](Image& i) { return Resample(i, 27, 19, ResampleFilter::Lanczos); },
         0.6,
         1},
        {"resample-lanczos-up",
         {"-filter", "Lanczos", "-resize", "100x31!"},
         [](Image& i) { return Resample(i, 100, 31, ResampleFilter::Lanczos); },
         0.6,
         1},
        // Combining with the image turned upside down.
        {"combine-add",
         {"(", "+clone", "-flip", ")", "-compose", "Plus", "-composite"},
         [](Image& i) { return CombineFlipped(i, CombineMode::Add); },
         0,
         0},
        {"combine-subtract",
         {"(", "+clone", "-flip", ")", "-compose", "MinusSrc", "-composite"},
         [](Image& i) { return CombineFlipped(i, CombineMode::Subtract); },
         0,
         0},
        {"combine-difference",
         {"(", "+clone", "-flip", ")", "-compose", "Difference", "-composite"},
         [](Image& i) { return CombineFlipped(i, CombineMode::Difference); },
         0,
         0},
        {"combine-multiply",
         {"(", "+clone", "-flip", ")", "-compose", "Multiply", "-composite"},
         [](Image& i) { return CombineFlipped(i, CombineMode::Multiply); },
         0.6,
         1},
        {"combine-average",
         {"(", "+clone", "-flip", ")", "-compose", "Blend", "-define", "compose:args=50", "-composite"},
         [](Image& i) { return CombineFlipped(i, CombineMode::Average); },
         0.6,
         1},
        {"combine-darker",
         {"(", "+clone", "-flip", ")", "-compose", "Darken", "-composite"},
         [](Image& i) { return CombineFlipped(i, CombineMode::Darker); },
         0,
         0},
        {"combine-lighter",
         {"(", "+clone", "-flip", ")", "-compose", "Lighten", "-composite"},
         [](Image& i) { return CombineFlipped(i, CombineMode::Lighter); },
         0,
         0},
        // Turns and slants: interpolation differs (bilinear against sheared), so a bound on the
        // mean with a loose largest difference along edges; 1-bit pages only flip a few pixels.
        {"rotate5",
         {"-background", "white", "-rotate", "5"},
         [](Image& i) { return RotateAny(i, 5, kWhite); },
         2,
         40,
         3,
         3},
        {"rotate-30",
         {"-background", "white", "-rotate", "-30"},
         [](Image& i) { return RotateAny(i, -30, kWhite); },
         2,
         40,
         4,
         3},
        {"rotate100",
         {"-background", "white", "-rotate", "100"},
         [](Image& i) { return RotateAny(i, 100, kWhite); },
         2,
         40,
         4,
         3},
        {"shear10x0",
         {"-background", "white", "-shear", "10x0"},
         [](Image& i) { return Shear(i, 10, 0, kWhite); },
         2,
         25,
         2,
         6},
        {"shear0x5",
         {"-background", "white", "-shear", "0x5"},
         [](Image& i) { return Shear(i, 0, 5, kWhite); },
         2,
         25,
         2,
         6},
        // Both slants at once: ImageMagick slants in two passes of its own interpolation, so
        // the largest difference along edges is wider than for one slant.
        {"shear10x5",
         {"-background", "white", "-shear", "10x5"},
         [](Image& i) { return Shear(i, 10, 5, kWhite); },
         2,
         45,
         2,
         8},
        {"shear-8x12",
         {"-background", "white", "-shear", "-8x12"},
         [](Image& i) { return Shear(i, -8, 12, kWhite); },
         2,
         45,
         2,
         8},
    };
    return cases;
}

class EffectsVsMagick : public testing::TestWithParam<std::size_t> {};

TEST_P(EffectsVsMagick, OnEachDepth) {
    CheckAgainstMagick(Cases()[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Effects, EffectsVsMagick, testing::Range<std::size_t>(0, Cases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             std::string name = Cases()[info.param].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Depth after each kind of effect: levels filters make 1-bit grey and palette RGB, grey stays
// grey; a turned 1-bit page stays 1-bit.
TEST(Effects, ResultDepths) {
    const struct {
        int depth;
        int filtered; // bits after a levels filter
        int turned;   // bits after RotateAny
    } rows[] = {{kBilevel, 8, 1}, {kGrey, 8, 8}, {kPalette, 24, 24}, {kColour, 24, 24}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.depth);
        Image blurred = Fixture(r.depth);
        ASSERT_EQ(Blur(blurred, 1, 0.8), kOk);
        EXPECT_EQ(blurred.Bits(), r.filtered);
        if (r.filtered == 8) {
            EXPECT_TRUE(blurred.IsGrey());
        }
        Image turned = Fixture(r.depth);
        ASSERT_EQ(RotateAny(turned, 12, kWhite), kOk);
        EXPECT_EQ(turned.Bits(), r.turned);
    }
}

// Whole turns and no turn move every pixel exactly; a quarter turn equals the quarter-turn
// operation.
TEST(Effects, RightAnglesAreExact) {
    for (int depth : {kBilevel, kGrey, kColour}) {
        SCOPED_TRACE(depth);
        const Image src = Fixture(depth);
        Image same = src;
        ASSERT_EQ(RotateAny(same, 0, kWhite), kOk);
        EXPECT_EQ(rastertest::Differences(same, src), 0);
        same = src;
        ASSERT_EQ(RotateAny(same, 360, kWhite), kOk);
        EXPECT_EQ(rastertest::Differences(same, src), 0);

        Image turned = src, expected;
        ASSERT_EQ(RotateAny(turned, 90, kWhite), kOk);
        ASSERT_TRUE(expected.Allocate(src.Height(), src.Width(), src.Bits()));
        ASSERT_EQ(Rotate90(true, src, src.Whole(), expected, expected.Whole()), kOk);
        EXPECT_EQ(rastertest::Differences(turned, expected), 0);
    }
}

// A result past the size cap, or a bad value, is refused and leaves the image as it was.
TEST(Effects, RefusalsLeaveTheImageUntouched) {
    Image strip;
    ASSERT_TRUE(strip.Allocate(kMaxSide, 1, 1)); // turned by 45 degrees it needs ~185000 squared
    const std::vector<std::uint8_t> before(strip.Pixels().begin(), strip.Pixels().end());
    EXPECT_EQ(RotateAny(strip, 45, kWhite), kNoMemory);
    EXPECT_EQ(Shear(strip, 0, 60, kWhite), kNoMemory);
    EXPECT_EQ(strip.Width(), kMaxSide);
    EXPECT_EQ(strip.Bits(), 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), strip.Pixels().begin()));

    const struct {
        const char* name;
        std::function<int(Image&)> op;
    } bad[] = {
        {"gamma 0", [](Image& i) { return Gamma(i, 0); }},
        {"posterize 1", [](Image& i) { return Posterize(i, 1); }},
        {"solarize 256", [](Image& i) { return Solarize(i, 256); }},
        {"contrast 101", [](Image& i) { return BrightnessContrast(i, 0, 101); }},
        {"blur radius 0", [](Image& i) { return Blur(i, 0, 1); }},
        {"sharpen sigma 0", [](Image& i) { return Sharpen(i, 1, 0); }},
        {"edges radius 0", [](Image& i) { return FindEdges(i, 0); }},
        {"mosaic 0", [](Image& i) { return Mosaic(i, 0); }},
        {"turn NaN", [](Image& i) { return RotateAny(i, std::nan(""), kWhite); }},
        {"shear 90", [](Image& i) { return Shear(i, 90, 0, kWhite); }},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        Image img = Fixture(kPalette);
        EXPECT_EQ(b.op(img), kBadArgument);
        EXPECT_EQ(img.Bits(), 8); // not turned into RGB on the way
        EXPECT_EQ(rastertest::Differences(img, Fixture(kPalette)), 0);
    }
    Image empty;
    EXPECT_EQ(Equalize(empty), kNotAllocated);
    EXPECT_EQ(RotateAny(empty, 5, kWhite), kNotAllocated);
}

// The back colour fills the corners: grey pages take its lightness.
TEST(Effects, BackColourFillsTheCorners) {
    Image colour = Fixture(kColour), grey = Fixture(kGrey);
    ASSERT_EQ(RotateAny(colour, 30, Rgb{0, 0, 255}), kOk);
    ASSERT_EQ(RotateAny(grey, 30, Rgb{0, 0, 255}), kOk);
    EXPECT_EQ(colour.Get(0, 0), 0x0000FFu);
    EXPECT_EQ(grey.Get(0, 0), 29u); // 0.114 * 255
    EXPECT_EQ(colour.Get(colour.Width() - 1, colour.Height() - 1), 0x0000FFu);
}

// The colour count matches ImageMagick's on every depth; a palette image counts the colours its
// pixels use, not its entries.
TEST(Effects, UniqueColoursMatchImageMagick) {
    if (!std::filesystem::exists(Magick()))
        GTEST_SKIP() << "ImageMagick not installed";
    rastertest::TempDir dir;
    for (int depth : {kBilevel, kGrey, kPalette, kColour}) {
        SCOPED_TRACE(depth);
        const Image fixture = Fixture(depth);
        Image levels;
        ASSERT_EQ(ToLevels(fixture, levels), kOk);
        const auto in = dir / ("count" + std::to_string(depth) + (levels.Bits() == 24 ? ".ppm" : ".pgm"));
        WritePnm(in, levels);
        std::string out;
        ASSERT_TRUE(rastertest::Run({Magick(), in.string(), "-format", "%k", "info:"}, &out)) << out;
        EXPECT_EQ(UniqueColours(fixture), std::stoll(out));
    }
    Image palette = Fixture(kPalette);
    palette.Palette()[7] = palette.Palette()[3]; // two entries of one colour count once
    Image one;
    ASSERT_TRUE(one.Allocate(5, 5, 8));
    one.Palette() = palette.Palette();
    one.Set(0, 0, 7);
    one.Set(1, 0, 3);
    // the rest index 0
    EXPECT_EQ(UniqueColours(one), 2);
    EXPECT_EQ(UniqueColours(Image{}), 0);
}

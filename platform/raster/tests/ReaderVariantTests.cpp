// Reader branches our own writers never produce (4-bit and bit-field BMP, 16- and 32-bit TGA,
// alpha channels, tiled and planar TIFF), checked against ImageMagick's decoding of the same files.
#include "raster/ImageLibrary.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using namespace raster;

namespace {

std::string Magick() {
    return std::filesystem::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16"
                                                               : "/usr/bin/convert";
}

struct VariantCase {
    const char* file; // the output name chooses ImageMagick's writer
    std::vector<std::string> args;
    int (*load)(const std::filesystem::path&, ImageDescriptor*);
    int tolerance; // per channel, where depths are widened or narrowed with other rounding
};

void PrintTo(const VariantCase& c, std::ostream* os) {
    *os << c.file;
}

// "+dither" where colours are reduced: the reference is ImageMagick's own reading of the file
// it wrote, so dithering only costs time.
const VariantCase kVariants[] = {
    {"p4.bmp", {"+dither", "-colors", "16", "-type", "palette"}, loadbmp, 0},
    {"rle8.bmp", {"+dither", "-colors", "200", "-type", "palette", "-compress", "RLE"}, loadbmp, 0},
    {"b565.bmp", {"-define", "bmp:subtype=RGB565"}, loadbmp, 4},
    {"b32.bmp", {"-define", "bmp:subtype=ARGB8888", "-alpha", "set"}, loadbmp, 0},
    {"topdown.bmp", {"+dither", "-colors", "16", "-type", "palette"}, loadbmp, 0},
    {"t16.tga", {"-depth", "5"}, loadtga, 4},
    {"t32.tga", {"-alpha", "set"}, loadtga, 0},
    {"g.tga", {"-type", "grayscale", "-compress", "RLE"}, loadtga, 0},
    {"p.pcx", {"+dither", "-colors", "100", "-type", "palette"}, loadpcx, 0},
    {"tiled.tif", {"-define", "tiff:tile-geometry=16x16", "-compress", "zip"}, loadtif, 0},
    {"planar.tif", {"-interlace", "plane", "-compress", "lzw"}, loadtif, 0},
    {"alpha.tif", {"-alpha", "set", "-compress", "lzw"}, loadtif, 0},
    {"grey16.tif", {"-type", "grayscale", "-depth", "16"}, loadtif, 1}, // 16 to 8 bits: rounding
    {"grey4.png", {"-type", "grayscale", "-depth", "4"}, loadpng, 0},
    {"alpha.png", {"-alpha", "set"}, loadpng, 0},
    {"interlaced.gif", {"-interlace", "line"}, loadgif, 0},
};

} // namespace

class ReaderVariants : public ::testing::TestWithParam<VariantCase> {};

TEST_P(ReaderVariants, DecodeLikeImageMagick) {
    if (!std::filesystem::exists(Magick()))
        GTEST_SKIP() << "ImageMagick not installed";
    const VariantCase& c = GetParam();
    rastertest::TempDir dir;
    ImageDescriptor src;
    src.image = rastertest::Pattern(37, 19, 24);
    src.SetWorkingArea(src.image.Whole());
    const auto png = dir / "src.png";
    ASSERT_EQ(savepng(png, &src, 0), kOk);

    const auto file = dir / c.file;
    std::vector<std::string> argv = {Magick(), png.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.push_back((std::string(c.file) == "topdown.bmp" ? "BMP3:" : "") + file.string());
    std::string out;
    ASSERT_TRUE(rastertest::Run(argv, &out)) << out;
    if (std::string(c.file) == "topdown.bmp") {
        // Negative height: rows stored top first. Flip the stored rows to match.
        auto bytes = rastertest::ReadBytes(file);
        const std::uint32_t off = bytes[10] | bytes[11] << 8;
        const std::int32_t h = bytes[22] | bytes[23] << 8;
        const std::size_t stride = ((37 * 4 + 31) / 32) * 4;
        std::vector<std::uint8_t> flipped(bytes);
        for (int y = 0; y < h; ++y)
            std::copy_n(&bytes[off + stride * static_cast<std::size_t>(y)], stride,
                        &flipped[off + stride * static_cast<std::size_t>(h - 1 - y)]);
        const std::int32_t neg = -h;
        for (int i = 0; i < 4; ++i)
            flipped[22 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(neg >> (8 * i));
        rastertest::WriteBytes(file, flipped);
    }
    const auto ref = dir / (std::string(c.file) + ".ref.tif");
    // -auto-orient: ImageMagick keeps a TGA's bottom-left origin as a tag instead of applying it.
    ASSERT_TRUE(rastertest::Run({Magick(), file.string(), "-auto-orient", "-alpha", "off", "-type",
                                 "truecolor", "-depth", "8", "-compress", "none", ref.string()},
                                &out))
        << out;
    ImageDescriptor ours, theirs;
    ASSERT_EQ(c.load(file, &ours), kOk);
    ASSERT_EQ(loadtif(ref, &theirs), kOk);
    ASSERT_EQ(ours.Width(), theirs.Width());
    ASSERT_EQ(ours.Height(), theirs.Height());
    int worst = 0;
    for (int y = 0; y < ours.Height(); ++y)
        for (int x = 0; x < ours.Width(); ++x) {
            const auto a = rastertest::Colour(ours.image, x, y), b = rastertest::Colour(theirs.image, x, y);
            for (int s = 0; s < 24; s += 8)
                worst = std::max(
                    worst, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
        }
    EXPECT_LE(worst, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderVariants, ::testing::ValuesIn(kVariants), [](const auto& info) {
    std::string name = info.param.file;
    for (char& ch : name)
        if (ch == '.')
            ch = '_';
    return name;
});

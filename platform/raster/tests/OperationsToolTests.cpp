// Quarter turns, flips and crops compared pixel for pixel with ImageMagick and tiffcrop on the
// same input.
#include "raster/ImageLibrary.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

using namespace raster;
using rastertest::Differences;

namespace {

// Checks the library's turns, flips and crops against external command-line tools. Each test saves
// a generated pattern as TIFF, has the tool transform that file into a second TIFF, applies the
// library's own operation to the pattern still in memory, and expects no differences between the
// two pictures. The tool's result comes back through the library's TIFF loader, so saving and
// loading must work before a comparison means anything. Where the tool is not installed, the test
// is skipped.
std::string Magick() {
    if (std::filesystem::exists("/usr/bin/convert-im6.q16"))
        return "/usr/bin/convert-im6.q16";
    return "/usr/bin/convert";
}

// EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
// After a failed load the caller still gets a descriptor and carries on.
ImageDescriptor Load(const std::filesystem::path& p) {
    ImageDescriptor d;
    EXPECT_EQ(loadtif(p, &d), kOk) << p;
    return d;
}

} // namespace

namespace {

struct ToolCase {
    const char* name;
    std::vector<std::string> args; // ImageMagick's arguments for the same operation
};

// The names choose the library call in the test: "rotate" must be followed by its angle, and a
// name that is not a rotation, flip or mirror runs as the crop.
const ToolCase kToolCases[] = {{"rotate90", {"-rotate", "90"}},
                               {"rotate270", {"-rotate", "270"}},
                               {"rotate180", {"-rotate", "180"}},
                               {"flip", {"-flip"}},
                               {"mirror", {"-flop"}},
                               {"crop", {"-crop", "20x9+7+5", "+repage"}}};

// GoogleTest finds this by argument-dependent lookup and shows the name in place of a dump of the
// struct's bytes.
void PrintTo(const ToolCase& c, std::ostream* os) {
    *os << c.name;
}

} // namespace

// One operation on a pattern of one depth (1, 8 or 24 bits).
class TurnsFlipsAndCrops : public ::testing::TestWithParam<std::tuple<ToolCase, int>> {};

TEST_P(TurnsFlipsAndCrops, MatchImageMagick) {
    if (!std::filesystem::exists(Magick()))
        GTEST_SKIP() << "ImageMagick not installed";
    const auto& [c, bits] = GetParam();
    rastertest::TempDir dir;
    ImageDescriptor src;
    // Neither 53 nor 27 is a multiple of 8, so at 1 bit the rows end inside a byte both before and
    // after a quarter turn.
    src.image = rastertest::Pattern(53, 27, bits);
    if (bits == 8)
        src.image.SetGreyPalette();
    src.SetWorkingArea(src.image.Whole());
    const auto in = dir / "in.tif";
    ASSERT_EQ(savetifpage(in, &src, kTiffNone, 0), kOk);

    const auto theirs = dir / "theirs.tif";
    std::vector<std::string> argv = {Magick(), in.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The output depth is named outright: "-type bilevel" would make ImageMagick dither a
    // picture that is black and white already, at many times the cost.
    if (bits == 1)
        argv.insert(argv.end(), {"-threshold", "50%", "-depth", "1"});
    else if (bits == 8)
        argv.insert(argv.end(), {"-type", "grayscale", "-depth", "8"});
    else
        argv.insert(argv.end(), {"-type", "truecolor", "-depth", "8"});
    argv.insert(argv.end(), {"-compress", "none", theirs.string()});
    std::string out;
    ASSERT_TRUE(rastertest::Run(argv, &out)) << out;
    const ImageDescriptor expected = Load(theirs);
    ASSERT_EQ(expected.image.Bits(), bits);

    ImageDescriptor ours;
    const std::string name = c.name;
    if (name.rfind("rotate", 0) == 0) {
        const int angle = std::stoi(name.substr(6));
        if (angle == 180) {
            ours = src;
            ASSERT_EQ(rotate(180, &ours, &ours), kOk);
        } else {
            // A quarter turn swaps the sides: 53 x 27 becomes 27 x 53.
            ASSERT_EQ(allocimage(&ours, src.Height(), src.Width(), bits), kOk);
            ASSERT_EQ(rotate90(angle == 90 ? 0 : 1, &src, &ours), kOk);
        }
    } else if (name == "flip" || name == "mirror") {
        ours = src;
        ASSERT_EQ((name == "flip" ? flipimage : mirrorimage)(&ours, &ours), kOk);
    } else {
        ImageDescriptor area = src;
        // The corners are inclusive: 7 to 26 is 20 columns and 5 to 13 is 9 rows, matching
        // 20x9+7+5.
        area.SetWorkingArea({7, 5, 26, 13});
        ASSERT_EQ(allocimage(&ours, 20, 9, bits), kOk);
        ASSERT_EQ(copyimage(&area, &ours), kOk);
    }
    EXPECT_EQ(Differences(ours.image, expected.image), 0);
}

INSTANTIATE_TEST_SUITE_P(OperationsTools, TurnsFlipsAndCrops,
                         ::testing::Combine(::testing::ValuesIn(kToolCases), ::testing::Values(1, 8, 24)),
                         [](const auto& info) {
                             // Gives names such as rotate90_1bit; GoogleTest accepts only letters,
                             // digits and underscores here, and each must be unique.
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "bit";
                         });

TEST(OperationsTools, QuarterTurnOfAFaxPageMatchesTiffcrop) {
    if (!rastertest::HaveTool("tiffcrop"))
        GTEST_SKIP() << "tiffcrop not installed";
    rastertest::TempDir dir;
    ImageDescriptor src;
    src.image = rastertest::Pattern(203, 61, 1);
    src.SetWorkingArea(src.image.Whole());
    ASSERT_EQ(savetifpage(dir / "in.tif", &src, kTiffG4, 0), kOk);
    for (int angle : {90, 180, 270}) {
        SCOPED_TRACE(angle);
        const auto theirs = dir / ("r" + std::to_string(angle) + ".tif");
        std::string out;
        ASSERT_TRUE(rastertest::Run(
            {"tiffcrop", "-R", std::to_string(angle), (dir / "in.tif").string(), theirs.string()}, &out))
            << out;
        ImageDescriptor ours;
        if (angle == 180) {
            ours = src;
            ASSERT_EQ(rotate(180, &ours, &ours), kOk);
        } else {
            ASSERT_EQ(allocimage(&ours, 61, 203, 1), kOk);
            // Passes the angle itself to rotate, whereas the ImageMagick test reaches quarter
            // turns through rotate90 and its 0 or 1.
            ASSERT_EQ(rotate(angle, &src, &ours), kOk);
        }
        EXPECT_EQ(Differences(ours.image, Load(theirs).image), 0);
    }
}

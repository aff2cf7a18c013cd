/*
 * Checks how an overlay image is combined with a page, first on images built in memory and then on
 * files read from disk. The in-memory tests build small images from rows of pixel values, combine
 * them and read rows back, covering the raster operations, clipping, depth conversion and empty
 * images. The file tests share a fixture that saves a tiny logo as BMP and TIFF and keeps a white
 * page to draw on. They check which operation each method number selects and which step a bad file
 * is reported under.
 */
#include "annotate/Overlay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using raskel::RasterOp;
using raster::Image;

// The first row sets the width, so at least one row is needed and the others should be as long.
// Values are raw pixels: 0 or 1 at 1 bit, a palette index at 8 bits, a packed colour at 24 bits.
Image Make(int bits, const std::vector<std::vector<std::uint32_t>>& rows) {
    Image image;
    EXPECT_TRUE(image.Allocate(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), bits));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            image.Set(static_cast<int>(x), static_cast<int>(y), rows[y][x]);
    return image;
}

// Returning the whole row lets one comparison cover it and print both rows when they differ.
std::vector<std::uint32_t> Row(const Image& image, int y) {
    std::vector<std::uint32_t> out;
    for (int x = 0; x < image.Width(); ++x)
        out.push_back(image.Get(x, y));
    return out;
}

TEST(Overlay, RasterOperationsArePixelExact) {
    // Every combination of page and overlay bit: 0 1 0 1 against 0 0 1 1.
    struct Case {
        int bits;
        RasterOp op;
        std::vector<std::uint32_t> page, overlay, expected;
    } cases[] = {
        {1, RasterOp::Copy, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}},
        {1, RasterOp::Or, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 1}},
        {1, RasterOp::Xor, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 1, 1, 0}},
        {8, RasterOp::Or, {0x0F, 0xF0, 0x55, 0x00}, {0xF0, 0x0F, 0xAA, 0x00}, {0xFF, 0xFF, 0xFF, 0x00}},
        {8, RasterOp::Xor, {0x0F, 0xFF, 0x55, 0x80}, {0xFF, 0xFF, 0x50, 0x01}, {0xF0, 0x00, 0x05, 0x81}},
        {24,
         RasterOp::Xor,
         {0x123456, 0xFFFFFF, 0, 0x00FF00},
         {0xFFFFFF, 0x0000FF, 0, 0x00FF00},
         {0xEDCBA9, 0xFFFF00, 0, 0}},
        {24,
         RasterOp::Or,
         {0x100000, 0x000100, 0, 0x808080},
         {0x000001, 0x000100, 0xABCDEF, 0x7F7F7F},
         {0x100001, 0x000100, 0xABCDEF, 0xFFFFFF}},
        {24, RasterOp::Copy, {1, 2, 3, 4}, {5, 6, 7, 8}, {5, 6, 7, 8}},
    };
    // Page and overlay share a depth here, so no conversion touches the operands and the result is
    // the plain bit operation: 0x123456 XOR 0xFFFFFF is 0xEDCBA9.
    for (const Case& c : cases) {
        Image page = Make(c.bits, {c.page});
        Image overlay = Make(c.bits, {c.overlay});
        ASSERT_EQ(raskel::CombineOverlay(page, overlay, 0, 0, c.op), raster::kOk);
        EXPECT_EQ(Row(page, 0), c.expected) << c.bits << " " << static_cast<int>(c.op);
    }
}

// A corner may lie outside the page; only the shared pixels change. At (3, 2) just the overlay's
// first pixel lands, on the page's last one; at (-1, -1) just its last pixel lands, on the page's
// first. With no shared pixel, as at (4, 0) or (-5, 0), the call still succeeds and the page stays
// as it was.
TEST(Overlay, PlacedAtItsCornerAndClippedToThePage) {
    struct Case {
        int left, top;
        std::vector<std::vector<std::uint32_t>> expected;
    } cases[] = {
        {1, 1, {{1, 1, 1, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}}},
        {3, 2, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 0}}},
        {-1, -1, {{0, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
        {4, 0, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
        {-5, 0, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}},
    };
    for (const Case& c : cases) {
        Image page = Make(1, {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
        Image overlay = Make(1, {{0, 0}, {0, 0}});
        ASSERT_EQ(raskel::CombineOverlay(page, overlay, c.left, c.top, RasterOp::Copy), raster::kOk);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(Row(page, y), c.expected[static_cast<std::size_t>(y)])
                << c.left << "," << c.top << " row " << y;
        // An overlay reaching past the edge must not enlarge the page.
        EXPECT_EQ(page.Width(), 4);
        EXPECT_EQ(page.Height(), 3);
    }
}

TEST(Overlay, PixelsAreBroughtToThePagesDepth) {
    // 1-bit overlay on a colour page: black and white.
    Image page24 = Make(24, {{0x123456, 0x123456}});
    ASSERT_EQ(raskel::CombineOverlay(page24, Make(1, {{0, 1}}), 0, 0, RasterOp::Copy), raster::kOk);
    EXPECT_EQ(Row(page24, 0), (std::vector<std::uint32_t>{0x000000, 0xFFFFFF}));
    // Colour overlay on a 1-bit page: by luminance.
    Image page1 = Make(1, {{0, 0, 1, 1}});
    // The cut lies between 127 and 128: 0x808080 turns white and 0x7F7F7F black. The single full
    // channel of 0x0000FF is too dark to count as white.
    ASSERT_EQ(raskel::CombineOverlay(page1, Make(24, {{0xFFFFFF, 0x808080, 0x7F7F7F, 0x0000FF}}), 0, 0,
                                     RasterOp::Copy),
              raster::kOk);
    EXPECT_EQ(Row(page1, 0), (std::vector<std::uint32_t>{1, 1, 0, 0}));
    // Colour overlay on a grey page: the nearest grey index.
    Image grey = Make(8, {{7, 7, 7}});
    ASSERT_EQ(raskel::CombineOverlay(grey, Make(24, {{0x101010, 0xFFFFFF, 0x000000}}), 0, 0, RasterOp::Copy),
              raster::kOk);
    EXPECT_EQ(Row(grey, 0), (std::vector<std::uint32_t>{0x10, 0xFF, 0x00}));
    // 1-bit overlay ORed onto a grey page: white wins, black leaves the page.
    Image grey2 = Make(8, {{0x40, 0x40}});
    // The overlay's bits become 0x00 and 0xFF before the operation: 0x40 OR 0x00 stays 0x40, and
    // 0x40 OR 0xFF is 0xFF.
    ASSERT_EQ(raskel::CombineOverlay(grey2, Make(1, {{0, 1}}), 0, 0, RasterOp::Or), raster::kOk);
    EXPECT_EQ(Row(grey2, 0), (std::vector<std::uint32_t>{0x40, 0xFF}));
    // Palette overlay on a page with another palette: through the colours.
    Image palette = Make(8, {{0, 1}});
    // Index 0 is given a bright colour and index 1 black, the reverse of what the bare indices
    // suggest. Copying indices instead of colours would leave 0 and 1 in the 24-bit page, not
    // 0xFF0000 and 0.
    palette.Palette()[0] = {255, 0, 0};
    palette.Palette()[1] = {0, 0, 0};
    Image rgb = Make(24, {{0, 0}});
    ASSERT_EQ(raskel::CombineOverlay(rgb, palette, 0, 0, RasterOp::Copy), raster::kOk);
    EXPECT_EQ(Row(rgb, 0), (std::vector<std::uint32_t>{0xFF0000, 0}));
}

// Either image being unallocated gives the same status, whichever side it is on.
TEST(Overlay, EmptyImagesAreRefused) {
    Image page = Make(1, {{1}});
    Image empty;
    EXPECT_EQ(raskel::CombineOverlay(page, empty, 0, 0, RasterOp::Copy), raster::kNotAllocated);
    EXPECT_EQ(raskel::CombineOverlay(empty, page, 0, 0, RasterOp::Copy), raster::kNotAllocated);
}

// The process id and test name in the directory name keep tests running side by side from sharing
// files. The page starts out white, 4 by 3 pixels, and scratch is the second descriptor that the
// drawing call asks for.
class OverlayFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("overlay-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        // A 2x2 1-bit logo: black, white / white, black.
        raster::ImageDescriptor logo;
        raster::allocimage(&logo, 2, 2, 1);
        // Freshly allocated pixels are 0, which is black, so only the two white ones need setting.
        logo.image.Set(1, 0, 1);
        logo.image.Set(0, 1, 1);
        ASSERT_EQ(raster::savebmp((dir / "logo.bmp").string(), &logo, 0), raster::kOk);
        ASSERT_EQ(raster::savetifpage((dir / "logo.tif").string(), &logo, 0, 0), raster::kOk);
        raster::allocimage(&page, 4, 3, 1);
        // The first argument is the fill byte: 255 sets each bit, which makes a 1-bit page white.
        raster::zeroimage(255, &page);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    raster::ImageDescriptor page, scratch;
};

TEST_F(OverlayFile, MethodsCopyOrAndInvertedXor) {
    struct Case {
        const char* file;
        int method;
        std::vector<std::uint32_t> row0, row1;
    } cases[] = {
        {"logo.bmp", 1, {1, 0, 1, 1}, {1, 1, 0, 1}}, // copy at (1, 1)
        {"logo.bmp", 2, {1, 1, 1, 1}, {1, 1, 1, 1}}, // OR onto white: stays white
        {"logo.tif", 0, {1, 0, 1, 1}, {1, 1, 0, 1}}, // negative, then XOR onto white
        {"logo.tif", 3, {1, 1, 0, 1}, {1, 0, 1, 1}}, // XOR onto white
    };
    for (const Case& c : cases) {
        // OR and XOR depend on what is already on the page, so each case needs a white one again.
        raster::zeroimage(255, &page);
        raskel::OverlayResult r =
            raskel::DrawOverlayFile(page, scratch, (dir / c.file).string(), 1, 1, c.method);
        ASSERT_EQ(r.step, raskel::OverlayStep::Done) << c.file << " " << c.method;
        EXPECT_EQ(Row(page.image, 0), (std::vector<std::uint32_t>{1, 1, 1, 1}));
        // The logo's first row is 0, 1. Method 0 inverts it to 1, 0, and XOR with white gives 0,
        // 1, the same as a copy; method 3 skips the inversion and gives 1, 0.
        EXPECT_EQ(Row(page.image, 1), c.row0) << c.file << " " << c.method;
        EXPECT_EQ(Row(page.image, 2), c.row1) << c.file << " " << c.method;
        EXPECT_EQ(page.Width(), 4);
    }
}

// A missing file and a file that is no image both fail at the header step; only a readable header
// lets the call get as far as the load step.
TEST_F(OverlayFile, UnreadableFilesReportTheirStep) {
    raskel::OverlayResult missing =
        raskel::DrawOverlayFile(page, scratch, (dir / "none.bmp").string(), 0, 0, 1);
    EXPECT_EQ(missing.step, raskel::OverlayStep::Header);
    EXPECT_LT(missing.status, 0);

    std::ofstream((dir / "text.bmp").string()) << "not an image at all";
    EXPECT_EQ(raskel::DrawOverlayFile(page, scratch, (dir / "text.bmp").string(), 0, 0, 1).step,
              raskel::OverlayStep::Header);

    // A BMP whose header is whole but whose pixels are cut off.
    fs::path cut = dir / "cut.bmp";
    raster::ImageDescriptor big;
    raster::allocimage(&big, 64, 64, 24);
    ASSERT_EQ(raster::savebmp(cut.string(), &big, 0), raster::kOk);
    // The pixels alone need 64 * 64 * 3 = 12288 bytes, so 200 bytes keep the header and lose
    // nearly all of them.
    fs::resize_file(cut, 200);
    raskel::OverlayResult r = raskel::DrawOverlayFile(page, scratch, cut.string(), 0, 0, 1);
    EXPECT_EQ(r.step, raskel::OverlayStep::Load);
    EXPECT_LT(r.status, 0);
    EXPECT_EQ(Row(page.image, 0), (std::vector<std::uint32_t>{1, 1, 1, 1})); // page untouched
}

} // namespace

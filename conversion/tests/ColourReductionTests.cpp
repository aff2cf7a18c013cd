// Colour pages through every output that reduces them to a palette or to one bit, against
// ImageMagick's reductions of the same page.
#include "conversion/RunConversion.h"

#include "Magick.h"
#include "TestFolder.h"
#include "TiffFixtures.h"
#include "raster/ImageLibrary.h"
#include "testing/ColourPages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using raskel::RunConversion;
using testsupport::RgbPage;

namespace {

// The input is stored as full 24-bit colour with lossless compression, so any loss measured later
// comes from the conversion under test.
void WriteRgbTiff(const std::string& path, const RgbPage& page) {
    fixtures::Page p;
    p.width = page.width;
    p.height = page.height;
    p.bits = 24;
    p.compression = COMPRESSION_LZW;
    p.pixels = page.pixels;
    fixtures::WriteTiff(path, {p});
}

// An output read back through the layer's readers, as 24-bit colour.
RgbPage ReadOutput(const std::string& path, int* paletteEntries = nullptr) {
    raster::ImageDescriptor d;
    const std::string ext = std::filesystem::path(path).extension().string();
    // Any extension other than .gif and .pcx is read as TIFF, so a new output type in the path
    // table needs its own branch here.
    const int s = ext == ".gif"   ? raster::loadgif(path, &d)
                  : ext == ".pcx" ? raster::loadpcx(path, &d)
                                  : raster::loadtif(path, &d);
    EXPECT_EQ(s, 0) << path;
    // The page takes its size from the loaded image, with three bytes per pixel, so this must
    // follow the load.
    RgbPage page{d.Width(), d.Height(),
                 std::vector<std::uint8_t>(static_cast<std::size_t>(d.Width()) * d.Height() * 3)};
    for (int y = 0; y < d.Height(); ++y)
        for (int x = 0; x < d.Width(); ++x) {
            // The meaning of the value depends on the depth: 0 or 1 for one bit, a palette index
            // for eight, and otherwise a packed colour. For example 0xCC2020 splits into 204, 32
            // and 32.
            const std::uint32_t v = d.image.Get(x, y);
            if (d.Bits() == 1) {
                page.Set(x, y, v ? 255 : 0, v ? 255 : 0, v ? 255 : 0);
            } else if (d.Bits() == 8) {
                const raster::Rgb c = d.image.Palette()[v];
                page.Set(x, y, c.r, c.g, c.b);
            } else {
                page.Set(x, y, static_cast<int>(v >> 16), static_cast<int>((v >> 8) & 0xFF),
                         static_cast<int>(v & 0xFF));
            }
        }
    // An output that is not 8-bit reports 0 entries, so a palette path that wrote full colour by
    // mistake fails the entry check in the test.
    if (paletteEntries)
        *paletteEntries = d.Bits() == 8 ? d.image.PaletteSize() : 0;
    return page;
}

} // namespace

// Every path keeps the text (a one-bit result agrees with ImageMagick's threshold of the page)
// or the colours (a palette result uses its entries and comes within 1 dB of ImageMagick's
// reduction to 235 colours without dithering).
TEST(ColourReduction, ColourPagesSurviveEveryPalettePath) {
    if (!fixtures::HaveMagick())
        GTEST_SKIP() << "ImageMagick not installed";
    fixtures::TestFolder dir;
    const struct {
        const char* name;
        RgbPage page;
        // For the document page of 480 x 640, or 307200 pixels, a bound of 0.005 lets 1536 pixels
        // differ.
        double bilevelBound; // share of pixels that may fall on the other side of the threshold
    } pages[] = {{"document", testsupport::DocumentPage(480, 640), 0.005},
                 {"gradient", testsupport::GradientPage(), 0.03}};
    for (const auto& p : pages) {
        SCOPED_TRACE(p.name);
        const std::string in = dir / (std::string(p.name) + ".tif");
        const std::string ppm = dir / (std::string(p.name) + ".ppm");
        WriteRgbTiff(in, p.page);
        testsupport::WritePpm(ppm, p.page);
        const std::string palette = dir / (std::string(p.name) + "-235.ppm");
        const std::string bilevel = dir / (std::string(p.name) + "-1.pbm");
        // One run makes both references from the same page. The clone in parentheses is reduced to
        // 235 colours, written and deleted, which leaves the untouched original to be turned grey
        // and thresholded at half.
        ASSERT_TRUE(fixtures::Magick(ppm + " \\( +clone +dither -colors 235 -write " + palette +
                                     " +delete \\) -grayscale Rec601Luma -threshold 50% -depth 1 " +
                                     bilevel));
        const double theirs = testsupport::Psnr(p.page, testsupport::ReadPnm(palette));
        const RgbPage theirBilevel = testsupport::ReadPnm(bilevel);
        // A page with fewer than 235 colours cannot fill that many entries, so the demand drops to
        // what the page has. A page of 40 colours would need 40 entries.
        const int allowed = std::min(235, testsupport::DistinctColours(p.page));

        const struct {
            const char* output;
            const char* items;
            bool oneBit;
        } paths[] = {
            {"g4.tif", "format=tif/4", true}, {"g3.tif", "format=tif/5", true},
            {"mh.tif", "format=tif/3", true}, {"c1.tif", "colors=1", true},
            {"c8.tif", "colors=8", false},    {"pb.tif", "format=tif/2", false},
            {"out.gif", "", false},           {"out.pcx", "", false},
        };
        for (const auto& path : paths) {
            SCOPED_TRACE(path.output);
            const std::string out = dir / path.output;
            // GIF and PCX are given no items, so there the output type alone has to bring about
            // the reduction to a palette.
            ASSERT_EQ(RunConversion("in=" + in + ";out=" + out + ";" + path.items), 0);
            int entries = 0;
            const RgbPage ours = ReadOutput(out, &entries);
            if (path.oneBit) {
                const double differ = testsupport::BilevelDifference(ours, theirBilevel);
                std::printf("%s %s: %.4f of pixels differ from ImageMagick's threshold\n", p.name,
                            path.output, differ);
                // A negative share would slip under the upper bound, so it is ruled out on its
                // own.
                EXPECT_GE(differ, 0);
                EXPECT_LE(differ, p.bilevelBound);
            } else {
                const double psnr = testsupport::Psnr(p.page, ours);
                std::printf("%s %s: %.2f dB, ImageMagick %.2f dB, %d colours\n", p.name, path.output, psnr,
                            theirs, testsupport::DistinctColours(ours));
                // A higher figure means closer to the page. If the reference reaches 38 dB, 37 dB
                // still passes.
                EXPECT_GE(psnr, theirs - 1.0);
                // Entries are what the palette holds, while distinct colours are what the pixels
                // really use, so a full palette with few used entries fails the second check. With
                // 235 allowed, integer division asks for at least 211 colours in use.
                EXPECT_GE(entries, allowed);
                EXPECT_GE(testsupport::DistinctColours(ours), allowed * 9 / 10);
            }
        }
    }
}

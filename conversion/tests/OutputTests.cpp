/*
 * Checks what a conversion call writes: the file type, compression, depth, fill order, resolution
 * and pixels of its output. Each test writes small input pages to a temporary folder, runs
 * RunConversion on a parameter string, and reads the result back with the TIFF helpers, the raster
 * library or the raw bytes. Most checks are tables of parameter items against expected values.
 * Later tests also cover state that could leak from one call or page to the next, and Group 4
 * strips that are copied instead of encoded again.
 */
#include "conversion/RunConversion.h"

#include "Magick.h"
#include "TestFolder.h"
#include "TiffFixtures.h"
#include "raster/ImageLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using fixtures::MarkedPage;
using fixtures::Page;
using fixtures::ReadPage;
using fixtures::WriteTiff;
using raskel::RunConversion;

namespace {

// The samples follow a fixed pattern that climbs by 7 and wraps at 256, as in 0, 7, 14 and, at
// index 37, 3. LZW matters too: the case without a format expects the output to inherit it.
Page RgbPage(int width, int height) {
    Page p;
    p.width = width;
    p.height = height;
    p.bits = 24;
    p.compression = COMPRESSION_LZW;
    p.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < p.pixels.size(); ++i)
        p.pixels[i] = static_cast<std::uint8_t>((i * 7) % 256);
    return p;
}

} // namespace

// Two-digit numbers are taken digit by digit as hexadecimal, so 23 becomes 0x23 and not 0x17. The
// numbers in the table that name no known code, negative ones included, fall back to 0x14.
TEST(Output, CompressionNumbersMapToLibraryCodes) {
    struct Case {
        int number, code;
    } cases[] = {{0, 0},    {4, 4},    {5, 5},     {10, 0x10}, {14, 0x14}, {23, 0x23}, {35, 0x35},
                 {7, 0x14}, {6, 0x14}, {16, 0x14}, {20, 0x14}, {-1, 0x14}, {36, 0x14}};
    for (const Case& c : cases)
        EXPECT_EQ(raskel::TiffCodeForCompressionNumber(c.number), c.code) << c.number;
}

TEST(Output, TiffCompressionFromFormatOrInput) {
    fixtures::TestFolder dir;
    Page bw = MarkedPage(64, 48, 0, 0);
    Page rgb = RgbPage(32, 16);
    struct Case {
        const Page* page;
        const char* items;
        int compression, bits;
        std::uint16_t fill;
    } cases[] = {
        {&bw, "format=tif/14", COMPRESSION_CCITTFAX4, 1, 1},
        {&bw, "format=tif/4", COMPRESSION_CCITTFAX4, 1, 1},
        {&bw, "format=tif/7", COMPRESSION_CCITTFAX4, 1, 1},
        {&bw, "format=tif/0", COMPRESSION_NONE, 1, 1},
        {&bw, "format=tif/1", COMPRESSION_LZW, 1, 1},
        {&bw, "", COMPRESSION_CCITTFAX4, 1, 1},               // the input page's own compression
        {&rgb, "", COMPRESSION_LZW, 24, 1},                   // likewise
        {&rgb, "format=tif/24", COMPRESSION_CCITTFAX4, 1, 2}, // reduced to 1 bit, low bits first
        {&rgb, "format=tif/2", COMPRESSION_PACKBITS, 8, 1},   // reduced to a palette
        {&rgb, "format=tif/-4", COMPRESSION_CCITTFAX4, 1, 1}, // ends in 4: reduced to 1 bit
        {&rgb, "format=.TIF /1/x", COMPRESSION_LZW, 24, 1},
    };
    for (const Case& c : cases) {
        WriteTiff(dir / "in.tif", {*c.page});
        // The slash binds tighter than the plus, so the path is built first and the items are
        // added after it. The output is not removed between cases, so page 0 belongs to the
        // current case only because a call without save=1 overwrites.
        ASSERT_EQ(RunConversion("in=" + dir / "in.tif" + ";out=" + dir / "out.tif;" + c.items), 0) << c.items;
        Page out = ReadPage(dir / "out.tif", 0);
        EXPECT_EQ(out.compression, c.compression) << "[" << c.items << "] bits " << c.page->bits;
        EXPECT_EQ(out.bits, c.bits) << c.items;
        // TIFF fill order 1 puts the first pixel in the high bit of a byte, and 2 puts it in the
        // low bit.
        EXPECT_EQ(fixtures::FillOrder(dir / "out.tif", 0), c.fill) << c.items;
        // Colour pages may be reduced on the way, so only the one-bit page can be compared pixel
        // by pixel.
        if (c.page == &bw) {
            EXPECT_TRUE(fixtures::SamePixels(out, bw)) << c.items;
        }
    }
}

// A known format beats the extension, so y.bmp with format=tif holds TIFF data. A name with no
// extension gives a TIFF.
TEST(Output, TypeFromFormatOrExtension) {
    fixtures::TestFolder dir;
    WriteTiff(dir / "in.tif", {MarkedPage(40, 30, 0, 0)});
    struct Case {
        const char* name;
        const char* items;
        std::string magic;
    } cases[] = {
        {"x.jpeg", "", "\xFF\xD8"},
        {"x.jpg", "format=jpg/40", "\xFF\xD8"},
        {"x.dcx", "", "\x0A"},
        {"x", "", "II*"},
        {"x.tiff", "", "II*"},
        {"x.bmp", "", "BM"},
        {"x.png", "", "\x89PNG"},
        {"x.gif", "", "GIF8"},
        {"y.bmp", "format=tif", "II*"},
        {"z.tif", "format=png", "\x89PNG"},
        {"w.tif", "format=other", "II*"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunConversion("in=" + dir / "in.tif" + ";out=" + dir / c.name + ";" + c.items), 0)
            << c.name;
        std::string bytes = fixtures::ReadBytes(dir / c.name);
        // The leading bytes are compared, since the file name says nothing about which encoder
        // ran.
        EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.name;
    }
}

TEST(Output, ResolutionFromItemOrPage) {
    fixtures::TestFolder dir;
    Page fax = MarkedPage(40, 30, 0, 0);
    // The two values differ so that a swap, or one value used for both directions, would show.
    fax.xres = 204;
    fax.yres = 98;
    WriteTiff(dir / "in.tif", {fax});
    ASSERT_EQ(RunConversion("in=" + dir / "in.tif" + ";out=" + dir / "a.tif"), 0);
    Page kept = ReadPage(dir / "a.tif", 0);
    EXPECT_FLOAT_EQ(kept.xres, 204);
    EXPECT_FLOAT_EQ(kept.yres, 98);
    ASSERT_EQ(RunConversion("in=" + dir / "in.tif" + ";out=" + dir / "b.tif;res=300x150"), 0);
    Page set = ReadPage(dir / "b.tif", 0);
    EXPECT_FLOAT_EQ(set.xres, 300);
    EXPECT_FLOAT_EQ(set.yres, 150);

    // PNG keeps pixels per metre.
    ASSERT_EQ(RunConversion("in=" + dir / "in.tif" + ";out=" + dir / "c.png;res=300"), 0);
    int x = 0, y = 0, unit = 0;
    ASSERT_EQ(raster::pnggetxyresolution(dir / "c.png", &x, &y, &unit), 0);
    // The exact product is 11812.5, so this expects the half to be dropped and not rounded up.
    EXPECT_EQ(x, 11812); // 300 * 39.375, rounded
    EXPECT_EQ(y, 11812);
    EXPECT_EQ(unit, 1);
}

// JPEG has no one-bit samples, so the black and white input must be widened to eight bits whether
// or not a quality is given.
TEST(Output, JpegGetsEightBitPages) {
    fixtures::TestFolder dir;
    WriteTiff(dir / "in.tif", {MarkedPage(40, 30, 0, 0)});
    for (const char* items : {"format=jpg/0", "format=jpg", "format=jpg/40"}) {
        ASSERT_EQ(RunConversion("in=" + dir / "in.tif" + ";out=" + dir / "x.jpg;" + items), 0) << items;
        raster::ImageInfo info;
        ASSERT_EQ(raster::jpeginfoex(dir / "x.jpg", &info), 0);
        EXPECT_EQ(info.bits, 8) << items;
        EXPECT_EQ(info.width, 40);
    }
}

TEST(Output, ReadsInputsByTrialWhenExtensionMisleads) {
    fixtures::TestFolder dir;
    Page page = MarkedPage(40, 30, 3, 4);
    // This is TIFF data under a .bmp name, so a reader picked by extension alone would fail on it.
    WriteTiff(dir / "scan.bmp", {page});
    WriteTiff(dir / "scan.tiff", {page});
    for (const char* name : {"scan.bmp", "scan.tiff"}) {
        ASSERT_EQ(RunConversion("in=" + dir / name + ";out=" + dir / "out.tif"), 0) << name;
        EXPECT_TRUE(fixtures::SamePixels(ReadPage(dir / "out.tif", 0), page)) << name;
    }
}

namespace {

// The values count only when present is set. An output without a resolution may still hand back
// numbers.
struct Written {
    bool present = false; // a resolution is stored
    double x = 0, y = 0;
};

// The resolution stored in an output, in dots per inch (PNG: the raw pixels per metre).
Written ResolutionOf(const std::string& path) {
    Written w;
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".tif") {
        TIFF* t = TIFFOpen(path.c_str(), "r");
        // Fatal assertions cannot be used in a function that returns a value, so the check is
        // followed by an explicit return.
        EXPECT_NE(t, nullptr) << path;
        if (!t)
            return w;
        float x = 0, y = 0;
        // Both tags must be there. If the first is missing the second is not read, and the values
        // stay 0.
        w.present = TIFFGetField(t, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(t, TIFFTAG_YRESOLUTION, &y);
        w.x = x, w.y = y;
        TIFFClose(t);
    } else if (ext == ".jpg") {
        raster::ImageInfo info;
        EXPECT_EQ(raster::jpeginfoex(path, &info), 0) << path;
        // In a JPEG header unit 0 means the two numbers are only an aspect ratio, so they do not
        // count as a resolution.
        w.present = info.resUnit != 0;
        w.x = info.xres, w.y = info.yres;
    } else {
        int x = 0, y = 0, unit = 0;
        EXPECT_EQ(raster::pnggetxyresolution(path, &x, &y, &unit), 0) << path;
        // Unit 1 is the only one PNG defines as a real length, the metre. Unit 0 gives just the
        // pixel shape.
        w.present = unit == 1 && x > 0;
        w.x = x, w.y = y;
    }
    return w;
}

} // namespace

TEST(Output, ResolutionIsWhatTheInputStatesOrNone) {
    if (!fixtures::HaveMagick())
        GTEST_SKIP() << "ImageMagick not installed";
    fixtures::TestFolder dir;
    // One page at 200 by 100 dpi in every input format (TGA and GIF cannot hold it), and a JPEG
    // whose header gives an aspect ratio only.
    std::string writes;
    // Each -write saves a copy and passes the image on, so a single run fills every format, with
    // the GIF as the final output.
    for (const char* ext : {"pcx", "bmp", "jpg", "png", "tif", "tga"})
        writes += "-write " + dir / (std::string("r.") + ext) + " ";
    ASSERT_TRUE(fixtures::Magick("-size 40x30 xc:white -fill black -draw 'rectangle 5,5 10,10' -units "
                                 "PixelsPerInch -density 200x100 " +
                                 writes + dir / "r.gif"));
    ASSERT_TRUE(fixtures::Magick("-size 40x30 xc:white -units Undefined -density 1 " + dir / "aspect.jpg"));

    const struct {
        const char* input;
        bool stated;
    } inputs[] = {{"r.tif", true}, {"r.bmp", true},  {"r.jpg", true},  {"r.png", true},
                  {"r.pcx", true}, {"r.tga", false}, {"r.gif", false}, {"aspect.jpg", false}};
    for (const auto& in : inputs)
        for (const char* out : {"out.tif", "out.jpg"}) {
            SCOPED_TRACE(std::string(in.input) + " -> " + out);
            ASSERT_EQ(RunConversion("in=" + dir / in.input + ";out=" + dir / out), 0);
            const Written w = ResolutionOf(dir / out);
            EXPECT_EQ(w.present, in.stated);
            if (in.stated) {
                // The tolerance leaves room for formats that store whole pixels per metre. 200 dpi
                // becomes 7874, which times 0.0254 gives 199.9996. Dividing by 39.375 instead
                // would give 199.97 and fail.
                EXPECT_NEAR(w.x, 200, 0.01);
                EXPECT_NEAR(w.y, 100, 0.01);
            }
        }

    // Into a PNG only a PNG input carries its own (raw pixels per metre).
    ASSERT_EQ(RunConversion("in=" + dir / "r.png" + ";out=" + dir / "p.png"), 0);
    EXPECT_TRUE(ResolutionOf(dir / "p.png").present);
    ASSERT_EQ(RunConversion("in=" + dir / "r.tif" + ";out=" + dir / "p.png"), 0);
    // The TIFF does state a resolution, but the PNG must come out without one.
    EXPECT_FALSE(ResolutionOf(dir / "p.png").present);
}

TEST(Output, EachCallStartsFromItsOwnResolution) {
    fixtures::TestFolder dir;
    Page page = MarkedPage(40, 30, 0, 0);
    page.xres = 200;
    page.yres = 100;
    WriteTiff(dir / "in.tif", {page});
    raster::ImageDescriptor d;
    ASSERT_EQ(raster::allocimage(&d, 40, 30, 8), 0);
    ASSERT_EQ(raster::savegif(dir / "in.gif", &d), 0); // GIF holds no resolution

    // In call order, in one process: what an earlier call set must not reach a later one.
    const struct {
        const char* items;
        const char* output;
        bool present;
        double x, y;
    } calls[] = {
        {"in=in.tif;res=600", "a.png", true, 23625, 23625}, // 600 dpi as pixels per metre
        {"in=in.gif", "b.png", false, 0, 0},
        {"in=in.tif;res=300x150", "c.tif", true, 300, 150},
        {"in=in.gif", "d.tif", false, 0, 0},
        {"in=in.tif;res=0.4", "e.tif", true, 200, 100}, // under 1 dpi: the page's own
        {"in=in.tif;res=300", "f.jpg", true, 300, 300},
        {"in=in.gif", "g.jpg", false, 0, 0},
        {"in=in.tif", "h.jpg", true, 200, 100},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(std::string(c.items) + " -> " + c.output);
        std::string items = c.items;
        // Position 3 is just after "in=", so the folder goes in front of the file name and
        // in=in.tif becomes in=<folder>/in.tif.
        items.replace(3, 0, dir.Path().string() + "/");
        ASSERT_EQ(RunConversion(items + ";out=" + dir / c.output), 0);
        const Written w = ResolutionOf(dir / c.output);
        EXPECT_EQ(w.present, c.present);
        if (c.present) {
            EXPECT_NEAR(w.x, c.x, 0.01);
            EXPECT_NEAR(w.y, c.y, 0.01);
        }
    }
}

// Group 4 pages no step changes leave as their own compressed strips where those are what
// encoding would give (same fill order, same strip height; without a format, the input's own
// layout); every other case decodes and encodes. The copied pages carry the input's padding after each strip,
// which no encoder writes. Either way the pixels are the input's, page by page, and the resolution is the one
// the call writes.
TEST(Output, GroupFourPagesAreCopiedOnlyWhereEncodingWouldGiveTheSameStrips) {
    fixtures::TestFolder dir;
    // Tall enough for the default strips to be several, where the input has one.
    const std::vector<Page> pages = {MarkedPage(200, 400, 5, 5), MarkedPage(200, 400, 90, 260, 30, 20),
                                     MarkedPage(200, 400, 150, 380)};
    fixtures::WriteTiff(dir / "plain.tif", pages);
    const std::string input = dir / "in.tif";
    constexpr int kPad = 24;
    // The padding makes copying visible. A copied strip keeps the padded byte count, while an
    // encoded one has only the bytes it needs.
    ASSERT_TRUE(testsupport::WriteWithPaddedStrips(dir / "plain.tif", input, kPad));
    const auto inputStrips = testsupport::StripByteCounts(input, 0);
    // The cases rely on a one-strip input, so this stops the test if the helper ever writes
    // several strips.
    ASSERT_EQ(inputStrips.size(), 1u);

    struct Case {
        const char* items;
        bool copied;
        bool inverted;
        float xres;
        std::uint16_t fill;
    } cases[] = {
        {"format=tif/14;", true, false, 200, 1},
        {"format=tif/14;res=300;", true, false, 300, 1}, // the resolution item still applies
        {"", true, false, 200, 1},                       // without a format the page keeps its layout
        {"format=tif/4;", false, false, 200, 1},
        {"format=tif/34;", false, false, 200, 2}, // low bits first
        {"format=tif/14;invert=1;", false, true, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        const std::string out = dir / "out.tif";
        // The old output is removed so that the three pages counted below can only come from this
        // call.
        std::filesystem::remove(out);
        ASSERT_EQ(RunConversion("in=" + input + ";out=" + out + ";" + c.items), 0);
        ASSERT_EQ(fixtures::CountPages(out), 3);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Page got = ReadPage(out, i);
            EXPECT_EQ(got.compression, COMPRESSION_CCITTFAX4);
            EXPECT_EQ(got.xres, c.xres);
            EXPECT_EQ(fixtures::FillOrder(out, i), c.fill);
            const auto strips = testsupport::StripByteCounts(out, i);
            const auto ownStrips = testsupport::StripByteCounts(input, i);
            // This works both ways: copied pages must have exactly the input's strip sizes, and
            // encoded pages must not.
            EXPECT_EQ(strips == ownStrips, c.copied);
            Page want = pages[static_cast<std::size_t>(i)];
            // The expected pixels are 0 or 1, so 1 - v swaps black and white.
            if (c.inverted)
                for (auto& v : want.pixels)
                    v = static_cast<std::uint8_t>(1 - v);
            EXPECT_TRUE(fixtures::SamePixels(got, want));
        }
    }

    // Appending in place copies too.
    const std::string appended = dir / "appended.tif";
    // The page already in the file has another size, and the appended pages follow it. Input page
    // i is therefore output page i + 1, and the total is 1 + 3 = 4.
    fixtures::WriteTiff(appended, {MarkedPage(64, 48, 1, 1)});
    ASSERT_EQ(RunConversion("in=" + input + ";out=" + appended + ";save=1;format=tif/14;"), 0);
    ASSERT_EQ(fixtures::CountPages(appended), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(fixtures::SamePixels(ReadPage(appended, i + 1), pages[static_cast<std::size_t>(i)])) << i;
        EXPECT_EQ(testsupport::StripByteCounts(appended, i + 1), testsupport::StripByteCounts(input, i)) << i;
    }
}

// Pages of different sizes and depths in one call, loaded one after another into the storage
// the earlier pages left: each comes out as itself.
TEST(Output, PagesOfMixedSizesInOneCallKeepTheirOwnPixels) {
    fixtures::TestFolder dir;
    Page grey = fixtures::GreyPage(40, 30);
    // A large page is followed by a tiny one, then one of another depth, then a tall one. Stale
    // rows, an old row width or an old depth would therefore show. The 17-pixel width also ends a
    // one-bit row in the middle of a byte.
    const std::vector<Page> pages = {MarkedPage(300, 200, 10, 10), MarkedPage(17, 9, 2, 2, 3, 3), grey,
                                     MarkedPage(120, 400, 100, 300)};
    const std::string input = dir / "mixed.tif";
    fixtures::WriteTiff(input, pages);
    const std::string out = dir / "out.tif";
    // Uncompressed output keeps the check on the page storage and not on an encoder.
    ASSERT_EQ(RunConversion("in=" + input + ";out=" + out + ";format=tif/0;"), 0);
    ASSERT_EQ(fixtures::CountPages(out), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(fixtures::SamePixels(ReadPage(out, i), pages[static_cast<std::size_t>(i)])) << i;
}

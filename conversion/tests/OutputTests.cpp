#include "conversion/RunConversion.h"

#include "TestFolder.h"
#include "TiffFixtures.h"
#include "raster/ImageLibrary.h"

#include <gtest/gtest.h>

#include <string>

using fixtures::MarkedPage;
using fixtures::Page;
using fixtures::ReadPage;
using fixtures::WriteTiff;
using raskel::RunConversion;

namespace {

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
        ASSERT_EQ(RunConversion("in=" + dir / "in.tif" + ";out=" + dir / "out.tif;" + c.items), 0) << c.items;
        Page out = ReadPage(dir / "out.tif", 0);
        EXPECT_EQ(out.compression, c.compression) << "[" << c.items << "] bits " << c.page->bits;
        EXPECT_EQ(out.bits, c.bits) << c.items;
        EXPECT_EQ(fixtures::FillOrder(dir / "out.tif", 0), c.fill) << c.items;
        if (c.page == &bw) {
            EXPECT_TRUE(fixtures::SamePixels(out, bw)) << c.items;
        }
    }
}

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
        EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic) << c.name;
    }
}

TEST(Output, ResolutionFromItemOrPage) {
    fixtures::TestFolder dir;
    Page fax = MarkedPage(40, 30, 0, 0);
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
    EXPECT_EQ(x, 11812); // 300 * 39.375, rounded
    EXPECT_EQ(y, 11812);
    EXPECT_EQ(unit, 1);
}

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
    WriteTiff(dir / "scan.bmp", {page});
    WriteTiff(dir / "scan.tiff", {page});
    for (const char* name : {"scan.bmp", "scan.tiff"}) {
        ASSERT_EQ(RunConversion("in=" + dir / name + ";out=" + dir / "out.tif"), 0) << name;
        EXPECT_TRUE(fixtures::SamePixels(ReadPage(dir / "out.tif", 0), page)) << name;
    }
}

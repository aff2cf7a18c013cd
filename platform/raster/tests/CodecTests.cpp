// Round trips through every writer and reader, and the readers' refusals of damaged input.
#include "raster/Codecs.h"
#include "raster/ImageLibrary.h"
#include "raster/ViewerFile.h"

#include "TestSupport.h"
#include "testing/ChildPeakMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

using namespace raster;
using rastertest::Differences;
using rastertest::Pattern;

namespace {

struct RoundTrip {
    const char* name;
    int (*save)(const std::filesystem::path&, const ImageDescriptor*, int);
    int (*load)(const std::filesystem::path&, ImageDescriptor*);
    int bits;
    int value;
    int loadedBits; // depth the reader gives back
    bool exact;     // lossless
};

int SaveTif(const std::filesystem::path& p, const ImageDescriptor* d, int code) {
    return savetifpage(p, d, code, 0);
}
int SavePcx(const std::filesystem::path& p, const ImageDescriptor* d, int) {
    return savepcx(p, d);
}
int SaveGif(const std::filesystem::path& p, const ImageDescriptor* d, int) {
    return savegif(p, d);
}

const RoundTrip kRoundTrips[] = {
    {"tif-none-1", SaveTif, loadtif, 1, kTiffNone, 1, true},
    {"tif-lzw-1", SaveTif, loadtif, 1, kTiffLzw, 1, true},
    {"tif-packbits-1", SaveTif, loadtif, 1, kTiffPackBits, 1, true},
    {"tif-mh-1", SaveTif, loadtif, 1, kTiffCcittMh, 1, true},
    {"tif-g3-1", SaveTif, loadtif, 1, kTiffG3, 1, true},
    {"tif-g4-1", SaveTif, loadtif, 1, kTiffG4, 1, true},
    {"tif-g4-onestrip-lsb-1", SaveTif, loadtif, 1, kTiffG4 | kTiffOneStrip | kTiffLsbFirst, 1, true},
    {"tif-none-8", SaveTif, loadtif, 8, kTiffNone, 8, true},
    {"tif-lzw-8", SaveTif, loadtif, 8, kTiffLzw, 8, true},
    {"tif-packbits-8", SaveTif, loadtif, 8, kTiffPackBits, 8, true},
    {"tif-none-24", SaveTif, loadtif, 24, kTiffNone, 24, true},
    {"tif-lzw-24", SaveTif, loadtif, 24, kTiffLzw, 24, true},
    {"tif-jpeg-24", SaveTif, loadtif, 24, kTiffJpeg, 24, false},
    {"bmp-1", savebmp, loadbmp, 1, 0, 1, true},
    {"bmp-8", savebmp, loadbmp, 8, 0, 8, true},
    {"bmp-rle8-8", savebmp, loadbmp, 8, 1, 8, true},
    {"bmp-24", savebmp, loadbmp, 24, 0, 24, true},
    {"pcx-1", SavePcx, loadpcx, 1, 0, 1, true},
    {"pcx-8", SavePcx, loadpcx, 8, 0, 8, true},
    {"pcx-24", SavePcx, loadpcx, 24, 0, 24, true},
    {"tga-1", savetga, loadtga, 1, 0, 8, true},
    {"tga-8", savetga, loadtga, 8, 0, 8, true},
    {"tga-rle-8", savetga, loadtga, 8, 1, 8, true},
    {"tga-24", savetga, loadtga, 24, 0, 24, true},
    {"tga-rle-24", savetga, loadtga, 24, 1, 24, true},
    {"png-1", savepng, loadpng, 1, 0, 1, true},
    {"png-8", savepng, loadpng, 8, 9, 8, true},
    {"png-24", savepng, loadpng, 24, 0, 24, true},
    {"gif-1", SaveGif, loadgif, 1, 0, 8, true},
    {"gif-8", SaveGif, loadgif, 8, 0, 8, true},
    {"jpg-8", savejpg, loadjpg, 8, 90, 24, false},
    {"jpg-24", savejpg, loadjpg, 24, 90, 24, false},
};

} // namespace

TEST(Codecs, RoundTripKeepsPixelsForEveryFormatAndDepth) {
    rastertest::TempDir dir;
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        // Odd sizes: rows that end inside a byte and widths that are not a multiple of four.
        ImageDescriptor src;
        src.image = Pattern(67, 29, c.bits);
        src.SetWorkingArea(src.image.Whole());
        const auto path = dir / c.name;
        ASSERT_EQ(c.save(path, &src, c.value), kOk);
        ImageDescriptor back;
        ASSERT_EQ(c.load(path, &back), kOk);
        EXPECT_EQ(back.Bits(), c.loadedBits);
        EXPECT_EQ(back.WorkingArea(), back.image.Whole());
        if (c.exact) {
            EXPECT_EQ(Differences(src.image, back.image), 0);
        } else {
            ASSERT_EQ(back.Width(), 67);
            ASSERT_EQ(back.Height(), 29);
            long error = 0;
            for (int y = 0; y < 29; ++y)
                for (int x = 0; x < 67; ++x) {
                    const auto a = rastertest::Colour(src.image, x, y),
                               b = rastertest::Colour(back.image, x, y);
                    for (int s = 0; s < 24; s += 8)
                        error +=
                            std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF));
                }
            EXPECT_LT(error / (67 * 29 * 3), 40); // noisy pattern, lossy codec: only roughly equal
        }
    }
}

TEST(Codecs, SaveWritesOnlyTheWorkingArea) {
    rastertest::TempDir dir;
    ImageDescriptor src;
    src.image = Pattern(40, 30, 24);
    src.SetWorkingArea({5, 7, 24, 16});
    ASSERT_EQ(savebmp(dir / "a.bmp", &src, 0), kOk);
    ImageDescriptor back;
    ASSERT_EQ(loadbmp(dir / "a.bmp", &back), kOk);
    ASSERT_EQ(back.Width(), 20);
    ASSERT_EQ(back.Height(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(back.image.Get(x, y), src.image.Get(x + 5, y + 7));
}

// A 1-bit working area whose edges fall inside bytes: every lossless writer of 1-bit pages
// stores the area's pixels from its first one, and nothing of the pixels beside it.
TEST(Codecs, SaveOfABilevelAreaKeepsItsPixelsWhereverItStarts) {
    rastertest::TempDir dir;
    ImageDescriptor src;
    src.image = Pattern(67, 29, 1);
    for (const Area area : {Area{5, 3, 61, 20}, Area{8, 0, 66, 28}, Area{13, 2, 13, 9}}) {
        src.SetWorkingArea(area);
        for (const RoundTrip& c : kRoundTrips) {
            if (c.bits != 1 || !c.exact || c.save == SaveTif)
                continue;
            SCOPED_TRACE(std::string(c.name) + " from x " + std::to_string(area.left));
            const auto path = dir / c.name;
            ASSERT_EQ(c.save(path, &src, c.value), kOk);
            ImageDescriptor back;
            ASSERT_EQ(c.load(path, &back), kOk);
            ASSERT_EQ(back.Width(), area.Width());
            ASSERT_EQ(back.Height(), area.Height());
            long wrong = 0;
            for (int y = 0; y < area.Height(); ++y)
                for (int x = 0; x < area.Width(); ++x)
                    wrong += rastertest::Colour(back.image, x, y) !=
                             rastertest::Colour(src.image, area.left + x, area.top + y);
            EXPECT_EQ(wrong, 0);
        }
    }
}

// A 1-bit BMP's palette says which index is white: either order, and a palette of one entry
// (index 1 past it reads as index 0, so the page is all that one colour).
TEST(Codecs, BilevelBmpPaletteDecidesWhichBitIsWhite) {
    rastertest::TempDir dir;
    ImageDescriptor src;
    src.image = Pattern(67, 29, 1);
    src.SetWorkingArea(src.image.Whole());
    ASSERT_EQ(savebmp(dir / "a.bmp", &src, 0), kOk);
    const std::vector<std::uint8_t> written = rastertest::ReadBytes(dir / "a.bmp");
    ASSERT_GT(written.size(), 62u);
    constexpr std::size_t kUsed = 46, kPalette = 54; // colours used; B, G, R, 0 entries
    struct Case {
        const char* name;
        std::vector<std::uint8_t> entries; // as stored, from the first
        int expect;                        // -1 the pattern, -2 the pattern inverted, else that colour
    } cases[] = {
        {"black-white", {0, 0, 0, 0, 255, 255, 255, 0}, -1},
        {"white-black", {255, 255, 255, 0, 0, 0, 0, 0}, -2},
        {"white-only", {255, 255, 255, 0}, 1},
        {"black-only", {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> file = written;
        file[kUsed] = static_cast<std::uint8_t>(c.entries.size() / 4);
        std::copy(c.entries.begin(), c.entries.end(), file.begin() + kPalette);
        rastertest::WriteBytes(dir / "b.bmp", file);
        ImageDescriptor back;
        ASSERT_EQ(loadbmp(dir / "b.bmp", &back), kOk);
        ASSERT_EQ(back.Bits(), 1);
        long wrong = 0;
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 67; ++x) {
                const std::uint32_t want = c.expect == -1   ? src.image.Get(x, y)
                                           : c.expect == -2 ? 1 - src.image.Get(x, y)
                                                            : static_cast<std::uint32_t>(c.expect);
                wrong += back.image.Get(x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
        // Padding bits stay clear whatever the palette.
        for (int y = 0; y < 29; ++y)
            ASSERT_EQ(back.image.Row(y)[back.image.Stride() - 1] & 0x1F, 0) << "row " << y;
    }
}

TEST(Codecs, InfoReportsSizeDepthAndResolution) {
    rastertest::TempDir dir;
    ImageDescriptor img;
    img.image = Pattern(33, 21, 8);
    img.SetWorkingArea(img.image.Whole());
    img.image.resolution = {300, 300, ResolutionUnit::Inch};

    ASSERT_EQ(savebmp(dir / "a.bmp", &img, 0), kOk);
    ImageInfo info;
    ASSERT_EQ(bmpinfo(dir / "a.bmp", &info), kOk);
    EXPECT_EQ(info.width, 33);
    EXPECT_EQ(info.height, 21);
    EXPECT_EQ(info.bits, 8);
    EXPECT_EQ(info.xPelsPerMeter, 11811); // 300 dpi

    ASSERT_EQ(jpegsetxyresolution(150, 75, 1), kOk);
    ASSERT_EQ(savejpg(dir / "a.jpg", &img, 80), kOk);
    ASSERT_EQ(jpeginfoex(dir / "a.jpg", &info), kOk);
    EXPECT_EQ(info.xres, 150);
    EXPECT_EQ(info.yres, 75);
    EXPECT_EQ(info.resUnit, 1);

    ASSERT_EQ(pngsetxyresolution(7874, 3937, 1), kOk);
    ASSERT_EQ(savepng(dir / "a.png", &img, 0), kOk);
    int x = 0, y = 0, unit = 0;
    ASSERT_EQ(pnggetxyresolution(dir / "a.png", &x, &y, &unit), kOk);
    EXPECT_EQ(x, 7874);
    EXPECT_EQ(y, 3937);
    EXPECT_EQ(unit, 1);

    for (auto [save, info_call, name] :
         {std::tuple{+[](const std::filesystem::path&p, const ImageDescriptor*d) { return savepcx(p, d); },
                     &pcxinfo, "a.pcx"},
          std::tuple{+[](const std::filesystem::path&p, const ImageDescriptor*d) { return savetga(p, d, 1); },
                     &tgainfo, "a.tga"},
          std::tuple{+[](const std::filesystem::path&p, const ImageDescriptor*d) { return savegif(p, d); },
                     &gifinfo, "a.gif"}}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(save(dir / name, &img), kOk);
        ImageInfo i;
        ASSERT_EQ(info_call(dir / name, &i), kOk);
        EXPECT_EQ(i.width, 33);
        EXPECT_EQ(i.height, 21);
        EXPECT_EQ(i.bits, 8);
    }
}

TEST(Codecs, FailedSaveLeavesExistingFileAlone) {
    rastertest::TempDir dir;
    const auto path = dir / "keep.gif";
    rastertest::WriteBytes(path, {'o', 'l', 'd'});
    ImageDescriptor rgb;
    rgb.image = Pattern(10, 10, 24);
    rgb.SetWorkingArea(rgb.image.Whole());
    EXPECT_EQ(savegif(path, &rgb), kBadBits); // GIF holds palettes only
    EXPECT_EQ(rastertest::ReadBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1); // no temporary left
}

namespace {

// Every prefix of a valid file is refused or decoded, never read past its end (run under ASan).
void CheckTruncations(FileFormat format, const std::vector<std::uint8_t>& whole) {
    int refused = 0;
    for (std::size_t n = 0; n < whole.size(); n += n < 200 ? 1 : 97) {
        std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
        Image img;
        const int s = Decode(format, part, 0, img);
        if (s != kOk) {
            ++refused;
            EXPECT_LT(s, 0);
        }
    }
    EXPECT_GT(refused, 0);
}

} // namespace

TEST(Codecs, TruncatedFilesAreRefusedNotOverread) {
    const Image src = Pattern(45, 31, 8);
    Image rgb = Pattern(45, 31, 24);
    for (FileFormat f : {FileFormat::Bmp, FileFormat::Pcx, FileFormat::Tga, FileFormat::Png, FileFormat::Gif,
                         FileFormat::Jpeg, FileFormat::Tiff}) {
        SCOPED_TRACE(static_cast<int>(f));
        std::vector<std::uint8_t> bytes;
        EncodeOptions o;
        o.value = f == FileFormat::Tiff ? kTiffLzw : 1; // RLE where the format has it
        ASSERT_EQ(Encode(f, f == FileFormat::Jpeg ? rgb : src, src.Whole(), o, bytes), kOk);
        CheckTruncations(f, bytes);
    }
}

TEST(Codecs, JpegCutShortIsDamagedNotPaddedWithGrey) {
    // libjpeg hands out the missing part of a cut file as grey with no more than a warning.
    rastertest::TempDir dir;
    Image rgb = Pattern(320, 240, 24);
    std::vector<std::uint8_t> baseline;
    EncodeOptions o;
    o.value = 90;
    ASSERT_EQ(Encode(FileFormat::Jpeg, rgb, rgb.Whole(), o, baseline), kOk);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files{{"baseline", baseline}};
    const std::string magick =
        std::filesystem::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16" : "/usr/bin/convert";
    if (std::filesystem::exists(magick)) {
        rastertest::WriteBytes(dir / "b.jpg", baseline);
        ASSERT_TRUE(rastertest::Run(
            {magick, (dir / "b.jpg").string(), "-interlace", "Plane", (dir / "p.jpg").string()}));
        files.emplace_back("progressive", rastertest::ReadBytes(dir / "p.jpg"));
    }
    for (const auto& [name, whole] : files) {
        Image img;
        EXPECT_EQ(Decode(FileFormat::Jpeg, whole, 0, img), kOk) << name;
        for (int percent : {60, 90, 95, 99}) {
            const std::size_t n = whole.size() * static_cast<std::size_t>(percent) / 100;
            const std::vector<std::uint8_t> part(whole.begin(),
                                                 whole.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_EQ(Decode(FileFormat::Jpeg, part, 0, img), kDamaged)
                << name << " cut to " << percent << "%";
            rastertest::WriteBytes(dir / "cut.jpg", part);
            ImageDescriptor d;
            EXPECT_EQ(loadjpg(dir / "cut.jpg", &d), kDamaged) << name << " cut to " << percent << "%";
        }
    }
}

TEST(Codecs, DcxPagesAreReadOneByOne) {
    // A DCX file: its magic number, a table of page offsets ended by 0, then one PCX image a page.
    const Image pages[] = {Pattern(37, 21, 1), Pattern(30, 20, 8), Pattern(25, 17, 24)};
    std::vector<std::vector<std::uint8_t>> encoded(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(
            Encode(FileFormat::Pcx, pages[i], pages[i].Whole(), {}, encoded[static_cast<std::size_t>(i)]),
            kOk);
    std::vector<std::uint8_t> dcx;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dcx.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(987654321);
    std::uint32_t at = 4 + 4 * 4;
    for (const auto& e : encoded) {
        put32(at);
        at += static_cast<std::uint32_t>(e.size());
    }
    put32(0);
    for (const auto& e : encoded)
        dcx.insert(dcx.end(), e.begin(), e.end());
    EXPECT_EQ(SniffFormat(dcx), FileFormat::Pcx);

    rastertest::TempDir dir;
    rastertest::WriteBytes(dir / "three.dcx", dcx);
    int count = 0;
    ASSERT_EQ(dcxgetpagecount(dir / "three.dcx", &count), kOk);
    EXPECT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ImageInfo info;
        ASSERT_EQ(pcxinfopagebyindex(dir / "three.dcx", &info, i), kOk);
        EXPECT_EQ(info.width, pages[i].Width());
        EXPECT_EQ(info.bits, pages[i].Bits());
        EXPECT_EQ(info.pages, 3);
        ImageDescriptor d;
        ASSERT_EQ(loadpcxpagebyindex(dir / "three.dcx", &d, i), kOk);
        EXPECT_EQ(Differences(d.image, pages[i]), 0);
    }
    ImageDescriptor d;
    EXPECT_EQ(loadpcxpagebyindex(dir / "three.dcx", &d, 3), kBadPage);
    ASSERT_EQ(loadpcx(dir / "three.dcx", &d), kOk); // the first page
    EXPECT_EQ(Differences(d.image, pages[0]), 0);

    // A plain PCX is one page, and no DCX.
    rastertest::WriteBytes(dir / "one.pcx", encoded[0]);
    EXPECT_EQ(dcxgetpagecount(dir / "one.pcx", &count), kBadFormat);
    EXPECT_EQ(loadpcxpagebyindex(dir / "one.pcx", &d, 1), kBadPage);

    // Damaged tables: an offset past the end, and a table the file ends inside.
    std::vector<std::uint8_t> bad = dcx;
    bad[8] = 0xFF, bad[9] = 0xFF, bad[10] = 0xFF;
    EXPECT_EQ(Decode(FileFormat::Pcx, bad, 0, d.image), kDamaged);
    bad.assign(dcx.begin(), dcx.begin() + 10);
    EXPECT_EQ(Decode(FileFormat::Pcx, bad, 0, d.image), kDamaged);
}

namespace {

// A small file of `format` written by our own writer, for headers to be patched.
std::vector<std::uint8_t> Encoded(FileFormat format, int bits) {
    const Image image = Pattern(8, 8, bits);
    std::vector<std::uint8_t> out;
    EXPECT_EQ(Encode(format, image, image.Whole(), EncodeOptions{}, out), kOk);
    return out;
}

void PutBigEndian32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

} // namespace

// Each header claims 65535 x 65535 pixels (or more) over a few bytes of data. The readers must
// refuse the header itself with the size status: without that check the header reads as whole
// and only the allocation is turned down, so reading the header must already fail.
TEST(Codecs, HeadersAnnouncingHugeImagesAreRefusedBeforeAllocating) {
    std::vector<std::uint8_t> bmp = {'B', 'M', 0, 0,    0,    0, 0, 0,    0,    0, 54, 0, 0, 0,  40,
                                     0,   0,   0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0,  1, 0, 24, 0};
    bmp.resize(80, 0);
    // PCX: a window of 65535 x 65535 pixels with as many bytes per line, so only its size is wrong.
    std::vector<std::uint8_t> pcx(200, 0);
    pcx[0] = 0x0A, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8, pcx[8] = 0xFE, pcx[9] = 0xFF, pcx[10] = 0xFE,
    pcx[11] = 0xFF;
    pcx[65] = 1, pcx[66] = 0xFF, pcx[67] = 0xFF;
    std::vector<std::uint8_t> tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 24, 0};
    tga.resize(100, 0);
    // Little-endian TIFF, one bilevel directory of 2^20 x 2^20 pixels over ten bytes of strip.
    std::vector<std::uint8_t> tif = {'I', 'I', 42, 0, 8, 0, 0, 0, 7, 0};
    auto entry = [&](unsigned tag, unsigned type, std::uint32_t value) {
        for (unsigned v : {tag & 0xFF, tag >> 8, type, 0u, 1u, 0u, 0u, 0u})
            tif.push_back(static_cast<std::uint8_t>(v));
        for (int i = 0; i < 4; ++i)
            tif.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    entry(256, 4, 1u << 20);
    entry(257, 4, 1u << 20);
    entry(258, 3, 1);
    entry(259, 3, 1);
    entry(262, 3, 0);
    entry(273, 4, 200);
    entry(279, 4, 10);
    tif.resize(220, 0);
    // GIF: the logical screen (bytes 6 to 9, little-endian) made 65535 x 65535.
    std::vector<std::uint8_t> gif = Encoded(FileFormat::Gif, 8);
    std::fill(gif.begin() + 6, gif.begin() + 10, 0xFF);
    // PNG: IHDR's width and height (bytes 16 to 23, big-endian), its CRC made right again.
    std::vector<std::uint8_t> png = Encoded(FileFormat::Png, 8);
    PutBigEndian32(png, 16, 65535);
    PutBigEndian32(png, 20, 65535);
    PutBigEndian32(png, 29, Crc32(png.data() + 12, 17));
    // JPEG: the frame header's height and width (big-endian, after length and precision) made
    // 65500, the largest the format holds.
    std::vector<std::uint8_t> jpeg = Encoded(FileFormat::Jpeg, 8);
    const std::uint8_t sof[] = {0xFF, 0xC0};
    const auto frame = std::search(jpeg.begin(), jpeg.end(), std::begin(sof), std::end(sof));
    ASSERT_NE(frame, jpeg.end());
    const std::size_t at = static_cast<std::size_t>(frame - jpeg.begin());
    for (std::size_t i : {at + 5, at + 7})
        jpeg.at(i) = 0xFF, jpeg.at(i + 1) = 0xDC;

    const struct {
        const char* name;
        FileFormat format;
        const std::vector<std::uint8_t>* bytes;
    } cases[] = {{"bmp", FileFormat::Bmp, &bmp},   {"pcx", FileFormat::Pcx, &pcx},
                 {"tga", FileFormat::Tga, &tga},   {"tiff", FileFormat::Tiff, &tif},
                 {"gif", FileFormat::Gif, &gif},   {"png", FileFormat::Png, &png},
                 {"jpeg", FileFormat::Jpeg, &jpeg}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info;
        EXPECT_EQ(ReadInfo(c.format, *c.bytes, 0, info), kNoMemory);
        Image img;
        EXPECT_EQ(Decode(c.format, *c.bytes, 0, img), kNoMemory);
        EXPECT_TRUE(img.Empty());
    }

    // The cap weighs bytes in the page's own depth: 17000 x 17000 is 36 MB at one bit a pixel, so
    // the bilevel header passes; with three 8-bit samples it is 867 MB and does not.
    auto setLong = [&](std::size_t entryIndex, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            tif[10 + 12 * entryIndex + 8 + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(value >> (8 * i));
    };
    setLong(0, 17000);
    setLong(1, 17000);
    ImageInfo info;
    ASSERT_EQ(ReadInfo(FileFormat::Tiff, tif, 0, info), kOk);
    EXPECT_EQ(info.bits, 1);
    EXPECT_EQ(info.width, 17000);
    tif[10 + 12 * 2 + 8] = 8; // BitsPerSample 8, PhotometricInterpretation RGB, three samples
    tif[10 + 12 * 4 + 8] = 2;
    tif[8] = 8;
    tif.insert(tif.begin() + 10 + 12 * 6, {0x15, 0x01, 3, 0, 1, 0, 0, 0, 3, 0, 0, 0});
    EXPECT_EQ(ReadInfo(FileFormat::Tiff, tif, 0, info), kNoMemory);
}

// Damaged files kept in the fuzz corpora: each is refused as damaged through the conversion
// component's calls and the viewers' document, and costs no more memory than a small image,
// although its header claims far more (a 1.4 GB text chunk, a 2071 x 65290 progressive frame)
// or holds sample fields whose product overflows.
// Small files whose headers promise far more than their data holds: each is refused as damaged
// by the library's header read or load and by the viewers' document, and the whole attempt
// costs little memory, measured in a child process so it runs wherever the suite runs.
TEST(Codecs, DamagedCorpusFilesAreRefusedAtOnce) {
    const std::filesystem::path corpus = RASTER_FUZZ_CORPUS;
    const struct {
        const char* file;
        int (*info)(const std::filesystem::path&, ImageInfo*);
        int (*load)(const std::filesystem::path&, ImageDescriptor*);
        int infoStatus; // the header read refuses what it alone can tell is damaged
    } cases[] = {
        {"png/huge-text-chunk.png", pnginfo, loadpng, kDamaged},
        {"png/huge-page-two-rows.png", pnginfo, loadpng, kDamaged},
        {"png/huge-page-rgb-two-rows.png", pnginfo, loadpng, kDamaged},
        {"png/huge-page-interlaced-two-rows.png", pnginfo, loadpng, kDamaged},
        {"png/huge-page-no-idat.png", pnginfo, loadpng, kDamaged},
        {"png/huge-page-idat-cut-short.png", pnginfo, loadpng, kDamaged},
        {"tiff/huge-bits-times-samples.tif", tiffinfo, loadtif, kDamaged},
        {"tiff/strip-past-end.tif", tiffinfo, loadtif, kOk},
        {"tiff/lzw-huge-page-two-rows.tif", tiffinfo, loadtif, kOk},
        {"tiff/deflate-huge-page-two-rows.tif", tiffinfo, loadtif, kOk},
        {"tiff/packbits-huge-page-two-rows.tif", tiffinfo, loadtif, kOk},
        {"tiff/g3-huge-page-8-rows.tif", tiffinfo, loadtif, kOk},
        {"tiff/g4-huge-page-16-rows.tif", tiffinfo, loadtif, kOk},
        {"tiff/lzw-tiles-one-raw-tile.tif", tiffinfo, loadtif, kOk},
        {"tiff/zstd-huge-page-two-rows.tif", tiffinfo, loadtif, kOk},
        {"tiff/lzma-huge-page-two-rows.tif", tiffinfo, loadtif, kOk},
        {"tiff/jpeg-huge-strip-holds-16x16.tif", tiffinfo, loadtif, kOk},
        {"tiff/jpeg-huge-frame-few-bits.tif", tiffinfo, loadtif, kOk},
        {"tiff/mh-huge-page-wide-rows.tif", tiffinfo, loadtif, kOk},
        {"tiff/lzw-strips-share-one-block-huge-page.tif", tiffinfo, loadtif, kOk},
        {"jpeg/huge-progressive-short.jpg", jpeginfoex, loadjpg, kDamaged},
        {"tga/huge-page-34-bytes.tga", tgainfo, loadtga, kOk},
        {"tga/huge-page-rle-short.tga", tgainfo, loadtga, kOk},
        {"pcx/huge-page-rle-short.pcx", pcxinfo, loadpcx, kOk},
        {"bmp/huge-page-bitfields-short.bmp", bmpinfo, loadbmp, kOk},
        {"gif/huge-frame-short-lzw.gif", gifinfo, loadgif, kOk},
    };
    constexpr std::int64_t kSmallImageBytes = std::int64_t{64} << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path path = corpus / c.file;
        ASSERT_TRUE(std::filesystem::exists(path));
        int infoStatus = kOk, loadStatus = kOk, viewerStatus = kOk;
        bool leftEmpty = false;
        const auto attempt = [&] {
            ImageInfo info;
            infoStatus = c.info(path, &info);
            ImageDescriptor d;
            loadStatus = c.load(path, &d);
            leftEmpty = d.image.Empty();
            // The viewers open, ask for the page's information, then load it; the first step
            // that fails names the damage.
            ViewerDocument doc;
            ViewerFileInfo viewerInfo;
            Image image;
            viewerStatus = doc.Open(path);
            if (viewerStatus == kOk)
                viewerStatus = doc.Info(0, viewerInfo);
            if (viewerStatus == kOk)
                viewerStatus = doc.LoadPage(0, image);
        };
        attempt();
        EXPECT_EQ(infoStatus, c.infoStatus);
        EXPECT_EQ(loadStatus, kDamaged);
        EXPECT_TRUE(leftEmpty);
        EXPECT_EQ(viewerStatus, kDamaged);
        rastertest::ExpectRefusedBelow(attempt, kSmallImageBytes);
    }
}

TEST(Codecs, WrongFormatAndMissingFileGiveTheirStatuses) {
    rastertest::TempDir dir;
    rastertest::WriteBytes(dir / "text.bmp", {'h', 'e', 'l', 'l', 'o'});
    ImageDescriptor d;
    ImageInfo info;
    EXPECT_EQ(loadbmp(dir / "text.bmp", &d), kBadFormat);
    EXPECT_EQ(loadpng(dir / "text.bmp", &d), kBadFormat);
    EXPECT_EQ(loadgif(dir / "text.bmp", &d), kBadFormat);
    EXPECT_EQ(loadjpg(dir / "text.bmp", &d), kBadFormat);
    EXPECT_EQ(pcxinfo(dir / "text.bmp", &info), kBadFormat);
    EXPECT_EQ(tiffinfo(dir / "text.bmp", &info), kBadFormat);
    EXPECT_EQ(loadbmp(dir / "missing.bmp", &d), kOpenFailed);
    EXPECT_EQ(loadtif(dir / "missing.tif", &d), kOpenFailed);
    EXPECT_TRUE(d.image.Empty());
}

TEST(Codecs, SniffFormatRecognisesSignatures) {
    const struct {
        std::vector<std::uint8_t> bytes;
        FileFormat format;
    } cases[] = {
        {{'I', 'I', 42, 0}, FileFormat::Tiff},    {{'M', 'M', 0, 42}, FileFormat::Tiff},
        {{'B', 'M', 0}, FileFormat::Bmp},         {{0xFF, 0xD8, 0xFF, 0xE0}, FileFormat::Jpeg},
        {{0x89, 'P', 'N', 'G'}, FileFormat::Png}, {{'G', 'I', 'F', '8', '9', 'a'}, FileFormat::Gif},
        {{'x', 'y'}, FileFormat::Unknown},        {{}, FileFormat::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SniffFormat(c.bytes), c.format);
}

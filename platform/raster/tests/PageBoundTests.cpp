// What a page of BMP, TGA, PCX and GIF costs: files whose data cannot fill their declared page
// are refused before the page is allocated, files compressed as far as their coding allows still
// load, and a page is decoded into the storage the image already holds.
#include "raster/Codecs.h"
#include "raster/ImageLibrary.h"

#include "TestSupport.h"
#include "testing/ChildPeakMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace raster;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8 & 0xFF));
}

void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Repeat(std::size_t n, const Bytes& unit) {
    Bytes out;
    for (std::size_t i = 0; i < n; ++i)
        out.insert(out.end(), unit.begin(), unit.end());
    return out;
}

// BMP with a 40-byte header; bit-field files get the three masks of 5-6-5 after it, files of 8
// bits or fewer a palette of `colours` entries (entry i is blue i, green 2i, red 3i).
Bytes Bmp(int width, int height, int bpp, std::uint32_t compression, int colours, const Bytes& pixels) {
    const bool fields = compression == 3;
    const std::uint32_t offBits = 14 + 40 + (fields ? 12 : 0) + 4 * static_cast<std::uint32_t>(colours);
    Bytes b = {'B', 'M'};
    Put32(b, offBits + static_cast<std::uint32_t>(pixels.size()));
    Put32(b, 0);
    Put32(b, offBits);
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(width));
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bpp));
    Put32(b, compression);
    Put32(b, static_cast<std::uint32_t>(pixels.size()));
    Put32(b, 2835), Put32(b, 2835);
    Put32(b, static_cast<std::uint32_t>(colours));
    Put32(b, 0);
    if (fields)
        Put32(b, 0xF800), Put32(b, 0x07E0), Put32(b, 0x001F);
    for (int i = 0; i < colours; ++i)
        b.insert(b.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i),
                           static_cast<std::uint8_t>(3 * i), 0});
    return b + pixels;
}

// TGA header of `type` (1 mapped, 2 true colour, 3 grey; +8 for RLE), then a colour map of
// `mapLength` entries of `mapBits` (entry i is blue i, green 2i, red 3i, for 24 bits; zeros
// otherwise), then the data.
Bytes Tga(int type, int width, int height, int depth, int mapLength, int mapBits, const Bytes& data) {
    Bytes b = {0, static_cast<std::uint8_t>(mapLength > 0 ? 1 : 0), static_cast<std::uint8_t>(type)};
    Put16(b, 0);
    Put16(b, static_cast<unsigned>(mapLength));
    b.push_back(static_cast<std::uint8_t>(mapBits));
    Put16(b, 0), Put16(b, 0);
    Put16(b, static_cast<unsigned>(width));
    Put16(b, static_cast<unsigned>(height));
    b.push_back(static_cast<std::uint8_t>(depth));
    b.push_back(0x20); // rows top first
    const int entry = (mapBits + 7) / 8;
    for (int i = 0; i < mapLength; ++i)
        for (int k = 0; k < entry; ++k)
            b.push_back(mapBits == 24 ? static_cast<std::uint8_t>(i * (k + 1)) : 0);
    return b + data;
}

// Run-length packets of `pixels` copies of one pixel, 128 to a packet.
Bytes TgaRuns(std::uint64_t pixels, const Bytes& pixel) {
    Bytes out;
    for (; pixels > 0; pixels -= std::min<std::uint64_t>(pixels, 128)) {
        out.push_back(static_cast<std::uint8_t>(0x80 | (std::min<std::uint64_t>(pixels, 128) - 1)));
        out.insert(out.end(), pixel.begin(), pixel.end());
    }
    return out;
}

// PCX header (RLE, window 0,0 to width-1,height-1, 72 dpi, EGA palette of zeros), then the data.
Bytes Pcx(int bpp, int planes, int width, int height, int bytesPerLine, const Bytes& data) {
    Bytes b = {0x0A, 5, 1, static_cast<std::uint8_t>(bpp)};
    Put16(b, 0), Put16(b, 0);
    Put16(b, static_cast<unsigned>(width - 1));
    Put16(b, static_cast<unsigned>(height - 1));
    Put16(b, 72), Put16(b, 72);
    b.resize(65, 0);
    b.push_back(static_cast<std::uint8_t>(planes));
    Put16(b, static_cast<unsigned>(bytesPerLine));
    Put16(b, 1);
    b.resize(128, 0);
    return b + data;
}

// `count` bytes of one value, as runs of 63 (two bytes each) and a shorter run for the rest; a
// rest of one byte below 0xC0 is stored as itself.
Bytes PcxRuns(std::uint64_t count, std::uint8_t value) {
    Bytes out;
    for (; count >= 63; count -= 63)
        out.insert(out.end(), {0xFF, value});
    if (count == 1 && value < 0xC0)
        out.push_back(value);
    else if (count > 0)
        out.insert(out.end(), {static_cast<std::uint8_t>(0xC0 | count), value});
    return out;
}

// BMP RLE8 lines of one index: runs of 255 and a shorter one, each line ended (0 0), the bitmap
// ended after the last (0 1).
Bytes BmpRle8Lines(int width, int height, std::uint8_t index) {
    Bytes out;
    for (int y = 0; y < height; ++y) {
        for (int left = width; left > 0; left -= std::min(left, 255))
            out.insert(out.end(), {static_cast<std::uint8_t>(std::min(left, 255)), index});
        out.insert(out.end(), {0, 0});
    }
    out.insert(out.end(), {0, 1});
    return out;
}

// BMP RLE lines that each code one pixel of `value` and end (0 0), for `lines` lines and no end of
// bitmap: a stream that runs into every line of the page and would write a pixel in each.
Bytes BmpRleOnePixelLines(int lines, std::uint8_t value) {
    return Repeat(static_cast<std::size_t>(lines), {1, value, 0, 0});
}

// A GIF of a `width` x `height` screen whose global table has four colours and background index
// 1, around a 1 x 1 frame at the origin whose LZW data (minimum code size 2) is `data`, in one
// sub-block, followed by `tail`.
Bytes GifOnePixelFrame(int width, int height, const Bytes& data, const Bytes& tail) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(b, static_cast<unsigned>(width));
    Put16(b, static_cast<unsigned>(height));
    b.insert(b.end(), {0x81, 1, 0}); // global table of 4 entries, background 1
    b.insert(b.end(), {0, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0}); // frame at 0,0, 1 x 1, no local table
    b.push_back(2);                                       // minimum code size
    b.push_back(static_cast<std::uint8_t>(data.size()));
    return b + data + tail;
}

// A GIF written by our own writer: one frame of `width` x `height` pixels of index 3 (whose
// colour is 0x03FC09 in the test pattern's palette) on a screen of the same size.
Bytes OneColourGif(int width, int height) {
    Image image;
    EXPECT_TRUE(image.Allocate(width, height, 8));
    image.Palette() = rastertest::Pattern(1, 1, 8).Palette();
    std::fill(image.Pixels().begin(), image.Pixels().end(), std::uint8_t{3});
    Bytes out;
    EXPECT_EQ(Encode(FileFormat::Gif, image, image.Whole(), EncodeOptions{}, out), kOk);
    return out;
}

// Offset of the first image descriptor of a GIF with no extensions: after the 13-byte header
// and the global colour table its flags (byte 10) announce.
std::size_t GifFrameAt(const Bytes& gif) {
    const std::size_t table = gif.at(10) & 0x80 ? std::size_t{3} << ((gif.at(10) & 7) + 1) : 0;
    EXPECT_EQ(gif.at(13 + table), 0x2C);
    return 13 + table;
}

void PatchGifSizes(Bytes& gif, int screenWidth, int screenHeight, int frameWidth, int frameHeight) {
    const std::size_t frame = GifFrameAt(gif);
    const std::size_t sizes[][2] = {{6, static_cast<std::size_t>(screenWidth)},
                                    {8, static_cast<std::size_t>(screenHeight)},
                                    {frame + 5, static_cast<std::size_t>(frameWidth)},
                                    {frame + 7, static_cast<std::size_t>(frameHeight)}};
    for (const auto& [at, value] : sizes) {
        gif.at(at) = static_cast<std::uint8_t>(value & 0xFF);
        gif.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
    }
}

using Loader = int (*)(const std::filesystem::path&, ImageDescriptor*);

struct FileCase {
    const char* name; // also the file's name, whose extension does not matter to the loaders
    Loader load;
    Bytes bytes;
};

constexpr std::int64_t kSmallImageBytes = std::int64_t{16} << 20;

// The format of a case, from the name it starts with.
FileFormat FormatOf(const std::string& name) {
    const std::pair<const char*, FileFormat> prefixes[] = {{"bmp-", FileFormat::Bmp},
                                                           {"tga-", FileFormat::Tga},
                                                           {"pcx-", FileFormat::Pcx},
                                                           {"gif-", FileFormat::Gif}};
    for (const auto& [prefix, format] : prefixes)
        if (name.starts_with(prefix))
            return format;
    ADD_FAILURE() << "no format for " << name;
    return FileFormat::Unknown;
}

} // namespace

// Tiny files whose headers declare pages their data cannot fill, one for each format and coding.
// Each is refused as damaged, leaves the descriptor empty, and costs no more than a small image
// (the page each declares is 100 MB or more).
TEST(PageBounds, DataThatCannotFillThePageIsRefusedBeforeAllocating) {
    Bytes gifFrameAsLargeAsScreen = OneColourGif(2, 2);
    PatchGifSizes(gifFrameAsLargeAsScreen, 20000, 20000, 20000, 20000);
    const FileCase cases[] = {
        // 24-bit, 8000 x 8000 (192 MB) over 16 bytes of pixels.
        {"bmp-rgb24", loadbmp, Bmp(8000, 8000, 24, 0, 0, Bytes(16, 0x80))},
        // 16-bit 5-6-5 bit fields, 12000 x 12000 (432 MB as loaded) over 64 bytes.
        {"bmp-bitfields16", loadbmp, Bmp(12000, 12000, 16, 3, 0, Bytes(64, 0x55))},
        // 8-bit, a whole palette (1 KB), then 8 bytes of 10000 x 10000 pixels.
        {"bmp-palette8", loadbmp, Bmp(10000, 10000, 8, 0, 256, Bytes(8, 1))},
        // Grey, uncompressed, 16000 x 16000 over 16 bytes (as corpus tga/huge-page-34-bytes.tga).
        {"tga-raw-grey", loadtga, Tga(3, 16000, 16000, 8, 0, 0, Bytes(16, 0))},
        // Grey RLE, 16000 x 16000 over ten full packets (1280 pixels).
        {"tga-rle-grey", loadtga, Tga(11, 16000, 16000, 8, 0, 0, TgaRuns(1280, {0x40}))},
        // True-colour RLE, 10000 x 10000 over ten packets.
        {"tga-rle-rgb24", loadtga, Tga(10, 10000, 10000, 24, 0, 0, TgaRuns(1280, {1, 2, 3}))},
        // Colour-mapped RLE, 16000 x 16000 behind a 256-entry map of 24 bits.
        {"tga-rle-mapped", loadtga, Tga(9, 16000, 16000, 8, 256, 24, TgaRuns(1280, {7}))},
        // True-colour RLE, 7000 x 7000 (147 MB), behind a colour map it does not use whose 65535
        // entries of 255 bits (2 MB) would be enough RLE data for the page if they were counted.
        {"tga-rle-rgb24-unused-map", loadtga, Tga(10, 7000, 7000, 24, 65535, 255, TgaRuns(1280, {1, 2, 3}))},
        // 8-bit RLE, 20000 x 20000 over ten runs of 63.
        {"pcx-rle8", loadpcx, Pcx(8, 1, 20000, 20000, 20000, PcxRuns(630, 9))},
        // 24-bit in three planes, 10000 x 10000 over ten runs of 63.
        {"pcx-rle24", loadpcx, Pcx(8, 3, 10000, 10000, 10000, PcxRuns(630, 9))},
        // Bilevel, 4 planes (16 colours, 8 bits as loaded), 20000 x 20000 over ten runs of 63.
        {"pcx-rle-4planes", loadpcx, Pcx(1, 4, 20000, 20000, 2500, PcxRuns(630, 9))},
        // Our writer's 2 x 2 frame, screen and frame made 20000 x 20000 (400 MB): its few bytes of
        // LZW data cannot give 400 million pixels.
        {"gif-frame-as-large-as-screen", loadgif, gifFrameAsLargeAsScreen},
        // RLE streams of 16000 x 16000 pages (256 MB as loaded) that run out before their end; each
        // first codes a pixel in every line but the last, so that a page allocated for it would
        // be written all over before the stream ran out. No end of bitmap after the last line:
        {"bmp-rle8-no-end", loadbmp,
         Bmp(16000, 16000, 8, 1, 4, BmpRleOnePixelLines(15999, 2) + Bytes{255, 2})},
        {"bmp-rle4-no-end", loadbmp,
         Bmp(16000, 16000, 4, 2, 16, BmpRleOnePixelLines(15999, 0x22) + Bytes{255, 0x12, 255, 0x34})},
        // Cut inside a delta escape (0 2 dx dy) after its first offset.
        {"bmp-rle8-cut-inside-delta", loadbmp,
         Bmp(16000, 16000, 8, 1, 4, BmpRleOnePixelLines(15999, 2) + Bytes{0, 2, 10})},
        {"bmp-rle4-cut-inside-delta", loadbmp,
         Bmp(16000, 16000, 4, 2, 16, BmpRleOnePixelLines(15999, 0x22) + Bytes{0, 2})},
        // Cut inside an absolute run (0 n, then n pixels, padded to a word): 3 of 10 bytes, and 2
        // of the 10 bytes of 20 four-bit pixels.
        {"bmp-rle8-cut-inside-absolute-run", loadbmp,
         Bmp(16000, 16000, 8, 1, 4, BmpRleOnePixelLines(15999, 2) + Bytes{0, 10, 1, 2, 3})},
        {"bmp-rle4-cut-inside-absolute-run", loadbmp,
         Bmp(16000, 16000, 4, 2, 16, BmpRleOnePixelLines(15999, 0x22) + Bytes{0, 20, 0x12, 0x34})},
        // A 16000 x 16000 screen (256 MB) whose background, index 1, would be filled in, around a
        // 1 x 1 frame whose data stops after its clear code (4 in three bits): no pixel, no end
        // code, no closing empty sub-block (as shared gif-25000-screen-frame-cut.gif).
        {"gif-frame-cut-after-clear-code", loadgif, GifOnePixelFrame(16000, 16000, {0x04}, {})},
    };
    rastertest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        rastertest::WriteBytes(path, c.bytes);
        int status = kOk;
        bool leftEmpty = false;
        const auto attempt = [&] {
            ImageDescriptor d;
            status = c.load(path, &d);
            leftEmpty = d.image.Empty();
        };
        attempt();
        EXPECT_EQ(status, kDamaged);
        EXPECT_TRUE(leftEmpty);
        // The reader's check alone refuses it too.
        EXPECT_EQ(CheckData(FormatOf(c.name), c.bytes, 0), kDamaged);
        rastertest::ExpectRefusedBelow(attempt, kSmallImageBytes);
    }
}

// Valid files whose data is as short as their coding allows for the page: each loads, with the
// colours its data gives at its first and last pixel.
TEST(PageBounds, DataCompressedAsFarAsItsCodingAllowsLoads) {
    Bytes gifSmallFrameOnLargeScreen = OneColourGif(2, 2);
    PatchGifSizes(gifSmallFrameOnLargeScreen, 3000, 2000, 2, 2);
    const struct {
        const char* name;
        Loader load;
        int width, height;
        std::uint32_t first, last; // colours of pixels (0, 0) and (width-1, height-1)
        Bytes bytes;
    } cases[] = {
        // 512 x 64 bilevel black: 4096 bytes of lines are 65 runs of 63 and one plain 0 byte,
        // 131 bytes in all, one less than two bytes for every started run of 63.
        {"pcx-1bit-runs-of-63", loadpcx, 512, 64, 0, 0, Pcx(1, 1, 512, 64, 64, PcxRuns(4096, 0))},
        // 64 x 64 grey (no palette at the end), the same 4096 bytes of value 7.
        {"pcx-8bit-runs-of-63", loadpcx, 64, 64, 0x070707, 0x070707, Pcx(8, 1, 64, 64, 64, PcxRuns(4096, 7))},
        // 63 x 21 in three planes of 63 bytes a line: 63 runs of 63 exactly.
        {"pcx-24bit-runs-of-63", loadpcx, 63, 21, 0xC8C8C8, 0xC8C8C8,
         Pcx(8, 3, 63, 21, 63, PcxRuns(63 * 63, 0xC8))},
        // Grey 256 x 64 in 128 packets of 128 pixels, which run on from line to line.
        {"tga-rle-grey-packets-of-128", loadtga, 256, 64, 0x333333, 0x333333,
         Tga(11, 256, 64, 8, 0, 0, TgaRuns(256 * 64, {0x33}))},
        // True colour 100 x 128 in 100 packets of 128 pixels, stored blue, green, red.
        {"tga-rle-rgb24-packets-of-128", loadtga, 100, 128, 0x030201, 0x030201,
         Tga(10, 100, 128, 24, 0, 0, TgaRuns(100 * 128, {1, 2, 3}))},
        // Colour-mapped 128 x 128 in 128 packets of index 5 behind a 256-entry map.
        {"tga-rle-mapped-packets-of-128", loadtga, 128, 128, 0x0F0A05, 0x0F0A05,
         Tga(9, 128, 128, 8, 256, 24, TgaRuns(128 * 128, {5}))},
        // Colour-mapped raw 3 x 2, its six pixel bytes exactly after a two-entry map.
        {"tga-raw-mapped-exact", loadtga, 3, 2, 0x030201, 0x030201, Tga(1, 3, 2, 8, 2, 24, Bytes(6, 1))},
        // 1000 x 100 of palette index 2 as runs of 255.
        {"bmp-rle8-runs-of-255", loadbmp, 1000, 100, 0x060402, 0x060402,
         Bmp(1000, 100, 8, 1, 4, BmpRle8Lines(1000, 100, 2))},
        // 4000 x 3000 ended at once by its end-of-bitmap escape: every pixel is index 0.
        {"bmp-rle8-ends-at-once", loadbmp, 4000, 3000, 0, 0, Bmp(4000, 3000, 8, 1, 4, {0, 1})},
        // The same in four bits, 6000 x 4000.
        {"bmp-rle4-ends-at-once", loadbmp, 6000, 4000, 0, 0, Bmp(6000, 4000, 4, 2, 16, {0, 1})},
        // 300 x 200 whose stream ends by a delta past its last line, with no end of bitmap: the
        // pixels it skips are index 0, the one it coded index 2 (stored last: the top row).
        {"bmp-rle8-delta-past-last-line", loadbmp, 300, 200, 0x060402, 0,
         Bmp(300, 200, 8, 1, 4, Bytes{0, 2, 0, 199, 1, 2, 0, 2, 0, 255})},
        // 1000 x 100 of index 2 whose last line ends the stream, with no end of bitmap.
        {"bmp-rle8-last-line-without-end-of-bitmap", loadbmp, 1000, 100, 0x060402, 0x060402,
         Bmp(1000, 100, 8, 1, 4,
             [] {
                 Bytes b = BmpRle8Lines(1000, 100, 2);
                 b.resize(b.size() - 2);
                 return b;
             }())},
        // 1000 x 100 whose first line runs on for 8.5 million runs of 255 pixels of index 2 with
        // no end of line (17 MB), then ends the bitmap: x passes every int, and the pixels past
        // the width fall away. The first line is stored last: the bottom row.
        {"bmp-rle8-line-past-any-int", loadbmp, 1000, 100, 0, 0x060402,
         Bmp(1000, 100, 8, 1, 4, Repeat(8500000, {255, 2}) + Bytes{0, 1})},
        // 24-bit 5 x 3, rows padded to 16 bytes, exactly 48 bytes of pixels.
        {"bmp-rgb24-exact", loadbmp, 5, 3, 0x302010, 0x302010,
         Bmp(5, 3, 24, 0, 0, Repeat(3, Repeat(5, {0x10, 0x20, 0x30}) + Bytes{0}))},
        // 16-bit 5-6-5 bit fields 3 x 2, rows padded to 8 bytes: pure red is 0xF800.
        {"bmp-bitfields16-exact", loadbmp, 3, 2, 0xFF0000, 0xFF0000,
         Bmp(3, 2, 16, 3, 0, Repeat(2, Repeat(3, {0x00, 0xF8}) + Bytes{0, 0}))},
        // 1 bit 33 x 2 after a two-entry palette, rows padded to 8 bytes, all bits set: white.
        {"bmp-1bit-exact", loadbmp, 33, 2, 0xFFFFFF, 0xFFFFFF,
         Bmp(33, 2, 1, 0, 2, Repeat(2, Bytes(8, 0xFF)))},
        // 1000 x 1000 of one colour, as our writer compresses it.
        {"gif-one-colour", loadgif, 1000, 1000, 0x03FC09, 0x03FC09, OneColourGif(1000, 1000)},
        // Our writer's 2 x 2 frame on a screen made 3000 x 2000: the screen is background (index 0).
        {"gif-small-frame-large-screen", loadgif, 3000, 2000, 0x03FC09, 0x00FF00, gifSmallFrameOnLargeScreen},
        // A 1 x 1 frame of index 0 (clear, 0, end: codes 4, 0, 5 in three bits) with its closing
        // empty sub-block, on a 6000 x 5000 screen of background 1 (green).
        {"gif-1x1-frame-large-screen", loadgif, 6000, 5000, 0x000000, 0x00FF00,
         GifOnePixelFrame(6000, 5000, {0x44, 0x01}, {0, 0x3B})},
    };
    rastertest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        rastertest::WriteBytes(path, c.bytes);
        ImageDescriptor d;
        ASSERT_EQ(c.load(path, &d), kOk);
        ASSERT_EQ(d.image.Width(), c.width);
        ASSERT_EQ(d.image.Height(), c.height);
        EXPECT_EQ(rastertest::Colour(d.image, 0, 0), c.first);
        EXPECT_EQ(rastertest::Colour(d.image, c.width - 1, c.height - 1), c.last);
        EXPECT_EQ(CheckData(FormatOf(c.name), c.bytes, 0), kOk);
    }
}

// A page is decoded into the storage the descriptor's image already holds when it fits, as
// decoding into an image of its own and moving that in would hold the page twice for a moment.
// A reader stopped by damaged data leaves the descriptor empty.
TEST(PageBounds, PageIsDecodedIntoTheStorageTheImageHolds) {
    const struct {
        const char* name;
        int (*save)(const std::filesystem::path&, const ImageDescriptor*);
        Loader load;
    } cases[] = {
        {"bmp-rle8", [](const auto& p, const auto* d) { return savebmp(p, d, 1); }, loadbmp},
        {"bmp", [](const auto& p, const auto* d) { return savebmp(p, d, 0); }, loadbmp},
        {"tga-rle", [](const auto& p, const auto* d) { return savetga(p, d, 1); }, loadtga},
        {"pcx", [](const auto& p, const auto* d) { return savepcx(p, d); }, loadpcx},
        {"gif", [](const auto& p, const auto* d) { return savegif(p, d); }, loadgif},
    };
    rastertest::TempDir dir;
    ImageDescriptor source;
    source.image = rastertest::Pattern(40, 30, 8);
    source.SetWorkingArea(source.image.Whole());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        ASSERT_EQ(c.save(path, &source), kOk);
        ImageDescriptor d;
        ASSERT_TRUE(d.image.Allocate(100, 100, 24));
        const std::uint8_t* storage = d.image.Pixels().data();
        const std::size_t capacity = d.image.StorageBytes();
        ASSERT_EQ(c.load(path, &d), kOk);
        EXPECT_EQ(d.image.Pixels().data(), storage);
        EXPECT_EQ(d.image.StorageBytes(), capacity);
        EXPECT_EQ(rastertest::Differences(d.image, source.image), 0);

        // The same file cut to half its length.
        auto bytes = rastertest::ReadBytes(path);
        bytes.resize(bytes.size() / 2);
        rastertest::WriteBytes(path, bytes);
        EXPECT_EQ(c.load(path, &d), kDamaged);
        EXPECT_TRUE(d.image.Empty());
    }
}

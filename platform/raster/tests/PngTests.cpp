// The PNG reader's weighing of a declared page against its data, and its decoding into the
// caller's image. The files are put together here chunk by chunk, their image data deflated by
// zlib at level 9, so that each one is exactly the case it names.
#include "raster/Codecs.h"
#include "raster/ImageLibrary.h"

#include "TestSupport.h"
#include "testing/ChildPeakMemory.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace raster;

namespace {

using Bytes = std::vector<std::uint8_t>;

enum : std::uint8_t { kGrey = 0, kRgb = 2, kPalette = 3 };

struct Header {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint8_t depth = 8;
    std::uint8_t colourType = kGrey;
    bool interlaced = false;
};

void PutBigEndian32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Appends a chunk with its CRC; `declaredLength` (when not 0) replaces the length written.
void PutChunk(Bytes& out, const char* type, const Bytes& data, std::uint32_t declaredLength = 0) {
    PutBigEndian32(out, declaredLength ? declaredLength : static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian32(
        out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Signature and IHDR.
Bytes Start(const Header& h) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBigEndian32(ihdr, h.width);
    PutBigEndian32(ihdr, h.height);
    ihdr.insert(ihdr.end(), {h.depth, h.colourType, 0, 0, static_cast<std::uint8_t>(h.interlaced)});
    PutChunk(png, "IHDR", ihdr);
    if (h.colourType == kPalette)
        PutChunk(png, "PLTE", {0x20, 0x40, 0x80, 0xFF, 0xFF, 0xFF});
    return png;
}

Bytes File(const Header& h, const Bytes& idat) {
    Bytes png = Start(h);
    PutChunk(png, "IDAT", idat);
    PutChunk(png, "IEND", {});
    return png;
}

// Deflates `total` bytes made of `unit` repeated at zlib's level 9. Unless `finish`, the stream
// stops after a sync flush, as in a file whose writer stopped part way.
Bytes Deflate(const Bytes& unit, std::uint64_t total, bool finish = true) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    Bytes out;
    Bytes buffer(1 << 16);
    for (std::uint64_t done = 0;;) {
        const std::uint64_t piece = std::min<std::uint64_t>(unit.size(), total - done);
        done += piece;
        const int flush = done < total ? Z_NO_FLUSH : finish ? Z_FINISH : Z_SYNC_FLUSH;
        z.next_in = const_cast<Bytef*>(unit.data());
        z.avail_in = static_cast<uInt>(piece);
        int status = Z_OK;
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            status = deflate(&z, flush);
            out.insert(out.end(), buffer.data(), z.next_out);
        } while (z.avail_out == 0 && status != Z_STREAM_END);
        if (flush != Z_NO_FLUSH)
            break;
    }
    deflateEnd(&z);
    return out;
}

// Bytes of one filtered row: the filter-type byte and the row's samples.
std::uint64_t FilteredRow(std::uint64_t width, int bitsPerPixel) {
    return 1 + (width * static_cast<std::uint64_t>(bitsPerPixel) + 7) / 8;
}

// Columns or rows of an interlacing pass (0 to 6): those from `start` on, every `step`th.
std::uint32_t PassSpan(std::uint32_t size, std::uint32_t start, std::uint32_t step) {
    return size > start ? (size - start + step - 1) / step : 0;
}
constexpr std::uint32_t kPassX[] = {0, 4, 0, 2, 0, 1, 0}, kPassXStep[] = {8, 8, 4, 4, 2, 2, 1};
constexpr std::uint32_t kPassY[] = {0, 0, 4, 0, 2, 0, 1}, kPassYStep[] = {8, 8, 8, 4, 4, 2, 2};

// Bytes the filtered passes of an interlaced 8-bit grey image take; a pass without columns or
// rows has no rows at all.
std::uint64_t InterlacedBytes(std::uint32_t width, std::uint32_t height) {
    std::uint64_t n = 0;
    for (int p = 0; p < 7; ++p) {
        const std::uint32_t w = PassSpan(width, kPassX[p], kPassXStep[p]);
        const std::uint32_t h = PassSpan(height, kPassY[p], kPassYStep[p]);
        if (w && h)
            n += std::uint64_t{h} * (1 + w);
    }
    return n;
}

} // namespace

// Pages whose data deflates as far as Deflate goes (1028 to 1 for zlib at level 9 on a blank
// page, against the 1032 to 1 the reader allows) load whole: the reader's bound must never turn
// down a valid file.
TEST(Png, PagesDeflatedAsFarAsDeflateGoesLoad) {
    const struct {
        const char* name;
        Header header;
        int loadedBits;
        std::uint32_t colour; // of every pixel, as rastertest::Colour gives it
    } cases[] = {
        {"grey-8bit-8000", {8000, 8000, 8, kGrey}, 8, 0},
        {"bilevel-8000", {8000, 8000, 1, kGrey}, 1, 0},
        {"palette-1bit-8000", {8000, 8000, 1, kPalette}, 8, 0x204080},
        {"interlaced-grey-8bit-6000", {6000, 6000, 8, kGrey, true}, 8, 0},
        {"rgb-one-colour-8000x2000", {8000, 2000, 8, kRgb}, 24, 0xC08040},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Header& h = c.header;
        const int bitsPerPixel = h.depth * (h.colourType == kRgb ? 3 : 1);
        const std::uint64_t rowBytes = FilteredRow(h.width, bitsPerPixel);
        const std::uint64_t total =
            h.interlaced ? InterlacedBytes(h.width, h.height) : std::uint64_t{h.height} * rowBytes;
        // An RGB page repeats one filtered row of its colour; the others are zeros throughout.
        Bytes unit(1 << 16, 0);
        if (h.colourType == kRgb) {
            unit = {0};
            for (std::uint32_t x = 0; x < h.width; ++x)
                unit.insert(unit.end(), {0xC0, 0x80, 0x40});
        }
        const Bytes idat = Deflate(unit, total);
        // The fixture comes close to the limit, or it would not show that the bound leaves room.
        EXPECT_GT(static_cast<double>(total) / static_cast<double>(idat.size()), 950.0);
        const Bytes png = File(h, idat);

        ImageInfo info;
        ASSERT_EQ(ReadInfo(FileFormat::Png, png, 0, info), kOk);
        EXPECT_EQ(info.width, static_cast<int>(h.width));
        EXPECT_EQ(info.bits, c.loadedBits);
        Image image;
        ASSERT_EQ(Decode(FileFormat::Png, png, 0, image), kOk);
        EXPECT_EQ(image.Width(), static_cast<int>(h.width));
        EXPECT_EQ(image.Height(), static_cast<int>(h.height));
        EXPECT_EQ(image.Bits(), c.loadedBits);
        for (int y : {0, image.Height() / 2, image.Height() - 1})
            for (int x : {0, image.Width() / 3, image.Width() - 1})
                EXPECT_EQ(rastertest::Colour(image, x, y), c.colour) << x << "," << y;
    }
}

// Tiny files whose headers declare a 16384 x 16384 page over a few rows of data, or none. Each
// is refused as damaged by the header read, which callers allocate from, and by the load,
// before the page is allocated: neither call costs the memory of the page.
TEST(Png, PagesTheirDataCannotFillAreRefusedAsDamaged) {
    constexpr std::uint32_t kSide = 16384;
    auto twoRows = [](const Header& h, int bitsPerPixel) {
        return Deflate(Bytes(FilteredRow(h.width, bitsPerPixel), 0), 2 * FilteredRow(h.width, bitsPerPixel),
                       false);
    };
    const Header grey{kSide, kSide, 8, kGrey};
    const Header rgb{kSide, kSide, 8, kRgb};
    const Header palette{kSide, kSide, 8, kPalette};
    const Header grey16{kSide, kSide, 16, kGrey};
    const Header bilevel{kSide, kSide, 1, kGrey};
    const Header interlaced{kSide, kSide, 8, kGrey, true};
    // An IDAT chunk declaring enough data for the page, of which the file holds two rows.
    Bytes cutShort = Start(grey);
    PutChunk(cutShort, "IDAT", twoRows(grey, 8), 1u << 20);
    cutShort.resize(cutShort.size() - 4);
    Bytes noIdat = Start(grey);
    PutChunk(noIdat, "IEND", {});
    const struct {
        const char* name;
        Bytes png;
    } cases[] = {
        {"grey-8bit", File(grey, twoRows(grey, 8))},
        {"rgb", File(rgb, twoRows(rgb, 24))},
        {"palette", File(palette, twoRows(palette, 8))},
        {"grey-16bit", File(grey16, twoRows(grey16, 16))},
        {"bilevel", File(bilevel, twoRows(bilevel, 1))},
        // The first pass's rows of 2048 pixels, twice.
        {"interlaced", File(interlaced, Deflate(Bytes(2049, 0), 2 * 2049, false))},
        {"idat-missing", noIdat},
        {"idat-cut-short", cutShort},
    };
    const rastertest::TempDir dir;
    constexpr std::int64_t kSmallPageBytes = std::int64_t{16} << 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(c.png.size(), 1024u);
        const auto path = dir / (std::string(c.name) + ".png");
        rastertest::WriteBytes(path, c.png);
        int infoStatus = kOk, loadStatus = kOk;
        bool leftEmpty = false;
        const auto attempt = [&] {
            ImageInfo info;
            infoStatus = pnginfo(path, &info);
            ImageDescriptor d;
            loadStatus = loadpng(path, &d);
            leftEmpty = d.image.Empty();
        };
        attempt();
        EXPECT_EQ(infoStatus, kDamaged);
        EXPECT_EQ(loadStatus, kDamaged);
        EXPECT_TRUE(leftEmpty);
        rastertest::ExpectRefusedBelow(attempt, kSmallPageBytes);
    }
}

// The reader decodes into the image it is given, reusing its storage when the page fits, so
// the page exists once; the rows of an interlaced file, written pass by pass into that storage,
// land where they belong.
TEST(Png, DecodesIntoTheCallersStorage) {
    const Header h{37, 29, 8, kGrey, true};
    auto value = [](std::uint32_t x, std::uint32_t y) { return static_cast<std::uint8_t>(x * 7 + y * 13); };
    Bytes filtered;
    for (int p = 0; p < 7; ++p) {
        const std::uint32_t w = PassSpan(h.width, kPassX[p], kPassXStep[p]);
        const std::uint32_t rows = PassSpan(h.height, kPassY[p], kPassYStep[p]);
        for (std::uint32_t r = 0; r < rows && w; ++r) {
            filtered.push_back(0);
            for (std::uint32_t i = 0; i < w; ++i)
                filtered.push_back(value(kPassX[p] + i * kPassXStep[p], kPassY[p] + r * kPassYStep[p]));
        }
    }
    const Bytes png = File(h, Deflate(filtered, filtered.size()));

    Image image;
    ASSERT_TRUE(image.Allocate(100, 100, 24));
    const std::uint8_t* storage = image.Pixels().data();
    const std::size_t held = image.StorageBytes();
    ASSERT_EQ(Decode(FileFormat::Png, png, 0, image), kOk);
    EXPECT_EQ(image.Pixels().data(), storage);
    EXPECT_EQ(image.StorageBytes(), held);
    ASSERT_EQ(image.Width(), 37);
    ASSERT_EQ(image.Bits(), 8);
    long wrong = 0;
    for (std::uint32_t y = 0; y < h.height; ++y)
        for (std::uint32_t x = 0; x < h.width; ++x)
            wrong += image.Get(static_cast<int>(x), static_cast<int>(y)) != value(x, y);
    EXPECT_EQ(wrong, 0);
}

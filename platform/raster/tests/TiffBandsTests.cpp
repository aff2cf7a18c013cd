// Pages read through libtiff's RGBA reader a band at a time: the rows handed over are the reader's
// own pixels for a top-left raster of the whole page, in every orientation and layout, top first.
#include "raster/TiffBands.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A page written with libtiff: every sample a value of its position, so a row or column out of
// place, or a plane taken for another, changes the pixels.
struct StoredLayout {
    const char* name;
    std::uint16_t compression;
    std::uint32_t width, height;
    std::uint16_t bits, samples;
    std::uint16_t photometric;
    bool planar;
    std::uint32_t rowsPerStrip; // 0: one strip
    std::uint32_t tile;         // square tiles of this side; 0: strips
    bool alpha = false;         // the last sample is unassociated alpha
};

// GoogleTest finds this overload by argument type and prints the layout's name in place of its raw
// bytes.
void PrintTo(const StoredLayout& l, std::ostream* os) {
    *os << l.name;
}

std::uint32_t SampleAt(std::uint32_t x, std::uint32_t y, std::uint32_t s, std::uint16_t bits) {
    // At x 10, y 3, sample 1 this is 70 + 39 + 101 + 30 % 29 = 211. That is stored as 211 at 8
    // bits, as 211 & 15 = 3 at 4 bits, and as 211 * 257 + 5 = 54232 at 16 bits.
    const std::uint32_t v = x * 7 + y * 13 + s * 101 + (x * y) % 29;
    return bits == 16 ? (v * 257 + s * 5) & 0xFFFF : v & ((1u << bits) - 1);
}

// The samples of rows [top, top + rows) and columns [left, left + columns) of plane `plane` (all
// samples together when -1), packed as the file stores them.
std::vector<std::uint8_t> Samples(const StoredLayout& l, std::uint32_t left, std::uint32_t top,
                                  std::uint32_t columns, std::uint32_t rows, int plane) {
    const std::uint32_t perPixel = plane < 0 ? l.samples : 1;
    // Each row starts on a whole byte: 2101 samples of 4 bits are 8404 bits, which round up to
    // 1051 bytes.
    const std::size_t rowBytes = (std::size_t{columns} * perPixel * l.bits + 7) / 8;
    std::vector<std::uint8_t> out(rowBytes * rows);
    for (std::uint32_t y = 0; y < rows; ++y)
        for (std::uint32_t x = 0; x < columns; ++x)
            for (std::uint32_t i = 0; i < perPixel; ++i) {
                const std::uint32_t s = plane < 0 ? i : static_cast<std::uint32_t>(plane);
                // Past the page's edge a tile holds zeros, as libtiff writes them.
                const bool inside = left + x < l.width && top + y < l.height;
                const std::uint32_t v = inside ? SampleAt(left + x, top + y, s, l.bits) : 0;
                const std::size_t bit = (std::size_t{x} * perPixel + i) * l.bits;
                std::uint8_t* at = out.data() + y * rowBytes + bit / 8;
                if (l.bits == 16) {
                    // Low byte first, matching the little-endian file WritePage creates.
                    at[0] = static_cast<std::uint8_t>(v);
                    at[1] = static_cast<std::uint8_t>(v >> 8);
                } else {
                    // The first sample goes into the high bits. At 4 bits, x 2 starts at bit 8 and
                    // is shifted by 4, while x 3 starts at bit 12 and is shifted by 0, so both
                    // share byte 1. OR keeps the neighbour already there and relies on the buffer
                    // starting as zeros.
                    at[0] |= static_cast<std::uint8_t>(v << (8 - l.bits - bit % 8));
                }
            }
    return out;
}

// Writes one page whose samples come from SampleAt, as tiles when l.tile is set and as strips
// otherwise. The orientation is only recorded in its tag; the stored samples are the same for each
// value. The first failed write stops further ones, and the result is then false.
bool WritePage(const fs::path& path, const StoredLayout& l, std::uint16_t orientation) {
    TIFF* t = TIFFOpen(path.c_str(), "wl");
    if (!t)
        return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, l.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, l.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, l.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, l.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, l.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, l.compression);
    TIFFSetField(t, TIFFTAG_ORIENTATION, orientation);
    if (l.alpha) {
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // libtiff sizes the colour map from the bits per sample, so that field has to be set first; a
    // 4-bit page uses just the first 16 entries. Multiplying by 257 stretches 0..255 over the full
    // 16-bit range, 255 becoming 65535.
    if (l.photometric == PHOTOMETRIC_PALETTE) {
        std::vector<std::uint16_t> red(256), green(256), blue(256);
        for (int i = 0; i < 256; ++i) {
            red[i] = static_cast<std::uint16_t>(i * 257);
            green[i] = static_cast<std::uint16_t>((255 - i) * 257);
            blue[i] = static_cast<std::uint16_t>((i * 37 % 256) * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    const int planes = l.planar ? l.samples : 1;
    bool ok = true;
    if (l.tile) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, l.tile);
        TIFFSetField(t, TIFFTAG_TILELENGTH, l.tile);
        for (int p = 0; p < planes; ++p)
            for (std::uint32_t y = 0; ok && y < l.height; y += l.tile)
                for (std::uint32_t x = 0; ok && x < l.width; x += l.tile) {
                    // Edge tiles are built at full size too, since libtiff expects a whole tile;
                    // Samples fills the part beyond the page.
                    auto bytes = Samples(l, x, y, l.tile, l.tile, l.planar ? p : -1);
                    ok = TIFFWriteTile(t, bytes.data(), x, y, 0, static_cast<std::uint16_t>(p)) > 0;
                }
    } else {
        const std::uint32_t rowsPerStrip = l.rowsPerStrip ? l.rowsPerStrip : l.height;
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        // Strip numbers run on from one plane to the next. With 203 rows in strips of 16, each
        // plane has 13 strips, so the second plane begins at strip 13; restarting the count would
        // overwrite the first plane.
        std::uint32_t strip = 0;
        for (int p = 0; p < planes; ++p)
            for (std::uint32_t y = 0; ok && y < l.height; y += rowsPerStrip) {
                // The last strip may be shorter: 203 rows in strips of 16 leave 11 for it.
                const std::uint32_t rows = std::min(rowsPerStrip, l.height - y);
                auto bytes = Samples(l, 0, y, l.width, rows, l.planar ? p : -1);
                ok = TIFFWriteEncodedStrip(t, strip++, bytes.data(), static_cast<tmsize_t>(bytes.size())) > 0;
            }
    }
    ok = ok && TIFFWriteDirectory(t);
    TIFFClose(t);
    return ok;
}

// Strips and tiles of each kind, at sizes no tile or strip divides. Strips of more than a
// megabyte are read by rows (samples apart: a plane at a time); the others as libtiff's reader
// reads them.
const StoredLayout kLayouts[] = {
    {"rgb-strips", COMPRESSION_ADOBE_DEFLATE, 301, 203, 8, 3, PHOTOMETRIC_RGB, false, 7, 0},
    {"rgb-tiles", COMPRESSION_LZW, 301, 203, 8, 3, PHOTOMETRIC_RGB, false, 0, 48},
    {"rgb-planes-tiles", COMPRESSION_NONE, 301, 203, 8, 3, PHOTOMETRIC_RGB, true, 0, 32},
    {"rgb-planes-strips", COMPRESSION_PACKBITS, 301, 203, 8, 3, PHOTOMETRIC_RGB, true, 16, 0},
    {"rgb-16-bit-one-strip", COMPRESSION_ADOBE_DEFLATE, 331, 701, 16, 3, PHOTOMETRIC_RGB, false, 0, 0},
    {"rgba-16-bit-one-strip", COMPRESSION_LZW, 331, 451, 16, 4, PHOTOMETRIC_RGB, false, 0, 0, true},
    {"rgb-planes-one-strip", COMPRESSION_ADOBE_DEFLATE, 1201, 901, 8, 3, PHOTOMETRIC_RGB, true, 0, 0},
    {"rgba-16-bit-planes-one-strip", COMPRESSION_ZSTD, 733, 733, 16, 4, PHOTOMETRIC_RGB, true, 0, 0, true},
    {"rgb-planes-strips-of-a-megabyte", COMPRESSION_NONE, 1201, 2001, 8, 3, PHOTOMETRIC_RGB, true, 900, 0},
    {"grey-16-bit-one-strip", COMPRESSION_NONE, 1031, 601, 16, 1, PHOTOMETRIC_MINISBLACK, false, 0, 0},
    {"grey-16-bit-tiles", COMPRESSION_ADOBE_DEFLATE, 1031, 601, 16, 1, PHOTOMETRIC_MINISBLACK, false, 0, 64},
    {"palette-4-bit-one-strip", COMPRESSION_PACKBITS, 2101, 1001, 4, 1, PHOTOMETRIC_PALETTE, false, 0, 0},
};

class TiffBandsLayout : public ::testing::TestWithParam<StoredLayout> {};

// Writes the layout once per orientation, reads it whole through libtiff as the reference, then
// reads it again in bands and compares the two rasters pixel by pixel.
TEST_P(TiffBandsLayout, EveryOrientationGivesTheReadersPixelsTopFirst) {
    const StoredLayout& l = GetParam();
    rastertest::TempDir dir;
    // The eight orientation values are consecutive, from 1 to 8. Each pass overwrites the same
    // file, so both readers' handles are closed by the end of the pass.
    for (std::uint16_t orientation = ORIENTATION_TOPLEFT; orientation <= ORIENTATION_LEFTBOT; ++orientation) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        const fs::path path = dir / (std::string(l.name) + ".tif");
        ASSERT_TRUE(WritePage(path, l, orientation));
        const std::size_t pixels = std::size_t{l.width} * l.height;
        // The filler makes a row that was never delivered show up as a mismatch, where zeros could
        // pass for real pixels.
        std::vector<std::uint32_t> expected(pixels), got(pixels, 0x12345678);
        {
            const std::unique_ptr<TIFF, void (*)(TIFF*)> whole(TIFFOpen(path.c_str(), "r"), TIFFClose);
            ASSERT_TRUE(whole);
            // The final 1 makes libtiff stop at the first error, so a partly decoded page cannot
            // serve as the reference.
            ASSERT_EQ(TIFFReadRGBAImageOriented(whole.get(), l.width, l.height, expected.data(),
                                                ORIENTATION_TOPLEFT, 1),
                      1);
        }
        const std::unique_ptr<TIFF, void (*)(TIFF*)> tif(TIFFOpen(path.c_str(), "r"), TIFFClose);
        ASSERT_TRUE(tif);
        std::uint32_t next = 0;
        const raster::TiffBands status = raster::ReadTiffRgbaBands(
            tif.get(), [] { return false; },
            [&](std::uint32_t first, std::uint32_t rows, const std::uint32_t* band) {
                // Bands must follow on without gap or overlap. A failed ASSERT leaves only this
                // lambda, so the copy is skipped and next stays put, while the reader may carry
                // on.
                ASSERT_EQ(first, next);
                // Since first equals next, which never passes the height, the subtraction cannot
                // wrap. This bound also keeps the copy below inside got.
                ASSERT_LE(rows, l.height - first);
                std::copy_n(band, std::size_t{rows} * l.width, got.begin() + std::size_t{first} * l.width);
                next += rows;
            });
        ASSERT_EQ(status, raster::TiffBands::Ok);
        // Catches a reader that reports success after handing over too few rows.
        EXPECT_EQ(next, l.height);
        // The index of the first difference is turned back into a position: at width 301, index
        // 650 is x 48, y 2.
        const auto wrong = std::mismatch(expected.begin(), expected.end(), got.begin());
        EXPECT_TRUE(wrong.first == expected.end())
            << "first wrong pixel at x " << (wrong.first - expected.begin()) % l.width << ", y "
            << (wrong.first - expected.begin()) / l.width;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, TiffBandsLayout, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<StoredLayout>& info) {
                             std::string name = info.param.name;
                             // GoogleTest does not accept dashes in parameter names, so
                             // "rgb-tiles" runs as "rgb_tiles".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace

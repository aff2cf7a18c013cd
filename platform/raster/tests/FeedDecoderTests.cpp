#include "raster/Codecs.h"
#include "raster/FeedDecoder.h"
#include "raster/Status.h"
#include "testing/DirectoryFirstTiff.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Page {
    int width = 1728;
    int height = 2200;
    int rowsPerStrip = 2200;
    int compression = COMPRESSION_CCITTFAX4;
    int bits = 1;
    int photometric = PHOTOMETRIC_MINISWHITE; // of a 1-bit page; a grey one is min-is-black
};

// Every row differs (a black run that moves along), so a row painted from the wrong data or a
// white-filled row counted as ready shows.
std::uint8_t Pixel(const Page& p, int x, int y) {
    const int start = (y * 37) % (p.width - 120);
    return (x >= start && x < start + 90 + (y % 23)) ? 1 : 0;
}

// Written by libtiff: the image data first, the directory at the end.
Bytes MakeTiff(const Page& p) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("feed-" + std::to_string(::getpid()) + "-" + std::to_string(p.compression) + ".tif");
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, p.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, p.bits == 1 ? p.photometric : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, p.compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 300.0);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    const std::size_t rowBytes = p.bits == 1 ? static_cast<std::size_t>((p.width + 7) / 8) : p.width;
    Bytes row(rowBytes);
    for (int y = 0; y < p.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < p.width; ++x)
            if (Pixel(p, x, y)) {
                if (p.bits == 1)
                    row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                else
                    row[x] = 200;
            }
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
    std::ifstream in(path, std::ios::binary);
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

bool RowsEqual(const raster::Image& a, const raster::Image& b, int rows) {
    const std::size_t rowBytes = static_cast<std::size_t>((a.Width() + 7) / 8);
    for (int y = 0; y < rows; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), rowBytes) != 0)
            return false;
    return true;
}

struct FeedCase {
    const char* name;
    Page page;
    bool directoryFirst;
    std::size_t chunk;
    bool rowsBeforeEnd; // some rows show before the last byte
};

class FeedDecoderCases : public ::testing::TestWithParam<FeedCase> {};

// Fed in chunks, every row counted as ready is the row of the finished page (never a white
// fill standing in for data still to come), rows only grow, and the end is the whole page. The
// bytes arrived so far are handed over in a buffer that moves and is freed after each call, as a
// growing body may: the decoder reads them where they are and keeps nothing of them (a pointer
// kept into an earlier buffer is a use after free under the sanitizer, or wrong rows).
TEST_P(FeedDecoderCases, ReadyRowsAreRealAndTheEndIsWhole) {
    const FeedCase& c = GetParam();
    Bytes file = MakeTiff(c.page);
    if (c.directoryFirst)
        file = testsupport::DirectoryFirstTiff(file);
    raster::Image reference;
    ASSERT_EQ(raster::Decode(raster::FileFormat::Tiff, file, 0, reference), raster::kOk);

    raster::FeedDecoder feed;
    int last = 0;
    bool early = false;
    for (std::size_t at = 0; at < file.size(); at += c.chunk) {
        const std::size_t n = std::min(c.chunk, file.size() - at);
        {
            Bytes arrived(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at + n));
            feed.Feed(arrived);
            ASSERT_TRUE(std::equal(arrived.begin(), arrived.end(), file.begin())) << "the bytes were changed";
            std::fill(arrived.begin(), arrived.end(), std::uint8_t{0xA5});
        }
        ASSERT_GE(feed.RowsReady(), last);
        if (feed.RowsReady() > 0) {
            ASSERT_TRUE(RowsEqual(feed.Picture(), reference, feed.RowsReady())) << "at byte " << at + n;
            if (at + n < file.size())
                early = true;
        }
        const auto [first, end] = feed.TakeNewRows();
        EXPECT_EQ(first, last);
        EXPECT_EQ(end, feed.RowsReady());
        last = feed.RowsReady();
    }
    EXPECT_EQ(early, c.rowsBeforeEnd);
    const Bytes whole = file;
    ASSERT_EQ(feed.Finish(whole), raster::kOk);
    EXPECT_EQ(whole, file) << "the bytes were changed";
    ASSERT_EQ(feed.RowsReady(), reference.Height());
    EXPECT_EQ(feed.Picture().Width(), reference.Width());
    EXPECT_TRUE(RowsEqual(feed.Picture(), reference, reference.Height()));
    EXPECT_THROW(feed.Feed(file), std::logic_error);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FeedDecoderCases,
    ::testing::Values(
        FeedCase{"G4OneStripDirectoryFirst", {}, true, 1024, true},
        FeedCase{"G4StripsDirectoryFirst", {1728, 2200, 64}, true, 1024, true},
        FeedCase{"G4OddChunks", {1728, 2200, 2200}, true, 333, true},
        FeedCase{"G4TinyChunks", {1728, 2200, 100}, true, 61, true},
        FeedCase{"UncompressedStripsDirectoryFirst", {800, 300, 16, COMPRESSION_NONE}, true, 1024, true},
        // Rows that end inside a byte, with either meaning of a set bit: the padding bits of
        // the page stay clear however the file's are inverted.
        FeedCase{"G4OddWidthStrips", {1723, 900, 64}, true, 1024, true},
        FeedCase{"G4OddWidthMinIsBlack",
                 {1723, 900, 64, COMPRESSION_CCITTFAX4, 1, PHOTOMETRIC_MINISBLACK},
                 true,
                 1024,
                 true},
        FeedCase{"UncompressedOddWidth", {803, 300, 16, COMPRESSION_NONE}, true, 1000, true},
        FeedCase{"UncompressedOddWidthMinIsBlack",
                 {803, 300, 16, COMPRESSION_NONE, 1, PHOTOMETRIC_MINISBLACK},
                 true,
                 1000,
                 true},
        FeedCase{"DirectoryAfterDataPaintsAtTheEnd", {}, false, 1024, false},
        FeedCase{"GreyDecodedWhole", {300, 200, 200, COMPRESSION_NONE, 8}, false, 1024, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A page whose bytes stop early: the rows above the cut show, the rest stays white, and
// Finish reports the damage instead of a whole page.
TEST(FeedDecoder, CutPageShowsItsTopAndReportsDamage) {
    const Page page;
    const Bytes file = testsupport::DirectoryFirstTiff(MakeTiff(page));
    raster::Image reference;
    ASSERT_EQ(raster::Decode(raster::FileFormat::Tiff, file, 0, reference), raster::kOk);
    raster::FeedDecoder feed;
    const std::span<const std::uint8_t> half(file.data(), file.size() / 2);
    feed.Feed(half);
    EXPECT_EQ(feed.Finish(half), raster::kDamaged);
    EXPECT_GT(feed.RowsReady(), 0);
    EXPECT_LT(feed.RowsReady(), page.height);
    EXPECT_TRUE(RowsEqual(feed.Picture(), reference, feed.RowsReady()));
    const raster::Image& shown = feed.Picture();
    for (int x = 0; x < shown.Width(); ++x)
        ASSERT_EQ(shown.Get(x, shown.Height() - 1), 1u) << "the rows below the cut are white";
}

// Bytes that are no TIFF at all, and a hostile header, end with an error and no picture.
TEST(FeedDecoder, GarbageIsRefused) {
    for (const std::string& text :
         {std::string("<html>not found</html>"), std::string("II*\0\xff\xff\xff\x7f", 8)}) {
        raster::FeedDecoder feed;
        const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                  text.size());
        feed.Feed(bytes);
        EXPECT_NE(feed.Finish(bytes), raster::kOk) << text;
        EXPECT_FALSE(feed.HasPicture());
    }
}

} // namespace

// TIFF pages weighed against their data: a page its data cannot fill is refused as damaged by
// every reader before its pixels are allocated, whatever the coding; a page compressed as far as
// its coding goes still loads.
#include "raster/Codecs.h"
#include "raster/ImageLibrary.h"
#include "raster/TiffPageData.h"
#include "raster/ViewerFile.h"

#include "TestSupport.h"
#include "testing/ChildPeakMemory.h"
#include "testing/CodedTiff.h"
#include "testing/TiffEntry.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace raster;
namespace fs = std::filesystem;

namespace {

// A one-page little-endian TIFF made with libtiff: `width` x `height` at `bits` a sample
// (1: min-is-white, 4 and 8: min-is-black grey, 24: RGB or, with `ycbcr`, YCbCr subsampled 2 x 2
// given as RGB), coded as `compression`, whose first `rows` rows (every sample 0, white at one
// bit) are written through the codec and the rest never are. With `rawBytes` set, that many zero
// bytes are written as strip 0 instead, as they are; with `jpeg` set, strip or tile 0 holds a
// JPEG stream of its own (tables included) instead.
enum class JpegData {
    None,
    Small,        // a 16 x 16 frame (8 x 8 in separate planes): far smaller than a strip or tile
    FrameOfStrip, // that stream with its frame header saying it is as large as the strip
    NoFrame,      // SOI and EOI only: no frame libjpeg could read
};

struct PageSpec {
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint32_t width = 0, height = 0;
    int bits = 8;
    std::uint32_t rows = 0;
    std::uint32_t rawBytes = 0;
    std::uint32_t rowsPerStrip = 0; // 0: one strip
    std::uint32_t tile = 0;         // tiled: square tiles of this side
    bool allTiles = false;          // every tile written (else the first one only)
    std::uint32_t group3Options = 0;
    std::uint32_t levelTag = 0; // a codec's level or quality field, set to `level`
    int level = 0;
    bool planar = false;
    bool ycbcr = false;
    JpegData jpeg = JpegData::None;
    bool shareFirst = false; // every strip or tile then points at the bytes of the first
    bool webpLossless = false;
    bool wholeStrip = false; // the rows handed over in one call (JBIG codes nothing else)
};

int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1; // the old Deflate code is written on purpose
}

std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> QuietOptions() {
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), IgnoreWarning, nullptr);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), IgnoreWarning, nullptr);
    return options;
}

// A complete JPEG stream of a `width` x `height` page of `samples` samples (grey or RGB) of zeros,
// as libtiff codes a strip when its tables are not kept apart.
std::vector<std::uint8_t> JpegStream(const fs::path& scratch, std::uint32_t width, std::uint32_t height,
                                     std::uint16_t samples) {
    {
        TIFF* t = TIFFOpenExt(scratch.c_str(), "wl", QuietOptions().get());
        if (!t)
            return {};
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        TIFFSetField(t, TIFFTAG_JPEGTABLESMODE, 0);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(t)));
        for (std::uint32_t y = 0; y < height; ++y)
            TIFFWriteScanline(t, row.data(), y, 0);
        TIFFWriteDirectory(t);
        TIFFClose(t);
    }
    TIFF* t = TIFFOpenExt(scratch.c_str(), "r", QuietOptions().get());
    if (!t)
        return {};
    std::vector<std::uint8_t> stream(static_cast<std::size_t>(TIFFGetStrileByteCount(t, 0)));
    if (TIFFReadRawStrip(t, 0, stream.data(), static_cast<tmsize_t>(stream.size())) !=
        static_cast<tmsize_t>(stream.size()))
        stream.clear();
    TIFFClose(t);
    fs::remove(scratch);
    return stream;
}

// Rewrites the frame header of a JPEG stream to say `width` x `height`.
bool SetJpegFrameSize(std::vector<std::uint8_t>& stream, std::uint32_t width, std::uint32_t height) {
    for (std::size_t i = 2; i + 9 < stream.size(); ++i)
        if (stream[i] == 0xFF && stream[i + 1] == 0xC0) {
            stream[i + 5] = static_cast<std::uint8_t>(height >> 8), stream[i + 6] = height & 0xFF;
            stream[i + 7] = static_cast<std::uint8_t>(width >> 8), stream[i + 8] = width & 0xFF;
            return true;
        }
    return false;
}

void WriteTiff(const fs::path& path, const PageSpec& p) {
    TIFF* t = TIFFOpenExt(path.c_str(), "wl", QuietOptions().get());
    ASSERT_NE(t, nullptr);
    const std::uint16_t samples = p.bits == 24 ? 3 : 1;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.bits == 24 ? 8 : p.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                 p.bits == 1    ? PHOTOMETRIC_MINISWHITE
                 : p.ycbcr      ? PHOTOMETRIC_YCBCR
                 : samples == 3 ? PHOTOMETRIC_RGB
                                : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, p.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, p.compression);
    if (p.group3Options)
        TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, p.group3Options);
    if (p.levelTag)
        TIFFSetField(t, p.levelTag, p.level);
    if (p.ycbcr) {
        TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, 2, 2);
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (p.jpeg != JpegData::None)
        TIFFSetField(t, TIFFTAG_JPEGTABLESMODE, 0);
    std::vector<std::uint8_t> stream;
    if (p.jpeg == JpegData::NoFrame) {
        stream = {0xFF, 0xD8, 0xFF, 0xD9};
    } else if (p.jpeg != JpegData::None) {
        const std::uint32_t side = p.planar ? 8 : 16;
        stream = JpegStream(path.string() + ".jpeg.tif", side, side, p.planar ? 1 : samples);
        ASSERT_FALSE(stream.empty());
        if (p.jpeg == JpegData::FrameOfStrip) {
            const std::uint32_t rows = p.rowsPerStrip ? std::min(p.rowsPerStrip, p.height) : p.height;
            ASSERT_TRUE(SetJpegFrameSize(stream, p.tile ? p.tile : p.width, p.tile ? p.tile : rows));
        }
    }
    if (p.webpLossless)
        TIFFSetField(t, TIFFTAG_WEBP_LOSSLESS, 1);
    // The encoder's buffer, flushed whenever it fills: left to itself libtiff would allocate one
    // as large as the whole declared strip.
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    if (p.tile) {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, p.tile);
        TIFFSetField(t, TIFFTAG_TILELENGTH, p.tile);
        TIFFWriteBufferSetup(t, buffer.data(), static_cast<tmsize_t>(buffer.size()));
        if (!stream.empty()) {
            ASSERT_GT(TIFFWriteRawTile(t, 0, stream.data(), static_cast<tmsize_t>(stream.size())), 0);
        } else if (p.rawBytes) {
            std::vector<std::uint8_t> raw(p.rawBytes);
            ASSERT_EQ(TIFFWriteRawTile(t, 0, raw.data(), p.rawBytes), static_cast<tmsize_t>(p.rawBytes));
        } else {
            std::vector<std::uint8_t> data(static_cast<std::size_t>(TIFFTileSize(t)));
            const std::uint32_t tiles = p.allTiles ? TIFFNumberOfTiles(t) : 1;
            for (std::uint32_t i = 0; i < tiles; ++i)
                ASSERT_GT(TIFFWriteEncodedTile(t, i, data.data(), static_cast<tmsize_t>(data.size())), 0);
        }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip ? p.rowsPerStrip : p.height);
        TIFFWriteBufferSetup(t, buffer.data(), static_cast<tmsize_t>(buffer.size()));
        if (!stream.empty()) {
            ASSERT_GT(TIFFWriteRawStrip(t, 0, stream.data(), static_cast<tmsize_t>(stream.size())), 0);
        } else if (p.rawBytes) {
            std::vector<std::uint8_t> raw(p.rawBytes);
            ASSERT_EQ(TIFFWriteRawStrip(t, 0, raw.data(), p.rawBytes), static_cast<tmsize_t>(p.rawBytes));
        } else if (p.wholeStrip) {
            std::vector<std::uint8_t> strip(static_cast<std::size_t>(TIFFStripSize(t)));
            ASSERT_GT(TIFFWriteEncodedStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size())), 0);
        } else {
            std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(t)));
            for (std::uint16_t plane = 0; plane < (p.planar ? samples : 1); ++plane)
                for (std::uint32_t y = 0; y < p.rows; ++y)
                    ASSERT_EQ(TIFFWriteScanline(t, row.data(), y, plane), 1);
        }
    }
    ASSERT_TRUE(TIFFWriteDirectory(t));
    TIFFClose(t);
    if (p.shareFirst) {
        TIFF* r = TIFFOpenExt(path.c_str(), "r", QuietOptions().get());
        ASSERT_NE(r, nullptr);
        const auto offset = static_cast<std::uint32_t>(TIFFGetStrileOffset(r, 0));
        const auto count = static_cast<std::uint32_t>(TIFFGetStrileByteCount(r, 0));
        TIFFClose(r);
        auto bytes = rastertest::ReadBytes(path);
        ASSERT_TRUE(testsupport::SetTiffEntries(bytes, p.tile ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS,
                                                [&](std::uint32_t) { return offset; }));
        ASSERT_TRUE(testsupport::SetTiffEntries(bytes,
                                                p.tile ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS,
                                                [&](std::uint32_t) { return count; }));
        rastertest::WriteBytes(path, bytes);
    }
}

// Leaves the end-of-image marker that closes each JPEG strip or tile of the page at `path` out of
// its byte count, as some writers do: the bytes stay in the file, outside every strip or tile.
void DropJpegEndMarkers(const fs::path& path) {
    TIFF* t = TIFFOpenExt(path.c_str(), "r", QuietOptions().get());
    ASSERT_NE(t, nullptr);
    const bool tiled = TIFFIsTiled(t);
    std::vector<std::uint32_t> counts;
    auto bytes = rastertest::ReadBytes(path);
    for (std::uint32_t i = 0; i < (tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t)); ++i) {
        const std::uint64_t end = TIFFGetStrileOffset(t, i) + TIFFGetStrileByteCount(t, i);
        ASSERT_TRUE(end >= 2 && end <= bytes.size() && bytes[end - 2] == 0xFF && bytes[end - 1] == 0xD9) << i;
        counts.push_back(static_cast<std::uint32_t>(TIFFGetStrileByteCount(t, i)) - 2);
    }
    TIFFClose(t);
    ASSERT_TRUE(testsupport::SetTiffEntries(bytes, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS,
                                            [&](std::uint32_t i) { return counts.at(i); }));
    rastertest::WriteBytes(path, bytes);
}

// Bytes put before the frame header of a JPEG stream; libjpeg reads past them to the frame.
std::function<void(std::vector<std::uint8_t>&)> BeforeFrame(std::vector<std::uint8_t> inserted) {
    return [=](std::vector<std::uint8_t>& stream) {
        const std::size_t at = testsupport::JpegFrameAt(stream);
        ASSERT_LT(at, stream.size());
        stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
    };
}

// `count` comment segments of one byte each.
std::vector<std::uint8_t> Comments(int count) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < count; ++i)
        bytes.insert(bytes.end(), {0xFF, 0xFE, 0x00, 0x03, 'c'});
    return bytes;
}

// A page of the JPEG strips (or tiles) libtiff codes for a busy picture, grey at 8 bits or RGB at
// 24, each stream rewritten by `rewrite` when it is set.
std::function<void(const fs::path&)> JpegPage(std::uint32_t width, std::uint32_t height, int bits,
                                              std::uint32_t rowsPerStrip, std::uint32_t tile,
                                              std::function<void(std::vector<std::uint8_t>&)> rewrite = {}) {
    return [=](const fs::path& path) {
        auto striles = testsupport::JpegStriles(width, height, bits == 24 ? 3 : 1, rowsPerStrip, tile);
        ASSERT_FALSE(striles.empty());
        if (rewrite)
            for (auto& stream : striles)
                rewrite(stream);
        ASSERT_TRUE(
            testsupport::WriteRawTiff(path, {.compression = COMPRESSION_JPEG,
                                             .width = width,
                                             .height = height,
                                             .bits = bits,
                                             .rowsPerStrip = rowsPerStrip,
                                             .tile = tile,
                                             .chunk = [&](std::uint32_t i) { return striles.at(i); }}));
    };
}

constexpr std::uint32_t kPastTheEnd = 0xFFFFFFFF;

struct HostileCase {
    const char* name;
    PageSpec page;
    // An entry of the directory libtiff wrote, set to a value afterwards (tag 0: none).
    std::uint16_t damagedTag = 0;
    std::uint32_t damagedValue = 0; // kPastTheEnd: 4096 bytes past the end of the file
    int status = kDamaged;
    TiffPageData data = TiffPageData::TooLittle; // what the check itself finds
    std::uintmax_t fileBelow = 20000;            // the file's size is below this
};

void PrintTo(const HostileCase& c, std::ostream* os) {
    *os << c.name;
}

// Each declares a page of hundreds of megabytes (the 8-bit and tiled ones 256 MB and more, the
// bilevel ones 512 MB) over a few hundred bytes: a couple of coded rows, or bytes that are not
// where the directory says.
const HostileCase kHostile[] = {
    // libtiff takes the short byte count of a single uncompressed strip for bogus and sizes the
    // strip from the page instead, far past the end of the file.
    {"none", {.width = 16384, .height = 16384, .rawBytes = 200}, 0, 0, kDamaged, TiffPageData::OutsideFile},
    {"packbits", {.compression = COMPRESSION_PACKBITS, .width = 16384, .height = 16384, .rows = 2}},
    {"lzw", {.compression = COMPRESSION_LZW, .width = 16384, .height = 16384, .rows = 2}},
    {"deflate", {.compression = COMPRESSION_ADOBE_DEFLATE, .width = 16384, .height = 16384, .rows = 2}},
    {"deflate-old-code", {.compression = COMPRESSION_DEFLATE, .width = 16384, .height = 16384, .rows = 2}},
    {"modified-huffman",
     {.compression = COMPRESSION_CCITTRLE, .width = 65535, .height = 65535, .bits = 1, .rows = 16}},
    {"g3-1d", {.compression = COMPRESSION_CCITTFAX3, .width = 65535, .height = 65535, .bits = 1, .rows = 16}},
    {"g3-2d",
     {.compression = COMPRESSION_CCITTFAX3,
      .width = 65535,
      .height = 65535,
      .bits = 1,
      .rows = 16,
      .group3Options = GROUP3OPT_2DENCODING}},
    {"g4", {.compression = COMPRESSION_CCITTFAX4, .width = 65535, .height = 65535, .bits = 1, .rows = 16}},
    // Several strips, only the first written: the others hold no bytes.
    {"g4-strips",
     {.compression = COMPRESSION_CCITTFAX4,
      .width = 65535,
      .height = 65535,
      .bits = 1,
      .rows = 16,
      .rowsPerStrip = 64}},
    // Tiles go through libtiff's RGBA reader, which holds the page at four bytes a pixel.
    {"lzw-tiles-rgb",
     {.compression = COMPRESSION_LZW, .width = 8192, .height = 8192, .bits = 24, .tile = 512}},
    {"strip-past-end",
     {.width = 16384, .height = 16384, .rawBytes = 200},
     TIFFTAG_STRIPOFFSETS,
     kPastTheEnd,
     kDamaged,
     TiffPageData::OutsideFile},
    {"lzw-strip-ends-past-end",
     {.compression = COMPRESSION_LZW, .width = 16384, .height = 16384, .rows = 2},
     TIFFTAG_STRIPBYTECOUNTS,
     0x10000000,
     kDamaged,
     TiffPageData::OutsideFile},
    // Every tile claims as many bytes as LZW needs for it, from the first tile's offset on, past
    // the end of the file.
    {"lzw-tiles-end-past-end",
     {.compression = COMPRESSION_LZW,
      .width = 8192,
      .height = 8192,
      .bits = 24,
      .tile = 512,
      .shareFirst = true},
     TIFFTAG_TILEBYTECOUNTS,
     0x10000000,
     kDamaged,
     TiffPageData::OutsideFile},
    // A compression libtiff has no decoder for: not damaged, but no page can come of it.
    {"no-decoder",
     {.compression = COMPRESSION_LZW, .width = 8192, .height = 8192, .bits = 24, .tile = 512},
     TIFFTAG_COMPRESSION,
     40,
     kUnsupported,
     TiffPageData::NoDecoder},
    // Strips or tiles that share their bytes: each weighed against its own rows, none has enough.
    {"none-tiles-share-a-block",
     {.width = 8192, .height = 8192, .bits = 24, .rawBytes = 600, .tile = 512, .shareFirst = true}},
    {"lzw-strips-share-a-block",
     {.compression = COMPRESSION_LZW,
      .width = 16384,
      .height = 16384,
      .rows = 2,
      .rowsPerStrip = 64,
      .shareFirst = true}},
    {"zstd", {.compression = COMPRESSION_ZSTD, .width = 16384, .height = 16384, .rows = 2}},
    {"lzma", {.compression = COMPRESSION_LZMA, .width = 16384, .height = 16384, .rows = 2}},
    {"pixarlog", {.compression = COMPRESSION_PIXARLOG, .width = 16384, .height = 16384, .rows = 2}},
    // Codings libtiff only decodes: zero bytes written as they are, then the coding named.
    {"thunderscan",
     {.width = 16384, .height = 16384, .bits = 4, .rawBytes = 400},
     TIFFTAG_COMPRESSION,
     COMPRESSION_THUNDERSCAN},
    {"sgilog", {.width = 16384, .height = 16384, .rawBytes = 4000}, TIFFTAG_COMPRESSION, COMPRESSION_SGILOG},
    {"sgilog24",
     {.width = 16384, .height = 16384, .rawBytes = 4000},
     TIFFTAG_COMPRESSION,
     COMPRESSION_SGILOG24},
    {"old-jpeg", {.width = 16384, .height = 16384, .rawBytes = 4000}, TIFFTAG_COMPRESSION, COMPRESSION_OJPEG},
    // A coding without a bound still needs bytes in every strip: only the first has any.
    {"next-strips-empty",
     {.width = 16384, .height = 16384, .rawBytes = 200, .rowsPerStrip = 64},
     TIFFTAG_COMPRESSION,
     COMPRESSION_NEXT},
    // One-dimensional CCITT rows a bit each, which are far too few for rows this wide.
    {"modified-huffman-wide",
     {.compression = COMPRESSION_CCITTRLE, .width = 65535, .height = 16384, .bits = 1, .rawBytes = 2100}},
    {"g3-1d-wide",
     {.compression = COMPRESSION_CCITTFAX3, .width = 65535, .height = 16384, .bits = 1, .rawBytes = 2100}},
    // JPEG: a 16 x 16 stream in every tile (more bytes than a bit a block of a tile), a stream
    // whose frame says it is the whole strip over a few hundred bytes, a stream with no frame at
    // all (a decoder would fail, but a copy would not), and planes of 8 x 8.
    {"jpeg-tiles-share-16x16",
     {.compression = COMPRESSION_JPEG,
      .width = 8192,
      .height = 4096,
      .bits = 24,
      .tile = 128,
      .jpeg = JpegData::Small,
      .shareFirst = true}},
    {"jpeg-frame-of-strip-few-bits",
     {.compression = COMPRESSION_JPEG, .width = 16384, .height = 16384, .jpeg = JpegData::FrameOfStrip}},
    {"jpeg-no-frame",
     {.compression = COMPRESSION_JPEG, .width = 16384, .height = 16384, .jpeg = JpegData::NoFrame}},
    {"jpeg-planes-8x8",
     {.compression = COMPRESSION_JPEG,
      .width = 16000,
      .height = 16000,
      .bits = 24,
      .planar = true,
      .jpeg = JpegData::Small,
      .shareFirst = true},
     0,
     0,
     kUnsupported}, // the readers take no JPEG planes; TIFF to PDF would
    // libtiff estimates a missing byte count of a one-strip page: uncompressed, from the page (past
    // the end of the file); coded, as the rest of the file.
    {"none-byte-count-0",
     {.width = 16384, .height = 16384, .rawBytes = 200},
     TIFFTAG_STRIPBYTECOUNTS,
     0,
     kDamaged,
     TiffPageData::OutsideFile},
    {"lzw-byte-count-0",
     {.compression = COMPRESSION_LZW, .width = 16384, .height = 16384, .rows = 2},
     TIFFTAG_STRIPBYTECOUNTS,
     0},
    // Strips that share one block, each with enough bytes for its own rows, weighed together
    // under each kind of bound: raw bytes (one row shared by every one-row strip: 256 MB from a
    // 16 KB row, the file mostly the strip tables), CCITT rows a bit each (64 white group 4 rows
    // shared by 1024 strips) and JPEG blocks a bit each (a 16384 x 16 frame shared by 1024 strips).
    {"none-one-row-strips-share-one-row",
     {.width = 16384, .height = 16384, .rows = 1, .rowsPerStrip = 1, .shareFirst = true},
     0,
     0,
     kDamaged,
     TiffPageData::TooLittle,
     200000},
    {"g4-strips-share-one-block",
     {.compression = COMPRESSION_CCITTFAX4,
      .width = 65535,
      .height = 65535,
      .bits = 1,
      .rows = 64,
      .rowsPerStrip = 64,
      .shareFirst = true}},
    {"jpeg-strips-share-one-stream",
     {.compression = COMPRESSION_JPEG,
      .width = 16384,
      .height = 16384,
      .rows = 16,
      .rowsPerStrip = 16,
      .shareFirst = true}},
};

class TiffPageDataHostile : public ::testing::TestWithParam<HostileCase> {};

// The conversion component reads the header then loads; the viewers open the file and load the
// page; in-memory data goes through Decode. Each refuses the page (as damaged, but for a coding
// without a decoder), leaves the image it was given as it was, and costs far less memory than the
// page declares; the page is not copied as it is either.
TEST_P(TiffPageDataHostile, PageIsRefusedBeforeItsPixelsAreAllocated) {
    const HostileCase& c = GetParam();
    rastertest::TempDir dir;
    const fs::path path = dir / (std::string(c.name) + ".tif");
    WriteTiff(path, c.page);
    if (c.damagedTag) {
        auto bytes = rastertest::ReadBytes(path);
        const std::uint32_t value =
            c.damagedValue == kPastTheEnd ? static_cast<std::uint32_t>(bytes.size()) + 4096 : c.damagedValue;
        ASSERT_TRUE(testsupport::SetTiffEntry(bytes, c.damagedTag, value) ||
                    testsupport::SetTiffEntries(bytes, c.damagedTag, [&](std::uint32_t) { return value; }));
        rastertest::WriteBytes(path, bytes);
    }
    ASSERT_LT(fs::file_size(path), c.fileBelow);
    const auto bytes = rastertest::ReadBytes(path);
    constexpr std::int64_t kSmallImageBytes = std::int64_t{64} << 20;

    {
        TIFF* t = TIFFOpenExt(path.c_str(), "r", QuietOptions().get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(CheckTiffPageData(t), c.data);
        TIFFClose(t);
    }
    // The reader's check alone, as the fuzz harness runs it on every input.
    EXPECT_EQ(CheckData(FileFormat::Tiff, bytes, 0), c.status);
    const auto attempt = [&] {
        ImageInfo info;
        const int infoStatus = tiffinfo(path, &info);
        EXPECT_TRUE(infoStatus == kOk || infoStatus == c.status) << infoStatus;
        ImageDescriptor d;
        EXPECT_EQ(loadtif(path, &d), c.status);
        EXPECT_TRUE(d.image.Empty());

        std::unique_ptr<TiffFile> file;
        ASSERT_EQ(TiffFile::Open(path, file), kOk);
        Image kept;
        ASSERT_TRUE(kept.Allocate(5, 3, 8));
        EXPECT_EQ(file->Load(0, kept), c.status);
        EXPECT_EQ(kept.Width(), 5);
        // Nor is the page copied without decoding (which a group 4 page in one strip would be).
        EXPECT_EQ(file->CopyG4Page(0, dir / "copy.tif", kTiffG4 | kTiffOneStrip, 0, {}), kUnsupported);
        EXPECT_FALSE(fs::exists(dir / "copy.tif"));

        EXPECT_EQ(Decode(FileFormat::Tiff, bytes, 0, kept), c.status);
        EXPECT_EQ(kept.Width(), 5);

        ViewerDocument doc;
        ASSERT_EQ(doc.Open(path), kOk);
        EXPECT_EQ(doc.LoadPage(0, kept), c.status);
        tiffclosefiles();
    };
    // The results are checked here; the memory in a child, where expectations do not reach the test.
    attempt();
    rastertest::ExpectRefusedBelow(attempt, kSmallImageBytes);
}

INSTANTIATE_TEST_SUITE_P(Codings, TiffPageDataHostile, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

class TiffDamagedStream : public ::testing::TestWithParam<testsupport::DamagedHugePage> {};

// Codings with no bound pass the weighing whatever page they declare; their data is then decoded
// strip by strip (or row by row) into storage that costs memory only as it is written, and the
// first strip, tile or row that fails ends the load. A damaged stream costs what was decoded
// before it failed, far below the page, for every reader.
TEST_P(TiffDamagedStream, LoadEndsAtTheFirstFailureAndCostsWhatWasDecoded) {
    const testsupport::DamagedHugePage& c = GetParam();
    rastertest::TempDir dir;
    const fs::path path = dir / (std::string(c.name) + ".tif");
    ASSERT_TRUE(testsupport::WriteRawTiff(path, c.page));
    ASSERT_LT(fs::file_size(path), 100000u);
    const auto bytes = rastertest::ReadBytes(path);
    constexpr std::int64_t kSmallImageBytes = std::int64_t{64} << 20;

    const auto attempt = [&] {
        ImageDescriptor d;
        EXPECT_EQ(loadtif(path, &d), kDamaged);
        EXPECT_TRUE(d.image.Empty());
        std::unique_ptr<TiffFile> file;
        ASSERT_EQ(TiffFile::Open(path, file), kOk);
        Image kept;
        ASSERT_TRUE(kept.Allocate(5, 3, 8));
        EXPECT_EQ(file->Load(0, kept), kDamaged);
        EXPECT_EQ(kept.Width(), 5);
        EXPECT_EQ(Decode(FileFormat::Tiff, bytes, 0, kept), kDamaged);
        EXPECT_EQ(kept.Width(), 5);
        tiffclosefiles();
    };
    attempt();
    const std::int64_t growth = testsupport::ChildPeakMemoryGrowth(attempt);
    ASSERT_GE(growth, 0);
    EXPECT_LT(growth, kSmallImageBytes);
}

INSTANTIATE_TEST_SUITE_P(Codings, TiffDamagedStream, ::testing::ValuesIn(testsupport::DamagedHugePages()),
                         [](const ::testing::TestParamInfo<testsupport::DamagedHugePage>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (ch == '-')
                                     ch = '_';
                             return name;
                         });

// Image all of one value: white at one bit, black at eight.
Image Plain(int width, int height, int bits) {
    Image image;
    if (!image.Allocate(width, height, bits))
        throw std::runtime_error("allocate");
    if (bits == 1)
        for (int y = 0; y < height; ++y)
            std::memset(image.Row(y), 0xFF, image.Stride());
    return image;
}

// Pages that compress about as far as their coding can: a white group 4 row is one bit, LZW of
// one value nears its table's limit, PackBits of one value is exactly 64:1, Deflate of zeros at
// level 9 nears 1032:1, ZSTD of zeros at level 22 nears 32768:1, LZMA of zeros at preset 9 nears
// 6800:1, uncompressed data is exactly the page, white rows of the widest page cost
// one-dimensional CCITT coding the fewest bits a pixel, JPEG at quality 1 costs a few bits a
// block. Strips that share one block each decode from it. LERC of one value, JBIG all white,
// WebP lossless of one colour and arithmetic-coded JPEG of one value have no such limit: a few
// hundred bytes hold the page. Each loads from a file and from memory.
TEST(TiffPageData, PagesCompressedAsFarAsTheirCodingGoesStillLoad) {
    rastertest::TempDir dir;
    struct Valid {
        const char* name;
        std::function<void(const fs::path&)> write;
        int width, height, bits;
        bool lossy = false; // its pixels are near the value written, not equal to it
        // When set, the page this writes must load with the same pixels: the same streams as
        // they came from the encoder.
        std::function<void(const fs::path&)> same = {};
    };
    auto ours = [](int width, int height, int bits, int code) {
        return [=](const fs::path& path) {
            const Image image = Plain(width, height, bits);
            ASSERT_EQ(TiffWritePage(path, image, image.Whole(), code, 0, {}), kOk);
        };
    };
    auto libtiff = [](PageSpec spec) { return [=](const fs::path& path) { WriteTiff(path, spec); }; };
    const Valid cases[] = {
        {"g4-white-one-strip", ours(10000, 10000, 1, kTiffG4 | kTiffOneStrip), 10000, 10000, 1},
        {"g4-white-strips", ours(10000, 10000, 1, kTiffG4), 10000, 10000, 1},
        {"g3-white-one-strip", ours(10000, 10000, 1, kTiffG3 | kTiffOneStrip), 10000, 10000, 1},
        {"modified-huffman-white", ours(10000, 4000, 1, kTiffCcittMh | kTiffOneStrip), 10000, 4000, 1},
        {"lzw-one-value", ours(4096, 4096, 8, kTiffLzw | kTiffOneStrip), 4096, 4096, 8},
        {"packbits-one-value", ours(4096, 2048, 8, kTiffPackBits | kTiffOneStrip), 4096, 2048, 8},
        {"none", ours(3000, 1000, 8, kTiffNone | kTiffOneStrip), 3000, 1000, 8},
        {"deflate-zeros-level-9",
         libtiff({.compression = COMPRESSION_ADOBE_DEFLATE,
                  .width = 4096,
                  .height = 4096,
                  .rows = 4096,
                  .levelTag = TIFFTAG_ZIPQUALITY,
                  .level = 9}),
         4096, 4096, 8},
        // Edge tiles are stored whole: 100 x 100 in tiles of 64 holds four tiles of 4096 bytes.
        {"tiles-none", libtiff({.width = 100, .height = 100, .tile = 64, .allTiles = true}), 100, 100, 8},
        {"planes-none",
         libtiff({.width = 300, .height = 200, .bits = 24, .rows = 200, .rowsPerStrip = 64, .planar = true}),
         300, 200, 24},
        // Only the first strip is written, and every strip points at it: the file holds far less
        // than the page at LZW's largest expansion, each strip's own block enough for its rows.
        {"lzw-strips-share-one-block",
         libtiff({.compression = COMPRESSION_LZW,
                  .width = 4000,
                  .height = 4000,
                  .rows = 100,
                  .rowsPerStrip = 100,
                  .shareFirst = true}),
         4000, 4000, 8},
        // Strips stored last first, each its own bytes with a few unused ones after it, on a page
        // too large for sharing to be let through: weighed as a whole, every strip's bytes count,
        // in whatever order and with whatever gaps they lie.
        {"lzw-strips-stored-last-first-apart",
         [](const fs::path& path) {
             const fs::path one = path.string() + ".strip.tif";
             WriteTiff(one, {.compression = COMPRESSION_LZW, .width = 8192, .height = 64, .rows = 64});
             TIFF* t = TIFFOpenExt(one.c_str(), "r", QuietOptions().get());
             ASSERT_NE(t, nullptr);
             std::vector<std::uint8_t> stream(static_cast<std::size_t>(TIFFGetStrileByteCount(t, 0)));
             ASSERT_EQ(TIFFReadRawStrip(t, 0, stream.data(), static_cast<tmsize_t>(stream.size())),
                       static_cast<tmsize_t>(stream.size()));
             TIFFClose(t);
             const auto count = static_cast<std::uint32_t>(stream.size());
             stream.resize(stream.size() + 16);
             t = TIFFOpenExt(path.c_str(), "wl", QuietOptions().get());
             ASSERT_NE(t, nullptr);
             TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8192);
             TIFFSetField(t, TIFFTAG_IMAGELENGTH, 8320);
             TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
             TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
             TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
             TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 64);
             for (std::uint32_t i = TIFFNumberOfStrips(t); i-- > 0;)
                 ASSERT_GT(TIFFWriteRawStrip(t, i, stream.data(), static_cast<tmsize_t>(stream.size())), 0);
             ASSERT_TRUE(TIFFWriteDirectory(t));
             TIFFClose(t);
             auto bytes = rastertest::ReadBytes(path);
             ASSERT_TRUE(testsupport::SetTiffEntries(bytes, TIFFTAG_STRIPBYTECOUNTS,
                                                     [&](std::uint32_t) { return count; }));
             rastertest::WriteBytes(path, bytes);
         },
         8192, 8320, 8},
        {"zstd-zeros-level-22",
         libtiff({.compression = COMPRESSION_ZSTD,
                  .width = 4096,
                  .height = 4096,
                  .rows = 4096,
                  .levelTag = TIFFTAG_ZSTD_LEVEL,
                  .level = 22}),
         4096, 4096, 8},
        {"lzma-zeros-preset-9",
         libtiff({.compression = COMPRESSION_LZMA,
                  .width = 4096,
                  .height = 4096,
                  .rows = 4096,
                  .levelTag = TIFFTAG_LZMAPRESET,
                  .level = 9}),
         4096, 4096, 8},
        {"pixarlog-zeros",
         libtiff({.compression = COMPRESSION_PIXARLOG,
                  .width = 2048,
                  .height = 2048,
                  .rows = 2048,
                  .levelTag = TIFFTAG_PIXARLOGQUALITY,
                  .level = 9}),
         2048, 2048, 8},
        {"modified-huffman-widest",
         libtiff(
             {.compression = COMPRESSION_CCITTRLE, .width = kMaxSide, .height = 64, .bits = 1, .rows = 64}),
         kMaxSide, 64, 1},
        {"g3-1d-widest",
         libtiff(
             {.compression = COMPRESSION_CCITTFAX3, .width = kMaxSide, .height = 64, .bits = 1, .rows = 64}),
         kMaxSide, 64, 1},
        // The last strip holds 160 rows; edge tiles are coded whole.
        {"jpeg-quality-1-strips",
         libtiff({.compression = COMPRESSION_JPEG,
                  .width = 4096,
                  .height = 4000,
                  .rows = 4000,
                  .rowsPerStrip = 256,
                  .levelTag = TIFFTAG_JPEGQUALITY,
                  .level = 1}),
         4096, 4000, 8, true},
        {"jpeg-quality-1-tiles",
         libtiff({.compression = COMPRESSION_JPEG,
                  .width = 1000,
                  .height = 1000,
                  .tile = 256,
                  .allTiles = true,
                  .levelTag = TIFFTAG_JPEGQUALITY,
                  .level = 1}),
         1000, 1000, 8, true},
        {"jpeg-quality-1-tiles-ycbcr",
         libtiff({.compression = COMPRESSION_JPEG,
                  .width = 1000,
                  .height = 1000,
                  .bits = 24,
                  .tile = 256,
                  .allTiles = true,
                  .levelTag = TIFFTAG_JPEGQUALITY,
                  .level = 1,
                  .ycbcr = true}),
         1000, 1000, 24, true},
        // Streams libjpeg reads whole that a strict reading of their markers would not: without
        // the end-of-image marker (some writers leave it out; the decoder reads ahead into it
        // before the last rows are handed out), in strips and in tiles of more rows than that,
        // below and beside each other; with bytes that are no marker, fill bytes or a hundred
        // segments before the frame header.
        {"jpeg-strips-ycbcr-without-end-markers",
         [&](const fs::path& path) {
             libtiff({.compression = COMPRESSION_JPEG,
                      .width = 1001,
                      .height = 999,
                      .bits = 24,
                      .rows = 999,
                      .rowsPerStrip = 336,
                      .ycbcr = true})(path);
             DropJpegEndMarkers(path);
         },
         1001, 999, 24, true,
         libtiff({.compression = COMPRESSION_JPEG,
                  .width = 1001,
                  .height = 999,
                  .bits = 24,
                  .rows = 999,
                  .rowsPerStrip = 336,
                  .ycbcr = true})},
        {"jpeg-strips-grey-without-end-markers",
         [](const fs::path& path) {
             JpegPage(1001, 999, 8, 336, 0)(path);
             DropJpegEndMarkers(path);
         },
         1001, 999, 8, true, JpegPage(1001, 999, 8, 336, 0)},
        {"jpeg-tiles-without-end-markers",
         [](const fs::path& path) {
             JpegPage(300, 300, 24, 0, 128)(path);
             DropJpegEndMarkers(path);
         },
         300, 300, 24, true, JpegPage(300, 300, 24, 0, 128)},
        {"jpeg-stray-bytes-before-frame", JpegPage(333, 277, 24, 64, 0, BeforeFrame({0x00, 0x42, 0xD9})), 333,
         277, 24, true, JpegPage(333, 277, 24, 64, 0)},
        {"jpeg-fill-bytes-before-frame", JpegPage(333, 277, 8, 64, 0, BeforeFrame(std::vector<std::uint8_t>(100, 0xFF))),
         333, 277, 8, true, JpegPage(333, 277, 8, 64, 0)},
        {"jpeg-100-segments-before-frame", JpegPage(333, 277, 24, 0, 64, BeforeFrame(Comments(100))), 333, 277,
         24, true, JpegPage(333, 277, 24, 0, 64)},
        // Codings with no bound, where a few bytes describe a large page.
        {"g4-white-large", ours(32768, 32768, 1, kTiffG4 | kTiffOneStrip), 32768, 32768, 1},
        {"lerc-one-value",
         libtiff({.compression = COMPRESSION_LERC, .width = 4096, .height = 4096, .rows = 4096}), 4096, 4096,
         8},
        {"jbig-white",
         libtiff(
             {.compression = COMPRESSION_JBIG, .width = 8192, .height = 8192, .bits = 1, .wholeStrip = true}),
         8192, 8192, 1},
        {"webp-lossless-one-colour",
         libtiff({.compression = COMPRESSION_WEBP,
                  .width = 4096,
                  .height = 4096,
                  .bits = 24,
                  .rows = 4096,
                  .webpLossless = true}),
         4096, 4096, 24},
        {"jpeg-arithmetic-one-value",
         [](const fs::path& path) {
             ASSERT_TRUE(testsupport::WriteRawTiff(
                 path,
                 {.compression = COMPRESSION_JPEG, .width = 4096, .height = 4096, .chunk = [](std::uint32_t) {
                      return testsupport::ArithmeticJpeg(4096, 4096, 0, 4096);
                  }}));
         },
         4096, 4096, 8},
    };
    for (const Valid& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / (std::string(c.name) + ".tif");
        c.write(path);
        ImageDescriptor d;
        ASSERT_EQ(loadtif(path, &d), kOk);
        EXPECT_EQ(d.Width(), c.width);
        EXPECT_EQ(d.Height(), c.height);
        EXPECT_EQ(d.image.Bits(), c.bits);
        if (!c.lossy) {
            EXPECT_EQ(d.image.Get(c.width - 1, c.height - 1), c.bits == 1 ? 1u : 0u);
        }
        Image fromMemory;
        EXPECT_EQ(Decode(FileFormat::Tiff, rastertest::ReadBytes(path), 0, fromMemory), kOk);
        EXPECT_EQ(fromMemory.Height(), c.height);
        if (c.same) {
            const fs::path reference = dir / (std::string(c.name) + "-as-encoded.tif");
            c.same(reference);
            ImageDescriptor expected;
            ASSERT_EQ(loadtif(reference, &expected), kOk);
            ASSERT_EQ(expected.Height(), c.height);
            const std::size_t rowBytes =
                (static_cast<std::size_t>(c.width) * static_cast<std::size_t>(c.bits) + 7) / 8;
            for (int y = 0; y < c.height; ++y)
                ASSERT_EQ(std::memcmp(d.image.Row(y), expected.image.Row(y), rowBytes), 0) << "row " << y;
        }
        tiffclosefiles();
    }
}

// JPEG data that stops while rows of its strip or tile are still to come is damage for every
// reader: libjpeg only warns, and makes up the rows it lacks. Data cut half way runs out with
// rows of the strip or tile to go; data short of its last rows before its end marker leaves the
// Huffman decoder without the bits it needs.
TEST(TiffPageData, JpegDataThatStopsBeforeItsLastRowIsDamaged) {
    rastertest::TempDir dir;
    const auto half = [](std::vector<std::uint8_t>& stream) { stream.resize(stream.size() / 2); };
    const auto short24 = [](std::vector<std::uint8_t>& stream) {
        stream.erase(stream.end() - 26, stream.end() - 2);
    };
    const struct {
        const char* name;
        std::function<void(const fs::path&)> write;
    } cases[] = {
        {"strips-cut-half-way", JpegPage(333, 277, 8, 256, 0, half)},
        {"strips-short-of-their-last-rows", JpegPage(333, 277, 8, 256, 0, short24)},
        {"tiles-cut-half-way", JpegPage(300, 300, 24, 0, 128, half)},
        {"tiles-short-of-their-last-rows", JpegPage(300, 300, 24, 0, 128, short24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / (std::string(c.name) + ".tif");
        c.write(path);
        ImageDescriptor d;
        EXPECT_EQ(loadtif(path, &d), kDamaged);
        EXPECT_TRUE(d.image.Empty());
        std::unique_ptr<TiffFile> file;
        ASSERT_EQ(TiffFile::Open(path, file), kOk);
        Image kept;
        EXPECT_EQ(file->Load(0, kept), kDamaged);
        EXPECT_EQ(Decode(FileFormat::Tiff, rastertest::ReadBytes(path), 0, kept), kDamaged);
        tiffclosefiles();
    }
}

// Finding a strip's frame header costs at most the strip's bytes, and a page's strips together no
// more than the file's bytes and a few dozen a strip: strips that take turns pointing at two
// streams, each with ten thousand bytes of segments before its frame, cost those bytes each time,
// and the page is refused before they add up to thousands of times the file. The same two
// streams as the page's only strips load.
TEST(TiffPageData, StripsTakingTurnsAtLongJpegHeadersAreRefused) {
    rastertest::TempDir dir;
    auto streams = testsupport::JpegStriles(64, 16, 1, 8);
    ASSERT_EQ(streams.size(), 2u);
    for (auto& stream : streams)
        BeforeFrame(Comments(2000))(stream);
    const auto write = [&](const fs::path& path, std::uint32_t height) {
        ASSERT_TRUE(testsupport::WriteRawTiff(path, {.compression = COMPRESSION_JPEG,
                                                     .width = 64,
                                                     .height = height,
                                                     .rowsPerStrip = 8,
                                                     .chunk = [&](std::uint32_t i) {
                                                         return i < 2 ? streams[i]
                                                                      : std::vector<std::uint8_t>{0};
                                                     }}));
    };
    const fs::path two = dir / "two.tif", turns = dir / "turns.tif";
    write(two, 16);
    ImageDescriptor d;
    EXPECT_EQ(loadtif(two, &d), kOk);

    write(turns, 8 * 512);
    std::uint32_t offsets[2] = {}, counts[2] = {};
    {
        TIFF* t = TIFFOpenExt(turns.c_str(), "r", QuietOptions().get());
        ASSERT_NE(t, nullptr);
        for (std::uint32_t i = 0; i < 2; ++i) {
            offsets[i] = static_cast<std::uint32_t>(TIFFGetStrileOffset(t, i));
            counts[i] = static_cast<std::uint32_t>(TIFFGetStrileByteCount(t, i));
        }
        TIFFClose(t);
    }
    auto bytes = rastertest::ReadBytes(turns);
    ASSERT_TRUE(testsupport::SetTiffEntries(bytes, TIFFTAG_STRIPOFFSETS,
                                            [&](std::uint32_t i) { return offsets[i % 2]; }));
    ASSERT_TRUE(testsupport::SetTiffEntries(bytes, TIFFTAG_STRIPBYTECOUNTS,
                                            [&](std::uint32_t i) { return counts[i % 2]; }));
    rastertest::WriteBytes(turns, bytes);
    TIFF* t = TIFFOpenExt(turns.c_str(), "r", QuietOptions().get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CheckTiffPageData(t), TiffPageData::TooLittle);
    TIFFClose(t);
    EXPECT_EQ(loadtif(turns, &d), kDamaged);
    tiffclosefiles();
}

// Strips that all point at one block of bytes, each weighed against its own rows: a page whose
// strips all hold the same rows loads with the pixels of its copy that gives each strip its own.
TEST(TiffPageData, StripsSharingOneBlockEachDecodeIt) {
    rastertest::TempDir dir;
    const fs::path own = dir / "own.tif", shared = dir / "shared.tif";
    constexpr std::uint32_t kWidth = 300, kHeight = 190, kRowsPerStrip = 20;
    // Ten strips; the last (10 rows) decodes fewer rows than the block it points at holds.
    ASSERT_TRUE(testsupport::WriteStripsSharingOneBlock(
        own, shared, kWidth, kHeight, kRowsPerStrip, [](std::uint32_t x, std::uint32_t y) {
            return static_cast<std::uint8_t>(x + 7 * (y % kRowsPerStrip));
        }));
    const auto bytes = rastertest::ReadBytes(shared);
    ImageDescriptor expected, got;
    ASSERT_EQ(loadtif(own, &expected), kOk);
    ASSERT_EQ(loadtif(shared, &got), kOk);
    Image fromMemory;
    ASSERT_EQ(Decode(FileFormat::Tiff, bytes, 0, fromMemory), kOk);
    ASSERT_EQ(got.Height(), static_cast<int>(kHeight));
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
        EXPECT_EQ(std::memcmp(got.image.Row(y), expected.image.Row(y), kWidth), 0) << "row " << y;
        EXPECT_EQ(std::memcmp(fromMemory.Row(y), expected.image.Row(y), kWidth), 0) << "row " << y;
    }
    tiffclosefiles();
}

} // namespace

// TIFF pages of any coding libtiff writes, with their strips or tiles given as raw bytes or coded
// from zeros, and
// arithmetic-coded JPEG streams to put in them: fixtures for pages whose data decodes to far
// more than it holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

namespace testsupport {

struct RawTiffPage {
    std::uint16_t compression = 1; // a TIFF compression code
    std::uint32_t width = 0, height = 0;
    // 1: min-is-white, 8: min-is-black grey, 24: RGB.
    int bits = 8;
    std::uint32_t rowsPerStrip = 0; // 0: one strip
    std::uint32_t tile = 0;         // tiled: square tiles of this side
    bool planar = false;            // samples in planes of their own
    // The bytes of strip or tile `index`, written as they are; every strip or tile gets some.
    // Unset: every strip (of a page in strips, samples together) is coded by libtiff from zero
    // samples (white at one bit).
    std::function<std::vector<std::uint8_t>(std::uint32_t index)> chunk = {};
    bool webpLossless = false;
    bool minIsWhite = false;       // 8 bits: grey stored with 0 as white
    std::uint16_t orientation = 1; // the orientation tag's value (1: rows top first, left first)
    bool sixteenBits = false;      // 8 and 24 bits: samples of 16 bits each
    std::uint32_t tileWidth = 0;   // tiled: tiles this wide and `tile` high (0: square)
    // Only the first strip or tile is written, and every one then points at its bytes.
    bool shareFirst = false;
};

// Writes `page` as a one-page little-endian TIFF with libtiff; false when libtiff refuses it.
bool WriteRawTiff(const std::filesystem::path& path, const RawTiffPage& page);

// Writes an 8-bit grey LZW page in strips of `rowsPerStrip` rows, sample(x, y) at each pixel, then
// a copy of it at `shared` whose strips all point at the first strip's bytes, each claiming them
// to the end of the file (LZW data stops at its end code). False when libtiff refuses either.
bool WriteStripsSharingOneBlock(const std::filesystem::path& own, const std::filesystem::path& shared,
                                std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip,
                                const std::function<std::uint8_t(std::uint32_t x, std::uint32_t y)>& sample);

// An arithmetic-coded JPEG stream, made with libjpeg, of a `width` x `height` image of
// `components` (1 grey, 3 RGB) all of `value`. With `rows` below `height`, the stream stops after
// what the encoder had written once it was given its first `rows` rows: headers and the start of
// the data, no end.
std::vector<std::uint8_t> ArithmeticJpeg(int width, int height, int value, int rows, int components = 1);

// The JPEG streams libtiff codes for the strips (or, with `tile`, the square tiles) of a `width` x
// `height` page of `samples` (1 grey, 3 RGB, neither converted) of a busy pattern, each holding
// its own tables: what WriteRawTiff writes back as the page, as they are or rewritten. Empty when
// libtiff refuses the page.
std::vector<std::vector<std::uint8_t>> JpegStriles(std::uint32_t width, std::uint32_t height, int samples,
                                                   std::uint32_t rowsPerStrip, std::uint32_t tile = 0);

// Where the frame header (SOF) of a JPEG stream starts, found by walking its marker segments from
// SOI; the stream's size when it has none there.
std::size_t JpegFrameAt(const std::vector<std::uint8_t>& stream);

// A JBIG stream, made with libtiff's codec, of a white `width` x `rows` bilevel image.
std::vector<std::uint8_t> JbigStream(std::uint32_t width, std::uint32_t rows);

// A page of 128 MB or more declared over a few kilobytes of a coding that can describe such
// a page in a few valid bytes, whose data fails to decode at its start (or after a few rows).
struct DamagedHugePage {
    const char* name;
    RawTiffPage page;
    // TIFF-to-PDF copies these strips into the PDF as they are, without decoding them.
    bool copiedUndecoded = false;
};
std::vector<DamagedHugePage> DamagedHugePages();
inline void PrintTo(const DamagedHugePage& page, std::ostream* os) {
    *os << page.name;
}

} // namespace testsupport

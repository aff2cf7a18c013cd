#include "raster/TiffPageData.h"

#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace raster {

namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > kSaturated / b ? kSaturated : a * b;
}

std::uint64_t Plus(std::uint64_t a, std::uint64_t b) {
    return a > kSaturated - b ? kSaturated : a + b;
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
    return a / b + (a % b != 0);
}

// How a coding's data is weighed: the least number of coded bytes that can decode to a strip or
// tile, from what one byte (or one code) of the coding can give at the most. Every bound holds for
// any stream libtiff decodes without an error, so no page that loads is refused.
enum class Bound {
    Bytes,           // raw bytes, at most `perByte` a coded byte
    Rows,            // rows, at least one bit each (two-dimensional CCITT coding)
    RowsByWidth,     // one-dimensional CCITT rows, which cost more the wider they are
    RowsByWidthByte, // the same, each row starting on a byte of its own (Modified Huffman)
    SgiLogRuns,      // SGI log-luminance run-length rows
    SgiLog24,        // SGI log-luminance, three bytes a pixel
    Jpeg,            // the frame header of each strip or tile, then one bit a block
    OldJpeg,         // the whole file, one bit a block of the page
    AnyData,         // no bound from the coding: only some bytes
};

struct Coding {
    Bound bound;
    std::uint64_t perByte = 0;
};

Coding CodingOf(TIFF* tif, std::uint16_t compression) {
    switch (compression) {
    case COMPRESSION_NONE:
        return {Bound::Bytes, 1};
    case COMPRESSION_PACKBITS:
        // A run costs two bytes (count, value) and repeats the value at most 128 times; a literal
        // gives back no more than it holds.
        return {Bound::Bytes, 128 / 2};
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        // A match gives at most 258 bytes for a length code and a distance code of at least one
        // bit each; a literal gives one byte for at least one bit.
        return {Bound::Bytes, 258 * 8 / 2};
    case COMPRESSION_PIXARLOG:
        // Deflate data of 16-bit values, each given back as a sample of at most four bytes (a
        // float): at most twice what the Deflate data inflates to.
        return {Bound::Bytes, 258 * 8 / 2 * 2};
    case COMPRESSION_LZW:
        // A code of n bits (9 to 12) names a table entry below 2^n, each entry one byte longer
        // than an earlier one, so its string is shorter than 2^n bytes: at most 4096 bytes for
        // twelve bits, the most per bit.
        return {Bound::Bytes, (4096 * 8 + 11) / 12};
    case COMPRESSION_ZSTD:
        // Every block of a frame has a three-byte header and gives at most 128 KiB; the smallest
        // block that gives anything, a repeated byte, is four bytes long.
        return {Bound::Bytes, (std::uint64_t{128} << 10) / 4};
    case COMPRESSION_LZMA:
        // The range coder's probabilities stay within 31/2048 of certainty, so each decision
        // costs at least -log2(2017/2048) = 0.022 bits; a byte of output costs at least 14/273
        // decisions (a repeated match of 273 bytes takes 4 decisions and its length 10): at most
        // 7090 bytes a coded byte, rounded up. Stored chunks give back what they hold.
        return {Bound::Bytes, 8192};
    case COMPRESSION_THUNDERSCAN:
        // Four-bit pixels; a byte at the most repeats the last pixel 63 times.
        return {Bound::Bytes, 32};
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
        return {Bound::RowsByWidthByte};
    case COMPRESSION_CCITTFAX3: {
        std::uint32_t options = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_GROUP3OPTIONS, &options);
        return {(options & GROUP3OPT_2DENCODING) ? Bound::Rows : Bound::RowsByWidth};
    }
    case COMPRESSION_CCITTFAX4:
        return {Bound::Rows};
    case COMPRESSION_SGILOG:
        return {Bound::SgiLogRuns};
    case COMPRESSION_SGILOG24:
        return {Bound::SgiLog24};
    case COMPRESSION_JPEG:
        return {Bound::Jpeg};
    case COMPRESSION_OJPEG:
        return {Bound::OldJpeg};
    default:
        // LERC (one value of a whole tile in a few bytes), WebP lossless (a one-colour picture in
        // a few codes), JBIG and other arithmetic coders, and NeXT (whose decoder leaves the rows
        // the data does not reach white) can describe any page in a few valid bytes.
        return {Bound::AnyData};
    }
}

// One-dimensional CCITT: a row is a series of codes whose runs add up to the width, and no code
// gives more pixels a bit than a white make-up code of 1664 in six bits.
std::uint64_t RowBits(std::uint32_t width) {
    return std::max<std::uint64_t>(1, CeilDiv(std::uint64_t{width} * 6, 1664));
}

// One strip or tile as its decoder sees it.
struct Strile {
    std::uint64_t offset = 0, bytes = 0; // its coded data in the file
    std::uint32_t width = 0, rows = 0;   // its pixels: a tile whole, a strip as many rows as are left
    std::uint64_t decoded = 0;           // the raw bytes it decodes to, as libtiff sizes them
    std::uint32_t plane = 0;             // the sample it holds when samples are stored apart
};

// Reads a strip's or tile's bytes through the handle's own procedures, a window at a time, never
// outside [start, end). libtiff seeks before each of its own reads, so the position moved here
// does not matter to it.
class StrileReader {
public:
    StrileReader(TIFF* tif, std::uint64_t start, std::uint64_t end)
        : m_tif(tif), m_start(start), m_end(end) {}

    // Copies `n` (at most a window) bytes at `pos`; false when they are not all inside the strile.
    bool Read(std::uint64_t pos, std::uint8_t* out, std::size_t n) {
        if (pos < m_start || pos > m_end || n > m_end - pos || n > m_window.size())
            return false;
        if (pos < m_windowAt || pos + n > m_windowAt + m_windowSize) {
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(m_window.size(), m_end - pos));
            const thandle_t handle = TIFFClientdata(m_tif);
            if (TIFFGetSeekProc(m_tif)(handle, pos, SEEK_SET) != pos ||
                TIFFGetReadProc(m_tif)(handle, m_window.data(), static_cast<tmsize_t>(want)) !=
                    static_cast<tmsize_t>(want))
                return false;
            m_windowAt = pos;
            m_windowSize = want;
        }
        std::memcpy(out, m_window.data() + (pos - m_windowAt), n);
        return true;
    }

private:
    TIFF* m_tif;
    std::uint64_t m_start, m_end;
    std::array<std::uint8_t, 512> m_window{};
    std::uint64_t m_windowAt = 0;
    std::size_t m_windowSize = 0;
};

constexpr int kMaxJpegComponents = 4;

struct JpegFrame {
    std::uint32_t width = 0, height = 0;
    bool huffman = false;
    int components = 0;
    std::array<std::uint8_t, kMaxJpegComponents> h{}, v{};
};

// A frame header: SOF0-3, 5-7 (Huffman coding) and 9-11, 13-15 (arithmetic coding).
bool IsFrameMarker(std::uint8_t code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// What the page's frame headers may cost to find, in bytes looked at, beyond the file's own bytes:
// a stream's header takes a few dozen. Each byte looked at is one of its strip's or tile's, and
// a segment is skipped by its length, so finding the frame costs at most the strip's own bytes;
// this keeps strips or tiles that take turns pointing at the same long header from costing that
// header each.
constexpr std::uint64_t kJpegHeaderStepsPerStrile = 64;

// Finds the frame header of the JPEG stream a strip or tile holds, reading its markers as libjpeg
// does: SOI first, then marker segments, as many as the bytes hold, up to the frame. Before a
// marker any number of 0xFF fill bytes may stand, and bytes that are no marker, which libjpeg
// skips (0xFF 0x00 among them, a stuffed byte of data). False when the stream does not start
// with SOI, reaches its scan, a second SOI or its end first, when its frame header is malformed
// (libjpeg could not decode any of these), or when `steps`, the bytes the page's parses may
// still look at, run out.
bool ReadJpegFrame(TIFF* tif, std::uint64_t offset, std::uint64_t bytes, JpegFrame& frame,
                   std::uint64_t& steps) {
    StrileReader in(tif, offset, offset + bytes);
    std::uint8_t b[2 + 6 + 3 * kMaxJpegComponents];
    if (!in.Read(offset, b, 2) || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    std::uint64_t pos = offset + 2;
    const auto next = [&](std::uint8_t& c) {
        if (steps == 0 || !in.Read(pos, &c, 1))
            return false;
        --steps;
        ++pos;
        return true;
    };
    for (;;) {
        std::uint8_t code = 0;
        while (code == 0) {
            do {
                if (!next(code))
                    return false;
            } while (code != 0xFF);
            do {
                if (!next(code))
                    return false;
            } while (code == 0xFF);
        }
        if ((code >= 0xD0 && code <= 0xD7) || code == 0x01)
            continue; // restart markers and TEM have no segment
        if (code == 0xD8 || code == 0xD9 || code == 0xDA)
            return false;
        if (steps == 0 || !in.Read(pos, b, 2))
            return false;
        --steps;
        const std::uint32_t length = std::uint32_t{b[0]} << 8 | b[1];
        if (length < 2)
            return false;
        if (IsFrameMarker(code)) {
            // Length, precision, height, width, components, then three bytes a component.
            if (length < 8 || !in.Read(pos, b, 8))
                return false;
            frame.height = std::uint32_t{b[3]} << 8 | b[4];
            frame.width = std::uint32_t{b[5]} << 8 | b[6];
            frame.components = b[7];
            frame.huffman = code <= 0xC7;
            if (frame.components < 1 || frame.components > kMaxJpegComponents ||
                length < 8u + 3u * static_cast<unsigned>(frame.components) ||
                !in.Read(pos + 8, b, 3 * static_cast<std::size_t>(frame.components)))
                return false;
            for (int c = 0; c < frame.components; ++c) {
                frame.h[c] = b[3 * c + 1] >> 4;
                frame.v[c] = b[3 * c + 1] & 0x0F;
                if (frame.h[c] < 1 || frame.h[c] > 4 || frame.v[c] < 1 || frame.v[c] > 4)
                    return false;
            }
            return true;
        }
        pos += length;
    }
}

// A JPEG strip or tile: libtiff only warns when a frame is smaller than its strip or tile and then
// makes up the rest, so the frame must cover it (a last strip may be coded at the full strip
// height). Huffman-coded data then holds at least one bit for each 8 x 8 block of each
// component: a DC difference code, whatever the scans. Arithmetic coding has no such floor.
// `leastBits` is set to the bits the strile's data needs: its blocks, or 0 for arithmetic coding.
// `steps` is the budget of header bytes the page may still look at.
bool JpegStrileFits(TIFF* tif, const Strile& s, std::uint32_t width, std::uint32_t rows, std::uint64_t& steps,
                    std::uint64_t& leastBits) {
    leastBits = 0;
    JpegFrame frame;
    if (!ReadJpegFrame(tif, s.offset, s.bytes, frame, steps))
        return false;
    if (frame.width < width || frame.height < rows)
        return false;
    if (!frame.huffman)
        return true;
    int hMax = 1, vMax = 1;
    for (int c = 0; c < frame.components; ++c) {
        hMax = std::max<int>(hMax, frame.h[c]);
        vMax = std::max<int>(vMax, frame.v[c]);
    }
    std::uint64_t blocks = 0;
    for (int c = 0; c < frame.components; ++c) {
        const std::uint64_t w = CeilDiv(std::uint64_t{width} * frame.h[c], static_cast<std::uint64_t>(hMax));
        const std::uint64_t h = CeilDiv(std::uint64_t{rows} * frame.v[c], static_cast<std::uint64_t>(vMax));
        blocks += CeilDiv(w, 8) * CeilDiv(h, 8);
    }
    leastBits = blocks;
    return Times(s.bytes, 8) >= blocks;
}

// The least number of coded bytes that can decode to the strip or tile under a bound that needs
// no look at the data.
std::uint64_t LeastBytes(const Coding& coding, const Strile& s) {
    // At the end of the data the CCITT decoders read zero bits for one last code (at most 13
    // bits), so a row may end on bits that are not in the file.
    constexpr std::uint64_t kCcittTail = 2;
    switch (coding.bound) {
    case Bound::Bytes:
        return CeilDiv(s.decoded, coding.perByte);
    case Bound::Rows:
        return CeilDiv(s.rows, 8);
    case Bound::RowsByWidth: {
        const std::uint64_t least = CeilDiv(Times(s.rows, RowBits(s.width)), 8);
        return std::max<std::uint64_t>(1, least > kCcittTail ? least - kCcittTail : 0);
    }
    case Bound::RowsByWidthByte: {
        const std::uint64_t least = Times(s.rows, CeilDiv(RowBits(s.width), 8));
        return std::max<std::uint64_t>(1, least > kCcittTail ? least - kCcittTail : 0);
    }
    case Bound::SgiLogRuns:
        // Each row is coded byte plane by byte plane, at least two planes; a run of at most 129
        // pixels costs two bytes.
        return Times(s.rows, 2 * 2 * CeilDiv(s.width, 129));
    case Bound::SgiLog24:
        return Times(Times(s.rows, s.width), 3);
    case Bound::Jpeg:
    case Bound::OldJpeg:
    case Bound::AnyData:
        break;
    }
    // libtiff fails on a strip or tile that holds no bytes.
    return 1;
}

// What a page's striles need of the coded bytes they cover as a whole, in units of which one
// coded byte gives at most `perByte`: decoded bytes for the codings weighed in bytes, bits for
// Huffman-coded JPEG (a bit a block), and for the codings weighed in rows the least coded bytes
// of each strile (one a byte). 0: no bound from the coding.
std::uint64_t UnitsPerByte(const Coding& coding) {
    switch (coding.bound) {
    case Bound::Bytes:
        return coding.perByte;
    case Bound::Jpeg:
        return 8;
    case Bound::Rows:
    case Bound::RowsByWidth:
    case Bound::RowsByWidthByte:
    case Bound::SgiLogRuns:
    case Bound::SgiLog24:
        return 1;
    case Bound::OldJpeg:
    case Bound::AnyData:
        break;
    }
    return 0;
}

// The bytes of the file the striles' data covers, each byte once however many striles point at
// it: the union of their ranges, found by sorting a copy of them (the ranges lie inside the file,
// so the union is at most its size).
std::uint64_t DistinctBytes(TIFF* tif, std::uint32_t striles) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges(striles);
    for (std::uint32_t i = 0; i < striles; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i);
        ranges[i] = {offset, offset + TIFFGetStrileByteCount(tif, i)};
    }
    std::sort(ranges.begin(), ranges.end());
    std::uint64_t distinct = 0, start = 0, end = 0;
    for (const auto& [from, to] : ranges) {
        if (from > end) {
            distinct += end - start;
            start = from;
            end = to;
        } else {
            end = std::max(end, to);
        }
    }
    return distinct + (end - start);
}

// Largest page, in bytes of its samples, whose striles may decode the same bytes more often than
// those bytes could give on their own: a writer that points strips of identical rows at one
// block costs no more than a page this size decoded, whatever the sharing.
constexpr std::uint64_t kSharedPageBytes = std::uint64_t{64} << 20;

} // namespace

TiffPageData CheckTiffPageData(TIFF* tif) {
    const std::uint64_t fileSize = TIFFGetSizeProc(tif)(TIFFClientdata(tif));
    const bool tiled = TIFFIsTiled(tif);
    const std::uint32_t striles = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (std::uint32_t i = 0; i < striles; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i);
        const std::uint64_t size = TIFFGetStrileByteCount(tif, i);
        // By subtraction: an offset near 2^64 must not wrap back into the file.
        if (offset > fileSize || size > fileSize - offset)
            return TiffPageData::OutsideFile;
    }

    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // libtiff would fail on the first strip or tile, after the page was allocated.
    if (!TIFFIsCODECConfigured(compression))
        return TiffPageData::NoDecoder;
    std::uint32_t width = 0, height = 0;
    std::uint16_t planar = PLANARCONFIG_CONTIG, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
    std::uint16_t bitsPerSample = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const Coding coding = CodingOf(tif, compression);
    if (coding.bound == Bound::OldJpeg) {
        // Old-style JPEG may keep its whole stream outside the strips (JPEGInterchangeFormat), and
        // libtiff then reads a page whose one strip holds nothing. Its first component is never
        // subsampled: the file holds at least a bit for each of its blocks.
        const std::uint64_t blocks = Times(CeilDiv(width, 8), CeilDiv(height, 8));
        return Times(fileSize, 8) >= blocks && striles > 0 ? TiffPageData::Fits : TiffPageData::TooLittle;
    }

    // Each strip or tile is weighed against its own rows, whatever other strips or tiles share its
    // bytes: libtiff decodes each from its own bytes. The count is bounded by the file: libtiff
    // reads the offsets and byte counts from arrays in the file (at least two bytes an entry) and
    // pads a short array with at most a million zero entries, which fail at the first.
    const std::uint64_t planes = planar == PLANARCONFIG_SEPARATE ? std::max<std::uint16_t>(samples, 1) : 1;
    std::uint32_t rowsPerStrip = height, tileWidth = 0, tileLength = 0;
    std::uint16_t subH = 1, subV = 1;
    if (tiled) {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
    } else {
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, std::max<std::uint32_t>(height, 1));
    }
    if (photometric == PHOTOMETRIC_YCBCR)
        TIFFGetFieldDefaulted(tif, TIFFTAG_YCBCRSUBSAMPLING, &subH, &subV);
    const std::uint64_t perPlane = std::max<std::uint64_t>(1, striles / planes);
    // Only the codings weighed in raw bytes need libtiff's sizes (0 when they overflow, which
    // libtiff reports as an error): a whole tile once, a strip for its own rows.
    const bool inBytes = coding.bound == Bound::Bytes;
    const std::uint64_t tileBytes = tiled && inBytes ? TIFFTileSize64(tif) : 0;
    Strile last;
    last.offset = kSaturated;
    std::uint64_t jpegSteps = fileSize + Times(striles, kJpegHeaderStepsPerStrile);
    std::uint64_t lastBits = 0;
    // What the page needs as a whole (see UnitsPerByte), and whether each strile's bytes follow
    // the last one's: then no byte is shared and the page needs no more than its striles each do.
    const std::uint64_t unitsPerByte = UnitsPerByte(coding);
    std::uint64_t need = 0, end = 0;
    bool apart = true;
    for (std::uint32_t i = 0; i < striles; ++i) {
        Strile s;
        s.offset = TIFFGetStrileOffset(tif, i);
        s.bytes = TIFFGetStrileByteCount(tif, i);
        s.plane = static_cast<std::uint32_t>(std::min<std::uint64_t>(i / perPlane, planes - 1));
        if (tiled) {
            s.width = tileWidth;
            s.rows = tileLength;
            s.decoded = tileBytes;
        } else {
            const std::uint64_t firstRow = (i % perPlane) * rowsPerStrip;
            s.width = width;
            s.rows = static_cast<std::uint32_t>(
                firstRow < height ? std::min<std::uint64_t>(rowsPerStrip, height - firstRow) : 0);
            s.decoded = inBytes ? TIFFVStripSize64(tif, s.rows) : 0;
        }
        if (s.rows == 0 || s.width == 0 || (inBytes && s.decoded == 0))
            return TiffPageData::TooLittle;
        if (s.bytes < LeastBytes(coding, s))
            return TiffPageData::TooLittle;
        apart = apart && s.offset >= end;
        end = s.offset + s.bytes;
        if (coding.bound != Bound::Jpeg) {
            need = Plus(need, inBytes ? s.decoded : LeastBytes(coding, s));
            continue;
        }
        // The second and later planes of subsampled YCbCr hold the subsampled chroma.
        const bool chroma = planar == PLANARCONFIG_SEPARATE && s.plane > 0;
        const std::uint32_t w =
            chroma ? static_cast<std::uint32_t>(CeilDiv(s.width, subH ? subH : 1)) : s.width;
        const std::uint32_t r =
            chroma ? static_cast<std::uint32_t>(CeilDiv(s.rows, subV ? subV : 1)) : s.rows;
        // Strips or tiles sharing one stream, as they follow each other, are read once.
        if (!(s.offset == last.offset && s.bytes == last.bytes && w == last.width && r == last.rows)) {
            if (!JpegStrileFits(tif, s, w, r, jpegSteps, lastBits))
                return TiffPageData::TooLittle;
            last = {s.offset, s.bytes, w, r};
        }
        need = Plus(need, lastBits);
    }
    if (striles == 0)
        return TiffPageData::TooLittle;

    // The page as a whole: striles that share bytes each decode them, so the bytes they cover
    // together, each counted once, must be able to give what all of them need, or a few bytes
    // shared by thousands of striles would decode to a page far beyond them. A small page is let
    // through whatever it shares (kSharedPageBytes).
    const std::uint64_t pageBytes = Times(CeilDiv(Times(Times(width, bitsPerSample), samples), 8), height);
    if (!apart && unitsPerByte != 0 && pageBytes > kSharedPageBytes &&
        need > Times(DistinctBytes(tif, striles), unitsPerByte))
        return TiffPageData::TooLittle;
    return TiffPageData::Fits;
}

} // namespace raster

#include "raster/TiffPageData.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace raster {

namespace {

constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > kSaturated / b ? kSaturated : a * b;
}

// How far one byte of coded data can expand at the most, in raw bytes or, for CCITT data, in rows.
struct Expansion {
    enum { Bytes, Rows, Unbounded } unit;
    std::uint64_t perByte;
};

Expansion ExpansionOf(std::uint16_t compression) {
    switch (compression) {
    case COMPRESSION_NONE:
        return {Expansion::Bytes, 1};
    case COMPRESSION_PACKBITS:
        // A run costs two bytes (count, value) and repeats the value at most 128 times; a literal
        // gives back no more than it holds.
        return {Expansion::Bytes, 128 / 2};
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
        // A match gives at most 258 bytes for a length code and a distance code of at least one
        // bit each; a literal gives one byte for at least one bit.
        return {Expansion::Bytes, 258 * 8 / 2};
    case COMPRESSION_LZW:
        // A code of n bits (9 to 12) names a table entry below 2^n, each entry one byte longer
        // than an earlier one, so its string is shorter than 2^n bytes: at most 4096 bytes for
        // twelve bits, the most per bit.
        return {Expansion::Bytes, (4096 * 8 + 11) / 12};
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4:
        // A row costs at least one bit: a white row under a white reference row is one
        // vertical-mode code in two-dimensional coding, and takes more in one-dimensional coding.
        return {Expansion::Rows, 8};
    default:
        // JPEG has its own checks in libtiff; other codings have no bound worth the name.
        return {Expansion::Unbounded, 0};
    }
}

} // namespace

TiffPageData CheckTiffPageData(TIFF* tif) {
    const std::uint64_t fileSize = TIFFGetSizeProc(tif)(TIFFClientdata(tif));
    const bool tiled = TIFFIsTiled(tif);
    const std::uint32_t striles = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    std::uint64_t present = 0;
    for (std::uint32_t i = 0; i < striles; ++i) {
        const std::uint64_t offset = TIFFGetStrileOffset(tif, i);
        const std::uint64_t size = TIFFGetStrileByteCount(tif, i);
        // By subtraction: an offset near 2^64 must not wrap back into the file.
        if (offset > fileSize || size > fileSize - offset)
            return TiffPageData::OutsideFile;
        present = std::min(present + size, fileSize);
    }

    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    // libtiff would fail on the first strip or tile, after the page was allocated.
    if (!TIFFIsCODECConfigured(compression))
        return TiffPageData::NoDecoder;
    // Old-style JPEG may keep its whole stream outside the strips (JPEGInterchangeFormat), and
    // libtiff then reads a page whose one strip holds nothing.
    if (present == 0 && compression != COMPRESSION_OJPEG)
        return TiffPageData::TooLittle;
    const Expansion expansion = ExpansionOf(compression);
    if (expansion.unit == Expansion::Unbounded)
        return TiffPageData::Fits;
    std::uint32_t height = 0;
    std::uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    // What the decoders produce: every tile whole (edge tiles are padded), every strip as many
    // rows as the image has, once a plane when the samples are stored apart. libtiff's sizes weigh
    // subsampled YCbCr data as stored; they are 0 when they overflow.
    const bool inRows = expansion.unit == Expansion::Rows;
    std::uint64_t needed = 0;
    if (tiled) {
        std::uint32_t tileLength = 0;
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
        needed = Times(inRows ? tileLength : TIFFTileSize64(tif), striles);
    } else {
        const std::uint64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
        needed = Times(inRows ? height : TIFFVStripSize64(tif, height), planes);
    }
    if (needed == 0 || needed > Times(present, expansion.perByte))
        return TiffPageData::TooLittle;
    return TiffPageData::Fits;
}

} // namespace raster

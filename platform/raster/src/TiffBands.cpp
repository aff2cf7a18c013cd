#include "raster/TiffBands.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace raster {

namespace {

using Buffer = std::unique_ptr<std::uint32_t, decltype(&std::free)>;
using Bytes = std::unique_ptr<unsigned char, decltype(&std::free)>;

// A strip larger than this is not handed to libtiff's RGBA reader whole: the reader clears a
// buffer of the whole strip (of every plane) before it decodes a byte, so a stream that fails at
// once would cost the strip.
constexpr tmsize_t kWholeStripBytes = tmsize_t{1} << 20;
// Rows of a strip read by rows that are turned into pixels at a time (a band's pixels, 4 bytes
// each, stay near a megabyte).
constexpr std::size_t kRowsBytes = std::size_t{1} << 20;

// Codings whose decoder gives a strip back a row at a time, each row decoded once when the rows
// are asked for in order, and for which the RGBA reader sets no decoding mode of its own.
bool DecodesByRows(std::uint16_t compression) {
    switch (compression) {
    case COMPRESSION_NONE:
    case COMPRESSION_LZW:
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_PACKBITS:
    case COMPRESSION_LZMA:
    case COMPRESSION_ZSTD:
        return true;
    default:
        return false;
    }
}

// Storage written only by the decoder or the reader: a large block is mapped as it is written.
template <class T> std::unique_ptr<T, decltype(&std::free)> Lazy(std::size_t count) {
    return {static_cast<T*>(std::calloc(std::max<std::size_t>(count, 1), sizeof(T))), &std::free};
}

} // namespace

TiffBands
ReadTiffRgbaBands(tiff* tif, const std::function<bool()>& damageReported,
                  const std::function<void(std::uint32_t, std::uint32_t, const std::uint32_t*)>& take) {
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tif, message))
        return TiffBands::Unsupported;
    TIFFRGBAImage img{};
    if (!TIFFRGBAImageBegin(&img, tif, 1, message))
        return TiffBands::Unsupported;
    const std::unique_ptr<TIFFRGBAImage, void (*)(TIFFRGBAImage*)> end(&img, TIFFRGBAImageEnd);
    const std::uint32_t width = img.width, height = img.height;

    // The page is read as it is stored and turned here, a band once it is whole: libtiff's reader
    // would turn it too, but reverses every row of what it was asked for even after the first
    // tile failed. libtiff turns the orientations that swap rows and columns as their unswapped
    // counterparts, and so does this.
    img.req_orientation = img.orientation;
    const std::uint16_t o = img.orientation;
    const bool flipRows = o == ORIENTATION_BOTRIGHT || o == ORIENTATION_BOTLEFT ||
                          o == ORIENTATION_RIGHTBOT || o == ORIENTATION_LEFTBOT;
    const bool flipColumns = o == ORIENTATION_TOPRIGHT || o == ORIENTATION_BOTRIGHT ||
                             o == ORIENTATION_RIGHTTOP || o == ORIENTATION_RIGHTBOT;

    // A band is a strip or a row of tiles: its storage is the largest thing held.
    std::uint32_t band = height;
    const bool tiled = TIFFIsTiled(tif);
    if (tiled)
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
    else
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    band = std::clamp<std::uint32_t>(band, 1, height);

    // A large strip of a coding that decodes by rows is read by rows instead (a plane after
    // another when samples are stored apart) and turned into pixels by the reader's own routines.
    std::uint16_t compression = COMPRESSION_NONE, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    const tmsize_t scanline = TIFFScanlineSize(tif);
    // YCbCr samples are stored in blocks of rows, which a row read does not give; and a page the
    // reader takes as one plane must have its samples together in it.
    const bool byRows = !tiled && DecodesByRows(compression) && photometric != PHOTOMETRIC_YCBCR &&
                        (!img.isContig || planar == PLANARCONFIG_CONTIG || img.samplesperpixel == 1) &&
                        img.put.any && scanline > 0 && TIFFStripSize(tif) > kWholeStripBytes;
    // The planes read apart, as the reader takes them: three colours, or one for grey and palette
    // pages, then alpha.
    const int colours = img.photometric == PHOTOMETRIC_MINISWHITE ||
                                img.photometric == PHOTOMETRIC_MINISBLACK ||
                                img.photometric == PHOTOMETRIC_PALETTE
                            ? 1
                            : 3;
    const int planes = img.isContig ? 1 : colours + (img.alpha ? 1 : 0);
    // Rows read by rows are turned into pixels a few at a time. Samples together, a band is those
    // few rows, as long as the bands are read top first. Samples apart, a band is the strip, each
    // plane of which is decoded in one go (else its decoder would start over from the strip's start
    // for every band), and its pixels are made a few rows at a time.
    const bool planesByRows = byRows && !img.isContig;
    const std::uint32_t piece = std::clamp<std::uint32_t>(
        static_cast<std::uint32_t>(std::min<std::size_t>(kRowsBytes / 4 / width, band)), 1, band);
    if (byRows && img.isContig && !flipRows)
        band = piece;

    const Buffer raster =
        Lazy<std::uint32_t>(static_cast<std::size_t>(width) * (planesByRows ? piece : band));
    Bytes samples(nullptr, &std::free);
    if (byRows)
        samples =
            Lazy<unsigned char>(static_cast<std::size_t>(scanline) * (planesByRows ? band : 1) * planes);
    if (!raster || (byRows && !samples))
        return TiffBands::NoMemory;
    unsigned char* plane[4] = {};
    for (int p = 0; planesByRows && p < planes; ++p)
        plane[p] = samples.get() + static_cast<std::size_t>(scanline) * band * p;

    // Fills the raster with the stored rows [first, first + rows), top first (samples apart: fills
    // the planes with them).
    const auto read = [&](std::uint32_t first, std::uint32_t rows) {
        if (!byRows) {
            img.row_offset = static_cast<int>(first);
            img.col_offset = 0;
            return TIFFRGBAImageGet(&img, raster.get(), width, rows) != 0;
        }
        if (img.isContig) {
            for (std::uint32_t y = 0; y < rows; ++y) {
                if (TIFFReadScanline(tif, samples.get(), first + y, 0) < 0 || damageReported())
                    return false;
                img.put.contig(&img, raster.get() + static_cast<std::size_t>(y) * width, 0, y, width, 1, 0, 0,
                               samples.get());
            }
            return true;
        }
        for (int p = 0; p < planes; ++p) {
            for (std::uint32_t y = 0; y < rows; ++y)
                if (TIFFReadScanline(tif, plane[p] + static_cast<std::size_t>(scanline) * y, first + y,
                                     static_cast<std::uint16_t>(p)) < 0)
                    return false;
            if (damageReported())
                return false;
        }
        return true;
    };

    // Hands the raster's rows, the stored rows [first, first + rows), over in the page's order.
    const auto hand = [&](std::uint32_t first, std::uint32_t rows) {
        std::uint32_t* top = raster.get();
        if (flipColumns)
            for (std::uint32_t y = 0; y < rows; ++y)
                std::reverse(top + static_cast<std::size_t>(y) * width,
                             top + static_cast<std::size_t>(y + 1) * width);
        if (!flipRows) {
            take(first, rows, top);
            return;
        }
        for (std::uint32_t y = 0; y < rows; ++y)
            take(height - first - rows + y, 1, top + static_cast<std::size_t>(rows - 1 - y) * width);
    };

    // Bands are read in the order their rows are handed over, top of the page first.
    const std::uint32_t bands = (height - 1) / band + 1;
    for (std::uint32_t i = 0; i < bands; ++i) {
        const std::uint32_t first = (flipRows ? bands - 1 - i : i) * band;
        const std::uint32_t rows = std::min(band, height - first);
        if (!read(first, rows) || damageReported())
            return TiffBands::Damaged;
        if (!planesByRows) {
            hand(first, rows);
            continue;
        }
        // The planes as the reader takes them: three colours, or one given as all three, then alpha.
        const std::uint32_t pieces = (rows - 1) / piece + 1;
        for (std::uint32_t j = 0; j < pieces; ++j) {
            const std::uint32_t at = (flipRows ? pieces - 1 - j : j) * piece;
            const std::uint32_t n = std::min(piece, rows - at);
            const std::size_t skip = static_cast<std::size_t>(scanline) * at;
            unsigned char* red = plane[0] + skip;
            unsigned char* green = colours == 1 ? red : plane[1] + skip;
            unsigned char* blue = colours == 1 ? red : plane[2] + skip;
            unsigned char* alpha = img.alpha ? plane[colours] + skip : nullptr;
            img.put.separate(&img, raster.get(), 0, 0, width, n, 0, 0, red, green, blue, alpha);
            hand(first + at, n);
        }
    }
    return TiffBands::Ok;
}

namespace {

// libjpeg decodes a whole row of MCUs (8 rows times the largest vertical sampling factor, at most
// 4) before it hands out the first of its rows, and with context upsampling part of the next:
// a decoder reading ahead for bits may run out of data up to that far before the last row of a
// strip or tile is handed out, though every row's data is there.
constexpr std::uint32_t kJpegReadAheadRows = 2 * 8 * 4;

// The rows of the strip or tile being decoded that libtiff has not handed out yet. libtiff
// counts its current row up from where it starts the strip or tile: a strip at its first row
// within its plane, a tile at its column index times the tile length (libtiff's own reckoning,
// whatever the tile's place).
std::uint32_t RowsLeftInStrile(tiff* tif) {
    std::uint32_t width = 0, height = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    std::uint64_t first = 0, rows = 0;
    if (TIFFIsTiled(tif)) {
        std::uint32_t tileWidth = 0, tileLength = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
        const std::uint64_t across = tileWidth ? (std::uint64_t{width} + tileWidth - 1) / tileWidth : 0;
        first = across ? TIFFCurrentTile(tif) % across * tileLength : 0;
        rows = tileLength;
    } else {
        std::uint32_t rowsPerStrip = height;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, std::max<std::uint32_t>(height, 1));
        const std::uint64_t perPlane = (std::uint64_t{height} + rowsPerStrip - 1) / rowsPerStrip;
        first = perPlane ? TIFFCurrentStrip(tif) % perPlane * rowsPerStrip : 0;
        rows = first < height ? std::min<std::uint64_t>(rowsPerStrip, height - first) : 0;
    }
    const std::uint64_t row = TIFFCurrentRow(tif);
    return static_cast<std::uint32_t>(row < first ? rows : rows - std::min(rows, row - first));
}

} // namespace

bool IsCutJpegWarning(tiff* tif, const char* module, std::string_view message) {
    if (!module || std::strcmp(module, "JPEGLib") != 0)
        return false;
    // The Huffman decoder met a marker (the end marker among them) before the bits its rows need,
    // and makes up the rest of the data segment from zeros.
    if (message.find("premature end of data segment") != std::string_view::npos)
        return true;
    // The data ran out and libjpeg went on as if the end marker followed. Many writers leave that
    // marker out, and the decoder reads ahead into it as it decodes the last row of MCUs, before
    // the last rows are handed out: only data that runs out with more rows to go than that is
    // cut. (An arithmetic-coded stream that stops early gives no other sign: it decodes on as if
    // zeros followed. libjpeg reports only a stream's first warning, so a stream without its end
    // marker cut within its last row of MCUs cannot be told from a whole one.)
    if (message.find("Premature end of JPEG file") == std::string_view::npos)
        return false;
    return !tif || RowsLeftInStrile(tif) > kJpegReadAheadRows;
}

} // namespace raster

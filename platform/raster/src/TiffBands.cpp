#include "raster/TiffBands.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace raster {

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
    std::uint32_t band = img.height;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
    if (orientation == ORIENTATION_TOPLEFT) {
        if (TIFFIsTiled(tif))
            TIFFGetField(tif, TIFFTAG_TILELENGTH, &band);
        else
            TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
    }
    band = std::clamp<std::uint32_t>(band, 1, img.height);
    img.req_orientation = ORIENTATION_TOPLEFT;
    // From calloc, and written only by the reader.
    const std::unique_ptr<std::uint32_t, decltype(&std::free)> raster(
        static_cast<std::uint32_t*>(
            std::calloc(static_cast<std::size_t>(img.width) * band, sizeof(std::uint32_t))),
        &std::free);
    if (!raster)
        return TiffBands::NoMemory;
    for (std::uint32_t first = 0; first < img.height; first += band) {
        const std::uint32_t rows = std::min(band, img.height - first);
        img.row_offset = static_cast<int>(first);
        img.col_offset = 0;
        if (!TIFFRGBAImageGet(&img, raster.get(), img.width, rows) || damageReported())
            return TiffBands::Damaged;
        take(first, rows, raster.get());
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

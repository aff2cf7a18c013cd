// Reading a TIFF page through libtiff's RGBA reader a band of rows at a time, and telling the
// warnings that mean damage, for the platform layers that read TIFF through libtiff themselves
// (this one and the TIFF-to-PDF writer). The header takes libtiff's handle by its declared name
// and includes no libtiff header.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

struct tiff; // libtiff's TIFF

namespace raster {

enum class TiffBands {
    Ok,
    Unsupported, // a layout the RGBA reader does not take
    NoMemory,    // the band cannot be held
    Damaged,     // a band failed, or damage was reported while it was read
};

// Reads the current directory of `tif` a band of rows at a time and hands the page's rows to
// `take` top first (the first row, a row count, four bytes a pixel, a row `width` pixels long), in
// the orientation libtiff's RGBA reader gives for a top-left raster. A band is a strip or a row of
// tiles as stored, each decoded once and turned once it is whole; a large strip of a coding that
// decodes by rows is read a few rows at a time (samples stored apart: a plane at a time). The
// band's storage is written only by the reader, so a damaged stream costs what it decoded. After
// each band `damageReported` is asked whether the handle's handlers saw damage libtiff went on
// past; the first band that fails or reports it ends the page, and nothing of it is handed over.
TiffBands ReadTiffRgbaBands(
    tiff* tif, const std::function<bool()>& damageReported,
    const std::function<void(std::uint32_t first, std::uint32_t rows, const std::uint32_t* band)>& take);

// True for a warning libjpeg gives, while `tif` decodes a strip or tile, when that strip's or
// tile's data ends before its rows do: libjpeg then hands out the rows it lacks as grey (or,
// arithmetic-coded, as whatever zeros decode to), which is damage. Data that runs out only as the
// decoder reads past the last row's bits (a stream without its end-of-image marker) is not.
bool IsCutJpegWarning(tiff* tif, const char* module, std::string_view message);

} // namespace raster

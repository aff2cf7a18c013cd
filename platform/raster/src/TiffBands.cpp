#include "raster/TiffBands.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace raster {

TiffBands ReadTiffRgbaBands(tiff* tif, const std::function<bool()>& damageReported,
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
        static_cast<std::uint32_t*>(std::calloc(static_cast<std::size_t>(img.width) * band, sizeof(std::uint32_t))),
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

bool IsCutJpegWarning(const char* module, std::string_view message) {
    return module && std::strcmp(module, "JPEGLib") == 0 &&
           (message.find("Premature end of JPEG file") != std::string_view::npos ||
            message.find("premature end of data segment") != std::string_view::npos);
}

} // namespace raster

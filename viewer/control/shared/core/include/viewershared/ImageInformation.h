// The values of the Image Information dialog for the shown page.
#pragma once

#include "raster/Image.h"
#include "raster/ViewerFile.h"

#include <cstdint>
#include <string>

namespace viewer {

struct ImageInformation {
    std::string format; // the format code's name; empty for a code without one
    std::string compression;
    int width = 0, height = 0;
    std::uint32_t uniqueColours = 0;
    int bitsPerPixel = 0;
    std::uint64_t sizeOnDisk = 0, sizeInMemory = 0;
    int xResolution = 0, yResolution = 0; // dots per inch, rounded
    int page = 1, pageCount = 1;
};

// `info` describes the shown page of the file, `shown` is its image (for the unique colours).
ImageInformation DescribeImage(const raster::ViewerFileInfo& info, const raster::Image& shown, int page,
                               int pageCount);

} // namespace viewer

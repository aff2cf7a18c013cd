/*
 * Gathers the facts about an image into one record, mostly copied from the file information, while
 * the colours are counted in the image as shown.
 */
#include "viewershared/ImageInformation.h"

#include "viewershared/FormatNames.h"

#include <cmath>

namespace viewer {

ImageInformation DescribeImage(const raster::ViewerFileInfo& info, const raster::Image& shown, int page,
                               int pageCount) {
    ImageInformation out;
    out.format = std::string(FormatName(info.format));
    out.compression = info.compression;
    out.width = info.width;
    out.height = info.height;
    out.uniqueColours = raster::CountUniqueColours(shown);
    out.bitsPerPixel = info.bits;
    out.sizeOnDisk = info.sizeOnDisk;
    out.sizeInMemory = info.sizeInMemory;
    // lround rounds to the nearest whole number, so 299.7 becomes 300 where a plain cast would
    // give 299.
    out.xResolution = static_cast<int>(std::lround(info.xres));
    out.yResolution = static_cast<int>(std::lround(info.yres));
    out.page = page;
    out.pageCount = pageCount;
    return out;
}

} // namespace viewer

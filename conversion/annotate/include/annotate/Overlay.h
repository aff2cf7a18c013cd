// Overlay images: a TIFF or BMP file combined onto the page with a raster operation.
#pragma once

#include "raster/ImageLibrary.h"

#include <string>

namespace raskel {

enum class RasterOp { Copy, Or, Xor };

// Combines `overlay` (whole) onto `page` with its top left corner at (left, top), clipped to the
// page. Overlay pixels are first brought to the page's depth: to 1 bit by luminance (128 and above
// white), to 8 bits as the nearest entry of the page's palette (the same index when both share a
// palette), to 24 bits as RGB; the operation then acts on the stored values (bits, indexes,
// channels). Returns kOk, or kNotAllocated / kBadBits when either image cannot take part.
int CombineOverlay(raster::Image& page, const raster::Image& overlay, int left, int top, RasterOp op);

enum class OverlayStep { Done, Header, Load, Draw };
struct OverlayResult {
    OverlayStep step = OverlayStep::Done;
    int status = 0; // library status of the failing step
};

// The overlay step: reads `file` as TIFF (first page), else as BMP; method 1 copies, 2 combines
// with OR, any other with exclusive OR after making the overlay negative when the method is 0.
// `scratch` receives the overlay. The page keeps its own size and depth.
OverlayResult DrawOverlayFile(raster::ImageDescriptor& page, raster::ImageDescriptor& scratch,
                              const std::string& file, int left, int top, int method);

} // namespace raskel

// Drawing a page at any zoom without a window: the part of the scaled picture a window shows.
#pragma once

#include "raster/Image.h"

#include <cstdint>

namespace viewer {

// Renders the rectangle (x, y, width, height) of the image scaled to scaledWidth x scaledHeight
// into `rgb` (3 bytes a pixel, R G B, width * 3 bytes a row). Each output pixel averages the
// source pixels it covers, so a reduced 1-bit page shows as grey instead of losing thin strokes;
// an enlarged page repeats pixels. Parts of the rectangle outside the scaled picture are white.
void RenderScaled(const raster::Image& image, int scaledWidth, int scaledHeight, int x, int y, int width,
                  int height, std::uint8_t* rgb);

} // namespace viewer

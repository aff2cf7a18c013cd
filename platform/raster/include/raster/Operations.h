// Pixel operations on the image model. Each acts on an area (inclusive pixels) of the source and
// writes into an area of the destination; the source and destination may be the same image.
// Areas must lie inside their images (kBadArgument otherwise). Returns a Status.
#pragma once

#include "raster/Image.h"
#include "raster/Status.h"

namespace raster {

// Sets the area to a level (1-bit: white from 128 up; 8-bit: index; 24-bit: grey level).
int Fill(Image& image, const Area& area, int level);
// Copies the source area to the top left of the destination area, clipped to the smaller one.
// Same depth; an 8-bit destination takes the source's palette.
int CopyArea(const Image& src, const Area& sa, Image& dst, const Area& da);
// Scales the source area to fill the destination area.
int ResizeArea(const Image& src, const Area& sa, Image& dst, const Area& da);
// Source and destination areas of the same size and depth.
int Flip(const Image& src, const Area& sa, Image& dst, const Area& da);
int Mirror(const Image& src, const Area& sa, Image& dst, const Area& da);
// 1-bit and grey: inverted levels; 24-bit: each channel; a palette image: its palette inverted.
int Negative(const Image& src, const Area& sa, Image& dst, const Area& da);
// Luminance (ITU-R 601 weights) into an 8-bit grey or 24-bit destination; 1-bit is copied.
int ToGrey(const Image& src, const Area& sa, Image& dst, const Area& da);
// Quarter turn, clockwise when `clockwise`; the destination area has the exchanged size.
int Rotate90(bool clockwise, const Image& src, const Area& sa, Image& dst, const Area& da);
int Rotate180(const Image& src, const Area& sa, Image& dst, const Area& da);

// 8-bit or 24-bit to 1-bit. method: 0 threshold at 128, 1 Floyd-Steinberg, 2 Stucki
// error diffusion, 3 ordered (4x4 Bayer).
int To1Bit(int method, const Image& src, const Area& sa, Image& dst, const Area& da);
// 1-bit to 8-bit grey (0 and 255).
int To8Bit(const Image& src, const Area& sa, Image& dst, const Area& da);
// 24-bit to a palette of at most `colours` entries: exact when the area has no more colours,
// otherwise median cut.
int RgbToPalette(int colours, const Image& src, const Area& sa, Image& dst, const Area& da);
// 8-bit to 24-bit through the palette.
int PaletteToRgb(const Image& src, const Area& sa, Image& dst, const Area& da);

// True when the area lies inside the image and is not empty.
bool AreaInside(const Image& image, const Area& area);

} // namespace raster

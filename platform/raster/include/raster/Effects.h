// Image effects for the viewer's imaging commands. Each works on the whole image in place: on
// success the image holds the result, on failure (a bad value, a result past the size cap, no
// memory) it is left exactly as it was. Returns a Status.
//
// Filters that work on levels first make a 1-bit image 8-bit grey and a palette image 24-bit
// RGB; a grey image stays grey. Neighbourhood filters repeat the edge pixels beyond the border.
#pragma once

#include "raster/Image.h"
#include "raster/Status.h"

namespace raster {

// The image as levels: 1-bit to grey, a palette (other than the grey ramp) to RGB, grey and RGB
// copied.
int ToLevels(const Image& src, Image& dst);

// Turns the image by any angle (degrees, clockwise) onto a canvas just large enough to hold it;
// the corners are filled with `back`. 1-bit pages stay 1-bit (nearest pixel, back white or black
// by its lightness); other images are interpolated as levels.
int RotateAny(Image& image, double degrees, Rgb back);
// Slants rows by xDegrees, then columns by yDegrees, onto a larger canvas filled with `back`.
int Shear(Image& image, double xDegrees, double yDegrees, Rgb back);

// Brightness and contrast, each -100..100 (0 leaves the image alone): a straight line through
// the levels whose slope follows the contrast and whose height follows the brightness.
int BrightnessContrast(Image& image, double brightness, double contrast);
// Level = 255 * (level / 255) ^ (1 / gamma); gamma above 0.
int Gamma(Image& image, double gamma);
// In hue, saturation and lightness: lightness and saturation scaled by percent (100 keeps
// them), hue turned by hueDegrees. Grey images only take the lightness change.
int Modulate(Image& image, double lightnessPercent, double saturationPercent, double hueDegrees);
// Levels reduced to `levels` (2..256) evenly spaced steps per channel.
int Posterize(Image& image, int levels);
// Levels above `threshold` (0..255) inverted.
int Solarize(Image& image, int threshold);

// Gaussian blur of the given sigma over a (2 * radius + 1) square.
int Blur(Image& image, int radius, double sigma);
// Sharpening by a Gaussian-weighted negative neighbourhood with a boosted centre.
int Sharpen(Image& image, int radius, double sigma);
// Mean of each pixel's 3 x 3 neighbourhood.
int Smooth(Image& image);
// Edges: each level minus its neighbours over a (2 * radius + 1) square.
int FindEdges(Image& image, int radius);
// Relief along the diagonal, then levels spread by Equalize.
int Emboss(Image& image, int radius, double sigma);
// Levels spread so the lightness histogram is as even as its counts allow; one map serves
// every channel, keeping colours in balance.
int Equalize(Image& image);
// Each cell x cell block (clipped at the right and bottom edges) painted its mean colour.
int Mosaic(Image& image, int cell);

} // namespace raster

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
// Relief along the diagonal, then each channel's levels spread as Equalize spreads grey.
int Emboss(Image& image, int radius, double sigma);
// Levels spread so the lightness histogram is as even as its counts allow; one map serves
// every channel, keeping colours in balance.
int Equalize(Image& image);
// Each cell x cell block (clipped at the right and bottom edges) painted its mean colour.
int Mosaic(Image& image, int cell);

// Kernels of Resample: Triangle is linear interpolation (support 1), Cubic the Catmull-Rom
// spline (support 2), Lanczos the three-lobe windowed sinc (support 3). When shrinking, the
// kernel is widened by the scale so every source pixel contributes.
enum class ResampleFilter { Triangle, Cubic, Lanczos };
// Scales the whole image to width x height through the filter, as levels. kBadArgument for a
// side below 1; kNoMemory for a result past the size cap.
int Resample(Image& image, int width, int height, ResampleFilter filter);

// Fills the whole image with one colour. The depth is kept where it can hold the colour (black
// or white on 1-bit, a grey on grey, a colour of the palette on a palette image); otherwise the
// image becomes grey (for a grey colour) or RGB.
int FillColour(Image& image, Rgb colour);

// Kinds of halftone: Print uses a screen of 60 lines per inch at the image's resolution (72 dpi
// when it has none), at least 4 pixels a cell; View a fixed 8-pixel cell that reads well on a
// screen at full size.
enum class HalftoneKind { Print = 0, View = 1 };
// Turns the image into a 1-bit page of round dots on a screen turned by `degrees`
// (counter-clockwise); the dots cover each area in proportion to its darkness.
int Halftone(Image& image, HalftoneKind kind, double degrees);

// Ways Combine joins two levels per channel (a = the image, b = the other), clamped to 0..255.
enum class CombineMode {
    Add,        // a + b
    Subtract,   // a - b
    Difference, // |a - b|
    Multiply,   // a * b / 255
    Average,    // (a + b) / 2
    Darker,     // min(a, b)
    Lighter,    // max(a, b)
};
// Joins `other` (same width and height, any depth) into the image channel by channel. Both are
// taken as levels; when either is RGB the result is RGB, otherwise grey. kBadArgument when the
// sizes differ.
int Combine(Image& image, const Image& other, CombineMode mode);

// Oil paint: each pixel takes the colour of the most frequent lightness of its
// (2 * radius + 1) square neighbourhood. radius 1..32.
int Oilify(Image& image, int radius);
// Each pixel blended evenly with its (2 * range + 1) square neighbourhood (a box mean).
// range 1..100.
int Blend(Image& image, int range);

// Number of distinct colours the image shows (a palette image counts the colours of the entries
// its pixels use). 0 for an empty image.
std::int64_t UniqueColours(const Image& image);

} // namespace raster

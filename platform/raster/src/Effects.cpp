/*
 * Applies whole-image effects: rotation and shear, tone and colour changes, neighbourhood filters,
 * resampling, halftoning, two-image arithmetic and colour counting. Most effects check their
 * arguments, build a table or kernel, and pass a lambda to OnLevels, which runs it on a converted
 * copy (8-bit, or 24-bit colour) so that neighbouring samples can be averaged directly. The result
 * replaces the caller's image in the last step, so a returned error leaves that image as it was.
 * Bilevel rotation and shear, solid fills, halftoning and combining choose their own output depth
 * instead, and colour counting only reads. Results are built with the source's resolution copied
 * across.
 */
#include "raster/Effects.h"

#include "raster/Operations.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <numbers>
#include <vector>

namespace raster {
namespace {

// Rounds halves up and saturates: 127.5 gives 128, -3 gives 0, 300 gives 255. By the time of the
// cast v is below 255, so v + 0.5 stays under 255.5 and truncation cannot wrap.
std::uint8_t Clamp8(double v) {
    if (!(v > 0)) // also NaN
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<std::uint8_t>(v + 0.5);
}

// Samples per pixel of a levels image. Anything that is not 24-bit counts as one, so on a 1-bit
// image the answer cannot be used to step through bytes.
int Channels(const Image& image) {
    return image.Bits() == 24 ? 3 : 1;
}

// Runs `work` on a levels copy and swaps it in only when it succeeds.
int OnLevels(Image& image, const std::function<int(Image&)>& work) {
    if (image.Empty())
        return kNotAllocated;
    Image levels;
    if (const int s = ToLevels(image, levels); s != kOk)
        return s;
    // The work may edit its argument in place or move a new image into it, as Convolve does.
    // Whatever the argument holds at the end is what the caller receives.
    if (const int s = work(levels); s != kOk)
        return s;
    // The depth may change here: a bilevel image comes back as 8-bit and a colour-palette image as
    // 24-bit, even when the effect altered no sample.
    image = std::move(levels);
    return kOk;
}

// Suits effects where each output sample depends on one input sample alone. The formula is
// evaluated 256 times by the caller, however large the image, and all channels share the one
// table.
int ApplyTable(Image& image, const std::array<std::uint8_t, 256>& table) {
    return OnLevels(image, [&](Image& levels) {
        // Counts pixel samples rather than the stride, so bytes beyond the last pixel of a row are
        // left alone.
        const std::size_t bytes = static_cast<std::size_t>(levels.Width()) * Channels(levels);
        for (int y = 0; y < levels.Height(); ++y) {
            std::uint8_t* row = levels.Row(y);
            for (std::size_t i = 0; i < bytes; ++i)
                row[i] = table[row[i]];
        }
        return kOk;
    });
}

// Convolves with a square kernel (odd side), edges repeated, results rounded and clamped.
int Convolve(Image& levels, const std::vector<double>& kernel, int side) {
    // The side is odd, so integer halving gives equal reach both ways: side 5 gives half = 2 and
    // offsets -2 to 2. The kernel is applied without flipping, which makes no difference to the
    // callers here because their kernels are symmetric. The work per sample grows with side
    // squared.
    const int w = levels.Width(), h = levels.Height(), ch = Channels(levels), half = side / 2;
    Image out;
    // A separate output is required: writing into the source would feed already filtered samples
    // into the windows of later pixels.
    if (!out.Allocate(w, h, levels.Bits()))
        return kNoMemory;
    out.Palette() = levels.Palette();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* dst = out.Row(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                double sum = 0;
                for (int v = -half; v <= half; ++v) {
                    // Clamping the row repeats the edge: with y = 0 and v = -2 the source is row
                    // 0. The column is clamped the same way below.
                    const std::uint8_t* src = levels.Row(std::clamp(y + v, 0, h - 1));
                    const double* k = &kernel[static_cast<std::size_t>(v + half) * side];
                    for (int u = -half; u <= half; ++u)
                        sum += k[u + half] * src[std::clamp(x + u, 0, w - 1) * ch + c];
                }
                dst[x * ch + c] = Clamp8(sum);
            }
    }
    out.resolution = levels.resolution;
    levels = std::move(out);
    return kOk;
}

// One pass of a 1-D kernel along rows (horizontal) or columns, into doubles.
void Pass(const std::vector<double>& src, std::vector<double>& dst, int w, int h, int ch,
          const std::vector<double>& k, bool horizontal) {
    // The source and destination must be different vectors, both already holding w * h * ch
    // values. Results stay unrounded doubles, so running this twice rounds only once, when the
    // caller writes bytes back.
    const int half = static_cast<int>(k.size()) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                double sum = 0;
                for (int i = -half; i <= half; ++i) {
                    const int sx = horizontal ? std::clamp(x + i, 0, w - 1) : x;
                    const int sy = horizontal ? y : std::clamp(y + i, 0, h - 1);
                    sum += k[i + half] * src[(static_cast<std::size_t>(sy) * w + sx) * ch + c];
                }
                dst[(static_cast<std::size_t>(y) * w + x) * ch + c] = sum;
            }
}

// A NaN sigma fails the first comparison and is refused. The radius limit keeps the kernel side at
// 129 or less, which bounds the cost of the square kernels.
bool ValidKernel(int radius, double sigma) {
    return radius >= 1 && radius <= 64 && sigma > 0 && sigma <= 100;
}

// Two-dimensional Gaussian density at an offset from the centre. Callers divide their weights by
// the sum afterwards, so only the ratios between values reach the result.
double Gauss(int u, int v, double sigma) {
    return std::exp(-(double(u) * u + double(v) * v) / (2 * sigma * sigma)) /
           (2 * std::numbers::pi * sigma * sigma);
}

// The weights add up to 1, so greys, black and white keep their level. Pure red gives 0.299 * 255
// = 76.245, stored as 76.
Rgb Lightness(Rgb c) {
    const auto l = Clamp8(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
    return {l, l, l};
}

// Fills a canvas of width x height by sampling the levels image at inverse-mapped points;
// `map` turns a canvas pixel centre into source coordinates.
int MapOnto(Image& image, int width, int height, Rgb back,
            const std::function<void(double, double, double&, double&)>& map) {
    if (image.Empty())
        return kNotAllocated;
    if (!SizeAllowed(width, height, image.Bits()))
        return kNoMemory;
    if (image.Bits() == 1) { // a bilevel page keeps its depth: nearest pixel
        Image out;
        if (!out.Allocate(width, height, 1))
            return kNoMemory;
        // The background has to become one bit: a lightness of 128 or more is white. A red of 200
        // alone has lightness 60 and therefore fills with black.
        const std::uint32_t backBit = Lightness(back).r >= 128 ? 1 : 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double sx, sy;
                map(x, y, sx, sy);
                // Flooring, not truncating, decides the border. For sx = -0.9 the sum is -0.4,
                // which floors to -1 and lies outside; truncation would give 0 and smear the first
                // column outwards.
                const int ix = static_cast<int>(std::floor(sx + 0.5)),
                          iy = static_cast<int>(std::floor(sy + 0.5));
                const bool inside = ix >= 0 && iy >= 0 && ix < image.Width() && iy < image.Height();
                out.Set(x, y, inside ? image.Get(ix, iy) : backBit);
            }
        out.resolution = image.resolution;
        image = std::move(out);
        return kOk;
    }
    return OnLevels(image, [&](Image& levels) {
        const int ch = Channels(levels), w = levels.Width(), h = levels.Height();
        Image out;
        if (!out.Allocate(width, height, levels.Bits()))
            return kNoMemory;
        // A one-channel canvas can only take the background's lightness. On a colour canvas the
        // three values are used as they are.
        const Rgb fill = ch == 1 ? Lightness(back) : back;
        const std::uint8_t backLevels[3] = {fill.r, fill.g, fill.b};
        // Neighbours outside the source read as background, so a point just over the border blends
        // the edge pixel into the background instead of ending in a hard step.
        auto sample = [&](int sx, int sy, int c) -> double {
            if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                return backLevels[c];
            return levels.Row(sy)[sx * ch + c];
        };
        for (int y = 0; y < height; ++y) {
            std::uint8_t* dst = out.Row(y);
            for (int x = 0; x < width; ++x) {
                double sx, sy;
                map(x, y, sx, sy);
                const double fx = std::floor(sx), fy = std::floor(sy);
                const double ax = sx - fx, ay = sy - fy;
                // Done on doubles before the cast below, since a far-off point might not fit an
                // int. Points this far out have none of their four neighbours inside the source.
                // Nearer ones go through the sampler, which checks each neighbour.
                if (fx < -2 || fy < -2 || fx > w + 1 || fy > h + 1) {
                    for (int c = 0; c < ch; ++c)
                        dst[x * ch + c] = backLevels[c];
                    continue;
                }
                const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
                for (int c = 0; c < ch; ++c) {
                    // Bilinear mix: levels 100 and 200 with ax = 0.25 give 100 * 0.75 + 200 * 0.25
                    // = 125. On whole coordinates ax and ay are 0 and the source sample is copied
                    // exactly, which is why callers keep the centre on the pixel grid.
                    const double top = sample(x0, y0, c) * (1 - ax) + sample(x0 + 1, y0, c) * ax;
                    const double bottom = sample(x0, y0 + 1, c) * (1 - ax) + sample(x0 + 1, y0 + 1, c) * ax;
                    dst[x * ch + c] = Clamp8(top * (1 - ay) + bottom * ay);
                }
            }
        }
        out.resolution = levels.resolution;
        levels = std::move(out);
        return kOk;
    });
}

// Side of a result, refused (-1) when it cannot be allocated.
int Side(double v) {
    // The negated test also catches NaN, which would otherwise pass both comparisons and reach the
    // integer cast.
    if (!(v >= 0) || v > kMaxSide)
        return -1;
    // The small allowance absorbs floating-point noise: 100.0000000001 gives 100, not an extra
    // empty column at 101. A side never drops below 1, so v = 0 still yields a usable canvas.
    return std::max(1, static_cast<int>(std::ceil(v - 1e-6)));
}

// Takes channels in 0..1 and returns all three results in 0..1, with hue as a fraction of a full
// turn. For (1, 0.5, 0): light = 0.5, sat = 1 and hue = 0.5 / 6 = 0.083, which is 30 degrees.
void RgbToHsl(double r, double g, double b, double& hue, double& sat, double& light) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    light = (mx + mn) / 2;
    // Grey has no hue, and returning here keeps d out of the divisions below. It also covers
    // white, where 2 - mx - mn would be 0.
    if (d == 0) {
        hue = sat = 0;
        return;
    }
    sat = light <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    // Each branch places the hue within the two sixths around the strongest channel. Adding 6
    // keeps it from going negative: (1, 0, 0.5) gives -0.5 + 6 = 5.5, or 0.917 after the final
    // division.
    if (mx == r)
        hue = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        hue = (b - r) / d + 2;
    else
        hue = (r - g) / d + 4;
    hue /= 6;
}

// One channel's level as the hue goes round: it climbs from p to q over the first sixth, holds q
// until a half, falls back by two thirds and then stays at p. A single wrap each way is enough,
// because callers pass a hue in 0..1 shifted by at most a third.
double HueToChannel(double p, double q, double t) {
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

void HslToRgb(double hue, double sat, double light, double& r, double& g, double& b) {
    if (sat == 0) {
        r = g = b = light;
        return;
    }
    // q is the strongest channel and p the weakest, and they average to light. For hue 0.083, sat
    // 1 and light 0.5, q = 1 and p = 0, which gives back (1, 0.5, 0). With sat or light above 1
    // the channels may leave 0..1, so the caller has to clamp.
    const double q = light < 0.5 ? light * (1 + sat) : light + sat - light * sat;
    const double p = 2 * light - q;
    r = HueToChannel(p, q, hue + 1.0 / 3);
    g = HueToChannel(p, q, hue);
    b = HueToChannel(p, q, hue - 1.0 / 3);
}

} // namespace

// Palette indexes cannot be averaged or scaled, so an 8-bit image that is not grey is expanded to
// 24-bit. Bilevel becomes 8-bit, and the rest is copied. The result is built in a local and moved
// out last, so dst is unchanged on failure.
int ToLevels(const Image& src, Image& dst) {
    if (src.Empty())
        return kNotAllocated;
    Image out;
    if (src.Bits() == 1) {
        if (!out.Allocate(src.Width(), src.Height(), 8))
            return kNoMemory;
        if (const int s = To8Bit(src, src.Whole(), out, out.Whole()); s != kOk)
            return s;
    } else if (src.Bits() == 8 && !src.IsGrey()) {
        if (!out.Allocate(src.Width(), src.Height(), 24))
            return kNoMemory;
        if (const int s = PaletteToRgb(src, src.Whole(), out, out.Whole()); s != kOk)
            return s;
    } else {
        out = src;
    }
    out.resolution = src.resolution;
    dst = std::move(out);
    return kOk;
}

int RotateAny(Image& image, double degrees, Rgb back) {
    if (image.Empty())
        return kNotAllocated;
    // An infinity would turn into NaN in the fmod below and then spread through every coordinate.
    if (!std::isfinite(degrees))
        return kBadArgument;
    const double t = std::fmod(degrees, 360.0) * std::numbers::pi / 180;
    double c = std::cos(t), s = std::sin(t);
    // Exact quarter turns keep every pixel.
    if (std::abs(c) < 1e-12)
        c = 0;
    if (std::abs(s) < 1e-12)
        s = 0;
    const double w = image.Width(), h = image.Height();
    // Bounding box of the turned rectangle. A 200 x 100 image turned by 30 degrees needs 200 *
    // 0.866 + 100 * 0.5 = 223.2, so 224 columns, and 186.6, so 187 rows. At 90 degrees the sides
    // simply swap.
    int width = Side(w * std::abs(c) + h * std::abs(s));
    int height = Side(w * std::abs(s) + h * std::abs(c));
    if (width < 0 || height < 0)
        return kNoMemory;
    // Keep the margins even against the side that mostly lies along each axis, so the centre
    // stays on the pixel grid and a small turn does not also shift the picture by half a pixel.
    const bool upright = std::abs(c) >= std::abs(s);
    // Adds one when the difference is odd, and this also works when the difference is negative. In
    // the 30-degree example 224 - 200 is even and stays, while 187 - 100 = 87 is odd, so the
    // height becomes 188.
    width += (width - (upright ? image.Width() : image.Height())) & 1;
    height += (height - (upright ? image.Height() : image.Width())) & 1;
    // Pixel centres run from 0 to w - 1, so the middle is (w - 1) / 2. Using w / 2 would shift the
    // picture by half a pixel.
    const double cx = (w - 1) / 2, cy = (h - 1) / 2, ox = (width - 1) / 2.0, oy = (height - 1) / 2.0;
    return MapOnto(image, width, height, back, [=](double x, double y, double& sx, double& sy) {
        const double dx = x - ox, dy = y - oy;
        // This is the inverse turn, from canvas back to source, so every canvas pixel gets exactly
        // one value and no holes appear. With rows running downwards, positive degrees turn the
        // picture clockwise: at 90 degrees the pixel right of the centre lands below it.
        sx = c * dx + s * dy + cx;
        sy = -s * dx + c * dy + cy;
    });
}

int Shear(Image& image, double xDegrees, double yDegrees, Rgb back) {
    if (image.Empty())
        return kNotAllocated;
    // The tangent grows without bound towards 90 degrees, and so would the canvas.
    if (!std::isfinite(xDegrees) || !std::isfinite(yDegrees) || std::abs(xDegrees) >= 89 ||
        std::abs(yDegrees) >= 89)
        return kBadArgument;
    const double sx = std::tan(xDegrees * std::numbers::pi / 180),
                 sy = std::tan(yDegrees * std::numbers::pi / 180);
    const double w = image.Width(), h = image.Height();
    // The canvas just holds the slanted corners (rows slant first, then columns, so with both
    // slants the column slant acts on the slanted rows' positions).
    double reachX = 0, reachY = 0;
    // Corners are measured from the centre, so the slanted outline is symmetric and twice the
    // largest reach is the full side. A 100 x 50 image with a row slant of 45 degrees reaches 50 +
    // 25 = 75, giving a width of 150 and an unchanged height of 50.
    for (double x : {-w / 2, w / 2})
        for (double y : {-h / 2, h / 2}) {
            const double slantedX = x - sx * y;
            reachX = std::max(reachX, std::abs(slantedX));
            reachY = std::max(reachY, std::abs(y + sy * slantedX));
        }
    int width = Side(2 * reachX), height = Side(2 * reachY);
    if (width < 0 || height < 0)
        return kNoMemory;
    // Even margins keep the centre on the pixel grid: an odd one would shift the picture by half
    // a pixel and soften every edge across it.
    width += (width - image.Width()) & 1;
    height += (height - image.Height()) & 1;
    const double cx = (w - 1) / 2, cy = (h - 1) / 2, ox = (width - 1) / 2.0, oy = (height - 1) / 2.0;
    return MapOnto(image, width, height, back, [=](double x, double y, double& px, double& py) {
        const double X = x - ox, Y = y - oy;
        // The column slant was computed from the already slanted X, which the canvas pixel gives
        // directly, so it can be removed first. Only then is y1 known, and the row slant needs it.
        // This must stay the exact inverse of the corner formula above, or the picture will not
        // fit its canvas.
        const double y1 = Y - sy * X; // undo the column slant, then the row slant
        px = X + sx * y1 + cx;
        py = y1 + cy;
    });
}

int BrightnessContrast(Image& image, double brightness, double contrast) {
    if (!(brightness >= -100 && brightness <= 100 && contrast >= -100 && contrast <= 100))
        return kBadArgument;
    // Contrast -100 gives slope 0, contrast 0 gives tan(45 degrees) = 1, and contrast 100 gives an
    // enormous slope that acts as a threshold at mid-grey.
    const double slope = std::max(0.0, std::tan(std::numbers::pi * (contrast / 100 + 1) / 4));
    // The second term makes the line pivot around mid-grey when brightness is 0: contrast -100
    // then sends every level to 127.5, stored as 128. With slope 1 it vanishes, so brightness 20
    // just adds 0.2 of the range and level 100 becomes 151.
    const double intercept = brightness / 100 + ((100 - brightness) / 200) * (1 - slope);
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = Clamp8(255 * (slope * (i / 255.0) + intercept));
    return ApplyTable(image, table);
}

int Gamma(Image& image, double gamma) {
    if (!(gamma > 0 && gamma <= 100))
        return kBadArgument;
    std::array<std::uint8_t, 256> table{};
    // The ends stay fixed at 0 and 255, and a gamma above 1 lightens the levels between them. With
    // gamma 2, level 64 becomes 255 * sqrt(0.251) = 127.75, stored as 128.
    for (int i = 0; i < 256; ++i)
        table[i] = Clamp8(255 * std::pow(i / 255.0, 1 / gamma));
    return ApplyTable(image, table);
}

int Modulate(Image& image, double lightnessPercent, double saturationPercent, double hueDegrees) {
    if (!(lightnessPercent >= 0 && lightnessPercent <= 1000 && saturationPercent >= 0 &&
          saturationPercent <= 1000 && std::isfinite(hueDegrees)))
        return kBadArgument;
    // Whole turns are dropped first. What remains may be negative; the per-pixel wrap deals with
    // that.
    const double turn = std::fmod(hueDegrees, 360.0) / 360;
    return OnLevels(image, [&](Image& levels) {
        // This matches what the colour path does to a grey pixel: with sat 0 its three channels
        // are just the scaled lightness.
        if (levels.Bits() == 8) { // grey: hue and saturation are both nil
            for (int y = 0; y < levels.Height(); ++y) {
                std::uint8_t* row = levels.Row(y);
                for (int x = 0; x < levels.Width(); ++x)
                    row[x] = Clamp8(row[x] * lightnessPercent / 100);
            }
            return kOk;
        }
        for (int y = 0; y < levels.Height(); ++y) {
            std::uint8_t* p = levels.Row(y);
            for (int x = 0; x < levels.Width(); ++x, p += 3) {
                double hue, sat, light;
                RgbToHsl(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, hue, sat, light);
                // Adding the turn may leave 0..1 on either side, and subtracting the floor brings
                // it back: 1.15 becomes 0.15 and -0.2 becomes 0.8. HueToChannel depends on this,
                // since it wraps only once.
                hue += turn;
                hue -= std::floor(hue);
                sat *= saturationPercent / 100; // past 1 the channels clamp below
                light *= lightnessPercent / 100;
                double r, g, b;
                HslToRgb(hue, sat, light, r, g, b);
                p[0] = Clamp8(255 * r);
                p[1] = Clamp8(255 * g);
                p[2] = Clamp8(255 * b);
            }
        }
        return kOk;
    });
}

int Posterize(Image& image, int levels) {
    if (levels < 2 || levels > 256)
        return kBadArgument;
    std::array<std::uint8_t, 256> table{};
    // Rounds to the nearest of the evenly spaced steps, then stretches them so the last one is
    // 255. With 4 levels the outputs are 0, 85, 170 and 255; input 100 gives 1.18, rounds to step
    // 1 and becomes 85. At least two levels are required, or the divisor would be 0.
    for (int i = 0; i < 256; ++i)
        table[i] = Clamp8(std::round(i * (levels - 1) / 255.0) * 255 / (levels - 1));
    return ApplyTable(image, table);
}

int Solarize(Image& image, int threshold) {
    if (threshold < 0 || threshold > 255)
        return kBadArgument;
    std::array<std::uint8_t, 256> table{};
    // Only levels above the threshold are inverted: with 128, level 200 becomes 55 while 128
    // itself stays. A threshold of 255 changes nothing.
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<std::uint8_t>(i > threshold ? 255 - i : i);
    return ApplyTable(image, table);
}

int Blur(Image& image, int radius, double sigma) {
    if (!ValidKernel(radius, sigma))
        return kBadArgument;
    return OnLevels(image, [&](Image& levels) {
        // Each weight is the Gaussian integrated over its pixel's width (three samples a pixel),
        // which keeps small sigmas from being undersampled.
        constexpr int kRank = 3;
        std::vector<double> k(static_cast<std::size_t>(2 * radius + 1), 0.0);
        // There are three samples for each kernel pixel, centred on 0. Radius 2 means 15 samples,
        // u from -7 to 7, and (u + 7) / 3 sorts them into bins 0 to 4, with -1, 0 and 1 falling in
        // the middle bin. Sigma is scaled by the same factor to match.
        const int reach = ((2 * radius + 1) * kRank - 1) / 2;
        const double s = sigma * kRank;
        for (int u = -reach; u <= reach; ++u)
            k[static_cast<std::size_t>((u + reach) / kRank)] += std::exp(-double(u) * u / (2 * s * s));
        // Weights must add up to 1, or flat areas would get darker or lighter.
        double sum = 0;
        for (double v : k)
            sum += v;
        for (double& v : k)
            v /= sum;
        const int w = levels.Width(), h = levels.Height(), ch = Channels(levels);
        const std::size_t rowBytes = static_cast<std::size_t>(w) * ch;
        // Doubles hold the picture between the passes. A square Gaussian splits into a row pass
        // and a column pass, so each sample costs 2 * (2 * radius + 1) products instead of the
        // square of that side.
        std::vector<double> a(rowBytes * h), b(a.size());
        for (int y = 0; y < h; ++y)
            std::copy_n(levels.Row(y), rowBytes, a.begin() + static_cast<std::ptrdiff_t>(y * rowBytes));
        // The buffers swap roles, so the finished picture ends up back in a, which is the one
        // written out below.
        Pass(a, b, w, h, ch, k, true);
        Pass(b, a, w, h, ch, k, false);
        for (int y = 0; y < h; ++y)
            for (std::size_t i = 0; i < rowBytes; ++i)
                levels.Row(y)[i] = Clamp8(a[y * rowBytes + i]);
        return kOk;
    });
}

int Sharpen(Image& image, int radius, double sigma) {
    if (!ValidKernel(radius, sigma))
        return kBadArgument;
    const int side = 2 * radius + 1;
    std::vector<double> k(static_cast<std::size_t>(side) * side);
    double negatives = 0;
    // Each assignment also feeds the running total, so negatives covers the whole kernel,
    // including the centre value that is replaced next.
    for (int v = -radius; v <= radius; ++v)
        for (int u = -radius; u <= radius; ++u)
            negatives += k[(v + radius) * side + u + radius] = -Gauss(u, v, sigma);
    // The side is odd, so the middle index is the centre: 9 / 2 = 4 for radius 1. Making it twice
    // the Gaussian's total leaves a positive sum to divide by. With radius 1 and sigma 1 the
    // centre is 1.559 and the sum 0.939, so the final centre weight is about 1.66.
    k[k.size() / 2] = -2 * negatives;
    double sum = 0;
    for (double v : k)
        sum += v;
    for (double& v : k)
        v /= sum;
    return OnLevels(image, [&](Image& levels) { return Convolve(levels, k, side); });
}

// Plain mean of the 3 x 3 block around each pixel, with equal weights that add up to 1.
int Smooth(Image& image) {
    const std::vector<double> k(9, 1.0 / 9);
    return OnLevels(image, [&](Image& levels) { return Convolve(levels, k, 3); });
}

int FindEdges(Image& image, int radius) {
    if (radius < 1 || radius > 64)
        return kBadArgument;
    const int side = 2 * radius + 1;
    std::vector<double> k(static_cast<std::size_t>(side) * side, -1.0);
    // The centre balances the -1 weights, so the sum is 0 and flat areas come out black. The
    // response is not scaled down: with radius 1, a pixel of 110 among eight of 100 gives 8 * 110
    // - 800 = 80. A pixel darker than its surroundings goes negative and clamps to 0.
    k[k.size() / 2] = side * side - 1.0;
    return OnLevels(image, [&](Image& levels) { return Convolve(levels, k, side); });
}

int Emboss(Image& image, int radius, double sigma) {
    if (!ValidKernel(radius, sigma))
        return kBadArgument;
    // Gaussian weights on the rising diagonal only (u = -v): positive at the centre, negative off
    // it, scaled so a flat area keeps its level.
    std::vector<double> k(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int v = -radius; v <= radius; ++v) {
        const int u = -v;
        // Since u = -v, one of the two is negative everywhere except at the centre, so only the
        // centre weight is positive.
        sum += k[static_cast<std::size_t>(v + radius)] = (u < 0 || v < 0 ? -8.0 : 8.0) * Gauss(u, v, sigma);
    }
    // When the centre and the outer weights cancel there is no scale that keeps flat levels, so
    // the settings are refused. With a wide sigma the sum can be negative; dividing by it then
    // flips all the signs, and the weights still add up to 1.
    if (std::abs(sum) < 1e-12)
        return kBadArgument;
    for (double& v : k)
        v /= sum;
    return OnLevels(image, [&](Image& levels) -> int {
        // The relief is kept at 16 bits until each channel's levels are spread: the relief of a
        // smooth picture spans few 8-bit levels, and spreading rounded levels would band it.
        // Each channel is spread on its own, as a grey image would be.
        const int w = levels.Width(), h = levels.Height(), ch = Channels(levels);
        const std::size_t rowBytes = static_cast<std::size_t>(w) * ch;
        std::vector<std::uint16_t> relief;
        // One 16-bit value is needed for each sample of the picture, so running out of memory is
        // reported as a status like the other allocations.
        try {
            relief.resize(rowBytes * static_cast<std::size_t>(h));
        } catch (const std::bad_alloc&) {
            return kNoMemory;
        }
        // One histogram of 65536 bins per channel, laid end to end: channel c starts at c * 65536,
        // and the output map uses the same layout.
        std::vector<std::uint64_t> counts(static_cast<std::size_t>(ch) * 65536, 0);
        for (int y = 0; y < h; ++y) {
            std::uint16_t* to = &relief[rowBytes * static_cast<std::size_t>(y)];
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < ch; ++c) {
                    double acc = 0;
                    for (int v = -radius; v <= radius; ++v) {
                        // The column moves against the row because the weights lie on the rising
                        // diagonal: v = 1 reads one row down and one column to the left.
                        const int sy = std::clamp(y + v, 0, h - 1), sx = std::clamp(x - v, 0, w - 1);
                        acc += k[static_cast<std::size_t>(v + radius)] * levels.Row(sy)[sx * ch + c];
                    }
                    // 257 is 65535 / 255, so level 255 lands exactly on 65535 and level 100 on
                    // 25700. Values outside the range are clamped before the cast.
                    const double q = acc * 257;
                    const auto level =
                        static_cast<std::uint16_t>(q <= 0 ? 0 : (q >= 65535 ? 65535 : q + 0.5));
                    to[x * ch + c] = level;
                    ++counts[static_cast<std::size_t>(c) * 65536 + level];
                }
        }
        std::vector<std::uint8_t> map(counts.size());
        for (int c = 0; c < ch; ++c) {
            std::uint64_t* cumulative = &counts[static_cast<std::size_t>(c) * 65536];
            // After this, bin i holds the number of samples at level i or below, and the last bin
            // holds the total.
            for (std::size_t i = 1; i < 65536; ++i)
                cumulative[i] += cumulative[i - 1];
            // Levels are spread by rank. For four samples at 0, 100, 100 and 500 the running
            // counts are 1, 3 and 4, so they map to 0, 255 * 2 / 3 = 170 and 255. The two counts
            // are equal only when every sample is at level 0, where the division would be 0 / 0,
            // hence the plain scaling in that case.
            const double black = static_cast<double>(cumulative[0]),
                         white = static_cast<double>(cumulative[65535]);
            for (std::size_t i = 0; i < 65536; ++i)
                map[static_cast<std::size_t>(c) * 65536 + i] =
                    white == black
                        ? static_cast<std::uint8_t>((i * 255 + 32767) / 65535)
                        : Clamp8(255 * (static_cast<double>(cumulative[i]) - black) / (white - black));
        }
        // The relief is packed without gaps while image rows are fetched by number, so the write
        // pointer is taken again for each row.
        for (int y = 0; y < h; ++y) {
            const std::uint16_t* from = &relief[rowBytes * static_cast<std::size_t>(y)];
            std::uint8_t* to = levels.Row(y);
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < ch; ++c, ++from)
                    *to++ = map[static_cast<std::size_t>(c) * 65536 + *from];
        }
        return kOk;
    });
}

int Equalize(Image& image) {
    return OnLevels(image, [&](Image& levels) {
        // One map from the lightness histogram serves every channel, so colours keep their
        // balance. Lightness is binned finely (16 bits), so colours of nearly one lightness
        // still spread apart.
        const int ch = Channels(levels);
        std::vector<std::uint64_t> cumulative(65536, 0);
        for (int y = 0; y < levels.Height(); ++y) {
            const std::uint8_t* p = levels.Row(y);
            for (int x = 0; x < levels.Width(); ++x, p += ch) {
                const double light = ch == 1 ? p[0] : 0.212656 * p[0] + 0.715158 * p[1] + 0.072186 * p[2];
                // A grey of level i lands in bin i * 257, the same spacing used when the table is
                // read. The clamp catches rounding at the top end.
                ++cumulative[std::clamp(static_cast<int>(light * 257 + 0.5), 0, 65535)];
            }
        }
        for (std::size_t i = 1; i < cumulative.size(); ++i)
            cumulative[i] += cumulative[i - 1];
        const double black = static_cast<double>(cumulative[0]),
                     white = static_cast<double>(cumulative.back());
        // The division below needs a non-zero range. The levels copy is still handed back, so the
        // depth may change even here.
        if (white == black) // one level only: nothing to spread
            return kOk;
        std::array<std::uint8_t, 256> table{};
        // Each channel value is looked up as if it were a grey of that lightness. For i = 255 the
        // index is 65535, the last bin, so the top of the range maps to 255.
        for (int i = 0; i < 256; ++i)
            table[i] = Clamp8(255 * (static_cast<double>(cumulative[i * 257]) - black) / (white - black));
        const std::size_t bytes = static_cast<std::size_t>(levels.Width()) * ch;
        for (int y = 0; y < levels.Height(); ++y)
            for (std::size_t i = 0; i < bytes; ++i)
                levels.Row(y)[i] = table[levels.Row(y)[i]];
        return kOk;
    });
}

int Mosaic(Image& image, int cell) {
    if (cell < 1 || cell > kMaxSide)
        return kBadArgument;
    return OnLevels(image, [&](Image& levels) {
        const int w = levels.Width(), h = levels.Height(), ch = Channels(levels);
        for (int top = 0; top < h; top += cell)
            for (int left = 0; left < w; left += cell) {
                // Cells on the right and bottom edges are cut to the picture: a width of 10 with
                // cell 4 gives columns of 4, 4 and 2.
                const int right = std::min(w, left + cell), bottom = std::min(h, top + cell);
                std::uint64_t sums[3] = {};
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        for (int c = 0; c < ch; ++c)
                            sums[c] += levels.Row(y)[x * ch + c];
                // Counts the pixels really present, so a cut cell still gets a true mean. Half of
                // n is added below to round to nearest. Writing in place works because a cell is
                // summed completely before it is overwritten and cells do not overlap.
                const std::uint64_t n = static_cast<std::uint64_t>(right - left) * (bottom - top);
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        for (int c = 0; c < ch; ++c)
                            levels.Row(y)[x * ch + c] = static_cast<std::uint8_t>((sums[c] + n / 2) / n);
            }
        return kOk;
    });
}

namespace {

// sin(pi x) / (pi x), with its limit of 1 at x = 0, where the division would be 0 / 0.
double Sinc(double x) {
    if (x == 0)
        return 1;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

// The filters are even functions, so only the distance matters. Each must be 0 from the distance
// that FilterSupport returns; a filter reaching further would be cut off by the window in
// Contributions.
double FilterWeight(ResampleFilter filter, double x) {
    x = std::abs(x);
    switch (filter) {
    case ResampleFilter::Triangle:
        return x < 1 ? 1 - x : 0;
    case ResampleFilter::Cubic: // Catmull-Rom: B = 0, C = 1/2
        // The weight is 1 at distance 0 and 0 at distances 1 and 2, so sampling exactly on a pixel
        // returns that pixel. Halfway between pixels the four weights are -0.0625, 0.5625, 0.5625
        // and -0.0625, which add up to 1.
        if (x < 1)
            return (1.5 * x - 2.5) * x * x + 1;
        if (x < 2)
            return ((-0.5 * x + 2.5) * x - 4) * x + 2;
        return 0;
    case ResampleFilter::Lanczos:
        return x < 3 ? Sinc(x) * Sinc(x / 3) : 0;
    }
    return 0;
}

// Reach of each filter in pixels, on one side of its centre and before any widening.
double FilterSupport(ResampleFilter filter) {
    switch (filter) {
    case ResampleFilter::Triangle:
        return 1;
    case ResampleFilter::Cubic:
        return 2;
    case ResampleFilter::Lanczos:
        return 3;
    }
    return 1;
}

// The source pixels (first, count) and weights each destination pixel of one axis takes.
struct Contribution {
    int first = 0;
    int count = 0;
    // An offset is stored instead of a pointer because the shared list keeps growing while it is
    // built and may move in memory.
    std::size_t weights = 0; // offset into the weight list
};

// Works out one axis only; Resample calls it once for columns and once for rows. The lists depend
// on the sizes and the filter, not on pixel values.
void Contributions(int in, int out, ResampleFilter filter, std::vector<Contribution>& list,
                   std::vector<float>& weights) {
    const double factor = static_cast<double>(out) / in;
    // When shrinking, the filter is stretched so that every source pixel in reach counts and fine
    // detail is averaged rather than skipped. Going from 4 to 2 with the triangle gives widen = 2,
    // a support of 2 and a scale of 0.5. When enlarging, the filter keeps its own width.
    const double widen = std::max(1 / factor, 1.0);
    double support = FilterSupport(filter) * widen, scale = 1 / widen;
    if (support < 0.5) {
        support = 0.5;
        scale = 1;
    }
    list.resize(static_cast<std::size_t>(out));
    weights.clear();
    for (int i = 0; i < out; ++i) {
        // Source pixel n has its centre at n + 0.5. In the 4 to 2 case, destination 0 has centre 1
        // and covers pixels 0 to 2 with weights 0.75, 0.75 and 0.25, which become 0.43, 0.43 and
        // 0.14 once divided by 1.75.
        const double centre = (i + 0.5) / factor;
        const int start = std::max(static_cast<int>(centre - support + 0.5), 0);
        const int stop = std::min(static_cast<int>(centre + support + 0.5), in);
        Contribution& c = list[static_cast<std::size_t>(i)];
        c.weights = weights.size();
        double sum = 0;
        for (int n = start; n < stop; ++n) {
            const double w = FilterWeight(filter, scale * (n - centre + 0.5));
            weights.push_back(static_cast<float>(w));
            sum += w;
        }
        c.first = start;
        c.count = stop - start;
        if (c.count <= 0 || std::abs(sum) < 1e-12) { // nothing in reach: the nearest pixel
            // Drops any weights just pushed for this pixel, so its offset still points at the
            // single weight that replaces them.
            weights.resize(c.weights);
            c.first = std::clamp(static_cast<int>(centre), 0, in - 1);
            c.count = 1;
            weights.push_back(1);
            continue;
        }
        // Dividing by the sum keeps flat areas flat. It also handles the borders: the window is
        // cut at the edge and the remaining weights are scaled up, with no edge pixels repeated.
        for (int n = 0; n < c.count; ++n)
            weights[c.weights + static_cast<std::size_t>(n)] /= static_cast<float>(sum);
    }
}

// Bits of the levels form of an image (what OnLevels hands its work).
int LevelsBits(const Image& image) {
    // Has to agree with the branches of ToLevels, because Resample uses it to check the output
    // size before the conversion has run.
    return image.Bits() == 24 || (image.Bits() == 8 && !image.IsGrey()) ? 24 : 8;
}

// An 8-bit levels image (grey) as RGB.
int GreyToRgb(Image& levels) {
    // The conversion goes into a separate image, so the argument stays intact if either step
    // fails.
    Image rgb;
    if (!rgb.Allocate(levels.Width(), levels.Height(), 24))
        return kNoMemory;
    if (const int s = PaletteToRgb(levels, levels.Whole(), rgb, rgb.Whole()); s != kOk)
        return s;
    rgb.resolution = levels.resolution;
    levels = std::move(rgb);
    return kOk;
}

// Lightness of each pixel of a row, in 0..255 (ITU-R 601 weights), whatever the depth.
void RowLightness(const Image& image, int y, const std::array<std::uint8_t, 256>& paletteLight,
                  std::uint8_t* out) {
    const std::uint8_t* row = image.Row(y);
    const int w = image.Width();
    switch (image.Bits()) {
    case 1:
        // Pixels are packed with the leftmost in the highest bit, and a set bit is white.
        for (int x = 0; x < w; ++x)
            out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
        break;
    case 8:
        for (int x = 0; x < w; ++x)
            out[x] = paletteLight[row[x]];
        break;
    default:
        // Integer form of the weights, which add up to 1000; the 500 rounds to nearest. Red 255
        // gives 76745 / 1000 = 76, the same as Lightness.
        for (int x = 0; x < w; ++x, row += 3)
            out[x] = static_cast<std::uint8_t>((row[0] * 299 + row[1] * 587 + row[2] * 114 + 500) / 1000);
    }
}

} // namespace

int Resample(Image& image, int width, int height, ResampleFilter filter) {
    if (image.Empty())
        return kNotAllocated;
    if (width < 1 || height < 1 ||
        (filter != ResampleFilter::Triangle && filter != ResampleFilter::Cubic &&
         filter != ResampleFilter::Lanczos))
        return kBadArgument;
    // Checked before the contribution lists are built, since their length grows with the requested
    // sides.
    if (!SizeAllowed(width, height, LevelsBits(image)))
        return kNoMemory;
    std::vector<Contribution> across, down;
    std::vector<float> acrossWeights, downWeights;
    Contributions(image.Width(), width, filter, across, acrossWeights);
    Contributions(image.Height(), height, filter, down, downWeights);
    return OnLevels(image, [&](Image& levels) -> int {
        const int ch = Channels(levels);
        const std::size_t rowBytes = static_cast<std::size_t>(levels.Width()) * ch;
        Image out;
        if (!out.Allocate(width, height, levels.Bits()))
            return kNoMemory;
        // Filters with negative lobes overshoot at hard edges; the first pass is clamped to the
        // level range, as an 8-bit intermediate image would be, so ringing does not compound.
        auto clampLevel = [](float v) { return std::clamp(v, 0.0f, 255.0f); };
        // Along one row: `from` holds a row of levels (any arithmetic type), `to` gets width pixels.
        auto across1 = [&](const auto* from, auto store) {
            // The input may be bytes or floats, and the store callback decides where a value goes
            // and how it is clamped. That lets one loop serve both as the first pass, into floats,
            // and as the last pass, into bytes.
            for (int x = 0; x < width; ++x) {
                const Contribution& dx = across[static_cast<std::size_t>(x)];
                const float* wx = &acrossWeights[dx.weights];
                const auto* p = from + static_cast<std::size_t>(dx.first) * ch;
                if (ch == 1) {
                    float sum = 0;
                    for (int n = 0; n < dx.count; ++n)
                        sum += wx[n] * static_cast<float>(p[n]);
                    store(x * 1, sum);
                } else {
                    float r = 0, g = 0, b = 0;
                    for (int n = 0; n < dx.count; ++n, p += 3) {
                        r += wx[n] * static_cast<float>(p[0]);
                        g += wx[n] * static_cast<float>(p[1]);
                        b += wx[n] * static_cast<float>(p[2]);
                    }
                    store(x * 3, r);
                    store(x * 3 + 1, g);
                    store(x * 3 + 2, b);
                }
            }
        };
        const std::int64_t inW = levels.Width(), inH = levels.Height();
        // Both sides contain width * height, so this really compares width * inH with height *
        // inW: rows go first when the width is scaled by the larger factor. From 100 x 100 to 200
        // x 50 it is 30000 against 15000, so rows first. Equal scaling takes the other branch.
        // 64-bit arithmetic keeps the products from overflowing.
        if (std::int64_t{width} * (inH + height) > std::int64_t{height} * (inW + width)) {
            // Along the rows first (the cheaper order here): each source row once, kept for the
            // pass down the columns.
            const std::size_t outRow = static_cast<std::size_t>(width) * ch;
            std::vector<float> rows;
            try {
                rows.resize(outRow * static_cast<std::size_t>(inH));
            } catch (const std::bad_alloc&) {
                return kNoMemory;
            }
            for (int y = 0; y < inH; ++y) {
                float* to = &rows[outRow * static_cast<std::size_t>(y)];
                // Values are limited but not rounded here, so rounding happens only once, when the
                // second pass writes bytes.
                across1(levels.Row(y), [&](int i, float v) { to[i] = clampLevel(v); });
            }
            for (int y = 0; y < height; ++y) {
                const Contribution& dy = down[static_cast<std::size_t>(y)];
                std::uint8_t* dst = out.Row(y);
                for (std::size_t i = 0; i < outRow; ++i) {
                    float sum = 0;
                    for (int n = 0; n < dy.count; ++n)
                        sum += downWeights[dy.weights + static_cast<std::size_t>(n)] *
                               rows[outRow * static_cast<std::size_t>(dy.first + n) + i];
                    dst[i] = Clamp8(sum);
                }
            }
        } else {
            // Down the columns first, one row of sums at a time: no buffer of the whole image.
            std::vector<float> column(rowBytes);
            for (int y = 0; y < height; ++y) {
                const Contribution& dy = down[static_cast<std::size_t>(y)];
                std::fill(column.begin(), column.end(), 0.0f);
                for (int n = 0; n < dy.count; ++n) {
                    const float wy = downWeights[dy.weights + static_cast<std::size_t>(n)];
                    const std::uint8_t* src = levels.Row(dy.first + n);
                    for (std::size_t i = 0; i < rowBytes; ++i)
                        column[i] += wy * src[i];
                }
                // The same limit as in the other branch, applied to the finished sums. Clamping
                // while they are still being added up would lose negative weights that arrive
                // later.
                for (float& v : column)
                    v = clampLevel(v);
                std::uint8_t* dst = out.Row(y);
                across1(column.data(), [&](int i, float v) { dst[i] = Clamp8(v); });
            }
        }
        out.resolution = levels.resolution;
        levels = std::move(out);
        return kOk;
    });
}

int FillColour(Image& image, Rgb colour) {
    if (image.Empty())
        return kNotAllocated;
    const bool grey = colour.r == colour.g && colour.g == colour.b;
    int bits = 24, index = -1;
    // The smallest depth that can hold the colour is chosen. A bilevel image filled with black or
    // white stays 1-bit, with grey 128 it becomes 8-bit, and with red 24-bit.
    if (image.Bits() == 1 && grey && (colour.r == 0 || colour.r == 255)) {
        bits = 1;
    } else if (image.Bits() == 8 && !image.IsGrey()) {
        // The first matching palette entry wins. A palette image whose palette lacks the colour is
        // raised to 24-bit; no entry is added or replaced.
        for (int i = 0; i < image.PaletteSize() && index < 0; ++i)
            if (image.Palette()[static_cast<std::size_t>(i)] == colour)
                index = i;
        bits = index >= 0 ? 8 : 24;
    } else if (image.Bits() != 24 && grey) {
        bits = 8;
        index = colour.r;
    }
    Image out;
    if (!out.Allocate(image.Width(), image.Height(), bits))
        return kNoMemory;
    // Only a palette image that stays 8-bit takes its palette along, since the index found above
    // has meaning only with that palette.
    if (bits == 8 && !image.IsGrey() && image.Bits() == 8) {
        out.Palette() = image.Palette();
        out.SetPaletteSize(image.PaletteSize());
    }
    if (bits == 24) {
        // One row is built pixel by pixel and then copied whole, stride included, to the others.
        std::uint8_t* first = out.Row(0);
        for (int x = 0; x < out.Width(); ++x) {
            first[x * 3] = colour.r;
            first[x * 3 + 1] = colour.g;
            first[x * 3 + 2] = colour.b;
        }
        for (int y = 1; y < out.Height(); ++y)
            std::copy_n(first, out.Stride(), out.Row(y));
    } else {
        // At 1 bit a byte holds eight pixels, so white is 0xFF. At 8 bits the byte is the palette
        // index or the grey level.
        const int value = bits == 1 ? (colour.r ? 0xFF : 0) : index;
        std::fill(out.Pixels().begin(), out.Pixels().end(), static_cast<std::uint8_t>(value));
    }
    out.resolution = image.resolution;
    image = std::move(out);
    return kOk;
}

int Halftone(Image& image, HalftoneKind kind, double degrees) {
    if (image.Empty())
        return kNotAllocated;
    if (!std::isfinite(degrees) || (kind != HalftoneKind::Print && kind != HalftoneKind::View))
        return kBadArgument;
    double cell = 8;
    // For print the cell follows the resolution, about 60 cells per inch but never under 4 pixels:
    // 300 dpi gives 5 and 72 dpi gives 4. For viewing it stays at 8 pixels. Per-centimetre values
    // are converted first, so 118.11 also counts as 300 dpi.
    if (kind == HalftoneKind::Print) {
        double dpi = image.resolution.x;
        if (image.resolution.unit == ResolutionUnit::Centimetre)
            dpi *= 2.54;
        if (!(dpi > 0) || image.resolution.unit == ResolutionUnit::None)
            dpi = 72;
        cell = std::max(4.0, dpi / 60);
    }
    // One cell of the screen as 64 x 64 positions, ordered by a round-dot spot function so the
    // dots grow from the cell corners.
    constexpr int kSteps = 64;
    std::vector<std::pair<double, int>> spots;
    spots.reserve(kSteps * kSteps);
    for (int v = 0; v < kSteps; ++v)
        for (int u = 0; u < kSteps; ++u)
            // The small slope breaks the spot function's mirror symmetries: without it whole
            // groups of a cell's pixels share one threshold and grey levels jump in steps.
            spots.emplace_back(std::cos(2 * std::numbers::pi * (u + 0.5) / kSteps) +
                                   std::cos(2 * std::numbers::pi * (v + 0.5) / kSteps) +
                                   0.12 * (u + 0.5) / kSteps + 0.05 * (v + 0.5) / kSteps,
                               v * kSteps + u);
    // The lowest spot values lie around the cell's middle and get the lowest thresholds, so white
    // opens there first and black remains longest at the corners. Equal values are ordered by
    // position, which keeps the result repeatable.
    std::sort(spots.begin(), spots.end());

    const double t = std::fmod(degrees, 360.0) * std::numbers::pi / 180;
    // The scale is folded into the sine and cosine, so one pixel step moves 64 / cell positions
    // across the screen.
    const double scale = kSteps / cell, c = std::cos(t) * scale, s = std::sin(t) * scale;
    // Screen coordinates stay positive so truncation floors them. Each position is computed
    // afresh rather than stepped, so rounding cannot drift along a row and the screen repeats
    // exactly where its cells fall on whole pixels.
    constexpr double kOffset = double(std::int64_t{1} << 40);
    // The offset is a multiple of 64, so it does not shift the pattern, and masking with 63 wraps
    // into one cell. On an upright screen with cell 8, columns 0, 1 and 2 fall on positions 4, 12
    // and 20, and column 8 is back on 4.
    auto position = [&](int x, int y) {
        const double px = x + 0.5, py = y + 0.5;
        const auto iu = static_cast<std::int64_t>(kOffset + px * c - py * s) & (kSteps - 1),
                   iv = static_cast<std::int64_t>(kOffset + px * s + py * c) & (kSteps - 1);
        return static_cast<std::size_t>(iv * kSteps + iu);
    };
    // Pixels fall on only some of the positions (on an upright screen of whole-pixel cells, on
    // exactly cell x cell of them), so the thresholds are ranked by how often pixels land on each
    // position: a flat level then covers its share of the pixels, not of the positions.
    std::array<std::uint32_t, kSteps * kSteps> hits{};
    constexpr int kProbe = 256;
    for (int y = 0; y < kProbe; ++y)
        for (int x = 0; x < kProbe; ++x)
            ++hits[position(x, y)];
    std::array<std::uint8_t, kSteps * kSteps> threshold{};
    std::uint64_t below = 0;
    for (const auto& spot : spots) {
        const auto i = static_cast<std::size_t>(spot.second);
        // The threshold is the share of probed pixels that turned white earlier, scaled to 255. It
        // is stored before this position's own hits are added, so a probed position gets at most
        // 254: level 255 is white at all of those, and level 0 is black everywhere.
        threshold[i] = static_cast<std::uint8_t>(below * 255 / (kProbe * kProbe));
        below += hits[i];
    }

    Image out;
    if (!out.Allocate(image.Width(), image.Height(), 1))
        return kNoMemory;
    std::array<std::uint8_t, 256> paletteLight{};
    for (int i = 0; i < 256; ++i)
        paletteLight[static_cast<std::size_t>(i)] = Lightness(image.Palette()[static_cast<std::size_t>(i)]).r;
    std::vector<std::uint8_t> light(static_cast<std::size_t>(image.Width()));
    for (int y = 0; y < image.Height(); ++y) {
        RowLightness(image, y, paletteLight, light.data());
        std::uint8_t* dst = out.Row(y);
        // Pixels are set by OR-ing single bits, so the row must start as all zero.
        std::fill_n(dst, out.Stride(), 0);
        for (int x = 0; x < image.Width(); ++x)
            if (light[static_cast<std::size_t>(x)] > threshold[position(x, y)])
                dst[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
    }
    out.resolution = image.resolution;
    image = std::move(out);
    return kOk;
}

int Combine(Image& image, const Image& other, CombineMode mode) {
    if (image.Empty() || other.Empty())
        return kNotAllocated;
    // The range test treats Lighter as the highest mode, so a mode added after it would be refused
    // until this line changes.
    if (image.Width() != other.Width() || image.Height() != other.Height() || static_cast<int>(mode) < 0 ||
        static_cast<int>(mode) > static_cast<int>(CombineMode::Lighter))
        return kBadArgument;
    Image a, b;
    if (const int s = ToLevels(image, a); s != kOk)
        return s;
    if (const int s = ToLevels(other, b); s != kOk)
        return s;
    // The samples are paired byte for byte below, so both images need the same number of channels.
    // Only the grey one is raised to colour.
    if (a.Bits() != b.Bits())
        if (const int s = GreyToRgb(a.Bits() == 8 ? a : b); s != kOk)
            return s;
    // All 65536 results are worked out once, with image's sample as the row and other's as the
    // column. The order matters for Subtract, which takes other away from image.
    std::array<std::uint8_t, 256 * 256> table{};
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            int v = 0;
            switch (mode) {
            case CombineMode::Add:
                v = i + j;
                break;
            case CombineMode::Subtract:
                v = i - j;
                break;
            case CombineMode::Difference:
                v = std::abs(i - j);
                break;
            case CombineMode::Multiply:
                // Treats 255 as one and rounds to nearest, so white leaves the other sample
                // unchanged: 128 * 255 + 127 over 255 is 128.
                v = (i * j + 127) / 255;
                break;
            case CombineMode::Average:
                v = (i + j) / 2;
                break;
            case CombineMode::Darker:
                v = std::min(i, j);
                break;
            case CombineMode::Lighter:
                v = std::max(i, j);
                break;
            }
            // Add and Subtract can leave the byte range: 200 + 100 becomes 255 and 50 - 80 becomes
            // 0.
            table[static_cast<std::size_t>(i * 256 + j)] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    const std::size_t bytes = static_cast<std::size_t>(a.Width()) * Channels(a);
    for (int y = 0; y < a.Height(); ++y) {
        std::uint8_t* p = a.Row(y);
        const std::uint8_t* q = b.Row(y);
        for (std::size_t i = 0; i < bytes; ++i)
            p[i] = table[std::size_t{p[i]} * 256 + q[i]];
    }
    // The result keeps image's resolution, which ToLevels copied into a; other's is ignored.
    image = std::move(a);
    return kOk;
}

int Oilify(Image& image, int radius) {
    if (radius < 1 || radius > 32)
        return kBadArgument;
    return OnLevels(image, [&](Image& levels) {
        const int w = levels.Width(), h = levels.Height(), ch = Channels(levels);
        // Lightness binned to bytes (ITU-R 709 weights), one plane for the whole image.
        std::vector<std::uint8_t> light(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* p = levels.Row(y);
            std::uint8_t* l = &light[static_cast<std::size_t>(y) * w];
            for (int x = 0; x < w; ++x, p += ch)
                l[x] = ch == 1 ? p[0] : Clamp8(0.212656 * p[0] + 0.715158 * p[1] + 0.072186 * p[2]);
        }
        // Column of each neighbour, edges repeated.
        std::vector<int> columns(static_cast<std::size_t>(w + 2 * radius));
        // Entry x + u stands for column x + u - radius, so the inner loops look the clamped column
        // up instead of working it out for every neighbour.
        for (int i = 0; i < w + 2 * radius; ++i)
            columns[static_cast<std::size_t>(i)] = std::clamp(i - radius, 0, w - 1);
        Image out;
        if (!out.Allocate(w, h, levels.Bits()))
            return kNoMemory;
        // The largest window is 65 x 65 = 4225 pixels, which fits in 16 bits.
        std::array<std::uint16_t, 256> counts{};
        for (int y = 0; y < h; ++y) {
            std::uint8_t* dst = out.Row(y);
            for (int x = 0; x < w; ++x) {
                // The lightness whose count first reaches the highest, scanning rows top down;
                // its pixel there gives the colour.
                int best = 0, bestRow = y, bestColumn = x;
                for (int v = -radius; v <= radius; ++v) {
                    const int row = std::clamp(y + v, 0, h - 1);
                    const std::uint8_t* l = &light[static_cast<std::size_t>(row) * w];
                    for (int u = 0; u <= 2 * radius; ++u) {
                        const int column = columns[static_cast<std::size_t>(x + u)];
                        const int n = ++counts[l[column]];
                        // The strict comparison settles ties in favour of the value that got there
                        // first. For lightnesses A, B, B, A the winner is B, and the colour comes
                        // from the second B, where the count reached 2.
                        if (n > best) {
                            best = n;
                            bestRow = row;
                            bestColumn = column;
                        }
                    }
                }
                // Walks the same window again and resets just the bins it touched, so the next
                // pixel starts from zero without clearing all 256.
                for (int v = -radius; v <= radius; ++v) {
                    const std::uint8_t* l = &light[static_cast<std::size_t>(std::clamp(y + v, 0, h - 1)) * w];
                    for (int u = 0; u <= 2 * radius; ++u)
                        counts[l[columns[static_cast<std::size_t>(x + u)]]] = 0;
                }
                const std::uint8_t* from = levels.Row(bestRow) + static_cast<std::size_t>(bestColumn) * ch;
                std::copy_n(from, ch, dst + static_cast<std::size_t>(x) * ch);
            }
        }
        out.Palette() = levels.Palette();
        out.resolution = levels.resolution;
        levels = std::move(out);
        return kOk;
    });
}

namespace {

// Sums of each pixel's (2 * r + 1) run along a row, edges repeated.
void RowSums(const std::uint8_t* row, int w, int ch, int r, std::uint32_t* sums) {
    for (int c = 0; c < ch; ++c) {
        // The full run is summed only for x = 0. Each later pixel costs one addition and one
        // subtraction, however large r is.
        std::uint32_t s = 0;
        for (int u = -r; u <= r; ++u)
            s += row[std::clamp(u, 0, w - 1) * ch + c];
        for (int x = 0; x < w; ++x) {
            sums[x * ch + c] = s;
            // Slides the run one pixel right. For the row 10, 20, 30 with r = 1 the first sum is
            // 10 + 10 + 20 = 40; adding 30 and dropping the repeated 10 gives 60. Adding first
            // keeps the unsigned sum from dipping below zero.
            s += row[std::min(x + r + 1, w - 1) * ch + c];
            s -= row[std::max(x - r, 0) * ch + c];
        }
    }
}

} // namespace

int Blend(Image& image, int range) {
    if (range < 1 || range > 100)
        return kBadArgument;
    return OnLevels(image, [&](Image& levels) {
        const int w = levels.Width(), h = levels.Height(), ch = Channels(levels), r = range;
        const std::size_t n = static_cast<std::size_t>(w) * ch;
        // With the largest range the window has 201 * 201 = 40401 pixels, and at level 255 the
        // total is about 10.3 million, well within 32 bits.
        const std::uint32_t area = static_cast<std::uint32_t>((2 * r + 1) * (2 * r + 1));
        Image out;
        if (!out.Allocate(w, h, levels.Bits()))
            return kNoMemory;
        // Running column sums of the row sums: each row adds the row entering the window and
        // drops the one leaving it.
        std::vector<std::uint32_t> window(n, 0), sums(n);
        // Fills the window for row 0. Rows above the picture repeat row 0, so it is counted r + 1
        // times.
        for (int v = -r; v <= r; ++v) {
            RowSums(levels.Row(std::clamp(v, 0, h - 1)), w, ch, r, sums.data());
            for (std::size_t i = 0; i < n; ++i)
                window[i] += sums[i];
        }
        for (int y = 0; y < h; ++y) {
            std::uint8_t* dst = out.Row(y);
            for (std::size_t i = 0; i < n; ++i)
                dst[i] = static_cast<std::uint8_t>((window[i] + area / 2) / area);
            if (y + 1 == h)
                break;
            // Both updates share one sums buffer, so the entering row has to be added before the
            // second call overwrites it.
            RowSums(levels.Row(std::min(y + r + 1, h - 1)), w, ch, r, sums.data());
            for (std::size_t i = 0; i < n; ++i)
                window[i] += sums[i];
            RowSums(levels.Row(std::max(y - r, 0)), w, ch, r, sums.data());
            for (std::size_t i = 0; i < n; ++i)
                window[i] -= sums[i];
        }
        out.Palette() = levels.Palette();
        out.resolution = levels.resolution;
        levels = std::move(out);
        return kOk;
    });
}

std::int64_t UniqueColours(const Image& image) {
    if (image.Empty())
        return 0;
    const int w = image.Width();
    if (image.Bits() == 1) {
        bool black = false, white = false;
        // Checks after each row whether both values have turned up, since two is the most a
        // bilevel image can have.
        for (int y = 0; y < image.Height() && !(black && white); ++y) {
            const std::uint8_t* row = image.Row(y);
            for (int x = 0; x < w; ++x) {
                const bool bit = (row[x >> 3] >> (7 - (x & 7))) & 1;
                (bit ? white : black) = true;
            }
        }
        return int{black} + int{white};
    }
    // One bit for each possible 24-bit colour, 2 MB in all. The upper bits of the colour pick the
    // word and the lowest six pick the bit within it.
    std::vector<std::uint64_t> seen((std::size_t{1} << 24) / 64, 0);
    auto mark = [&](std::uint32_t c) { seen[c >> 6] |= std::uint64_t{1} << (c & 63); };
    if (image.Bits() == 8) {
        // Only palette entries that some pixel uses are counted, not the whole palette.
        std::array<bool, 256> used{};
        for (int y = 0; y < image.Height(); ++y) {
            const std::uint8_t* row = image.Row(y);
            for (int x = 0; x < w; ++x)
                used[row[x]] = true;
        }
        // Marking by colour rather than by index means two entries with the same colour count
        // once.
        for (int i = 0; i < 256; ++i)
            if (used[static_cast<std::size_t>(i)]) {
                const Rgb c = image.Palette()[static_cast<std::size_t>(i)];
                mark(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
            }
    } else {
        for (int y = 0; y < image.Height(); ++y) {
            const std::uint8_t* p = image.Row(y);
            for (int x = 0; x < w; ++x, p += 3)
                mark(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
        }
    }
    std::int64_t n = 0;
    for (std::uint64_t word : seen)
        n += std::popcount(word);
    return n;
}

} // namespace raster

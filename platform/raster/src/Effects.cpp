#include "raster/Effects.h"

#include "raster/Operations.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace raster {
namespace {

std::uint8_t Clamp8(double v) {
    if (!(v > 0)) // also NaN
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<std::uint8_t>(v + 0.5);
}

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
    if (const int s = work(levels); s != kOk)
        return s;
    image = std::move(levels);
    return kOk;
}

int ApplyTable(Image& image, const std::array<std::uint8_t, 256>& table) {
    return OnLevels(image, [&](Image& levels) {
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
    const int w = levels.Width(), h = levels.Height(), ch = Channels(levels), half = side / 2;
    Image out;
    if (!out.Allocate(w, h, levels.Bits()))
        return kNoMemory;
    out.Palette() = levels.Palette();
    for (int y = 0; y < h; ++y) {
        std::uint8_t* dst = out.Row(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < ch; ++c) {
                double sum = 0;
                for (int v = -half; v <= half; ++v) {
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

bool ValidKernel(int radius, double sigma) {
    return radius >= 1 && radius <= 64 && sigma > 0 && sigma <= 100;
}

double Gauss(int u, int v, double sigma) {
    return std::exp(-(double(u) * u + double(v) * v) / (2 * sigma * sigma)) /
           (2 * std::numbers::pi * sigma * sigma);
}

Rgb Lightness(Rgb c) {
    const auto l = Clamp8(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
    return {l, l, l};
}

// Fills a canvas of width x height by sampling the levels image at inverse-mapped points;
// `map` turns a canvas pixel centre into source coordinates.
int Resample(Image& image, int width, int height, Rgb back,
             const std::function<void(double, double, double&, double&)>& map) {
    if (image.Empty())
        return kNotAllocated;
    if (!SizeAllowed(width, height, image.Bits()))
        return kNoMemory;
    if (image.Bits() == 1) { // a bilevel page keeps its depth: nearest pixel
        Image out;
        if (!out.Allocate(width, height, 1))
            return kNoMemory;
        const std::uint32_t backBit = Lightness(back).r >= 128 ? 1 : 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double sx, sy;
                map(x, y, sx, sy);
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
        const Rgb fill = ch == 1 ? Lightness(back) : back;
        const std::uint8_t backLevels[3] = {fill.r, fill.g, fill.b};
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
                if (fx < -2 || fy < -2 || fx > w + 1 || fy > h + 1) {
                    for (int c = 0; c < ch; ++c)
                        dst[x * ch + c] = backLevels[c];
                    continue;
                }
                const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
                for (int c = 0; c < ch; ++c) {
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
    if (!(v >= 0) || v > kMaxSide)
        return -1;
    return std::max(1, static_cast<int>(std::ceil(v - 1e-6)));
}

void RgbToHsl(double r, double g, double b, double& hue, double& sat, double& light) {
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b}), d = mx - mn;
    light = (mx + mn) / 2;
    if (d == 0) {
        hue = sat = 0;
        return;
    }
    sat = light <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (mx == r)
        hue = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        hue = (b - r) / d + 2;
    else
        hue = (r - g) / d + 4;
    hue /= 6;
}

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
    const double q = light < 0.5 ? light * (1 + sat) : light + sat - light * sat;
    const double p = 2 * light - q;
    r = HueToChannel(p, q, hue + 1.0 / 3);
    g = HueToChannel(p, q, hue);
    b = HueToChannel(p, q, hue - 1.0 / 3);
}

} // namespace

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
    int width = Side(w * std::abs(c) + h * std::abs(s));
    int height = Side(w * std::abs(s) + h * std::abs(c));
    if (width < 0 || height < 0)
        return kNoMemory;
    // Keep the margins even against the side that mostly lies along each axis, so the centre
    // stays on the pixel grid and a small turn does not also shift the picture by half a pixel.
    const bool upright = std::abs(c) >= std::abs(s);
    width += (width - (upright ? image.Width() : image.Height())) & 1;
    height += (height - (upright ? image.Height() : image.Width())) & 1;
    const double cx = (w - 1) / 2, cy = (h - 1) / 2, ox = (width - 1) / 2.0, oy = (height - 1) / 2.0;
    return Resample(image, width, height, back, [=](double x, double y, double& sx, double& sy) {
        const double dx = x - ox, dy = y - oy;
        sx = c * dx + s * dy + cx;
        sy = -s * dx + c * dy + cy;
    });
}

int Shear(Image& image, double xDegrees, double yDegrees, Rgb back) {
    if (image.Empty())
        return kNotAllocated;
    if (!std::isfinite(xDegrees) || !std::isfinite(yDegrees) || std::abs(xDegrees) >= 89 ||
        std::abs(yDegrees) >= 89)
        return kBadArgument;
    const double sx = std::tan(xDegrees * std::numbers::pi / 180),
                 sy = std::tan(yDegrees * std::numbers::pi / 180);
    const double w = image.Width(), h = image.Height();
    const int width = Side(w + std::abs(sx) * h);
    if (width < 0)
        return kNoMemory;
    const int height = Side(h + std::abs(sy) * width);
    if (height < 0)
        return kNoMemory;
    const double cx = (w - 1) / 2, cy = (h - 1) / 2, ox = (width - 1) / 2.0, oy = (height - 1) / 2.0;
    return Resample(image, width, height, back, [=](double x, double y, double& px, double& py) {
        const double X = x - ox, Y = y - oy;
        const double y1 = Y - sy * X; // undo the column slant, then the row slant
        px = X + sx * y1 + cx;
        py = y1 + cy;
    });
}

int BrightnessContrast(Image& image, double brightness, double contrast) {
    if (!(brightness >= -100 && brightness <= 100 && contrast >= -100 && contrast <= 100))
        return kBadArgument;
    const double slope = std::max(0.0, std::tan(std::numbers::pi * (contrast / 100 + 1) / 4));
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
    for (int i = 0; i < 256; ++i)
        table[i] = Clamp8(255 * std::pow(i / 255.0, 1 / gamma));
    return ApplyTable(image, table);
}

int Modulate(Image& image, double lightnessPercent, double saturationPercent, double hueDegrees) {
    if (!(lightnessPercent >= 0 && lightnessPercent <= 1000 && saturationPercent >= 0 &&
          saturationPercent <= 1000 && std::isfinite(hueDegrees)))
        return kBadArgument;
    const double turn = std::fmod(hueDegrees, 360.0) / 360;
    return OnLevels(image, [&](Image& levels) {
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
    for (int i = 0; i < 256; ++i)
        table[i] = Clamp8(std::round(i * (levels - 1) / 255.0) * 255 / (levels - 1));
    return ApplyTable(image, table);
}

int Solarize(Image& image, int threshold) {
    if (threshold < 0 || threshold > 255)
        return kBadArgument;
    std::array<std::uint8_t, 256> table{};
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
        const int reach = ((2 * radius + 1) * kRank - 1) / 2;
        const double s = sigma * kRank;
        for (int u = -reach; u <= reach; ++u)
            k[static_cast<std::size_t>((u + reach) / kRank)] += std::exp(-double(u) * u / (2 * s * s));
        double sum = 0;
        for (double v : k)
            sum += v;
        for (double& v : k)
            v /= sum;
        const int w = levels.Width(), h = levels.Height(), ch = Channels(levels);
        const std::size_t rowBytes = static_cast<std::size_t>(w) * ch;
        std::vector<double> a(rowBytes * h), b(a.size());
        for (int y = 0; y < h; ++y)
            std::copy_n(levels.Row(y), rowBytes, a.begin() + static_cast<std::ptrdiff_t>(y * rowBytes));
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
    for (int v = -radius; v <= radius; ++v)
        for (int u = -radius; u <= radius; ++u)
            negatives += k[(v + radius) * side + u + radius] = -Gauss(u, v, sigma);
    k[k.size() / 2] = -2 * negatives;
    double sum = 0;
    for (double v : k)
        sum += v;
    for (double& v : k)
        v /= sum;
    return OnLevels(image, [&](Image& levels) { return Convolve(levels, k, side); });
}

int Smooth(Image& image) {
    const std::vector<double> k(9, 1.0 / 9);
    return OnLevels(image, [&](Image& levels) { return Convolve(levels, k, 3); });
}

int FindEdges(Image& image, int radius) {
    if (radius < 1 || radius > 64)
        return kBadArgument;
    const int side = 2 * radius + 1;
    std::vector<double> k(static_cast<std::size_t>(side) * side, -1.0);
    k[k.size() / 2] = side * side - 1.0;
    return OnLevels(image, [&](Image& levels) { return Convolve(levels, k, side); });
}

int Emboss(Image& image, int radius, double sigma) {
    if (!ValidKernel(radius, sigma))
        return kBadArgument;
    const int side = 2 * radius + 1;
    std::vector<double> k(static_cast<std::size_t>(side) * side, 0.0);
    double sum = 0;
    // Weights only on the rising diagonal: negative above and left, positive at and past the centre.
    for (int v = -radius; v <= radius; ++v) {
        const int u = -v;
        const double weight = (u < 0 || v < 0 ? -8.0 : 8.0) * Gauss(u, v, sigma);
        k[(v + radius) * side + u + radius] = weight;
        sum += weight;
    }
    if (std::abs(sum) < 1e-12)
        return kBadArgument;
    for (double& v : k)
        v /= sum;
    Image work = image;
    if (const int s = OnLevels(work, [&](Image& levels) { return Convolve(levels, k, side); }); s != kOk)
        return s;
    if (const int s = Equalize(work); s != kOk)
        return s;
    image = std::move(work);
    return kOk;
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
                ++cumulative[std::clamp(static_cast<int>(light * 257 + 0.5), 0, 65535)];
            }
        }
        for (std::size_t i = 1; i < cumulative.size(); ++i)
            cumulative[i] += cumulative[i - 1];
        const double black = static_cast<double>(cumulative[0]), white = static_cast<double>(cumulative.back());
        if (white == black) // one level only: nothing to spread
            return kOk;
        std::array<std::uint8_t, 256> table{};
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
                const int right = std::min(w, left + cell), bottom = std::min(h, top + cell);
                std::uint64_t sums[3] = {};
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        for (int c = 0; c < ch; ++c)
                            sums[c] += levels.Row(y)[x * ch + c];
                const std::uint64_t n = static_cast<std::uint64_t>(right - left) * (bottom - top);
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        for (int c = 0; c < ch; ++c)
                            levels.Row(y)[x * ch + c] = static_cast<std::uint8_t>((sums[c] + n / 2) / n);
            }
        return kOk;
    });
}

} // namespace raster

// Generated colour pages for tests of colour reduction, and the plain PPM files through which they
// are handed to ImageMagick and read back from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// 24-bit pixels, R G B, rows top first, no padding.
struct RgbPage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;

    const std::uint8_t* At(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
    void Set(int x, int y, int r, int g, int b) {
        std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 3;
        p[0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
        p[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
        p[2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
    }
};

// A scanned letter: off-white paper with a little sensor noise (so it holds far more colours than
// a palette does, most of them near white), lines of black text with soft edges, and a red round
// logo in the top right corner.
inline RgbPage DocumentPage(int width = 600, int height = 800) {
    RgbPage p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    std::uint32_t seed = 2024;
    auto noise = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % 9) - 4;
    };
    const int cx = width - 90, cy = 90, radius = 50;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int r = 246 + noise(), g = 244 + noise(), b = 238 + noise();
            const int dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy <= radius * radius)
                r = 205 + noise(), g = 32 + noise(), b = 38 + noise();
            // Text: 12-pixel letters in 20-pixel lines, inside margins, a grey edge column each side.
            const int line = y - 180;
            if (line >= 0 && y < height - 60 && line % 20 < 12 && x >= 50 && x < width - 50) {
                const int word = ((x - 50) / 70 + line / 20) % 5; // gaps between words
                const int inLetter = (x - 50) % 10;
                if (word != 4 && (x - 50) % 70 < 60 && inLetter < 8) {
                    const int level = inLetter == 0 || inLetter == 7 ? 110 : 20;
                    r = level + noise(), g = level + noise(), b = level + noise();
                }
            }
            p.Set(x, y, r, g, b);
        }
    return p;
}

// A smooth two-way gradient: every pixel a different colour mix, nothing dominant.
inline RgbPage GradientPage(int width = 256, int height = 192) {
    RgbPage p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.Set(x, y, x * 255 / (width - 1), y * 255 / (height - 1),
                  255 - (x + y) * 255 / (width + height - 2));
    return p;
}

inline void WritePpm(const std::filesystem::path& path, const RgbPage& page) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << page.width << ' ' << page.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(page.pixels.data()),
              static_cast<std::streamsize>(page.pixels.size()));
}

// Reads a binary PPM (P6, maxval 255) or PBM (P4, 1 black); an empty page when it is neither.
inline RgbPage ReadPnm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 1;
    in >> magic >> width >> height;
    if (magic == "P6")
        in >> maxval;
    in.get();
    RgbPage p;
    if (!in || width <= 0 || height <= 0 || (magic != "P6" && magic != "P4") ||
        maxval != (magic == "P6" ? 255 : 1))
        return p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<std::size_t>(width) * height * 3);
    if (magic == "P6") {
        in.read(reinterpret_cast<char*>(p.pixels.data()), static_cast<std::streamsize>(p.pixels.size()));
    } else {
        const std::size_t stride = (static_cast<std::size_t>(width) + 7) / 8;
        std::vector<std::uint8_t> row(stride);
        for (int y = 0; y < height; ++y) {
            in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(stride));
            for (int x = 0; x < width; ++x) {
                const int v = (row[static_cast<std::size_t>(x) / 8] >> (7 - x % 8)) & 1 ? 0 : 255;
                p.Set(x, y, v, v, v);
            }
        }
    }
    if (!in)
        return {};
    return p;
}

// Peak signal-to-noise ratio in decibels over all three channels; a large value for equal pages
// and -1 when the sizes differ.
inline double Psnr(const RgbPage& a, const RgbPage& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size() || a.pixels.empty())
        return -1;
    double sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        const double d = static_cast<double>(a.pixels[i]) - b.pixels[i];
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.pixels.size());
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

inline int DistinctColours(const RgbPage& page) {
    std::vector<std::uint32_t> colours;
    colours.reserve(page.pixels.size() / 3);
    for (std::size_t i = 0; i + 2 < page.pixels.size(); i += 3)
        colours.push_back(std::uint32_t{page.pixels[i]} << 16 | std::uint32_t{page.pixels[i + 1]} << 8 |
                          page.pixels[i + 2]);
    std::sort(colours.begin(), colours.end());
    return static_cast<int>(std::unique(colours.begin(), colours.end()) - colours.begin());
}

// Share of pixels whose black-or-white value (first channel at or above 128) differs; -1 when the
// sizes differ.
inline double BilevelDifference(const RgbPage& a, const RgbPage& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return -1;
    long differ = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            differ += (a.At(x, y)[0] >= 128) != (b.At(x, y)[0] >= 128);
    return static_cast<double>(differ) / (static_cast<double>(a.width) * a.height);
}

} // namespace testsupport

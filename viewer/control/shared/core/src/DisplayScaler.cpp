#include "viewershared/DisplayScaler.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace viewer {

namespace {

// Source span [first, last) of each output index: at least one source pixel, never past the end.
void Spans(int source, int scaled, int from, int count, std::vector<int>& first, std::vector<int>& last) {
    first.resize(static_cast<std::size_t>(count));
    last.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::int64_t d = from + i;
        int a = static_cast<int>(d * source / scaled);
        int b = static_cast<int>((d + 1) * source / scaled);
        a = std::clamp(a, 0, source - 1);
        b = std::clamp(b, a + 1, source);
        first[static_cast<std::size_t>(i)] = a;
        last[static_cast<std::size_t>(i)] = b;
    }
}

// Set (white) bits of the row in [a, b).
inline int CountWhite(const std::uint8_t* row, int a, int b) {
    int n = 0;
    while (a < b) {
        const int bit = a & 7;
        const int take = std::min(8 - bit, b - a);
        const unsigned mask = (0xFFu >> bit) & (0xFFu << (8 - bit - take));
        n += std::popcount(static_cast<unsigned>(row[a >> 3] & mask));
        a += take;
    }
    return n;
}

} // namespace

void RenderScaled(const raster::Image& image, int scaledWidth, int scaledHeight, int x, int y, int width,
                  int height, std::uint8_t* rgb) {
    if (width <= 0 || height <= 0)
        return;
    std::memset(rgb, 0xFF, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    if (image.Empty() || scaledWidth <= 0 || scaledHeight <= 0)
        return;
    // The part of the rectangle that lies on the picture.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, scaledWidth), y1 = std::min(y + height, scaledHeight);
    if (x1 <= x0 || y1 <= y0)
        return;
    const int cols = x1 - x0;
    std::vector<int> fx, lx, fy, ly;
    Spans(image.Width(), scaledWidth, x0, cols, fx, lx);
    Spans(image.Height(), scaledHeight, y0, y1 - y0, fy, ly);
    const int bits = image.Bits();
    std::vector<std::uint32_t> acc(static_cast<std::size_t>(cols) * (bits == 1 ? 1 : 3));
    const auto& palette = image.Palette();
    for (int oy = y0; oy < y1; ++oy) {
        const std::size_t ry = static_cast<std::size_t>(oy - y0);
        std::fill(acc.begin(), acc.end(), 0);
        const int sy0 = fy[ry], sy1 = ly[ry];
        for (int sy = sy0; sy < sy1; ++sy) {
            const std::uint8_t* row = image.Row(sy);
            for (int c = 0; c < cols; ++c) {
                const int a = fx[static_cast<std::size_t>(c)], b = lx[static_cast<std::size_t>(c)];
                if (bits == 1) {
                    acc[static_cast<std::size_t>(c)] += static_cast<std::uint32_t>(CountWhite(row, a, b));
                } else if (bits == 8) {
                    std::uint32_t* s = &acc[3 * static_cast<std::size_t>(c)];
                    for (int sx = a; sx < b; ++sx) {
                        const raster::Rgb& p = palette[row[sx]];
                        s[0] += p.r, s[1] += p.g, s[2] += p.b;
                    }
                } else {
                    std::uint32_t* s = &acc[3 * static_cast<std::size_t>(c)];
                    for (int sx = a; sx < b; ++sx)
                        s[0] += row[3 * sx], s[1] += row[3 * sx + 1], s[2] += row[3 * sx + 2];
                }
            }
        }
        std::uint8_t* out = rgb + (static_cast<std::size_t>(oy - y) * static_cast<std::size_t>(width) +
                                   static_cast<std::size_t>(x0 - x)) *
                                      3;
        const std::uint32_t rows = static_cast<std::uint32_t>(sy1 - sy0);
        for (int c = 0; c < cols; ++c) {
            const std::uint32_t n = rows * static_cast<std::uint32_t>(lx[static_cast<std::size_t>(c)] -
                                                                      fx[static_cast<std::size_t>(c)]);
            if (bits == 1) {
                const auto v =
                    static_cast<std::uint8_t>((acc[static_cast<std::size_t>(c)] * 255 + n / 2) / n);
                out[0] = out[1] = out[2] = v;
            } else {
                const std::uint32_t* s = &acc[3 * static_cast<std::size_t>(c)];
                out[0] = static_cast<std::uint8_t>((s[0] + n / 2) / n);
                out[1] = static_cast<std::uint8_t>((s[1] + n / 2) / n);
                out[2] = static_cast<std::uint8_t>((s[2] + n / 2) / n);
            }
            out += 3;
        }
    }
}

} // namespace viewer

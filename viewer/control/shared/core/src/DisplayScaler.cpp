#include "viewershared/DisplayScaler.h"

#include "raster/BitRows.h"

#include <algorithm>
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

// Area-averages the 1-bit rows [fy, ly) of each output row. A column covers only a few source
// pixels at fit width and one when zoomed in, so a count per column per source row would cost a call
// and its bit masks for every two or three pixels. Instead each source row is expanded to one byte
// a pixel and added, eight pixels to a word, into a white count per pixel; the output row's counts
// then become running totals, so each column's count is one subtraction whatever its width.
void RenderBilevel(const raster::Image& image, const std::vector<int>& fx, const std::vector<int>& lx,
                   const std::vector<int>& fy, const std::vector<int>& ly, std::uint8_t* out,
                   std::size_t outStride) {
    const std::size_t cols = fx.size();
    // Spans never go backwards, so the columns use source pixels [lo, hi) only. The expansion starts
    // at lo's byte; `skip` is lo's place in it, and the lanes keep that offset too.
    const int lo = fx.front(), hi = lx.back();
    const std::size_t skip = static_cast<std::size_t>(lo & 7);
    const std::size_t pixels = static_cast<std::size_t>(hi - lo);
    const std::size_t words = (skip + pixels + 7) / 8;
    std::vector<std::uint64_t> bytes(words), lanes(words);
    // 64-bit: a huge page drawn a few pixels large puts billions of pixels in one cell.
    std::vector<std::uint64_t> white(pixels + 1);
    // A byte lane holds up to 255 rows' counts before it must be emptied into `white`.
    constexpr int kLaneRows = 255;
    const auto emptyLanes = [&] {
        std::uint8_t lane[8];
        for (std::size_t w = 0, i = 0; w < words; ++w) {
            std::memcpy(lane, &lanes[w], 8);
            for (int k = 0; k < 8; ++k, ++i)
                if (i >= skip && i < skip + pixels)
                    white[i - skip + 1] += lane[k];
        }
        std::fill(lanes.begin(), lanes.end(), 0);
    };
    for (std::size_t ry = 0; ry < fy.size(); ++ry) {
        const int sy0 = fy[ry], sy1 = ly[ry];
        std::fill(lanes.begin(), lanes.end(), 0);
        const bool tall = sy1 - sy0 > kLaneRows;
        if (tall)
            std::fill(white.begin(), white.end(), 0);
        for (int sy = sy0; sy < sy1; ++sy) {
            if (sy > sy0 && (sy - sy0) % kLaneRows == 0)
                emptyLanes();
            raster::ExpandBits(reinterpret_cast<std::uint8_t*>(bytes.data()), image.Row(sy) + (lo >> 3),
                               skip + pixels, 0, 1);
            // No carry crosses a lane: each holds at most kLaneRows.
            for (std::size_t w = 0; w < words; ++w)
                lanes[w] += bytes[w];
        }
        // white[i + 1] = white pixels in [lo, lo + i], white[0] = 0.
        const auto* lane = reinterpret_cast<const std::uint8_t*>(lanes.data()) + skip;
        std::uint64_t sum = 0;
        if (tall) {
            for (std::size_t i = 0; i < pixels; ++i) {
                sum += white[i + 1] + lane[i];
                white[i + 1] = sum;
            }
        } else {
            for (std::size_t i = 0; i < pixels; ++i) {
                sum += lane[i];
                white[i + 1] = sum;
            }
        }
        const std::uint64_t rows = static_cast<std::uint64_t>(sy1 - sy0);
        std::uint8_t* o = out + ry * outStride;
        for (std::size_t c = 0; c < cols; ++c) {
            const int a = fx[c], b = lx[c];
            const std::uint64_t n = rows * static_cast<std::uint64_t>(b - a);
            const std::uint64_t count =
                white[static_cast<std::size_t>(b - lo)] - white[static_cast<std::size_t>(a - lo)];
            const std::uint64_t v = (count * 255 + n / 2) / n;
            o[0] = o[1] = o[2] = static_cast<std::uint8_t>(v);
            o += 3;
        }
    }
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
    const std::size_t outStride = static_cast<std::size_t>(width) * 3;
    std::uint8_t* first =
        rgb + static_cast<std::size_t>(y0 - y) * outStride + static_cast<std::size_t>(x0 - x) * 3;
    if (image.Bits() == 1) {
        RenderBilevel(image, fx, lx, fy, ly, first, outStride);
        return;
    }
    const bool paletted = image.Bits() == 8;
    std::vector<std::uint64_t> acc(static_cast<std::size_t>(cols) * 3); // as `white` above
    const auto& palette = image.Palette();
    for (int oy = y0; oy < y1; ++oy) {
        const std::size_t ry = static_cast<std::size_t>(oy - y0);
        std::fill(acc.begin(), acc.end(), 0);
        const int sy0 = fy[ry], sy1 = ly[ry];
        for (int sy = sy0; sy < sy1; ++sy) {
            const std::uint8_t* row = image.Row(sy);
            for (int c = 0; c < cols; ++c) {
                const int a = fx[static_cast<std::size_t>(c)], b = lx[static_cast<std::size_t>(c)];
                std::uint64_t* s = &acc[3 * static_cast<std::size_t>(c)];
                if (paletted) {
                    for (int sx = a; sx < b; ++sx) {
                        const raster::Rgb& p = palette[row[sx]];
                        s[0] += p.r, s[1] += p.g, s[2] += p.b;
                    }
                } else {
                    for (int sx = a; sx < b; ++sx)
                        s[0] += row[3 * sx], s[1] += row[3 * sx + 1], s[2] += row[3 * sx + 2];
                }
            }
        }
        std::uint8_t* out = first + ry * outStride;
        const std::uint64_t rows = static_cast<std::uint64_t>(sy1 - sy0);
        for (int c = 0; c < cols; ++c) {
            const std::uint64_t n = rows * static_cast<std::uint64_t>(lx[static_cast<std::size_t>(c)] -
                                                                      fx[static_cast<std::size_t>(c)]);
            const std::uint64_t* s = &acc[3 * static_cast<std::size_t>(c)];
            out[0] = static_cast<std::uint8_t>((s[0] + n / 2) / n);
            out[1] = static_cast<std::uint8_t>((s[1] + n / 2) / n);
            out[2] = static_cast<std::uint8_t>((s[2] + n / 2) / n);
            out += 3;
        }
    }
}
} // namespace viewer

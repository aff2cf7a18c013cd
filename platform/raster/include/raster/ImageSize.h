// The size of the largest image the raster layer allocates or decodes, for every layer that weighs
// a page before it decodes one: this layer's readers and the TIFF-to-PDF writer, whose fuzzing
// build compiles it as C++17.
#pragma once

#include <cstdint>

namespace raster {

// Largest image this layer allocates or decodes: at most kMaxImageBytes of pixels in the image's
// own depth (so a 1-bit page may hold 24 times the pixels of an RGB one), each side at most
// kMaxSide. Larger headers in files are refused with kNoMemory, the size status.
inline constexpr std::int64_t kMaxImageBytes = std::int64_t{768} << 20;
inline constexpr int kMaxSide = 1 << 18;

// Bytes of pixels of an image of this size and depth, rows padded to whole bytes.
inline constexpr std::int64_t ImageBytes(std::int64_t width, std::int64_t height, int bits) {
    return (width * bits + 7) / 8 * height;
}
// True when an image of this size and depth (1, 8 or 24) is within the caps above.
inline constexpr bool SizeAllowed(std::int64_t width, std::int64_t height, int bits) {
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
           ImageBytes(width, height, bits) <= kMaxImageBytes;
}

} // namespace raster

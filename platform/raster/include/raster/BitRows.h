// Row work of the 1-bit paths. A 300 dpi page row is a few hundred bytes and a long document
// hundreds of millions of them, so these work a machine word at a time (eight pixels a byte, 64 a
// word) rather than a byte or a pixel at a time. Each gives exactly what the plain loop gives, on
// either byte order. Rows hold pixels from the high bit of their first byte on, as raster::Image
// does; none of these reads or writes a byte outside the pixels it is given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace raster {

// dst[i] = ~src[i] for i < n. dst may be src (inverting in place); otherwise the two must not
// overlap.
void InvertBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) noexcept;

// Writes pixels [from, from + count) of the 1-bit row `src` to `dst` from its first pixel, each
// inverted when `invert`: (count + 7) / 8 bytes, the bits past the last pixel zero. Reads only the
// bytes of src that hold those pixels. dst must not overlap src.
void CopyBits(std::uint8_t* dst, const std::uint8_t* src, std::size_t from, std::size_t count,
              bool invert) noexcept;

// Clears the bits past pixel `width` in the last byte of a row of (width + 7) / 8 bytes: a
// decoder or an inversion may leave them set, and they are not pixels.
inline void ClearRowPadding(std::uint8_t* row, std::size_t width) noexcept {
    if (const unsigned pad = width & 7)
        row[width >> 3] &= static_cast<std::uint8_t>(0xFF00u >> pad);
}

// The number of set bits among pixels [from, to) of a 1-bit row; 0 when to <= from.
std::size_t CountSetBits(const std::uint8_t* row, std::size_t from, std::size_t to) noexcept;

// Writes one byte for each of pixels [0, count) of the 1-bit row `src`: `one` for a set bit,
// `zero` for a clear one. dst holds count bytes and must not overlap src.
void ExpandBits(std::uint8_t* dst, const std::uint8_t* src, std::size_t count, std::uint8_t zero,
                std::uint8_t one) noexcept;

} // namespace raster

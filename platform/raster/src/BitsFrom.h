// Writers that widen an area of a 1-bit page to a byte a pixel (ExpandBits) need its pixels from
// the first bit of a row; an area may start anywhere in a byte.
#pragma once

#include "raster/BitRows.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster {

// Pixels [from, from + count) of the 1-bit row `row`, starting at the first bit of what is
// returned: `row` itself, moved on by whole bytes, when `from` falls on a byte, else a copy of
// them in `scratch`, which is resized to (count + 7) / 8 bytes. The result is good until
// `scratch` changes; only its first `count` bits are those pixels.
inline const std::uint8_t* BitsFrom(const std::uint8_t* row, std::size_t from, std::size_t count,
                                    std::vector<std::uint8_t>& scratch) {
    if ((from & 7) == 0)
        return row + (from >> 3);
    scratch.resize((count + 7) / 8);
    CopyBits(scratch.data(), row, from, count, false);
    return scratch.data();
}

} // namespace raster

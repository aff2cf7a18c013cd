// Damaging TIFF fixtures on purpose: one field of a file's first directory (or every value of it) rewritten
// in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

namespace detail {

inline std::uint32_t Le16(const std::vector<std::uint8_t>& tiff, std::size_t at) {
    return static_cast<std::uint32_t>(tiff[at] | tiff[at + 1] << 8);
}
inline std::uint32_t Le32(const std::vector<std::uint8_t>& tiff, std::size_t at) {
    return Le16(tiff, at) | Le16(tiff, at + 2) << 16;
}

// Offset of entry `tag` in the first directory of `tiff`, a little-endian classic TIFF; 0 when the
// file is not such a TIFF or has no such entry.
inline std::size_t FindEntry(const std::vector<std::uint8_t>& tiff, std::uint16_t tag) {
    if (tiff.size() < 8 || tiff[0] != 'I' || tiff[1] != 'I' || Le16(tiff, 2) != 42)
        return 0;
    const std::size_t ifd = Le32(tiff, 4);
    if (ifd + 2 > tiff.size())
        return 0;
    for (std::uint32_t i = 0; i < Le16(tiff, ifd) && ifd + 14 + 12 * std::size_t{i} <= tiff.size(); ++i) {
        const std::size_t entry = ifd + 2 + 12 * std::size_t{i};
        if (Le16(tiff, entry) == tag)
            return entry;
    }
    return 0;
}

} // namespace detail

// Sets entry `tag` of the first directory of `tiff`, a little-endian classic TIFF, to `value` as
// one LONG held in the entry. False when the file is not such a TIFF, has no such entry, or the
// entry holds more than one value (its values then lie elsewhere in the file).
inline bool SetTiffEntry(std::vector<std::uint8_t>& tiff, std::uint16_t tag, std::uint32_t value) {
    const std::size_t entry = detail::FindEntry(tiff, tag);
    if (entry == 0 || detail::Le32(tiff, entry + 4) != 1)
        return false;
    tiff[entry + 2] = 4, tiff[entry + 3] = 0; // LONG
    for (std::size_t b = 0; b < 4; ++b)
        tiff[entry + 8 + b] = static_cast<std::uint8_t>(value >> (8 * b));
    return true;
}

// Sets every value of entry `tag` of the first directory of `tiff`, a little-endian classic TIFF,
// to `value(i)` for the i-th value, SHORT or LONG, held in the entry or elsewhere in the file (a
// strip array). False when the file is not such a TIFF, has no such entry, its values are of
// another type or lie outside the file, or a value does not fit a SHORT.
template <class Value> bool SetTiffEntries(std::vector<std::uint8_t>& tiff, std::uint16_t tag, Value value) {
    const std::size_t entry = detail::FindEntry(tiff, tag);
    if (entry == 0)
        return false;
    const std::uint32_t type = detail::Le16(tiff, entry + 2), count = detail::Le32(tiff, entry + 4);
    if (type != 3 && type != 4)
        return false;
    const std::size_t size = type == 3 ? 2 : 4;
    const std::size_t at = size * count <= 4 ? entry + 8 : detail::Le32(tiff, entry + 8);
    if (at > tiff.size() || size * count > tiff.size() - at)
        return false;
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::uint32_t v = value(n);
        if (size == 2 && v > 0xFFFF)
            return false;
        for (std::size_t b = 0; b < size; ++b)
            tiff[at + size * n + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    return true;
}

} // namespace testsupport

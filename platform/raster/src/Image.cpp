#include "raster/Image.h"

#include <new>

namespace raster {

namespace {

// Gives a vector's storage back: assigning `{}` would only empty it and keep its capacity.
void Release(std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t>().swap(pixels);
}

} // namespace

bool Image::Allocate(int width, int height, int bits) {
    return Reserve(width, height, bits, true);
}

bool Image::AllocateToOverwrite(int width, int height, int bits) {
    return Reserve(width, height, bits, false);
}

bool Image::Reserve(int width, int height, int bits, bool clear) {
    // The storage already held is reused when large enough: a run of pages of one size then
    // allocates once instead of mapping and faulting in fresh memory for every page.
    m_width = m_height = m_bits = 0;
    m_stride = 0;
    resolution = {};
    if ((bits != 1 && bits != 8 && bits != 24) || !SizeAllowed(width, height, bits)) {
        Release(m_pixels);
        return false;
    }
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 7) / 8;
    try {
        const std::size_t bytes = stride * static_cast<std::size_t>(height);
        if (clear || m_pixels.size() != bytes)
            m_pixels.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        Release(m_pixels);
        return false;
    }
    m_width = width;
    m_height = height;
    m_bits = bits;
    m_stride = stride;
    SetGreyPalette();
    return true;
}

void Image::Free() {
    Release(m_pixels);
    m_width = m_height = m_bits = 0;
    m_stride = 0;
    resolution = {};
}

void Image::SetGreyPalette() {
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        m_palette[i] = {v, v, v};
    }
    m_paletteSize = 256;
}

bool Image::IsGrey() const {
    if (m_bits != 8)
        return false;
    for (int i = 0; i < m_paletteSize; ++i)
        if (m_palette[i].r != i || m_palette[i].g != i || m_palette[i].b != i)
            return false;
    return true;
}

std::uint32_t Image::Get(int x, int y) const {
    const std::uint8_t* row = Row(y);
    switch (m_bits) {
    case 1:
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 8:
        return row[x];
    default: {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    }
}

void Image::Set(int x, int y, std::uint32_t value) {
    std::uint8_t* row = Row(y);
    switch (m_bits) {
    case 1: {
        const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
        if (value & 1u)
            row[x >> 3] |= mask;
        else
            row[x >> 3] &= static_cast<std::uint8_t>(~mask);
        break;
    }
    case 8:
        row[x] = static_cast<std::uint8_t>(value);
        break;
    default: {
        std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        p[0] = static_cast<std::uint8_t>(value >> 16);
        p[1] = static_cast<std::uint8_t>(value >> 8);
        p[2] = static_cast<std::uint8_t>(value);
    }
    }
}

} // namespace raster

/*
 * Owns the pixel memory of an image and the layout that gives it meaning: size, depth, row stride
 * and palette. Allocation goes through one path that clears the layout, asks the storage for a
 * zeroed or unzeroed block, and sets the layout again only once the block is there, so a failure
 * leaves an image without size. Pixel access then finds bytes by stride and depth and makes no
 * range checks of its own.
 */
#include "raster/Image.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace raster {

PixelStorage::PixelStorage(const PixelStorage& other) {
    if (!other.m_data)
        return;
    m_data = static_cast<std::uint8_t*>(std::malloc(other.m_size));
    if (!m_data)
        throw std::bad_alloc();
    std::memcpy(m_data, other.m_data, other.m_size);
    // The capacity is the size copied, not the capacity of the source, so spare room is not
    // carried over.
    m_size = m_capacity = other.m_size;
}

PixelStorage::PixelStorage(PixelStorage&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

PixelStorage& PixelStorage::operator=(const PixelStorage& other) {
    if (this != &other) {
        // The copy is made before the old block is given up, so a bad_alloc leaves this object as
        // it was.
        PixelStorage copy(other);
        *this = std::move(copy);
    }
    return *this;
}

PixelStorage& PixelStorage::operator=(PixelStorage&& other) noexcept {
    // Without this test a self-move would free the block and then keep the pointer to it.
    if (this != &other) {
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
    }
    return *this;
}

PixelStorage::~PixelStorage() {
    std::free(m_data);
}

// Makes the storage hold the given number of bytes. With clear false a reused block still shows
// its old bytes, so the caller must overwrite them all. On failure the old block is gone too.
bool PixelStorage::Hold(std::size_t bytes, bool clear) {
    if (m_data && m_capacity >= bytes) {
        if (clear)
            std::memset(m_data, 0, bytes);
        m_size = bytes;
        return true;
    }
    // Not realloc: it would copy the old pixels, and a block grown in place is not zero. calloc
    // maps a large block fresh, so nothing here touches its pages (nor the sanitizer's copy).
    Release();
    m_data = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
    if (!m_data)
        return false;
    m_size = m_capacity = bytes;
    return true;
}

void PixelStorage::Release() {
    std::free(m_data);
    m_data = nullptr;
    m_size = m_capacity = 0;
}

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
        m_pixels.Release();
        return false;
    }
    // Rows are packed to whole bytes with no further padding: 10 pixels take (10 + 7) / 8 = 2
    // bytes at 1 bit and (240 + 7) / 8 = 30 at 24 bits.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 7) / 8;
    if (!m_pixels.Hold(stride * static_cast<std::size_t>(height), clear))
        return false;
    m_width = width;
    m_height = height;
    m_bits = bits;
    m_stride = stride;
    SetGreyPalette();
    return true;
}

void Image::Free() {
    m_pixels.Release();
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

// Only the entries in use are compared, so a shorter palette passes if each entry i is the grey i.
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
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1u;
    case 8:
        return row[x];
    default: {
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
    }
}

// Takes values in the form Get returns them; at 24 bits the first byte of the pixel comes from
// bits 16 to 23.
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

// The raster layer's image model.
//
// An image is 1-bit packed, 8-bit (grey or palette) or 24-bit RGB, rows top first, each row
// padded to a whole number of bytes (Stride()). 1-bit convention, used everywhere in this layer:
// a set bit is white, a clear bit black, the leftmost pixel in the most significant bit.
// 24-bit pixels are stored R, G, B.
#pragma once

#include "raster/ImageSize.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace raster {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Values as TIFF stores them.
enum class ResolutionUnit : int { None = 1, Inch = 2, Centimetre = 3 };

struct Resolution {
    double x = 0;
    double y = 0;
    ResolutionUnit unit = ResolutionUnit::Inch;
    friend bool operator==(const Resolution&, const Resolution&) = default;
};

// Inclusive pixel rectangle: left..right, top..bottom.
struct Area {
    int left = 0, top = 0, right = -1, bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Empty() const { return right < left || bottom < top; }
    friend bool operator==(const Area&, const Area&) = default;
};

// Pixel bytes of an image, from calloc: a large block comes straight from the kernel as pages that
// are mapped, zero, on their first write, so a page costs memory only as it is written and a
// damaged stream that stops early costs what was decoded before it stopped. Copies hold their own
// bytes; a moved-from store is empty.
class PixelStorage {
public:
    PixelStorage() = default;
    PixelStorage(const PixelStorage& other);
    PixelStorage(PixelStorage&& other) noexcept;
    PixelStorage& operator=(const PixelStorage& other);
    PixelStorage& operator=(PixelStorage&& other) noexcept;
    ~PixelStorage();

    // Makes Size() `bytes`, keeping the block held when it is large enough; zero bytes when
    // `clear` or when the block is new (a kept block keeps its old contents otherwise). False,
    // with everything released, when memory runs out.
    bool Hold(std::size_t bytes, bool clear);
    // Gives the block back.
    void Release();

    std::uint8_t* Data() { return m_data; }
    const std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }
    std::size_t Capacity() const { return m_capacity; }

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

class Image {
public:
    Image() = default;

    // Allocates width x height at bits 1, 8 or 24 (an 8-bit image starts with a grey ramp
    // palette). Contents are black (0). Returns false, leaving the image empty, for a depth
    // other than those, a size SizeAllowed refuses, or when memory runs out. Storage already
    // held is reused when large enough; new storage costs memory only as rows are written.
    bool Allocate(int width, int height, int bits);
    // As Allocate, for a caller that writes every byte of every row before the image is read (a
    // decoder filling a page): storage already held and large enough keeps its old contents
    // instead of being cleared, which saves a pass over a page that a run of pages of one size
    // would otherwise make for every page. New storage is zero as with Allocate.
    bool AllocateToOverwrite(int width, int height, int bits);
    void Free();

    bool Empty() const { return m_width == 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Bits() const { return m_bits; }
    std::size_t Stride() const { return m_stride; }
    Area Whole() const { return {0, 0, m_width - 1, m_height - 1}; }

    std::uint8_t* Row(int y) { return m_pixels.Data() + static_cast<std::size_t>(y) * m_stride; }
    const std::uint8_t* Row(int y) const { return m_pixels.Data() + static_cast<std::size_t>(y) * m_stride; }
    std::span<std::uint8_t> Pixels() { return {m_pixels.Data(), m_pixels.Size()}; }
    std::span<const std::uint8_t> Pixels() const { return {m_pixels.Data(), m_pixels.Size()}; }
    // Bytes of pixel storage held, which Allocate reuses for an image that fits.
    std::size_t StorageBytes() const { return m_pixels.Capacity(); }

    // 256 entries for 8-bit images; ignored for other depths.
    std::array<Rgb, 256>& Palette() { return m_palette; }
    const std::array<Rgb, 256>& Palette() const { return m_palette; }
    // Number of palette entries in use (what a writer stores); 256 unless set lower.
    int PaletteSize() const { return m_paletteSize; }
    void SetPaletteSize(int n) { m_paletteSize = n < 1 ? 1 : (n > 256 ? 256 : n); }
    void SetGreyPalette();
    // True for an 8-bit image whose palette is the identity grey ramp.
    bool IsGrey() const;

    Resolution resolution;

    // Pixel access for tests and simple operations (slow path). For 1-bit: 0 black, 1 white.
    // For 8-bit: the index. For 24-bit: 0xRRGGBB.
    std::uint32_t Get(int x, int y) const;
    void Set(int x, int y, std::uint32_t value);

private:
    bool Reserve(int width, int height, int bits, bool clear);

    int m_width = 0;
    int m_height = 0;
    int m_bits = 0;
    std::size_t m_stride = 0;
    PixelStorage m_pixels;
    std::array<Rgb, 256> m_palette{};
    int m_paletteSize = 256;
};

} // namespace raster

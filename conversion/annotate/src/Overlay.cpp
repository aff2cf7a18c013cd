/*
 * Loads an overlay file into a scratch image and merges it into the page pixel by pixel.
 * DrawOverlayFile picks the loader and the raster operation, then hands both images to
 * CombineOverlay, which clips the overlay and passes each of its pixels through a Converter before
 * applying the operation. Conversion has to come first, because the operation works on stored
 * values and these mean different things at different depths. The page is changed in place.
 */
#include "annotate/Overlay.h"

#include "raster/Operations.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace raskel {

namespace {

// Gives the colour behind a stored value: a set bit is white, 8 bits index the image's own
// palette, and 24 bits hold red in the highest byte and blue in the lowest.
raster::Rgb ColourOf(const raster::Image& image, std::uint32_t value) {
    if (image.Bits() == 1)
        return value ? raster::Rgb{255, 255, 255} : raster::Rgb{0, 0, 0};
    if (image.Bits() == 8)
        return image.Palette()[value & 0xFF];
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
}

// The weights add up to 1000 and the 500 rounds to nearest. Pure green gives 150 and so turns
// white on a 1-bit page; pure red gives 76 and turns black.
int Luminance(const raster::Rgb& c) {
    return (299 * c.r + 587 * c.g + 114 * c.b + 500) / 1000;
}

// Brings an overlay pixel to the page's stored form.
class Converter {
public:
    // Both images are held by reference and must outlive the converter. The palettes are compared
    // once here rather than for each pixel.
    Converter(const raster::Image& page, const raster::Image& overlay) : m_page(page), m_overlay(overlay) {
        m_samePalette = page.Bits() == 8 && overlay.Bits() == 8 && page.Palette() == overlay.Palette();
    }
    std::uint32_t operator()(std::uint32_t value) {
        // Equal depth is enough to pass a value through, except at 8 bits, where an index means
        // the same colour only under the same palette.
        if (m_page.Bits() == m_overlay.Bits() && (m_page.Bits() != 8 || m_samePalette))
            return value;
        raster::Rgb c = ColourOf(m_overlay, value);
        if (m_page.Bits() == 1)
            return Luminance(c) >= 128 ? 1 : 0;
        if (m_page.Bits() == 24)
            return (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
        std::uint32_t key = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
        // Nearest entries are remembered by colour, so the palette is searched once for each
        // distinct colour. The remembered indexes hold only as long as the page's palette does not
        // change.
        auto it = m_nearest.find(key);
        if (it != m_nearest.end())
            return it->second;
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < m_page.PaletteSize(); ++i) {
            const raster::Rgb& p = m_page.Palette()[static_cast<std::size_t>(i)];
            long d = std::labs(long{p.r} - c.r) + std::labs(long{p.g} - c.g) + std::labs(long{p.b} - c.b);
            // The distance is the sum of the three channel differences. The strict comparison lets
            // the lowest index win a tie.
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        m_nearest.emplace(key, static_cast<std::uint32_t>(best));
        return static_cast<std::uint32_t>(best);
    }

private:
    const raster::Image& m_page;
    const raster::Image& m_overlay;
    bool m_samePalette = false;
    std::unordered_map<std::uint32_t, std::uint32_t> m_nearest;
};

bool Drawable(const raster::Image& image) {
    return image.Bits() == 1 || image.Bits() == 8 || image.Bits() == 24;
}

} // namespace

int CombineOverlay(raster::Image& page, const raster::Image& overlay, int left, int top, RasterOp op) {
    if (page.Empty() || overlay.Empty())
        return raster::kNotAllocated;
    if (!Drawable(page) || !Drawable(overlay))
        return raster::kBadBits;
    // The sums are widened to long before the overlay size is added. With left = -10 and an
    // overlay 50 wide, page columns 0 to 39 are drawn from overlay columns 10 to 49. An overlay
    // wholly off the page leaves an empty range, and the result is still kOk.
    const long x0 = std::max<long>(0, left), y0 = std::max<long>(0, top);
    const long x1 = std::min<long>(page.Width(), static_cast<long>(left) + overlay.Width());
    const long y1 = std::min<long>(page.Height(), static_cast<long>(top) + overlay.Height());
    Converter convert(page, overlay);
    const std::uint32_t mask = page.Bits() == 1 ? 1 : page.Bits() == 8 ? 0xFF : 0xFFFFFF;
    for (long y = y0; y < y1; ++y)
        for (long x = x0; x < x1; ++x) {
            const int px = static_cast<int>(x), py = static_cast<int>(y);
            std::uint32_t s = convert(overlay.Get(static_cast<int>(x - left), static_cast<int>(y - top)));
            std::uint32_t d = page.Get(px, py);
            // At 8 bits Or and Xor act on palette indexes, not colours. On a 1-bit page, where 1
            // is white, Or can only turn pixels white, and Xor flips the page wherever the overlay
            // is white.
            switch (op) {
            case RasterOp::Copy:
                d = s;
                break;
            case RasterOp::Or:
                d |= s;
                break;
            case RasterOp::Xor:
                d ^= s;
                break;
            }
            page.Set(px, py, d & mask);
        }
    return raster::kOk;
}

OverlayResult DrawOverlayFile(raster::ImageDescriptor& page, raster::ImageDescriptor& scratch,
                              const std::string& file, int left, int top, int method) {
    raster::ImageInfo info{};
    // The header test settles the loader: once a file is recognised as TIFF, a failed load is
    // reported and BMP is not tried.
    bool tiff = raster::tiffinfo(file, &info) == raster::kOk;
    if (!tiff) {
        int s = raster::bmpinfo(file, &info);
        if (s != raster::kOk)
            return {OverlayStep::Header, s};
    }
    int s = raster::freeimage(&scratch);
    s = tiff ? raster::loadtif(file, &scratch) : raster::loadbmp(file, &scratch);
    if (s != raster::kOk)
        return {OverlayStep::Load, s};
    // Must come before the combination, which reads the pixels of `scratch`.
    if (method == 0)
        raster::negative(&scratch, &scratch);
    const RasterOp op = method == 1 ? RasterOp::Copy : method == 2 ? RasterOp::Or : RasterOp::Xor;
    s = CombineOverlay(page.image, scratch.image, left, top, op);
    if (s != raster::kOk)
        return {OverlayStep::Draw, s};
    return {};
}

} // namespace raskel

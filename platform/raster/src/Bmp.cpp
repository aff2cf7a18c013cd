// Windows bitmap: 1, 4, 8, 16, 24 and 32 bits, uncompressed, RLE8, RLE4 and bit fields.
#include "Internal.h"

#include "raster/BitRows.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace raster::bmp {

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

struct Header {
    std::int64_t width = 0, height = 0;
    bool topDown = false;
    int bpp = 0;
    std::uint32_t compression = kRgb;
    std::int32_t xppm = 0, yppm = 0;
    std::uint32_t offBits = 0;
    std::array<std::uint32_t, 3> masks{};
    std::array<Rgb, 256> palette{};
    int paletteSize = 0;
};

int LoadedBits(int bpp) {
    return bpp == 1 ? 1 : bpp <= 8 ? 8 : 24;
}

int Parse(std::span<const std::uint8_t> bytes, Header& h) {
    ByteReader r(bytes);
    if (r.U8() != 'B' || r.U8() != 'M')
        return kBadFormat;
    r.Skip(8);
    h.offBits = r.U32();
    const std::uint32_t size = r.U32();
    if (!r.Ok())
        return kDamaged;
    bool core = false;
    if (size == 12) {
        core = true;
        h.width = r.U16();
        h.height = static_cast<std::int16_t>(r.U16());
        r.U16();
        h.bpp = r.U16();
    } else if (size >= 40 && size <= 124) {
        h.width = r.S32();
        h.height = r.S32();
        r.U16();
        h.bpp = r.U16();
        h.compression = r.U32();
        r.U32();
        h.xppm = r.S32();
        h.yppm = r.S32();
        const std::uint32_t used = r.U32();
        r.U32();
        if (size >= 52) {
            h.masks = {r.U32(), r.U32(), r.U32()};
        }
        r.Seek(14 + size);
        if (size == 40 && h.compression == kBitFields)
            h.masks = {r.U32(), r.U32(), r.U32()};
        if (h.bpp <= 8) {
            const std::uint32_t maxEntries = 1u << h.bpp;
            h.paletteSize = static_cast<int>(used == 0 || used > maxEntries ? maxEntries : used);
        }
    } else {
        return kUnsupported;
    }
    if (!r.Ok())
        return kDamaged;
    if (h.height < 0) {
        h.topDown = true;
        h.height = -h.height;
    }
    if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32)
        return kUnsupported;
    if (!(h.compression == kRgb || (h.compression == kRle8 && h.bpp == 8) ||
          (h.compression == kRle4 && h.bpp == 4) ||
          (h.compression == kBitFields && (h.bpp == 16 || h.bpp == 32))))
        return kUnsupported;
    if (int s = CheckSize(h.width, h.height, LoadedBits(h.bpp)))
        return s;
    if (core && h.bpp <= 8)
        h.paletteSize = 1 << h.bpp;
    for (int i = 0; i < h.paletteSize; ++i) {
        const std::uint8_t b = r.U8(), g = r.U8(), rr = r.U8();
        if (!core)
            r.U8();
        h.palette[static_cast<std::size_t>(i)] = {rr, g, b};
    }
    if (!r.Ok())
        return kDamaged;
    if (h.offBits >= bytes.size())
        return kDamaged;
    return kOk;
}

// Value of a masked field scaled to 8 bits.
std::uint8_t Field(std::uint32_t v, std::uint32_t mask) {
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const std::uint32_t m = mask >> shift;
    return static_cast<std::uint8_t>((((v & mask) >> shift) * 255 + m / 2) / m);
}

// Walks the RLE stream from where the pixels start, handing each pixel it codes to
// `put(x, line, index)`, `line` counted from the first stored row; x and line may lie past the
// page, which the caller clips. kOk when the stream reaches its end-of-bitmap escape or passes
// its last line; kDamaged when the file's bytes run out first, including inside a delta escape or
// an absolute run. Every escape takes at least two bytes and codes at most 255 pixels, so the
// walk is linear in the file's size whatever page the header declares.
template <typename Put> int WalkRle(std::span<const std::uint8_t> bytes, const Header& h, Put put) {
    ByteReader r(bytes);
    r.Seek(h.offBits);
    const bool rle8 = h.compression == kRle8;
    std::int64_t x = 0, line = 0; // runs with no end of line may carry x past any int
    while (line < h.height) {
        const int count = r.U8();
        const int value = r.U8();
        if (!r.Ok())
            return kDamaged;
        if (count > 0) {
            for (int i = 0; i < count; ++i, ++x)
                put(x, line, rle8 ? value : (i & 1) ? (value & 0x0F) : (value >> 4));
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++line;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            x += r.U8();
            line += r.U8();
            if (!r.Ok())
                return kDamaged;
        } else { // absolute run, padded to a word
            const int n = value;
            const int nbytes = rle8 ? n : (n + 1) / 2;
            const std::uint8_t* p = r.Take(static_cast<std::size_t>(nbytes));
            if (!p)
                return kDamaged;
            for (int i = 0; i < n; ++i, ++x)
                put(x, line, rle8 ? p[i] : (i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4));
            if (nbytes & 1)
                r.U8();
        }
    }
    return kOk;
}

// Whether the pixel data can fill the page, from the file's bytes alone: uncompressed rows must
// all be there, from where the header says the pixels start (past the palette or masks); an RLE
// stream must reach its end before the bytes run out. RLE data has no bound in its size: its
// end-of-bitmap and delta escapes leave pixels undefined on purpose, so a few bytes may stand for
// a whole page of index 0, which then costs its pixels once; but a stream cut short is found by
// walking its escapes, which costs the file's bytes and not the page's.
int CheckPixelData(std::span<const std::uint8_t> bytes, const Header& h) {
    if (h.compression == kRle8 || h.compression == kRle4)
        return WalkRle(bytes, h, [](std::int64_t, std::int64_t, int) {});
    const std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bpp + 31) / 32 * 4;
    if (h.offBits + stride * static_cast<std::uint64_t>(h.height) > bytes.size())
        return kDamaged;
    return kOk;
}

int DecodeRle(std::span<const std::uint8_t> bytes, const Header& h, Image& img) {
    const std::int64_t w = h.width, ht = h.height;
    return WalkRle(bytes, h, [&](std::int64_t x, std::int64_t line, int index) {
        if (x < w && line < ht && index < h.paletteSize)
            img.Row(static_cast<int>(h.topDown ? line : ht - 1 - line))[x] = static_cast<std::uint8_t>(index);
    });
}

} // namespace

int Info(std::span<const std::uint8_t> bytes, ImageInfo& info) {
    Header h;
    if (int s = Parse(bytes, h))
        return s;
    info = {};
    info.width = static_cast<int>(h.width);
    info.height = static_cast<int>(h.height);
    info.bits = LoadedBits(h.bpp);
    info.fileBits = h.bpp;
    info.compression = static_cast<int>(h.compression);
    info.xPelsPerMeter = h.xppm;
    info.yPelsPerMeter = h.yppm;
    return kOk;
}

int CheckData(std::span<const std::uint8_t> bytes) {
    Header h;
    if (int s = Parse(bytes, h))
        return s;
    return CheckPixelData(bytes, h);
}

int Load(std::span<const std::uint8_t> bytes, Image& image) {
    Header h;
    if (int s = Parse(bytes, h))
        return s;
    if (int s = CheckPixelData(bytes, h))
        return s;
    const std::uint64_t stride = (static_cast<std::uint64_t>(h.width) * h.bpp + 31) / 32 * 4;
    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    const int w = static_cast<int>(h.width), ht = static_cast<int>(h.height);
    if (!image.Allocate(w, ht, LoadedBits(h.bpp)))
        return kNoMemory;
    if (h.bpp > 1 && h.bpp <= 8) {
        image.Palette() = h.palette;
        image.SetPaletteSize(h.paletteSize);
    }
    if (rle) {
        if (int s = DecodeRle(bytes, h, image))
            return s;
    } else if (h.bpp == 1) {
        // A set bit is white in the image: the bits are inverted when the palette's first entry is
        // the brighter. Index 1 past a palette of one entry reads as index 0: such a page is of
        // one colour.
        auto luma = [](const Rgb& c) { return c.r * 299 + c.g * 587 + c.b * 114; };
        const bool invert = luma(h.palette[1]) < luma(h.palette[0]);
        for (int line = 0; line < ht; ++line) {
            const std::uint8_t* s = bytes.data() + h.offBits + stride * static_cast<std::uint64_t>(line);
            std::uint8_t* d = image.Row(h.topDown ? line : ht - 1 - line);
            if (h.paletteSize >= 2) {
                CopyBits(d, s, 0, static_cast<std::size_t>(w), invert);
            } else {
                std::memset(d, invert ? 0xFF : 0, image.Stride());
                ClearRowPadding(d, static_cast<std::size_t>(w));
            }
        }
    } else {
        std::array<std::uint32_t, 3> masks = h.masks;
        if (h.compression != kBitFields)
            masks = h.bpp == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                                : std::array<std::uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
        for (int line = 0; line < ht; ++line) {
            const std::uint8_t* s = bytes.data() + h.offBits + stride * static_cast<std::uint64_t>(line);
            const int y = h.topDown ? line : ht - 1 - line;
            std::uint8_t* d = image.Row(y);
            for (int x = 0; x < w; ++x) {
                switch (h.bpp) {
                case 4:
                case 8: {
                    const int per = 8 / h.bpp;
                    const int shift = 8 - h.bpp * (x % per + 1);
                    const int index = (s[x / per] >> shift) & ((1 << h.bpp) - 1);
                    d[x] = static_cast<std::uint8_t>(index < h.paletteSize ? index : 0);
                    break;
                }
                case 24:
                    d[3 * x] = s[3 * x + 2];
                    d[3 * x + 1] = s[3 * x + 1];
                    d[3 * x + 2] = s[3 * x];
                    break;
                default: {
                    const std::uint32_t v =
                        h.bpp == 16 ? static_cast<std::uint32_t>(s[2 * x] | s[2 * x + 1] << 8)
                                    : static_cast<std::uint32_t>(s[4 * x]) | s[4 * x + 1] << 8 |
                                          s[4 * x + 2] << 16 | static_cast<std::uint32_t>(s[4 * x + 3]) << 24;
                    d[3 * x] = Field(v, masks[0]);
                    d[3 * x + 1] = Field(v, masks[1]);
                    d[3 * x + 2] = Field(v, masks[2]);
                }
                }
            }
        }
    }
    const double xr = MetresToInches(h.xppm > 0 ? h.xppm : 0), yr = MetresToInches(h.yppm > 0 ? h.yppm : 0);
    image.resolution = {std::round(xr * 100) / 100, std::round(yr * 100) / 100, ResolutionUnit::Inch};
    return kOk;
}

namespace {

std::int32_t PerMetre(double value, ResolutionUnit unit) {
    if (!(value > 0) || value > 1e6)
        return 0;
    const double m = unit == ResolutionUnit::Centimetre ? value * 100
                     : unit == ResolutionUnit::Inch     ? value / 0.0254
                                                        : 0;
    return static_cast<std::int32_t>(std::lround(m));
}

void EncodeRle8Row(const std::uint8_t* s, int w, std::vector<std::uint8_t>& out) {
    int i = 0;
    while (i < w) {
        int run = 1;
        while (i + run < w && run < 255 && s[i + run] == s[i])
            ++run;
        if (run >= 2) {
            out.push_back(static_cast<std::uint8_t>(run));
            out.push_back(s[i]);
            i += run;
            continue;
        }
        // Literal stretch up to the next run of two or more.
        int n = 1;
        while (i + n < w && n < 255 && !(i + n + 1 < w && s[i + n] == s[i + n + 1]))
            ++n;
        if (n < 3) {
            for (int k = 0; k < n; ++k) {
                out.push_back(1);
                out.push_back(s[i + k]);
            }
        } else {
            out.push_back(0);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), s + i, s + i + n);
            if (n & 1)
                out.push_back(0);
        }
        i += n;
    }
    out.push_back(0);
    out.push_back(0);
}

} // namespace

int Save(const Image& image, const Area& a, const EncodeOptions& options, std::vector<std::uint8_t>& out) {
    if (int s = CheckEncodeArea(image, a))
        return s;
    const int bits = image.Bits();
    const int w = a.Width(), h = a.Height();
    const bool rle = options.value == 1 && bits == 8;
    const int colours = bits == 1 ? 2 : bits == 8 ? PaletteEntriesFor(image, a) : 0;
    const std::uint32_t stride =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(w) * bits + 31) / 32 * 4);
    std::vector<std::uint8_t> pixels;
    if (rle) {
        for (int line = 0; line < h; ++line)
            EncodeRle8Row(image.Row(a.bottom - line) + a.left, w, pixels);
        pixels.push_back(0);
        pixels.push_back(1);
    } else {
        pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
        for (int line = 0; line < h; ++line) {
            const std::uint8_t* s = image.Row(a.bottom - line);
            std::uint8_t* d =
                pixels.data() + static_cast<std::size_t>(stride) * static_cast<std::size_t>(line);
            if (bits == 1) {
                CopyBits(d, s, static_cast<std::size_t>(a.left), static_cast<std::size_t>(w), false);
                continue;
            }
            for (int x = 0; x < w; ++x) {
                const int sx = a.left + x;
                if (bits == 8) {
                    d[x] = s[sx];
                } else {
                    d[3 * x] = s[3 * sx + 2];
                    d[3 * x + 1] = s[3 * sx + 1];
                    d[3 * x + 2] = s[3 * sx];
                }
            }
        }
    }
    const std::uint32_t offBits = 14 + 40 + 4 * static_cast<std::uint32_t>(colours);
    const std::uint64_t total = std::uint64_t{offBits} + pixels.size();
    if (total > 0xFFFFFFFFu)
        return kNoMemory;
    const Resolution r = options.hasResolution ? options.resolution : image.resolution;
    out.clear();
    ByteWriter bw{out};
    bw.U8('B'), bw.U8('M');
    bw.U32(static_cast<std::uint32_t>(total));
    bw.U32(0);
    bw.U32(offBits);
    bw.U32(40);
    bw.U32(static_cast<std::uint32_t>(w));
    bw.U32(static_cast<std::uint32_t>(h));
    bw.U16(1);
    bw.U16(static_cast<unsigned>(bits));
    bw.U32(rle ? kRle8 : kRgb);
    bw.U32(static_cast<std::uint32_t>(pixels.size()));
    bw.U32(static_cast<std::uint32_t>(PerMetre(r.x, r.unit)));
    bw.U32(static_cast<std::uint32_t>(PerMetre(r.y, r.unit)));
    bw.U32(static_cast<std::uint32_t>(colours));
    bw.U32(0);
    for (int i = 0; i < colours; ++i) {
        const Rgb c = bits == 1 ? (i ? Rgb{255, 255, 255} : Rgb{0, 0, 0})
                                : image.Palette()[static_cast<std::size_t>(i)];
        bw.U8(c.b), bw.U8(c.g), bw.U8(c.r), bw.U8(0);
    }
    bw.Bytes(pixels.data(), pixels.size());
    return kOk;
}

} // namespace raster::bmp

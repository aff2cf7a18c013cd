/*
 * Fills, copies, scales, mirrors, rotates and changes the depth of rectangular areas in 1-, 8- and
 * 24-bit images. An operation checks its images, areas and depths first and returns a status code
 * before touching a pixel if they don't fit. Where source and destination may be one image,
 * PrepareSource swaps the source for a snapshot, so the loops can write without overwriting pixels
 * they have yet to read. Reducing 24-bit colour to a palette runs in stages: count the colours,
 * split them into boxes, average each box, then map the pixels. Nothing is kept between calls.
 */
#include "raster/Operations.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <vector>

namespace raster {

namespace {

// The leftmost pixel of a byte is its highest bit. For x = 10 the byte is row[1] and the shift is
// 7 - 2 = 5.
inline int GetBit(const std::uint8_t* row, int x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Changes one bit and keeps the other seven of its byte, so neighbouring pixels outside an area
// survive. For x = 10 the mask is 0x80 >> 2 = 0x20 in row[1]. Any nonzero v sets the bit.
inline void PutBit(std::uint8_t* row, int x, int v) {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
    if (v)
        row[x >> 3] |= mask;
    else
        row[x >> 3] &= static_cast<std::uint8_t>(~mask);
}

// Integer weights that add up to 1000, with 500 added to round to nearest. White gives (255000 +
// 500) / 1000 = 255, so the result fits a byte for channels in 0..255.
inline int Luma(int r, int g, int b) {
    return (r * 299 + g * 587 + b * 114 + 500) / 1000;
}

// Gives 0 for a 1-bit image, so callers must deal with that depth before using the result as a
// stride.
int BytesPerPixel(const Image& image) {
    return image.Bits() / 8;
}

// Copies n pixels of a row from column sx to column dx (any depth).
void CopyRowPixels(const std::uint8_t* s, int sx, std::uint8_t* d, int dx, int n, int bits) {
    // At 8 and 24 bits a pixel fills whole bytes, so columns become byte offsets. They are widened
    // to size_t before the multiplication.
    if (bits != 1) {
        const int bpp = bits / 8;
        std::memmove(d + static_cast<std::size_t>(dx) * bpp, s + static_cast<std::size_t>(sx) * bpp,
                     static_cast<std::size_t>(n) * bpp);
        return;
    }
    // When both columns start on a byte boundary, whole bytes can be moved. The last n % 8 pixels
    // go one at a time, so that bits to the right of the run keep their value: n = 19 moves 2
    // bytes and then sets pixels 16 to 18.
    if ((sx & 7) == 0 && (dx & 7) == 0) {
        const int whole = n >> 3;
        std::memmove(d + (dx >> 3), s + (sx >> 3), static_cast<std::size_t>(whole));
        for (int i = whole * 8; i < n; ++i)
            PutBit(d, dx + i, GetBit(s, sx + i));
        return;
    }
    // Source and destination bits sit at different places in their bytes, or start inside one, so
    // each pixel is moved by itself.
    for (int i = 0; i < n; ++i)
        PutBit(d, dx + i, GetBit(s, sx + i));
}

// A copy of the area as an image of its own, for operations whose source and destination are
// the same image.
bool Snapshot(const Image& src, const Area& sa, Image& out) {
    if (!out.Allocate(sa.Width(), sa.Height(), src.Bits()))
        return false;
    // The palette goes along because callers read it from the snapshot: ToGrey builds its
    // luminance table from it and ResizeArea asks the snapshot whether it is grey.
    out.Palette() = src.Palette();
    out.SetPaletteSize(src.PaletteSize());
    for (int y = 0; y < sa.Height(); ++y)
        CopyRowPixels(src.Row(sa.top + y), sa.left, out.Row(y), 0, sa.Width(), src.Bits());
    return true;
}

// Resolves an operation whose source is the destination: `from` and `fa` then name a snapshot.
struct Source {
    // Points at the caller's image or at `copy` in this same object. A Source must therefore stay
    // where it is once prepared: a copied or moved one would still point into the old object.
    const Image* image;
    Area area;
    Image copy;
};

// Compares the images by address. Distinct images are used directly, at no cost; for one and the
// same image the area is copied even if source and destination areas don't overlap. Callers must
// afterwards read through out.image and out.area, since the coordinates of a snapshot differ from
// those of the original.
int PrepareSource(const Image& src, const Area& sa, const Image& dst, Source& out) {
    if (&src != &dst) {
        out.image = &src;
        out.area = sa;
        return kOk;
    }
    if (!Snapshot(src, sa, out.copy))
        return kNoMemory;
    out.image = &out.copy;
    // The snapshot holds nothing but the area, so its valid coordinates are its whole extent and
    // no longer those of sa.
    out.area = out.copy.Whole();
    return kOk;
}

// Callers write `if (int s = CheckPair(...)) return s;`, which relies on kOk being zero and the
// error codes nonzero. Empty images are tested first so that they report kNotAllocated; AreaInside
// would reject them too, but as a bad argument.
int CheckPair(const Image& src, const Area& sa, const Image& dst, const Area& da) {
    if (src.Empty() || dst.Empty())
        return kNotAllocated;
    if (!AreaInside(src, sa) || !AreaInside(dst, da))
        return kBadArgument;
    return kOk;
}

// Copied 8-bit pixels are indexes and mean nothing without the palette they came from. Does
// nothing for other depths or when both are one image. The palette belongs to the whole
// destination, not just to the area written.
void TakePalette(const Image& src, Image& dst) {
    if (&src != &dst && src.Bits() == 8 && dst.Bits() == 8) {
        dst.Palette() = src.Palette();
        dst.SetPaletteSize(src.PaletteSize());
    }
}

// Luminance of every palette entry.
std::array<std::uint8_t, 256> PaletteLuma(const Image& image) {
    std::array<std::uint8_t, 256> l{};
    for (int i = 0; i < 256; ++i) {
        const Rgb& c = image.Palette()[i];
        l[i] = static_cast<std::uint8_t>(Luma(c.r, c.g, c.b));
    }
    return l;
}

} // namespace

// Right and bottom are inclusive: in an image 100 pixels wide, right may be at most 99. The loops
// in the other functions do no bounds checks of their own and depend on this test.
bool AreaInside(const Image& image, const Area& a) {
    return !image.Empty() && !a.Empty() && a.left >= 0 && a.top >= 0 && a.right < image.Width() &&
           a.bottom < image.Height();
}

// Level is clamped to 0..255 for 8 and 24 bits, where each byte of the area gets it: an index at 8
// bits, equal channels at 24. At 1 bit it is a threshold, and 128 or more sets the pixels.
int Fill(Image& image, const Area& a, int level) {
    if (image.Empty())
        return kNotAllocated;
    if (!AreaInside(image, a))
        return kBadArgument;
    const auto v = static_cast<std::uint8_t>(std::clamp(level, 0, 255));
    for (int y = a.top; y <= a.bottom; ++y) {
        std::uint8_t* row = image.Row(y);
        if (image.Bits() == 1) {
            const int bit = level >= 128 ? 1 : 0;
            // Single bits up to a byte boundary, then whole bytes, then single bits again. An area
            // from column 5 to 20 sets pixels 5 to 7, byte 1 for columns 8 to 15, and pixels 16 to
            // 20. An area inside one byte is left to the bit loops.
            int x = a.left;
            for (; x <= a.right && (x & 7); ++x)
                PutBit(row, x, bit);
            for (; x + 7 <= a.right; x += 8)
                row[x >> 3] = bit ? 0xFF : 0x00;
            for (; x <= a.right; ++x)
                PutBit(row, x, bit);
        } else {
            const int bpp = BytesPerPixel(image);
            std::memset(row + static_cast<std::size_t>(a.left) * bpp, v,
                        static_cast<std::size_t>(a.Width()) * bpp);
        }
    }
    return kOk;
}

int CopyArea(const Image& src, const Area& sa, Image& dst, const Area& da) {
    if (int s = CheckPair(src, sa, dst, da))
        return s;
    // Pixels are moved as they are, without conversion, so the depths have to match.
    if (src.Bits() != dst.Bits())
        return kSizeMismatch;
    // Areas of different size are not an error: the common size is copied from the top left
    // corners. A 10 x 10 source and a 6 x 20 destination copy 6 x 10 pixels.
    const int w = std::min(sa.Width(), da.Width());
    const int h = std::min(sa.Height(), da.Height());
    if (&src == &dst) {
        Source from;
        // Snapshots just the part that will be copied. That is why the loop below reads it from
        // row 0 and column 0 and no longer adds sa.
        if (int s = PrepareSource(src, {sa.left, sa.top, sa.left + w - 1, sa.top + h - 1}, dst, from))
            return s;
        for (int y = 0; y < h; ++y)
            CopyRowPixels(from.image->Row(y), 0, dst.Row(da.top + y), da.left, w, src.Bits());
        return kOk;
    }
    for (int y = 0; y < h; ++y)
        CopyRowPixels(src.Row(sa.top + y), sa.left, dst.Row(da.top + y), da.left, w, src.Bits());
    TakePalette(src, dst);
    return kOk;
}

// Scales each axis by dividing the source into one span per destination pixel. Spans are averaged
// where pixel values can be averaged; otherwise the middle pixel of the span is taken.
int ResizeArea(const Image& src0, const Area& sa0, Image& dst, const Area& da) {
    if (int s = CheckPair(src0, sa0, dst, da))
        return s;
    if (src0.Bits() != dst.Bits())
        return kSizeMismatch;
    Source from;
    if (int s = PrepareSource(src0, sa0, dst, from))
        return s;
    const Image& src = *from.image;
    const Area& sa = from.area;
    const int sw = sa.Width(), sh = sa.Height(), dw = da.Width(), dh = da.Height();
    // Source span [x0, x1) of each destination column; at least one pixel.
    std::vector<int> x0(dw), x1(dw);
    // Shrinking 10 columns to 4 gives the spans 0-2, 2-5, 5-7 and 7-10, which cover each source
    // column once. Enlarging 2 to 4 would give empty spans, so the max() widens them to one pixel
    // and the starts 0, 0, 1, 1 repeat columns. The 64-bit product keeps large sizes from
    // overflowing.
    for (int x = 0; x < dw; ++x) {
        x0[x] = static_cast<int>(static_cast<std::int64_t>(x) * sw / dw);
        x1[x] = std::max(x0[x] + 1, static_cast<int>(static_cast<std::int64_t>(x + 1) * sw / dw));
    }
    // Averaging needs values on a scale. Indexes into a colour palette have none, and a 1-bit
    // pixel cannot hold an average, so these take the nearest pixel.
    const bool average = src.Bits() == 24 || (src.Bits() == 8 && src.IsGrey());
    for (int y = 0; y < dh; ++y) {
        const int y0 = static_cast<int>(static_cast<std::int64_t>(y) * sh / dh);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<std::int64_t>(y + 1) * sh / dh));
        std::uint8_t* drow = dst.Row(da.top + y);
        if (!average) {
            // Nearest pixel: the centre of the destination pixel's span.
            const std::uint8_t* srow = src.Row(sa.top + (y0 + y1 - 1) / 2);
            for (int x = 0; x < dw; ++x) {
                const int sx = sa.left + (x0[x] + x1[x] - 1) / 2;
                if (src.Bits() == 1)
                    PutBit(drow, da.left + x, GetBit(srow, sx));
                else
                    drow[da.left + x] = srow[sx];
            }
            continue;
        }
        const int bpp = BytesPerPixel(src);
        for (int x = 0; x < dw; ++x) {
            // One sum per channel; a grey image has one byte per pixel and uses sum[0] alone. 64
            // bits hold the total of a large span.
            std::array<std::uint64_t, 3> sum{};
            for (int yy = y0; yy < y1; ++yy) {
                const std::uint8_t* p =
                    src.Row(sa.top + yy) + static_cast<std::size_t>(sa.left + x0[x]) * bpp;
                for (int xx = x0[x]; xx < x1[x]; ++xx)
                    for (int c = 0; c < bpp; ++c)
                        sum[c] += *p++;
            }
            // The number of pixels in the span, at least 1 because both spans were widened. Adding
            // n / 2 below rounds to nearest: a sum of 7 over 4 pixels gives (7 + 2) / 4 = 2.
            const std::uint64_t n =
                static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1[x] - x0[x]);
            std::uint8_t* d = drow + static_cast<std::size_t>(da.left + x) * bpp;
            for (int c = 0; c < bpp; ++c)
                d[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
    TakePalette(src, dst);
    return kOk;
}

namespace {

// For operations that map pixels one to one without changing depth. A different depth gives
// kSizeMismatch, while different dimensions give kBadArgument.
int CheckSameSize(const Image& src, const Area& sa, const Image& dst, const Area& da) {
    if (int s = CheckPair(src, sa, dst, da))
        return s;
    if (src.Bits() != dst.Bits())
        return kSizeMismatch;
    if (sa.Width() != da.Width() || sa.Height() != da.Height())
        return kBadArgument;
    return kOk;
}

} // namespace

// Turns the area upside down by reading the source rows from the bottom up. Without the snapshot
// an in-place flip would read, in its second half, rows it had already replaced.
int Flip(const Image& src0, const Area& sa0, Image& dst, const Area& da) {
    if (int s = CheckSameSize(src0, sa0, dst, da))
        return s;
    Source from;
    if (int s = PrepareSource(src0, sa0, dst, from))
        return s;
    const int h = da.Height();
    for (int y = 0; y < h; ++y)
        CopyRowPixels(from.image->Row(from.area.bottom - y), from.area.left, dst.Row(da.top + y), da.left,
                      da.Width(), dst.Bits());
    TakePalette(src0, dst);
    return kOk;
}

// Swaps left and right: destination column x takes source column right - x, which is inclusive, so
// x = 0 reads the last pixel. Pixels of 24 bits move as a unit, so their channels keep their
// order.
int Mirror(const Image& src0, const Area& sa0, Image& dst, const Area& da) {
    if (int s = CheckSameSize(src0, sa0, dst, da))
        return s;
    Source from;
    if (int s = PrepareSource(src0, sa0, dst, from))
        return s;
    const Image& src = *from.image;
    const Area& sa = from.area;
    const int w = da.Width();
    for (int y = 0; y < da.Height(); ++y) {
        const std::uint8_t* s = src.Row(sa.top + y);
        std::uint8_t* d = dst.Row(da.top + y);
        if (src.Bits() == 1) {
            for (int x = 0; x < w; ++x)
                PutBit(d, da.left + x, GetBit(s, sa.right - x));
        } else {
            const int bpp = BytesPerPixel(src);
            for (int x = 0; x < w; ++x)
                std::memcpy(d + static_cast<std::size_t>(da.left + x) * bpp,
                            s + static_cast<std::size_t>(sa.right - x) * bpp, static_cast<std::size_t>(bpp));
        }
    }
    TakePalette(src0, dst);
    return kOk;
}

int Negative(const Image& src0, const Area& sa0, Image& dst, const Area& da) {
    if (int s = CheckSameSize(src0, sa0, dst, da))
        return s;
    // An 8-bit image whose palette isn't grey is inverted through its palette; the other cases
    // below invert the pixel data.
    const bool palette = src0.Bits() == 8 && !src0.IsGrey();
    if (palette) {
        // Inverting indexes would pick unrelated colours: invert the colours instead.
        if (int s = CopyArea(src0, sa0, dst, da))
            return s;
        for (int i = 0; i < 256; ++i) {
            // Taken by value before the write, since in place both palettes are the same object.
            // All 256 entries are inverted, so any index still finds its opposite colour.
            Rgb c = src0.Palette()[i];
            dst.Palette()[i] = {static_cast<std::uint8_t>(255 - c.r), static_cast<std::uint8_t>(255 - c.g),
                                static_cast<std::uint8_t>(255 - c.b)};
        }
        dst.SetPaletteSize(src0.PaletteSize());
        return kOk;
    }
    Source from;
    if (int s = PrepareSource(src0, sa0, dst, from))
        return s;
    for (int y = 0; y < da.Height(); ++y) {
        const std::uint8_t* s = from.image->Row(from.area.top + y);
        std::uint8_t* d = dst.Row(da.top + y);
        if (dst.Bits() == 1) {
            for (int x = 0; x < da.Width(); ++x)
                PutBit(d, da.left + x, !GetBit(s, from.area.left + x));
        } else {
            const int bpp = BytesPerPixel(dst);
            const std::size_t n = static_cast<std::size_t>(da.Width()) * bpp;
            const std::uint8_t* sp = s + static_cast<std::size_t>(from.area.left) * bpp;
            std::uint8_t* dp = d + static_cast<std::size_t>(da.left) * bpp;
            for (std::size_t i = 0; i < n; ++i)
                dp[i] = static_cast<std::uint8_t>(255 - sp[i]);
        }
    }
    // The inverted values are grey levels, so a separate destination needs a grey palette to show
    // them. In place the image had one already, or the palette branch would have been taken.
    if (dst.Bits() == 8 && &dst != &src0)
        dst.SetGreyPalette();
    return kOk;
}

// Source and destination may each be 8 or 24 bits, in any combination. A 1-bit source is merely
// copied, and just to another 1-bit image.
int ToGrey(const Image& src0, const Area& sa0, Image& dst, const Area& da) {
    if (int s = CheckPair(src0, sa0, dst, da))
        return s;
    if (sa0.Width() != da.Width() || sa0.Height() != da.Height())
        return kBadArgument;
    if (src0.Bits() == 1)
        return dst.Bits() == 1 ? CopyArea(src0, sa0, dst, da) : kSizeMismatch;
    if (dst.Bits() == 1)
        return kBadBits;
    Source from;
    if (int s = PrepareSource(src0, sa0, dst, from))
        return s;
    const Image& src = *from.image;
    const Area& sa = from.area;
    // Built from the source before the loop. Used for 8-bit sources; 24-bit pixels go through Luma
    // directly.
    const auto lut = PaletteLuma(src);
    for (int y = 0; y < da.Height(); ++y) {
        const std::uint8_t* s = src.Row(sa.top + y);
        std::uint8_t* d = dst.Row(da.top + y);
        for (int x = 0; x < da.Width(); ++x) {
            int g;
            if (src.Bits() == 8) {
                g = lut[s[sa.left + x]];
            } else {
                const std::uint8_t* p = s + static_cast<std::size_t>(sa.left + x) * 3;
                g = Luma(p[0], p[1], p[2]);
            }
            if (dst.Bits() == 8) {
                d[da.left + x] = static_cast<std::uint8_t>(g);
            } else {
                std::uint8_t* p = d + static_cast<std::size_t>(da.left + x) * 3;
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(g);
            }
        }
    }
    // The pixels now hold luminance instead of indexes into the old colours, so the palette must
    // change with them. In place this happens after the table was built from the snapshot.
    if (dst.Bits() == 8)
        dst.SetGreyPalette();
    return kOk;
}

int Rotate90(bool clockwise, const Image& src0, const Area& sa0, Image& dst, const Area& da) {
    if (int s = CheckPair(src0, sa0, dst, da))
        return s;
    if (src0.Bits() != dst.Bits())
        return kSizeMismatch;
    // A quarter turn swaps the sides, so the destination must be as wide as the source is high.
    if (sa0.Width() != da.Height() || sa0.Height() != da.Width())
        return kBadArgument;
    Source from;
    if (int s = PrepareSource(src0, sa0, dst, from))
        return s;
    const Image& src = *from.image;
    const Area& sa = from.area;
    const int sw = sa.Width(), sh = sa.Height();
    const int bits = src.Bits();
    const int bpp = bits / 8;
    // Destination pixel (dx, dy) comes from source (sx, sy):
    //   clockwise:         sx = dy,          sy = sh - 1 - dx
    //   counter-clockwise: sx = sw - 1 - dy, sy = dx
    for (int dy = 0; dy < sw; ++dy) {
        std::uint8_t* d = dst.Row(da.top + dy);
        const int sx = sa.left + (clockwise ? dy : sw - 1 - dy);
        for (int dx = 0; dx < sh; ++dx) {
            const int sy = sa.top + (clockwise ? sh - 1 - dx : dx);
            const std::uint8_t* s = src.Row(sy);
            if (bits == 1)
                PutBit(d, da.left + dx, GetBit(s, sx));
            else
                std::memcpy(d + static_cast<std::size_t>(da.left + dx) * bpp,
                            s + static_cast<std::size_t>(sx) * bpp, static_cast<std::size_t>(bpp));
        }
    }
    TakePalette(src0, dst);
    return kOk;
}

int Rotate180(const Image& src0, const Area& sa0, Image& dst, const Area& da) {
    if (int s = CheckSameSize(src0, sa0, dst, da))
        return s;
    Source from;
    if (int s = PrepareSource(src0, sa0, dst, from))
        return s;
    // One pass: each destination row is its mirror source row read backwards, so the page is
    // neither copied nor walked twice.
    const Image& src = *from.image;
    const Area& sa = from.area;
    const int w = da.Width();
    for (int y = 0; y < da.Height(); ++y) {
        // Rows run from the bottom up and columns from the right, so with w and h the area's size,
        // pixel (0, 0) comes from (w - 1, h - 1).
        const std::uint8_t* s = src.Row(sa.bottom - y);
        std::uint8_t* d = dst.Row(da.top + y);
        if (src.Bits() == 1) {
            for (int x = 0; x < w; ++x)
                PutBit(d, da.left + x, GetBit(s, sa.right - x));
        } else if (src.Bits() == 8) {
            for (int x = 0; x < w; ++x)
                d[da.left + x] = s[sa.right - x];
        } else {
            std::uint8_t* to = d + static_cast<std::size_t>(da.left) * 3;
            for (int x = 0; x < w; ++x, to += 3) {
                const std::uint8_t* p = s + static_cast<std::size_t>(sa.right - x) * 3;
                to[0] = p[0];
                to[1] = p[1];
                to[2] = p[2];
            }
        }
    }
    TakePalette(src0, dst);
    return kOk;
}

// Methods: 0 compares with a fixed threshold, 1 is Floyd-Steinberg, 2 is Stucki, 3 is an ordered 4
// x 4 pattern. A set bit stands for a light pixel. The source must be 8 or 24 bits deep.
int To1Bit(int method, const Image& src0, const Area& sa0, Image& dst, const Area& da) {
    if (int s = CheckPair(src0, sa0, dst, da))
        return s;
    if (src0.Bits() == 1 || dst.Bits() != 1)
        return kBadBits;
    if (sa0.Width() != da.Width() || sa0.Height() != da.Height())
        return kBadArgument;
    if (method < 0 || method > 3)
        return kBadArgument;
    const Image& src = src0; // dst is 1-bit, src is not: never the same image
    const Area& sa = sa0;
    const auto lut = PaletteLuma(src);
    const int w = da.Width();
    // Hides the source depth from the loops below. Takes x relative to the area and the start of
    // the full row, since it adds sa.left itself.
    auto lumaAt = [&](const std::uint8_t* row, int x) -> int {
        if (src.Bits() == 8)
            return lut[row[sa.left + x]];
        const std::uint8_t* p = row + static_cast<std::size_t>(sa.left + x) * 3;
        return Luma(p[0], p[1], p[2]);
    };
    if (method == 0 || method == 3) {
        static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        for (int y = 0; y < da.Height(); ++y) {
            const std::uint8_t* s = src.Row(sa.top + y);
            std::uint8_t* d = dst.Row(da.top + y);
            for (int x = 0; x < w; ++x) {
                // The pattern entries 0 to 15 become thresholds 8 to 248 in steps of 16, so black
                // stays black and white stays white. A luminance of 100 is set where the entry is
                // 5 (threshold 88) and clear where it is 8 (136). The pattern starts at the corner
                // of the area, not of the image.
                const int t = method == 0 ? 128 : kBayer[y & 3][x & 3] * 16 + 8;
                PutBit(d, da.left + x, lumaAt(s, x) >= t ? 1 : 0);
            }
        }
        return kOk;
    }
    // Error diffusion over the next rows; errors in 1/42 units (Stucki) or 1/16 (Floyd-Steinberg).
    struct Tap {
        int dx, dy, weight;
    };
    // Each tap passes a share of the error to a pixel not yet visited: further right in this row,
    // or in a row below. The weights add up to the divisor, 16 here and 42 for Stucki, so away
    // from the edges the whole error is handed on.
    static constexpr Tap kFloyd[] = {{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 1}};
    static constexpr Tap kStucki[] = {{1, 0, 8}, {2, 0, 4},  {-2, 1, 2}, {-1, 1, 4}, {0, 1, 8}, {1, 1, 4},
                                      {2, 1, 2}, {-2, 2, 1}, {-1, 2, 2}, {0, 2, 4},  {1, 2, 2}, {2, 2, 1}};
    const Tap* taps = method == 1 ? kFloyd : kStucki;
    const int ntaps = method == 1 ? 4 : 12;
    const int divisor = method == 1 ? 16 : 42;
    // Three rows are enough because no tap reaches further than two rows down: err[0] belongs to
    // the current row, err[1] and err[2] to the next two.
    std::vector<std::vector<int>> err(3, std::vector<int>(static_cast<std::size_t>(w) + 4, 0));
    for (int y = 0; y < da.Height(); ++y) {
        const std::uint8_t* s = src.Row(sa.top + y);
        std::uint8_t* d = dst.Row(da.top + y);
        for (int x = 0; x < w; ++x) {
            // Errors are stored multiplied by their weights and divided once, on reading, so the
            // shares are not rounded one by one. A pixel of 100 becomes black with an error of
            // 100; its right neighbour receives 700 under Floyd-Steinberg, which adds 700 / 16 =
            // 43.
            const int v = lumaAt(s, x) + err[0][x + 2] / divisor;
            const int out = v >= 128 ? 255 : 0;
            PutBit(d, da.left + x, out ? 1 : 0);
            const int e = v - out;
            for (int t = 0; t < ntaps; ++t) {
                const int xx = x + taps[t].dx;
                // Shares that would fall beside the area are dropped, so pixels outside it have no
                // influence.
                if (xx >= 0 && xx < w)
                    err[taps[t].dy][xx + 2] += e * taps[t].weight;
            }
        }
        // Moves the next row's errors to the front. The row just finished lands at the back and
        // must be cleared, or its old errors would be added again two rows later.
        std::rotate(err.begin(), err.begin() + 1, err.end());
        std::fill(err[2].begin(), err[2].end(), 0);
    }
    return kOk;
}

// Set bits become 255 and clear bits 0, which needs the grey palette set at the end. The depths
// differ, so the two images cannot be the same one and no snapshot is needed.
int To8Bit(const Image& src, const Area& sa, Image& dst, const Area& da) {
    if (int s = CheckPair(src, sa, dst, da))
        return s;
    if (src.Bits() != 1 || dst.Bits() != 8)
        return kBadBits;
    if (sa.Width() != da.Width() || sa.Height() != da.Height())
        return kBadArgument;
    for (int y = 0; y < da.Height(); ++y) {
        const std::uint8_t* s = src.Row(sa.top + y);
        std::uint8_t* d = dst.Row(da.top + y) + da.left;
        for (int x = 0; x < da.Width(); ++x)
            d[x] = GetBit(s, sa.left + x) ? 255 : 0;
    }
    dst.SetGreyPalette();
    return kOk;
}

namespace {

// Median cut over the colours of the area. Each histogram entry keeps the count and the sums of
// the true colours that fell into it, so palette entries are the real means of their pixels.
struct Cell {
    // The sum of squares allows the squared error about the mean to be computed as squares - sum *
    // sum / count, without going back to the pixels.
    std::uint32_t count = 0;
    std::array<std::uint64_t, 3> sum{};
    std::array<double, 3> squares{};
};

// Colour -> histogram entry, open addressing. Exact colours while there are at most kMaxExact of
// them; beyond that the two low bits of each channel are dropped, which bounds the entries.
class ColourTable {
public:
    static constexpr std::size_t kMaxExact = std::size_t{1} << 19;
    // Cannot collide with a real key, as keys use just the low 24 bits. Count and RgbToPalette
    // also use it as the "no previous pixel" value.
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    explicit ColourTable(std::uint32_t mask) : m_mask(mask) { Rehash(std::size_t{1} << 12); }

    // The mask decides which colours share an entry. With 0xFCFCFC the colour 0x010203 gets key 0,
    // together with the others whose channels are all below 4.
    std::uint32_t Key(const std::uint8_t* p) const {
        return ((std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]) & m_mask;
    }
    // Entry of the key, added when new; -1 when the table is full.
    int Find(std::uint32_t key, bool add) {
        std::size_t i = Hash(key);
        for (;;) {
            if (m_keys[i] == key)
                return m_slots[i];
            if (m_keys[i] == kEmpty)
                break;
            i = (i + 1) & (m_keys.size() - 1);
        }
        if (!add || cells.size() >= kMaxExact)
            return -1;
        m_keys[i] = key;
        m_slots[i] = static_cast<int>(cells.size());
        cells.emplace_back();
        // With 4096 slots the 2049th entry causes the doubling to 8192.
        if (cells.size() * 2 > m_keys.size())
            Rehash(m_keys.size() * 2);
        return static_cast<int>(cells.size()) - 1;
    }

    std::vector<Cell> cells;

private:
    std::size_t Hash(std::uint32_t key) const {
        // The size is a power of two, which makes the AND a modulo. The product wraps at 32 bits
        // by design of unsigned arithmetic.
        return static_cast<std::size_t>((key * 2654435761u) >> 8) & (m_keys.size() - 1);
    }
    // Size must be a power of two. The constructor calls this with no old keys, which just creates
    // empty slots.
    void Rehash(std::size_t size) {
        std::vector<std::uint32_t> keys(size, kEmpty);
        std::vector<int> slots(size, -1);
        for (std::size_t j = 0; j < m_keys.size(); ++j)
            if (m_keys[j] != kEmpty) {
                // Same formula as Hash() but with the new size; Hash() itself would still use the
                // old one, as m_keys is swapped in after the loop.
                std::size_t i = static_cast<std::size_t>((m_keys[j] * 2654435761u) >> 8) & (size - 1);
                while (keys[i] != kEmpty)
                    i = (i + 1) & (size - 1);
                keys[i] = m_keys[j];
                slots[i] = m_slots[j];
            }
        m_keys.swap(keys);
        m_slots.swap(slots);
    }

    std::uint32_t m_mask;
    std::vector<std::uint32_t> m_keys;
    std::vector<int> m_slots;
};

// Fills the table from the area; false when it ran full.
bool Count(const Image& src, const Area& sa, ColourTable& table) {
    for (int y = sa.top; y <= sa.bottom; ++y) {
        const std::uint8_t* p = src.Row(y) + static_cast<std::size_t>(sa.left) * 3;
        // Neighbouring pixels often share a colour, so the last entry is remembered and a run
        // costs one lookup.
        std::uint32_t lastKey = ColourTable::kEmpty;
        int entry = -1;
        for (int x = 0; x < sa.Width(); ++x, p += 3) {
            const std::uint32_t key = table.Key(p);
            if (key != lastKey) {
                lastKey = key;
                if ((entry = table.Find(key, true)) < 0)
                    return false;
            }
            Cell& cell = table.cells[static_cast<std::size_t>(entry)];
            ++cell.count;
            for (int c = 0; c < 3; ++c) {
                // Adds the unmasked channels, so a cell's mean is exact even when its key has lost
                // the low bits.
                cell.sum[c] += p[c];
                cell.squares[c] += static_cast<double>(p[c]) * p[c];
            }
        }
    }
    return true;
}

// A box is a run [begin, end) of the shared list of occupied cells.
struct Box {
    std::size_t begin = 0, end = 0;
    double count = 0;
    std::array<double, 3> sum{}, squares{};
    // Squared distance of the box's pixels from their mean, over the three channels. Values 10 and
    // 20 in one channel give 500 - 30 * 30 / 2 = 50, which is 5 * 5 twice. Needs a count above
    // zero, so a box must not be empty.
    double Error() const {
        double e = 0;
        for (int c = 0; c < 3; ++c)
            e += squares[c] - sum[c] * sum[c] / count;
        return e;
    }
};

// Adds up the cells that list[begin, end) refers to. The totals don't depend on the order within
// the run.
Box Measure(const std::vector<Cell>& cells, const std::vector<int>& list, std::size_t begin,
            std::size_t end) {
    Box b;
    b.begin = begin;
    b.end = end;
    for (std::size_t i = begin; i < end; ++i) {
        const Cell& cell = cells[static_cast<std::size_t>(list[i])];
        b.count += cell.count;
        for (int c = 0; c < 3; ++c) {
            b.sum[c] += static_cast<double>(cell.sum[c]);
            b.squares[c] += cell.squares[c];
        }
    }
    return b;
}

// Splits box `b` in two along the channel where its colours spread most, at the cut that leaves
// the least squared error. Both halves always get at least one cell; the box must hold two.
std::pair<Box, Box> Split(const std::vector<Cell>& cells, std::vector<int>& list, const Box& b) {
    int channel = 0;
    double widest = -1;
    for (int c = 0; c < 3; ++c) {
        const double spread = b.squares[c] - b.sum[c] * b.sum[c] / b.count;
        if (spread > widest)
            widest = spread, channel = c;
    }
    const auto first = list.begin() + static_cast<std::ptrdiff_t>(b.begin);
    const auto last = list.begin() + static_cast<std::ptrdiff_t>(b.end);
    // Reorders just this box's run, so the ranges of the other boxes stay valid. Equal means are
    // ordered by cell index, which makes the result repeatable.
    std::sort(first, last, [&](int x, int y) {
        const Cell& a = cells[static_cast<std::size_t>(x)];
        const Cell& c = cells[static_cast<std::size_t>(y)];
        const double l = static_cast<double>(a.sum[channel]) / a.count;
        const double r = static_cast<double>(c.sum[channel]) / c.count;
        return l != r ? l < r : x < y;
    });
    double n = 0;
    std::array<double, 3> s{}, q{};
    double bestError = -1;
    std::size_t bestCut = b.begin + 1;
    // Moves one cell at a time to the left half; the right half is the box total minus the left
    // sums, so each cut is judged without adding up again. Stopping before the last cell keeps
    // b.count - n above zero.
    for (std::size_t i = b.begin; i + 1 < b.end; ++i) {
        const Cell& cell = cells[static_cast<std::size_t>(list[i])];
        n += cell.count;
        double error = 0;
        for (int c = 0; c < 3; ++c) {
            s[c] += static_cast<double>(cell.sum[c]);
            q[c] += cell.squares[c];
            const double rs = b.sum[c] - s[c], rq = b.squares[c] - q[c];
            error += (q[c] - s[c] * s[c] / n) + (rq - rs * rs / (b.count - n));
        }
        if (bestError < 0 || error < bestError)
            bestError = error, bestCut = i + 1;
    }
    return {Measure(cells, list, b.begin, bestCut), Measure(cells, list, bestCut, b.end)};
}

// Rounds to nearest by adding 0.5 before the cast cuts off the fraction: a sum of 7 over 2 pixels
// gives 4.
Rgb MeanOf(const Box& b) {
    auto channel = [&](int c) {
        return static_cast<std::uint8_t>(std::clamp(b.sum[c] / b.count + 0.5, 0.0, 255.0));
    };
    return {channel(0), channel(1), channel(2)};
}

} // namespace

// Maps to at most `colours` palette entries. If the area has no more distinct colours than that,
// the result is lossless; otherwise the palette comes from median cut. The palette of dst is
// replaced in both cases.
int RgbToPalette(int colours, const Image& src, const Area& sa, Image& dst, const Area& da) {
    if (int s = CheckPair(src, sa, dst, da))
        return s;
    if (src.Bits() != 24 || dst.Bits() != 8)
        return kBadBits;
    if (sa.Width() != da.Width() || sa.Height() != da.Height())
        return kBadArgument;
    if (colours < 2 || colours > 256)
        return kBadArgument;
    // Exact palette when the area holds few enough colours.
    std::unordered_map<std::uint32_t, int> seen;
    seen.reserve(512);
    bool fits = true;
    std::uint32_t last = 0xFFFFFFFFu; // runs of one colour skip the lookup
    for (int y = sa.top; y <= sa.bottom && fits; ++y) {
        const std::uint8_t* p = src.Row(y) + static_cast<std::size_t>(sa.left) * 3;
        for (int x = 0; x < sa.Width(); ++x, p += 3) {
            const std::uint32_t c = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
            if (c == last)
                continue;
            last = c;
            // Stops at the first colour too many, so a photo seldom needs to be scanned in full
            // and `seen` holds at most colours + 1 entries.
            if (seen.emplace(c, 0).second && static_cast<int>(seen.size()) > colours) {
                fits = false;
                break;
            }
        }
    }
    auto& pal = dst.Palette();
    if (fits) {
        pal.fill({});
        std::vector<std::uint32_t> exact;
        for (const auto& entry : seen)
            exact.push_back(entry.first);
        // The hash map has no defined order. Sorting gives the same image the same palette each
        // time, ordered by red, then green, then blue.
        std::sort(exact.begin(), exact.end());
        for (std::size_t i = 0; i < exact.size(); ++i) {
            pal[i] = {static_cast<std::uint8_t>(exact[i] >> 16), static_cast<std::uint8_t>(exact[i] >> 8),
                      static_cast<std::uint8_t>(exact[i])};
            seen[exact[i]] = static_cast<int>(i);
        }
        dst.SetPaletteSize(static_cast<int>(exact.size()));
        for (int y = 0; y < da.Height(); ++y) {
            const std::uint8_t* p = src.Row(sa.top + y) + static_cast<std::size_t>(sa.left) * 3;
            std::uint8_t* d = dst.Row(da.top + y) + da.left;
            std::uint32_t prev = 0xFFFFFFFFu;
            std::uint8_t index = 0;
            for (int x = 0; x < da.Width(); ++x, p += 3) {
                const std::uint32_t c = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
                if (c != prev) {
                    prev = c;
                    // The scan above covered the same area in full, so each colour has an entry
                    // here. At most 256 colours means the index fits a byte.
                    index = static_cast<std::uint8_t>(seen[c]);
                }
                d[x] = index;
            }
        }
        return kOk;
    }

    // Exact colours when there are not too many, else colours with their two low bits dropped
    // (at most 2^18 entries, so the second count always fits).
    std::optional<ColourTable> table;
    try {
        table.emplace(0xFFFFFFu);
        if (!Count(src, sa, *table)) {
            // emplace destroys the full table before building the new one, so counting restarts
            // from nothing and the two don't take up memory together.
            table.emplace(0xFCFCFCu);
            Count(src, sa, *table);
        }
    } catch (const std::bad_alloc&) {
        // Reached before the palette or a pixel of dst has been changed.
        return kNoMemory;
    }
    const std::vector<Cell>& cells = table->cells;
    std::vector<int> list(cells.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i] = static_cast<int>(i);

    // Greedy: always split the box that holds the most squared error, until the palette is full
    // or every box is a single cell.
    std::vector<Box> boxes{Measure(cells, list, 0, list.size())};
    while (static_cast<int>(boxes.size()) < colours) {
        int best = -1;
        double bestError = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            // A single cell can't be divided, and Split needs two.
            if (boxes[b].end - boxes[b].begin < 2)
                continue;
            const double e = boxes[b].Error();
            if (best < 0 || e > bestError)
                best = static_cast<int>(b), bestError = e;
        }
        if (best < 0)
            break;
        auto [low, high] = Split(cells, list, boxes[static_cast<std::size_t>(best)]);
        boxes[static_cast<std::size_t>(best)] = low;
        boxes.push_back(high);
    }

    pal.fill({});
    for (std::size_t b = 0; b < boxes.size(); ++b)
        pal[b] = MeanOf(boxes[b]);
    dst.SetPaletteSize(static_cast<int>(boxes.size()));

    // Each entry of the histogram takes the palette entry nearest its own mean, which may be that
    // of a neighbouring box.
    std::vector<std::uint8_t> cellIndex(cells.size(), 0);
    const int used = static_cast<int>(boxes.size());
    // The search runs once per cell rather than once per pixel. Distances are squared, and of two
    // equally near entries the lower index wins.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        const double n = cell.count;
        const double r = static_cast<double>(cell.sum[0]) / n, g = static_cast<double>(cell.sum[1]) / n,
                     bl = static_cast<double>(cell.sum[2]) / n;
        int nearest = 0;
        double nearestDistance = -1;
        for (int e = 0; e < used; ++e) {
            const Rgb& c = pal[static_cast<std::size_t>(e)];
            const double dr = c.r - r, dg = c.g - g, db = c.b - bl;
            const double d = dr * dr + dg * dg + db * db;
            if (nearestDistance < 0 || d < nearestDistance)
                nearestDistance = d, nearest = e;
        }
        cellIndex[i] = static_cast<std::uint8_t>(nearest);
    }
    for (int y = 0; y < da.Height(); ++y) {
        const std::uint8_t* p = src.Row(sa.top + y) + static_cast<std::size_t>(sa.left) * 3;
        std::uint8_t* d = dst.Row(da.top + y) + da.left;
        std::uint32_t lastKey = ColourTable::kEmpty;
        std::uint8_t index = 0;
        for (int x = 0; x < da.Width(); ++x, p += 3) {
            const std::uint32_t key = table->Key(p);
            if (key != lastKey) {
                lastKey = key;
                // Count entered each key of this area into this same table under the same mask, so
                // the lookup finds it and does not return -1.
                index = cellIndex[static_cast<std::size_t>(table->Find(key, false))];
            }
            d[x] = index;
        }
    }
    return kOk;
}

// Replaces each index by its palette colour, stored in the order red, green, blue. The palette is
// addressed up to entry 255 throughout, so any byte is a valid index.
int PaletteToRgb(const Image& src, const Area& sa, Image& dst, const Area& da) {
    if (int s = CheckPair(src, sa, dst, da))
        return s;
    if (src.Bits() != 8 || dst.Bits() != 24)
        return kBadBits;
    if (sa.Width() != da.Width() || sa.Height() != da.Height())
        return kBadArgument;
    for (int y = 0; y < da.Height(); ++y) {
        const std::uint8_t* s = src.Row(sa.top + y) + sa.left;
        std::uint8_t* d = dst.Row(da.top + y) + static_cast<std::size_t>(da.left) * 3;
        for (int x = 0; x < da.Width(); ++x) {
            const Rgb& c = src.Palette()[s[x]];
            *d++ = c.r;
            *d++ = c.g;
            *d++ = c.b;
        }
    }
    return kOk;
}

} // namespace raster

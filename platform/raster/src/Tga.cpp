// Truevision TGA: colour-mapped 8-bit, grey 8-bit, true colour 15/16/24/32-bit, raw or RLE.
#include "BitsFrom.h"
#include "Internal.h"

#include <algorithm>

namespace raster::tga {

namespace {

struct Header {
    int idLength = 0, mapType = 0, type = 0;
    int mapFirst = 0, mapLength = 0, mapEntryBits = 0;
    int width = 0, height = 0, depth = 0, descriptor = 0;
    // Run-length types are the raw ones plus 8, so 10 is run-length true colour and 10 & 7 gives
    // 2. Both tests rely on Parse having let through only 1..3 and 9..11.
    bool Rle() const { return type >= 9; }
    int Kind() const { return type & 7; } // 1 mapped, 2 true colour, 3 grey
};

// Must agree with the depth Parse gives to CheckSize, since Load allocates with this value.
int LoadedBits(const Header& h) {
    return h.Kind() == 2 ? 24 : 8;
}

// Reads the 18-byte header and accepts only the forms Load can decode. On success the reader
// stands at the image id, where ReadUpToPixels goes on.
int Parse(ByteReader& r, Header& h) {
    h.idLength = r.U8();
    h.mapType = r.U8();
    h.type = r.U8();
    h.mapFirst = r.U16();
    h.mapLength = r.U16();
    h.mapEntryBits = r.U8();
    // The image origin is read only to step over it.
    r.U16(), r.U16();
    h.width = r.U16();
    h.height = r.U16();
    h.depth = r.U8();
    h.descriptor = r.U8();
    if (!r.Ok())
        return kBadFormat;
    if (h.mapType > 1 ||
        !(h.type == 1 || h.type == 2 || h.type == 3 || h.type == 9 || h.type == 10 || h.type == 11))
        return kBadFormat;
    if (h.width == 0 || h.height == 0)
        return kDamaged;
    // Colour-mapped and grey data load as 8 bits, the rest as 24.
    if (int s = CheckSize(h.width, h.height, h.Kind() == 2 ? 24 : 8))
        return s;
    switch (h.Kind()) {
    case 1:
        // Load writes the map into the palette from entry mapFirst on, so its end must stay within
        // 256 entries: first 16 with length 240 just fits.
        if (h.depth != 8 || h.mapType != 1 || h.mapFirst + h.mapLength > 256)
            return kUnsupported;
        if (h.mapEntryBits != 15 && h.mapEntryBits != 16 && h.mapEntryBits != 24 && h.mapEntryBits != 32)
            return kUnsupported;
        break;
    case 2:
        if (h.depth != 15 && h.depth != 16 && h.depth != 24 && h.depth != 32)
            return kUnsupported;
        break;
    default:
        if (h.depth != 8)
            return kUnsupported;
    }
    return kOk;
}

// Two-byte colours are little-endian with five bits each for red, green and blue from the top
// down, and the highest bit is ignored. Longer ones are stored blue first, and a fourth byte is
// ignored.
Rgb ReadColour(const std::uint8_t* p, int bits) {
    if (bits == 15 || bits == 16) {
        const int v = p[0] | p[1] << 8;
        // Repeats the high bits in the low ones so that the full range is reached: 31 becomes 255
        // and 16 becomes 132, where a plain shift would stop at 248.
        auto scale = [](int c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); };
        return {scale(v >> 10 & 31), scale(v >> 5 & 31), scale(v & 31)};
    }
    return {p[2], p[1], p[0]};
}

// Moves `r` past the image id and the colour map to the pixel data, with `map` at the map (null
// without one), and checks that the data can fill the page. The colour map comes before the
// pixels (a true-colour file may carry one it does not use): only what follows it can be pixel
// data. Raw pixels must all be there. A run-length packet costs its header byte and at least one
// pixel, and gives at most 128 pixels (packets may run on into the next line): fewer bytes than
// that allows cannot be a whole image, so nothing is allocated for it.
int ReadUpToPixels(ByteReader& r, const Header& h, const std::uint8_t*& map) {
    r.Skip(static_cast<std::size_t>(h.idLength));
    map = nullptr;
    if (h.mapType == 1) {
        // Rounds up to whole bytes, so a 15-bit entry takes 2.
        const int entry = (h.mapEntryBits + 7) / 8;
        map = r.Take(static_cast<std::size_t>(h.mapLength) * static_cast<std::size_t>(entry));
        if (!map)
            return kDamaged;
    }
    const std::uint64_t pixels = static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height);
    const std::uint64_t bytesPerPixel = static_cast<std::uint64_t>((h.depth + 7) / 8);
    // For 300 pixels of 24 bits, raw data needs 900 bytes, while run-length data needs at least 3
    // packets of 4 bytes, or 12.
    const std::uint64_t least = h.Rle() ? (pixels + 127) / 128 * (1 + bytesPerPixel) : pixels * bytesPerPixel;
    if (r.Left() < least)
        return kDamaged;
    return kOk;
}

} // namespace

// Makes the checks Load makes before it allocates, without decoding. Run-length data that passes
// can still end early in Load.
int CheckData(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes);
    Header h;
    if (int s = Parse(r, h))
        return s;
    const std::uint8_t* map = nullptr;
    return ReadUpToPixels(r, h, map);
}

// Reads the header alone, so missing pixel data goes unnoticed here. `info` is left as it was when
// the header is refused.
int Info(std::span<const std::uint8_t> bytes, ImageInfo& info) {
    ByteReader r(bytes);
    Header h;
    if (int s = Parse(r, h))
        return s;
    info = {};
    info.width = h.width;
    info.height = h.height;
    info.bits = LoadedBits(h);
    info.fileBits = h.depth;
    info.compression = h.Rle() ? 1 : 0;
    return kOk;
}

// Decodes pixels in file order and places each by the header's direction flags. When the data ends
// part way it returns kDamaged with the image already allocated and partly filled.
int Load(std::span<const std::uint8_t> bytes, Image& image) {
    ByteReader r(bytes);
    Header h;
    if (int s = Parse(r, h))
        return s;
    const std::uint8_t* map = nullptr;
    if (int s = ReadUpToPixels(r, h, map))
        return s;
    const int entry = (h.mapEntryBits + 7) / 8;
    if (!image.Allocate(h.width, h.height, LoadedBits(h)))
        return kNoMemory;
    // Parse accepts this kind only with a colour map present, so `map` has been set by
    // ReadUpToPixels.
    if (h.Kind() == 1) {
        for (int i = 0; i < h.mapLength; ++i)
            image.Palette()[static_cast<std::size_t>(h.mapFirst + i)] =
                ReadColour(map + entry * i, h.mapEntryBits);
        // The size counts the unused entries below mapFirst as well, and is at least 1 even for an
        // empty map.
        image.SetPaletteSize(std::max(1, h.mapFirst + h.mapLength));
    }
    const int bpp = (h.depth + 7) / 8;
    const bool topDown = h.descriptor & 0x20;
    const bool rightToLeft = h.descriptor & 0x10;
    // The packet state lives outside the line loop because a packet may run on into the next line.
    int count = 0; // pixels left in the current packet
    bool repeat = false;
    const std::uint8_t* px = nullptr;
    for (int line = 0; line < h.height; ++line) {
        const int y = topDown ? line : h.height - 1 - line;
        std::uint8_t* d = image.Row(y);
        for (int i = 0; i < h.width; ++i) {
            if (h.Rle()) {
                if (count == 0) {
                    // The top bit marks a repeat and the low seven bits hold the count less one:
                    // 0x83 is one pixel repeated 4 times, 0x03 is 4 separate pixels.
                    const int c = r.U8();
                    repeat = c & 0x80;
                    count = (c & 0x7F) + 1;
                    // A repeated pixel is taken once, and `px` stays on it until the count runs
                    // out; a raw packet takes a new pixel each time below.
                    if (repeat)
                        px = r.Take(static_cast<std::size_t>(bpp));
                }
                if (!repeat)
                    px = r.Take(static_cast<std::size_t>(bpp));
                --count;
            } else {
                px = r.Take(static_cast<std::size_t>(bpp));
            }
            // One test for each way a pixel is fetched above: null means the data ran out.
            if (!px)
                return kDamaged;
            const int x = rightToLeft ? h.width - 1 - i : i;
            if (image.Bits() == 8) {
                d[x] = px[0];
            } else {
                const Rgb c = ReadColour(px, h.depth);
                d[3 * x] = c.r, d[3 * x + 1] = c.g, d[3 * x + 2] = c.b;
            }
        }
    }
    return kOk;
}

namespace {

// Appends one row to `out`. Each row is encoded on its own, so packets written here do not cross
// rows.
void EncodeRow(const std::uint8_t* s, int w, int bpp, bool rle, std::vector<std::uint8_t>& out) {
    if (!rle) {
        out.insert(out.end(), s, s + static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp));
        return;
    }
    auto same = [&](int a, int b) { return std::equal(s + a * bpp, s + (a + 1) * bpp, s + b * bpp); };
    int i = 0;
    while (i < w) {
        int run = 1;
        while (i + run < w && run < 128 && same(i, i + run))
            ++run;
        // Two equal pixels are enough for a repeat packet. Five equal ones give the header 0x84
        // and a single pixel.
        if (run >= 2) {
            out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
            out.insert(out.end(), s + i * bpp, s + (i + 1) * bpp);
            i += run;
            continue;
        }
        // Gathers differing pixels and stops before one that equals its successor, leaving it to
        // start a repeat. For A B C C this writes 0x01 A B, and the next turn writes 0x81 C. Pixel
        // i is known to start no run, so the count begins at 1.
        int n = 1;
        while (i + n < w && n < 128 && !(i + n + 1 < w && same(i + n, i + n + 1)))
            ++n;
        out.push_back(static_cast<std::uint8_t>(n - 1));
        out.insert(out.end(), s + i * bpp, s + (i + n) * bpp);
        i += n;
    }
}

} // namespace

int Save(const Image& image, const Area& a, const EncodeOptions& options, std::vector<std::uint8_t>& out) {
    if (int s = CheckEncodeArea(image, a))
        return s;
    const int w = a.Width(), h = a.Height();
    // Width and height are 16-bit fields in the header.
    if (w > 65535 || h > 65535)
        return kUnsupported;
    const bool rle = options.value != 0;
    const int bits = image.Bits();
    // An 8-bit image whose palette is not grey needs a colour map; grey and bilevel images are
    // written as type 3 without one.
    const bool mapped = bits == 8 && !image.IsGrey();
    const int kind = bits == 24 ? 2 : mapped ? 1 : 3;
    const int bpp = bits == 24 ? 3 : 1;
    const int entries = mapped ? PaletteEntriesFor(image, a) : 0;
    out.clear();
    ByteWriter bw{out};
    bw.U8(0);
    bw.U8(mapped ? 1 : 0);
    bw.U8(static_cast<unsigned>(kind + (rle ? 8 : 0)));
    bw.U16(0);
    bw.U16(static_cast<unsigned>(entries));
    bw.U8(mapped ? 24 : 0);
    bw.U16(0), bw.U16(0);
    bw.U16(static_cast<unsigned>(w)), bw.U16(static_cast<unsigned>(h));
    bw.U8(static_cast<unsigned>(bpp * 8));
    bw.U8(0); // rows stored bottom first
    if (mapped)
        for (int i = 0; i < entries; ++i) {
            const Rgb& c = image.Palette()[static_cast<std::size_t>(i)];
            bw.U8(c.b), bw.U8(c.g), bw.U8(c.r);
        }
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp));
    std::vector<std::uint8_t> scratch;
    for (int line = 0; line < h; ++line) {
        // Starts at the area's last row to match the descriptor of 0 written above, which Load
        // reads as bottom first.
        const std::uint8_t* s = image.Row(a.bottom - line);
        // Bilevel rows are widened to grey bytes, 0 and 255, so such an image loads back as 8
        // bits.
        if (bits == 1) {
            ExpandBits(row.data(),
                       BitsFrom(s, static_cast<std::size_t>(a.left), static_cast<std::size_t>(w), scratch),
                       static_cast<std::size_t>(w), 0, 255);
            EncodeRow(row.data(), w, bpp, rle, out);
            continue;
        }
        for (int x = 0; x < w; ++x) {
            const int sx = a.left + x;
            if (bits == 8) {
                row[static_cast<std::size_t>(x)] = s[sx];
            } else {
                // Swaps red and blue, since the file stores blue first; ReadColour swaps them
                // back.
                row[3 * static_cast<std::size_t>(x)] = s[3 * sx + 2];
                row[3 * static_cast<std::size_t>(x) + 1] = s[3 * sx + 1];
                row[3 * static_cast<std::size_t>(x) + 2] = s[3 * sx];
            }
        }
        EncodeRow(row.data(), w, bpp, rle, out);
    }
    return kOk;
}

} // namespace raster::tga

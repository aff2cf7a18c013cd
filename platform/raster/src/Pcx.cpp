// PCX: 1-bit, 4-bit in four one-bit planes, 8-bit with its palette at the end, 24-bit in three
// planes, and 32-bit in four (the fourth, alpha, is dropped).
// DCX, the multi-page container of PCX images, is read page by page.
#include "Internal.h"

#include "raster/BitRows.h"

#include <algorithm>
#include <cmath>

namespace raster::pcx {

namespace {

struct Header {
    int width = 0, height = 0;
    int bpp = 0, planes = 0, bytesPerLine = 0;
    int hdpi = 0, vdpi = 0;
    const std::uint8_t* egaPalette = nullptr;
};

int LoadedBits(const Header& h) {
    return h.bpp == 1 && h.planes == 1 ? 1 : h.bpp == 8 && h.planes >= 3 ? 24 : 8;
}

int Parse(std::span<const std::uint8_t> bytes, Header& h) {
    ByteReader r(bytes);
    if (bytes.size() < 128)
        return bytes.empty() || bytes[0] != 0x0A ? kBadFormat : kDamaged;
    if (r.U8() != 0x0A)
        return kBadFormat;
    const int version = r.U8();
    const int encoding = r.U8();
    if (version > 5 || encoding > 1)
        return kBadFormat;
    h.bpp = r.U8();
    const int xmin = r.U16(), ymin = r.U16(), xmax = r.U16(), ymax = r.U16();
    h.hdpi = r.U16();
    h.vdpi = r.U16();
    h.egaPalette = r.Take(48);
    r.U8();
    h.planes = r.U8();
    h.bytesPerLine = r.U16();
    if (!r.Ok())
        return kDamaged;
    if (encoding != 1)
        return kUnsupported;
    if (xmax < xmin || ymax < ymin)
        return kDamaged;
    h.width = xmax - xmin + 1;
    h.height = ymax - ymin + 1;
    const bool ok = (h.bpp == 1 && (h.planes == 1 || h.planes == 4)) ||
                    (h.bpp == 8 && (h.planes == 1 || h.planes == 3 || h.planes == 4));
    if (!ok)
        return kUnsupported;
    if (int s = CheckSize(h.width, h.height, LoadedBits(h)))
        return s;
    if (h.bytesPerLine < (h.width * h.bpp + 7) / 8)
        return kDamaged;
    return kOk;
}

} // namespace

namespace {

constexpr std::uint32_t kDcxMagic = 987654321;
constexpr int kDcxMaxPages = 1023;

bool IsDcx(std::span<const std::uint8_t> bytes) {
    ByteReader r(bytes);
    return r.U32() == kDcxMagic && r.Ok();
}

// Offsets of the pages of a DCX file: a table of 32-bit offsets after the magic number, ended by
// 0. Each page runs to the next offset above its own, or to the end of the file.
int DcxPages(std::span<const std::uint8_t> bytes, std::vector<std::uint32_t>& offsets) {
    ByteReader r(bytes);
    r.U32();
    offsets.clear();
    for (;;) {
        const std::uint32_t at = r.U32();
        if (!r.Ok())
            return kDamaged;
        if (at == 0)
            break;
        if (static_cast<int>(offsets.size()) >= kDcxMaxPages || at < 8 || at >= bytes.size())
            return kDamaged;
        offsets.push_back(at);
    }
    return offsets.empty() ? kDamaged : kOk;
}

// The bytes of one page: the whole file for a plain PCX (page 0 only), a page's run for a DCX.
int PageBytes(std::span<const std::uint8_t> bytes, int page, std::span<const std::uint8_t>& out) {
    if (!IsDcx(bytes)) {
        Header h;
        if (int s = Parse(bytes, h))
            return s;
        if (page != 0)
            return kBadPage;
        out = bytes;
        return kOk;
    }
    std::vector<std::uint32_t> offsets;
    if (int s = DcxPages(bytes, offsets))
        return s;
    if (page < 0 || static_cast<std::size_t>(page) >= offsets.size())
        return kBadPage;
    const std::uint32_t begin = offsets[static_cast<std::size_t>(page)];
    std::size_t end = bytes.size();
    for (std::uint32_t at : offsets)
        if (at > begin && at < end)
            end = at;
    out = bytes.subspan(begin, end - begin);
    return kOk;
}

int PlainInfo(std::span<const std::uint8_t> bytes, ImageInfo& info);
int PlainLoad(std::span<const std::uint8_t> bytes, Image& image);
int CheckPixelData(std::span<const std::uint8_t> bytes, const Header& h);

} // namespace

int DcxPageCount(std::span<const std::uint8_t> bytes, int& count) {
    if (!IsDcx(bytes))
        return kBadFormat;
    std::vector<std::uint32_t> offsets;
    if (int s = DcxPages(bytes, offsets))
        return s;
    count = static_cast<int>(offsets.size());
    return kOk;
}

int InfoPage(std::span<const std::uint8_t> bytes, int page, ImageInfo& info) {
    std::span<const std::uint8_t> one;
    if (int s = PageBytes(bytes, page, one))
        return s;
    ImageInfo got;
    if (int s = PlainInfo(one, got))
        return s;
    if (IsDcx(bytes) && DcxPageCount(bytes, got.pages) != kOk)
        got.pages = 1;
    info = got;
    return kOk;
}

int LoadPage(std::span<const std::uint8_t> bytes, int page, Image& image) {
    std::span<const std::uint8_t> one;
    if (int s = PageBytes(bytes, page, one))
        return s;
    return PlainLoad(one, image);
}

int CheckDataPage(std::span<const std::uint8_t> bytes, int page) {
    std::span<const std::uint8_t> one;
    if (int s = PageBytes(bytes, page, one))
        return s;
    Header h;
    if (int s = Parse(one, h))
        return s;
    return CheckPixelData(one, h);
}

int Info(std::span<const std::uint8_t> bytes, ImageInfo& info) {
    return InfoPage(bytes, 0, info);
}

int CheckData(std::span<const std::uint8_t> bytes) {
    return CheckDataPage(bytes, 0);
}

int Load(std::span<const std::uint8_t> bytes, Image& image) {
    return LoadPage(bytes, 0, image);
}

namespace {

// A run gives at most 63 bytes for its two (count and value), a lone byte gives one: the data
// after the header must be able to fill every plane line before the page is allocated. The
// palette at the end, when there is one, is counted as data too; it can make up only a little.
int CheckPixelData(std::span<const std::uint8_t> bytes, const Header& h) {
    const std::uint64_t encoded = static_cast<std::uint64_t>(h.bytesPerLine) *
                                  static_cast<std::uint64_t>(h.planes) * static_cast<std::uint64_t>(h.height);
    const std::uint64_t data = bytes.size() - 128;
    if (data / 2 * 63 + data % 2 < encoded)
        return kDamaged;
    return kOk;
}

int PlainInfo(std::span<const std::uint8_t> bytes, ImageInfo& info) {
    Header h;
    if (int s = Parse(bytes, h))
        return s;
    info = {};
    info.width = h.width;
    info.height = h.height;
    info.bits = LoadedBits(h);
    info.fileBits = h.bpp * h.planes;
    info.xres = h.hdpi;
    info.yres = h.vdpi;
    return kOk;
}

int PlainLoad(std::span<const std::uint8_t> bytes, Image& image) {
    Header h;
    if (int s = Parse(bytes, h))
        return s;
    if (int s = CheckPixelData(bytes, h))
        return s;
    if (!image.Allocate(h.width, h.height, LoadedBits(h)))
        return kNoMemory;
    const std::size_t lineBytes =
        static_cast<std::size_t>(h.bytesPerLine) * static_cast<std::size_t>(h.planes);
    std::vector<std::uint8_t> line(lineBytes);
    ByteReader r(bytes);
    r.Seek(128);
    int pending = 0;
    std::uint8_t value = 0;
    // A 1-bit scan line as long as the image row is decoded straight into it.
    const bool intoRow = image.Bits() == 1 && lineBytes == image.Stride();
    for (int y = 0; y < h.height; ++y) {
        std::uint8_t* d = image.Row(y);
        std::uint8_t* decoded = intoRow ? d : line.data();
        // Runs may cross scan lines in files from some writers: carry them over.
        for (std::size_t i = 0; i < lineBytes;) {
            if (pending == 0) {
                const std::uint8_t c = r.U8();
                if ((c & 0xC0) == 0xC0) {
                    pending = c & 0x3F;
                    value = r.U8();
                } else {
                    pending = 1;
                    value = c;
                }
                if (!r.Ok())
                    return kDamaged;
                if (pending == 0)
                    continue;
            }
            const std::size_t n = std::min(static_cast<std::size_t>(pending), lineBytes - i);
            std::memset(decoded + i, value, n);
            i += n;
            pending -= static_cast<int>(n);
        }
        const std::size_t bpl = static_cast<std::size_t>(h.bytesPerLine);
        if (image.Bits() == 1) {
            if (!intoRow)
                std::copy_n(line.data(), image.Stride(), d);
            ClearRowPadding(d, static_cast<std::size_t>(h.width));
        } else if (h.bpp == 1 && h.planes == 4) {
            for (int x = 0; x < h.width; ++x) {
                int index = 0;
                for (int p = 0; p < 4; ++p)
                    index |= Bit(line.data() + bpl * static_cast<std::size_t>(p), x) << p;
                d[x] = static_cast<std::uint8_t>(index);
            }
        } else if (h.planes == 1) {
            std::copy_n(line.data(), h.width, d);
        } else {
            for (int x = 0; x < h.width; ++x)
                for (int c = 0; c < 3; ++c)
                    d[3 * x + c] = line[bpl * static_cast<std::size_t>(c) + static_cast<std::size_t>(x)];
        }
    }
    if (image.Bits() == 8 && h.bpp == 1 && h.planes == 4) {
        for (int i = 0; i < 16; ++i)
            image.Palette()[static_cast<std::size_t>(i)] = {h.egaPalette[3 * i], h.egaPalette[3 * i + 1],
                                                            h.egaPalette[3 * i + 2]};
        image.SetPaletteSize(16);
    } else if (image.Bits() == 8) {
        // The 256-colour palette follows a 12 byte at the very end; without it, grey.
        if (bytes.size() >= 128 + 769 && bytes[bytes.size() - 769] == 0x0C) {
            const std::uint8_t* p = bytes.data() + bytes.size() - 768;
            for (int i = 0; i < 256; ++i)
                image.Palette()[static_cast<std::size_t>(i)] = {p[3 * i], p[3 * i + 1], p[3 * i + 2]};
        }
    }
    image.resolution = {static_cast<double>(h.hdpi), static_cast<double>(h.vdpi), ResolutionUnit::Inch};
    return kOk;
}

} // namespace

namespace {

// Length of the run of bytes equal to s[0], at most `most` (s holds that many). Scan lines of a
// 1-bit page are mostly long runs of white, so the run is compared eight bytes at a time.
std::size_t RunLength(const std::uint8_t* s, std::size_t most) {
    const std::uint64_t eight = 0x0101010101010101ull * s[0];
    std::size_t run = 1;
    for (std::uint64_t next = 0; run + 8 <= most; run += 8) {
        std::memcpy(&next, s + run, 8);
        if (next != eight)
            break;
    }
    while (run < most && s[run] == s[0])
        ++run;
    return run;
}

void EncodeLine(const std::uint8_t* s, std::size_t n, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < n) {
        const std::size_t run = RunLength(s + i, std::min<std::size_t>(63, n - i));
        if (run > 1 || (s[i] & 0xC0) == 0xC0)
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(s[i]);
        i += run;
    }
}

} // namespace

int Save(const Image& image, const Area& a, const EncodeOptions& options, std::vector<std::uint8_t>& out) {
    if (int s = CheckEncodeArea(image, a))
        return s;
    const int w = a.Width(), h = a.Height();
    if (w > 65536 || h > 65536)
        return kUnsupported;
    const int bits = image.Bits();
    const int planes = bits == 24 ? 3 : 1;
    const int bpp = bits == 1 ? 1 : 8;
    int bpl = (w * bpp + 7) / 8;
    bpl += bpl & 1; // even, as the format asks
    const Resolution r = options.hasResolution ? options.resolution : image.resolution;
    auto dpi = [&](double v) {
        const double inch = r.unit == ResolutionUnit::Centimetre ? v * 2.54 : v;
        return inch > 0 && inch < 65536 ? static_cast<unsigned>(std::lround(inch)) : 0u;
    };
    out.clear();
    ByteWriter bw{out};
    bw.U8(0x0A), bw.U8(5), bw.U8(1), bw.U8(static_cast<unsigned>(bpp));
    bw.U16(0), bw.U16(0), bw.U16(static_cast<unsigned>(w - 1)), bw.U16(static_cast<unsigned>(h - 1));
    bw.U16(dpi(r.x)), bw.U16(dpi(r.y));
    for (int i = 0; i < 16; ++i) {
        const unsigned v = bits == 1 && i == 1 ? 255 : 0;
        bw.U8(v), bw.U8(v), bw.U8(v);
    }
    bw.U8(0);
    bw.U8(static_cast<unsigned>(planes));
    bw.U16(static_cast<unsigned>(bpl));
    bw.U16(bits == 8 && image.IsGrey() ? 2 : 1);
    out.resize(128, 0);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(bpl) * static_cast<std::size_t>(planes));
    const std::size_t bitBytes = (static_cast<std::size_t>(w) + 7) / 8;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = image.Row(a.top + y);
        if (bits == 1) {
            // The pixels, then the byte that makes the line even, if any, zero.
            CopyBits(line.data(), s, static_cast<std::size_t>(a.left), static_cast<std::size_t>(w), false);
            std::fill(line.begin() + static_cast<std::ptrdiff_t>(bitBytes), line.end(), 0);
            EncodeLine(line.data(), static_cast<std::size_t>(bpl), out);
            continue;
        }
        std::fill(line.begin(), line.end(), 0);
        for (int x = 0; x < w; ++x) {
            const int sx = a.left + x;
            if (bits == 8) {
                line[static_cast<std::size_t>(x)] = s[sx];
            } else {
                for (int c = 0; c < 3; ++c)
                    line[static_cast<std::size_t>(bpl * c + x)] = s[3 * sx + c];
            }
        }
        for (int p = 0; p < planes; ++p)
            EncodeLine(line.data() + static_cast<std::size_t>(bpl) * static_cast<std::size_t>(p),
                       static_cast<std::size_t>(bpl), out);
    }
    if (bits == 8) {
        out.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            const Rgb& c = image.Palette()[static_cast<std::size_t>(i)];
            out.push_back(c.r), out.push_back(c.g), out.push_back(c.b);
        }
    }
    return kOk;
}

} // namespace raster::pcx

// PNG over libpng; the physical pixel size (pHYs) is read and written as resolution.
#include "Internal.h"

#include "raster/BitRows.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace raster::png {

namespace {

struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

void ReadData(png_structp p, png_bytep out, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(p));
    if (n > s->bytes.size() - s->pos)
        png_error(p, "truncated");
    std::memcpy(out, s->bytes.data() + s->pos, n);
    s->pos += n;
}

void WriteData(png_structp p, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
    out->insert(out->end(), data, data + n);
}

void Flush(png_structp) {}
void Silent(png_structp, png_const_charp) {}
void Fail(png_structp p, png_const_charp) {
    png_longjmp(p, 1);
}

bool IsPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

// Everything a longjmp may leave behind, kept on the heap.
struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Source src;
    std::vector<png_bytep> rows;
    ~Reader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

int OpenReader(Reader& r) {
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Silent);
    if (!r.png)
        return kNoMemory;
    r.info = png_create_info_struct(r.png);
    if (!r.info)
        return kNoMemory;
    png_set_read_fn(r.png, &r.src, ReadData);
#if defined(RASTER_FUZZ_IGNORE_CHECKSUMS)
    // Fuzzing sessions only: a mutated byte would otherwise break a chunk's CRC or the zlib
    // stream's Adler-32, and every such input would stop at the first chunk it touched.
    png_set_crc_action(r.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_set_user_limits(r.png, static_cast<png_uint_32>(kMaxSide), static_cast<png_uint_32>(kMaxSide));
    png_set_chunk_malloc_max(r.png, 64u << 20);
    // libpng only warns about an ancillary chunk over that limit, then allocates and zeroes
    // whatever length the chunk claims (text chunks above all). Of the ancillary chunks only
    // pHYs is read here, so every other one is skipped unread: a file costs its pixels and a
    // small constant, and a skipped chunk running past the end of the data is damage.
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static constexpr png_byte kPhys[] = {'p', 'H', 'Y', 's', '\0'};
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_AS_DEFAULT, kPhys, 1);
    return kOk;
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Bytes of IDAT data in the file, found by walking the chunks after the signature; a chunk
// running past the end counts only the bytes it has, as libpng can read no more of it.
std::uint64_t IdatBytes(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kIdat[] = {'I', 'D', 'A', 'T'};
    std::uint64_t sum = 0;
    std::size_t pos = 8;
    while (bytes.size() - pos >= 8) {
        const std::uint32_t length = BigEndian32(bytes.data() + pos);
        const bool idat = std::memcmp(bytes.data() + pos + 4, kIdat, 4) == 0;
        pos += 8;
        const std::size_t left = bytes.size() - pos;
        if (length >= left) {
            if (idat)
                sum += left;
            break;
        }
        if (idat)
            sum += length;
        pos += length + std::min<std::size_t>(4, left - length); // the data, then the CRC
    }
    return sum;
}

// True when the file's IDAT data cannot inflate to the rows the header declares, so that a few
// bytes announcing a huge page are refused before the page is allocated. Deflate spends at least
// one bit on a length code and one on a distance code, and a match copies at most 258 bytes, so a
// byte of the stream inflates to at most 4 x 258 = 1032 bytes. The rows inflate to their filtered
// form, each row's bytes after a filter-type byte; an interlaced image splits each row among
// passes, each pass row rounded up to whole bytes and led by its own filter byte, so it inflates
// to at least what the same rows take without interlacing, the figure weighed here. The zlib
// header and checksum, counted as data, and the allowance make the bound err on the safe side.
bool TooShortForRows(std::span<const std::uint8_t> bytes, png_uint_32 width, png_uint_32 height,
                     int bitsPerPixel) {
    constexpr std::uint64_t kMostInflatedPerByte = 4 * 258;
    constexpr std::uint64_t kAllowance = 16;
    const std::uint64_t rows = std::uint64_t{height} * (1 + (std::uint64_t{width} * bitsPerPixel + 7) / 8);
    return rows > (IdatBytes(bytes) + kAllowance) * kMostInflatedPerByte;
}

int LoadedBits(int colourType, int depth) {
    if (colourType == PNG_COLOR_TYPE_GRAY && depth == 1)
        return 1;
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA ||
        colourType == PNG_COLOR_TYPE_PALETTE)
        return 8;
    return 24;
}

struct Ihdr {
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, channels = 0;
};

// Reads the chunks up to the first IDAT through `r` and checks the page the header declares
// against the layer's size caps and the file's IDAT data, before anything is allocated for it:
// the checks every reading of the header makes. A longjmp from libpng after this returns needs
// the caller's own setjmp.
int ReadHeader(Reader& r, std::span<const std::uint8_t> bytes, Ihdr& ihdr) {
    if (setjmp(png_jmpbuf(r.png)))
        return kDamaged;
    png_read_info(r.png, r.info);
    png_get_IHDR(r.png, r.info, &ihdr.width, &ihdr.height, &ihdr.depth, &ihdr.colourType, nullptr, nullptr,
                 nullptr);
    ihdr.channels = png_get_channels(r.png, r.info);
    if (int s = CheckSize(ihdr.width, ihdr.height, LoadedBits(ihdr.colourType, ihdr.depth)))
        return s;
    if (TooShortForRows(bytes, ihdr.width, ihdr.height, ihdr.depth * ihdr.channels))
        return kDamaged;
    return kOk;
}

} // namespace

int CheckData(std::span<const std::uint8_t> bytes) {
    if (!IsPng(bytes))
        return kBadFormat;
    const auto r = std::make_unique<Reader>();
    r->src.bytes = bytes;
    if (int s = OpenReader(*r))
        return s;
    Ihdr ihdr;
    return ReadHeader(*r, bytes, ihdr);
}

int Info(std::span<const std::uint8_t> bytes, ImageInfo& info) {
    if (!IsPng(bytes))
        return kBadFormat;
    const auto r = std::make_unique<Reader>();
    r->src.bytes = bytes;
    if (int s = OpenReader(*r))
        return s;
    // Refused here already: callers allocate from the header.
    Ihdr ihdr;
    if (int s = ReadHeader(*r, bytes, ihdr))
        return s;
    if (setjmp(png_jmpbuf(r->png)))
        return kDamaged;
    const png_uint_32 w = ihdr.width, h = ihdr.height;
    const int depth = ihdr.depth, colourType = ihdr.colourType;
    ImageInfo got;
    got.width = static_cast<int>(w);
    got.height = static_cast<int>(h);
    got.bits = LoadedBits(colourType, depth);
    got.fileBits = depth * ihdr.channels;
    png_uint_32 xr = 0, yr = 0;
    int unit = 0;
    if (png_get_pHYs(r->png, r->info, &xr, &yr, &unit)) {
        got.xres = xr;
        got.yres = yr;
        got.resUnit = unit;
    }
    info = got;
    return kOk;
}

int Load(std::span<const std::uint8_t> bytes, Image& image) {
    if (!IsPng(bytes))
        return kBadFormat;
    const auto r = std::make_unique<Reader>();
    r->src.bytes = bytes;
    if (int s = OpenReader(*r))
        return s;
    Ihdr ihdr;
    if (int s = ReadHeader(*r, bytes, ihdr))
        return s;
    if (setjmp(png_jmpbuf(r->png)))
        return kDamaged;
    const png_uint_32 w = ihdr.width, h = ihdr.height;
    const int depth = ihdr.depth, colourType = ihdr.colourType;
    const int bits = LoadedBits(colourType, depth);
    if (depth == 16)
        png_set_strip_16(r->png);
    if (colourType & PNG_COLOR_MASK_ALPHA)
        png_set_strip_alpha(r->png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth > 1 && depth < 8)
        png_set_expand_gray_1_2_4_to_8(r->png);
    if (colourType == PNG_COLOR_TYPE_PALETTE && depth < 8)
        png_set_packing(r->png);
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    // The transformations above give every colour type and depth rows laid out as the image's own
    // (1-bit grey packed, grey and palette one byte a pixel, RGB three), so libpng writes the rows
    // straight into the caller's image, through every interlacing pass; nothing else holds the page.
    const std::size_t stride = (static_cast<std::size_t>(w) * static_cast<std::size_t>(bits) + 7) / 8;
    if (png_get_rowbytes(r->png, r->info) != stride)
        return kUnsupported;
    if (!image.Allocate(static_cast<int>(w), static_cast<int>(h), bits))
        return kNoMemory;
    r->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        r->rows[y] = image.Row(static_cast<int>(y));
    png_read_image(r->png, r->rows.data());
    png_read_end(r->png, nullptr);
    // libpng leaves the padding bits of a 1-bit row as the file had them; the image keeps them clear.
    if (bits == 1 && (w & 7))
        for (png_uint_32 y = 0; y < h; ++y)
            ClearRowPadding(image.Row(static_cast<int>(y)), w);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp pal = nullptr;
        int n = 0;
        if (png_get_PLTE(r->png, r->info, &pal, &n) && pal) {
            for (int i = 0; i < n && i < 256; ++i)
                image.Palette()[static_cast<std::size_t>(i)] = {pal[i].red, pal[i].green, pal[i].blue};
            for (int i = n; i < 256; ++i)
                image.Palette()[static_cast<std::size_t>(i)] = {};
            image.SetPaletteSize(n);
        }
    }
    png_uint_32 xr = 0, yr = 0;
    int unit = 0;
    if (png_get_pHYs(r->png, r->info, &xr, &yr, &unit) && unit == PNG_RESOLUTION_METER)
        image.resolution = {std::round(MetresToInches(xr) * 100) / 100,
                            std::round(MetresToInches(yr) * 100) / 100, ResolutionUnit::Inch};
    return kOk;
}

namespace {

struct Writer {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> line;
    std::vector<png_color> palette;
    std::size_t lineBytes = 0;
    ~Writer() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

} // namespace

int Save(const Image& image, const Area& a, const EncodeOptions& options, std::vector<std::uint8_t>& out) {
    if (int s = CheckEncodeArea(image, a))
        return s;
    const int w = a.Width(), h = a.Height();
    const int bits = image.Bits();
    const bool grey = bits == 8 && image.IsGrey();
    const auto wr = std::make_unique<Writer>();
    out.clear();
    wr->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Silent);
    if (!wr->png)
        return kNoMemory;
    wr->info = png_create_info_struct(wr->png);
    if (!wr->info)
        return kNoMemory;
    wr->lineBytes =
        bits == 1 ? (static_cast<std::size_t>(w) + 7) / 8 : static_cast<std::size_t>(w) * (bits / 8);
    wr->line.resize(wr->lineBytes);
    if (setjmp(png_jmpbuf(wr->png)))
        return kWriteFailed;
    png_set_write_fn(wr->png, &out, WriteData, Flush);
    const int colourType = bits == 24            ? PNG_COLOR_TYPE_RGB
                           : (bits == 1 || grey) ? PNG_COLOR_TYPE_GRAY
                                                 : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(wr->png, wr->info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h),
                 bits == 1 ? 1 : 8, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (options.value >= 1 && options.value <= 9)
        png_set_compression_level(wr->png, options.value);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        // libpng refuses a pixel whose index lies past the stored palette.
        const int entries = PaletteEntriesFor(image, a);
        for (int i = 0; i < entries; ++i) {
            const Rgb& c = image.Palette()[static_cast<std::size_t>(i)];
            wr->palette.push_back({c.r, c.g, c.b});
        }
        png_set_PLTE(wr->png, wr->info, wr->palette.data(), static_cast<int>(wr->palette.size()));
    }
    const Resolution r = options.hasResolution ? options.resolution : image.resolution;
    if (r.x > 0 && r.y > 0 && r.x < 1e8 && r.y < 1e8) {
        // Without a unit the values are an aspect ratio, stored as they are.
        const double f = r.unit == ResolutionUnit::None         ? 1
                         : r.unit == ResolutionUnit::Centimetre ? 100
                                                                : 1 / 0.0254;
        png_set_pHYs(wr->png, wr->info, static_cast<png_uint_32>(std::lround(r.x * f)),
                     static_cast<png_uint_32>(std::lround(r.y * f)),
                     r.unit == ResolutionUnit::None ? PNG_RESOLUTION_UNKNOWN : PNG_RESOLUTION_METER);
    }
    png_write_info(wr->png, wr->info);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = image.Row(a.top + y);
        std::uint8_t* d = wr->line.data();
        if (bits == 1) {
            CopyBits(d, s, static_cast<std::size_t>(a.left), static_cast<std::size_t>(w), false);
        } else {
            const std::size_t bpp = static_cast<std::size_t>(bits / 8);
            std::memcpy(d, s + static_cast<std::size_t>(a.left) * bpp, wr->lineBytes);
        }
        png_write_row(wr->png, d);
    }
    png_write_end(wr->png, nullptr);
    return kOk;
}

} // namespace raster::png

// TIFF over libtiff. Reading goes through libtiff with messages caught per handle; writing
// encodes one page into memory with libtiff and then places it: a new file is written whole,
// an existing file gets the page after its last byte and one link in its directory chain
// rewritten, so earlier pages are never rewritten and appending costs the same at any page.
#include "raster/BitRows.h"
#include "raster/Codecs.h"
#include "raster/TiffBands.h"
#include "raster/TiffPageData.h"

#include "BitsFrom.h"
#include "Internal.h"

#include <tiffio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>

namespace raster {

namespace {

// Sizes libtiff may allocate for one request on our behalf.
constexpr tmsize_t kMaxSingleAlloc = tmsize_t{512} << 20;
// Pixels the RGBA fallback (which needs four bytes a pixel) accepts.
constexpr std::int64_t kMaxRgbaPixels = std::int64_t{1} << 26;
constexpr int kMaxPages = 65535;

int Quiet(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    if (user) {
        char buf[256];
        std::vsnprintf(buf, sizeof buf, fmt, ap);
        static_cast<std::string*>(user)->assign(buf);
    }
    return 1; // handled: nothing reaches stderr
}

constexpr const char* kOptionsInfo = "suite-open-options";

struct Options {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    std::string lastError;
    std::string lastWarning;
    // Directories (by offset) whose ColorMap libtiff ignored for a wrong count. libtiff then
    // quietly reads an 8-bit palette page as grey, which shows its indices as a near-black page.
    std::set<std::uint64_t> droppedColormaps;
    Options() {
        TIFFOpenOptionsSetErrorHandlerExtR(opts, Quiet, &lastError);
        TIFFOpenOptionsSetWarningHandlerExtR(opts, Warned, this);
        TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxSingleAlloc);
    }
    static int Warned(TIFF* tif, void* user, const char* module, const char* fmt, va_list ap) {
        auto* self = static_cast<Options*>(user);
        Quiet(tif, &self->lastWarning, module, fmt, ap);
        if (tif && self->lastWarning.find("\"ColorMap\"") != std::string::npos)
            self->droppedColormaps.insert(TIFFCurrentDirOffset(tif));
        // libjpeg only warns when a strip's data ends before its rows do, and hands out the rows
        // it lacks as grey (or, arithmetic-coded, as whatever zeros decode to) to the end of the
        // page: the strip is damaged, and the load ends there.
        if (IsCutJpegWarning(tif, module, self->lastWarning))
            self->lastError = self->lastWarning;
        return 1;
    }
    // Ties the options to an open handle, so the readers of its directories can ask them.
    TIFF* Attach(TIFF* tif) {
        if (tif)
            TIFFSetClientInfo(tif, this, kOptionsInfo);
        return tif;
    }
    ~Options() { TIFFOpenOptionsFree(opts); }
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
};

struct Closer {
    void operator()(TIFF* t) const {
        if (t)
            TIFFClose(t);
    }
};
using TiffPtr = std::unique_ptr<TIFF, Closer>;

// Writes the page's directory and closes the file, which flushes the memory image; an error that
// libtiff reported on the way counts as a failed write.
int FinishPage(TiffPtr& tif, const Options& o) {
    if (!TIFFWriteDirectory(tif.get()))
        return kWriteFailed;
    TIFFClose(tif.release());
    return o.lastError.empty() ? kOk : kWriteFailed;
}

// In-memory stream for libtiff's client interface: reads from a span, writes to a vector.
struct MemStream {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::vector<std::uint8_t>* out = nullptr;
    std::uint64_t pos = 0;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<MemStream*>(h);
    const std::size_t size = m->out ? m->out->size() : m->size;
    const std::uint8_t* data = m->out ? m->out->data() : m->data;
    if (n < 0 || m->pos >= size)
        return 0;
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), size - m->pos);
    std::memcpy(buf, data + m->pos, k);
    m->pos += k;
    return static_cast<tmsize_t>(k);
}

tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n) {
    auto* m = static_cast<MemStream*>(h);
    if (!m->out || n < 0)
        return -1;
    const std::uint64_t end = m->pos + static_cast<std::uint64_t>(n);
    if (end > (std::uint64_t{1} << 32))
        return -1;
    if (m->out->size() < end)
        m->out->resize(end);
    std::memcpy(m->out->data() + m->pos, buf, static_cast<std::size_t>(n));
    m->pos = end;
    return n;
}

toff_t MemSeek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<MemStream*>(h);
    const std::uint64_t size = m->out ? m->out->size() : m->size;
    std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : size;
    const std::uint64_t target = base + off; // libtiff passes negative offsets as wrapped values
    if (target > (std::uint64_t{1} << 40))
        return static_cast<toff_t>(-1);
    m->pos = target;
    return target;
}

int MemClose(thandle_t) {
    return 0;
}
toff_t MemSize(thandle_t h) {
    auto* m = static_cast<MemStream*>(h);
    return m->out ? m->out->size() : m->size;
}
int MemMap(thandle_t, void**, toff_t*) {
    return 0;
}
void MemUnmap(thandle_t, void*, toff_t) {}

TIFF* OpenMemory(MemStream& m, const char* mode, Options& o) {
    return o.Attach(TIFFClientOpenExt("memory", mode, &m, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                                      MemMap, MemUnmap, o.opts));
}

// Reads regular files only: a pipe or a device under the name is neither waited on nor read.
TIFF* OpenPath(const std::filesystem::path& path, const char* mode, Options& o) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    TIFF* tif = TIFFFdOpenExt(fd, path.c_str(), mode, o.opts);
    if (!tif)
        ::close(fd);
    return o.Attach(tif);
}

int CompressionCode(int c) {
    switch (c) {
    case COMPRESSION_NONE:
        return 0;
    case COMPRESSION_LZW:
        return 1;
    case COMPRESSION_PACKBITS:
        return 2;
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
        return 3;
    case COMPRESSION_CCITTFAX4:
        return 4;
    case COMPRESSION_CCITTFAX3:
        return 5;
    default:
        // JPEG and every other method: LZW rewrites the page at any depth without loss.
        return 1;
    }
}

// How a directory is decoded.
enum class Path { Bilevel, Grey, Palette, Rgb, RgbaFallback };

struct Layout {
    std::uint32_t width = 0, height = 0;
    std::uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG;
    std::uint16_t compression = COMPRESSION_NONE;
    Path path = Path::RgbaFallback;
    int bits = 24; // depth loaded
};

// Widest sample a TIFF holds (a 64-bit float), and more samples to a pixel than any image
// writer stores; a header beyond either is damaged.
constexpr std::uint16_t kMaxBitsPerSample = 64;
constexpr std::uint16_t kMaxSamplesPerPixel = 1024;

int ReadLayout(TIFF* tif, Layout& l) {
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) ||
        !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height))
        return kDamaged;
    if (l.width < 1 || l.height < 1)
        return kDamaged;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
    // Checked before anything multiplies them: the bits of a pixel, and sample offsets in a
    // row, then stay far inside an int.
    if (l.bps < 1 || l.bps > kMaxBitsPerSample || l.spp < 1 || l.spp > kMaxSamplesPerPixel)
        return kDamaged;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &l.compression);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = l.spp >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    if (const auto* o = static_cast<const Options*>(TIFFGetClientInfo(tif, kOptionsInfo));
        o && o->droppedColormaps.count(TIFFCurrentDirOffset(tif)))
        return kDamaged;
    const bool strips = !TIFFIsTiled(tif) && (l.planar == PLANARCONFIG_CONTIG || l.spp == 1);
    const bool minis = l.photometric == PHOTOMETRIC_MINISWHITE || l.photometric == PHOTOMETRIC_MINISBLACK;
    if (minis && l.spp == 1 && l.bps == 1) {
        l.path = strips ? Path::Bilevel : Path::RgbaFallback;
        l.bits = 1;
    } else if (minis && l.spp == 1 && (l.bps == 2 || l.bps == 4 || l.bps == 8 || l.bps == 16)) {
        l.path = strips ? Path::Grey : Path::RgbaFallback;
        l.bits = 8;
    } else if (l.photometric == PHOTOMETRIC_PALETTE && l.spp == 1 &&
               (l.bps == 1 || l.bps == 2 || l.bps == 4 || l.bps == 8)) {
        l.path = strips ? Path::Palette : Path::RgbaFallback;
        l.bits = 8;
        if (l.path == Path::RgbaFallback)
            l.bits = 24;
    } else if (l.photometric == PHOTOMETRIC_RGB && l.spp >= 3 && l.bps == 8 && strips) {
        l.path = Path::Rgb;
        l.bits = 24;
    } else if (l.photometric == PHOTOMETRIC_YCBCR && l.compression == COMPRESSION_JPEG && l.bps == 8 &&
               l.spp == 3 && strips) {
        l.path = Path::Rgb;
        l.bits = 24;
    } else {
        l.path = Path::RgbaFallback;
        l.bits = minis && l.spp == 1 ? 8 : 24;
        if (minis && l.spp == 1 && l.bps == 1)
            l.bits = 1;
    }
    // The size is weighed at the depth the page loads to: a bilevel page holds eight pixels a byte.
    if (int s = CheckSize(l.width, l.height, l.bits))
        return s;
    if (l.path == Path::RgbaFallback && static_cast<std::int64_t>(l.width) * l.height > kMaxRgbaPixels)
        return kUnsupported;
    return kOk;
}

void ReadResolution(TIFF* tif, double& x, double& y, int& unit) {
    float fx = 0, fy = 0;
    std::uint16_t u = RESUNIT_INCH;
    if (!TIFFGetField(tif, TIFFTAG_XRESOLUTION, &fx))
        fx = 0;
    if (!TIFFGetField(tif, TIFFTAG_YRESOLUTION, &fy))
        fy = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &u);
    x = std::isfinite(fx) && fx > 0 ? fx : 0;
    y = std::isfinite(fy) && fy > 0 ? fy : 0;
    unit = u;
}

// Writes the resolution tags; a resolution not known (0) writes none.
void WriteResolution(TIFF* t, const Resolution& r) {
    if (r.x > 0 && r.y > 0) {
        TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<float>(r.x));
        TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<float>(r.y));
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, static_cast<std::uint16_t>(r.unit));
    }
}

// The current directory's resolution as the image model keeps it.
Resolution PageResolution(TIFF* tif) {
    double x = 0, y = 0;
    int unit = RESUNIT_INCH;
    ReadResolution(tif, x, y, unit);
    return {x, y,
            unit == RESUNIT_CENTIMETER ? ResolutionUnit::Centimetre
            : unit == RESUNIT_NONE     ? ResolutionUnit::None
                                       : ResolutionUnit::Inch};
}

int FillInfo(TIFF* tif, ImageInfo& info) {
    Layout l;
    if (int s = ReadLayout(tif, l); s != kOk && s != kUnsupported)
        return s;
    info = {};
    info.width = static_cast<int>(l.width);
    info.height = static_cast<int>(l.height);
    info.bits = l.bits;
    info.fileBits = l.bps * l.spp;
    info.tiffCompression = l.compression;
    info.compression = CompressionCode(l.compression);
    info.tiffOneStrip = !TIFFIsTiled(tif) && TIFFNumberOfStrips(tif) == 1;
    std::uint16_t fillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
    info.tiffLowBitsFirst = fillOrder == FILLORDER_LSB2MSB;
    ReadResolution(tif, info.xres, info.yres, info.resUnit);
    return kOk;
}

// Reads the current directory's layout and weighs its data: what is checked before anything is
// allocated for the page, on every path (the RGBA reader too), so a few bytes announcing a huge
// page cost nothing but this check.
int CheckDirectory(TIFF* tif, Layout& l) {
    if (int s = ReadLayout(tif, l))
        return s;
    if (const TiffPageData data = CheckTiffPageData(tif); data != TiffPageData::Fits)
        return data == TiffPageData::NoDecoder ? kUnsupported : kDamaged;
    return kOk;
}

// Decodes the current directory into `out`, whose storage is reused when large enough.
int DecodeDirectory(TIFF* tif, Image& out) {
    Layout l;
    if (int s = CheckDirectory(tif, l))
        return s;
    // Every path but the RGBA one writes each byte of each row, or fails and the page is thrown
    // away; the RGBA one sets only the white bits of a bilevel page.
    const bool rgba = l.path == Path::RgbaFallback;
    if (!(rgba ? out.Allocate(static_cast<int>(l.width), static_cast<int>(l.height), l.bits)
               : out.AllocateToOverwrite(static_cast<int>(l.width), static_cast<int>(l.height), l.bits)))
        return kNoMemory;
    const int w = static_cast<int>(l.width);
    if (rgba) {
        const auto* o = static_cast<const Options*>(TIFFGetClientInfo(tif, kOptionsInfo));
        const TiffBands status = ReadTiffRgbaBands(
            tif, [o] { return o && !o->lastError.empty(); },
            [&](std::uint32_t first, std::uint32_t rows, const std::uint32_t* band) {
                for (std::uint32_t y = 0; y < rows; ++y) {
                    const std::uint32_t* src = band + static_cast<std::size_t>(y) * l.width;
                    std::uint8_t* d = out.Row(static_cast<int>(first + y));
                    for (int x = 0; x < w; ++x) {
                        const std::uint32_t p = src[x];
                        const int r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
                        if (l.bits == 1) {
                            if (r >= 128)
                                d[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
                        } else if (l.bits == 8) {
                            d[x] = static_cast<std::uint8_t>(r);
                        } else {
                            d[3 * x] = static_cast<std::uint8_t>(r);
                            d[3 * x + 1] = static_cast<std::uint8_t>(g);
                            d[3 * x + 2] = static_cast<std::uint8_t>(b);
                        }
                    }
                }
            });
        if (status != TiffBands::Ok)
            return status == TiffBands::Unsupported ? kUnsupported
                   : status == TiffBands::NoMemory  ? kNoMemory
                                                    : kDamaged;
    } else {
        if (l.compression == COMPRESSION_JPEG && l.photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        const tmsize_t lineSize = TIFFScanlineSize(tif);
        const std::uint64_t expected = (static_cast<std::uint64_t>(l.width) * l.bps * l.spp + 7) / 8;
        if (lineSize <= 0 || static_cast<std::uint64_t>(lineSize) < expected)
            return kDamaged;
        std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
        if (l.path == Path::Palette) {
            std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
            if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b)
                return kDamaged;
            const int n = 1 << l.bps;
            bool eightBit = true; // some writers store 8-bit values in the 16-bit map
            for (int i = 0; i < n; ++i)
                if (r[i] > 255 || g[i] > 255 || b[i] > 255)
                    eightBit = false;
            for (int i = 0; i < n; ++i)
                out.Palette()[i] =
                    eightBit ? Rgb{static_cast<std::uint8_t>(r[i]), static_cast<std::uint8_t>(g[i]),
                                   static_cast<std::uint8_t>(b[i])}
                             : Rgb{static_cast<std::uint8_t>(r[i] >> 8), static_cast<std::uint8_t>(g[i] >> 8),
                                   static_cast<std::uint8_t>(b[i] >> 8)};
            for (int i = n; i < 256; ++i)
                out.Palette()[i] = {};
            out.SetPaletteSize(n);
        }
        const bool whiteIsZero = l.photometric == PHOTOMETRIC_MINISWHITE;
        // A bilevel row in the file is a row of the page: it is read in place and turned so that
        // white is one, a word at a time.
        const std::size_t stride = out.Stride();
        const bool direct = l.path == Path::Bilevel && static_cast<std::size_t>(lineSize) == stride;
        // Codecs that meet bad data part way (a group 4 row with a code no table holds) report
        // it and go on to fill the rest of the page: the first row reported ends the load, so a
        // damaged stream costs only the rows before it.
        auto* o = static_cast<Options*>(TIFFGetClientInfo(tif, kOptionsInfo));
        if (l.compression == COMPRESSION_JBIG) {
            // libtiff's JBIG codec decodes whole strips only (a bilevel page, so its rows are
            // the page's): each is decoded straight into its rows. The codec only warns when the
            // stream holds fewer rows than the strip and leaves the rest unwritten: damage too.
            if (!direct || !o)
                return kUnsupported;
            std::uint32_t rowsPerStrip = l.height;
            TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
            rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, l.height);
            for (std::uint32_t first = 0, strip = 0; first < l.height; first += rowsPerStrip, ++strip) {
                const std::uint32_t rows = std::min(rowsPerStrip, l.height - first);
                const auto want = static_cast<tmsize_t>(stride * rows);
                o->lastWarning.clear();
                if (TIFFReadEncodedStrip(tif, strip, out.Row(static_cast<int>(first)), want) != want ||
                    !o->lastError.empty() || !o->lastWarning.empty())
                    return kDamaged;
                for (std::uint32_t y = first; y < first + rows; ++y) {
                    std::uint8_t* d = out.Row(static_cast<int>(y));
                    if (whiteIsZero)
                        InvertBytes(d, d, stride);
                    ClearRowPadding(d, static_cast<std::size_t>(w));
                }
            }
            out.resolution = PageResolution(tif);
            return kOk;
        }
        for (std::uint32_t y = 0; y < l.height; ++y) {
            std::uint8_t* d = out.Row(static_cast<int>(y));
            if (TIFFReadScanline(tif, direct ? d : line.data(), y, 0) < 0 || (o && !o->lastError.empty()))
                return kDamaged;
            const std::uint8_t* s = direct ? d : line.data();
            switch (l.path) {
            case Path::Bilevel:
                if (whiteIsZero)
                    InvertBytes(d, s, stride);
                else if (!direct)
                    std::memcpy(d, s, stride);
                ClearRowPadding(d, static_cast<std::size_t>(w));
                break;
            case Path::Grey:
            case Path::Palette:
                for (int x = 0; x < w; ++x) {
                    int v;
                    if (l.bps == 16) {
                        std::uint16_t v16;
                        std::memcpy(&v16, s + 2 * x, 2);
                        v = (v16 + 128) / 257;
                    } else if (l.bps == 8) {
                        v = s[x];
                    } else {
                        const int per = 8 / l.bps;
                        const int shift = 8 - l.bps * (x % per + 1);
                        v = (s[x / per] >> shift) & ((1 << l.bps) - 1);
                        if (l.path == Path::Grey)
                            v = v * 255 / ((1 << l.bps) - 1);
                    }
                    if (l.path == Path::Grey && whiteIsZero)
                        v = 255 - v;
                    d[x] = static_cast<std::uint8_t>(v);
                }
                break;
            case Path::Rgb: {
                const int spp = l.compression == COMPRESSION_JPEG ? 3 : l.spp;
                for (int x = 0; x < w; ++x) {
                    d[3 * x] = s[spp * x];
                    d[3 * x + 1] = s[spp * x + 1];
                    d[3 * x + 2] = s[spp * x + 2];
                }
                break;
            }
            case Path::RgbaFallback:
                break;
            }
        }
    }
    out.resolution = PageResolution(tif);
    return kOk;
}

// Pixel storage handed from one decode to the next on this thread: a caller that loads page
// after page into one image swaps between two buffers instead of allocating each page anew.
// Larger storage is not kept, so a huge page does not stay resident after its work ends.
thread_local Image t_decodeSpare;
constexpr std::size_t kMaxSpareBytes = std::size_t{32} << 20;

// Decodes and treats any error libtiff reported on the way (a bad code word, a short strip)
// as damage, even where libtiff itself carried on. `image` is untouched on failure.
int Decode(TIFF* tif, Options& o, Image& image) {
    o.lastError.clear();
    Image out = std::move(t_decodeSpare);
    t_decodeSpare = Image();
    int s = DecodeDirectory(tif, out);
    if (s == kOk && !o.lastError.empty())
        s = kDamaged;
    if (s != kOk) {
        if (out.StorageBytes() <= kMaxSpareBytes)
            t_decodeSpare = std::move(out);
        return s;
    }
    std::swap(image, out);
    if (out.StorageBytes() <= kMaxSpareBytes)
        t_decodeSpare = std::move(out);
    return kOk;
}

} // namespace

void TiffReleaseDecodeStorage() {
    t_decodeSpare = Image();
}

namespace {

bool HasTiffSignature(const std::uint8_t* b, std::size_t n) {
    return n >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                      (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43)));
}

// Status for a file libtiff would not open: missing, not a TIFF, or a damaged one.
int OpenFailure(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return kOpenFailed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return kOpenFailed;
    }
    std::uint8_t b[4] = {};
    const ssize_t n = ::read(fd, b, 4);
    ::close(fd);
    return n == 4 && HasTiffSignature(b, 4) ? kDamaged : kBadFormat;
}

int SelectPage(TIFF* tif, int page) {
    if (page < 0 || page > kMaxPages)
        return kBadPage;
    if (page == 0)
        return kOk;
    if (!TIFFSetDirectory(tif, static_cast<tdir_t>(page)))
        return kBadPage;
    return kOk;
}

int CountPages(TIFF* tif) {
    const tdir_t n = TIFFNumberOfDirectories(tif);
    return static_cast<int>(std::min<tdir_t>(n, kMaxPages));
}

// Fills `info` for page `page` (with the file's page count); leaves it untouched on failure.
int PageInfo(TIFF* tif, int page, ImageInfo& info) {
    if (int s = SelectPage(tif, page))
        return s;
    ImageInfo got;
    if (int s = FillInfo(tif, got))
        return s;
    TIFFSetDirectory(tif, 0);
    got.pages = CountPages(tif);
    info = got;
    return kOk;
}

int PageLoad(TIFF* tif, int page, Options& o, Image& image) {
    if (int s = SelectPage(tif, page))
        return s;
    return Decode(tif, o, image);
}

// ---- The directory chain, read without libtiff -------------------------------------------------

// Byte order of a TIFF file.
struct Endian {
    bool big = false;
    std::uint16_t U16(const std::uint8_t* p) const {
        return big ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                   : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
    }
    std::uint32_t U32(const std::uint8_t* p) const {
        return big ? (std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3])
                   : (std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 |
                      p[0]);
    }
    std::uint64_t U64(const std::uint8_t* p) const {
        const std::uint64_t a = U32(p), b = U32(p + 4);
        return big ? (a << 32 | b) : (b << 32 | a);
    }
    void Put32(std::uint8_t* p, std::uint32_t v) const {
        for (int i = 0; i < 4; ++i)
            p[big ? i : 3 - i] = static_cast<std::uint8_t>(v >> (8 * (3 - i)));
    }
};

bool PRead(int fd, std::uint8_t* buf, std::size_t n, std::uint64_t off) {
    while (n) {
        const ssize_t k = ::pread(fd, buf, n, static_cast<off_t>(off));
        if (k <= 0)
            return false;
        buf += k, n -= static_cast<std::size_t>(k), off += static_cast<std::uint64_t>(k);
    }
    return true;
}

// Reads a file's first eight bytes and the byte order they announce; false when they are not
// those of a TIFF.
bool ReadTiffHeader(int fd, std::uint64_t size, std::uint8_t (&header)[8], Endian& e) {
    if (size < 8 || !PRead(fd, header, 8, 0))
        return false;
    if (header[0] == 'I' && header[1] == 'I')
        e.big = false;
    else if (header[0] == 'M' && header[1] == 'M')
        e.big = true;
    else
        return false;
    return true;
}

// Walks a file's directory chain from its header with plain reads: per directory its entry count
// and its link to the next, usually from one small block read that often holds the next
// directories too. The walk can stop and go on later, so a reader walks only as far as the pages
// it needs. It counts directories as libtiff does and ends at a zero link, at a link outside the
// file or back into the chain, at a directory whose link cannot be read, at a BigTIFF directory
// claiming more than 65535 entries, or after kMaxPages directories.
class ChainWalker {
public:
    // Reads the header of `fd`, a file of `size` bytes. kBadFormat for a file that is not a TIFF,
    // kDamaged for a BigTIFF header cut short.
    int Start(int fd, std::uint64_t size) {
        m_fd = fd;
        m_size = size;
        std::uint8_t header[8];
        if (!ReadTiffHeader(fd, size, header, m_order))
            return kBadFormat;
        const std::uint16_t magic = m_order.U16(header + 2);
        if (magic == 42) {
            m_next = m_order.U32(header + 4);
            m_linkAt = 4;
        } else if (magic == 43) {
            std::uint8_t first[8];
            if (size < 16 || !PRead(fd, first, 8, 8))
                return kDamaged;
            m_big = true;
            m_next = m_order.U64(first);
            m_linkAt = 8;
        } else {
            return kBadFormat;
        }
        m_ended = m_next == 0;
        return kOk;
    }

    // Walks on until `count` directories are known or the chain ends; returns how many are known.
    std::size_t WalkTo(std::size_t count) {
        const std::uint64_t countBytes = m_big ? 8 : 2, entryBytes = m_big ? 20 : 12,
                            linkBytes = m_big ? 8 : 4;
        while (!m_ended && m_offsets.size() < count) {
            // Compared by subtraction: a BigTIFF offset near 2^64 must not wrap into the file.
            if (m_offsets.size() >= static_cast<std::size_t>(kMaxPages) || m_next < 8 || m_next > m_size ||
                m_size - m_next < countBytes || !m_seen.insert(m_next).second) {
                m_ended = true;
                break;
            }
            std::uint8_t b[8];
            if (!Read(m_next, b, countBytes)) {
                m_ended = true;
                break;
            }
            const std::uint64_t entries = m_big ? m_order.U64(b) : m_order.U16(b);
            const std::uint64_t at = m_next + countBytes + entries * entryBytes;
            if (entries > 65535 || at + linkBytes > m_size || !Read(at, b, linkBytes)) {
                m_ended = true;
                break;
            }
            m_offsets.push_back(m_next);
            m_linkAt = at;
            m_next = m_big ? m_order.U64(b) : m_order.U32(b);
            m_ended = m_next == 0;
        }
        return m_offsets.size();
    }
    std::size_t WalkAll() { return WalkTo(static_cast<std::size_t>(kMaxPages)); }

    bool Big() const { return m_big; }
    const Endian& Order() const { return m_order; }
    // Offsets of the directories walked so far, in chain order.
    const std::vector<std::uint64_t>& Offsets() const { return m_offsets; }
    // True once the walk can go no further.
    bool Ended() const { return m_ended; }
    // True when the chain ended at a zero link after its last directory.
    bool EndedAtZeroLink() const { return m_ended && m_next == 0; }
    // Where the link after the last directory walked lies (in the header when none was walked),
    // and the offset it holds (0 at the end of the chain).
    std::uint64_t LinkAt() const { return m_linkAt; }
    std::uint64_t Next() const { return m_next; }

private:
    // Serves small reads from one block, read again only when a read falls outside it.
    bool Read(std::uint64_t at, std::uint8_t* to, std::size_t n) {
        if (at < m_blockStart || at + n > m_blockStart + m_blockSize) {
            if (m_block.empty())
                m_block.resize(kBlock);
            m_blockStart = at;
            const ssize_t got = ::pread(m_fd, m_block.data(), kBlock, static_cast<off_t>(at));
            m_blockSize = got > 0 ? static_cast<std::uint64_t>(got) : 0;
            if (at + n > m_blockStart + m_blockSize)
                return false;
        }
        std::memcpy(to, m_block.data() + (at - m_blockStart), n);
        return true;
    }

    static constexpr std::size_t kBlock = 4096;
    int m_fd = -1;
    std::uint64_t m_size = 0;
    Endian m_order;
    bool m_big = false;
    bool m_ended = true;
    std::uint64_t m_next = 0, m_linkAt = 0;
    std::vector<std::uint64_t> m_offsets;
    std::unordered_set<std::uint64_t> m_seen;
    std::vector<std::uint8_t> m_block;
    std::uint64_t m_blockStart = 0, m_blockSize = 0;
};

} // namespace

int TiffPageCount(const std::filesystem::path& path, int& count) {
    Options o;
    TiffPtr tif(OpenPath(path, "r", o));
    if (!tif)
        return OpenFailure(path);
    count = CountPages(tif.get());
    return kOk;
}

int TiffReadInfo(const std::filesystem::path& path, int page, ImageInfo& info) {
    Options o;
    TiffPtr tif(OpenPath(path, "r", o));
    if (!tif)
        return OpenFailure(path);
    return PageInfo(tif.get(), page, info);
}

int TiffLoad(const std::filesystem::path& path, int page, Image& image) {
    Options o;
    TiffPtr tif(OpenPath(path, "r", o));
    if (!tif)
        return OpenFailure(path);
    return PageLoad(tif.get(), page, o, image);
}

namespace tiffmem {

int Info(std::span<const std::uint8_t> bytes, int page, ImageInfo& info) {
    Options o;
    MemStream m{bytes.data(), bytes.size(), nullptr, 0};
    TiffPtr tif(OpenMemory(m, "rm", o));
    if (!tif)
        return HasTiffSignature(bytes.data(), bytes.size()) ? kDamaged : kBadFormat;
    return PageInfo(tif.get(), page, info);
}

int Load(std::span<const std::uint8_t> bytes, int page, Image& image) {
    Options o;
    MemStream m{bytes.data(), bytes.size(), nullptr, 0};
    TiffPtr tif(OpenMemory(m, "rm", o));
    if (!tif)
        return HasTiffSignature(bytes.data(), bytes.size()) ? kDamaged : kBadFormat;
    return PageLoad(tif.get(), page, o, image);
}

int CheckData(std::span<const std::uint8_t> bytes, int page) {
    Options o;
    MemStream m{bytes.data(), bytes.size(), nullptr, 0};
    TiffPtr tif(OpenMemory(m, "rm", o));
    if (!tif)
        return HasTiffSignature(bytes.data(), bytes.size()) ? kDamaged : kBadFormat;
    if (int s = SelectPage(tif.get(), page))
        return s;
    Layout l;
    return CheckDirectory(tif.get(), l);
}

} // namespace tiffmem

namespace tiffhandle {

struct Handle {
    Options options;
    TiffPtr tif;
    // The directory chain of a classic TIFF, walked as far as the pages asked for so far; pages
    // are selected by these offsets. A BigTIFF's pages are counted by libtiff and selected by
    // number instead.
    ChainWalker chain;
    bool byOffset = false;
    int pages = 0;        // known so far
    bool counted = false; // `pages` is the file's page count
};

void HandleDeleter::operator()(Handle* handle) const {
    delete handle;
}

namespace {

void WalkTo(Handle& h, std::size_t count) {
    h.pages = static_cast<int>(h.chain.WalkTo(count));
    h.counted = h.chain.Ended();
}

int Select(Handle& h, int page) {
    if (page < 0)
        return kBadPage;
    if (page >= h.pages && !h.counted)
        WalkTo(h, static_cast<std::size_t>(page) + 1);
    if (page >= h.pages)
        return kBadPage;
    if (h.byOffset) {
        if (!TIFFSetSubDirectory(h.tif.get(), h.chain.Offsets()[static_cast<std::size_t>(page)]))
            return kDamaged;
        return kOk;
    }
    if (!TIFFSetDirectory(h.tif.get(), static_cast<tdir_t>(page)))
        return kBadPage;
    return kOk;
}

} // namespace

int Open(const std::filesystem::path& path, HandlePtr& out, bool countNow) {
    auto h = std::make_unique<Handle>();
    TIFF* tif = OpenPath(path, "r", h->options);
    if (!tif)
        return OpenFailure(path);
    h->tif.reset(tif);
    struct stat st {};
    if (::fstat(TIFFFileno(tif), &st) == 0 &&
        h->chain.Start(TIFFFileno(tif), static_cast<std::uint64_t>(st.st_size)) == kOk && !h->chain.Big()) {
        // Two directories tell a multi-page file from a single page.
        WalkTo(*h, countNow ? static_cast<std::size_t>(kMaxPages) : 2);
        h->byOffset = h->pages > 0;
    }
    if (!h->byOffset) {
        h->pages = CountPages(tif);
        h->counted = true;
    }
    if (h->pages < 1)
        return kDamaged;
    out.reset(h.release());
    return kOk;
}

int Pages(Handle& handle) {
    if (!handle.counted)
        WalkTo(handle, static_cast<std::size_t>(kMaxPages));
    return handle.pages;
}

int KnownPages(const Handle& handle) {
    return handle.pages;
}

bool Counted(const Handle& handle) {
    return handle.counted;
}

int Info(Handle& handle, int page, ImageInfo& info, PageFields& fields) {
    if (int s = Select(handle, page))
        return s;
    ImageInfo got;
    if (int s = FillInfo(handle.tif.get(), got))
        return s;
    got.pages = handle.pages;
    std::uint16_t photometric = 0;
    if (!TIFFGetField(handle.tif.get(), TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = got.fileBits >= 24 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    fields = {};
    fields.photometric = photometric;
    if (photometric == PHOTOMETRIC_YCBCR) {
        std::uint16_t sh = 2, sv = 2;
        TIFFGetFieldDefaulted(handle.tif.get(), TIFFTAG_YCBCRSUBSAMPLING, &sh, &sv);
        fields.subsamplingH = sh;
        fields.subsamplingV = sv;
    }
    std::uint32_t g3 = 0;
    if (got.tiffCompression == COMPRESSION_CCITTFAX3 &&
        TIFFGetField(handle.tif.get(), TIFFTAG_GROUP3OPTIONS, &g3))
        fields.group3Options = static_cast<int>(g3);
    info = got;
    return kOk;
}

int Load(Handle& handle, int page, Image& image) {
    if (int s = Select(handle, page))
        return s;
    return Decode(handle.tif.get(), handle.options, image);
}

} // namespace tiffhandle

namespace {

// The encoder's output buffer, kept for the thread. Left to itself libtiff allocates and clears
// one as large as a whole uncompressed strip for every page, which for a page written as one
// strip costs more than encoding it; the codecs flush a smaller buffer whenever it fills.
void UseWriteBuffer(TIFF* t) {
    constexpr std::size_t kWriteBuffer = std::size_t{256} << 10;
    thread_local std::vector<std::uint8_t> buffer(kWriteBuffer);
    TIFFWriteBufferSetup(t, buffer.data(), static_cast<tmsize_t>(buffer.size()));
}

int EncodeTo(const Image& image, const Area& a, int code, const EncodeOptions& options, bool bigEndian,
             std::vector<std::uint8_t>& out) {
    if (int s = CheckEncodeArea(image, a))
        return s;
    const int method = code & 0x0F;
    const int flags = code & ~0x0F;
    if (method > 6 || (flags & ~0x30) != 0 || code < 0)
        return kBadArgument;
    const bool ccitt = method == 3 || method == 4 || method == 5;
    if (ccitt && image.Bits() != 1)
        return kBadBits;
    const int w = a.Width(), h = a.Height();
    // JPEG takes grey or RGB samples only.
    int outBits = image.Bits();
    bool paletteAsRgb = false;
    if (method == 6) {
        if (image.Bits() == 1)
            outBits = 8;
        else if (image.Bits() == 8 && !image.IsGrey())
            outBits = 24, paletteAsRgb = true;
    }
    Options o;
    out.clear();
    MemStream m{nullptr, 0, &out, 0};
    TiffPtr tif(OpenMemory(m, bigEndian ? "wb" : "wl", o));
    if (!tif)
        return kWriteFailed;
    TIFF* t = tif.get();
    static constexpr std::uint16_t kCompression[] = {
        COMPRESSION_NONE,      COMPRESSION_LZW,       COMPRESSION_PACKBITS, COMPRESSION_CCITTRLE,
        COMPRESSION_CCITTFAX4, COMPRESSION_CCITTFAX3, COMPRESSION_JPEG};
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(w));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(h));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, kCompression[method]);
    const bool grey8 = outBits == 8 && (image.Bits() == 1 || image.IsGrey());
    if (outBits == 1) {
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    } else if (outBits == 8) {
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, grey8 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_PALETTE);
    } else {
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, method == 6 ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    }
    std::vector<std::uint16_t> map(768);
    if (outBits == 8 && !grey8) {
        for (int i = 0; i < 256; ++i) {
            map[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(image.Palette()[i].r * 257);
            map[static_cast<std::size_t>(256 + i)] = static_cast<std::uint16_t>(image.Palette()[i].g * 257);
            map[static_cast<std::size_t>(512 + i)] = static_cast<std::uint16_t>(image.Palette()[i].b * 257);
        }
        TIFFSetField(t, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    if (method == 6) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, 75);
        if (outBits == 24)
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    if (method == 5)
        TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, GROUP3OPT_2DENCODING);
    if (flags & 0x20)
        TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    WriteResolution(t, options.hasResolution ? options.resolution : image.resolution);
    std::uint32_t rows = (flags & 0x10) ? static_cast<std::uint32_t>(h) : TIFFDefaultStripSize(t, 0);
    if (method == 6)
        rows = std::max<std::uint32_t>(16, rows - rows % 16);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::min<std::uint32_t>(rows, static_cast<std::uint32_t>(h)));
    UseWriteBuffer(t);

    const std::size_t lineBytes = (static_cast<std::size_t>(w) * outBits + 7) / 8;
    std::vector<std::uint8_t> line(lineBytes);
    const bool bilevel = image.Bits() == 1 && outBits == 1;
    std::vector<std::uint8_t> scratch; // a bilevel area that starts inside a byte, for JPEG
    const bool plainCopy = image.Bits() == outBits && outBits > 1 && !paletteAsRgb;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* s = image.Row(a.top + y);
        if (bilevel) { // white is zero in the file
            CopyBits(line.data(), s, static_cast<std::size_t>(a.left), static_cast<std::size_t>(w), true);
            if (TIFFWriteScanline(t, line.data(), static_cast<std::uint32_t>(y), 0) < 0)
                return kWriteFailed;
            continue;
        }
        if (plainCopy) {
            std::memcpy(line.data(),
                        s + static_cast<std::size_t>(a.left) * static_cast<std::size_t>(outBits / 8),
                        lineBytes);
            if (TIFFWriteScanline(t, line.data(), static_cast<std::uint32_t>(y), 0) < 0)
                return kWriteFailed;
            continue;
        }
        if (image.Bits() == 1) { // as grey for JPEG: black 0, white 255
            const std::uint8_t* from =
                BitsFrom(s, static_cast<std::size_t>(a.left), static_cast<std::size_t>(w), scratch);
            ExpandBits(line.data(), from, static_cast<std::size_t>(w), 0, 255);
            if (TIFFWriteScanline(t, line.data(), static_cast<std::uint32_t>(y), 0) < 0)
                return kWriteFailed;
            continue;
        }
        std::fill(line.begin(), line.end(), 0);
        for (int x = 0; x < w; ++x) {
            const int sx = a.left + x;
            if (image.Bits() == 8 && paletteAsRgb) {
                const Rgb& c = image.Palette()[s[sx]];
                line[3 * static_cast<std::size_t>(x)] = c.r;
                line[3 * static_cast<std::size_t>(x) + 1] = c.g;
                line[3 * static_cast<std::size_t>(x) + 2] = c.b;
            } else if (image.Bits() == 8) {
                line[static_cast<std::size_t>(x)] = s[sx];
            } else {
                std::memcpy(&line[3 * static_cast<std::size_t>(x)], s + 3 * static_cast<std::size_t>(sx), 3);
            }
        }
        if (TIFFWriteScanline(t, line.data(), static_cast<std::uint32_t>(y), 0) < 0)
            return kWriteFailed;
    }
    return FinishPage(tif, o);
}

// Writes the current directory of `in`, a bilevel group 4 page, as a one-page TIFF in `out` by
// copying its compressed strips, with the fields EncodeTo writes for the page under `code`.
// kUnsupported, before anything is written, unless re-encoding would give the same pixels in the
// same strips: group 4 without options, white stored as zero, the fill order and the strip
// height the encoder would use. A strip that cannot be read is kUnsupported too, so the caller
// falls back to decoding, which tells what is wrong with it.
int CopyG4To(TIFF* in, Options& io, int code, const EncodeOptions& options, bool bigEndian,
             std::vector<std::uint8_t>& out) {
    const int method = code & 0x0F;
    const int flags = code & ~0x0F;
    if (code < 0 || method != 4 || (flags & ~0x30) != 0 || TIFFIsTiled(in))
        return kUnsupported;
    Layout l;
    if (ReadLayout(in, l) != kOk || l.path != Path::Bilevel || l.compression != COMPRESSION_CCITTFAX4 ||
        l.photometric != PHOTOMETRIC_MINISWHITE || l.bps != 1 || l.spp != 1)
        return kUnsupported;
    std::uint16_t fill = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(in, TIFFTAG_FILLORDER, &fill);
    if (fill != ((flags & 0x20) ? FILLORDER_LSB2MSB : FILLORDER_MSB2LSB))
        return kUnsupported;
    std::uint32_t g4 = 0;
    if (TIFFGetField(in, TIFFTAG_GROUP4OPTIONS, &g4) && g4 != 0)
        return kUnsupported;
    std::uint32_t inRows = l.height;
    TIFFGetFieldDefaulted(in, TIFFTAG_ROWSPERSTRIP, &inRows);
    inRows = std::min(inRows, l.height);
    if (inRows == 0)
        return kUnsupported;
    // Each strip is read whole into memory as its byte count says; one the file cannot hold is
    // left to the decoder to report.
    if (CheckTiffPageData(in) != TiffPageData::Fits)
        return kUnsupported;

    Options o;
    out.clear();
    MemStream m{nullptr, 0, &out, 0};
    TiffPtr tif(OpenMemory(m, bigEndian ? "wb" : "wl", o));
    if (!tif)
        return kWriteFailed;
    TIFF* t = tif.get();
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, l.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, l.height);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    if (flags & 0x20)
        TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    WriteResolution(t, options.hasResolution ? options.resolution : PageResolution(in));
    const std::uint32_t rows =
        std::min<std::uint32_t>((flags & 0x10) ? l.height : TIFFDefaultStripSize(t, 0), l.height);
    if (rows != inRows)
        return kUnsupported;
    const std::uint32_t strips = (l.height + rows - 1) / rows;
    if (TIFFNumberOfStrips(in) != strips)
        return kUnsupported;
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);

    thread_local std::vector<std::uint8_t> raw;
    io.lastError.clear();
    for (std::uint32_t k = 0; k < strips; ++k) {
        const std::uint64_t size = TIFFGetStrileByteCount(in, k);
        if (size == 0 || size > static_cast<std::uint64_t>(kMaxSingleAlloc))
            return kUnsupported;
        if (raw.size() < size)
            raw.resize(static_cast<std::size_t>(size));
        const tmsize_t n = TIFFReadRawStrip(in, k, raw.data(), static_cast<tmsize_t>(size));
        if (n <= 0 || static_cast<std::uint64_t>(n) != size || !io.lastError.empty())
            return kUnsupported;
        if (TIFFWriteRawStrip(t, k, raw.data(), n) != n)
            return kWriteFailed;
    }
    return FinishPage(tif, o);
}

int TypeSize(std::uint16_t type) {
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7:
        return 1;
    case 3:
    case 8:
        return 2;
    case 4:
    case 9:
    case 11:
    case 13:
        return 4;
    case 5:
    case 10:
    case 12:
        return 8;
    default:
        return 0;
    }
}

// Moves a one-page classic TIFF made by EncodeTo so that its byte 8 lands at file offset
// `base`: returns the bytes after the header with every offset shifted, the directory's offset
// in the file through `ifdAt`, and the position of its next-directory link through `nextAt`.
int Relocate(const std::vector<std::uint8_t>& mem, const Endian& e, std::uint64_t base,
             std::vector<std::uint8_t>& body, std::uint64_t& ifdAt, std::uint64_t& nextAt) {
    if (mem.size() < 8)
        return kWriteFailed;
    const std::uint64_t delta = base - 8;
    if (base + mem.size() >= (std::uint64_t{1} << 32))
        return kUnsupported; // classic TIFF cannot address past 4 GiB
    body.assign(mem.begin() + 8, mem.end());
    const std::uint32_t ifd = e.U32(&mem[4]);
    if (ifd < 8 || std::uint64_t{ifd} + 2 > mem.size())
        return kWriteFailed;
    const std::uint16_t n = e.U16(&mem[ifd]);
    if (std::uint64_t{ifd} + 2 + 12ull * n + 4 > mem.size())
        return kWriteFailed;
    auto at = [&](std::uint64_t memOffset) { return body.data() + (memOffset - 8); };
    for (std::uint16_t i = 0; i < n; ++i) {
        const std::uint64_t entry = ifd + 2 + 12ull * i;
        const std::uint16_t tag = e.U16(&mem[entry]);
        const std::uint16_t type = e.U16(&mem[entry + 2]);
        const std::uint32_t count = e.U32(&mem[entry + 4]);
        const int ts = TypeSize(type);
        if (ts == 0)
            return kWriteFailed;
        const std::uint64_t bytes = std::uint64_t{count} * static_cast<std::uint64_t>(ts);
        std::uint64_t valuesAt = entry + 8; // inline
        if (bytes > 4) {
            const std::uint32_t off = e.U32(&mem[entry + 8]);
            if (off < 8 || off + bytes > mem.size())
                return kWriteFailed;
            valuesAt = off;
            e.Put32(at(entry + 8), static_cast<std::uint32_t>(off + delta));
        }
        if (tag == TIFFTAG_STRIPOFFSETS || tag == TIFFTAG_TILEOFFSETS) {
            if (type != 4)
                return kUnsupported;
            for (std::uint32_t k = 0; k < count; ++k) {
                const std::uint64_t p = valuesAt + 4ull * k;
                e.Put32(at(p), static_cast<std::uint32_t>(e.U32(&mem[p]) + delta));
            }
        }
    }
    ifdAt = ifd + delta;
    nextAt = ifd + 2 + 12ull * n + delta;
    return kOk;
}

bool PWrite(int fd, const std::uint8_t* buf, std::size_t n, std::uint64_t off) {
    while (n) {
        const ssize_t k = ::pwrite(fd, buf, n, static_cast<off_t>(off));
        if (k <= 0)
            return false;
        buf += k, n -= static_cast<std::size_t>(k), off += static_cast<std::uint64_t>(k);
    }
    return true;
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Last directory of files this process appended to, so the next append to the same unchanged
// file need not walk the chain again.
struct ChainHint {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    int count = 0;
    std::uint64_t lastNextAt = 0;
};
std::mutex g_hintMutex;
ChainHint g_hint;

std::int64_t MtimeNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Makes the one-page TIFF to place, in the byte order asked for (true: big-endian).
using PageMaker = std::function<int(bool bigEndian, std::vector<std::uint8_t>& out)>;

int InsertIntoFile(int fd, const struct stat& st, const PageMaker& make, int index) {
    std::uint8_t header[8];
    const auto size = static_cast<std::uint64_t>(st.st_size);
    Endian e;
    if (!ReadTiffHeader(fd, size, header, e))
        return kBadFormat;
    const std::uint16_t magic = e.U16(header + 2);
    if (magic == 43)
        return kUnsupported; // BigTIFF
    if (magic != 42)
        return kBadFormat;

    // Where the link to patch is, and what it points at now.
    std::uint64_t linkAt = 4;
    std::uint32_t oldTarget = e.U32(header + 4);
    bool haveHint = false;
    int hintCount = 0;
    {
        std::lock_guard lock(g_hintMutex);
        if (g_hint.dev == st.st_dev && g_hint.ino == st.st_ino && g_hint.size == st.st_size &&
            g_hint.mtimeNs == MtimeNs(st) && index >= g_hint.count && g_hint.lastNextAt + 4 <= size) {
            std::uint8_t b[4];
            if (PRead(fd, b, 4, g_hint.lastNextAt) && e.U32(b) == 0) {
                linkAt = g_hint.lastNextAt;
                oldTarget = 0;
                haveHint = true;
                hintCount = g_hint.count;
            }
        }
    }
    int count = hintCount;
    if (!haveHint) {
        ChainWalker chain;
        if (int s = chain.Start(fd, size))
            return s;
        const std::size_t want = static_cast<std::size_t>(index);
        if (chain.WalkTo(want) < want && !chain.EndedAtZeroLink())
            return kDamaged;
        count = static_cast<int>(chain.Offsets().size());
        linkAt = chain.LinkAt();
        oldTarget = static_cast<std::uint32_t>(chain.Next());
    }

    std::vector<std::uint8_t> mem;
    if (int s = make(e.big, mem))
        return s;
    const std::uint64_t base = (size + 1) & ~std::uint64_t{1}; // directories start on a word boundary
    std::vector<std::uint8_t> body;
    std::uint64_t ifdAt = 0, nextAt = 0;
    if (int s = Relocate(mem, e, base, body, ifdAt, nextAt))
        return s;
    e.Put32(body.data() + (nextAt - base), oldTarget);
    if (base > size)
        body.insert(body.begin(), 0);
    // Data first, link last: until the link is written the file reads as before.
    if (!PWrite(fd, body.data(), body.size(), size)) {
        if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
            // The file keeps its old pages either way; the stray tail is unreferenced.
        }
        return kWriteFailed;
    }
    std::uint8_t link[4];
    e.Put32(link, static_cast<std::uint32_t>(ifdAt));
    if (!PWrite(fd, link, 4, linkAt)) {
        if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
        }
        return kWriteFailed;
    }
    struct stat after {};
    std::lock_guard lock(g_hintMutex);
    if (oldTarget == 0 && ::fstat(fd, &after) == 0) {
        g_hint = {after.st_dev, after.st_ino, after.st_size, MtimeNs(after), count + 1, nextAt};
    } else {
        g_hint = {};
    }
    return kOk;
}

} // namespace

int TiffEncode(const Image& image, const Area& area, int code, const EncodeOptions& options,
               std::vector<std::uint8_t>& out) {
    return EncodeTo(image, area, code, options, false, out);
}

namespace {

// Places the page `make` gives as page `index` of `path`: appended in place to an existing file,
// or as a new file.
int PlacePage(const std::filesystem::path& path, int index, const PageMaker& make) {
    if (index < 0)
        return kBadPage;
    Fd f;
    f.fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (f.fd >= 0 && ::fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        return InsertIntoFile(f.fd, st, make, index);
    if (f.fd < 0 && errno != ENOENT)
        return kOpenFailed;
    if (f.fd >= 0 && !S_ISREG(st.st_mode))
        return kOpenFailed;
    std::vector<std::uint8_t> mem;
    if (int s = make(false, mem))
        return s;
    return WriteFileReplacing(path, mem);
}

} // namespace

namespace tiffhandle {

int CopyG4Page(Handle& handle, int page, const std::filesystem::path& path, int code, int index,
               const EncodeOptions& options) {
    if (int s = Select(handle, page))
        return s;
    return PlacePage(path, index, [&](bool big, std::vector<std::uint8_t>& mem) {
        return CopyG4To(handle.tif.get(), handle.options, code, options, big, mem);
    });
}

} // namespace tiffhandle

int TiffWritePage(const std::filesystem::path& path, const Image& image, const Area& area, int code,
                  int index, const EncodeOptions& options) {
    return PlacePage(path, index, [&](bool big, std::vector<std::uint8_t>& mem) {
        return EncodeTo(image, area, code, options, big, mem);
    });
}

// ---- Reading a file page after page ----------------------------------------------------------

namespace {

struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    static Identity Of(const struct stat& st) { return {st.st_dev, st.st_ino, st.st_size, MtimeNs(st)}; }
    bool operator==(const Identity&) const = default;
};

} // namespace

// Reads through the viewers' open-once handle; adds the identity of the file opened, so a caller
// keeping it between calls can tell when the file changed.
struct TiffFile::Impl {
    tiffhandle::HandlePtr handle;
    Identity identity;
};

TiffFile::TiffFile(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
TiffFile::~TiffFile() = default;

int TiffFile::Open(const std::filesystem::path& path, std::unique_ptr<TiffFile>& out) {
    auto impl = std::make_unique<Impl>();
    if (int s = tiffhandle::Open(path, impl->handle, true))
        return s;
    struct stat st {};
    if (::fstat(TIFFFileno(impl->handle->tif.get()), &st) != 0)
        return kOpenFailed;
    impl->identity = Identity::Of(st);
    out.reset(new TiffFile(std::move(impl)));
    return kOk;
}

int TiffFile::PageCount() const {
    return tiffhandle::Pages(*m_impl->handle);
}

bool TiffFile::Unchanged(const std::filesystem::path& path) const {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && Identity::Of(st) == m_impl->identity;
}

int TiffFile::ReadInfo(int page, ImageInfo& info) {
    tiffhandle::PageFields fields;
    return tiffhandle::Info(*m_impl->handle, page, info, fields);
}

int TiffFile::Load(int page, Image& image) {
    return tiffhandle::Load(*m_impl->handle, page, image);
}

int TiffFile::CopyG4Page(int page, const std::filesystem::path& path, int code, int index,
                         const EncodeOptions& options) {
    return tiffhandle::CopyG4Page(*m_impl->handle, page, path, code, index, options);
}

int TiffChainPageCount(const std::filesystem::path& path, int& count) {
    Fd f;
    f.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (f.fd < 0)
        return kOpenFailed;
    struct stat st {};
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return kOpenFailed;
    {
        std::lock_guard lock(g_hintMutex);
        if (g_hint.dev == st.st_dev && g_hint.ino == st.st_ino && g_hint.size == st.st_size &&
            g_hint.mtimeNs == MtimeNs(st) && g_hint.count > 0) {
            count = g_hint.count;
            return kOk;
        }
    }
    ChainWalker chain;
    if (int s = chain.Start(f.fd, static_cast<std::uint64_t>(st.st_size)))
        return s;
    const int pages = static_cast<int>(chain.WalkAll());
    if (pages == 0)
        return kDamaged;
    count = pages;
    if (!chain.Big() && pages < kMaxPages && chain.EndedAtZeroLink()) {
        // The chain ends cleanly: the next append to this file can link in without walking it.
        std::lock_guard lock(g_hintMutex);
        g_hint = {st.st_dev, st.st_ino, st.st_size, MtimeNs(st), count, chain.LinkAt()};
    }
    return kOk;
}

} // namespace raster

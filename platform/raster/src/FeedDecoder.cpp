// Progressive TIFF decoding over libtiff's client interface. The stream reads the caller's bytes
// of the current call (libtiff reads only inside our calls, and keeps what it read of the
// directory itself); its size is what has arrived, so libtiff never reads past it. Strips are decoded from
// the caller's buffer where they lie (TIFFReadFromUserBuffer), which lets a cut strip be decoded as far as it
// goes.
#include "raster/FeedDecoder.h"

#include "raster/BitRows.h"
#include "raster/Codecs.h"
#include "raster/Status.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace raster {

namespace {

constexpr tmsize_t kMaxSingleAlloc = tmsize_t{512} << 20;

struct Stream {
    const std::span<const std::uint8_t>* bytes = nullptr;
    std::uint64_t pos = 0;
};

tmsize_t StreamRead(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<Stream*>(h);
    const std::size_t size = s->bytes->size();
    if (n < 0 || s->pos >= size)
        return 0;
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), size - s->pos);
    std::memcpy(buf, s->bytes->data() + s->pos, k);
    s->pos += k;
    return static_cast<tmsize_t>(k);
}
tmsize_t StreamWrite(thandle_t, void*, tmsize_t) {
    return -1;
}
toff_t StreamSeek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<Stream*>(h);
    const std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->bytes->size();
    const std::uint64_t target = base + off;
    if (target > (std::uint64_t{1} << 40))
        return static_cast<toff_t>(-1);
    s->pos = target;
    return target;
}
int StreamClose(thandle_t) {
    return 0;
}
toff_t StreamSize(thandle_t h) {
    return static_cast<Stream*>(h)->bytes->size();
}
int StreamMap(thandle_t, void**, toff_t*) {
    return 0;
}
void StreamUnmap(thandle_t, void*, toff_t) {}

int Capture(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    char buf[256];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    static_cast<std::string*>(user)->assign(buf);
    return 1;
}

// Rows of a strip that hold real data when a codec warned of a premature end ("... at line N
// of strip ..."): the rows above the one it names, whose own decoding ran into the cut and is
// not to be trusted. -1 without such a warning.
int WarnedRow(const std::string& warning) {
    const auto at = warning.find("at line ");
    if (at == std::string::npos)
        return -1;
    long row = 0;
    std::size_t i = at + 8;
    bool digits = false;
    for (; i < warning.size() && warning[i] >= '0' && warning[i] <= '9' && row < (1L << 30); ++i) {
        row = row * 10 + (warning[i] - '0');
        digits = true;
    }
    return digits ? static_cast<int>(std::max(row - 1, 0L)) : -1;
}

} // namespace

struct FeedDecoder::Tiff {
    Stream stream;
    std::string warning;
    std::string error;
    TIFFOpenOptions* options = nullptr;
    TIFF* tif = nullptr;
    ~Tiff() {
        if (tif)
            TIFFClose(tif);
        if (options)
            TIFFOpenOptionsFree(options);
    }
};

FeedDecoder::FeedDecoder() = default;
FeedDecoder::~FeedDecoder() = default;

void FeedDecoder::Feed(std::span<const std::uint8_t> arrived) {
    Read(arrived);
    if (!m_tiff)
        TryOpen();
    if (m_progressive)
        DecodeAvailable(false);
    m_bytes = {};
}

void FeedDecoder::Read(std::span<const std::uint8_t> arrived) {
    if (m_finished)
        throw std::logic_error("raster::FeedDecoder: fed after Finish");
    m_bytes = arrived;
}

void FeedDecoder::TryOpen() {
    // Header (8 bytes) and the first directory must be there; libtiff refuses a directory that
    // runs past the end of what arrived, and we simply try again with more bytes.
    if (m_bytes.size() < 8)
        return;
    auto t = std::make_unique<Tiff>();
    t->stream.bytes = &m_bytes;
    t->options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(t->options, Capture, &t->error);
    TIFFOpenOptionsSetWarningHandlerExtR(t->options, Capture, &t->warning);
    TIFFOpenOptionsSetMaxSingleMemAlloc(t->options, kMaxSingleAlloc);
    t->tif = TIFFClientOpenExt("feed", "rm", &t->stream, StreamRead, StreamWrite, StreamSeek, StreamClose,
                               StreamSize, StreamMap, StreamUnmap, t->options);
    if (!t->tif)
        return;
    TIFF* tif = t->tif;
    std::uint32_t width = 0, height = 0;
    std::uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    const bool bilevel = bits == 1 && samples == 1 && !TIFFIsTiled(tif) &&
                         (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
    m_tiff = std::move(t);
    if (!bilevel || !m_image.Allocate(static_cast<int>(width), static_cast<int>(height), 1))
        return; // decoded whole at the end
    std::fill(m_image.Pixels().begin(), m_image.Pixels().end(), std::uint8_t{0xFF});
    float xres = 0, yres = 0;
    std::uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres)) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        m_image.resolution.x = xres;
        m_image.resolution.y = yres;
        if (unit >= RESUNIT_NONE && unit <= RESUNIT_CENTIMETER)
            m_image.resolution.unit = static_cast<ResolutionUnit>(unit);
    }
    m_invert = photometric == PHOTOMETRIC_MINISWHITE;
    m_progressive = TIFFStripSize(tif) > 0;
    if (m_progressive)
        m_stripBuffer.resize(static_cast<std::size_t>(TIFFStripSize(tif)));
}

void FeedDecoder::PlaceRows(const std::uint8_t* raw, int firstRow, int rows) {
    const int end = std::min(firstRow + rows, m_image.Height());
    if (end > firstRow) {
        // Strip rows and image rows are both (width + 7) / 8 bytes with nothing between them,
        // so the rows go over in one run.
        std::uint8_t* dst = m_image.Row(firstRow);
        const std::size_t n = m_image.Stride() * static_cast<std::size_t>(end - firstRow);
        if (m_invert)
            InvertBytes(dst, raw, n);
        else
            std::memcpy(dst, raw, n);
        // The file's padding bits are not pixels, and inverting sets the usual zero ones.
        if (m_image.Width() & 7)
            for (int y = firstRow; y < end; ++y)
                ClearRowPadding(m_image.Row(y), static_cast<std::size_t>(m_image.Width()));
    }
    m_rowsReady = std::max(m_rowsReady, std::min(firstRow + rows, m_image.Height()));
}

void* FeedDecoder::Input(std::uint64_t offset) const {
    // libtiff's signature asks for a writable input, but it leaves the bytes as they were.
    return const_cast<std::uint8_t*>(m_bytes.data() + offset);
}

void FeedDecoder::DecodeAvailable(bool final) {
    TIFF* tif = m_tiff->tif;
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const std::uint32_t height = static_cast<std::uint32_t>(m_image.Height());
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
    const std::uint32_t strips = TIFFNumberOfStrips(tif);
    const std::size_t rowBytes = static_cast<std::size_t>((m_image.Width() + 7) / 8);
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    while (m_nextStrip < strips) {
        const std::uint32_t firstRow = m_nextStrip * rowsPerStrip;
        if (firstRow >= height)
            break;
        const int stripRows = static_cast<int>(std::min(rowsPerStrip, height - firstRow));
        int err = 0;
        const std::uint64_t offset = TIFFGetStrileOffsetWithErr(tif, m_nextStrip, &err);
        const std::uint64_t count = err ? 0 : TIFFGetStrileByteCountWithErr(tif, m_nextStrip, &err);
        if (err || count == 0 || offset > m_bytes.size())
            return;
        const std::size_t outSize = rowBytes * static_cast<std::size_t>(stripRows);
        if (outSize > m_stripBuffer.size())
            return;
        const std::uint64_t available = std::min<std::uint64_t>(count, m_bytes.size() - offset);
        if (available == count) {
            m_tiff->warning.clear();
            if (!TIFFReadFromUserBuffer(tif, m_nextStrip, Input(offset), static_cast<tmsize_t>(count),
                                        m_stripBuffer.data(), static_cast<tmsize_t>(outSize)))
                return; // damaged strip: what is above it stays
            int rows = stripRows;
            const int warned = WarnedRow(m_tiff->warning);
            if (warned >= 0 && warned < stripRows)
                rows = warned;
            PlaceRows(m_stripBuffer.data(), static_cast<int>(firstRow), rows);
            if (rows < stripRows)
                return;
            ++m_nextStrip;
            m_partialTried = 0;
            continue;
        }
        // Part of the strip is here.
        if (compression == COMPRESSION_NONE) {
            const int rows = static_cast<int>(std::min<std::uint64_t>(available / rowBytes, stripRows));
            PlaceRows(m_bytes.data() + offset, static_cast<int>(firstRow), rows);
            return;
        }
        // Decoding a cut strip starts again at its top: do it only when a fair share of new
        // bytes arrived since the last try, so a page fed in small chunks costs a few decodes.
        const std::size_t step = std::max<std::size_t>(1024, m_partialTried / 8);
        if (!final && available < m_partialTried + step)
            return;
        m_partialTried = static_cast<std::size_t>(available);
        m_tiff->warning.clear();
        if (!TIFFReadFromUserBuffer(tif, m_nextStrip, Input(offset), static_cast<tmsize_t>(available),
                                    m_stripBuffer.data(), static_cast<tmsize_t>(outSize)))
            return;
        const int warned = WarnedRow(m_tiff->warning);
        if (warned < 0)
            return; // no row named: nothing here is known to be real data
        PlaceRows(m_stripBuffer.data(), static_cast<int>(firstRow), std::min(warned, stripRows));
        return;
    }
}

int FeedDecoder::Finish(std::span<const std::uint8_t> file) {
    Read(file);
    m_finished = true;
    // The caller's bytes go once this returns: libtiff's handle on them goes too.
    struct Drop {
        FeedDecoder& decoder;
        ~Drop() {
            decoder.m_bytes = {};
            decoder.m_tiff.reset();
        }
    } drop{*this};
    if (!m_tiff)
        TryOpen();
    if (m_progressive) {
        DecodeAvailable(true);
        return m_rowsReady >= m_image.Height() ? kOk : kDamaged;
    }
    Image whole;
    const int status = Decode(FileFormat::Tiff, file, 0, whole);
    if (status != kOk)
        return status;
    m_image = std::move(whole);
    m_rowsReady = m_image.Height();
    return kOk;
}

std::pair<int, int> FeedDecoder::TakeNewRows() {
    const std::pair<int, int> rows{m_rowsTaken, m_rowsReady};
    m_rowsTaken = m_rowsReady;
    return rows;
}

} // namespace raster

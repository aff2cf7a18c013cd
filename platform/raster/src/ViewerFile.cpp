/*
 * Identifies an image file from its first bytes, describes its pages, loads them, and writes
 * images back out. Open builds a complete state object and swaps it in only on success; the page
 * calls then work from that object, through a kept handle for TIFF or the file's bytes in memory
 * for other formats. A TIFF's page count may grow as later pages are reached, so those calls
 * refresh it after using the handle. The helpers at the top turn raw header values into format
 * codes, text, dots per inch and memory sizes.
 */
#include "raster/ViewerFile.h"

#include "ascii/Ascii.h"

#include "Internal.h"
#include "raster/BitRows.h"

#include <sys/stat.h>

#include <algorithm>
#include <bitset>
#include <cctype>
#include <vector>

namespace raster {

namespace {

namespace fc = formatcode;

// TIFF Compression tag values used here.
constexpr int kNone = 1, kMh = 2, kG3 = 3, kG4 = 4, kLzw = 5, kOldJpeg = 6, kJpeg = 7, kAdobeDeflate = 8,
              kPackBits = 32773, kDeflate = 32946;
// Photometric values.
constexpr int kSeparated = 5, kYcbcr = 6;

// The Group 3 options matter for compression 3 alone, where bit 0 marks two-dimensional coding. A
// value not listed keeps its number in the text: 50000 gives "Other (50000)".
std::string TiffCompressionText(int compression, int group3Options) {
    switch (compression) {
    case kNone:
        return "None";
    case kMh:
        return "CCITT Modified Huffman";
    case kG3:
        return group3Options & 1 ? "CCITT Group 3, 2-D" : "CCITT Group 3, 1-D";
    case kG4:
        return "CCITT Group 4";
    case kLzw:
        return "LZW";
    case kOldJpeg:
    case kJpeg:
        return "JPEG";
    case kPackBits:
        return "PackBits";
    case kAdobeDeflate:
    case kDeflate:
        return "Deflate";
    default:
        return "Other (" + std::to_string(compression) + ")";
    }
}

// Colour splits only the uncompressed, LZW and PackBits codes, and whatever is neither separated
// nor YCbCr, grey and bilevel included, takes the Rgb code. The result 0 means that no code exists
// for the compression, as for Deflate, which still gets a name from TiffCompressionText.
int TiffFormatCode(int compression, const tiffhandle::PageFields& f) {
    const bool cmyk = f.photometric == kSeparated;
    const bool ycbcr = f.photometric == kYcbcr;
    switch (compression) {
    case kNone:
        return cmyk ? fc::kTiffNoneCmyk : ycbcr ? fc::kTiffNoneYcbcr : fc::kTiffNoneRgb;
    case kLzw:
        return cmyk ? fc::kTiffLzwCmyk : ycbcr ? fc::kTiffLzwYcbcr : fc::kTiffLzwRgb;
    case kPackBits:
        return cmyk ? fc::kTiffPackBitsCmyk : ycbcr ? fc::kTiffPackBitsYcbcr : fc::kTiffPackBitsRgb;
    case kMh:
        return fc::kTiffCcitt;
    case kG3:
        return f.group3Options & 1 ? fc::kTiffG3TwoD : fc::kTiffG3OneD;
    case kG4:
        return fc::kTiffG4;
    case kOldJpeg:
    case kJpeg:
        return f.subsamplingH == 2 && f.subsamplingV == 2 ? fc::kTiffJpeg411 : fc::kTiffJpeg422;
    default:
        return 0;
    }
}

// Luma sampling factors from the first frame header of a JPEG stream; false when none is found.
bool JpegSampling(std::span<const std::uint8_t> b, int& h, int& v) {
    // Starts past the two bytes of the SOI marker, which are not checked here. Each round needs
    // four bytes: the marker and its segment length.
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF)
            return false;
        const int marker = b[i + 1];
        // Fill bytes may precede a marker; moving by one byte lets the last 0xFF pair with the
        // marker code.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        const std::size_t length = static_cast<std::size_t>(b[i + 2] << 8 | b[i + 3]);
        // C4, C8 and CC lie in the frame header range but are not frame headers: they are Huffman
        // tables, a reserved code and arithmetic coding conditioning.
        const bool sof =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            // The length counts its own two bytes: 2 + 1 precision + 2 height + 2 width + 1
            // component count + 3 for one component = 11. With the whole segment inside the data,
            // the reads up to i + 11 below stay in range.
            if (length < 11 || i + 2 + length > b.size())
                return false;
            const int components = b[i + 9];
            const int sampling = b[i + 11];
            // The high four bits are the horizontal factor and the low four the vertical: 0x22
            // gives 2 and 2. With a single component there is nothing to subsample against, so its
            // factors are reported as 1.
            h = components == 1 ? 1 : sampling >> 4;
            v = components == 1 ? 1 : sampling & 15;
            return true;
        }
        // Frame headers come before the scan, so reaching the scan ends the search.
        if (marker == 0xDA || length < 2)
            return false;
        i += 2 + length;
    }
    return false;
}

// The same unit number means different things by format: 2 is per inch in TIFF but per centimetre
// in JPEG. For example, 100 per centimetre becomes 254. The result 0 stands for a resolution that
// is absent or has no absolute unit.
double ToDpi(double value, int unit, FileFormat format) {
    if (value <= 0)
        return 0;
    switch (format) {
    case FileFormat::Tiff:
        return unit == 3 ? value * 2.54 : unit == 1 ? 0 : value;
    case FileFormat::Jpeg:
        return unit == 1 ? value : unit == 2 ? value * 2.54 : 0;
    case FileFormat::Png:
        return unit == 1 ? MetresToInches(value) : 0;
    default:
        return value;
    }
}

// Rows are padded to whole 32-bit words: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
// words, so 32 bytes. The casts come before the multiplication so that large pages do not overflow
// an int.
std::uint64_t MemorySize(int width, int height, int bits) {
    const std::uint64_t row =
        (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
    return row * static_cast<std::uint64_t>(height);
}

// TGA has no signature at its start, so the extension decides, and Open asks only when the bytes
// matched nothing else.
bool HasTgaExtension(const std::filesystem::path& path) {
    return ascii::EqualNoCase(path.extension().string(), ".tga");
}

} // namespace

// Only classifies a code; Open and LoadPage do not consult it, so a caller that wants to refuse
// these formats must ask.
bool IsRefusedFormat(int code) {
    return code == fc::kGif || code == fc::kTiffLzwRgb || code == fc::kTiffLzwCmyk ||
           code == fc::kTiffLzwYcbcr;
}

// Everything that belongs to one open file, so that replacing the object replaces all of it.
// Either `tiff` or `bytes` is filled, according to `format`.
struct ViewerDocument::Impl {
    std::filesystem::path path;
    FileFormat format = FileFormat::Unknown;
    tiffhandle::HandlePtr tiff;
    std::vector<std::uint8_t> bytes; // formats other than TIFF
    std::uint64_t sizeOnDisk = 0;
    // 0 means that nothing is open. For a TIFF this is the number known so far, which can be below
    // the real total until the pages are counted.
    int pages = 0;
};

// An empty Impl stands for a closed document, so the methods use m_impl without a null check.
ViewerDocument::ViewerDocument() : m_impl(std::make_unique<Impl>()) {}
ViewerDocument::~ViewerDocument() = default;

// The old document is closed first, so a failed Open leaves the document empty rather than on the
// previous file. Each early return drops the half-built Impl along with whatever it holds.
int ViewerDocument::Open(const std::filesystem::path& path, PageCounting counting) {
    Close();
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return kOpenFailed;
    impl->sizeOnDisk = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t head[128] = {};
    std::size_t got = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    } else {
        return kOpenFailed;
    }
    // A file shorter than the buffer is sniffed on the bytes actually read, not on the zeros after
    // them.
    impl->format = SniffFormat(std::span<const std::uint8_t>(head, got));
    if (impl->format == FileFormat::Unknown && HasTgaExtension(path))
        impl->format = FileFormat::Tga;
    if (impl->format == FileFormat::Unknown)
        return kBadFormat;
    if (impl->format == FileFormat::Tiff) {
        if (int s = tiffhandle::Open(path, impl->tiff, counting == PageCounting::Now))
            return s;
        impl->pages = tiffhandle::KnownPages(*impl->tiff);
    } else {
        if (int s = ReadWholeFile(path, impl->bytes))
            return s;
        // The header is parsed only to reject a file that cannot be described; Info parses it
        // again from the kept bytes.
        ImageInfo info;
        if (int s = ReadInfo(impl->format, impl->bytes, 0, info))
            return s;
        impl->pages = 1;
    }
    m_impl = std::move(impl);
    return kOk;
}

void ViewerDocument::Close() {
    m_impl = std::make_unique<Impl>();
}

bool ViewerDocument::IsOpen() const {
    return m_impl->pages > 0;
}

// The reference points into the current Impl and ends with the next Open or Close.
const std::filesystem::path& ViewerDocument::Path() const {
    return m_impl->path;
}

int ViewerDocument::PageCount() const {
    return m_impl->pages;
}

// Formats other than TIFF hold one page, so there is nothing left to count.
bool ViewerDocument::PagesCounted() const {
    return !m_impl->tiff || tiffhandle::Counted(*m_impl->tiff);
}

int ViewerDocument::CountPages() {
    if (m_impl->tiff)
        m_impl->pages = tiffhandle::Pages(*m_impl->tiff);
    return m_impl->pages;
}

// A page past those known so far is looked for further down a chain not yet read to the end.
bool ViewerDocument::Reachable(int page) const {
    // With 3 pages known and counting unfinished, page 7 passes and the TIFF handle decides; once
    // counted, page 3 is already refused. For other formats only page 0 passes.
    return page >= 0 && (page < m_impl->pages || !PagesCounted());
}

// Fills a local result and hands it over at the end, so `out` is unchanged on any error.
int ViewerDocument::Info(int page, ViewerFileInfo& out) {
    if (!IsOpen())
        return kOpenFailed;
    if (!Reachable(page))
        return kBadPage;
    ViewerFileInfo result;
    result.fileFormat = m_impl->format;
    result.sizeOnDisk = m_impl->sizeOnDisk;
    ImageInfo info;
    if (m_impl->format == FileFormat::Tiff) {
        tiffhandle::PageFields fields;
        const int s = tiffhandle::Info(*m_impl->tiff, page, info, fields);
        // Refreshed before the status is tested, because a failed search may still have found
        // further pages.
        m_impl->pages = tiffhandle::KnownPages(*m_impl->tiff);
        if (s)
            return s;
        result.format = TiffFormatCode(info.tiffCompression, fields);
        result.compression = TiffCompressionText(info.tiffCompression, fields.group3Options);
    } else {
        if (int s = ReadInfo(m_impl->format, m_impl->bytes, 0, info))
            return s;
        switch (m_impl->format) {
        case FileFormat::Bmp:
            // BMP compression 1 and 2 are its 8-bit and 4-bit run-length codings.
            result.format = info.compression == 1 || info.compression == 2 ? fc::kBmpRle : fc::kBmp;
            result.compression = result.format == fc::kBmpRle ? "RLE" : "None";
            break;
        case FileFormat::Jpeg: {
            // Both factors stay 0 when no frame header is found, which then selects the 422 code.
            int h = 0, v = 0;
            JpegSampling(m_impl->bytes, h, v);
            result.format = h == 2 && v == 2 ? fc::kJpeg411 : fc::kJpeg422;
            result.compression = "JPEG";
            break;
        }
        case FileFormat::Png:
            result.format = fc::kPng;
            result.compression = "Deflate";
            break;
        case FileFormat::Pcx:
            result.format = fc::kPcx;
            result.compression = "RLE";
            break;
        case FileFormat::Tga:
            result.format = fc::kTga;
            result.compression = info.compression == 1 ? "RLE" : "None";
            break;
        case FileFormat::Gif:
            result.format = fc::kGif;
            result.compression = "LZW";
            break;
        default:
            break;
        }
    }
    result.pages = m_impl->pages;
    result.width = info.width;
    result.height = info.height;
    // `bits` is the depth stored in the file and `loadBits` the depth once loaded; the memory size
    // follows the latter.
    result.bits = info.fileBits;
    result.loadBits = info.bits;
    result.sizeInMemory = MemorySize(info.width, info.height, info.bits);
    if (m_impl->format == FileFormat::Bmp) {
        result.xres = MetresToInches(info.xPelsPerMeter);
        result.yres = MetresToInches(info.yPelsPerMeter);
    } else {
        result.xres = ToDpi(info.xres, info.resUnit, m_impl->format);
        result.yres = ToDpi(info.yres, info.resUnit, m_impl->format);
    }
    out = std::move(result);
    return kOk;
}

int ViewerDocument::LoadPage(int page, Image& image) {
    if (!IsOpen())
        return kOpenFailed;
    if (!Reachable(page))
        return kBadPage;
    if (m_impl->format == FileFormat::Tiff) {
        const int s = tiffhandle::Load(*m_impl->tiff, page, image);
        m_impl->pages = tiffhandle::KnownPages(*m_impl->tiff);
        return s;
    }
    return Decode(m_impl->format, m_impl->bytes, 0, image);
}

int ViewerDocument::CopyG4Page(int page, const std::filesystem::path& path, int code, int index,
                               const EncodeOptions& options) {
    if (!IsOpen())
        return kOpenFailed;
    if (!Reachable(page))
        return kBadPage;
    if (m_impl->format != FileFormat::Tiff)
        return kUnsupported;
    const int s = tiffhandle::CopyG4Page(*m_impl->tiff, page, path, code, index, options);
    m_impl->pages = tiffhandle::KnownPages(*m_impl->tiff);
    return s;
}

int GetViewerFileInfo(const std::filesystem::path& path, int page, ViewerFileInfo& info) {
    ViewerDocument document;
    if (int s = document.Open(path))
        return s;
    return document.Info(page, info);
}

// Except when appending, the image is encoded in memory before the file is touched, so an encoding
// error leaves an existing file as it was. Appending is for TIFF only, the one format here with
// several pages.
int SaveViewerImage(const std::filesystem::path& path, const Image& image, FileFormat format, int tiffCode,
                    bool append) {
    if (image.Empty())
        return kNotAllocated;
    if (format == FileFormat::Tiff) {
        if (append)
            return TiffWritePage(path, image, image.Whole(), tiffCode, 1 << 30, {});
        std::vector<std::uint8_t> bytes;
        if (int s = TiffEncode(image, image.Whole(), tiffCode, {}, bytes))
            return s;
        return WriteFileReplacing(path, bytes);
    }
    if (append)
        return kBadArgument;
    std::vector<std::uint8_t> bytes;
    EncodeOptions options;
    options.value = format == FileFormat::Jpeg ? 75 : 0;
    if (int s = Encode(format, image, image.Whole(), options, bytes))
        return s;
    return WriteFileReplacing(path, bytes);
}

std::uint32_t CountUniqueColours(const Image& image) {
    if (image.Empty())
        return 0;
    const int w = image.Width(), h = image.Height();
    if (image.Bits() == 1) {
        bool black = false, white = false;
        // A row with fewer set bits than its width has a clear one: 3 set of 10 shows both
        // colours. The scan stops once both are seen.
        for (int y = 0; y < h && !(black && white); ++y) {
            const std::size_t set = CountSetBits(image.Row(y), 0, static_cast<std::size_t>(w));
            white = white || set > 0;
            black = black || set < static_cast<std::size_t>(w);
        }
        return static_cast<std::uint32_t>(black) + static_cast<std::uint32_t>(white);
    }
    if (image.Bits() == 8) {
        // Marks the indices in use first, so unused palette entries do not count, then compares
        // colours, since several entries may hold the same one. Indices 5 and 9 both black and 7
        // white give 2.
        std::bitset<256> used;
        for (int y = 0; y < h; ++y) {
            const std::uint8_t* r = image.Row(y);
            for (int x = 0; x < w; ++x)
                used.set(r[x]);
        }
        std::vector<std::uint32_t> colours;
        for (int i = 0; i < 256; ++i)
            if (used.test(static_cast<std::size_t>(i))) {
                const Rgb& c = image.Palette()[static_cast<std::size_t>(i)];
                colours.push_back(std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b);
            }
        std::sort(colours.begin(), colours.end());
        return static_cast<std::uint32_t>(std::unique(colours.begin(), colours.end()) - colours.begin());
    }
    // One bit for each 24-bit colour, 2 MiB in all, hence on the heap. Any depth other than 1 or 8
    // is read as three bytes a pixel.
    auto seen = std::make_unique<std::bitset<(1u << 24)>>();
    std::uint32_t count = 0;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* r = image.Row(y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c =
                std::uint32_t{r[3 * x]} << 16 | std::uint32_t{r[3 * x + 1]} << 8 | r[3 * x + 2];
            if (!seen->test(c)) {
                seen->set(c);
                ++count;
            }
        }
    }
    return count;
}

} // namespace raster

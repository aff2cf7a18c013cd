#include "pdf/TiffToPdf.h"

#include "SafeWrite.h"

#include "files/ReplaceFile.h"
#include "raster/ImageSize.h"
#include "raster/TiffBands.h"
#include "raster/TiffPageData.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pdf {

using detail::SetError;

namespace {

// How a page's image data reaches the PDF.
enum class Route {
    Ccitt, // compressed strips copied as CCITTFaxDecode images
    Jpeg,  // compressed strips copied as DCTDecode images
    Plain, // decoded strips, samples stored as they are (Flate)
    Rgba,  // decoded through libtiff's RGBA reader into 8-bit RGB (Flate)
};

// Thrown while the PDF is written when the TIFF's image data cannot be read, so that the
// conversion fails as a read failure rather than as a write failure.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Strip {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t firstRow = 0;
    std::uint32_t rows = 0;
};

struct Page {
    toff_t directory = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    double xres = 72;
    double yres = 72;
    Route route = Route::Plain;
    std::uint16_t bits = 1;
    std::uint16_t samples = 1;
    std::uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    std::uint16_t compression = COMPRESSION_NONE;
    bool reverseBits = false; // fill order 2: CCITT data must be handed over MSB first
    int k = 0;
    bool byteAlign = false;
    std::string jpegTables; // JPEGTables without its closing EOI marker
    std::string palette;    // 8-bit RGB triples for an indexed colour space
    std::vector<Strip> strips;
};

// The open TIFF, shared by every stream provider: qpdf asks for the image data only while
// writing, so pages are read one at a time and memory stays flat in the number of pages.
struct Source {
    TIFF* tiff = nullptr;
    int fd = -1;
    std::uint64_t fileSize = 0;
    std::string lastError;
    std::string lastWarning;
    // Raw strip data, reused from strip to strip: a fresh large buffer per strip costs more
    // in page faults than the copy itself.
    std::string scratch;

    ~Source() {
        if (tiff)
            TIFFClose(tiff);
        if (fd >= 0)
            ::close(fd);
    }

    void ReadRaw(const Strip& strip, std::string& out) const {
        out.resize(strip.size);
        std::uint64_t done = 0;
        while (done < strip.size) {
            ssize_t n =
                ::pread(fd, out.data() + done, strip.size - done, static_cast<off_t>(strip.offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw ReadError("truncated image data");
            done += static_cast<std::uint64_t>(n);
        }
    }

    // Whether the strip's last two bytes are a JPEG end-of-image marker.
    bool EndsWithEndOfImage(const Strip& strip) const {
        unsigned char end[2] = {};
        return strip.size >= 2 &&
               ::pread(fd, end, 2, static_cast<off_t>(strip.offset + strip.size - 2)) == 2 &&
               end[0] == 0xFF && end[1] == 0xD9;
    }

    void Select(const Page& page) {
        if (!TIFFSetSubDirectory(tiff, page.directory))
            throw ReadError("cannot read an image directory: " + lastError);
    }
};

int OnTiffMessage(TIFF*, void* userData, const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    auto* target = static_cast<std::string*>(userData);
    *target = (module && *module) ? std::string(module) + ": " + text : std::string(text);
    return 1;
}

// Keeps the warning in the source; libjpeg only warns when a strip's or tile's data ends before
// its rows do and hands out the rows it lacks as grey (or, arithmetic-coded, whatever zeros decode
// to), which is damage: it is reported as an error too, so that the row or band ends the page.
int OnTiffWarning(TIFF* tiff, void* userData, const char* module, const char* format, va_list args) {
    auto* source = static_cast<Source*>(userData);
    OnTiffMessage(tiff, &source->lastWarning, module, format, args);
    if (raster::IsCutJpegWarning(tiff, module, source->lastWarning))
        source->lastError = source->lastWarning;
    return 1;
}

std::string Number(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

template <typename T> T Field(TIFF* tiff, ttag_t tag, T fallback) {
    T value{};
    return TIFFGetField(tiff, tag, &value) ? value : fallback;
}

template <typename T> T FieldDefaulted(TIFF* tiff, ttag_t tag) {
    T value{};
    TIFFGetFieldDefaulted(tiff, tag, &value);
    return value;
}

// Dots per inch from the resolution tags; 72 when missing, zero, absurd or without a unit.
void ReadResolution(TIFF* tiff, Page& page) {
    float x = 0, y = 0;
    const bool hasX = TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) && x > 0 && x < 1e6f;
    const bool hasY = TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) && y > 0 && y < 1e6f;
    const auto unit = FieldDefaulted<std::uint16_t>(tiff, TIFFTAG_RESOLUTIONUNIT);
    const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    if (unit == RESUNIT_NONE || (!hasX && !hasY))
        return;
    page.xres = (hasX ? x : y) * factor;
    page.yres = (hasY ? y : x) * factor;
}

// Strips of a page as they lie in the file. False when the table is missing, does not match
// the image height or points outside the file.
bool ReadStrips(TIFF* tiff, const Source& source, Page& page) {
    const std::uint32_t rowsPerStrip =
        std::min(FieldDefaulted<std::uint32_t>(tiff, TIFFTAG_ROWSPERSTRIP), page.height);
    if (rowsPerStrip == 0)
        return false;
    // In 64 bits: near 2^32 rows the sum wraps, and a page of no strips would pass.
    const std::uint32_t count = TIFFNumberOfStrips(tiff);
    if (count == 0 || count != (std::uint64_t{page.height} + rowsPerStrip - 1) / rowsPerStrip)
        return false;
    std::uint64_t* offsets = nullptr;
    std::uint64_t* sizes = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_STRIPOFFSETS, &offsets) ||
        !TIFFGetField(tiff, TIFFTAG_STRIPBYTECOUNTS, &sizes) || !offsets || !sizes)
        return false;
    page.strips.clear();
    for (std::uint32_t s = 0; s < count; ++s) {
        Strip strip;
        strip.offset = offsets[s];
        strip.size = sizes[s];
        strip.firstRow = s * rowsPerStrip;
        strip.rows = std::min(rowsPerStrip, page.height - strip.firstRow);
        if (strip.size == 0 || strip.offset > source.fileSize || strip.size > source.fileSize - strip.offset)
            return false;
        page.strips.push_back(strip);
    }
    return true;
}

// Largest block of decoded samples held in memory at once (a 600 dpi A3 colour page through
// the RGBA reader needs about a quarter of it).
constexpr std::uint64_t kMaxDecodedBytes = std::uint64_t{1} << 30;

ConvertStatus ReadPage(TIFF* tiff, const Source& source, Page& page, std::string& why) {
    page.directory = TIFFCurrentDirOffset(tiff);
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height) || page.width == 0 || page.height == 0) {
        why = "a page has no image size";
        return ConvertStatus::ReadFailed;
    }
    // Before any route is chosen: the routes that decode hold a strip or the whole page in memory.
    switch (raster::CheckTiffPageData(tiff)) {
    case raster::TiffPageData::OutsideFile:
        why = "its image data lies past the end of the file";
        return ConvertStatus::ReadFailed;
    case raster::TiffPageData::TooLittle:
        why = "the file holds too little image data for the page's size";
        return ConvertStatus::ReadFailed;
    case raster::TiffPageData::NoDecoder:
        why = "its compression cannot be decoded";
        return ConvertStatus::Unsupported;
    case raster::TiffPageData::Fits:
        break;
    }
    ReadResolution(tiff, page);
    page.bits = FieldDefaulted<std::uint16_t>(tiff, TIFFTAG_BITSPERSAMPLE);
    page.samples = FieldDefaulted<std::uint16_t>(tiff, TIFFTAG_SAMPLESPERPIXEL);
    page.compression = FieldDefaulted<std::uint16_t>(tiff, TIFFTAG_COMPRESSION);
    page.photometric = Field<std::uint16_t>(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    const auto planar = FieldDefaulted<std::uint16_t>(tiff, TIFFTAG_PLANARCONFIG);
    const auto format = FieldDefaulted<std::uint16_t>(tiff, TIFFTAG_SAMPLEFORMAT);
    const bool tiled = TIFFIsTiled(tiff);
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    const bool simple = !tiled && planar == PLANARCONFIG_CONTIG && format == SAMPLEFORMAT_UINT &&
                        extraCount == 0 && ReadStrips(tiff, source, page);
    const bool bilevelOrGrey = page.samples == 1 && (page.photometric == PHOTOMETRIC_MINISWHITE ||
                                                     page.photometric == PHOTOMETRIC_MINISBLACK);

    if (simple && bilevelOrGrey && page.bits == 1 &&
        (page.compression == COMPRESSION_CCITTFAX4 || page.compression == COMPRESSION_CCITTFAX3 ||
         page.compression == COMPRESSION_CCITTRLE)) {
        page.route = Route::Ccitt;
        page.reverseBits = FieldDefaulted<std::uint16_t>(tiff, TIFFTAG_FILLORDER) == FILLORDER_LSB2MSB;
        if (page.compression == COMPRESSION_CCITTFAX4) {
            page.k = -1;
        } else if (page.compression == COMPRESSION_CCITTFAX3) {
            const auto options = Field<std::uint32_t>(tiff, TIFFTAG_GROUP3OPTIONS, 0);
            page.k = (options & GROUP3OPT_2DENCODING) ? 1 : 0;
            page.byteAlign = (options & GROUP3OPT_FILLBITS) != 0;
        } else {
            // Modified Huffman rows, each starting on a byte boundary, without EOL codes.
            page.k = 0;
            page.byteAlign = true;
        }
        return ConvertStatus::Ok;
    }
    if (simple && page.compression == COMPRESSION_JPEG && page.bits == 8 &&
        ((page.samples == 1 && page.photometric == PHOTOMETRIC_MINISBLACK) ||
         (page.samples == 3 &&
          (page.photometric == PHOTOMETRIC_RGB || page.photometric == PHOTOMETRIC_YCBCR)))) {
        std::uint32_t size = 0;
        void* tables = nullptr;
        page.route = Route::Jpeg;
        page.jpegTables.clear();
        if (TIFFGetField(tiff, TIFFTAG_JPEGTABLES, &size, &tables) && tables && size >= 4) {
            // The tables form an abbreviated stream of their own (SOI ... EOI); each strip is
            // a stream that starts with SOI. Dropping the tables' EOI and the strip's SOI
            // makes one complete JPEG stream.
            page.jpegTables.assign(static_cast<const char*>(tables), size - 2);
        }
        return ConvertStatus::Ok;
    }
    const bool plainBits = page.bits == 1 || page.bits == 2 || page.bits == 4 || page.bits == 8;
    if (simple && plainBits &&
        (bilevelOrGrey || (page.samples == 1 && page.photometric == PHOTOMETRIC_PALETTE) ||
         (page.samples == 3 && page.photometric == PHOTOMETRIC_RGB && page.bits == 8))) {
        page.route = Route::Plain;
        // Every row is decoded, so the page costs its whole size in decoding however few bytes
        // hold it: it must be within the raster readers' caps, at the depth they load it to (a
        // bit for bilevel, a byte for grey and palette, three for RGB).
        const int loadedBits = page.samples == 3 ? 24 : page.bits == 1 && bilevelOrGrey ? 1 : 8;
        if (!raster::SizeAllowed(page.width, page.height, loadedBits)) {
            why = "a page is too large to convert";
            return ConvertStatus::Unsupported;
        }
        // One strip is decoded at a time; refuse pages whose strips could not sensibly be.
        const std::uint64_t rowBytes = (std::uint64_t{page.width} * page.bits * page.samples + 7) / 8;
        if (rowBytes * page.strips.front().rows > kMaxDecodedBytes) {
            why = "a page is too large to convert";
            return ConvertStatus::Unsupported;
        }
        if (page.photometric == PHOTOMETRIC_PALETTE) {
            std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
            if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) {
                why = "a palette page has no colour map";
                return ConvertStatus::ReadFailed;
            }
            const std::size_t entries = std::size_t{1} << page.bits;
            page.palette.clear();
            for (std::size_t i = 0; i < entries; ++i) {
                page.palette.push_back(static_cast<char>(red[i] >> 8));
                page.palette.push_back(static_cast<char>(green[i] >> 8));
                page.palette.push_back(static_cast<char>(blue[i] >> 8));
            }
        }
        return ConvertStatus::Ok;
    }
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tiff, message)) {
        why = std::string("a page cannot be converted: ") + message;
        return ConvertStatus::Unsupported;
    }
    // The RGBA reader decodes the whole page at once, four bytes a pixel.
    if (std::uint64_t{page.width} * page.height * 4 > kMaxDecodedBytes) {
        why = "a page is too large to convert";
        return ConvertStatus::Unsupported;
    }
    page.route = Route::Rgba;
    return ConvertStatus::Ok;
}

std::size_t RowBytes(const Page& page) {
    return (std::size_t{page.width} * page.bits * page.samples + 7) / 8;
}

// Writes the decoded samples of rows [first, first + rows) of a striped page.
void PipePlain(Source& source, const Page& page, Pipeline* out) {
    source.Select(page);
    const std::size_t rowBytes = RowBytes(page);
    source.lastError.clear();
    if (page.compression != COMPRESSION_JBIG) {
        // A row at a time: the first row that fails, or that libtiff reports damage in while
        // going on, ends the page, and a strip of the whole page is never held.
        const tmsize_t lineSize = TIFFScanlineSize(source.tiff);
        if (lineSize <= 0 || static_cast<std::size_t>(lineSize) < rowBytes)
            throw ReadError("strip size does not match the image");
        std::vector<unsigned char> line(static_cast<std::size_t>(lineSize));
        for (std::uint32_t y = 0; y < page.height; ++y) {
            if (TIFFReadScanline(source.tiff, line.data(), y, 0) < 0 || !source.lastError.empty())
                throw ReadError("damaged image data: " + source.lastError);
            out->write(line.data(), rowBytes);
        }
        out->finish();
        return;
    }
    // libtiff's JBIG codec decodes whole strips only. The buffer is not zeroed first: the decoder
    // writes the strip, and a strip that fails ends the page, so a damaged stream costs only what
    // it decoded (a large block from malloc is mapped as written).
    const std::size_t size = static_cast<std::size_t>(std::max<tmsize_t>(TIFFStripSize(source.tiff), 0));
    const std::unique_ptr<unsigned char, decltype(&std::free)> buffer(
        static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(size, 1))), &std::free);
    if (!buffer)
        throw ReadError("no memory for a strip");
    for (std::size_t s = 0; s < page.strips.size(); ++s) {
        const std::size_t want = rowBytes * page.strips[s].rows;
        if (size < want)
            throw ReadError("strip size does not match the image");
        source.lastWarning.clear();
        tmsize_t got = TIFFReadEncodedStrip(source.tiff, static_cast<std::uint32_t>(s), buffer.get(),
                                            static_cast<tmsize_t>(want));
        // The codec only warns when its stream holds fewer rows than the strip, and leaves the
        // rest of the buffer as it was.
        if (got < 0 || static_cast<std::size_t>(got) < want || !source.lastWarning.empty())
            throw ReadError("damaged image data: " + source.lastError);
        out->write(buffer.get(), want);
    }
    out->finish();
}

// Writes the page's rows through libtiff's RGBA reader, a band of rows at a time (a strip or a row
// of tiles, or a few rows of a large strip), handed over top first in every orientation. The first
// band that fails, or that libtiff reports damage in while going on, ends the page, so a damaged
// stream costs what it decoded.
void PipeRgba(Source& source, const Page& page, Pipeline* out) {
    source.Select(page);
    std::vector<unsigned char> row(std::size_t{page.width} * 3);
    source.lastError.clear();
    const raster::TiffBands status = raster::ReadTiffRgbaBands(
        source.tiff, [&] { return !source.lastError.empty(); },
        [&](std::uint32_t, std::uint32_t rows, const std::uint32_t* band) {
            for (std::uint32_t y = 0; y < rows; ++y) {
                const std::uint32_t* pixel = band + std::size_t{y} * page.width;
                for (std::uint32_t x = 0; x < page.width; ++x) {
                    row[3 * x] = static_cast<unsigned char>(TIFFGetR(pixel[x]));
                    row[3 * x + 1] = static_cast<unsigned char>(TIFFGetG(pixel[x]));
                    row[3 * x + 2] = static_cast<unsigned char>(TIFFGetB(pixel[x]));
                }
                out->write(row.data(), row.size());
            }
        });
    if (status == raster::TiffBands::NoMemory)
        throw ReadError("no memory for the page");
    if (status != raster::TiffBands::Ok)
        throw ReadError("damaged image data: " + source.lastError);
    out->finish();
}

// The PDF file being written: a byte counter over a buffered descriptor, with the offsets of
// the objects for the cross-reference table. Write errors throw.
class PdfFile {
public:
    explicit PdfFile(int fd) : m_fd(fd) { m_buffer.reserve(kBufferSize); }

    void Write(std::string_view bytes) {
        if (m_buffer.size() + bytes.size() > kBufferSize)
            Flush();
        if (bytes.size() >= kBufferSize)
            WriteAll(bytes.data(), bytes.size());
        else
            m_buffer.append(bytes);
        m_offset += bytes.size();
    }
    void Write(const unsigned char* bytes, std::size_t size) {
        Write(std::string_view(reinterpret_cast<const char*>(bytes), size));
    }

    // Copies `size` bytes at `offset` of another file, inside the kernel where it can.
    void CopyFrom(int source, std::uint64_t offset, std::uint64_t size) {
        Flush();
        std::uint64_t done = 0;
        while (done < size && m_kernelCopy) {
            loff_t from = static_cast<loff_t>(offset + done);
            ssize_t n = ::copy_file_range(source, &from, m_fd, nullptr, size - done, 0);
            if (n > 0) {
                done += static_cast<std::uint64_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                throw ReadError("image data ends early");
            // Not supported between these files: copy through memory from here on.
            m_kernelCopy = false;
        }
        while (done < size) {
            m_scratch.resize(std::min<std::uint64_t>(size - done, 1 << 20));
            ssize_t n =
                ::pread(source, m_scratch.data(), m_scratch.size(), static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw ReadError("image data ends early");
            WriteAll(m_scratch.data(), static_cast<std::size_t>(n));
            done += static_cast<std::uint64_t>(n);
        }
        m_offset += size;
    }

    void BeginObject(std::size_t number) {
        if (m_objects.size() <= number)
            m_objects.resize(number + 1, 0);
        m_objects[number] = m_offset;
        Write(std::to_string(number) + " 0 obj\n");
    }

    // Cross-reference table and trailer; `root` and `info` are object numbers.
    void Finish(std::size_t root, std::size_t info) {
        const std::uint64_t xref = m_offset;
        Write("xref\n0 " + std::to_string(m_objects.size()) + "\n0000000000 65535 f \n");
        char entry[32];
        for (std::size_t i = 1; i < m_objects.size(); ++i) {
            std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                          static_cast<unsigned long long>(m_objects[i]));
            Write(entry);
        }
        Write("trailer\n<< /Size " + std::to_string(m_objects.size()) + " /Root " + std::to_string(root) +
              " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) +
              "\n%%EOF\n");
        Flush();
    }

private:
    static constexpr std::size_t kBufferSize = 1 << 16;

    void Flush() {
        WriteAll(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }
    void WriteAll(const char* data, std::size_t size) {
        while (size > 0) {
            ssize_t n = ::write(m_fd, data, size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw std::runtime_error(std::strerror(errno));
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    }

    int m_fd;
    std::string m_buffer;
    std::string m_scratch;
    std::uint64_t m_offset = 0;
    std::vector<std::uint64_t> m_objects{0};
    bool m_kernelCopy = true;
};

// A PDF text string: literal for printable ASCII, else UTF-16BE with a byte order mark
// (UTF-8 decoded; a byte that is not valid UTF-8 taken as Latin-1).
std::string PdfText(std::string_view text) {
    bool plain = true;
    for (unsigned char c : text)
        plain = plain && c >= 0x20 && c < 0x7F;
    if (plain) {
        std::string literal = "(";
        for (char c : text) {
            if (c == '(' || c == ')' || c == '\\')
                literal += '\\';
            literal += c;
        }
        return literal + ")";
    }
    std::string hex = "<FEFF";
    auto unit = [&](std::uint32_t u) {
        char four[8];
        std::snprintf(four, sizeof four, "%04X", u);
        hex += four;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::uint32_t code = c;
        std::size_t length = 1;
        if (c >= 0xC0 && c < 0xF8) {
            length = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            code = c & (0x7F >> length);
            bool valid = i + length <= text.size();
            for (std::size_t k = 1; valid && k < length; ++k) {
                const auto next = static_cast<unsigned char>(text[i + k]);
                valid = (next & 0xC0) == 0x80;
                code = (code << 6) | (next & 0x3F);
            }
            if (!valid || code > 0x10FFFF) {
                code = c;
                length = 1;
            }
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            unit(0xD800 + (code >> 10));
            unit(0xDC00 + (code & 0x3FF));
        } else {
            unit(code);
        }
        i += length;
    }
    return hex + ">";
}

std::string ImageDictionary(const Page& page, std::uint32_t rows, std::uint64_t length) {
    std::string dict = "<< /Type /XObject /Subtype /Image /Width " + std::to_string(page.width) +
                       " /Height " + std::to_string(rows) + " /ColorSpace ";
    if (page.route == Route::Rgba || page.samples == 3) {
        dict += "/DeviceRGB";
    } else if (page.photometric == PHOTOMETRIC_PALETTE) {
        dict += "[/Indexed /DeviceRGB " + std::to_string((1 << page.bits) - 1) + " <";
        static const char digits[] = "0123456789ABCDEF";
        for (unsigned char c : page.palette) {
            dict += digits[c >> 4];
            dict += digits[c & 15];
        }
        dict += ">]";
    } else {
        dict += "/DeviceGray";
    }
    const int bits = page.route == Route::Rgba || page.route == Route::Jpeg ? 8 : page.bits;
    dict += " /BitsPerComponent " + std::to_string(bits);
    if (page.route == Route::Ccitt) {
        dict += " /Filter /CCITTFaxDecode /DecodeParms << /K " + std::to_string(page.k) + " /Columns " +
                std::to_string(page.width) + " /Rows " + std::to_string(rows);
        // The coded runs are white and black; with "min is black" the picture shows the
        // coded white runs as black, which is what BlackIs1 expresses.
        if (page.photometric == PHOTOMETRIC_MINISBLACK)
            dict += " /BlackIs1 true";
        if (page.byteAlign)
            dict += " /EncodedByteAlign true";
        dict += " >>";
    } else if (page.route == Route::Jpeg) {
        dict += " /Filter /DCTDecode";
        // libtiff writes neither a JFIF nor an Adobe marker, so say whether the samples
        // were stored as YCbCr.
        if (page.samples == 3)
            dict += std::string(" /DecodeParms << /ColorTransform ") +
                    (page.photometric == PHOTOMETRIC_YCBCR ? "1" : "0") + " >>";
    } else {
        dict += " /Filter /FlateDecode";
        if (page.photometric == PHOTOMETRIC_MINISWHITE)
            dict += " /Decode [1 0]";
    }
    return dict + " /Length " + std::to_string(length) + " >>\nstream\n";
}

// Object numbers: 1 catalogue, 2 page tree, 3 information; then per page the page, its
// content stream and its images.
constexpr std::size_t kCatalog = 1, kPageTree = 2, kInfo = 3, kFirstPageObject = 4;

std::size_t ImageCount(const Page& page) {
    return page.route == Route::Ccitt || page.route == Route::Jpeg ? page.strips.size() : 1;
}

// Writes one page with its content and images, starting at object `first`.
void WritePage(PdfFile& pdf, Source& source, const Page& page, std::size_t first) {
    // Renderers widen an image whose edge falls exactly on a device pixel boundary by one
    // pixel (the right or lower edge is rounded up), which shifts a column or row when the
    // page is rendered at the TIFF's own resolution. The media box is therefore trimmed by a
    // hair and every image inset by a hair, far below a pixel at any useful resolution, so
    // each strip covers exactly its own rows and columns.
    constexpr double kTrim = 0.0005;
    constexpr double kInset = 0.001;
    const double pageWidth = page.width * 72.0 / page.xres - kTrim;
    const double pageHeight = page.height * 72.0 / page.yres - kTrim;
    const std::size_t images = ImageCount(page);

    std::string content;
    std::string xobjects;
    auto place = [&](std::size_t index, std::uint32_t firstRow, std::uint32_t rows) {
        const double top = pageHeight - firstRow * 72.0 / page.yres - kInset;
        const double height = rows * 72.0 / page.yres - 2 * kInset;
        const double width = page.width * 72.0 / page.xres - 2 * kInset;
        content += "q " + Number(width) + " 0 0 " + Number(height) + " " + Number(kInset) + " " +
                   Number(top - height) + " cm /Im" + std::to_string(index) + " Do Q\n";
        xobjects += " /Im" + std::to_string(index) + " " + std::to_string(first + 2 + index) + " 0 R";
    };
    if (images == 1 && page.route != Route::Ccitt && page.route != Route::Jpeg) {
        place(0, 0, page.height);
    } else {
        for (std::size_t i = 0; i < page.strips.size(); ++i)
            place(i, page.strips[i].firstRow, page.strips[i].rows);
    }

    pdf.BeginObject(first);
    pdf.Write("<< /Type /Page /Parent " + std::to_string(kPageTree) + " 0 R /MediaBox [0 0 " +
              Number(pageWidth) + " " + Number(pageHeight) + "] /Resources << /XObject <<" + xobjects +
              " >> >> /Contents " + std::to_string(first + 1) + " 0 R >>\nendobj\n");
    pdf.BeginObject(first + 1);
    pdf.Write("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
              "endstream\nendobj\n");

    if (page.route == Route::Ccitt || page.route == Route::Jpeg) {
        // Coded strips cannot be joined into one stream (each G4 strip starts again from a
        // white reference line; each JPEG strip is a stream of its own), so every strip is
        // an image of its own, copied from the file as it is.
        for (std::size_t i = 0; i < page.strips.size(); ++i) {
            const Strip& strip = page.strips[i];
            const bool tables = page.route == Route::Jpeg && !page.jpegTables.empty();
            // Some writers leave out a strip's end-of-image marker. libjpeg decodes such a
            // stream whole, but a PDF reader may not show the rows of its last MCUs: the copy
            // gets the marker.
            const bool unclosed = page.route == Route::Jpeg && !source.EndsWithEndOfImage(strip);
            const std::uint64_t length =
                (tables ? page.jpegTables.size() + strip.size - 2 : strip.size) + (unclosed ? 2 : 0);
            pdf.BeginObject(first + 2 + i);
            pdf.Write(ImageDictionary(page, strip.rows, length));
            if (page.route == Route::Ccitt && page.reverseBits) {
                std::string& data = source.scratch;
                source.ReadRaw(strip, data);
                TIFFReverseBits(reinterpret_cast<std::uint8_t*>(data.data()),
                                static_cast<tmsize_t>(data.size()));
                pdf.Write(data);
            } else if (tables) {
                // The tables form an abbreviated stream (SOI ... EOI) and each strip a stream
                // starting with SOI: the tables without their EOI, then the strip without its
                // SOI, make one complete JPEG stream.
                std::string& data = source.scratch;
                source.ReadRaw(strip, data);
                if (data.size() < 2 || static_cast<unsigned char>(data[0]) != 0xFF ||
                    static_cast<unsigned char>(data[1]) != 0xD8)
                    throw ReadError("a JPEG strip does not start with SOI");
                pdf.Write(page.jpegTables);
                pdf.Write(std::string_view(data).substr(2));
            } else {
                pdf.CopyFrom(source.fd, strip.offset, strip.size);
            }
            if (unclosed)
                pdf.Write(std::string_view("\xFF\xD9", 2));
            pdf.Write("\nendstream\nendobj\n");
        }
        return;
    }

    // Decoded samples, Flate-compressed one page at a time.
    std::string compressed;
    {
        Pl_String sink("page image", nullptr, compressed);
        Pl_Flate flate("page image", &sink, Pl_Flate::a_deflate);
        if (page.route == Route::Plain)
            PipePlain(source, page, &flate);
        else
            PipeRgba(source, page, &flate);
    }
    pdf.BeginObject(first + 2);
    pdf.Write(ImageDictionary(page, page.height, compressed.size()));
    pdf.Write(compressed);
    pdf.Write("\nendstream\nendobj\n");
}

} // namespace

ConvertStatus ConvertTiffToPdf(const std::filesystem::path& tiff, const std::filesystem::path& target,
                               std::string_view creator, std::string* error) {
    Source source;
    // Without O_NONBLOCK a named pipe would hold the open until some writer came along.
    source.fd = ::open(tiff.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (source.fd < 0) {
        SetError(error, "Cannot open " + tiff.string() + ": " + std::strerror(errno));
        return ConvertStatus::OpenFailed;
    }
    struct stat info {};
    if (::fstat(source.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        SetError(error, tiff.string() + " is not a file.");
        return ConvertStatus::OpenFailed;
    }
    source.fileSize = static_cast<std::uint64_t>(info.st_size);

    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnTiffMessage, &source.lastError);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnTiffWarning, &source);
    source.tiff = TIFFOpenExt(tiff.c_str(), "r", options.get());
    if (!source.tiff) {
        SetError(error, tiff.string() + " is not a readable TIFF file: " + source.lastError);
        return ConvertStatus::OpenFailed;
    }

    // Every directory is checked before anything is written, so a page that cannot be
    // converted fails the whole file at once.
    std::vector<Page> pages;
    std::uint64_t stripBytes = 0;
    do {
        Page page;
        std::string why;
        const ConvertStatus status = ReadPage(source.tiff, source, page, why);
        if (status != ConvertStatus::Ok) {
            SetError(error, "Cannot convert page " + std::to_string(pages.size() + 1) + " of " +
                                tiff.string() + ": " + why + ".");
            return status;
        }
        // Coded strips are copied into the PDF as they are: strips that share their bytes would
        // make a PDF many times the file's size. Strips that are decoded may share them (each
        // has been weighed against its own rows, and all of them against the bytes they cover).
        const bool copied = page.route == Route::Ccitt || page.route == Route::Jpeg;
        for (std::size_t s = 0; copied && s < page.strips.size(); ++s) {
            stripBytes += page.strips[s].size;
            if (stripBytes > source.fileSize) {
                SetError(error, "Cannot convert page " + std::to_string(pages.size() + 1) + " of " +
                                    tiff.string() + ": its image data overlaps other image data.");
                return ConvertStatus::ReadFailed;
            }
        }
        pages.push_back(std::move(page));
    } while (TIFFReadDirectory(source.tiff));

    std::string why;
    std::string readFailure;
    const auto writePdf = [&](int fd) {
        try {
            PdfFile pdf(fd);
            // A binary comment after the header tells transfer programs the file is binary.
            pdf.Write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
            std::string kids;
            std::size_t next = kFirstPageObject;
            for (const Page& page : pages) {
                kids += std::to_string(next) + " 0 R ";
                WritePage(pdf, source, page, next);
                next += 2 + ImageCount(page);
            }
            pdf.BeginObject(kPageTree);
            pdf.Write("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) +
                      " >>\nendobj\n");
            pdf.BeginObject(kInfo);
            pdf.Write("<< /Creator " + PdfText(creator) + " >>\nendobj\n");
            pdf.BeginObject(kCatalog);
            pdf.Write("<< /Type /Catalog /Pages " + std::to_string(kPageTree) + " 0 R >>\nendobj\n");
            pdf.Finish(kCatalog, kInfo);
        } catch (const ReadError& e) {
            // The temporary file goes, the target stays as it was: the TIFF is at fault.
            readFailure = e.what();
            return false;
        }
        return true; // PdfFile throws when the file takes no more
    };
    const bool written = files::ReplaceFile(target, writePdf, &why) == files::ReplaceResult::Replaced;
    if (!readFailure.empty()) {
        SetError(error, "Cannot convert " + tiff.string() + ": " + readFailure + ".");
        return ConvertStatus::ReadFailed;
    }
    if (!written) {
        SetError(error, why);
        return ConvertStatus::WriteFailed;
    }
    return ConvertStatus::Ok;
}

long TiffToPdf(const char* tiffPath, const char* /*reserved*/, const char* creator, const char*, const char*,
               const char*, const char*, const char*, const char*) {
    if (!tiffPath || !*tiffPath)
        return 0;
    std::filesystem::path tiff(tiffPath);
    std::filesystem::path target = tiff;
    target.replace_extension(".pdf");
    if (target == tiff)
        return 0;
    return ConvertTiffToPdf(tiff, target, creator ? creator : "") == ConvertStatus::Ok ? 1 : 0;
}

} // namespace pdf

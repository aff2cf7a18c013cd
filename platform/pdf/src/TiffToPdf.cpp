#include "pdf/TiffToPdf.h"

#include "SafeWrite.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <tiffio.h>

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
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
                throw std::runtime_error("truncated image data");
            done += static_cast<std::uint64_t>(n);
        }
    }

    void Select(const Page& page) {
        if (!TIFFSetSubDirectory(tiff, page.directory))
            throw std::runtime_error("cannot read an image directory: " + lastError);
    }
};

int OnTiffMessage(TIFF*, void* userData, const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    auto* target = static_cast<std::string*>(userData);
    *target = (module && *module) ? std::string(module) + ": " + text : std::string(text);
    return 1;
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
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
    const std::uint32_t count = TIFFNumberOfStrips(tiff);
    if (count != (page.height + rowsPerStrip - 1) / rowsPerStrip)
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

ConvertStatus ReadPage(TIFF* tiff, const Source& source, Page& page, std::string& why) {
    page.directory = TIFFCurrentDirOffset(tiff);
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &page.width) ||
        !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &page.height) || page.width == 0 || page.height == 0) {
        why = "a page has no image size";
        return ConvertStatus::ReadFailed;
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
    constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 28;
    if (std::uint64_t{page.width} * page.height > kMaxPixels) {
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
    std::vector<unsigned char> buffer(static_cast<std::size_t>(TIFFStripSize(source.tiff)));
    for (std::size_t s = 0; s < page.strips.size(); ++s) {
        const std::size_t want = rowBytes * page.strips[s].rows;
        if (buffer.size() < want)
            throw std::runtime_error("strip size does not match the image");
        tmsize_t got = TIFFReadEncodedStrip(source.tiff, static_cast<std::uint32_t>(s), buffer.data(),
                                            static_cast<tmsize_t>(want));
        if (got < 0 || static_cast<std::size_t>(got) < want)
            throw std::runtime_error("damaged image data: " + source.lastError);
        out->write(buffer.data(), want);
    }
    out->finish();
}

void PipeRgba(Source& source, const Page& page, Pipeline* out) {
    source.Select(page);
    std::vector<std::uint32_t> raster(std::size_t{page.width} * page.height);
    if (!TIFFReadRGBAImageOriented(source.tiff, page.width, page.height, raster.data(), ORIENTATION_TOPLEFT,
                                   0))
        throw std::runtime_error("damaged image data: " + source.lastError);
    std::vector<unsigned char> row(std::size_t{page.width} * 3);
    for (std::uint32_t y = 0; y < page.height; ++y) {
        const std::uint32_t* pixel = raster.data() + std::size_t{y} * page.width;
        for (std::uint32_t x = 0; x < page.width; ++x) {
            row[3 * x] = static_cast<unsigned char>(TIFFGetR(pixel[x]));
            row[3 * x + 1] = static_cast<unsigned char>(TIFFGetG(pixel[x]));
            row[3 * x + 2] = static_cast<unsigned char>(TIFFGetB(pixel[x]));
        }
        out->write(row.data(), row.size());
    }
    out->finish();
}

void PipeRawStrip(const Source& source, const Page& page, const Strip& strip, Pipeline* out) {
    std::string data;
    source.ReadRaw(strip, data);
    if (page.route == Route::Ccitt && page.reverseBits)
        TIFFReverseBits(reinterpret_cast<std::uint8_t*>(data.data()), static_cast<tmsize_t>(data.size()));
    if (page.route == Route::Jpeg && !page.jpegTables.empty()) {
        if (data.size() < 2 || static_cast<unsigned char>(data[0]) != 0xFF ||
            static_cast<unsigned char>(data[1]) != 0xD8)
            throw std::runtime_error("a JPEG strip does not start with SOI");
        out->write(reinterpret_cast<const unsigned char*>(page.jpegTables.data()), page.jpegTables.size());
        out->write(reinterpret_cast<const unsigned char*>(data.data()) + 2, data.size() - 2);
    } else {
        out->write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    }
    out->finish();
}

QPDFObjectHandle ColourSpace(const Page& page) {
    if (page.route == Route::Rgba || page.samples == 3)
        return QPDFObjectHandle::newName("/DeviceRGB");
    if (page.photometric == PHOTOMETRIC_PALETTE) {
        auto indexed = QPDFObjectHandle::newArray();
        indexed.appendItem(QPDFObjectHandle::newName("/Indexed"));
        indexed.appendItem(QPDFObjectHandle::newName("/DeviceRGB"));
        indexed.appendItem(QPDFObjectHandle::newInteger((1 << page.bits) - 1));
        indexed.appendItem(QPDFObjectHandle::newString(page.palette));
        return indexed;
    }
    return QPDFObjectHandle::newName("/DeviceGray");
}

// One image XObject of `rows` rows whose data `provide` writes when qpdf asks for it.
QPDFObjectHandle MakeImage(QPDF& pdf, const Page& page, std::uint32_t rows,
                           std::function<void(Pipeline*)> provide) {
    auto dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dict.replaceKey("/Width", QPDFObjectHandle::newInteger(page.width));
    dict.replaceKey("/Height", QPDFObjectHandle::newInteger(rows));
    dict.replaceKey("/ColorSpace", ColourSpace(page));
    const int bits = page.route == Route::Rgba || page.route == Route::Jpeg ? 8 : page.bits;
    dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(bits));

    auto filter = QPDFObjectHandle::newNull();
    auto parms = QPDFObjectHandle::newNull();
    if (page.route == Route::Ccitt) {
        filter = QPDFObjectHandle::newName("/CCITTFaxDecode");
        parms = QPDFObjectHandle::newDictionary();
        parms.replaceKey("/K", QPDFObjectHandle::newInteger(page.k));
        parms.replaceKey("/Columns", QPDFObjectHandle::newInteger(page.width));
        parms.replaceKey("/Rows", QPDFObjectHandle::newInteger(rows));
        // The coded runs are white and black; with "min is black" the picture shows the
        // coded white runs as black, which is what BlackIs1 expresses.
        if (page.photometric == PHOTOMETRIC_MINISBLACK)
            parms.replaceKey("/BlackIs1", QPDFObjectHandle::newBool(true));
        if (page.byteAlign)
            parms.replaceKey("/EncodedByteAlign", QPDFObjectHandle::newBool(true));
    } else if (page.route == Route::Jpeg) {
        filter = QPDFObjectHandle::newName("/DCTDecode");
        if (page.samples == 3) {
            // libtiff writes neither a JFIF nor an Adobe marker, so say whether the
            // samples were stored as YCbCr.
            parms = QPDFObjectHandle::newDictionary();
            parms.replaceKey("/ColorTransform",
                             QPDFObjectHandle::newInteger(page.photometric == PHOTOMETRIC_YCBCR ? 1 : 0));
        }
    } else if (page.route == Route::Plain && page.photometric == PHOTOMETRIC_MINISWHITE) {
        dict.replaceKey("/Decode", QPDFObjectHandle::parse("[1 0]"));
    }
    auto image = pdf.newStream();
    image.replaceDict(dict);
    image.replaceStreamData(std::move(provide), filter, parms);
    return image;
}

void AddPage(QPDF& pdf, const std::shared_ptr<Source>& source, const std::shared_ptr<const Page>& page) {
    // Renderers widen an image whose edge falls exactly on a device pixel boundary by one
    // pixel (the right or lower edge is rounded up), which shifts a column or row when the
    // page is rendered at the TIFF's own resolution. The media box is therefore trimmed by a
    // hair and every image inset by a hair, far below a pixel at any useful resolution, so
    // each strip covers exactly its own rows and columns.
    constexpr double kTrim = 0.0005;
    constexpr double kInset = 0.001;
    const double pageWidth = page->width * 72.0 / page->xres - kTrim;
    const double pageHeight = page->height * 72.0 / page->yres - kTrim;
    auto xobjects = QPDFObjectHandle::newDictionary();
    std::string content;

    auto place = [&](const QPDFObjectHandle& image, std::uint32_t firstRow, std::uint32_t rows) {
        const std::string name = "/Im" + std::to_string(xobjects.getKeys().size());
        xobjects.replaceKey(name, image);
        const double top = pageHeight - firstRow * 72.0 / page->yres - kInset;
        const double height = rows * 72.0 / page->yres - 2 * kInset;
        const double width = page->width * 72.0 / page->xres - 2 * kInset;
        content += "q " + Number(width) + " 0 0 " + Number(height) + " " + Number(kInset) + " " +
                   Number(top - height) + " cm " + name + " Do Q\n";
    };

    if (page->route == Route::Ccitt || page->route == Route::Jpeg) {
        // Coded strips cannot be joined into one stream (each G4 strip starts again from a
        // white reference line; each JPEG strip is a stream of its own), so every strip
        // becomes an image of its own, placed at its rows.
        for (const Strip& strip : page->strips) {
            auto image = MakeImage(pdf, *page, strip.rows, [source, page, strip](Pipeline* out) {
                PipeRawStrip(*source, *page, strip, out);
            });
            place(image, strip.firstRow, strip.rows);
        }
    } else if (page->route == Route::Plain) {
        place(MakeImage(pdf, *page, page->height,
                        [source, page](Pipeline* out) { PipePlain(*source, *page, out); }),
              0, page->height);
    } else {
        place(MakeImage(pdf, *page, page->height,
                        [source, page](Pipeline* out) { PipeRgba(*source, *page, out); }),
              0, page->height);
    }

    auto resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    auto mediaBox = QPDFObjectHandle::newArray();
    mediaBox.appendItem(QPDFObjectHandle::newInteger(0));
    mediaBox.appendItem(QPDFObjectHandle::newInteger(0));
    mediaBox.appendItem(QPDFObjectHandle::newReal(Number(pageWidth)));
    mediaBox.appendItem(QPDFObjectHandle::newReal(Number(pageHeight)));
    auto dict = QPDFObjectHandle::newDictionary();
    dict.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    dict.replaceKey("/MediaBox", mediaBox);
    dict.replaceKey("/Resources", resources);
    dict.replaceKey("/Contents", pdf.newStream(content));
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(dict)), false);
}

} // namespace

ConvertStatus ConvertTiffToPdf(const std::filesystem::path& tiff, const std::filesystem::path& target,
                               std::string_view creator, std::string* error) {
    auto source = std::make_shared<Source>();
    source->fd = ::open(tiff.c_str(), O_RDONLY | O_CLOEXEC);
    if (source->fd < 0) {
        SetError(error, "Cannot open " + tiff.string() + ": " + std::strerror(errno));
        return ConvertStatus::OpenFailed;
    }
    struct stat info {};
    if (::fstat(source->fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        SetError(error, tiff.string() + " is not a file.");
        return ConvertStatus::OpenFailed;
    }
    source->fileSize = static_cast<std::uint64_t>(info.st_size);

    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnTiffMessage, &source->lastError);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnTiffWarning, nullptr);
    source->tiff = TIFFOpenExt(tiff.c_str(), "r", options.get());
    if (!source->tiff) {
        SetError(error, tiff.string() + " is not a readable TIFF file: " + source->lastError);
        return ConvertStatus::OpenFailed;
    }

    std::vector<std::shared_ptr<const Page>> pages;
    do {
        auto page = std::make_shared<Page>();
        std::string why;
        ConvertStatus status = ReadPage(source->tiff, *source, *page, why);
        if (status != ConvertStatus::Ok) {
            SetError(error, "Cannot convert page " + std::to_string(pages.size() + 1) + " of " +
                                tiff.string() + ": " + why + ".");
            return status;
        }
        pages.push_back(std::move(page));
    } while (TIFFReadDirectory(source->tiff));

    auto pdf = QPDF::create();
    try {
        pdf->emptyPDF();
        for (const auto& page : pages)
            AddPage(*pdf, source, page);
        auto info = QPDFObjectHandle::newDictionary();
        info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(std::string(creator)));
        pdf->getTrailer().replaceKey("/Info", pdf->makeIndirectObject(info));
    } catch (const std::exception& e) {
        SetError(error, "Cannot build the PDF for " + tiff.string() + ": " + e.what());
        return ConvertStatus::WriteFailed;
    }
    std::string why;
    const bool written = detail::WriteAtomically(
        *pdf, target,
        [](QPDFWriter& writer) {
            // Image data is already compressed as it should stay; page dictionaries go
            // into object streams, which keeps the per-page overhead small.
            writer.setDecodeLevel(qpdf_dl_none);
            writer.setCompressStreams(true);
            writer.setObjectStreamMode(qpdf_o_generate);
        },
        &why);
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

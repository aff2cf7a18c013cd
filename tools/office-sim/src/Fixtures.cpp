/*
 * Makes small PDF and TIFF files whose pages carry a visible label, and reads that label back, so
 * a test can tell which page it holds. The PDF half builds and parses documents with qpdf and
 * takes the label from the text operator in the page content. The TIFF half draws the label with a
 * block font into a 1-bit image, passes it through libtiff by way of MemoryFile, and recognises it
 * again by sampling the pixels on the same grid. Writer and reader therefore depend on each other:
 * a change to the escapes, the font or the grid has to suit both. The read functions report
 * unusable input as an empty optional or a count of 0.
 */
#include "officesim/Fixtures.h"

#include "ascii/Ascii.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <tiffio.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace officesim {

// ---------------------------------------------------------------------------------------------
// PDF pages

namespace {

std::string PdfString(std::string_view label) {
    std::string out;
    for (char c : label) {
        if (c < 0x20 || c > 0x7e)
            c = '?';
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

} // namespace

// An empty label still gives a PDF with one page, unlike an empty list of labels.
std::string MakeLabelledPdf(std::string_view label) {
    return MakeLabelledPdfPages({std::string(label)});
}

// Page i carries labels[i]. An empty list gives an empty string, not a PDF without pages.
std::string MakeLabelledPdfPages(const std::vector<std::string>& labels) {
    if (labels.empty())
        return {};
    QPDF pdf;
    pdf.emptyPDF();
    // Made an indirect object so that the pages refer to one font instead of each holding a copy.
    auto font = pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 "
                                                               "/BaseFont /Helvetica >>"));
    auto resources = QPDFObjectHandle::newDictionary();
    auto fonts = QPDFObjectHandle::newDictionary();
    fonts.replaceKey("/F1", font);
    resources.replaceKey("/Font", fonts);
    QPDFPageDocumentHelper pages(pdf);
    for (const auto& label : labels) {
        // The position is in points from the lower left corner of the page. The label has to stay
        // the first parenthesised string in the stream, because FirstShownText stops at the first
        // one it finds.
        const std::string content = "BT /F1 36 Tf 72 720 Td (" + PdfString(label) + ") Tj ET\n";
        auto stream = QPDFObjectHandle::newStream(&pdf, content);
        auto page =
            pdf.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 595 842] >>"));
        page.replaceKey("/Contents", stream);
        page.replaceKey("/Resources", resources);
        // The false means "not first": the page goes to the end, which keeps the order of the
        // labels.
        pages.addPage(QPDFPageObjectHelper(page), false);
    }

    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.setStaticID(true); // the same labels give the same bytes
    writer.write();
    // getBuffer hands the buffer over to the caller, so the shared_ptr is what frees it.
    std::shared_ptr<Buffer> buffer(writer.getBuffer());
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

namespace {

// qpdf reads from the caller's bytes without copying them, so they must outlive the returned
// object. Input it cannot parse makes it throw; both callers catch that.
std::unique_ptr<QPDF> LoadPdf(const std::string& bytes) {
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    pdf->processMemoryFile("fixture.pdf", bytes.data(), bytes.size());
    return pdf;
}

// The text of the first "(...) Tj" of a content stream, with PDF string escapes undone.
std::optional<std::string> FirstShownText(const std::string& content) {
    const auto open = content.find('(');
    if (open == std::string::npos)
        return std::nullopt;
    std::string text;
    for (std::size_t i = open + 1; i < content.size(); ++i) {
        const char c = content[i];
        // A backslash means the next character is taken as it stands, so an escaped ")" does not
        // end the text. This undoes what PdfString writes; an octal escape such as "\050" would
        // come out as "050".
        if (c == '\\' && i + 1 < content.size()) {
            text += content[++i];
        } else if (c == ')') {
            // Any "Tj" later in the content will do; it need not follow the parenthesis directly.
            if (content.find("Tj", i) == std::string::npos)
                return std::nullopt;
            return text;
        } else {
            text += c;
        }
    }
    // The string was opened but never closed.
    return std::nullopt;
}

} // namespace

// pageIndex counts from 0. Nothing is returned for an unreadable file, a page out of range or a
// page without shown text, whereas a page made with an empty label gives an empty string.
std::optional<std::string> ReadPdfLabel(const std::string& pdfBytes, int pageIndex) {
    try {
        auto pdf = LoadPdf(pdfBytes);
        auto pages = QPDFPageDocumentHelper(*pdf).getAllPages();
        if (pageIndex < 0 || static_cast<std::size_t>(pageIndex) >= pages.size())
            return std::nullopt;
        std::string content;
        // A page may split its content over several streams, so they are joined before the search.
        // The data is decoded first, since the writer may have compressed it and the text would
        // not be found in the raw bytes.
        for (auto& stream : pages[static_cast<std::size_t>(pageIndex)].getPageContents()) {
            std::shared_ptr<Buffer> data(stream.getStreamData(qpdf_dl_generalized));
            content.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        }
        return FirstShownText(content);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Unreadable input counts as 0 pages, so the result does not tell a damaged file from one without
// pages.
std::size_t CountPdfPages(const std::string& pdfBytes) {
    try {
        auto pdf = LoadPdf(pdfBytes);
        return QPDFPageDocumentHelper(*pdf).getAllPages().size();
    } catch (const std::exception&) {
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// TIFF pages

namespace {

// 5 x 7 block font; each row is 5 bits, the high bit on the left.
struct Glyph {
    char c;
    std::array<unsigned char, 7> rows;
};

// ReadTiffLabel looks for an exact match of the seven rows and keeps the last one found, so no two
// entries may have the same pattern. There is no entry for a space; a blank cell stands for it.
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

// The writer and the reader share this grid. Cells are 6 * 8 = 48 pixels wide and 56 high, and the
// first one starts at x = 64, y = 64. After a change here, TIFF files stored earlier can no longer
// be read back.
constexpr int kScale = 8;              // pixels per font dot
constexpr int kCellWidth = 6 * kScale; // 5 dots and a gap
constexpr int kCellHeight = 7 * kScale;
constexpr int kMarginX = 8 * kScale;
constexpr int kMarginY = 8 * kScale;

// Lower case finds the capital's glyph, so a label "p3" reads back as "P3". A character that has
// no glyph gives nullptr.
const Glyph* FindGlyph(char c) {
    c = ascii::ToUpper(c);
    for (const auto& glyph : kGlyphs)
        if (glyph.c == c)
            return &glyph;
    return nullptr;
}

// Reads and writes a TIFF held in memory through libtiff's client procedures.
struct MemoryFile {
    // Owns the bytes, so they remain available after the TIFF handle is closed.
    std::string data;
    toff_t position = 0;

    // Gives a short count near the end: with 100 bytes, position 90 and a request for 20, it
    // copies 10. Position is tested first because Seek may leave it past the end, where the
    // unsigned subtraction would wrap.
    static tmsize_t Read(thandle_t h, void* buf, tmsize_t size) {
        auto* f = static_cast<MemoryFile*>(h);
        if (size < 0 || f->position >= f->data.size())
            return 0;
        const auto n = std::min<toff_t>(static_cast<toff_t>(size), f->data.size() - f->position);
        std::memcpy(buf, f->data.data() + f->position, n);
        f->position += n;
        return static_cast<tmsize_t>(n);
    }
    // Overwrites in place and grows the data just when the end is passed, since libtiff goes back
    // to fill in offsets it wrote earlier. A gap left by a seek past the end is filled with zeros
    // by resize.
    static tmsize_t Write(thandle_t h, void* buf, tmsize_t size) {
        auto* f = static_cast<MemoryFile*>(h);
        if (size < 0)
            return 0;
        const auto end = f->position + static_cast<toff_t>(size);
        if (end > f->data.size())
            f->data.resize(end);
        std::memcpy(f->data.data() + f->position, buf, static_cast<std::size_t>(size));
        f->position = end;
        return size;
    }
    // toff_t is unsigned, so a negative offset arrives as a huge number; the addition wraps round
    // and still lands on the right position.
    static toff_t Seek(thandle_t h, toff_t offset, int whence) {
        auto* f = static_cast<MemoryFile*>(h);
        toff_t base = whence == SEEK_CUR ? f->position : whence == SEEK_END ? f->data.size() : 0;
        f->position = base + offset;
        return f->position;
    }
    // Nothing to release: the MemoryFile belongs to the caller, who still needs its data.
    static int Close(thandle_t) { return 0; }
    static toff_t Size(thandle_t h) { return static_cast<MemoryFile*>(h)->data.size(); }
    // Returning 0 tells libtiff that mapping is not available, so it uses Read instead.
    static int Map(thandle_t, void**, toff_t*) { return 0; }
    static void Unmap(thandle_t, void*, toff_t) {}
};

// A nonzero result marks the message as handled, which keeps libtiff from passing it on to its
// global handlers.
int Silence(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// The handle keeps a pointer to file, so file must outlive it; the callers declare file first for
// that reason. The result is null if libtiff cannot open the data.
TiffPtr OpenMemoryTiff(MemoryFile& file, const char* mode) {
    // Fixtures are made and read quietly, per handle; a damaged file shows as a failed read.
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silence, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silence, nullptr);
    TiffPtr tif(TIFFClientOpenExt("fixture.tif", mode, &file, MemoryFile::Read, MemoryFile::Write,
                                  MemoryFile::Seek, MemoryFile::Close, MemoryFile::Size, MemoryFile::Map,
                                  MemoryFile::Unmap, options));
    // The options are needed just during the open call, so they can be freed even though the
    // handle lives on.
    TIFFOpenOptionsFree(options);
    return tif;
}

} // namespace

// The requested size is a minimum and grows to fit the label. The 12 characters of "US5146634 P3"
// need 2 * 64 + 12 * 48 = 704 pixels in width, and any label needs 2 * 64 + 56 = 184 in height. If
// libtiff fails to open or to write a row, the result is an empty string.
std::string MakeLabelledG4Tiff(std::string_view label, int width, int height) {
    const int minWidth = kMarginX * 2 + static_cast<int>(label.size()) * kCellWidth;
    width = std::max(width, minWidth);
    height = std::max(height, kMarginY * 2 + kCellHeight);
    // Rows are padded to whole bytes: 704 pixels take 88 bytes, 705 take 89.
    const std::size_t rowBytes = static_cast<std::size_t>((width + 7) / 8);
    // MINISWHITE: a set bit is black.
    std::vector<unsigned char> image(rowBytes * static_cast<std::size_t>(height), 0);
    auto setPixel = [&](int x, int y) {
        // The leftmost pixel is the high bit, so x = 10 sets 0x20 in byte 1.
        image[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x / 8)] |=
            static_cast<unsigned char>(0x80 >> (x % 8));
    };
    for (std::size_t i = 0; i < label.size(); ++i) {
        const Glyph* glyph = FindGlyph(label[i]);
        // The cell stays blank but keeps its place, because left is worked out from i. Such a
        // character reads back as a space, or is lost at the end of the label.
        if (!glyph)
            continue;
        const int left = kMarginX + static_cast<int>(i) * kCellWidth;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyph->rows[static_cast<std::size_t>(row)] & (0x10 >> col))
                    for (int dy = 0; dy < kScale; ++dy)
                        for (int dx = 0; dx < kScale; ++dx)
                            setPixel(left + col * kScale + dx, kMarginY + row * kScale + dy);
    }

    MemoryFile file;
    {
        // The inner block matters: closing the handle writes out what is still pending, including
        // the directory, so file.data is complete only after tif is gone.
        TiffPtr tif = OpenMemoryTiff(file, "w");
        if (!tif)
            return {};
        TIFFSetField(tif.get(), TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
        TIFFSetField(tif.get(), TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
        TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(tif.get(), TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(tif.get(), TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        // The whole image is one strip, so its rows are coded as a single run from top to bottom.
        TIFFSetField(tif.get(), TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
        TIFFSetField(tif.get(), TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif.get(), TIFFTAG_XRESOLUTION, 200.0);
        TIFFSetField(tif.get(), TIFFTAG_YRESOLUTION, 200.0);
        TIFFSetField(tif.get(), TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // A string_view need not end in a null character, which libtiff expects here.
        // ReadTiffLabel goes by the pixels and does not look at this tag.
        const std::string description(label);
        TIFFSetField(tif.get(), TIFFTAG_IMAGEDESCRIPTION, description.c_str());
        for (int y = 0; y < height; ++y)
            if (TIFFWriteScanline(tif.get(), image.data() + static_cast<std::size_t>(y) * rowBytes,
                                  static_cast<uint32_t>(y), 0) < 0)
                return {};
    }
    return file.data;
}

namespace {

// The "m" turns off memory mapping, in line with Map, which offers none.
TiffPtr OpenForReading(MemoryFile& file) {
    return OpenMemoryTiff(file, "rm");
}

} // namespace

// Recognises the label from the pixels, one grid cell at a time. pageIndex counts from 0. Nothing
// is returned if the data cannot be opened, the page does not exist, the image is not 1-bit with
// one sample, or a row fails to decode. A readable page without a label gives an empty string
// instead.
std::optional<std::string> ReadTiffLabel(const std::string& tiffBytes, int pageIndex) {
    MemoryFile file{tiffBytes, 0};
    TiffPtr tif = OpenForReading(file);
    if (!tif || pageIndex < 0 || !TIFFSetDirectory(tif.get(), static_cast<tdir_t>(pageIndex)))
        return std::nullopt;
    uint32_t width = 0, height = 0;
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    // A missing size tag leaves its 0 and is refused here. The height must reach the bottom of the
    // label, 64 + 56 = 120 rows; the lower margin is not required.
    if (bits != 1 || samples != 1 || width == 0 || height < static_cast<uint32_t>(kMarginY + kCellHeight))
        return std::nullopt;
    const tmsize_t scanline = TIFFScanlineSize(tif.get());
    if (scanline <= 0)
        return std::nullopt;
    // Only the rows of the label are needed; scanlines must be read in order.
    const int lastRow = kMarginY + kCellHeight;
    std::vector<unsigned char> rows(static_cast<std::size_t>(scanline) * static_cast<std::size_t>(lastRow));
    for (int y = 0; y < lastRow; ++y)
        if (TIFFReadScanline(tif.get(),
                             rows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(scanline),
                             static_cast<uint32_t>(y), 0) < 0)
            return std::nullopt;
    auto black = [&](int x, int y) {
        const unsigned char byte = rows[static_cast<std::size_t>(y) * static_cast<std::size_t>(scanline) +
                                        static_cast<std::size_t>(x / 8)];
        const bool set = byte & (0x80 >> (x % 8));
        // With the opposite photometric setting a clear bit is black, so files from other writers
        // can be read as well.
        return photometric == PHOTOMETRIC_MINISWHITE ? set : !set;
    };
    std::string label;
    // The label's length is not stored, so every cell that fits is tried. At a width of 704 that
    // makes 13 cells, the last one starting at 640; a 12-character label leaves it blank.
    for (int left = kMarginX; left + kCellWidth <= static_cast<int>(width); left += kCellWidth) {
        std::array<unsigned char, 7> cell{};
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (black(left + col * kScale + kScale / 2, kMarginY + row * kScale + kScale / 2))
                    cell[static_cast<std::size_t>(row)] |= static_cast<unsigned char>(0x10 >> col);
        char c = ' ';
        // The match has to be exact. A pattern that fits no glyph stays a space, just like a blank
        // cell.
        for (const auto& glyph : kGlyphs)
            if (glyph.rows == cell)
                c = glyph.c;
        label += c;
    }
    // Removes the unused cells after the label. Spaces that the label itself ended with go too,
    // while leading and inner ones stay.
    while (!label.empty() && label.back() == ' ')
        label.pop_back();
    return label;
}

// Opening the file already reads the first directory, so the count starts at 1. TIFFReadDirectory
// gives 0 both after the last page and on a directory it cannot read, so damage further on ends
// the count early.
std::size_t CountTiffPages(const std::string& tiffBytes) {
    MemoryFile file{tiffBytes, 0};
    TiffPtr tif = OpenForReading(file);
    if (!tif)
        return 0;
    std::size_t count = 1;
    while (TIFFReadDirectory(tif.get()))
        ++count;
    return count;
}

} // namespace officesim

/*
 * Makes PDF and TIFF inputs for tests and turns converted or merged PDFs back into labels and
 * pixels that can be compared. The PDF writer and the label reader form a pair: the reader looks
 * for the exact text operator the writer emits. Bitmaps and gradients are computed from their
 * arguments, so a test can work out the expected pixels again without a stored reference.
 * Rendering goes through an external command whose output is captured and parsed. The TIFF writers
 * throw on failures they detect, while the readers and renderers report failure by an empty
 * result.
 */
#include "PdfFixtures.h"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <tiffio.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace pdf::fixtures {

void WriteLabelledPdf(const std::filesystem::path& file, const std::string& label) {
    QPDF pdf;
    pdf.emptyPDF();
    auto font = pdf.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    auto resources = QPDFObjectHandle::parse("<< /Font << >> >>");
    // getKey returns a handle to the same dictionary, so adding the font through it also changes
    // resources.
    resources.getKey("/Font").replaceKey("/F1", font);
    auto page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 612 792] >>");
    page.replaceKey("/Resources", resources);
    // The label goes unescaped into a PDF string, so it must not hold backslashes or unbalanced
    // parentheses. ReadPageLabels depends on this "(label) Tj" form.
    page.replaceKey("/Contents", pdf.newStream("BT /F1 24 Tf 72 700 Td (" + label + ") Tj ET\n"));
    // The false puts the page at the end instead of the front.
    QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
    QPDFWriter writer(pdf, file.c_str());
    // A fixed document id keeps a varying value out of the file, so equal labels give repeatable
    // output.
    writer.setStaticID(true);
    writer.write();
}

std::vector<std::string> ReadPageLabels(const std::filesystem::path& file) {
    std::vector<std::string> labels;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processFile(file.c_str());
        for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            std::string text;
            Pl_String buffer("contents", nullptr, text);
            page.pipeContents(&buffer);
            // In "BT /F1 24 Tf 72 700 Td (Page 1) Tj ET" the opening parenthesis is at 23 and ")
            // Tj" at 30, so 6 characters from 24 on are taken. A page without this form yields
            // "?", which keeps the labels aligned with the page numbers.
            auto open = text.find('(');
            auto close = text.find(") Tj");
            labels.push_back(open != std::string::npos && close != std::string::npos && close > open
                                 ? text.substr(open + 1, close - open - 1)
                                 : std::string("?"));
        }
    } catch (const std::exception&) {
        // A failure part way through drops the labels already read, so a caller never sees a
        // partial list.
        labels.clear();
    }
    return labels;
}

// Width and height must be at least 1, because the speckles take remainders by them. The generator
// is seeded only from the argument, so a build draws the same page again for the same seed.
Bitmap MakeBitmap(std::uint32_t width, std::uint32_t height, unsigned seed) {
    Bitmap bitmap{width, height, std::vector<bool>(std::size_t{width} * height, false)};
    std::mt19937 random(seed);
    // Points outside the page are dropped, which lets the drawing below skip its own checks. At
    // height 2, for instance, height - 3 wraps to a huge row number and is ignored.
    auto set = [&](std::uint32_t x, std::uint32_t y) {
        if (x < width && y < height)
            bitmap.black[std::size_t{y} * width + x] = true;
    };
    // A frame, text-like blocks of short runs, a diagonal and speckles.
    for (std::uint32_t x = 0; x < width; ++x) {
        set(x, 2);
        set(x, height - 3);
    }
    // Bands of 8 rows start every 14 rows, leaving 6 blank between them. Blocks are 3 to 32 pixels
    // wide with gaps of 4 to 15, and about one pixel in eight is left white to break up the runs.
    for (std::uint32_t y = 8; y + 12 < height; y += 14) {
        std::uint32_t x = 10 + random() % 20;
        while (x + 10 < width) {
            std::uint32_t run = 3 + random() % 30;
            for (std::uint32_t dy = 0; dy < 8; ++dy)
                for (std::uint32_t dx = 0; dx < run && x + dx < width - 5; ++dx)
                    if ((random() & 7) != 0)
                        set(x + dx, y + dy);
            x += run + 4 + random() % 12;
        }
    }
    for (std::uint32_t i = 0; i < std::min(width, height); ++i)
        set(i, i);
    for (int i = 0; i < 300; ++i)
        set(random() % width, random() % height);
    return bitmap;
}

void WriteBilevelTiff(const std::filesystem::path& file, const std::vector<Bitmap>& pages,
                      const TiffLayout& layout) {
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    if (!tiff)
        throw std::runtime_error("cannot create " + file.string());
    for (const Bitmap& page : pages) {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
        TIFFSetField(tiff, TIFFTAG_FILLORDER, layout.fillOrder);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // A rowsPerStrip of 0 becomes the page height, which makes one strip.
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip ? layout.rowsPerStrip : page.height);
        // This tag belongs to the Group 3 codec and is known to libtiff only once that compression
        // is set, so it must follow the compression tag.
        if (layout.compression == COMPRESSION_CCITTFAX3)
            TIFFSetField(tiff, TIFFTAG_GROUP3OPTIONS, layout.group3Options);
        if (layout.resolution > 0) {
            TIFFSetField(tiff, TIFFTAG_XRESOLUTION, layout.resolution);
            TIFFSetField(tiff, TIFFTAG_YRESOLUTION, layout.resolution);
            TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        }
        if (pages.size() > 1)
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // Rounded up to whole bytes: a width of 301 needs 38 bytes, with 3 padding bits. Sized per
        // page, since widths may differ.
        std::vector<unsigned char> row((page.width + 7) / 8);
        for (std::uint32_t y = 0; y < page.height; ++y) {
            // Bits are only ever switched on below, so the previous row has to be cleared first.
            std::fill(row.begin(), row.end(), 0);
            for (std::uint32_t x = 0; x < page.width; ++x) {
                // Min-is-white stores black as 1; min-is-black stores white as 1.
                bool one = page.At(x, y) == (layout.photometric == PHOTOMETRIC_MINISWHITE);
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. Rows are
                // packed this way for either fill order; libtiff applies the fill order when it
                // stores the data.
                if (one)
                    row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            }
            if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0)
                throw std::runtime_error("cannot write " + file.string());
        }
        // Ends this page's directory, so the tags set in the next round describe a new page.
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

void WriteContinuousToneTiff(const std::filesystem::path& file, std::uint32_t width, std::uint32_t height,
                             std::uint16_t samples, std::uint16_t compression, float resolution) {
    TIFF* tiff = TIFFOpen(file.c_str(), "w");
    if (!tiff)
        throw std::runtime_error("cannot create " + file.string());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // The file stores YCbCr, but the colour mode lets the rows be passed in as RGB for the codec
    // to convert. It is a setting of the JPEG codec, so compression has to be set before it.
    if (compression == COMPRESSION_JPEG && samples == 3) {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    } else {
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    }
    // JPEG strips must hold whole blocks, up to 16 rows high with subsampled colour. A 90-row page
    // gives five full strips and one of 10 rows.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    if (resolution > 0) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, resolution);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, resolution);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    std::vector<unsigned char> row(std::size_t{width} * samples);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Samples are interleaved by pixel. At x = 10, y = 1 an RGB pixel gets 5 + 3 = 8, 10 + 2 =
        // 12 and 15 + 1 = 16.
        for (std::uint32_t x = 0; x < width; ++x)
            for (std::uint16_t s = 0; s < samples; ++s)
                row[std::size_t{x} * samples + s] = GradientSample(x, y, s);
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0)
            throw std::runtime_error("cannot write " + file.string());
    }
    TIFFClose(tiff);
}

// The command goes through the shell, so callers quote their paths. Output is appended to the
// string, not replaced. The result is -1 when the pipe cannot be opened or the command did not
// exit normally.
int RunCommand(const std::string& command, std::string* output) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    std::size_t n;
    // The pipe is drained even when no output is wanted; otherwise a command with much to print
    // could block or be stopped by a closed pipe.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (output)
            output->append(buffer, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

GreyImage RenderGreyPage(const std::filesystem::path& pdf, int page, int dpi) {
    std::string pgm;
    // Equal first and last page numbers limit the output to one image, and with no output name
    // pdftoppm writes it to standard output. The path must not contain a single quote.
    const std::string command = "pdftoppm -gray -aa no -aaVector no -r " + std::to_string(dpi) + " -f " +
                                std::to_string(page) + " -l " + std::to_string(page) + " '" + pdf.string() +
                                "' 2>/dev/null";
    if (RunCommand(command, &pgm) != 0)
        return {};
    // Binary PGM: "P5", width, height, maximum, one whitespace, then the samples.
    std::istringstream in(pgm);
    std::string magic;
    std::uint32_t width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Takes exactly one byte. Skipping whitespace here would also swallow leading samples whose
    // values happen to be whitespace codes.
    in.get();
    if (magic != "P5" || maximum != 255 || !in)
        return {};
    // For the header "P5\n120 90\n255\n" this is 14, so the 10800 samples need at least 10814
    // bytes; shorter output is refused.
    const std::size_t start = static_cast<std::size_t>(in.tellg());
    if (pgm.size() < start + std::size_t{width} * height)
        return {};
    GreyImage image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height)};
    for (std::size_t i = 0; i < image.grey.size(); ++i)
        image.grey[i] = static_cast<std::uint8_t>(pgm[start + i]);
    return image;
}

Bitmap RenderPage(const std::filesystem::path& pdf, int page, int dpi) {
    // A failed render arrives as a 0 x 0 image and passes through the loop untouched, giving an
    // empty bitmap.
    const GreyImage grey = RenderGreyPage(pdf, page, dpi);
    Bitmap bitmap{grey.width, grey.height, std::vector<bool>(grey.grey.size())};
    for (std::size_t i = 0; i < bitmap.black.size(); ++i)
        bitmap.black[i] = grey.grey[i] < 128;
    return bitmap;
}

} // namespace pdf::fixtures

#include "pdf/TiffToPdf.h"

#include "PdfFixtures.h"
#include "testing/ChildPeakMemory.h"
#include "testing/CodedTiff.h"
#include "testing/TiffEntry.h"

#include <gtest/gtest.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace pdf::fixtures;

namespace {

// The JPEG streams libtiff codes for a busy page's strips (or tiles), each rewritten by `rewrite`,
// as the strips or tiles of a page to write with WriteRawTiff.
std::function<std::vector<std::uint8_t>(std::uint32_t)>
JpegChunks(std::uint32_t width, std::uint32_t height, int samples, std::uint32_t rowsPerStrip,
           std::uint32_t tile, const std::function<void(std::vector<std::uint8_t>&)>& rewrite = {}) {
    auto striles = std::make_shared<std::vector<std::vector<std::uint8_t>>>(
        testsupport::JpegStriles(width, height, samples, rowsPerStrip, tile));
    if (rewrite)
        for (auto& stream : *striles)
            rewrite(stream);
    return [striles](std::uint32_t i) { return striles->at(i); };
}

const auto kDropEndMarker = [](std::vector<std::uint8_t>& stream) {
    if (stream.size() >= 2 && stream[stream.size() - 2] == 0xFF && stream.back() == 0xD9)
        stream.resize(stream.size() - 2);
};

// Puts `bytes` before a stream's frame header.
std::function<void(std::vector<std::uint8_t>&)> BeforeFrame(std::vector<std::uint8_t> bytes) {
    return [bytes](std::vector<std::uint8_t>& stream) {
        const std::size_t at = testsupport::JpegFrameAt(stream);
        stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(std::min(at, stream.size())),
                      bytes.begin(), bytes.end());
    };
}

class TiffToPdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_dir = fs::temp_directory_path() / ("tiff2pdf-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    static long Convert(const fs::path& tiff, const char* creator = "Sorvia 7.0") {
        return pdf::TiffToPdf(tiff.c_str(), nullptr, creator, "", "", "", "", "", "");
    }

    // The encoding column of `pdfimages -list`, one entry per image.
    static std::vector<std::string> ImageEncodings(const fs::path& pdf) {
        std::string listing;
        RunCommand("pdfimages -list '" + pdf.string() + "'", &listing);
        std::vector<std::string> encodings;
        std::istringstream lines(listing);
        std::string line;
        int n = 0;
        while (std::getline(lines, line)) {
            if (++n <= 2)
                continue; // heading and rule
            std::istringstream fields(line);
            std::vector<std::string> columns;
            std::string field;
            while (fields >> field)
                columns.push_back(field);
            if (columns.size() > 8)
                encodings.push_back(columns[8]);
        }
        return encodings;
    }

    static std::vector<std::pair<double, double>> PageSizes(const fs::path& file) {
        std::vector<std::pair<double, double>> sizes;
        QPDF pdf;
        pdf.processFile(file.c_str());
        for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
            auto box = page.getMediaBox().getArrayAsRectangle();
            sizes.emplace_back(box.urx - box.llx, box.ury - box.lly);
        }
        return sizes;
    }

    fs::path m_dir;
};

struct BilevelCase {
    const char* name;
    TiffLayout layout;
    const char* encoding; // expected in pdfimages -list
};

class TiffToPdfBilevel : public TiffToPdfTest, public ::testing::WithParamInterface<BilevelCase> {};

// Every page renders pixel for pixel like the TIFF page, whatever the coding, photometric,
// fill order and strip layout.
TEST_P(TiffToPdfBilevel, RendersEachPageLikeTheTiff) {
    const BilevelCase& c = GetParam();
    const std::vector<Bitmap> pages = {MakeBitmap(301, 260, 1), MakeBitmap(301, 260, 2),
                                       MakeBitmap(240, 180, 3)};
    const fs::path tiff = m_dir / "doc.tif";
    WriteBilevelTiff(tiff, pages, c.layout);

    ASSERT_EQ(Convert(tiff), 1);
    const fs::path out = m_dir / "doc.pdf";
    ASSERT_TRUE(fs::exists(out));
    EXPECT_EQ(RunCommand("qpdf --check '" + out.string() + "' >/dev/null 2>&1"), 0);

    const auto encodings = ImageEncodings(out);
    ASSERT_FALSE(encodings.empty());
    for (const auto& encoding : encodings)
        EXPECT_EQ(encoding, c.encoding);

    for (std::size_t p = 0; p < pages.size(); ++p) {
        const Bitmap rendered = RenderPage(out, static_cast<int>(p + 1), 200);
        ASSERT_EQ(rendered.width, pages[p].width) << "page " << p + 1;
        ASSERT_EQ(rendered.height, pages[p].height) << "page " << p + 1;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < rendered.black.size(); ++i)
            differing += rendered.black[i] != pages[p].black[i];
        EXPECT_EQ(differing, 0u) << "page " << p + 1;
    }
}

TiffLayout Layout(std::uint16_t compression, std::uint16_t photometric, std::uint16_t fillOrder,
                  std::uint32_t rowsPerStrip, std::uint32_t group3Options = 0) {
    TiffLayout layout;
    layout.compression = compression;
    layout.photometric = photometric;
    layout.fillOrder = fillOrder;
    layout.rowsPerStrip = rowsPerStrip;
    layout.group3Options = group3Options;
    return layout;
}

INSTANTIATE_TEST_SUITE_P(
    Codings, TiffToPdfBilevel,
    ::testing::Values(
        BilevelCase{"G4", Layout(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, 0),
                    "ccitt"},
        BilevelCase{"G4MinIsBlack",
                    Layout(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISBLACK, FILLORDER_MSB2LSB, 0), "ccitt"},
        BilevelCase{"G4FillOrder2",
                    Layout(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, FILLORDER_LSB2MSB, 0), "ccitt"},
        BilevelCase{"G4SeveralStrips",
                    Layout(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, 37), "ccitt"},
        BilevelCase{"G4MinIsBlackFillOrder2Strips",
                    Layout(COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISBLACK, FILLORDER_LSB2MSB, 64), "ccitt"},
        BilevelCase{"G3OneD", Layout(COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, 0),
                    "ccitt"},
        BilevelCase{"G3TwoD",
                    Layout(COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, 50,
                           GROUP3OPT_2DENCODING),
                    "ccitt"},
        BilevelCase{"G3TwoDFillBits",
                    Layout(COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISBLACK, FILLORDER_LSB2MSB, 0,
                           GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS),
                    "ccitt"},
        BilevelCase{"ModifiedHuffman",
                    Layout(COMPRESSION_CCITTRLE, PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, 0), "ccitt"},
        BilevelCase{"Uncompressed", Layout(COMPRESSION_NONE, PHOTOMETRIC_MINISWHITE, FILLORDER_LSB2MSB, 40),
                    "image"},
        BilevelCase{"PackBitsMinIsBlack",
                    Layout(COMPRESSION_PACKBITS, PHOTOMETRIC_MINISBLACK, FILLORDER_MSB2LSB, 0), "image"},
        BilevelCase{"Lzw", Layout(COMPRESSION_LZW, PHOTOMETRIC_MINISWHITE, FILLORDER_MSB2LSB, 100), "image"}),
    [](const ::testing::TestParamInfo<BilevelCase>& info) { return std::string(info.param.name); });

TEST_F(TiffToPdfTest, PageSizeFollowsTheResolutionOr72Dpi) {
    TiffLayout layout;
    layout.resolution = 300;
    WriteBilevelTiff(m_dir / "fine.tif", {MakeBitmap(600, 900, 1)}, layout);
    layout.resolution = 0;
    WriteBilevelTiff(m_dir / "bare.tif", {MakeBitmap(144, 72, 1)}, layout);

    ASSERT_EQ(Convert(m_dir / "fine.tif"), 1);
    ASSERT_EQ(Convert(m_dir / "bare.tif"), 1);
    const auto fine = PageSizes(m_dir / "fine.pdf");
    ASSERT_EQ(fine.size(), 1u);
    EXPECT_NEAR(fine[0].first, 144.0, 0.001);
    EXPECT_NEAR(fine[0].second, 216.0, 0.001);
    const auto bare = PageSizes(m_dir / "bare.pdf");
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_NEAR(bare[0].first, 144.0, 0.001);
    EXPECT_NEAR(bare[0].second, 72.0, 0.001);
}

TEST_F(TiffToPdfTest, CreatorGoesIntoTheDocumentInformation) {
    WriteBilevelTiff(m_dir / "a.tif", {MakeBitmap(64, 64, 1)}, TiffLayout{});
    ASSERT_EQ(Convert(m_dir / "a.tif", "Lentara 3.1"), 1);
    QPDF pdf;
    pdf.processFile((m_dir / "a.pdf").c_str());
    EXPECT_EQ(pdf.getTrailer().getKey("/Info").getKey("/Creator").getUTF8Value(), "Lentara 3.1");
}

TEST_F(TiffToPdfTest, JpegDataIsPassedThrough) {
    WriteContinuousToneTiff(m_dir / "grey.tif", 120, 90, 1, COMPRESSION_JPEG, 100);
    WriteContinuousToneTiff(m_dir / "colour.tif", 120, 90, 3, COMPRESSION_JPEG, 100);
    for (const char* name : {"grey", "colour"}) {
        ASSERT_EQ(Convert(m_dir / (std::string(name) + ".tif")), 1) << name;
        const fs::path out = m_dir / (std::string(name) + ".pdf");
        EXPECT_EQ(RunCommand("qpdf --check '" + out.string() + "' >/dev/null 2>&1"), 0) << name;
        const auto encodings = ImageEncodings(out);
        ASSERT_EQ(encodings.size(), 6u) << name << ": one image per strip of 16 rows";
        for (const auto& encoding : encodings)
            EXPECT_EQ(encoding, "jpeg") << name;
    }
    // The grey page decodes to its own samples, up to JPEG's loss.
    const GreyImage rendered = RenderGreyPage(m_dir / "grey.pdf", 1, 100);
    ASSERT_EQ(rendered.width, 120u);
    ASSERT_EQ(rendered.height, 90u);
    double difference = 0;
    for (std::uint32_t y = 0; y < 90; ++y)
        for (std::uint32_t x = 0; x < 120; ++x)
            difference += std::abs(int(rendered.grey[y * 120 + x]) - int(GradientSample(x, y, 0)));
    EXPECT_LT(difference / (120 * 90), 6.0);

    // The colour page keeps its colours: the YCbCr samples are converted back to RGB.
    std::string ppm;
    ASSERT_EQ(RunCommand("pdftoppm -r 100 '" + (m_dir / "colour.pdf").string() + "'", &ppm), 0);
    const std::string header = "P6\n120 90\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    ASSERT_EQ(ppm.size(), header.size() + 120 * 90 * 3);
    difference = 0;
    for (std::uint32_t y = 0; y < 90; ++y)
        for (std::uint32_t x = 0; x < 120; ++x)
            for (std::uint16_t c = 0; c < 3; ++c)
                difference += std::abs(int(std::uint8_t(ppm[header.size() + (y * 120 + x) * 3 + c])) -
                                       int(GradientSample(x, y, c)));
    EXPECT_LT(difference / (120 * 90 * 3), 12.0);
}

TEST_F(TiffToPdfTest, PaletteKeepsItsColourMap) {
    // A 4-bit palette page, uncompressed: a decoded route that keeps indexed samples.
    TIFF* tiff = TIFFOpen((m_dir / "palette.tif").c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 33);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 20);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 4);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::uint16_t red[16], green[16], blue[16];
    for (int i = 0; i < 16; ++i) {
        red[i] = green[i] = blue[i] = static_cast<std::uint16_t>(i * 17 * 257); // a grey ramp
    }
    TIFFSetField(tiff, TIFFTAG_COLORMAP, red, green, blue);
    std::vector<unsigned char> row(17);
    for (std::uint32_t y = 0; y < 20; ++y) {
        for (std::uint32_t x = 0; x < 33; x += 2)
            row[x / 2] = static_cast<unsigned char>(((x % 16) << 4) | ((x + 1) % 16));
        ASSERT_GE(TIFFWriteScanline(tiff, row.data(), y, 0), 0);
    }
    TIFFClose(tiff);

    ASSERT_EQ(Convert(m_dir / "palette.tif"), 1);
    std::string listing;
    RunCommand("pdfimages -list '" + (m_dir / "palette.pdf").string() + "'", &listing);
    EXPECT_NE(listing.find("index"), std::string::npos) << listing;
    const GreyImage rendered = RenderGreyPage(m_dir / "palette.pdf", 1, 72);
    ASSERT_EQ(rendered.width, 33u);
    for (std::uint32_t x = 0; x < 33; ++x)
        EXPECT_NEAR(rendered.grey[5 * 33 + x], (x % 16) * 17, 1) << "column " << x;
}

// Decoded pages are stored losslessly: striped RGB as its own samples, a tiled page through
// the RGBA reader; both render back to the exact colours.
TEST_F(TiffToPdfTest, ContinuousToneIsStoredFlateWithoutLoss) {
    constexpr std::uint32_t kWidth = 80, kHeight = 50;
    WriteContinuousToneTiff(m_dir / "striped.tif", kWidth, kHeight, 3, COMPRESSION_LZW, 0);
    {
        TIFF* tiff = TIFFOpen((m_dir / "tiled.tif").c_str(), "w");
        ASSERT_NE(tiff, nullptr);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, 32);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, 32);
        std::vector<unsigned char> tile(32 * 32 * 3);
        for (std::uint32_t ty = 0; ty < kHeight; ty += 32)
            for (std::uint32_t tx = 0; tx < kWidth; tx += 32) {
                for (std::uint32_t y = 0; y < 32; ++y)
                    for (std::uint32_t x = 0; x < 32; ++x)
                        for (std::uint16_t c = 0; c < 3; ++c)
                            tile[(y * 32 + x) * 3 + c] = GradientSample(tx + x, ty + y, c);
                ASSERT_GT(TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0), 0);
            }
        TIFFClose(tiff);
    }
    for (const char* name : {"striped", "tiled"}) {
        ASSERT_EQ(Convert(m_dir / (std::string(name) + ".tif")), 1) << name;
        const fs::path out = m_dir / (std::string(name) + ".pdf");
        const auto encodings = ImageEncodings(out);
        ASSERT_EQ(encodings.size(), 1u) << name;
        EXPECT_EQ(encodings[0], "image") << name;
        std::string ppm;
        ASSERT_EQ(RunCommand("pdftoppm -r 72 '" + out.string() + "'", &ppm), 0) << name;
        const std::string header = "P6\n80 50\n255\n";
        ASSERT_EQ(ppm.substr(0, header.size()), header) << name;
        ASSERT_EQ(ppm.size(), header.size() + kWidth * kHeight * 3) << name;
        int differing = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x)
                for (std::uint16_t c = 0; c < 3; ++c)
                    differing += std::uint8_t(ppm[header.size() + (y * kWidth + x) * 3 + c]) !=
                                 GradientSample(x, y, c);
        EXPECT_EQ(differing, 0) << name;
    }
}

TEST_F(TiffToPdfTest, FailuresWriteNothingAndKeepAnEarlierPdf) {
    EXPECT_EQ(pdf::TiffToPdf(nullptr, nullptr, "x", "", "", "", "", "", ""), 0);
    EXPECT_EQ(Convert(""), 0);
    EXPECT_EQ(Convert(m_dir / "missing.tif"), 0);
    EXPECT_FALSE(fs::exists(m_dir / "missing.pdf"));
    // Neither a folder nor a pipe that nobody writes to is a TIFF; neither may hang the call.
    fs::create_directory(m_dir / "folder.tif");
    ASSERT_EQ(::mkfifo((m_dir / "pipe.tif").c_str(), 0600), 0);
    EXPECT_EQ(Convert(m_dir / "folder.tif"), 0);
    EXPECT_EQ(Convert(m_dir / "pipe.tif"), 0);
    EXPECT_FALSE(fs::exists(m_dir / "pipe.pdf"));

    // Not a TIFF at all; an earlier PDF of the same name stays as it was.
    std::ofstream(m_dir / "html.tif") << "<html><body>Not found</body></html>";
    std::ofstream(m_dir / "html.pdf") << "earlier";
    EXPECT_EQ(Convert(m_dir / "html.tif"), 0);
    std::ifstream kept(m_dir / "html.pdf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "earlier");

    // A G4 file cut short: its strip lies past the end of the file.
    WriteBilevelTiff(m_dir / "cut.tif", {MakeBitmap(200, 200, 4)}, TiffLayout{});
    std::ifstream in(m_dir / "cut.tif", std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::ofstream(m_dir / "cut.tif", std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
    // A file whose strip byte count claims more data than the file holds: patch the
    // StripByteCounts entry (tag 279, one value held in the entry) of the little-endian
    // classic TIFF that libtiff writes.
    WriteBilevelTiff(m_dir / "short.tif", {MakeBitmap(200, 200, 4)}, TiffLayout{});
    {
        std::ifstream file(m_dir / "short.tif", std::ios::binary);
        std::string tiff(std::istreambuf_iterator<char>(file), {});
        auto u16 = [&](std::size_t at) {
            return std::uint32_t(std::uint8_t(tiff[at])) | std::uint32_t(std::uint8_t(tiff[at + 1])) << 8;
        };
        auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
        ASSERT_EQ(tiff.substr(0, 2), "II");
        const std::size_t ifd = u32(4);
        bool patched = false;
        for (std::uint32_t i = 0; i < u16(ifd); ++i) {
            const std::size_t entry = ifd + 2 + 12 * i;
            if (u16(entry) == 279) {
                const std::uint32_t bogus = u32(entry + 8) + 100000;
                for (int b = 0; b < 4; ++b)
                    tiff[entry + 8 + b] = static_cast<char>(bogus >> (8 * b));
                tiff[entry + 2] = 4; // LONG
                tiff[entry + 3] = 0;
                patched = true;
            }
        }
        ASSERT_TRUE(patched);
        std::ofstream(m_dir / "short.tif", std::ios::binary | std::ios::trunc) << tiff;
    }
    EXPECT_EQ(Convert(m_dir / "cut.tif"), 0);
    EXPECT_EQ(Convert(m_dir / "short.tif"), 0);
    EXPECT_FALSE(fs::exists(m_dir / "cut.pdf"));
    EXPECT_FALSE(fs::exists(m_dir / "short.pdf"));
}

// Every strip of a G4 page pointed at the same bytes, each claiming all the image data in the
// file: copied as they are, a small file would turn into a PDF many times its size.
TEST_F(TiffToPdfTest, StripsSharingTheirBytesAreRefused) {
    TiffLayout layout;
    layout.rowsPerStrip = 10;
    WriteBilevelTiff(m_dir / "shared.tif", {MakeBitmap(200, 200, 4)}, layout);
    std::ifstream file(m_dir / "shared.tif", std::ios::binary);
    std::string tiff(std::istreambuf_iterator<char>(file), {});
    file.close();
    auto u16 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(tiff[at])) | std::uint32_t(std::uint8_t(tiff[at + 1])) << 8;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int b = 0; b < 4; ++b)
            tiff[at + b] = static_cast<char>(value >> (8 * b));
    };
    ASSERT_EQ(tiff.substr(0, 2), "II");
    const std::size_t ifd = u32(4);
    std::size_t offsets = 0, counts = 0, strips = 0;
    for (std::uint32_t i = 0; i < u16(ifd); ++i) {
        const std::size_t entry = ifd + 2 + 12 * i;
        if (u16(entry) == 273 || u16(entry) == 279) {
            ASSERT_EQ(u16(entry + 2), 4u) << "LONG arrays expected";
        }
        if (u16(entry) == 273) {
            strips = u32(entry + 4);
            offsets = u32(entry + 8);
        } else if (u16(entry) == 279) {
            counts = u32(entry + 8);
        }
    }
    ASSERT_EQ(strips, 20u);
    ASSERT_TRUE(offsets && counts);
    const std::uint32_t first = u32(offsets);
    for (std::size_t s = 0; s < strips; ++s) {
        put32(offsets + 4 * s, first);
        put32(counts + 4 * s, static_cast<std::uint32_t>(tiff.size()) - first);
    }
    std::ofstream(m_dir / "shared.tif", std::ios::binary | std::ios::trunc) << tiff;

    EXPECT_EQ(Convert(m_dir / "shared.tif"), 0);
    EXPECT_FALSE(fs::exists(m_dir / "shared.pdf"));
    std::string error;
    EXPECT_EQ(pdf::ConvertTiffToPdf(m_dir / "shared.tif", m_dir / "shared.pdf", "x", &error),
              pdf::ConvertStatus::ReadFailed);
    EXPECT_NE(error.find("overlaps"), std::string::npos) << error;
}

// Reads and rewrites a TIFF file in place through `change`; false when `change` refuses.
template <class F> bool RewriteTiff(const fs::path& file, F change) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    if (!change(bytes))
        return false;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return true;
}

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Strips that all point at one block of bytes and are decoded (not copied) convert: each strip
// is weighed against its own rows, and the page's pixels are those of a copy that gives each
// strip its own bytes.
TEST_F(TiffToPdfTest, DecodedStripsSharingOneBlockConvert) {
    const fs::path own = m_dir / "own.tif", shared = m_dir / "shared.tif";
    constexpr std::uint32_t kWidth = 200, kHeight = 120, kRowsPerStrip = 30;
    // Each strip runs from the first strip's bytes to the end of the file: together they claim
    // several times the file.
    ASSERT_TRUE(testsupport::WriteStripsSharingOneBlock(
        own, shared, kWidth, kHeight, kRowsPerStrip,
        [&](std::uint32_t x, std::uint32_t y) { return GradientSample(x, y % kRowsPerStrip, 0); }));
    std::string error;
    ASSERT_EQ(pdf::ConvertTiffToPdf(shared, m_dir / "shared.pdf", "x", &error), pdf::ConvertStatus::Ok)
        << error;
    ASSERT_EQ(pdf::ConvertTiffToPdf(own, m_dir / "own.pdf", "x", &error), pdf::ConvertStatus::Ok) << error;
    // The samples are stored Flate as they are: the PDFs' images hold the same pixels.
    const GreyImage a = RenderGreyPage(m_dir / "shared.pdf", 1, 72);
    const GreyImage b = RenderGreyPage(m_dir / "own.pdf", 1, 72);
    ASSERT_EQ(a.width, kWidth);
    ASSERT_EQ(a.height, kHeight);
    EXPECT_TRUE(a.grey == b.grey);
}

// Pages whose data cannot fill them, each made from a small page by rewriting its directory: the
// conversion fails as a read failure before anything is written or any page is decoded, leaves
// no file behind and an earlier PDF as it was.
TEST_F(TiffToPdfTest, PageItsDataCannotFillIsAReadFailureThatWritesNothing) {
    const fs::path corpus = PDF_FUZZ_CORPUS;
    struct Case {
        const char* name;
        std::function<bool(const fs::path&)> make;
    };
    // A 64 x 16 page of one strip, then declared 16384 x 16384 in one strip.
    auto enlarged = [](std::uint16_t compression, std::uint16_t tag, std::uint32_t value) {
        return [=](const fs::path& file) {
            WriteContinuousToneTiff(file, 64, 16, 1, compression, 0);
            return RewriteTiff(file, [&](std::vector<std::uint8_t>& tiff) {
                const std::uint32_t v = value ? value : static_cast<std::uint32_t>(tiff.size()) + 4096;
                return testsupport::SetTiffEntry(tiff, TIFFTAG_IMAGEWIDTH, 16384) &&
                       testsupport::SetTiffEntry(tiff, TIFFTAG_IMAGELENGTH, 16384) &&
                       testsupport::SetTiffEntry(tiff, TIFFTAG_ROWSPERSTRIP, 16384) &&
                       (tag == 0 || testsupport::SetTiffEntry(tiff, tag, v));
            });
        };
    };
    // The first strip's offset and byte count as libtiff reads them.
    auto firstStrip = [](const fs::path& file, std::uint32_t& offset, std::uint32_t& count) {
        TIFF* t = TIFFOpen(file.c_str(), "r");
        if (!t)
            return false;
        offset = static_cast<std::uint32_t>(TIFFGetStrileOffset(t, 0));
        count = static_cast<std::uint32_t>(TIFFGetStrileByteCount(t, 0));
        TIFFClose(t);
        return true;
    };
    const Case cases[] = {
        // The fuzz corpus's file: its strip's byte count is far past the end of the file, which
        // libtiff cuts to the 64 bytes left.
        {"corpus-strip-past-end",
         [&](const fs::path& file) {
             return fs::copy_file(corpus / "tiff-to-pdf/strip-past-end.tif", file);
         }},
        // 256 strips of one LZW block, each enough for its own rows, far too few together.
        {"corpus-lzw-strips-share-one-block",
         [&](const fs::path& file) {
             return fs::copy_file(corpus / "tiff-to-pdf/lzw-strips-share-one-block-huge-page.tif", file);
         }},
        // 0: 4096 bytes past the end of the file.
        {"strip-past-end", enlarged(COMPRESSION_NONE, TIFFTAG_STRIPOFFSETS, 0)},
        {"lzw", enlarged(COMPRESSION_LZW, 0, 0)},
        {"deflate", enlarged(COMPRESSION_ADOBE_DEFLATE, 0, 0)},
        {"packbits", enlarged(COMPRESSION_PACKBITS, 0, 0)},
        {"zstd", enlarged(COMPRESSION_ZSTD, 0, 0)},
        {"lzma", enlarged(COMPRESSION_LZMA, 0, 0)},
        // JPEG strips are copied: a 64 x 16 frame in a strip declared 16384 x 16384.
        {"jpeg-strip-holds-64x16", enlarged(COMPRESSION_JPEG, 0, 0)},
        // The same frame in a 256 x 256 strip whose bytes run on to the end of the file: enough
        // for a bit a block of the strip, but the frame does not cover it.
        {"jpeg-frame-smaller-than-strip",
         [&](const fs::path& file) {
             WriteContinuousToneTiff(file, 64, 16, 1, COMPRESSION_JPEG, 0);
             std::uint32_t offset = 0, count = 0;
             return firstStrip(file, offset, count) &&
                    RewriteTiff(file, [&](std::vector<std::uint8_t>& tiff) {
                        const auto rest = static_cast<std::uint32_t>(tiff.size()) - offset;
                        return rest * 8 >= 32 * 32 &&
                               testsupport::SetTiffEntry(tiff, TIFFTAG_IMAGEWIDTH, 256) &&
                               testsupport::SetTiffEntry(tiff, TIFFTAG_IMAGELENGTH, 256) &&
                               testsupport::SetTiffEntry(tiff, TIFFTAG_ROWSPERSTRIP, 256) &&
                               testsupport::SetTiffEntry(tiff, TIFFTAG_STRIPBYTECOUNTS, rest);
                    });
         }},
        // A JPEG strip of SOI and EOI only: no frame a decoder could read, but a copy would pass.
        {"jpeg-no-frame",
         [](const fs::path& file) {
             return testsupport::WriteRawTiff(file,
                                              {.compression = COMPRESSION_JPEG,
                                               .width = 16384,
                                               .height = 16384,
                                               .chunk = [](std::uint32_t) {
                                                   return std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xD9};
                                               }});
         }},
        // RGB in separate planes, each plane's strip an 8 x 8 frame, declared 16000 x 16000: the
        // page goes through libtiff's RGBA reader, which decodes it whole.
        {"jpeg-planes-8x8",
         [](const fs::path& file) {
             TIFF* t = TIFFOpen(file.c_str(), "wl");
             if (!t)
                 return false;
             TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8);
             TIFFSetField(t, TIFFTAG_IMAGELENGTH, 8);
             TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
             TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
             TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
             TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
             TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
             TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8);
             std::vector<std::uint8_t> row(8, 0x80);
             for (std::uint16_t plane = 0; plane < 3; ++plane)
                 for (std::uint32_t y = 0; y < 8; ++y)
                     TIFFWriteScanline(t, row.data(), y, plane);
             TIFFWriteDirectory(t);
             TIFFClose(t);
             return RewriteTiff(file, [](std::vector<std::uint8_t>& tiff) {
                 return testsupport::SetTiffEntry(tiff, TIFFTAG_IMAGEWIDTH, 16000) &&
                        testsupport::SetTiffEntry(tiff, TIFFTAG_IMAGELENGTH, 16000) &&
                        testsupport::SetTiffEntry(tiff, TIFFTAG_ROWSPERSTRIP, 16000);
             });
         }},
        // Modified Huffman strips are copied: the 64 rows of a 64 x 64 page, and the bytes after
        // them, would be at least a bit a row of 2000, but are far too few for rows 200000 wide.
        {"modified-huffman-wide",
         [&](const fs::path& file) {
             TiffLayout layout;
             layout.compression = COMPRESSION_CCITTRLE;
             WriteBilevelTiff(file, {MakeBitmap(64, 64, 3)}, layout);
             std::uint32_t offset = 0, count = 0;
             return firstStrip(file, offset, count) &&
                    RewriteTiff(file, [&](std::vector<std::uint8_t>& tiff) {
                        const auto rest = static_cast<std::uint32_t>(tiff.size()) - offset;
                        return rest * 8 >= 2000 &&
                               testsupport::SetTiffEntry(tiff, TIFFTAG_IMAGEWIDTH, 200000) &&
                               testsupport::SetTiffEntry(tiff, TIFFTAG_IMAGELENGTH, 2000) &&
                               testsupport::SetTiffEntry(tiff, TIFFTAG_ROWSPERSTRIP, 2000) &&
                               testsupport::SetTiffEntry(tiff, TIFFTAG_STRIPBYTECOUNTS, rest);
                    });
         }},
        // Group 4 strips are copied, not decoded; 60000 rows cannot come from a few bytes either.
        {"g4",
         [](const fs::path& file) {
             WriteBilevelTiff(file, {MakeBitmap(64, 64, 5)}, TiffLayout{});
             return RewriteTiff(file, [](std::vector<std::uint8_t>& tiff) {
                 return testsupport::SetTiffEntry(tiff, TIFFTAG_IMAGELENGTH, 60000) &&
                        testsupport::SetTiffEntry(tiff, TIFFTAG_ROWSPERSTRIP, 60000);
             });
         }},
        // Decoded strips that all share one block, each with enough bytes for its own rows: the
        // bytes they cover together are far too few for the page. 100000 x 100000 in 100 strips
        // of one 97 KB Deflate stream; 16384 x 16384 uncompressed in one-row strips of one row.
        {"deflate-100000-strips-share-one-stream",
         [](const fs::path& file) {
             return testsupport::WriteRawTiff(file, {.compression = COMPRESSION_ADOBE_DEFLATE,
                                                     .width = 100000,
                                                     .height = 100000,
                                                     .rowsPerStrip = 1000,
                                                     .shareFirst = true});
         }},
        {"none-one-row-strips-share-one-row",
         [](const fs::path& file) {
             return testsupport::WriteRawTiff(
                 file, {.width = 16384, .height = 16384, .rowsPerStrip = 1, .shareFirst = true});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path tiff = m_dir / (std::string(c.name) + ".tif");
        const fs::path target = m_dir / (std::string(c.name) + ".pdf");
        ASSERT_TRUE(c.make(tiff));
        std::string error;
        EXPECT_EQ(pdf::ConvertTiffToPdf(tiff, target, "x", &error), pdf::ConvertStatus::ReadFailed);
        EXPECT_NE(error.find("Cannot convert page 1"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(target));
        std::ofstream(target) << "earlier";
        EXPECT_EQ(pdf::ConvertTiffToPdf(tiff, target, "x", &error), pdf::ConvertStatus::ReadFailed);
        EXPECT_EQ(Contents(target), "earlier");
        // Refused before the page is decoded or copied: far less memory than the page declares.
        const std::int64_t growth = testsupport::ChildPeakMemoryGrowth(
            [&] { pdf::ConvertTiffToPdf(tiff, m_dir / "child.pdf", "x", nullptr); });
        ASSERT_GE(growth, 0);
        EXPECT_LT(growth, std::int64_t{64} << 20);
    }
    // Nothing but the inputs and the earlier PDFs: no temporary file left over.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(2 * std::size(cases)));
}

// A page the raster layer's readers would refuse for its size is not converted either, though its
// data could fill it: every row of it would be decoded. Each strip holds its own bytes; the caps
// are weighed at the depth the readers load the page to, so a bilevel page eight times as large
// in pixels as the grey one converts.
TEST_F(TiffToPdfTest, PageBeyondTheReadersSizeCapIsNotConverted) {
    const struct {
        const char* name;
        testsupport::RawTiffPage page;
        pdf::ConvertStatus status;
    } cases[] = {
        // 1 GiB of grey samples, 128 strips of 8 MB each coded in a few hundred bytes.
        {"zstd-grey-32768",
         {.compression = COMPRESSION_ZSTD, .width = 32768, .height = 32768, .rowsPerStrip = 256},
         pdf::ConvertStatus::Unsupported},
        // 835 MB at three bytes a pixel.
        {"zstd-rgb-16384x17000",
         {.compression = COMPRESSION_ZSTD, .width = 16384, .height = 17000, .bits = 24, .rowsPerStrip = 64},
         pdf::ConvertStatus::Unsupported},
        // Wider than the readers' widest page.
        {"deflate-grey-300000-wide",
         {.compression = COMPRESSION_ADOBE_DEFLATE, .width = 300000, .height = 16},
         pdf::ConvertStatus::Unsupported},
        // 128 MB at one bit a pixel.
        {"deflate-white-32768",
         {.compression = COMPRESSION_ADOBE_DEFLATE, .width = 32768, .height = 32768, .bits = 1},
         pdf::ConvertStatus::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path tiff = m_dir / (std::string(c.name) + ".tif");
        const fs::path target = m_dir / (std::string(c.name) + ".pdf");
        ASSERT_TRUE(testsupport::WriteRawTiff(tiff, c.page));
        ASSERT_LT(fs::file_size(tiff), 1000000u);
        std::string error;
        EXPECT_EQ(pdf::ConvertTiffToPdf(tiff, target, "x", &error), c.status) << error;
        if (c.status == pdf::ConvertStatus::Ok) {
            EXPECT_TRUE(fs::exists(target));
        } else {
            EXPECT_NE(error.find("too large"), std::string::npos) << error;
            EXPECT_FALSE(fs::exists(target));
        }
        fs::remove(tiff);
        fs::remove(target);
    }
}

// Codings with no bound pass the weighing whatever page they declare, and the damage shows only
// while the page is decoded: the strip buffer and the RGBA reader's page cost memory only as the
// decoder writes them and the first strip or tile that fails ends the conversion, so a damaged
// stream on a page of hundreds of megabytes costs little, and no PDF is written.
TEST_F(TiffToPdfTest, DamagedStreamOfAHugePageCostsWhatWasDecodedAndWritesNothing) {
    for (const testsupport::DamagedHugePage& c : testsupport::DamagedHugePages()) {
        if (c.copiedUndecoded)
            continue;
        SCOPED_TRACE(c.name);
        const fs::path tiff = m_dir / (std::string(c.name) + ".tif");
        const fs::path target = m_dir / (std::string(c.name) + ".pdf");
        ASSERT_TRUE(testsupport::WriteRawTiff(tiff, c.page));
        std::string error;
        EXPECT_EQ(pdf::ConvertTiffToPdf(tiff, target, "x", &error), pdf::ConvertStatus::ReadFailed);
        EXPECT_NE(error.find("damaged image data"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(target));
        const std::int64_t growth =
            testsupport::ChildPeakMemoryGrowth([&] { pdf::ConvertTiffToPdf(tiff, target, "x", nullptr); });
        ASSERT_GE(growth, 0);
        EXPECT_LT(growth, std::int64_t{64} << 20);
        EXPECT_FALSE(fs::exists(target));
        fs::remove(tiff);
    }
    EXPECT_TRUE(fs::is_empty(m_dir));
}

// Strips that hold enough bytes but not a valid code, and JPEG strips or tiles that stop before
// their last rows (libjpeg only warns, and makes the missing rows up): the damage shows only while
// the PDF is written, and is still a read failure that leaves an earlier PDF as it was. JPEG
// strips that are decoded, not copied: grey stored with 0 as white, and tiles.
TEST_F(TiffToPdfTest, StripThatFailsToDecodeIsAReadFailure) {
    // Cut half way, or short of the data of the last rows before the end marker.
    const auto half = [](std::vector<std::uint8_t>& stream) { stream.resize(stream.size() / 2); };
    const auto short24 = [](std::vector<std::uint8_t>& stream) {
        stream.erase(stream.end() - 26, stream.end() - 2);
    };
    const auto jpeg = [](std::uint32_t rowsPerStrip, std::uint32_t tile,
                         std::function<void(std::vector<std::uint8_t>&)> rewrite) {
        return [=](const fs::path& file) {
            const int bits = tile ? 24 : 8;
            return testsupport::WriteRawTiff(
                file, {.compression = COMPRESSION_JPEG,
                       .width = 300,
                       .height = 300,
                       .bits = bits,
                       .rowsPerStrip = rowsPerStrip,
                       .tile = tile,
                       .chunk = JpegChunks(300, 300, bits / 8, rowsPerStrip, tile, rewrite),
                       .minIsWhite = !tile});
        };
    };
    const struct {
        const char* name;
        std::function<bool(const fs::path&)> make;
    } cases[] = {
        {"garbled-lzw",
         [](const fs::path& file) {
             WriteContinuousToneTiff(file, 200, 100, 1, COMPRESSION_LZW, 0);
             return RewriteTiff(file, [](std::vector<std::uint8_t>& bytes) {
                 // The strips follow the header and come before the directory libtiff writes last.
                 const std::uint32_t ifd =
                     bytes[4] | bytes[5] << 8 | bytes[6] << 16 | std::uint32_t{bytes[7]} << 24;
                 std::fill(bytes.begin() + 8, bytes.begin() + ifd, std::uint8_t{0xFF});
                 return true;
             });
         }},
        {"jpeg-strips-short-of-their-last-rows", jpeg(256, 0, short24)},
        {"jpeg-strips-cut-half-way", jpeg(256, 0, half)},
        {"jpeg-tiles-short-of-their-last-rows", jpeg(0, 128, short24)},
        {"jpeg-tiles-cut-half-way", jpeg(0, 128, half)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path tiff = m_dir / (std::string(c.name) + ".tif"),
                       target = m_dir / (std::string(c.name) + ".pdf");
        ASSERT_TRUE(c.make(tiff));
        std::ofstream(target) << "earlier";
        std::string error;
        EXPECT_EQ(pdf::ConvertTiffToPdf(tiff, target, "x", &error), pdf::ConvertStatus::ReadFailed);
        EXPECT_NE(error.find("damaged image data"), std::string::npos) << error;
        EXPECT_EQ(Contents(target), "earlier");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(2 * std::size(cases)));
}

// Pages compressed about as far as their coding goes still convert: a white group 4 row is one
// bit, and Deflate of zeros nears its largest expansion (the page is decoded and stored Flate).
// LERC of one value, JBIG all white, WebP lossless of one colour and arithmetic-coded JPEG of one
// value have no such limit: a few hundred bytes hold the page.
TEST_F(TiffToPdfTest, PagesCompressedAsFarAsTheirCodingGoesConvert) {
    const struct {
        const char* name;
        std::uint16_t compression;
        Bitmap white;
    } cases[] = {
        {"white-g4", COMPRESSION_CCITTFAX4, {128, 20000, std::vector<bool>(128 * 20000)}},
        {"white-deflate", COMPRESSION_ADOBE_DEFLATE, {8192, 8192, std::vector<bool>(8192 * 8192)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path tiff = m_dir / (std::string(c.name) + ".tif");
        TiffLayout layout;
        layout.compression = c.compression;
        WriteBilevelTiff(tiff, {c.white}, layout);
        std::string error;
        EXPECT_EQ(pdf::ConvertTiffToPdf(tiff, m_dir / (std::string(c.name) + ".pdf"), "x", &error),
                  pdf::ConvertStatus::Ok)
            << error;
    }
    EXPECT_LT(fs::file_size(m_dir / "white-deflate.tif") * 1000, 8192u * 8192 / 8);

    const auto arithmetic = [](std::uint32_t) { return testsupport::ArithmeticJpeg(4096, 4096, 0, 4096); };
    // JPEG streams libjpeg reads whole that a strict reading of their markers would not: without
    // the end-of-image marker (copied strips, decoded strips of grey stored with 0 as white, and
    // tiles), with bytes that are no marker or fill bytes before the frame header, and with a
    // hundred segments before it. Each renders as the streams did as they were encoded.
    const auto jpeg = [](std::uint32_t rowsPerStrip, std::uint32_t tile, int bits, bool minIsWhite,
                         const std::function<void(std::vector<std::uint8_t>&)>& rewrite) {
        return testsupport::RawTiffPage{.compression = COMPRESSION_JPEG,
                                        .width = 333,
                                        .height = 277,
                                        .bits = bits,
                                        .rowsPerStrip = rowsPerStrip,
                                        .tile = tile,
                                        .chunk = JpegChunks(333, 277, bits / 8, rowsPerStrip, tile, rewrite),
                                        .minIsWhite = minIsWhite};
    };
    std::vector<std::uint8_t> comments;
    for (int i = 0; i < 100; ++i)
        comments.insert(comments.end(), {0xFF, 0xFE, 0x00, 0x03, 'c'});
    const struct {
        const char* name;
        testsupport::RawTiffPage page;
        testsupport::RawTiffPage same = {}; // with its `chunk` set, a page that must render alike
    } unbounded[] = {
        {"white-g4-large",
         {.compression = COMPRESSION_CCITTFAX4, .width = 32768, .height = 32768, .bits = 1}},
        {"lerc-one-value", {.compression = COMPRESSION_LERC, .width = 4096, .height = 4096}},
        {"jbig-white", {.compression = COMPRESSION_JBIG, .width = 8192, .height = 8192, .bits = 1}},
        {"webp-lossless-one-colour",
         {.compression = COMPRESSION_WEBP, .width = 4096, .height = 4096, .bits = 24, .webpLossless = true}},
        {"jpeg-arithmetic-one-value",
         {.compression = COMPRESSION_JPEG, .width = 4096, .height = 4096, .chunk = arithmetic}},
        {"jpeg-strips-without-end-markers", jpeg(64, 0, 24, false, kDropEndMarker),
         jpeg(64, 0, 24, false, {})},
        {"jpeg-min-is-white-strips-without-end-markers", jpeg(256, 0, 8, true, kDropEndMarker),
         jpeg(256, 0, 8, true, {})},
        {"jpeg-tiles-without-end-markers", jpeg(0, 128, 8, false, kDropEndMarker),
         jpeg(0, 128, 8, false, {})},
        {"jpeg-stray-bytes-before-frame", jpeg(64, 0, 24, false, BeforeFrame({0x00, 0x42, 0xD9})),
         jpeg(64, 0, 24, false, {})},
        {"jpeg-fill-bytes-before-frame",
         jpeg(0, 128, 8, false, BeforeFrame(std::vector<std::uint8_t>(100, 0xFF))),
         jpeg(0, 128, 8, false, {})},
        {"jpeg-100-segments-before-frame", jpeg(64, 0, 8, true, BeforeFrame(comments)),
         jpeg(64, 0, 8, true, {})},
    };
    for (const auto& c : unbounded) {
        SCOPED_TRACE(c.name);
        const fs::path tiff = m_dir / (std::string(c.name) + ".tif");
        const fs::path pdf = m_dir / (std::string(c.name) + ".pdf");
        ASSERT_TRUE(testsupport::WriteRawTiff(tiff, c.page));
        EXPECT_LT(fs::file_size(tiff), 100000u);
        std::string error;
        EXPECT_EQ(pdf::ConvertTiffToPdf(tiff, pdf, "x", &error), pdf::ConvertStatus::Ok) << error;
        if (c.same.chunk) {
            const fs::path reference = m_dir / (std::string(c.name) + "-as-encoded.tif");
            ASSERT_TRUE(testsupport::WriteRawTiff(reference, c.same));
            ASSERT_EQ(pdf::ConvertTiffToPdf(reference, m_dir / "as-encoded.pdf", "x", &error),
                      pdf::ConvertStatus::Ok)
                << error;
            const GreyImage got = RenderGreyPage(pdf, 1, 72);
            ASSERT_EQ(got.width, c.page.width);
            ASSERT_EQ(got.height, c.page.height);
            EXPECT_TRUE(got.grey == RenderGreyPage(m_dir / "as-encoded.pdf", 1, 72).grey);
        }
    }
}

} // namespace

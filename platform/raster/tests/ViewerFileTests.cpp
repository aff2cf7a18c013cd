/*
 * Tests for opening, describing, loading and saving viewer image files, each run against real
 * files built in its own temporary directory. WriteTiff produces TIFF pages through libtiff, so
 * the reader is checked against an independent writer, while other inputs come from
 * SaveViewerImage or are laid down byte by byte. A test then goes through ViewerDocument, or the
 * one-call GetViewerFileInfo, and compares status, format code, page count and size with what it
 * wrote. Pages differ in width, which is how a load by index is proved to have reached the right
 * page. The last test checks only that damaged input is survived.
 */
#include "raster/ViewerFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>

namespace {

using rastertest::TempDir;
namespace fc = raster::formatcode;

// Filled by position in the tables below, so the order of the fields matters. The name serves as
// both file stem and failure trace, and group3Options is read only when the compression is CCITT
// Group 3.
struct TiffSpec {
    const char* name;
    int compression;
    int photometric;
    int samples;
    int bits;
    std::uint32_t group3Options = 0;
};

// Writes a width x height page per spec with libtiff itself, a diagonal pattern in every sample.
void WriteTiff(const std::filesystem::path& path, const TiffSpec& spec, int pages = 1, int width = 64,
               int height = 32, bool centimetres = false) {
    // The ASSERT macros return from this helper alone, so after a failure here the calling test
    // still carries on to its own checks.
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    for (int p = 0; p < pages; ++p) {
        // Each page a little wider than the one before, so a test can tell which page it got.
        const int w = width + p;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, spec.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spec.samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, spec.photometric);
        TIFFSetField(t, TIFFTAG_COMPRESSION, spec.compression);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        // A strip as tall as the page puts all its rows in one strip.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
        // 118.11 dots per centimetre times 2.54 is 299.9994, so both units describe practically
        // the same 300 dots per inch.
        TIFFSetField(t, TIFFTAG_XRESOLUTION, centimetres ? 118.11f : 300.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, centimetres ? 118.11f : 300.0f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, centimetres ? RESUNIT_CENTIMETER : RESUNIT_INCH);
        // This tag belongs to the Group 3 codec, and libtiff knows it only once the compression
        // has been set, so it has to follow TIFFTAG_COMPRESSION. The JPEG colour mode below
        // depends on the same order.
        if (spec.compression == COMPRESSION_CCITTFAX3)
            TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, spec.group3Options);
        // libtiff assumes 2 by 2 chroma subsampling unless told otherwise. With 1 by 1 each pixel
        // has three full samples, which is the layout the line buffer is sized for.
        if (spec.photometric == PHOTOMETRIC_YCBCR && spec.compression != COMPRESSION_JPEG)
            TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
        // Lets the rows be handed over as plain RGB while libtiff converts them to YCbCr. The
        // subsampling stays at the libtiff default here.
        if (spec.compression == COMPRESSION_JPEG)
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        if (pages > 1) {
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(t, TIFFTAG_PAGENUMBER, p, pages);
        }
        // Rounds up to whole bytes: 101 one-bit pixels take (101 + 7) / 8 = 13 bytes, and 64 RGB
        // pixels take 192.
        std::vector<std::uint8_t> line(static_cast<std::size_t>((w * spec.bits * spec.samples + 7) / 8));
        for (int y = 0; y < height; ++y) {
            // A one-bit row gets 0xF0 in each fourth byte, starting at byte 0 in row 0 and byte 3
            // in row 1, so the runs slant to the left going down. Deeper rows hold a ramp that
            // wraps at 256.
            for (std::size_t i = 0; i < line.size(); ++i)
                line[i] =
                    static_cast<std::uint8_t>(spec.bits == 1 ? (((static_cast<int>(i) + y) & 3) ? 0 : 0xF0)
                                                             : (i * 7 + static_cast<std::size_t>(y) * 3));
            ASSERT_GE(TIFFWriteScanline(t, line.data(), static_cast<std::uint32_t>(y), 0), 0);
        }
        // Ends the page and starts an empty directory, which is why the tags are set again on each
        // pass of the loop.
        ASSERT_TRUE(TIFFWriteDirectory(t));
    }
    TIFFClose(t);
}

TEST(ViewerFile, FormatCodesFromCompressionAndPhotometric) {
    // Bilevel and grey pages share the RGB code of their compression; CMYK has codes of its own.
    // Deflate expects code 0 and is still not refused.
    struct Case {
        TiffSpec spec;
        int code;
        const char* compression;
        bool refused;
    } cases[] = {
        {{"g4", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1}, fc::kTiffG4, "CCITT Group 4", false},
        {{"g3-1d", COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1, 0},
         fc::kTiffG3OneD,
         "CCITT Group 3, 1-D",
         false},
        {{"g3-2d", COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1, GROUP3OPT_2DENCODING},
         fc::kTiffG3TwoD,
         "CCITT Group 3, 2-D",
         false},
        {{"mh", COMPRESSION_CCITTRLE, PHOTOMETRIC_MINISWHITE, 1, 1},
         fc::kTiffCcitt,
         "CCITT Modified Huffman",
         false},
        {{"packbits-rgb", COMPRESSION_PACKBITS, PHOTOMETRIC_RGB, 3, 8},
         fc::kTiffPackBitsRgb,
         "PackBits",
         false},
        {{"packbits-bilevel", COMPRESSION_PACKBITS, PHOTOMETRIC_MINISWHITE, 1, 1},
         fc::kTiffPackBitsRgb,
         "PackBits",
         false},
        {{"packbits-cmyk", COMPRESSION_PACKBITS, PHOTOMETRIC_SEPARATED, 4, 8},
         fc::kTiffPackBitsCmyk,
         "PackBits",
         false},
        {{"none-rgb", COMPRESSION_NONE, PHOTOMETRIC_RGB, 3, 8}, fc::kTiffNoneRgb, "None", false},
        {{"none-grey", COMPRESSION_NONE, PHOTOMETRIC_MINISBLACK, 1, 8}, fc::kTiffNoneRgb, "None", false},
        {{"none-cmyk", COMPRESSION_NONE, PHOTOMETRIC_SEPARATED, 4, 8}, fc::kTiffNoneCmyk, "None", false},
        {{"none-ycbcr", COMPRESSION_NONE, PHOTOMETRIC_YCBCR, 3, 8}, fc::kTiffNoneYcbcr, "None", false},
        {{"jpeg", COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 3, 8}, fc::kTiffJpeg411, "JPEG", false},
        {{"lzw-rgb", COMPRESSION_LZW, PHOTOMETRIC_RGB, 3, 8}, fc::kTiffLzwRgb, "LZW", true},
        {{"lzw-bilevel", COMPRESSION_LZW, PHOTOMETRIC_MINISWHITE, 1, 1}, fc::kTiffLzwRgb, "LZW", true},
        {{"lzw-cmyk", COMPRESSION_LZW, PHOTOMETRIC_SEPARATED, 4, 8}, fc::kTiffLzwCmyk, "LZW", true},
        {{"deflate", COMPRESSION_ADOBE_DEFLATE, PHOTOMETRIC_RGB, 3, 8}, 0, "Deflate", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec.name);
        const auto path = dir / (std::string(c.spec.name) + ".tif");
        WriteTiff(path, c.spec);
        raster::ViewerDocument doc;
        // A failed ASSERT ends the whole test, so the cases after it are not tried; a failed
        // EXPECT lets them run.
        ASSERT_EQ(doc.Open(path), raster::kOk);
        raster::ViewerFileInfo info;
        ASSERT_EQ(doc.Info(0, info), raster::kOk);
        EXPECT_EQ(info.format, c.code);
        EXPECT_EQ(info.compression, c.compression);
        EXPECT_EQ(raster::IsRefusedFormat(info.format), c.refused);
        // The reported depth is for a whole pixel, not a sample: CMYK gives 8 * 4 = 32, RGB 24 and
        // bilevel 1.
        EXPECT_EQ(info.bits, c.spec.bits * c.spec.samples);
        // Every page that is not refused must also load.
        raster::Image image;
        // The load is expected to succeed for the LZW cases too. Refusal is a property of the
        // format code that IsRefusedFormat reports, not a failure of LoadPage.
        EXPECT_EQ(doc.LoadPage(0, image), raster::kOk);
        EXPECT_EQ(image.Width(), 64);
        EXPECT_EQ(image.Height(), 32);
    }
}

TEST(ViewerFile, OtherFormatsAreNamedByTheirCodec) {
    TempDir dir;
    const raster::Image rgb = rastertest::Pattern(40, 20, 24);
    // GIF stores palette indices of at most 8 bits, so its case needs this image instead of the
    // 24-bit one.
    const raster::Image pal = rastertest::Pattern(40, 20, 8);
    struct Case {
        const char* name;
        raster::FileFormat format;
        const raster::Image* image;
        int code;
    } cases[] = {
        {"a.png", raster::FileFormat::Png, &rgb, fc::kPng},
        {"a.bmp", raster::FileFormat::Bmp, &rgb, fc::kBmp},
        {"a.pcx", raster::FileFormat::Pcx, &rgb, fc::kPcx},
        {"a.tga", raster::FileFormat::Tga, &rgb, fc::kTga},
        {"a.gif", raster::FileFormat::Gif, &pal, fc::kGif},
        {"a.jpg", raster::FileFormat::Jpeg, &rgb, fc::kJpeg411},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The final false writes a new file instead of appending a page.
        ASSERT_EQ(raster::SaveViewerImage(dir / c.name, *c.image, c.format, 0, false), raster::kOk);
        raster::ViewerFileInfo info;
        ASSERT_EQ(raster::GetViewerFileInfo(dir / c.name, 0, info), raster::kOk);
        EXPECT_EQ(info.format, c.code);
        EXPECT_EQ(info.pages, 1);
        EXPECT_EQ(info.width, 40);
    }
}

TEST(ViewerFile, FileInformationValues) {
    TempDir dir;
    const auto path = dir / "g4-2pages.tif";
    WriteTiff(path, {"g4", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1}, 2, 100, 50);
    raster::ViewerFileInfo info;
    // Page numbers start at 0, so 1 is the second page. The page count describes the whole file,
    // while width and height belong to the page asked for.
    ASSERT_EQ(raster::GetViewerFileInfo(path, 1, info), raster::kOk);
    EXPECT_EQ(info.pages, 2);
    EXPECT_EQ(info.width, 101); // the second page
    EXPECT_EQ(info.height, 50);
    EXPECT_EQ(info.bits, 1);
    EXPECT_EQ(info.loadBits, 1);
    EXPECT_EQ(info.sizeOnDisk, std::filesystem::file_size(path));
    // The total is 800 bytes. Rows packed to the byte would take 13 each, or 650, so this pins the
    // padding of rows in memory.
    EXPECT_EQ(info.sizeInMemory, 16u * 50u); // 101 bits need four 32-bit words a row
    EXPECT_DOUBLE_EQ(info.xres, 300);
    EXPECT_DOUBLE_EQ(info.yres, 300);

    const auto cm = dir / "cm.tif";
    WriteTiff(cm, {"g4", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1}, 1, 64, 32, true);
    ASSERT_EQ(raster::GetViewerFileInfo(cm, 0, info), raster::kOk);
    // The centimetre value is converted to dots per inch. It comes to 299.9994 rather than an
    // exact 300, hence the tolerance.
    EXPECT_NEAR(info.xres, 300, 0.01);
}

TEST(ViewerFile, RefusalsOfOpenAndPage) {
    TempDir dir;
    rastertest::WriteBytes(dir / "text.tif", {'h', 'e', 'l', 'l', 'o', '\n'});
    // A valid little-endian TIFF header whose first directory is said to start at byte 200 of an
    // 8-byte file. Only failure is required, not a particular status.
    rastertest::WriteBytes(dir / "cut.tif", {'I', 'I', 42, 0, 200, 0, 0, 0});
    std::filesystem::create_directory(dir / "folder.tif");
    raster::ViewerDocument doc;
    EXPECT_EQ(doc.Open(dir / "missing.tif"), raster::kOpenFailed);
    EXPECT_EQ(doc.Open(dir / "folder.tif"), raster::kOpenFailed);
    EXPECT_EQ(doc.Open(dir / "text.tif"), raster::kBadFormat);
    EXPECT_NE(doc.Open(dir / "cut.tif"), raster::kOk);
    // After a run of failed opens the document holds nothing and counts zero pages, and the same
    // object can still open a good file below.
    EXPECT_FALSE(doc.IsOpen());
    EXPECT_EQ(doc.PageCount(), 0);

    WriteTiff(dir / "one.tif", {"g4", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1});
    ASSERT_EQ(doc.Open(dir / "one.tif"), raster::kOk);
    raster::Image image;
    // With one page the only valid index is 0, so this is the first one past the end.
    EXPECT_EQ(doc.LoadPage(1, image), raster::kBadPage);
    EXPECT_EQ(doc.LoadPage(-1, image), raster::kBadPage);
    EXPECT_STREQ(raster::StatusText(raster::kBadPage), "no such page");
}

// Pages far down the chain come from the offsets read at opening; a chain that loops back on
// itself counts each directory once.
TEST(ViewerFile, PagesByOffsetAndLoopedChain) {
    TempDir dir;
    const auto path = dir / "g4-40pages.tif";
    WriteTiff(path, {"g4", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1}, 40, 16, 8);
    raster::ViewerDocument doc;
    ASSERT_EQ(doc.Open(path), raster::kOk);
    EXPECT_EQ(doc.PageCount(), 40);
    raster::Image image;
    // The jumps go to the last page, back, forward and to the first, so loading cannot rely on
    // pages being read in sequence. Page 39 is 16 + 39 = 55 wide.
    for (int page : {39, 3, 20, 0}) {
        ASSERT_EQ(doc.LoadPage(page, image), raster::kOk);
        EXPECT_EQ(image.Width(), 16 + page);
    }

    // Point the last directory's link back at the first one.
    auto bytes = rastertest::ReadBytes(path);
    std::uint32_t off;
    // Bytes 4 to 7 of the header hold the offset of the first directory. libtiff writes in the
    // byte order of the machine by default, so a plain copy reads it correctly.
    std::memcpy(&off, &bytes[4], 4);
    const std::uint32_t first = off;
    std::uint32_t linkAt = 0;
    while (off != 0) {
        std::uint16_t n;
        std::memcpy(&n, &bytes[off], 2);
        // A directory is a 2-byte entry count, 12 bytes per entry, then the 4-byte offset of the
        // next one. With 10 entries the link lies 122 bytes in. When the loop ends on a zero link,
        // linkAt still points at that last link.
        linkAt = off + 2 + 12u * n;
        std::memcpy(&off, &bytes[linkAt], 4);
    }
    std::memcpy(&bytes[linkAt], &first, 4);
    rastertest::WriteBytes(dir / "loop.tif", bytes);
    ASSERT_EQ(doc.Open(dir / "loop.tif"), raster::kOk);
    // The walk has to notice the repeated offset, or it would never end.
    EXPECT_EQ(doc.PageCount(), 40);
    ASSERT_EQ(doc.LoadPage(39, image), raster::kOk);
    EXPECT_EQ(image.Width(), 55);
}

// Opened with its count left for later, a long file knows two pages at first (enough to tell it
// is multi-page), reaches any page further down, and counts the rest when asked or when a page
// past its end is asked for; a one-page file is counted at once.
TEST(ViewerFile, CountLeftForLater) {
    TempDir dir;
    const auto path = dir / "g4-40pages.tif";
    WriteTiff(path, {"g4", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1}, 40, 16, 8);
    raster::ViewerDocument doc;
    ASSERT_EQ(doc.Open(path, raster::PageCounting::Later), raster::kOk);
    EXPECT_EQ(doc.PageCount(), 2);
    EXPECT_FALSE(doc.PagesCounted());
    raster::Image image;
    ASSERT_EQ(doc.LoadPage(30, image), raster::kOk);
    EXPECT_EQ(image.Width(), 46);
    raster::ViewerFileInfo info;
    ASSERT_EQ(doc.Info(0, info), raster::kOk);
    // Loading index 30 made 31 pages known, and Info reports the number found so far, not the real
    // total of 40.
    EXPECT_EQ(info.pages, 31);
    // The last index is 39, so the chain must be followed to its end before 40 can be refused, and
    // that completes the count.
    EXPECT_EQ(doc.LoadPage(40, image), raster::kBadPage);
    EXPECT_TRUE(doc.PagesCounted());
    EXPECT_EQ(doc.PageCount(), 40);

    ASSERT_EQ(doc.Open(path, raster::PageCounting::Later), raster::kOk);
    // Here the full count is asked for directly, without loading a page first.
    EXPECT_EQ(doc.CountPages(), 40);
    EXPECT_TRUE(doc.PagesCounted());
    ASSERT_EQ(doc.Info(39, info), raster::kOk);
    EXPECT_EQ(info.pages, 40);

    WriteTiff(dir / "one.tif", {"g4", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1});
    ASSERT_EQ(doc.Open(dir / "one.tif", raster::PageCounting::Later), raster::kOk);
    EXPECT_TRUE(doc.PagesCounted());
    EXPECT_EQ(doc.PageCount(), 1);
}

TEST(ViewerFile, SaveAndAppendPages) {
    TempDir dir;
    const auto path = dir / "saved.tif";
    const raster::Image page = rastertest::Pattern(30, 20, 1);
    ASSERT_EQ(raster::SaveViewerImage(path, page, raster::FileFormat::Tiff, 4, false), raster::kOk);
    ASSERT_EQ(raster::SaveViewerImage(path, page, raster::FileFormat::Tiff, 4, true), raster::kOk);
    ASSERT_EQ(raster::SaveViewerImage(path, page, raster::FileFormat::Tiff, 4, true), raster::kOk);
    raster::ViewerDocument doc;
    ASSERT_EQ(doc.Open(path), raster::kOk);
    EXPECT_EQ(doc.PageCount(), 3);
    raster::Image back;
    ASSERT_EQ(doc.LoadPage(2, back), raster::kOk);
    // The page appended last comes back with no pixel changed.
    EXPECT_EQ(rastertest::Differences(back, page), 0);

    // Appending to a file that is not a TIFF leaves it as it was.
    const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 't', 'i', 'f', 'f'};
    rastertest::WriteBytes(dir / "text.tif", text);
    EXPECT_EQ(raster::SaveViewerImage(dir / "text.tif", page, raster::FileFormat::Tiff, 4, true),
              raster::kBadFormat);
    EXPECT_EQ(rastertest::ReadBytes(dir / "text.tif"), text);
    // Appending is rejected for PNG as a bad argument, before any question of what the file holds.
    EXPECT_EQ(raster::SaveViewerImage(dir / "a.png", page, raster::FileFormat::Png, 0, true),
              raster::kBadArgument);
    EXPECT_EQ(raster::SaveViewerImage(dir / "e.tif", raster::Image{}, raster::FileFormat::Tiff, 4, false),
              raster::kNotAllocated);
}

TEST(ViewerFile, UniqueColours) {
    raster::Image white, both, grey, rgb;
    // Nine one-bit pixels spill a single bit into a second byte, so the unused bits after it must
    // not be counted as another colour.
    ASSERT_TRUE(white.Allocate(9, 3, 1));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 9; ++x)
            white.Set(x, y, 1);
    both = white;
    // Changes the copy only; white is still expected to have one colour. The pixel is the last of
    // the last row, so a scan that stops early would miss it.
    both.Set(8, 2, 0);
    ASSERT_TRUE(grey.Allocate(4, 1, 8));
    grey.SetGreyPalette();
    // The fourth pixel is left as Allocate made it and counts as the third colour beside 5 and
    // 200. The last pixel of rgb is likewise untouched and gives its second colour.
    grey.Set(0, 0, 5), grey.Set(1, 0, 5), grey.Set(2, 0, 200);
    ASSERT_TRUE(rgb.Allocate(3, 1, 24));
    rgb.Set(0, 0, 0x010203), rgb.Set(1, 0, 0x010203);
    struct Case {
        const raster::Image* image;
        std::uint32_t colours;
    } cases[] = {{&white, 1}, {&both, 2}, {&grey, 3}, {&rgb, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(raster::CountUniqueColours(*c.image), c.colours);
}

} // namespace

namespace {

// Every cut of a multi-page file and every byte flipped in its directories: opening, reading
// information and loading each page report a status and never read outside the file.
TEST(ViewerFile, CutAndDamagedFilesGiveStatuses) {
    TempDir dir;
    const auto path = dir / "g4-3pages.tif";
    WriteTiff(path, {"g4", COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1}, 3, 40, 20);
    const std::vector<std::uint8_t> whole = rastertest::ReadBytes(path);
    // Rewrites the same file for each damaged variant and opens it with a new document, so no
    // state carries over.
    auto exercise = [&](const std::vector<std::uint8_t>& bytes) {
        rastertest::WriteBytes(dir / "bad.tif", bytes);
        raster::ViewerDocument doc;
        if (doc.Open(dir / "bad.tif") != raster::kOk)
            return;
        for (int page = 0; page < doc.PageCount(); ++page) {
            raster::ViewerFileInfo info;
            raster::Image image;
            // The statuses of both calls are dropped, since either success or an error is
            // acceptable for damaged data.
            doc.Info(page, info);
            doc.LoadPage(page, image);
        }
    };
    // Lengths run 0, 7, 14 and so on, starting with an empty file and stopping short of the whole
    // one.
    for (std::size_t cut = 0; cut < whole.size(); cut += 7)
        exercise(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    for (std::size_t at = 0; at < whole.size(); at += 3) {
        std::vector<std::uint8_t> bytes = whole;
        // XOR with a non-zero mask changes the byte whatever it held; a zero becomes 0xA5. One
        // byte is altered per variant, in steps of three through the whole file, header and pixel
        // data included.
        bytes[at] ^= 0xA5;
        exercise(bytes);
    }
    // Getting this far is the result, as a crash in any variant would have ended the process.
    SUCCEED();
}

} // namespace

#include "conversion/RunConversion.h"
#include "testing/ChildPeakMemory.h"
#include "testing/HangGuard.h"
#include "testing/RecordingMessageSink.h"

#include "Magick.h"
#include "TestFolder.h"
#include "TiffFixtures.h"
#include "desktop/Desktop.h"
#include "raster/Codecs.h"
#include "raster/ImageLibrary.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

using fixtures::CountPages;
using fixtures::MarkedPage;
using fixtures::ReadPage;
using fixtures::WriteTiff;
using raskel::RunConversion;

namespace {

// Pages of one width and height told apart by the place of their black box.
std::vector<fixtures::Page> NumberedPages(int count, int width = 120, int height = 160) {
    std::vector<fixtures::Page> pages;
    for (int i = 0; i < count; ++i)
        pages.push_back(MarkedPage(width, height, 5 + 10 * i, 5 + 3 * i));
    return pages;
}

// The box position of a page written by NumberedPages: the first black pixel in reading order.
int BoxIndex(const fixtures::Page& p) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.At(x, y) == 0)
                return (x - 5) / 10;
    return -1;
}

class RunConversionTest : public ::testing::Test {
protected:
    void SetUp() override { desktop::SetMessageSink(&m_sink); }
    void TearDown() override { desktop::SetMessageSink(nullptr); }

    int Run(const std::string& parameters) { return RunConversion(parameters); }

    fixtures::TestFolder dir;
    desktop::RecordingMessageSink m_sink;
};

} // namespace

TEST_F(RunConversionTest, SummaryModeLogsTheJobAndTouchesNothing) {
    EXPECT_EQ(Run("test=1"), 0);
    ASSERT_EQ(m_sink.logged.size(), 1u);
    EXPECT_EQ(m_sink.logged[0], "Input File = \r\nOutput File = \r\nGraphics Format = \r\nCompression = \r\n"
                                "Save = Overwrite\r\n");

    m_sink.logged.clear();
    EXPECT_EQ(Run("in=a.tif;out=b.tif;save=1;format=tif/4;size=50%;crop=1/2/3/4;res=200x100;"
                  "text=-10/1/0/Page [p];image=1/2/1/logo.bmp;rotate=90;colors=-8;first=1;pages=2-3;test=1"),
              0);
    ASSERT_EQ(m_sink.logged.size(), 1u);
    EXPECT_EQ(m_sink.logged[0],
              "Input File = a.tif\r\nOutput File = b.tif\r\nGraphics Format = tif\r\n"
              "Compression = 4\r\nSave = Append\r\nResize = Width:50%  Height: \r\n"
              "Cropping (Inches) = Left:1  Top: 2  Width: 3 Height: 4\r\n"
              "Resolution = Horizontal:200  Vertical: 100\r\n"
              "Annotation Text = Page [p]\r\nAnnotation Vertical Position (Pixels) = -10\r\n"
              "Annotation Alignment = Center\r\nAnnotation Mode = Transparent\r\n"
              "Image Position () = Left: 1  Top:2\r\nImage File = logo.bmp\r\n"
              "Image BitBlt Method = Opaque\r\nRotate = 90\r\nColor Reduction = Gray\r\n"
              "First Page = 1\r\nPage Range = 2 - 3\r\n");
    EXPECT_EQ(fixtures::CountEntries(dir.Path()), 0);
}

TEST_F(RunConversionTest, MissingInputOrOutput) {
    EXPECT_EQ(Run(""), raskel::kNoInput);
    EXPECT_EQ(Run("out=x.tif"), raskel::kNoInput);
    EXPECT_EQ(Run("in=x.tif"), raskel::kNoOutput);
}

TEST_F(RunConversionTest, InformationModeSelectors) {
    std::vector<fixtures::Page> pages = NumberedPages(12);
    pages[3] = MarkedPage(333, 160, 0, 0);
    pages[0].xres = 204;
    pages[0].yres = 98;
    WriteTiff(dir / "d.tif", pages);
    struct Case {
        const char* out;
        int value;
    } cases[] = {
        {"info_p", 12},  {"INFO_W", 120}, {"info_w;pages=4", 333}, {"info_h", 160},
        {"info_x", 204}, {"info_y", 98},  {"info_c", 1},           {"info", 0},
        {"info1", 12},   {"info3", 160},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Run("in=" + dir / "d.tif" + ";out=" + c.out), c.value) << c.out;

    // A missing file has no pages and no header.
    EXPECT_LT(Run("in=" + dir / "missing.tif" + ";out=info_p"), -2000);
    EXPECT_EQ(fixtures::CountEntries(dir.Path()), 1);
}

TEST_F(RunConversionTest, InformationModeReadsOnlyTheHeader) {
    fixtures::WriteDamagedG4(dir / "bad.tif", 640, 480);
    EXPECT_EQ(Run("in=" + dir / "bad.tif" + ";out=info_w"), 640);
    EXPECT_EQ(Run("in=" + dir / "bad.tif" + ";out=info_h"), 480);
    // Converting the same page has to load its pixels, which fails at the load step.
    int result = Run("in=" + dir / "bad.tif" + ";out=" + dir / "out.tif");
    EXPECT_LE(result, raskel::kPageLoadBase - 1);
    EXPECT_GT(result, raskel::kPageHeaderBase);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.tif"));
}

TEST_F(RunConversionTest, TestTwoReturnsLastPageNumber) {
    WriteTiff(dir / "five.tif", NumberedPages(5));
    EXPECT_EQ(Run("in=" + dir / "five.tif" + ";out=" + dir / "o.tif;test=2"), 5);
    EXPECT_EQ(Run("in=" + dir / "five.tif" + ";out=" + dir / "o.tif;test=2;pages=2-3"), 3);
    EXPECT_EQ(CountPages(dir / "o.tif"), 2);
}

TEST_F(RunConversionTest, PageRangeReplacesExistingOutput) {
    WriteTiff(dir / "ten.tif", NumberedPages(10));
    WriteTiff(dir / "b.tif", NumberedPages(4));
    ASSERT_EQ(Run("in=" + dir / "ten.tif" + ";out=" + dir / "b.tif;pages=3-5"), 0);
    ASSERT_EQ(CountPages(dir / "b.tif"), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(BoxIndex(ReadPage(dir / "b.tif", i)), 2 + i);
    EXPECT_EQ(fixtures::CountEntries(dir.Path()), 2); // no temporary file left behind
}

TEST_F(RunConversionTest, SaveAppendsAfterExistingPages) {
    WriteTiff(dir / "three.tif", NumberedPages(3));
    std::vector<fixtures::Page> two = NumberedPages(5);
    WriteTiff(dir / "two.tif", {two[3], two[4]});
    ASSERT_EQ(Run("in=" + dir / "two.tif" + ";out=" + dir / "three.tif;save=1"), 0);
    ASSERT_EQ(CountPages(dir / "three.tif"), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(BoxIndex(ReadPage(dir / "three.tif", i)), i);
}

TEST_F(RunConversionTest, OnePageInputMayBeItsOwnOutput) {
    WriteTiff(dir / "a.tif", {MarkedPage(100, 200, 0, 0)});
    ASSERT_EQ(Run("in=" + dir / "a.tif" + ";out=" + dir / "a.tif;rotate=90"), 0);
    fixtures::Page p = ReadPage(dir / "a.tif", 0);
    EXPECT_EQ(p.width, 200);
    EXPECT_EQ(p.height, 100);
}

TEST_F(RunConversionTest, MultiPageInputIsNeverItsOwnOutputUnderAnySpelling) {
    WriteTiff(dir / "a.tif", NumberedPages(3));
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_symlink(dir / "a.tif", dir / "link.tif");
    std::string before = fixtures::ReadBytes(dir / "a.tif");
    const std::string spellings[] = {dir / "a.tif", dir.Path().string() + "/./a.tif",
                                     dir.Path().string() + "/sub/../a.tif", dir / "link.tif"};
    for (const std::string& out : spellings) {
        EXPECT_EQ(Run("in=" + dir / "a.tif" + ";out=" + out), raskel::kOutputIsMultiPageInput) << out;
        EXPECT_EQ(Run("in=" + dir / "a.tif" + ";out=" + out + ";save=1"), raskel::kOutputIsMultiPageInput)
            << out;
    }
    EXPECT_EQ(fixtures::ReadBytes(dir / "a.tif"), before);
}

TEST_F(RunConversionTest, NumberedOutputs) {
    WriteTiff(dir / "ten.tif", NumberedPages(10));
    ASSERT_EQ(Run("in=" + dir / "ten.tif" + ";out=" + dir / "p[+001].tif;pages=3-5"), 0);
    for (int i = 0; i < 3; ++i) {
        std::string name = dir / ("p00" + std::to_string(i + 1) + ".tif");
        ASSERT_EQ(CountPages(name), 1) << name;
        EXPECT_EQ(BoxIndex(ReadPage(name, 0)), 2 + i);
    }

    WriteTiff(dir / "three.tif", NumberedPages(3));
    ASSERT_EQ(Run("in=" + dir / "three.tif" + ";out=" + dir / "q[+].tif"), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(BoxIndex(ReadPage(dir / ("q" + std::to_string(i) + ".tif"), 0)), i);

    ASSERT_EQ(Run("in=" + dir / "three.tif" + ";out=" + dir / "r[+7].tif"), 0);
    EXPECT_EQ(CountPages(dir / "r9.tif"), 1);

    // Without "]" the name is taken literally: one file of three pages.
    ASSERT_EQ(Run("in=" + dir / "three.tif" + ";out=" + dir / "s[+1.tif"), 0);
    EXPECT_EQ(CountPages(dir / "s[+1.tif"), 3);
}

TEST_F(RunConversionTest, NumberedOutputMeetingTheInputWritesNothing) {
    WriteTiff(dir / "p1.tif", NumberedPages(3));
    std::string before = fixtures::ReadBytes(dir / "p1.tif");
    EXPECT_EQ(Run("in=" + dir / "p1.tif" + ";out=" + dir / "p[+].tif"), raskel::kNumberedOutputIsInput);
    EXPECT_EQ(fixtures::ReadBytes(dir / "p1.tif"), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "p0.tif"));
    EXPECT_EQ(fixtures::CountEntries(dir.Path()), 1);
}

TEST_F(RunConversionTest, SkippedPages) {
    WriteTiff(dir / "one.tif", {MarkedPage(50, 50, 0, 0)});
    EXPECT_EQ(Run("in=" + dir / "one.tif" + ";out=" + dir / "o.tif;deletepg=1"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "o.tif"));

    // Skipping the first page of the range: the pages written still make a new file, never an
    // addition to the old output.
    WriteTiff(dir / "three.tif", NumberedPages(3));
    WriteTiff(dir / "old.tif", NumberedPages(2));
    for (const char* skip : {"deletepg=0", "deletepg=1"}) {
        ASSERT_EQ(Run("in=" + dir / "three.tif" + ";out=" + dir / "old.tif;" + skip), 0) << skip;
        ASSERT_EQ(CountPages(dir / "old.tif"), 2) << skip;
        EXPECT_EQ(BoxIndex(ReadPage(dir / "old.tif", 0)), 1);
        EXPECT_EQ(BoxIndex(ReadPage(dir / "old.tif", 1)), 2);
    }
}

TEST_F(RunConversionTest, FailedRunLeavesExistingOutputWhole) {
    // Page 2 of the input cannot be decoded.
    fixtures::WriteDamagedG4(dir / "bad.tif", 120, 160);
    std::vector<fixtures::Page> pages = NumberedPages(3);
    {
        TIFF* t = TIFFOpen((dir / "mixed.tif").c_str(), "w");
        fixtures::WritePage(t, pages[0]);
        TIFFClose(t);
        // Append the damaged page's directory by copying it raw.
        TIFF* in = TIFFOpen((dir / "bad.tif").c_str(), "r");
        TIFF* out = TIFFOpen((dir / "mixed.tif").c_str(), "a");
        std::uint32_t w, h;
        TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &w);
        TIFFGetField(in, TIFFTAG_IMAGELENGTH, &h);
        testsupport::SetG4PageFields(out, w, h);
        std::vector<std::uint8_t> zeros(16, 0);
        TIFFWriteRawStrip(out, 0, zeros.data(), 16);
        TIFFWriteDirectory(out);
        fixtures::WritePage(out, pages[2]);
        TIFFClose(out);
        TIFFClose(in);
    }
    ASSERT_EQ(CountPages(dir / "mixed.tif"), 3);

    WriteTiff(dir / "old.tif", NumberedPages(2));
    std::string before = fixtures::ReadBytes(dir / "old.tif");
    int result = Run("in=" + dir / "mixed.tif" + ";out=" + dir / "old.tif");
    EXPECT_LT(result, raskel::kPageLoadBase);
    EXPECT_GT(result, raskel::kPageHeaderBase);
    EXPECT_EQ(fixtures::ReadBytes(dir / "old.tif"), before);
    EXPECT_EQ(fixtures::CountEntries(dir.Path()), 3); // bad, mixed, old: no temporary file left

    // Appending in place: the page appended before the failure stays, the old pages stay readable.
    result = Run("in=" + dir / "mixed.tif" + ";out=" + dir / "old.tif;save=1");
    EXPECT_LT(result, raskel::kPageLoadBase);
    ASSERT_EQ(CountPages(dir / "old.tif"), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(ReadPage(dir / "old.tif", i).width, 0);
}

TEST_F(RunConversionTest, OutputThatCannotBeReplacedIsAnError) {
    // A folder stands where the output file should go: the new file cannot take its place.
    WriteTiff(dir / "one.tif", {MarkedPage(50, 50, 0, 0)});
    std::filesystem::create_directory(dir / "out.tif");
    fixtures::WriteBytes(dir / "out.tif/keep", "x");
    EXPECT_EQ(Run("in=" + dir / "one.tif" + ";out=" + dir / "out.tif"),
              raster::kWriteFailed + raskel::kSaveBase);
    EXPECT_EQ(fixtures::ReadBytes(dir / "out.tif/keep"), "x");
    EXPECT_EQ(fixtures::CountEntries(dir.Path()), 2);
}

TEST_F(RunConversionTest, OutputThatIsNoRegularFileStaysWhatItIs) {
    // A pipe (as a device would be) under the output's name, directly or through a link: the call
    // fails and leaves it in place instead of putting a plain file where it stood.
    WriteTiff(dir / "one.tif", {MarkedPage(50, 50, 0, 0)});
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(dir / "pipe", dir / "link.tif");
    for (const char* out : {"pipe", "link.tif"}) {
        for (const char* extra : {"", ";save=1", ";format=bmp"}) {
            int result = Run("in=" + dir / "one.tif" + ";out=" + dir / out + extra);
            EXPECT_LT(result, raskel::kSaveBase) << out << extra;
            EXPECT_GT(result, raskel::kSaveBase - 100) << out << extra;
            EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(dir / "pipe")))
                << out << extra;
            EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(dir / "link.tif")));
        }
    }
    EXPECT_EQ(fixtures::CountEntries(dir.Path()), 3);
}

TEST_F(RunConversionTest, PipesAreNeitherWaitedOnNorRead) {
    // A pipe named as input, appended output, overlay or text file: nothing writes into it, so a
    // reader that waited for it would never return. Each call must fail at once with its step.
    WriteTiff(dir / "one.tif", {MarkedPage(50, 50, 0, 0)});
    ASSERT_EQ(::mkfifo((dir / "pipe.tif").c_str(), 0600), 0);
    const std::string one = dir / "one.tif", pipe = dir / "pipe.tif", out = dir / "o.tif";
    struct Case {
        std::string parameters;
        int base; // the step's code: the result lies within the hundred below it
    } cases[] = {
        {"in=" + pipe + ";out=info_p", raskel::kPageHeaderBase},
        {"in=" + pipe + ";out=" + out, raskel::kPageHeaderBase},
        {"in=" + one + ";out=" + pipe + ";save=1", raskel::kSaveBase},
        {"in=" + one + ";out=" + out + ";image=0/0/1/" + pipe, raskel::kOverlayHeaderBase},
        {"in=" + one + ";out=" + out + ";multitext=" + pipe, raskel::kMultiTextOpenFailed},
    };
    for (const Case& c : cases) {
        auto call = std::async(std::launch::async, [&] { return Run(c.parameters); });
        if (call.wait_for(testsupport::kHangLimit) != std::future_status::ready) {
            // Let the waiting reader go so the test can end, then report the wait.
            int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            ADD_FAILURE() << "waited on the pipe: " << c.parameters;
        }
        int result = call.get();
        EXPECT_LE(result, c.base) << c.parameters;
        EXPECT_GT(result, c.base - 100) << c.parameters;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(RunConversionTest, AppendRefusesAnOutputThatIsNoTiff) {
    fixtures::WriteBytes(dir / "notes.tif", "not an image");
    WriteTiff(dir / "one.tif", {MarkedPage(50, 50, 0, 0)});
    int result = Run("in=" + dir / "one.tif" + ";out=" + dir / "notes.tif;save=1");
    EXPECT_LT(result, raskel::kSaveBase);
    EXPECT_GT(result, raskel::kSaveBase - 100);
    EXPECT_EQ(fixtures::ReadBytes(dir / "notes.tif"), "not an image");
}

TEST_F(RunConversionTest, PathHoldingSemicolonIsRefused) {
    WriteTiff(dir / "one.tif", {MarkedPage(50, 50, 0, 0)});
    EXPECT_EQ(Run("in=" + dir / "one.tif" + ";out=" + dir / "x;y.tif"), raskel::kPathHoldsSemicolon);
    EXPECT_EQ(fixtures::CountEntries(dir.Path()), 1);
}

TEST_F(RunConversionTest, CallsFromTwoThreadsRunOneAfterAnother) {
    WriteTiff(dir / "a.tif", NumberedPages(3));
    WriteTiff(dir / "b.tif", NumberedPages(3, 200, 100));
    std::vector<int> results(2, 0);
    auto work = [&](int which) {
        std::string in = which == 0 ? dir / "a.tif" : dir / "b.tif";
        for (int i = 0; i < 10 && results[which] == 0; ++i)
            results[which] =
                Run("in=" + in + ";out=" + dir / ("o" + std::to_string(which) + ".tif;rotate=180"));
    };
    std::thread t0(work, 0), t1(work, 1);
    t0.join();
    t1.join();
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0);
    EXPECT_EQ(ReadPage(dir / "o0.tif", 2).width, 120);
    EXPECT_EQ(ReadPage(dir / "o1.tif", 2).width, 200);
}

namespace {

// A 17000 x 17000 bilevel G4 page (36 MB unpacked, 289 Mpixel) with a black 16-pixel square at (x, y)
// and a black bottom row, written with libtiff row by row.
void WriteLargeG4(const std::filesystem::path& path, int x0, int y0) {
    const int side = 17000;
    TIFF* t = TIFFOpen(path.c_str(), "w");
    testsupport::SetG4PageFields(t, side, side);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(t)));
    for (int y = 0; y < side; ++y) {
        std::fill(row.begin(), row.end(), y == side - 1 ? 0xFF : 0);
        if (y >= y0 && y < y0 + 16)
            for (int x = x0; x < x0 + 16; ++x)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFWriteDirectory(t);
    TIFFClose(t);
}

} // namespace

TEST_F(RunConversionTest, LargeBilevelPageIsTakenAndASizeRefusalSaysSo) {
    WriteLargeG4(dir / "big.tif", 16000, 9000);
    EXPECT_EQ(Run("in=" + dir / "big.tif" + ";out=info_w"), 17000);
    ASSERT_EQ(Run("in=" + dir / "big.tif" + ";out=" + dir / "out.tif"), 0);
    TIFF* t = TIFFOpen((dir / "out.tif").c_str(), "r");
    ASSERT_NE(t, nullptr);
    std::uint32_t w = 0, h = 0;
    std::uint16_t compression = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &compression);
    EXPECT_EQ(w, 17000u);
    EXPECT_EQ(h, 17000u);
    EXPECT_EQ(compression, COMPRESSION_CCITTFAX4);
    // The square and the bottom row came through (a set bit is black in the file).
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(t)));
    int squareRows = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
        if (TIFFReadScanline(t, row.data(), y, 0) < 0) {
            ADD_FAILURE() << "row " << y;
            break;
        }
        squareRows += row[16000 / 8] == 0xFF && row[16008 / 8] == 0xFF && row[15992 / 8] == 0;
        if (y == h - 1) {
            EXPECT_EQ(row[0], 0xFF);
        }
    }
    EXPECT_EQ(squareRows, 16);
    TIFFClose(t);

    // The same size at 24 bits is 867 MB: refused at the header with the size status.
    TIFF* rgb = TIFFOpen((dir / "huge.tif").c_str(), "w");
    TIFFSetField(rgb, TIFFTAG_IMAGEWIDTH, 17000);
    TIFFSetField(rgb, TIFFTAG_IMAGELENGTH, 17000);
    TIFFSetField(rgb, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(rgb, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(rgb, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(rgb, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(rgb, TIFFTAG_ROWSPERSTRIP, 17000);
    std::vector<std::uint8_t> line(17000 * 3, 255);
    TIFFWriteScanline(rgb, line.data(), 0, 0);
    TIFFWriteDirectory(rgb);
    TIFFClose(rgb);
    EXPECT_EQ(Run("in=" + dir / "huge.tif" + ";out=" + dir / "huge-out.tif"),
              raster::kNoMemory + raskel::kPageHeaderBase);
    EXPECT_FALSE(std::filesystem::exists(dir / "huge-out.tif"));
}

// A page costs one copy of its pixels: the page image is allocated once, by the reader, and the
// page decoded into it. Pages of grey bands, which every format stores small, so that what the
// run holds beyond the page itself is little.
TEST_F(RunConversionTest, APageIsHeldOnceWhateverItsFormat) {
    constexpr int kSide = 6000;
    constexpr std::int64_t kPageBytes = std::int64_t{kSide} * kSide;
    raster::ImageDescriptor page;
    ASSERT_EQ(raster::allocimage(&page, kSide, kSide, 8), 0);
    for (int y = 0; y < kSide; ++y)
        std::memset(page.image.Row(y), y / 64 * 16 & 0xFF, static_cast<std::size_t>(kSide));
    const struct {
        const char* name;
        raster::FileFormat format;
        int value; // the writer's option: PNG zlib level, BMP and TGA run-length coding, JPEG quality
    } formats[] = {
        {"page.jpg", raster::FileFormat::Jpeg, 100}, {"page.png", raster::FileFormat::Png, 9},
        {"page.bmp", raster::FileFormat::Bmp, 1},    {"page.tga", raster::FileFormat::Tga, 1},
        {"page.pcx", raster::FileFormat::Pcx, 0},    {"page.gif", raster::FileFormat::Gif, 0},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.name);
        std::vector<std::uint8_t> bytes;
        raster::EncodeOptions options;
        options.value = f.value;
        ASSERT_EQ(raster::Encode(f.format, page.image, page.image.Whole(), options, bytes), 0);
        fixtures::WriteBytes(dir / f.name, std::string(bytes.begin(), bytes.end()));
        const std::string parameters = "in=" + dir / f.name + ";out=" + dir / "out.tif";
        const std::int64_t growth = testsupport::ChildPeakMemoryGrowth([&] { Run(parameters); });
        ASSERT_GE(growth, 0);
        EXPECT_GT(growth, kPageBytes / 2); // the page was loaded, in the child
        EXPECT_LT(growth, kPageBytes * 3 / 2);
        ASSERT_EQ(Run(parameters), 0);
        raster::ImageDescriptor out;
        ASSERT_EQ(raster::loadtif(dir / "out.tif", &out), 0);
        ASSERT_EQ(out.image.Width(), kSide);
        // Within one level: JPEG may round a flat block's value.
        EXPECT_LE(out.image.Get(10, 0), 1u);
        EXPECT_NEAR(out.image.Get(10, kSide - 1), (kSide - 1) / 64 * 16 & 0xFF, 1);
        // The library keeps the TIFF it read last open, with its buffers; the next child must
        // not start with them.
        raster::tiffclosefiles();
    }
}

namespace {

using Bytes = std::vector<std::uint8_t>;

void PutLe(Bytes& b, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i) & 0xFF));
}

void PutBe32(Bytes& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i) & 0xFF));
}

// A PNG chunk with its CRC.
void PutPngChunk(Bytes& b, const char* type, const Bytes& data) {
    PutBe32(b, static_cast<std::uint32_t>(data.size()));
    const std::size_t from = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = from; i < b.size(); ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
    }
    PutBe32(b, crc ^ 0xFFFFFFFF);
}

// Files of every input format whose headers declare a page of 256 MB or more over data their
// reader refuses, as in the shared set of hostile inputs.
std::vector<std::pair<std::string, Bytes>> RefusedFiles(const std::filesystem::path& dir) {
    std::vector<std::pair<std::string, Bytes>> files;
    // BMP RLE4, 16000 x 16000, three runs and no end.
    Bytes bmp = {'B', 'M'};
    PutLe(bmp, 124, 4), PutLe(bmp, 0, 4), PutLe(bmp, 118, 4), PutLe(bmp, 40, 4);
    PutLe(bmp, 16000, 4), PutLe(bmp, 16000, 4), PutLe(bmp, 1, 2), PutLe(bmp, 4, 2), PutLe(bmp, 2, 4);
    PutLe(bmp, 6, 4), PutLe(bmp, 2835, 4), PutLe(bmp, 2835, 4), PutLe(bmp, 16, 4), PutLe(bmp, 0, 4);
    bmp.resize(118, 0);
    bmp.insert(bmp.end(), {0xFF, 0x12, 0xFF, 0x34, 0xFF, 0x56});
    files.emplace_back("cut.bmp", bmp);
    // PCX, 8-bit RLE, 20000 x 20000 over ten runs of 63.
    Bytes pcx = {0x0A, 5, 1, 8};
    PutLe(pcx, 0, 2), PutLe(pcx, 0, 2), PutLe(pcx, 19999, 2), PutLe(pcx, 19999, 2);
    PutLe(pcx, 72, 2), PutLe(pcx, 72, 2);
    pcx.resize(65, 0);
    pcx.push_back(1);
    PutLe(pcx, 20000, 2), PutLe(pcx, 1, 2);
    pcx.resize(128, 0);
    for (int i = 0; i < 10; ++i)
        pcx.insert(pcx.end(), {0xFF, 9});
    files.emplace_back("short.pcx", pcx);
    // TGA, raw grey, 16000 x 16000 over 16 bytes.
    Bytes tga = {0, 0, 3};
    PutLe(tga, 0, 2), PutLe(tga, 0, 2), tga.push_back(0), PutLe(tga, 0, 2), PutLe(tga, 0, 2);
    PutLe(tga, 16000, 2), PutLe(tga, 16000, 2), tga.push_back(8), tga.push_back(0x20);
    tga.resize(tga.size() + 16, 0);
    files.emplace_back("short.tga", tga);
    // GIF, a 16000 x 16000 screen of background 1 around a 1 x 1 frame whose data stops after
    // its clear code.
    Bytes gif = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe(gif, 16000, 2), PutLe(gif, 16000, 2);
    gif.insert(gif.end(), {0x81, 1, 0, 0, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    gif.insert(gif.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 1, 0x04});
    files.emplace_back("cut.gif", gif);
    // PNG, 8-bit grey, 16384 x 16384 over an IDAT of two zero rows (stored, not compressed).
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    PutBe32(ihdr, 16384), PutBe32(ihdr, 16384);
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});
    PutPngChunk(png, "IHDR", ihdr);
    Bytes idat = {0x78, 0x01, 0x00};
    PutLe(idat, 2 * 16385, 2), PutLe(idat, static_cast<std::uint16_t>(~(2 * 16385)), 2);
    idat.resize(idat.size() + 2 * 16385, 0);
    PutPngChunk(png, "IDAT", idat);
    PutPngChunk(png, "IEND", {});
    files.emplace_back("two-rows.png", png);
    // JPEG, a 2071 x 16 grey page written by our writer, its frame header made 2071 x 65290:
    // far fewer bits than blocks.
    raster::Image small;
    EXPECT_TRUE(small.Allocate(2071, 16, 8));
    Bytes jpeg;
    raster::EncodeOptions options;
    options.value = 10;
    EXPECT_EQ(raster::Encode(raster::FileFormat::Jpeg, small, small.Whole(), options, jpeg), 0);
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 65290 >> 8, jpeg[i + 6] = 65290 & 0xFF;
            break;
        }
    files.emplace_back("tall.jpg", jpeg);
    // JPEG, progressive arithmetic, 16000 x 16000 RGB sampled 1 x 1: SOI, a quantisation table of
    // ones, the frame, a first scan of the DC of all three components, 64 bytes of zeros and no
    // end (as shared jpeg-progressive-arith-16000-186-bytes.jpg). Arithmetic coding has no
    // bound in bits a block, but the coefficient buffer (1.5 GB) beside the page is over the cap.
    Bytes arith = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
    arith.resize(arith.size() + 64, 1);
    arith.insert(arith.end(),
                 {0xFF, 0xCA, 0, 17, 8, 0x3E, 0x80, 0x3E, 0x80, 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0});
    arith.insert(arith.end(), {0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0, 3, 0, 0, 0, 0});
    arith.resize(arith.size() + 64, 0);
    files.emplace_back("progressive-arith.jpg", arith);
    // TIFF, 16384 x 16384 grey, uncompressed, one strip of 16 bytes.
    const std::filesystem::path tiffPath = dir / "short.tif";
    TIFF* t = TIFFOpen(tiffPath.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 16384);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 16384);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16384);
    std::uint8_t strip[16] = {};
    TIFFWriteRawStrip(t, 0, strip, sizeof strip);
    TIFFWriteDirectory(t);
    TIFFClose(t);
    files.emplace_back("short.tif", Bytes{});
    return files;
}

} // namespace

// A file whose header declares a huge page over data its reader refuses fails, and costs the run
// little: the page is allocated by the reader, after its data check, never from the header alone.
// Page storage costs memory only as it is written, so a page allocated and never written would
// not show in the resident peak; the address space shows it.
TEST_F(RunConversionTest, ARefusedFileCostsNoPageWhateverItsFormat) {
    constexpr std::int64_t kLittle = std::int64_t{32} << 20; // the pages declared are 256 MB or more
    for (const auto& [name, bytes] : RefusedFiles(dir.Path())) {
        SCOPED_TRACE(name);
        if (!bytes.empty())
            fixtures::WriteBytes(dir / name, std::string(bytes.begin(), bytes.end()));
        const std::string parameters = "in=" + dir / name + ";out=" + dir / "out.tif";
        const std::int64_t growth = testsupport::ChildPeakMemoryGrowth([&] { Run(parameters); });
        ASSERT_GE(growth, 0);
        EXPECT_LT(growth, kLittle);
        const std::int64_t reserved = testsupport::ChildPeakAddressSpaceGrowth([&] { Run(parameters); });
        ASSERT_GE(reserved, 0);
        EXPECT_LT(reserved, kLittle);
        EXPECT_LT(Run(parameters), 0);
        EXPECT_FALSE(std::filesystem::exists(dir / "out.tif"));
        raster::tiffclosefiles();
    }
}

TEST_F(RunConversionTest, DcxInputIsReadPageByPage) {
    if (!fixtures::HaveMagick())
        GTEST_SKIP() << "ImageMagick not installed";
    // Three colour pages (a grey dot keeps them from being written as one-bit images) told apart
    // by the place of their box, joined by ImageMagick into a DCX; reduced to one bit on the way
    // out, where the box shows as black.
    std::string pages;
    for (int i = 0; i < 3; ++i) {
        const int x = 5 + 10 * i;
        pages += "\\( -size 120x80 xc:white -fill black -draw 'rectangle " + std::to_string(x) + ",5 " +
                 std::to_string(x + 9) + ",14' -fill '#808080' -draw 'point 119,79' -type palette \\) ";
    }
    ASSERT_TRUE(fixtures::Magick(pages + dir / "three.dcx"));
    EXPECT_EQ(Run("in=" + dir / "three.dcx" + ";out=info_p"), 3);
    EXPECT_EQ(Run("in=" + dir / "three.dcx" + ";out=info_w;pages=3"), 120);
    ASSERT_EQ(Run("in=" + dir / "three.dcx" + ";out=" + dir / "all.tif;colors=1"), 0);
    ASSERT_EQ(CountPages(dir / "all.tif"), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(BoxIndex(ReadPage(dir / "all.tif", i)), i) << i;
    ASSERT_EQ(Run("in=" + dir / "three.dcx" + ";out=" + dir / "second.tif;pages=2;colors=1"), 0);
    ASSERT_EQ(CountPages(dir / "second.tif"), 1);
    EXPECT_EQ(BoxIndex(ReadPage(dir / "second.tif", 0)), 1);
}

TEST_F(RunConversionTest, JpegCutShortIsADamagedPageAndWritesNothing) {
    // A colour page as JPEG (written through the layer), then cut as a broken download leaves it.
    raster::ImageDescriptor page;
    ASSERT_EQ(raster::allocimage(&page, 300, 200, 24), 0);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            page.image.Set(x, y,
                           static_cast<std::uint32_t>(((x * 5) & 0xFF) << 16 | ((y * 7) & 0xFF) << 8 |
                                                      ((x + y) & 0xFF)));
    ASSERT_EQ(raster::savejpg(dir / "whole.jpg", &page, 90), 0);
    const std::string whole = fixtures::ReadBytes(dir / "whole.jpg");
    ASSERT_EQ(Run("in=" + dir / "whole.jpg" + ";out=" + dir / "whole.tif"), 0);
    for (int percent : {60, 95, 99}) {
        SCOPED_TRACE(percent);
        fixtures::WriteBytes(dir / "cut.jpg", whole.substr(0, whole.size() * percent / 100));
        EXPECT_EQ(Run("in=" + dir / "cut.jpg" + ";out=" + dir / "cut.tif"),
                  raster::kDamaged + raskel::kPageLoadBase);
        EXPECT_FALSE(std::filesystem::exists(dir / "cut.tif"));
    }
}

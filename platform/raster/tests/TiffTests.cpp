// Multi-page TIFF: page count, placement of written pages, append in place, and agreement with
// the libtiff tools.
#include "raster/Codecs.h"
#include "raster/ImageLibrary.h"
#include "raster/Operations.h"
#include "raster/ViewerFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <tiffio.h>

using namespace raster;
using rastertest::Differences;
using rastertest::Pattern;

namespace {

// Builds a test pattern and marks it by setting the first salt pixels of row 0, so that pages of
// one size can still be told apart by their salt. The mark is clipped at the page width, and a
// salt of 0 leaves the plain pattern. The working area is set to the whole image, which is the
// part a save is meant to write.
ImageDescriptor Page(int width, int height, int bits, int salt) {
    ImageDescriptor d;
    d.image = Pattern(width, height, bits);
    // Mark the page so pages can be told apart.
    for (int x = 0; x < salt && x < width; ++x)
        d.image.Set(x, 0, bits == 24 ? 0xFF0000u : 1u);
    d.SetWorkingArea(d.image.Whole());
    return d;
}

// Asks only for the count, by passing no list and zero elements. A failed call is recorded as a
// test failure but does not stop the test, and n starts at -1 so that an unset count cannot pass
// for a real one.
int PageCount(const std::filesystem::path& p) {
    int n = -1;
    EXPECT_EQ(tiffgetpageinfo(p, &n, nullptr, 0), kOk);
    return n;
}

} // namespace

// Odd pages are bilevel G4 and even ones 24-bit LZW, and the widths run from 50 to 54, so a page
// in the wrong place differs in size, and from its neighbours in depth and coding too.
TEST(Tiff, PagesAppendedOneCallAtATimeAreAllThereInOrder) {
    rastertest::TempDir dir;
    const auto path = dir / "multi.tif";
    std::vector<ImageDescriptor> pages;
    for (int i = 0; i < 5; ++i)
        pages.push_back(Page(50 + i, 40, i % 2 ? 1 : 24, i + 1));
    // Each index equals the number of pages already there, which makes every call an append; the
    // first one creates the file.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(savetifpage(path, &pages[static_cast<std::size_t>(i)], i % 2 ? kTiffG4 : kTiffLzw, i), kOk);
    EXPECT_EQ(PageCount(path), 5);
    for (int i = 0; i < 5; ++i) {
        ImageDescriptor back;
        ASSERT_EQ(loadtifpagebyindex(path, &back, i), kOk);
        EXPECT_EQ(Differences(back.image, pages[static_cast<std::size_t>(i)].image), 0) << "page " << i;
    }
    // The list is zeroed and longer than the three elements asked for, so a write past the limit
    // would show up in list[3], where page index 3 would be stored.
    int list[8] = {};
    int count = 0;
    ASSERT_EQ(tiffgetpageinfo(path, &count, list, 3), kOk);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(list[2], 2);
    EXPECT_EQ(list[3], 0); // only `elements` entries are written
}

TEST(Tiff, AppendNeverRewritesEarlierBytes) {
    rastertest::TempDir dir;
    const auto path = dir / "a.tif";
    const ImageDescriptor p = Page(300, 200, 1, 3);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(savetifpage(path, &p, kTiffG4, i), kOk);
    const auto before = rastertest::ReadBytes(path);
    // The file has three pages, so index 99 names no page. Such an index means append and is not
    // an error.
    ASSERT_EQ(savetifpage(path, &p, kTiffG4, 99), kOk); // past the end: appended
    const auto after = rastertest::ReadBytes(path);
    ASSERT_GT(after.size(), before.size());
    // Only the last directory's 4-byte next link may change among the old bytes.
    std::size_t changed = 0;
    // Only the old length is compared. The size check above is fatal on failure, so after[i] stays
    // within the new contents.
    for (std::size_t i = 0; i < before.size(); ++i)
        changed += before[i] != after[i];
    // The bound is an upper one because a byte of the new link can equal the zero it replaces. An
    // offset below 65536, for example, changes two bytes at most.
    EXPECT_LE(changed, 4u);
    EXPECT_EQ(PageCount(path), 4);
}

// An index that names an existing page puts the new page in front of it and moves the later ones
// back. The file goes from a, c to a, b, c and then to z, a, b, c.
TEST(Tiff, PageInsertedAtAnIndexInsideTheFile) {
    rastertest::TempDir dir;
    const auto path = dir / "ins.tif";
    const ImageDescriptor a = Page(30, 20, 8, 1), b = Page(30, 20, 8, 5), c = Page(30, 20, 8, 9);
    ASSERT_EQ(savetifpage(path, &a, kTiffNone, 0), kOk);
    ASSERT_EQ(savetifpage(path, &c, kTiffNone, 1), kOk);
    ASSERT_EQ(savetifpage(path, &b, kTiffNone, 1), kOk); // between a and c
    const ImageDescriptor z = Page(30, 20, 8, 15);
    ASSERT_EQ(savetifpage(path, &z, kTiffNone, 0), kOk); // before everything
    ASSERT_EQ(PageCount(path), 4);
    const ImageDescriptor* expected[] = {&z, &a, &b, &c};
    for (int i = 0; i < 4; ++i) {
        ImageDescriptor back;
        ASSERT_EQ(loadtifpagebyindex(path, &back, i), kOk);
        EXPECT_EQ(Differences(back.image, expected[i]->image), 0) << i;
    }
}

TEST(Tiff, AppendToBigEndianFileKeepsItsByteOrder) {
    if (!rastertest::HaveTool("tiffcp"))
        GTEST_SKIP() << "tiffcp not installed";
    rastertest::TempDir dir;
    const ImageDescriptor a = Page(64, 48, 1, 2), b = Page(64, 48, 1, 7);
    ASSERT_EQ(savetifpage(dir / "le.tif", &a, kTiffG4, 0), kOk);
    // The library writes the source file and tiffcp turns it into a big-endian one, so the append
    // below has to follow a byte order it did not choose itself.
    ASSERT_TRUE(rastertest::Run({"tiffcp", "-B", (dir / "le.tif").string(), (dir / "be.tif").string()}));
    // Big-endian files begin with MM. Without this check the test could pass on a little-endian
    // file and prove nothing.
    ASSERT_EQ(rastertest::ReadBytes(dir / "be.tif")[0], 'M');
    ASSERT_EQ(savetifpage(dir / "be.tif", &b, kTiffG4, 1), kOk);
    EXPECT_EQ(PageCount(dir / "be.tif"), 2);
    ImageDescriptor back;
    // The appended page is read first, then the one tiffcp wrote. Entries written in the wrong
    // byte order would spoil the first, and a badly patched link would lose it from the chain.
    ASSERT_EQ(loadtifpagebyindex(dir / "be.tif", &back, 1), kOk);
    EXPECT_EQ(Differences(back.image, b.image), 0);
    ASSERT_EQ(loadtifpagebyindex(dir / "be.tif", &back, 0), kOk);
    EXPECT_EQ(Differences(back.image, a.image), 0);
}

TEST(Tiff, SaveIntoAFileThatIsNotATiffIsRefusedAndLeavesIt) {
    rastertest::TempDir dir;
    const auto path = dir / "x.tif";
    const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 't', 'i', 'f', 'f'};
    rastertest::WriteBytes(path, text);
    const ImageDescriptor p = Page(10, 10, 1, 1);
    // Index 0 would put a page in front and index 3 would append. Both must look at the existing
    // contents before writing, so both give the same error and the ten bytes stay as they are.
    EXPECT_EQ(savetifpage(path, &p, kTiffG4, 0), kBadFormat);
    EXPECT_EQ(savetifpage(path, &p, kTiffG4, 3), kBadFormat);
    EXPECT_EQ(rastertest::ReadBytes(path), text);
}

TEST(Tiff, CodesThatCannotHoldThePageAreRefused) {
    rastertest::TempDir dir;
    const ImageDescriptor grey = Page(10, 10, 8, 1);
    // G4 and MH store one bit per pixel, so an 8-bit page gives kBadBits, while a code the writer
    // does not know gives kBadArgument. A caller can thus tell a wrong page from a wrong code.
    EXPECT_EQ(savetifpage(dir / "a.tif", &grey, kTiffG4, 0), kBadBits);
    EXPECT_EQ(savetifpage(dir / "a.tif", &grey, kTiffCcittMh, 0), kBadBits);
    EXPECT_EQ(savetifpage(dir / "a.tif", &grey, 7, 0), kBadArgument);
    EXPECT_EQ(savetifpage(dir / "a.tif", &grey, 0x45, 0), kBadArgument);
    // All four refusals must come without leaving a file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.tif"));
}

TEST(Tiff, InfoReportsCompressionAsTheCodeThatRewritesIt) {
    rastertest::TempDir dir;
    // Each row holds the code to save with, the depth of the page, the Compression tag expected in
    // the file and the code expected back from tiffinfo. The last two are checked separately
    // because JPEG keeps its own tag yet is reported as LZW.
    const struct {
        int code;
        int bits;
        int tag;
        int reported;
    } cases[] = {{kTiffNone, 1, 1, kTiffNone},
                 {kTiffLzw, 8, 5, kTiffLzw},
                 {kTiffPackBits, 24, 32773, kTiffPackBits},
                 {kTiffCcittMh, 1, 2, kTiffCcittMh},
                 {kTiffG4, 1, 4, kTiffG4},
                 {kTiffG3, 1, 3, kTiffG3},
                 {kTiffJpeg, 24, 7, kTiffLzw}}; // JPEG reported as a code that rewrites any depth
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto path = dir / ("c" + std::to_string(c.code) + ".tif");
        const ImageDescriptor p = Page(40, 24, c.bits, 1);
        // The resolution is not an argument of the save. It is set beforehand by this call and has
        // to reach the file through savetifpage, as the read at the end of the loop checks. The
        // two axes differ so that swapping them would be noticed.
        ASSERT_EQ(tiffsetxyresolution(300, 150, 2), kOk);
        ASSERT_EQ(savetifpage(path, &p, c.code, 0), kOk);
        ImageInfo info;
        ASSERT_EQ(tiffinfo(path, &info), kOk);
        EXPECT_EQ(info.compression, c.reported);
        EXPECT_EQ(info.tiffCompression, c.tag);
        EXPECT_EQ(info.width, 40);
        EXPECT_EQ(info.height, 24);
        EXPECT_EQ(info.bits, c.bits);
        int x = 0, y = 0, unit = 0;
        ASSERT_EQ(tiffgetxyresolutionpagebyindex(path, &x, &y, &unit, 0), kOk);
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 150);
        EXPECT_EQ(unit, 2);
    }
}

TEST(Tiff, MissingPageAndMissingFileLeaveOutputsUntouched) {
    rastertest::TempDir dir;
    const ImageDescriptor p = Page(10, 10, 1, 1);
    ASSERT_EQ(savetifpage(dir / "one.tif", &p, kTiffG4, 0), kOk);
    ImageInfo info;
    // 1234 here and 77 below are marks that no successful call would give for these files, so
    // finding them afterwards shows that the failing call wrote nothing.
    info.width = 1234;
    EXPECT_EQ(tiffinfopagebyindex(dir / "one.tif", &info, 1), kBadPage);
    EXPECT_EQ(info.width, 1234);
    int count = 77;
    EXPECT_EQ(tiffgetpageinfo(dir / "none.tif", &count, nullptr, 0), kOpenFailed);
    EXPECT_EQ(count, 77);
    ImageDescriptor d;
    // The file has one page, so index 1 is the first one past the end. For loading that is an
    // error, whereas for saving it would mean append. A negative index is refused in the same way.
    EXPECT_EQ(loadtifpagebyindex(dir / "one.tif", &d, 1), kBadPage);
    EXPECT_EQ(loadtifpagebyindex(dir / "one.tif", &d, -1), kBadPage);
}

TEST(Tiff, DamagedFileMessagesNeverReachStderr) {
    rastertest::TempDir dir;
    const ImageDescriptor p = Page(200, 100, 1, 1);
    ASSERT_EQ(savetifpage(dir / "ok.tif", &p, kTiffG4, 0), kOk);
    auto bytes = rastertest::ReadBytes(dir / "ok.tif");
    // The first 8 bytes are the TIFF header and stay whole, so the file still looks like a TIFF
    // and the failure comes from further inside. Every byte touched really changes: b * 31 + 7
    // equals b modulo 256 only if 30b + 7 is a multiple of 256, and that sum is odd.
    for (std::size_t i = 8; i < bytes.size() / 2; ++i) // scramble the coded data
        bytes[i] = static_cast<std::uint8_t>(bytes[i] * 31 + 7);
    rastertest::WriteBytes(dir / "bad.tif", bytes);
    // By default libtiff prints its errors and warnings to stderr. The capture encloses just the
    // load, and it has to be ended before the text can be compared.
    testing::internal::CaptureStderr();
    ImageDescriptor d;
    const int s = loadtif(dir / "bad.tif", &d);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_LT(s, 0);
    EXPECT_EQ(err, "");
}

TEST(Tiff, MinIsWhiteAndMinIsBlackFilesLoadWithWhiteAsSetBits) {
    if (!rastertest::HaveTool("tiffcp"))
        GTEST_SKIP() << "tiffcp not installed";
    rastertest::TempDir dir;
    // Salt 0 leaves the pattern unmarked, as this test compares one page with itself in two
    // polarities and has no pages to tell apart.
    ImageDescriptor p = Page(40, 16, 1, 0);
    ASSERT_EQ(savetifpage(dir / "w.tif", &p, kTiffNone, 0), kOk); // written min-is-white
    // Written 8-bit grey with only black and white, converted to a bilevel min-is-black file.
    ImageDescriptor grey;
    ASSERT_EQ(allocimage(&grey, 40, 16, 8), kOk);
    ASSERT_EQ(convert1bitto8bit(&p, &grey), kOk);
    ASSERT_EQ(savetifpage(dir / "g.tif", &grey, kTiffNone, 0), kOk);
    // The second command runs only if the first one fails, for systems where ImageMagick is
    // installed under another name. The test needs one of them to succeed and has no skip for a
    // missing converter.
    ASSERT_TRUE(
        rastertest::Run({"/usr/bin/convert-im6.q16", (dir / "g.tif").string(), "-depth", "1", "-define",
                         "quantum:polarity=min-is-black", (dir / "b.tif").string()}) ||
        rastertest::Run({"convert", (dir / "g.tif").string(), "-monochrome", (dir / "b.tif").string()}));
    // The two files store opposite bits for the same picture. Both must load as one-bit images
    // equal to p, so the reader has to take account of the photometric tag and not just copy the
    // bits.
    for (const char* name : {"w.tif", "b.tif"}) {
        SCOPED_TRACE(name);
        ImageDescriptor back;
        ASSERT_EQ(loadtif(dir / name, &back), kOk);
        EXPECT_EQ(back.Bits(), 1);
        EXPECT_EQ(Differences(back.image, p.image), 0);
    }
}

// A bilevel area is written from its own first pixel, whichever bit of a byte it starts on and
// however many pixels wide, under the bilevel codings and as the grey JPEG takes; read back, it
// is the area's pixels (JPEG's loss aside: a one-pixel shift of the 6-pixel bars would move a
// sixth of them).
TEST(Tiff, BilevelAreasAreWrittenFromTheirFirstPixelWhateverItsBit) {
    const Image noisy = Pattern(203, 9, 1);
    Image bars;
    // The bars are blocks 6 pixels wide and 4 high, which JPEG keeps well enough to be judged by a
    // threshold. The other pattern is used only with the lossless codings, where every pixel must
    // match.
    ASSERT_TRUE(bars.Allocate(203, 9, 1));
    for (int y = 0; y < bars.Height(); ++y)
        for (int x = 0; x < bars.Width(); ++x)
            bars.Set(x, y, (x / 6 + y / 4) % 2);
    for (const int code : {kTiffNone, kTiffG4, kTiffJpeg}) {
        const Image& page = code == kTiffJpeg ? bars : noisy;
        // These starts fall on bit 0 of the first byte, bit 3, bit 0 of the second byte and bit 5
        // of the second byte. That covers both a plain byte copy and one that needs shifting.
        for (const int left : {0, 3, 8, 13}) {
            SCOPED_TRACE("code " + std::to_string(code) + ", left " + std::to_string(left));
            // The right and bottom edges are included in the area, which gives 171 columns and 7
            // rows. 171 is 21 * 8 + 3, so the last byte of a row carries 3 pixels and 5 bits of
            // padding. The largest start ends at column 183, inside the 203 pixels of the page.
            const Area area{left, 1, left + 170, 7}; // 171 pixels: the last byte is part padding
            std::vector<std::uint8_t> bytes;
            ASSERT_EQ(TiffEncode(page, area, code, {}, bytes), kOk);
            Image back;
            ASSERT_EQ(Decode(FileFormat::Tiff, bytes, 0, back), kOk);
            ASSERT_EQ(back.Width(), area.Width());
            ASSERT_EQ(back.Height(), area.Height());
            ASSERT_EQ(back.Bits(), code == kTiffJpeg ? 8 : 1);
            long differ = 0;
            for (int y = 0; y < back.Height(); ++y)
                for (int x = 0; x < back.Width(); ++x) {
                    // JPEG comes back as 8-bit grey with values near black or white, so its
                    // palette level is cut at 128. The bilevel codings give the bit itself.
                    const bool white =
                        code == kTiffJpeg ? back.Palette()[back.Get(x, y)].r >= 128 : back.Get(x, y);
                    differ += white != (page.Get(area.left + x, area.top + y) != 0);
                }
            // With 171 * 7 = 1197 pixels the limit is 59. A shift by one pixel would change about
            // a sixth of them, close to 200, so JPEG loss fits under the limit and a misplaced
            // area does not.
            if (code == kTiffJpeg)
                EXPECT_LT(differ, back.Width() * back.Height() / 20);
            else
                EXPECT_EQ(differ, 0);
        }
    }
}

// Pages of one size loaded one after another reuse the storage of the page before last without
// clearing it first: every reader path must write all of each page. A black page, a patterned
// one, then a white one that lands on the black page's storage, under each coding and depth.
TEST(Tiff, PagesLoadedInTurnKeepNothingOfTheStorageTheyReuse) {
    const struct {
        int bits, code;
    } cases[] = {{1, kTiffG4},  {1, kTiffNone}, {1, kTiffPackBits},
                 {8, kTiffLzw}, {8, kTiffNone}, {24, kTiffPackBits}};
    rastertest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits) + ", code " + std::to_string(c.code));
        const std::filesystem::path file =
            dir / ("pages-" + std::to_string(c.bits) + "-" + std::to_string(c.code) + ".tif");
        // All three images start as the same pattern, so they share size and depth, which is what
        // lets storage be reused. The copies must be taken before the fills below overwrite black
        // and white.
        Image black = Pattern(61, 9, c.bits), white = black;
        const Image pattern = black;
        ASSERT_EQ(Fill(black, black.Whole(), 0), kOk);
        ASSERT_EQ(Fill(white, white.Whole(), 255), kOk);
        const Image* pages[] = {&black, &pattern, &white};
        int index = 0;
        for (const Image* page : pages)
            ASSERT_EQ(TiffWritePage(file, *page, page->Whole(), c.code, index++, {}), kOk);
        std::unique_ptr<TiffFile> tiff;
        ASSERT_EQ(TiffFile::Open(file, tiff), kOk);
        // One Image and one open file serve all the loads. A fresh Image for each page would give
        // the reader no old storage to take over, and the test would no longer reach the case it
        // is for.
        Image loaded;
        index = 0;
        for (const Image* page : pages) {
            ASSERT_EQ(tiff->Load(index++, loaded), kOk);
            // The index has already moved on at this point, so the message numbers the pages from
            // one.
            EXPECT_EQ(rastertest::Differences(loaded, *page), 0) << "page " << index;
        }
    }
}

// A tiled bilevel page goes through libtiff's RGBA reader, a row of tiles at a time, which gives
// only the white pixels their bits: the storage it reuses, after white pages of its size, must be
// cleared first.
TEST(Tiff, TiledPageLoadedAfterWhitePagesOfItsSizeKeepsItsBlackPixels) {
    rastertest::TempDir dir;
    const std::filesystem::path file = dir / "white-white-tiled.tif";
    const Image pattern = Pattern(64, 40, 1);
    Image white = pattern;
    ASSERT_EQ(Fill(white, white.Whole(), 255), kOk);
    for (int index = 0; index < 2; ++index)
        ASSERT_EQ(TiffWritePage(file, white, white.Whole(), kTiffG4, index, {}), kOk);
    // The tiled page is written with libtiff directly and appended, so it becomes page 2 after the
    // two white ones. It has their size and depth, which the reuse of storage depends on.
    TIFF* t = TIFFOpen(file.c_str(), "a");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 64);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 40);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    // Min-is-black makes a set bit white, so rows of the pattern can be copied into tiles without
    // inverting them.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
    for (int y0 = 0; y0 < 40; y0 += 16)
        for (int x0 = 0; x0 < 64; x0 += 16) {
            // A set bit is white here as in the image.
            // The last row of tiles reaches past the page.
            std::uint8_t tile[16 * 2] = {};
            for (int y = 0; y < 16 && y0 + y < 40; ++y) {
                // A tile row is 2 bytes. For x0 = 48 they are bytes 6 and 7 of the image row, the
                // last two of a 64-pixel row.
                tile[2 * y] = pattern.Row(y0 + y)[x0 / 8];
                tile[2 * y + 1] = pattern.Row(y0 + y)[x0 / 8 + 1];
            }
            ASSERT_GT(
                TIFFWriteTile(t, tile, static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0), 0, 0),
                0);
        }
    // The directory is written explicitly so that a failure can be checked, since TIFFClose
    // returns nothing.
    ASSERT_TRUE(TIFFWriteDirectory(t));
    TIFFClose(t);

    std::unique_ptr<TiffFile> tiff;
    ASSERT_EQ(TiffFile::Open(file, tiff), kOk);
    Image loaded;
    // Both white pages must be loaded first, so that the storage handed to the tiled page is full
    // of set bits. Any bit not cleared would then show as white where the pattern is black.
    for (int index = 0; index < 2; ++index) {
        ASSERT_EQ(tiff->Load(index, loaded), kOk);
        EXPECT_EQ(rastertest::Differences(loaded, white), 0) << "page " << index;
    }
    ASSERT_EQ(tiff->Load(2, loaded), kOk);
    EXPECT_EQ(rastertest::Differences(loaded, pattern), 0);
}

TEST(Tiff, G4PageDecodedAndReencodedKeepsEveryPixelPerTiffcmp) {
    if (!rastertest::HaveTool("tiffcp") || !rastertest::HaveTool("tiffcmp"))
        GTEST_SKIP() << "libtiff tools not installed";
    rastertest::TempDir dir;
    // A G4 page written by the libtiff tools from raw data, then through our reader and writer.
    ImageDescriptor p = Page(1003, 211, 1, 40);
    ASSERT_EQ(savetifpage(dir / "raw.tif", &p, kTiffNone, 0), kOk);
    ASSERT_TRUE(
        rastertest::Run({"tiffcp", "-c", "g4", (dir / "raw.tif").string(), (dir / "in.tif").string()}));
    ImageDescriptor loaded;
    ASSERT_EQ(loadtif(dir / "in.tif", &loaded), kOk);
    ASSERT_EQ(savetifpage(dir / "out.tif", &loaded, kTiffG4, 0), kOk);
    std::string out;
    // The output text is passed on so that a failure shows which difference tiffcmp found.
    EXPECT_TRUE(rastertest::Run({"tiffcmp", (dir / "in.tif").string(), (dir / "out.tif").string()}, &out))
        << out;
    // raw.tif never went through G4. Comparing with it as well catches a loss that both G4 files
    // might share, which the comparison above would miss.
    EXPECT_TRUE(rastertest::Run({"tiffcmp", (dir / "raw.tif").string(), (dir / "out.tif").string()}, &out))
        << out;
}

TEST(Tiff, AppendAfterAnotherProgramAppendedLinksAfterItsPage) {
    if (!rastertest::HaveTool("tiffcp"))
        GTEST_SKIP() << "tiffcp not installed";
    rastertest::TempDir dir;
    const auto path = dir / "shared.tif";
    const ImageDescriptor a = Page(64, 32, 1, 1), a2 = Page(64, 32, 1, 5), b = Page(64, 32, 1, 9),
                          c = Page(64, 32, 1, 20);
    ASSERT_EQ(savetifpage(path, &a, kTiffG4, 0), kOk);
    ASSERT_EQ(savetifpage(path, &a2, kTiffG4, 1), kOk); // an append of ours: its end is remembered
    ASSERT_EQ(savetifpage(dir / "b.tif", &b, kTiffG4, 0), kOk);
    // tiffcp adds b at the end without the library knowing, so the end remembered from saving a2
    // is now out of date.
    ASSERT_TRUE(rastertest::Run({"tiffcp", "-a", (dir / "b.tif").string(), path.string()}));
    // Three pages are present, so index 3 appends. Linking from the remembered a2 would overwrite
    // the link to b and drop it from the chain, leaving a count of 3 instead of 4.
    ASSERT_EQ(savetifpage(path, &c, kTiffG4, 3), kOk); // must link after b, not after a2
    ASSERT_EQ(PageCount(path), 4);
    const ImageDescriptor* expected[] = {&a, &a2, &b, &c};
    for (int i = 0; i < 4; ++i) {
        ImageDescriptor back;
        ASSERT_EQ(loadtifpagebyindex(path, &back, i), kOk);
        EXPECT_EQ(Differences(back.image, expected[i]->image), 0) << i;
    }
}

TEST(Tiff, FailedAppendLeavesTheFileAsItWas) {
    rastertest::TempDir dir;
    const auto path = dir / "two.tif";
    const ImageDescriptor bw = Page(40, 30, 1, 1), grey = Page(40, 30, 8, 1);
    ASSERT_EQ(savetifpage(path, &bw, kTiffG4, 0), kOk);
    ASSERT_EQ(savetifpage(path, &bw, kTiffG4, 1), kOk);
    const auto before = rastertest::ReadBytes(path);
    // The same mismatch is refused for a new file in an earlier test; here two good pages are at
    // stake. The depth has to be rejected before the link of the last page is touched, or the
    // bytes would differ.
    EXPECT_EQ(savetifpage(path, &grey, kTiffG4, 2), kBadBits);
    EXPECT_EQ(rastertest::ReadBytes(path), before);
}

TEST(Tiff, DirectoryChainThatLoopsIsDamagedNotEndless) {
    rastertest::TempDir dir;
    const auto path = dir / "loop.tif";
    const ImageDescriptor p = Page(16, 16, 1, 1);
    ASSERT_EQ(savetifpage(path, &p, kTiffNone, 0), kOk);
    auto bytes = rastertest::ReadBytes(path);
    // Point the only directory's next link back at itself.
    const std::uint32_t ifd =
        bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
    const std::uint32_t n = bytes[ifd] | bytes[ifd + 1] << 8;
    // A directory is a 2-byte count, 12 bytes for each entry and then the 4-byte link. One at
    // offset 8 with 10 entries has its link at 8 + 2 + 120 = 130.
    const std::size_t next = ifd + 2 + 12 * n;
    // Bytes 4 to 7 of the header hold the offset of the first directory, so copying them into the
    // link makes the chain return to its start.
    for (int i = 0; i < 4; ++i)
        bytes[next + static_cast<std::size_t>(i)] = bytes[4 + static_cast<std::size_t>(i)];
    rastertest::WriteBytes(path, bytes);
    // An append has to find the end of the chain, and this chain has none. The save must notice
    // the repeat, give up and leave the file alone.
    EXPECT_EQ(savetifpage(path, &p, kTiffNone, 5), kDamaged);
    EXPECT_EQ(rastertest::ReadBytes(path), bytes);
    int count = 0;
    // Reading is more lenient than appending: the count stops where the chain repeats and reports
    // the one real page.
    EXPECT_EQ(tiffgetpageinfo(path, &count, nullptr, 0), kOk);
    EXPECT_EQ(count, 1);
}

// A directory without entries is no page libtiff can read, but libtiff counts it as one; so do
// the chain count, the open file and the viewers, and an append at the counted index lands after
// the last page, never before the pages that follow the empty directory.
TEST(Tiff, DirectoryWithoutEntriesCountsForEveryReader) {
    rastertest::TempDir dir;
    const auto path = dir / "empty-middle.tif";
    // The widths are 20, 21 and 22, so a width of 22 below identifies the third page whatever its
    // index.
    for (int i = 0; i < 3; ++i) {
        const ImageDescriptor p = Page(20 + i, 8, 1, i + 1);
        ASSERT_EQ(savetifpage(path, &p, kTiffNone, i), kOk);
    }
    auto bytes = rastertest::ReadBytes(path);
    auto u32 = [&](std::size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
               static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    auto linkOf = [&](std::uint32_t ifd) {
        return ifd + 2 + 12 * static_cast<std::size_t>(bytes[ifd] | bytes[ifd + 1] << 8);
    };
    // The header leads to the first directory, and the link of that one leads to the second.
    const std::uint32_t second = u32(linkOf(u32(4)));
    // This must be read before the count of the second directory is cleared, because linkOf uses
    // that count to find the link.
    const std::uint32_t third = u32(linkOf(second));
    // The second directory keeps no entry: its link follows its count at once.
    bytes[second] = bytes[second + 1] = 0;
    for (int i = 0; i < 4; ++i)
        bytes[second + 2 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(third >> (8 * i));
    rastertest::WriteBytes(path, bytes);
    // The file was changed directly on disk, so whatever the library still holds open is dropped
    // and the counts below start from the new bytes.
    tiffclosefiles();

    int chain = 0;
    ASSERT_EQ(tiffgetpagecount(path, &chain), kOk);
    EXPECT_EQ(chain, 3);
    EXPECT_EQ(PageCount(path), 3);
    // Both ways of counting must agree. With Later the pages are loaded before CountPages is
    // called, so page 2 has to be found without relying on a finished count.
    for (PageCounting counting : {PageCounting::Now, PageCounting::Later}) {
        ViewerDocument doc;
        ASSERT_EQ(doc.Open(path, counting), kOk);
        Image image;
        EXPECT_EQ(doc.LoadPage(2, image), kOk);
        EXPECT_EQ(image.Width(), 22);
        // The empty directory keeps its index although it cannot be loaded. Skipping it would move
        // the third page to index 1 and make this load succeed.
        EXPECT_NE(doc.LoadPage(1, image), kOk);
        EXPECT_EQ(doc.CountPages(), 3);
    }

    const ImageDescriptor added = Page(40, 8, 1, 4);
    // The count of 3 is used as the index for the append, as a caller would do. If the empty
    // directory were left out of either count, the new page would land before the third one.
    ASSERT_EQ(savetifpage(path, &added, kTiffNone, chain), kOk);
    tiffclosefiles();
    ImageDescriptor back;
    ASSERT_EQ(loadtifpagebyindex(path, &back, 2), kOk);
    EXPECT_EQ(back.Width(), 22);
    ASSERT_EQ(loadtifpagebyindex(path, &back, 3), kOk);
    EXPECT_EQ(Differences(back.image, added.image), 0);
}

TEST(Tiff, FileKeptOpenBetweenCallsIsReadAfreshOnceItChanges) {
    rastertest::TempDir dir;
    const auto path = dir / "grow.tif";
    const ImageDescriptor a = Page(40, 30, 1, 1), b = Page(44, 30, 1, 2), c = Page(48, 30, 24, 3);
    ASSERT_EQ(savetifpage(path, &a, kTiffG4, 0), kOk);
    EXPECT_EQ(PageCount(path), 1); // now held open
    ASSERT_EQ(savetifpage(path, &b, kTiffG4, 1), kOk);
    EXPECT_EQ(PageCount(path), 2);
    ImageDescriptor back;
    ASSERT_EQ(loadtifpagebyindex(path, &back, 1), kOk);
    EXPECT_EQ(Differences(back.image, b.image), 0);
    // Replaced by another file under the same name: its pages, not the old ones.
    ASSERT_EQ(savetifpage(dir / "other.tif", &c, kTiffLzw, 0), kOk);
    // The rename puts a different file under a path the library has already opened, so a file held
    // open from before would still show the old pages.
    std::filesystem::rename(dir / "other.tif", path);
    EXPECT_EQ(PageCount(path), 1);
    ASSERT_EQ(loadtifpagebyindex(path, &back, 0), kOk);
    EXPECT_EQ(Differences(back.image, c.image), 0);
    // The old file had a page 1 and the new one does not, so this fails as it should only if
    // nothing of the old chain is kept.
    EXPECT_EQ(loadtifpagebyindex(path, &back, 1), kBadPage);
    // Closing the held files must not stop later calls from working; the next one opens the path
    // again by itself.
    tiffclosefiles();
    ImageInfo info;
    ASSERT_EQ(tiffinfopagebyindex(path, &info, 0), kOk);
    EXPECT_EQ(info.width, 48);
}

TEST(Tiff, ChainCountAgreesWithTiffinfo) {
    if (!rastertest::HaveTool("tiffinfo") || !rastertest::HaveTool("tiffcp"))
        GTEST_SKIP() << "libtiff tools not installed";
    rastertest::TempDir dir;
    const auto little = dir / "little.tif";
    for (int i = 0; i < 4; ++i) {
        const ImageDescriptor p = Page(30 + i, 20, 1, i + 1);
        ASSERT_EQ(savetifpage(little, &p, kTiffG4, i), kOk);
    }
    // The same pages big-endian and as BigTIFF, written by tiffcp.
    ASSERT_TRUE(rastertest::Run({"tiffcp", "-B", little.string(), (dir / "big-endian.tif").string()}));
    ASSERT_TRUE(rastertest::Run({"tiffcp", "-8", little.string(), (dir / "bigtiff.tif").string()}));
    // A last link that points past the end of the file: the pages before it count.
    auto bytes = rastertest::ReadBytes(little);
    std::uint32_t ifd =
        bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<std::uint32_t>(bytes[7]) << 24;
    // Three steps along the links lead from the first directory to the fourth, whose link is the
    // zero that ends the chain.
    for (int page = 0; page < 3; ++page) {
        const std::size_t link = ifd + 2 + 12 * static_cast<std::size_t>(bytes[ifd] | bytes[ifd + 1] << 8);
        ifd = bytes[link] | bytes[link + 1] << 8 | bytes[link + 2] << 16 |
              static_cast<std::uint32_t>(bytes[link + 3]) << 24;
    }
    const std::size_t lastLink = ifd + 2 + 12 * static_cast<std::size_t>(bytes[ifd] | bytes[ifd + 1] << 8);
    // Stored low byte first, this is offset 0x0FFFFFF0, far beyond the end of a file this small.
    bytes[lastLink] = 0xF0, bytes[lastLink + 1] = 0xFF, bytes[lastLink + 2] = 0xFF,
    bytes[lastLink + 3] = 0x0F;
    rastertest::WriteBytes(dir / "dangling.tif", bytes);

    for (const char* name : {"little.tif", "big-endian.tif", "bigtiff.tif", "dangling.tif"}) {
        SCOPED_TRACE(name);
        std::string listing;
        // The exit status is not checked, since the test judges by the listing. The count of its
        // directory headings must be 4 for every file.
        rastertest::Run({"tiffinfo", (dir / name).string()}, &listing);
        int theirs = 0;
        for (std::size_t at = 0; (at = listing.find("TIFF Directory at offset", at)) != std::string::npos;
             ++at)
            ++theirs;
        // The count that follows the links and the count from the opened file are taken
        // separately, and both start at -1 so that neither can pass without being set.
        int chain = -1, open = -1;
        EXPECT_EQ(tiffgetpagecount(dir / name, &chain), kOk);
        EXPECT_EQ(tiffgetpageinfo(dir / name, &open, nullptr, 0), kOk);
        EXPECT_EQ(chain, 4);
        EXPECT_EQ(open, 4);
        EXPECT_EQ(theirs, 4);
        ImageDescriptor last;
        ASSERT_EQ(loadtifpagebyindex(dir / name, &last, 3), kOk);
        // Page 3 was written 30 + 3 pixels wide, so this shows that the last page counted is also
        // the one that loads, even with the dangling link after it.
        EXPECT_EQ(last.Width(), 33);
    }
    int count = 7;
    rastertest::WriteBytes(dir / "text.tif", {'n', 'o', 't', ' ', 'a', ' ', 't', 'i', 'f', 'f'});
    EXPECT_EQ(tiffgetpagecount(dir / "text.tif", &count), kBadFormat);
    EXPECT_EQ(count, 7);
}

// Two 8-bit palette pages written by the library; the ColorMap count of page `damaged` (0 or 1) is
// then cut to 16 entries a channel, as a writer that stores only the colours it uses would.
void WritePalettePages(const std::filesystem::path& path, int damaged) {
    // A failed ASSERT in this helper returns from the helper only, so the calling test still goes
    // on. The widths 30 and 31 let the caller tell the two pages apart.
    for (int i = 0; i < 2; ++i) {
        ImageDescriptor d;
        d.image.Allocate(30 + i, 6, 8);
        for (int c = 0; c < 256; ++c)
            d.image.Palette()[c] = {static_cast<std::uint8_t>(c), 200, 100};
        d.image.SetPaletteSize(256);
        // Only indices 0 to 15 are used, so even the shortened map covers every pixel. The page
        // must be judged by the length of its map and not by whether a pixel falls outside it.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 30 + i; ++x)
                d.image.Set(x, y, static_cast<std::uint32_t>(x % 16));
        d.SetWorkingArea(d.image.Whole());
        ASSERT_EQ(savetifpage(path, &d, kTiffNone, i), kOk);
    }
    tiffclosefiles();
    auto bytes = rastertest::ReadBytes(path);
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](std::size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
               static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    std::uint32_t ifd = u32(4);
    // Follows one link for each page before the damaged one: none for page 0, one for page 1.
    for (int i = 0; i < damaged; ++i)
        ifd = u32(ifd + 2 + 12 * static_cast<std::size_t>(u16(ifd)));
    bool cut = false;
    for (unsigned e = 0; e < u16(ifd); ++e) {
        const std::size_t entry = ifd + 2 + 12 * std::size_t{e};
        if (u16(entry) == 320) { // ColorMap: its count is the third through sixth bytes
            // The count covers all three channels, so 16 colours give 48 values where a full 8-bit
            // map has 768. It is stored low byte first, which leaves the other three bytes zero.
            bytes[entry + 4] = 48;
            bytes[entry + 5] = bytes[entry + 6] = bytes[entry + 7] = 0;
            cut = true;
        }
    }
    // If no entry matched, both pages would still be whole and the tests of damage would fail for
    // a misleading reason.
    ASSERT_TRUE(cut) << "the page has no ColorMap";
    rastertest::WriteBytes(path, bytes);
}

TEST(Tiff, PalettePageWithAShortColorMapIsDamagedForEveryReader) {
    rastertest::TempDir dir;
    for (int damaged : {0, 1}) {
        SCOPED_TRACE(damaged);
        const auto path = dir / ("short-map-page" + std::to_string(damaged) + ".tif");
        WritePalettePages(path, damaged);
        tiffclosefiles();
        // The damaged page is tried both as the first and as the second, so the good one lies once
        // after it and once before it.
        const int good = 1 - damaged;

        ImageDescriptor d;
        EXPECT_EQ(loadtifpagebyindex(path, &d, damaged), kDamaged);
        ImageInfo info;
        EXPECT_EQ(tiffinfopagebyindex(path, &info, damaged), kDamaged);
        ASSERT_EQ(loadtifpagebyindex(path, &d, good), kOk);
        EXPECT_EQ(d.Width(), 30 + good);
        // Every palette entry was written with green 200, so this checks that the other page's
        // short map has not affected the colours here.
        EXPECT_EQ(d.image.Palette()[5].g, 200) << "the whole page keeps its colours";

        Image image;
        for (PageCounting counting : {PageCounting::Now, PageCounting::Later}) {
            ViewerDocument doc;
            ASSERT_EQ(doc.Open(path, counting), kOk);
            // Reading the good page in between must not let the damaged one through later.
            EXPECT_EQ(doc.LoadPage(good, image), kOk);
            EXPECT_EQ(doc.LoadPage(damaged, image), kDamaged);
            EXPECT_EQ(doc.LoadPage(good, image), kOk);
        }
    }
}

// A G4 page is copied only when encoding it would store it the same way; then the file is the
// one encoding gives, byte for byte. For any other page nothing is written.
TEST(Tiff, GroupFourPagesAreCopiedOnlyWhenStoredAsTheEncoderWouldStoreThem) {
    rastertest::TempDir dir;
    // Tall enough for the default strips to be several.
    ImageDescriptor page = Page(203, 800, 1, 9);
    // The source carries its own resolution, so that the copy has one to keep and the later save
    // with options has one to replace.
    page.image.resolution = {300, 300, ResolutionUnit::Inch};
    struct Source {
        const char* name;
        int code;
    } sources[] = {{"strips", kTiffG4},
                   {"one-strip", kTiffG4 | kTiffOneStrip},
                   {"lsb", kTiffG4 | kTiffOneStrip | kTiffLsbFirst},
                   {"lzw", kTiffLzw},
                   {"g3", kTiffG3}};
    // The flags for one strip and for bit order are combined with the coding in a single code.
    // Targets that differ in a flag alone count as different ways of storing the page.
    const int targets[] = {kTiffG4, kTiffG4 | kTiffOneStrip, kTiffG4 | kTiffOneStrip | kTiffLsbFirst,
                           kTiffLzw};
    for (const Source& s : sources) {
        const auto in = dir / (std::string(s.name) + ".tif");
        ASSERT_EQ(TiffWritePage(in, page.image, page.image.Whole(), s.code, 0, {}), kOk);
        for (int target : targets) {
            SCOPED_TRACE(std::string(s.name) + " to " + std::to_string(target));
            const auto copied = dir / "copied.tif", encoded = dir / "encoded.tif";
            // Every pair uses the same two names. A file left from the previous pair would break
            // the check that nothing was written, and index 0 would insert into it rather than
            // start a new one.
            std::filesystem::remove(copied);
            std::filesystem::remove(encoded);
            std::unique_ptr<TiffFile> file;
            ASSERT_EQ(TiffFile::Open(in, file), kOk);
            const int status = file->CopyG4Page(0, copied, target, 0, {});
            // Codes must match in full, flags included, and the coding in the low four bits must
            // be G4. The second condition is needed for LZW to LZW, where the codes are equal but
            // there is no G4 data to copy. Of the 20 pairs, three are copied: strips, one-strip
            // and lsb, each to its own code.
            if (s.code != target || (target & 0x0F) != kTiffG4) {
                EXPECT_EQ(status, kUnsupported);
                EXPECT_FALSE(std::filesystem::exists(copied));
                continue;
            }
            ASSERT_EQ(status, kOk);
            Image loaded;
            ASSERT_EQ(TiffLoad(in, 0, loaded), kOk);
            // The page is encoded from what was loaded from the source file, not from the image in
            // memory, so both results start from the same stored pixels and resolution.
            ASSERT_EQ(TiffWritePage(encoded, loaded, loaded.Whole(), target, 0, {}), kOk);
            EXPECT_EQ(testsupport::ReadFile(copied), testsupport::ReadFile(encoded));
            // Appended to a file, with a resolution given for the save.
            EncodeOptions options;
            options.hasResolution = true;
            options.resolution = {200, 100, ResolutionUnit::Inch};
            // The file already holds one page, so index 1 appends. The coded data can still be
            // copied, because a resolution belongs to the directory and not to the strips.
            ASSERT_EQ(file->CopyG4Page(0, copied, target, 1, options), kOk);
            Image second;
            ASSERT_EQ(TiffLoad(copied, 1, second), kOk);
            EXPECT_EQ(Differences(second, page.image), 0);
            // The source says 300 by 300, so reading 200 by 100 here shows that the resolution
            // given for the save wins over the copied one.
            EXPECT_EQ(second.resolution, options.resolution);
        }
    }
}

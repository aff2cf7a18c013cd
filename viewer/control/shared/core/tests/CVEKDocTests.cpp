/*
 * Opens generated files through the document class and checks page loading, format texts and the
 * messages shown on failure. Opening and decoding are separate steps: OnOpenDocument can succeed
 * on a file whose first page then fails to load. Info and LoadPage take page numbers from 1 and
 * return a library status, while LoadFirstPage also reports to the user through the recorded
 * message sink.
 */
#include "viewershared/CVEKDoc.h"

#include "TiffFixture.h"
#include "desktop/Desktop.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"
#include "viewershared/FormatNames.h"
#include "viewershared/ImageInformation.h"

#include <gtest/gtest.h>

namespace {

using viewertest::TiffKind;

// Each test gets its own temporary folder and message recorder. The sink is reset in TearDown
// because it points at a member that dies with the fixture.
class Document : public testing::Test {
protected:
    void SetUp() override { desktop::SetMessageSink(&m_messages); }
    void TearDown() override { desktop::SetMessageSink(nullptr); }
    desktop::RecordingMessageSink m_messages;
    testsupport::TempFolder m_dir{"vekdoc-test"};
};

// The format text the Image Information dialog shows for pages written each way, and whether the
// viewers refuse them.
TEST_F(Document, FormatTextsOfGeneratedTiffs) {
    struct Case {
        const char* name;
        TiffKind kind;
        const char* text;
        bool refused;
    } cases[] = {
        {"g4", viewertest::kG4, "TIFF, CCITT, group 4.", false},
        {"g3-1d",
         {COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1, 0},
         "TIFF, compressed using CCITT, group 3, 1 dimension.",
         false},
        {"g3-2d",
         {COMPRESSION_CCITTFAX3, PHOTOMETRIC_MINISWHITE, 1, 1, GROUP3OPT_2DENCODING},
         "TIFF, compressed using CCITT, group 3, 2 dimensions.",
         false},
        {"packbits", {COMPRESSION_PACKBITS, PHOTOMETRIC_RGB, 3, 8}, "TIFF,PackBits Compression,RGB", false},
        {"none-rgb", {COMPRESSION_NONE, PHOTOMETRIC_RGB, 3, 8}, "TIFF, No compression, RGB", false},
        {"none-cmyk", {COMPRESSION_NONE, PHOTOMETRIC_SEPARATED, 4, 8}, "TIFF, No compression,CMYK", false},
        {"none-ycbcr", {COMPRESSION_NONE, PHOTOMETRIC_YCBCR, 3, 8}, "TIFF, No compression, YCbCr", false},
        {"jpeg", {COMPRESSION_JPEG, PHOTOMETRIC_YCBCR, 3, 8}, "JPEG,YUV 4:1:1  ", false},
        {"lzw", {COMPRESSION_LZW, PHOTOMETRIC_RGB, 3, 8}, "TIFF, LZW, RGB", true},
        {"lzw-cmyk", {COMPRESSION_LZW, PHOTOMETRIC_SEPARATED, 4, 8}, "TIFF, LZW, CMYK", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.shown.clear();
        const auto path = m_dir.Path() / (std::string(c.name) + ".tif");
        viewertest::WriteTiff(path, c.kind);
        CVEKDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path));
        raster::ViewerFileInfo info;
        // The information is asked for before any page is loaded, and it is available for the
        // refused formats too.
        ASSERT_EQ(doc.Info(1, info), raster::kOk);
        EXPECT_EQ(viewer::FormatName(info.format), c.text);
        const CVEKDoc::FirstPage first = doc.LoadFirstPage();
        // A refused page still has result 1, since the load itself worked. Callers must look at
        // refused, or at the empty image, to know that there is nothing to draw.
        EXPECT_EQ(first.result, 1);
        EXPECT_EQ(first.refused, c.refused);
        EXPECT_EQ(first.image.Empty(), c.refused);
        if (c.refused) {
            ASSERT_EQ(m_messages.shown.size(), 1u);
            EXPECT_EQ(m_messages.shown[0].text, viewer::kRefusedFormatMessage);
        } else {
            EXPECT_TRUE(m_messages.shown.empty());
        }
    }
}

// Looks up codes directly, without a file for each. Zero, negative numbers, gaps such as 5 and
// 100, and codes past the table give an empty text instead of a failure.
TEST_F(Document, NamesOfCodesWithoutFiles) {
    struct Case {
        int code;
        std::string_view text;
    } cases[] = {{1, "ZSoft PCX."},
                 {2, "CompuServe GIF"},
                 {26, "Proprietary 1-bit Compression Format."},
                 {75, "Portable Network Graphics."},
                 {125, "DICOM grayscale \xE2\x80\x93 RLE compressed."}, // en dash
                 {138, "TIFF,Proprietary Compression."},
                 {222, "PostScript."},
                 {0, ""},
                 {5, ""},
                 {100, ""},
                 {-3, ""},
                 {9999, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(viewer::FormatName(c.code), c.text) << c.code;
}

TEST_F(Document, OpeningFailuresAndBadFiles) {
    // One document object serves the whole test, so each later open also shows that an earlier
    // failure does not block it.
    CVEKDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(m_dir.Path() / "missing.tif"));
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, CVEKDoc::kOpenFailureMessage);
    // A failed open must not leave the path of the missing file behind.
    EXPECT_TRUE(doc.GetPathName().empty());

    // A file that opens but is no image: the load reports the library's text.
    testsupport::WriteFile(m_dir.Path() / "text.tif", "hello");
    m_messages.shown.clear();
    ASSERT_TRUE(doc.OnOpenDocument(m_dir.Path() / "text.tif"));
    const CVEKDoc::FirstPage first = doc.LoadFirstPage();
    EXPECT_EQ(first.result, 0);
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(m_messages.shown[0].text, CVEKDoc::LoadErrorText(raster::kBadFormat));

    // A palette page whose ColorMap is shorter than its depth needs is damaged, not a black page.
    for (int entries : {16, 256}) {
        // 256 entries make the complete map and load without a message; 16 leave it short and must
        // give the damaged text.
        const auto path = m_dir.Path() / ("palette-" + std::to_string(entries) + ".tif");
        testsupport::WriteFile(path, viewertest::PaletteTiff(entries));
        m_messages.shown.clear();
        ASSERT_TRUE(doc.OnOpenDocument(path));
        const CVEKDoc::FirstPage page = doc.LoadFirstPage();
        if (entries == 256) {
            EXPECT_EQ(page.result, 1);
            EXPECT_TRUE(m_messages.shown.empty());
        } else {
            EXPECT_EQ(page.result, 0);
            ASSERT_EQ(m_messages.shown.size(), 1u);
            EXPECT_EQ(m_messages.shown[0].text, CVEKDoc::LoadErrorText(raster::kDamaged));
        }
    }
}

TEST_F(Document, PagesAndImageInformation) {
    const auto path = m_dir.Path() / "g4-3pages.tif";
    viewertest::WriteTiff(path, viewertest::kG4, 3, 100, 40);
    CVEKDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.PageCount(), 3);
    raster::Image page;
    ASSERT_EQ(doc.LoadPage(3, page), raster::kOk);
    // The expected width is that of page 3, which differs from the 100 passed to WriteTiff.
    EXPECT_EQ(page.Width(), 102);
    // Asking past the last page must leave the image alone: it is described below and still has to
    // hold page 3.
    EXPECT_EQ(doc.LoadPage(4, page), raster::kBadPage);
    raster::ViewerFileInfo info;
    ASSERT_EQ(doc.Info(3, info), raster::kOk);
    const viewer::ImageInformation shown = viewer::DescribeImage(info, page, 3, 3);
    EXPECT_EQ(shown.format, "TIFF, CCITT, group 4.");
    EXPECT_EQ(shown.compression, "CCITT Group 4");
    EXPECT_EQ(shown.width, 102);
    EXPECT_EQ(shown.height, 40);
    EXPECT_EQ(shown.uniqueColours, 2u);
    EXPECT_EQ(shown.bitsPerPixel, 1);
    // The size on disk is that of the whole file with its three pages, not the share of the page
    // shown.
    EXPECT_EQ(shown.sizeOnDisk, std::filesystem::file_size(path));
    // 102 pixels of 1 bit take 13 bytes, padded to 16 so that each row ends on a 4-byte boundary;
    // 40 rows make 640 bytes.
    EXPECT_EQ(shown.sizeInMemory, 16u * 40u);
    EXPECT_EQ(shown.xResolution, 300);
    EXPECT_EQ(shown.page, 3);
    EXPECT_EQ(shown.pageCount, 3);
}

} // namespace

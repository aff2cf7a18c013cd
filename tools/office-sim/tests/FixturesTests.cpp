/*
 * Checks that the generated PDF and TIFF fixtures give back their page counts and labels, and that
 * damaged input yields zero pages or no label instead of an error.
 */
#include "officesim/Fixtures.h"

#include <gtest/gtest.h>

using namespace officesim;

TEST(Fixtures, PdfCarriesItsLabel) {
    const std::string pdf = MakeLabelledPdf("EP1234567 (page) 3");
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
    EXPECT_EQ(CountPdfPages(pdf), 1u);
    EXPECT_EQ(ReadPdfLabel(pdf), "EP1234567 (page) 3");
    // Page indexes start at 0, so index 1 is past the end of a one-page file.
    EXPECT_FALSE(ReadPdfLabel(pdf, 1));
    EXPECT_EQ(MakeLabelledPdf("x"), MakeLabelledPdf("x")); // reproducible bytes
}

TEST(Fixtures, MultiPagePdfKeepsItsLabelsInOrder) {
    const std::string pdf = MakeLabelledPdfPages({"2000001 cover 1", "2000001 cover 2", "2000001 cover 3"});
    ASSERT_EQ(CountPdfPages(pdf), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadPdfLabel(pdf, i), "2000001 cover " + std::to_string(i + 1));
    EXPECT_EQ(MakeLabelledPdfPages({"x"}), MakeLabelledPdf("x"));
    EXPECT_TRUE(MakeLabelledPdfPages({}).empty());
}

TEST(Fixtures, G4TiffCarriesItsLabelInPixels) {
    const std::string tiff = MakeLabelledG4Tiff("US-6012345 p12", 800, 300);
    ASSERT_GE(tiff.size(), 8u);
    EXPECT_EQ(CountTiffPages(tiff), 1u);
    // The label comes back in capitals: "p12" was written and "P12" is read.
    EXPECT_EQ(ReadTiffLabel(tiff), "US-6012345 P12");
    EXPECT_FALSE(ReadTiffLabel(tiff, 1));
}

TEST(Fixtures, DamagedFilesReadAsNothing) {
    EXPECT_EQ(CountPdfPages("not a pdf"), 0u);
    EXPECT_FALSE(ReadPdfLabel("not a pdf"));
    EXPECT_EQ(CountTiffPages("II*\0garbage"), 0u);
    // The explicit length keeps the embedded zero bytes, where a plain literal would end at the
    // first one.
    EXPECT_FALSE(ReadTiffLabel(std::string("MM\0*\0\0\0\x08", 8)));
}

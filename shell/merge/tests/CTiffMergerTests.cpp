/*
 * Tests the TIFF merge mostly against the recording component, whose log gives the exact parameter
 * strings and which adds one "page" line to the output file for each successful append. Counting
 * those lines shows whether an old file was removed first and whether pages were doubled. The last
 * test runs the real component, where the build has it, and reads the result back with libtiff. A
 * merge sends one info call before its appends, so in the scripts call 1 is the info call and call
 * 2 the first page.
 */
#include "shell/CTiffMerger.h"

#include "MergeTestEnvironment.h"
#include "PdfFixtures.h"
#include "testing/TempFolder.h"

#include <tiffio.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string Contents(const std::string& file) {
    return testsupport::ReadFile(file);
}

class CTiffMergerTest : public MergeTest {
protected:
    // The expected log entry of one append, without its "=result" ending. The recorder logs the
    // dispatch id in decimal, so 0x60030000 appears as 1610809344. The space before "out=" is part
    // of the string the merger sends.
    std::string Append(const std::string& page, int count, const std::string& out) const {
        return std::to_string(0x60030000) + "(in=" + File(page) + ";pages=" + std::to_string(count) +
               "; out=" + out + ";save=1;format =tif/14;)";
    }
    // The expected entry of the info call that comes before the old output is removed.
    std::string Info(const std::string& out) const {
        return std::to_string(0x60030000) + "(in=" + out + ";out=info_p)";
    }

    CTiffMerger m_merger;
};

TEST_F(CTiffMergerTest, SendsOneAppendPerPageWithTheRangeCount) {
    Register(FAKE_RASKEL_COMPONENT);
    const std::string out = File("US1234567-CLM.tif");
    // Pages 4 to 6 give the count 6 - 4 + 1 = 3, and each of the three appends carries that same
    // count.
    ASSERT_EQ(m_merger.MergeTiff(theApp.m_imageComponent, m_folder, "US1234567", "-CLM", 4, 6), 1);
    EXPECT_EQ(m_merger.m_strMergedFile, out);
    EXPECT_EQ(Log(theApp.m_imageComponent.Object()),
              (std::vector<std::string>{Info(out) + "=0", Append("US1234567--4.tif", 3, out) + "=0",
                                        Append("US1234567--5.tif", 3, out) + "=0",
                                        Append("US1234567--6.tif", 3, out) + "=0"}));
    EXPECT_TRUE(m_messages.shown.empty());
}

// An old merged file goes before the first page is appended, whatever the component says
// about its page count (a damaged file counts no pages), so pages are never doubled.
TEST_F(CTiffMergerTest, OldOutputIsRemovedWhateverItsPageCount) {
    Register(FAKE_RASKEL_COMPONENT);
    // The scripts that name call 1 make the info call return 0 or -7; neither may change the
    // outcome.
    for (const char* script : {"", "1610809344:1:0", "1610809344:1:-7"}) {
        theApp.m_imageComponent.CreateDispatch();
        Script(theApp.m_imageComponent.Object(), script);
        std::ofstream(File("US1234567-FULL.tif")) << "old page\nold page\n";
        ASSERT_EQ(m_merger.MergeTiff(theApp.m_imageComponent, m_folder, "US1234567", "-FULL", 1, 2), 1)
            << script;
        // Exactly two lines: the old content is gone and each page was added once.
        EXPECT_EQ(Contents(File("US1234567-FULL.tif")), "page\npage\n") << script;
    }
}

TEST_F(CTiffMergerTest, OutputThatCannotBeRemovedGoesToACleanFallback) {
    Register(FAKE_RASKEL_COMPONENT);
    const std::string out = File("US1234567-FULL.tif");
    const std::string fallback = File("-FULLTemp.tif");
    // The inner folder matters: an empty folder under the output name would simply be removed, and
    // no fallback would be needed.
    fs::create_directories(out + "/held");
    std::ofstream(fallback) << "stale page\n";

    ASSERT_EQ(m_merger.MergeTiff(theApp.m_imageComponent, m_folder, "US1234567", "-FULL", 1, 2), 1);
    EXPECT_EQ(m_merger.m_strMergedFile, fallback);
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"File " + out + " may be opened. Saving as " + fallback + "."});
    EXPECT_EQ(Contents(fallback), "page\npage\n");
    // The info call still names the first choice; only the appends go to the fallback.
    EXPECT_EQ(Log(theApp.m_imageComponent.Object()),
              (std::vector<std::string>{Info(out) + "=0", Append("US1234567--1.tif", 2, fallback) + "=0",
                                        Append("US1234567--2.tif", 2, fallback) + "=0"}));
}

TEST_F(CTiffMergerTest, FailedAppendStopsAndLeavesNoOutput) {
    Register(FAKE_RASKEL_COMPONENT);
    // Call 1 is the info call and call 2 appends page 1, so call 3 is page 2. The output file
    // already exists by then and must be removed again.
    Script(theApp.m_imageComponent.Object(), "1610809344:3"); // the second page's append
    const std::string out = File("US1234567-FULL.tif");
    EXPECT_EQ(m_merger.MergeTiff(theApp.m_imageComponent, m_folder, "US1234567", "-FULL", 1, 5), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Save Error-1"});
    EXPECT_EQ(Log(theApp.m_imageComponent.Object()).size(), 3u) << "no append after the failed one";
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(m_merger.m_strMergedFile.empty());
}

TEST_F(CTiffMergerTest, RefusalsReportSaveError) {
    struct Case {
        const char* name;
        bool registered;
        std::string folder;
        int first, last;
    };
    const Case cases[] = {
        {"missing component", false, "", 1, 2},
        {"';' in the folder would split the parameter string", true, "/a;out=x", 1, 2},
        {"empty range", true, "", 3, 2},
    };
    for (const Case& c : cases) {
        // The component is released first, so the unregistered case really runs without one.
        theApp.m_imageComponent.ReleaseDispatch();
        if (c.registered)
            Register(FAKE_RASKEL_COMPONENT);
        m_messages.shown.clear();
        // A case's folder text is added to the test folder, which puts the ";" inside the path
        // handed to the merger.
        const std::string folder = c.folder.empty() ? m_folder : m_folder + c.folder;
        EXPECT_EQ(m_merger.MergeTiff(theApp.m_imageComponent, folder, "US1234567", "-FULL", c.first, c.last),
                  -1)
            << c.name;
        EXPECT_EQ(Shown(), std::vector<std::string>{"Save Error-1"}) << c.name;
        EXPECT_FALSE(fs::exists(File("US1234567-FULL.tif"))) << c.name;
        if (c.registered) {
            // The ";" and the empty range (2 - 3 + 1 = 0 pages) are refused before even the info
            // call is sent.
            EXPECT_TRUE(Log(theApp.m_imageComponent.Object()).empty()) << c.name;
        }
    }
}

// End to end through the real image conversion component: G4 page files become one
// multi-page TIFF with the pages in order.
TEST_F(CTiffMergerTest, RealComponentJoinsG4Pages) {
#ifndef RASKEL_COMPONENT
    GTEST_SKIP() << "the image conversion component is not part of this build";
#else
    Register(RASKEL_COMPONENT);
    Register(PDF_COMPONENT); // keeps the PDF driver valid; not used here
    ASSERT_TRUE(theApp.m_imageComponent.IsCreated());
    std::vector<pdf::fixtures::Bitmap> pages;
    for (int n = 1; n <= 3; ++n) {
        // Each page gets its own width, 208, 216 and 224, by which it is recognised in the merged
        // file.
        pages.push_back(pdf::fixtures::MakeBitmap(200 + 8 * n, 150, n));
        pdf::fixtures::WriteBilevelTiff(File("US1234567--" + std::to_string(n) + ".tif"), {pages.back()},
                                        pdf::fixtures::TiffLayout{});
    }
    // This content is not a TIFF, so the merge must replace it and not append to it.
    std::ofstream(File("US1234567-FULL.tif")) << "damaged earlier output";
    ASSERT_EQ(m_merger.MergeTiff(theApp.m_imageComponent, m_folder, "US1234567", "-FULL", 1, 3), 1);

    TIFF* tiff = TIFFOpen(File("US1234567-FULL.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    int n = 0;
    // TIFFOpen has already read the first directory, so the page is checked before
    // TIFFReadDirectory moves on; that call returns 0 after the last page.
    do {
        std::uint32_t width = 0;
        TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
        // Stops before pages[n] would be read past its end if the file held more than three pages.
        ASSERT_LT(n, 3);
        EXPECT_EQ(width, pages[n].width) << "page " << n + 1;
        ++n;
    } while (TIFFReadDirectory(tiff));
    TIFFClose(tiff);
    EXPECT_EQ(n, 3);
#endif
}

} // namespace

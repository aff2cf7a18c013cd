/*
 * Tests the PDF merge in two ways. With the real component, labelled one-page PDFs are merged and
 * the labels are read back from the output, which proves both page order and page count. With the
 * recording component, the log of calls is compared and scripted failures are injected at chosen
 * steps. The merges go through the component held in theApp, so a test registers the component it
 * needs before merging, and the messages meant for the user are collected in m_messages for
 * checking.
 */
#include "shell/CPdfMerger.h"

#include "MergeTestEnvironment.h"
#include "PdfFixtures.h"

#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;
using pdf::fixtures::ReadPageLabels;
using pdf::fixtures::WriteLabelledPdf;

namespace {

// Only the opening words, enough to tell this message from the others; Error6MessageIsTheFullText
// compares the whole text.
const std::string kError6Start = "Some of the image files that are downloaded are not valid";

// Each test gets a new fixture object and so a merger with an empty m_strMergedFile.
class CPdfMergerTest : public MergeTest {
protected:
    // Writes one PDF per number, named the way the merger looks for it and labelled with its own
    // number, so a swapped, lost or doubled page shows up in the labels.
    void Pages(int first, int last) {
        for (int n = first; n <= last; ++n)
            WriteLabelledPdf(File("US1234567--" + std::to_string(n) + ".pdf"), "Page " + std::to_string(n));
    }
    // The labels expected from a merge of first..last: 4 and 6 give "Page 4", "Page 5", "Page 6".
    static std::vector<std::string> Labels(int first, int last) {
        std::vector<std::string> labels;
        for (int n = first; n <= last; ++n)
            labels.push_back("Page " + std::to_string(n));
        return labels;
    }

    CPdfMerger m_merger;
};

TEST_F(CPdfMergerTest, JoinsThePagesInOrder) {
    Register(PDF_COMPONENT);
    // Twelve pages reach two-digit numbers, where ordering by file name would put page 10 before
    // page 2.
    Pages(1, 12);
    ASSERT_EQ(m_merger.MergePdf(theApp.m_pdfComponent, m_folder, "US1234567", "-FULL", 1, 12), 1);
    EXPECT_EQ(m_merger.m_strMergedFile, File("US1234567-FULL.pdf"));
    EXPECT_EQ(ReadPageLabels(File("US1234567-FULL.pdf")), Labels(1, 12));
    EXPECT_TRUE(m_messages.shown.empty());

    // A section: pages 4..6 under its own suffix.
    ASSERT_EQ(m_merger.MergePdf(theApp.m_pdfComponent, m_folder, "US1234567", "-CLM", 4, 6), 1);
    EXPECT_EQ(ReadPageLabels(File("US1234567-CLM.pdf")), Labels(4, 6));
}

TEST_F(CPdfMergerTest, FirstEqualsLastSavesTheOnePage) {
    Register(PDF_COMPONENT);
    // Only page 3 exists, so the merge would fail if it touched a page outside the range.
    Pages(3, 3);
    ASSERT_EQ(m_merger.MergePdf(theApp.m_pdfComponent, m_folder, "US1234567", "-DRW", 3, 3), 1);
    EXPECT_EQ(ReadPageLabels(File("US1234567-DRW.pdf")), Labels(3, 3));
}

// A page that is missing or is not a PDF (an office's HTML error page saved as the page)
// stops the merge: the user is told, the engine sees -1 and no merged file appears.
TEST_F(CPdfMergerTest, BadPageStopsTheMergeWithoutOutput) {
    struct Case {
        const char* name;
        int badPage;
        bool html; // else missing
        // Null stands for the Error-6 text, which is checked by its beginning only.
        const char* message;
    };
    const Case cases[] = {
        {"missing page 3 of 5", 3, false, nullptr},
        {"HTML as page 2", 2, true, nullptr},
        {"missing first page", 1, false, "Cannot open the PDF File - 1!!!"},
        {"HTML as first page", 1, true, "Cannot open the PDF File - 1!!!"},
    };
    Register(PDF_COMPONENT);
    for (const Case& c : cases) {
        // The folder is emptied for each case, so an output or a bad page from the case before
        // cannot affect this one.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_messages.shown.clear();
        Pages(1, 5);
        const std::string bad = File("US1234567--" + std::to_string(c.badPage) + ".pdf");
        // The good page goes in both kinds of case; the HTML cases then write a new file under the
        // same name.
        fs::remove(bad);
        if (c.html)
            std::ofstream(bad) << "<html><body><h1>Service unavailable</h1></body></html>\n";

        EXPECT_EQ(m_merger.MergePdf(theApp.m_pdfComponent, m_folder, "US1234567", "-FULL", 1, 5), -1)
            << c.name;
        // Exactly one message means that the merge stopped at the bad page and never reached the
        // save, which could have added the fallback notice.
        ASSERT_EQ(m_messages.shown.size(), 1u) << c.name;
        if (c.message)
            EXPECT_EQ(m_messages.shown[0].text, c.message) << c.name;
        else
            EXPECT_TRUE(m_messages.shown[0].text.starts_with(kError6Start)) << c.name;
        EXPECT_FALSE(fs::exists(File("US1234567-FULL.pdf"))) << c.name;
        EXPECT_FALSE(fs::exists(File("Temp-FULL.pdf"))) << c.name;
        EXPECT_TRUE(m_merger.m_strMergedFile.empty()) << c.name;
    }
}

TEST_F(CPdfMergerTest, Error6MessageIsTheFullText) {
    Register(PDF_COMPONENT);
    // Page 1 must exist and page 2 be missing: a missing first page gives the shorter "Cannot
    // open" message instead.
    Pages(1, 1);
    ASSERT_EQ(m_merger.MergePdf(theApp.m_pdfComponent, m_folder, "US1234567", "-FULL", 1, 2), -1);
    ASSERT_EQ(m_messages.shown.size(), 1u);
    EXPECT_EQ(
        m_messages.shown[0].text,
        "Some of the image files that are downloaded are not valid because Document or database might be "
        "inaccessible.\nMerging of image files cannot continue. \nYou can however view the valid individial "
        "image files in the Patent Directory. \nPlease visit the Website to confirm if it is the "
        "case..!!!.\nHINT:If you are at  ESP@CENET Tab of Brevant,  Try downloading the Patent using the "
        "Download Option, which is from a different database.\nPlease Check the FAQ's for explaination. "
        "Error-6");
}

TEST_F(CPdfMergerTest, UnwritableNameFallsBackToTempAndReportsIt) {
    Register(PDF_COMPONENT);
    Pages(1, 3);
    // A folder under the merged name cannot be replaced by the file.
    fs::create_directories(File("US1234567-FULL.pdf") + "/held");
    // An old fallback from an earlier download is replaced, not added to.
    WriteLabelledPdf(File("Temp-FULL.pdf"), "Old");

    ASSERT_EQ(m_merger.MergePdf(theApp.m_pdfComponent, m_folder, "US1234567", "-FULL", 1, 3), 1);
    // The caller learns the real output name from here, since the return value is 1 for the merged
    // name and for the fallback alike.
    EXPECT_EQ(m_merger.m_strMergedFile, File("Temp-FULL.pdf"));
    EXPECT_EQ(Shown(), std::vector<std::string>{"File " + File("US1234567-FULL.pdf") +
                                                " may be opened. Saving as " + File("Temp-FULL.pdf") + "."});
    EXPECT_EQ(ReadPageLabels(File("Temp-FULL.pdf")), Labels(1, 3));
}

TEST_F(CPdfMergerTest, FallbackThatCannotBeWrittenFails) {
    Register(PDF_COMPONENT);
    Pages(1, 2);
    // Both output names are taken by folders that are not empty, so the first save and the
    // fallback save fail in turn.
    fs::create_directories(File("US1234567-FULL.pdf") + "/held");
    fs::create_directories(File("Temp-FULL.pdf") + "/held");
    EXPECT_EQ(m_merger.MergePdf(theApp.m_pdfComponent, m_folder, "US1234567", "-FULL", 1, 2), -10);
    // The first message announces the fallback; the second reports that it failed too.
    ASSERT_EQ(m_messages.shown.size(), 2u);
    EXPECT_EQ(m_messages.shown[1].text, "PDF Post Processing Error - 13!!!");
    EXPECT_TRUE(m_merger.m_strMergedFile.empty());
}

TEST_F(CPdfMergerTest, MissingComponentFailsAtTheFirstPage) {
    Pages(1, 2); // nothing registered: the driver stays empty
    theApp.m_pdfComponent.CreateDispatch();
    ASSERT_FALSE(theApp.m_pdfComponent.IsCreated());
    EXPECT_EQ(m_merger.MergePdf(theApp.m_pdfComponent, m_folder, "US1234567", "-FULL", 1, 2), -1);
    // A component that was not created does not answer the first load with 1, so the merge ends
    // there and no processing error number appears.
    EXPECT_EQ(Shown(), std::vector<std::string>{"Cannot open the PDF File - 1!!!"});
    EXPECT_FALSE(fs::exists(File("US1234567-FULL.pdf")));
}

TEST_F(CPdfMergerTest, PartsMergeTheCountHandedIn) {
    Register(PDF_COMPONENT);
    Pages(1, 3);
    // The count 3 becomes the range 1..3; the count 0 below becomes 1..0, which leaves just the
    // first file.
    ASSERT_EQ(m_merger.MergePdfParts(theApp.m_pdfComponent, m_folder, "US1234567", "-FULL", 3), 1);
    EXPECT_EQ(ReadPageLabels(File("US1234567-FULL.pdf")), Labels(1, 3));
    // Part 1 is still taken.
    ASSERT_EQ(m_merger.MergePdfParts(theApp.m_pdfComponent, m_folder, "US1234567", "-ABS", 0), 1);
    EXPECT_EQ(ReadPageLabels(File("US1234567-ABS.pdf")), Labels(1, 1));
}

// The exact calls the component receives, and what each component failure gives.
TEST_F(CPdfMergerTest, CallsTheComponentInOrder) {
    Register(FAKE_PDF_COMPONENT);
    // No page files are written, because the recorder answers a load without opening the file.
    ASSERT_EQ(m_merger.MergePdf(theApp.m_pdfComponent, m_folder, "P", "-FULL", 1, 3), 1);
    const std::string f = m_folder + "/";
    // Ids as the merger uses them: 206 load, 305 after-load, 203 document id, 204 select, 1502
    // append, 207 save, 212 close. Document 1 is selected before each append, and the save comes
    // after the last one.
    EXPECT_EQ(Log(theApp.m_pdfComponent.Object()),
              (std::vector<std::string>{"206(" + f + "P--1.pdf)=1", "305()=1", "203()=1",
                                        "206(" + f + "P--2.pdf)=1", "305()=1", "203()=2", "204(1)=1",
                                        "1502(2)=1", "206(" + f + "P--3.pdf)=1", "305()=1", "203()=3",
                                        "204(1)=1", "1502(3)=1", "207(" + f + "P-FULL.pdf)=1", "212(1)=1"}));

    theApp.m_pdfComponent.CreateDispatch(); // a fresh recorder
    // The parts merge must give the same sequence without the 305 calls.
    ASSERT_EQ(m_merger.MergePdfParts(theApp.m_pdfComponent, m_folder, "P", "-FULL", 2), 1);
    EXPECT_EQ(Log(theApp.m_pdfComponent.Object()),
              (std::vector<std::string>{"206(" + f + "P--1.pdf)=1", "203()=1", "206(" + f + "P--2.pdf)=1",
                                        "203()=2", "204(1)=1", "1502(2)=1", "207(" + f + "P-FULL.pdf)=1",
                                        "212(1)=1"}));
}

// Each case fails one call of a three-page merge. The occurrence picks the page: "203:2" is the id
// of page 2, "204:1" the switch back before page 2 is appended, and "1502:2" the append of page 3.
TEST_F(CPdfMergerTest, ComponentFailuresGiveTheirNumbers) {
    struct Case {
        const char* script; // "dispid:occurrence[:result]"
        int result;
        const char* message;
    };
    const Case cases[] = {
        {"203:1", -10, "PDF Post Processing Error - 2!!!"},
        {"203:2", -10, "PDF Post Processing Error - 7!!!"},
        {"204:1", -10, "PDF Post Processing Error - 11!!!"},
        {"1502:2", -10, "PDF Post Processing Error - 12!!!"},
        {"212:1", -10, "PDF Post Processing Error - 14!!!"},
        {"305:1:0", 1, nullptr}, // the after-load result is not looked at
    };
    Register(FAKE_PDF_COMPONENT);
    for (const Case& c : cases) {
        // A new recorder starts its call counts and document ids again, which the occurrence
        // numbers in the scripts depend on.
        theApp.m_pdfComponent.CreateDispatch();
        Script(theApp.m_pdfComponent.Object(), c.script);
        m_messages.shown.clear();
        EXPECT_EQ(m_merger.MergePdf(theApp.m_pdfComponent, m_folder, "P", "-FULL", 1, 3), c.result)
            << c.script;
        if (c.message) {
            EXPECT_EQ(Shown(), std::vector<std::string>{c.message}) << c.script;
            const auto log = Log(theApp.m_pdfComponent.Object());
            // After the first document exists, a failure closes it so nothing stays loaded.
            if (std::string(c.script) != "203:1") {
                EXPECT_TRUE(log.back().starts_with("212(1)")) << c.script;
            }
            // A page document loaded but not appended is closed too: page 2 when the first
            // switch back fails, page 3 when the second append fails.
            const std::string script = c.script;
            // The recorder numbers documents from 1 in load order, so here the id equals the page
            // number.
            const std::string pageClose = script == "204:1" ? "212(2)" : script == "1502:2" ? "212(3)" : "";
            if (!pageClose.empty()) {
                // The whole log is searched because the close of document 1 comes after this one.
                EXPECT_NE(std::find_if(log.begin(), log.end(),
                                       [&](const std::string& call) { return call.starts_with(pageClose); }),
                          log.end())
                    << c.script;
            }
        } else {
            EXPECT_TRUE(m_messages.shown.empty()) << c.script;
        }
    }
}

} // namespace

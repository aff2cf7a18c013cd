/*
 * Runs whole downloads through the CIPO engine against the simulated office and checks what each
 * row leaves behind: files, trash, status boxes, row text, messages and the requests made. A test
 * prepares the document and the preferences first, then calls Download. Host and engine live on
 * through all downloads of one test, so trashed files, opened files and messages add up from row
 * to row. Tests with several downloads therefore clear a list, count with the sum in mind, or find
 * their row through host.firstQueueRow.
 */
#include "CipoEngineFixture.h"

#include "cipo/CipoIds.h"

#include "offices/EngineFailure.h"
#include "officesim/Fixtures.h"

#include <fstream>
#include <new>
#include <sstream>

namespace {

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so a test that compares two reads must first make sure that there was content.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The labels of every page of a PDF file, in order.
std::vector<std::string> Labels(const std::filesystem::path& file) {
    const std::string bytes = ReadFile(file);
    std::vector<std::string> labels;
    // A page whose label cannot be read is kept as "?", so it shows up in a comparison instead of
    // shortening the list.
    for (int i = 0; i < static_cast<int>(officesim::CountPdfPages(bytes)); ++i)
        labels.push_back(officesim::ReadPdfLabel(bytes, i).value_or("?"));
    return labels;
}

// Lists the labels in section order, for example "2000001 claims 1" to "2000001 claims 3" for
// three pages of claims. A section with 0 pages adds nothing, and the tests use that to describe a
// merge without an absent or failed section.
std::vector<std::string> Expected(const std::string& number, const officesim::CipoDocument& doc) {
    std::vector<std::string> labels;
    for (size_t s = 0; s < 6; ++s) {
        for (int p = 1; p <= doc.pages[s]; ++p)
            labels.push_back(number + " " + officesim::kCipoSectionWords[s] + " " + std::to_string(p));
    }
    return labels;
}

} // namespace

using CipoDownload = CipoEngineFixture;

TEST_F(CipoDownload, FullGivesOneMergedPdfInSectionOrderAndTrashesExactlyTheParts) {
    // With V_C alone the sections test below opens just the PDF files; with H_C set too, the two
    // HTML pages are expected after the merged PDF.
    host.preferences["V_C"] = "1";
    host.preferences["H_C"] = "1";
    Download("2000001");
    const auto folder = PatentFolder("2000001");
    const auto merged = folder / "2000001-FULL.pdf";
    EXPECT_EQ(Labels(merged), Expected("2000001", {}));
    EXPECT_EQ(host.GetLastFile(offices::LastFile::Document), merged);
    EXPECT_EQ(Row(0), "Download Complete");
    EXPECT_EQ(Box(cipo::IDC_HTML_STATUS), "Complete");
    EXPECT_EQ(Box(cipo::IDC_IMAGES_STATUS), "Complete");
    std::vector<std::filesystem::path> parts;
    for (int k = 1; k <= 6; ++k)
        parts.push_back(folder / ("2000001--" + std::to_string(k) + ".pdf"));
    // The lists are compared whole, so an extra trashed file, a missing part or another order
    // fails the test. The parts may go only because their pages are in the merged file, which was
    // checked above.
    EXPECT_EQ(host.trashed, parts);
    for (const auto& part : parts)
        EXPECT_FALSE(std::filesystem::exists(part)) << part;
    // The row's texts, in order, from contacting to complete.
    for (const char* text : {"Contacting CIPO Database....", "Downloading Images...", "Locating Cover Image",
                             "Locating Rep Image", "Cleaning Up....", "Download Complete"})
        EXPECT_TRUE(HistoryHas(text)) << text;
    EXPECT_EQ(host.OpenedFiles(), (std::vector<std::filesystem::path>{merged, folder / "2000001-abstract.htm",
                                                                      folder / "2000001-claims.htm"}));
    // Both HTML pages are saved cleaned: links made absolute, the head and viewer furniture cut.
    const std::string base = "http://" + engine.m_strHost + "/";
    for (const char* name : {"2000001-abstract.htm", "2000001-claims.htm"}) {
        const std::string html = ReadFile(folder / name);
        EXPECT_NE(html.find("img src=\"" + base + "img/flag.gif\""), std::string::npos) << name;
        EXPECT_EQ(html.find("SITE-BANNER"), std::string::npos) << name;
        EXPECT_EQ(html.find("IMAGE-VIEWER-FURNITURE"), std::string::npos) << name;
    }
    // The cleaning is also held to what it must keep: the text of the abstract and of the claims.
    EXPECT_NE(ReadFile(folder / "2000001-abstract.htm").find("ABSTRACT-CONTENT 2000001"), std::string::npos);
    EXPECT_NE(ReadFile(folder / "2000001-claims.htm").find("CLAIMS-CONTENT 2000001"), std::string::npos);
}

TEST_F(CipoDownload, AbsentSectionsLeaveNoGapInThePartNumbers) {
    officesim::CipoDocument doc;
    doc.pages[0] = 0; // no cover
    doc.pages[4] = 0; // no drawings
    SetDocument("2000002", doc);
    Download("2000002");
    const auto folder = PatentFolder("2000002");
    EXPECT_EQ(Labels(folder / "2000002-FULL.pdf"), Expected("2000002", doc));
    // Two of the six sections are absent, so four parts remain, numbered 1 to 4 without regard to
    // the section index.
    EXPECT_EQ(host.trashed,
              (std::vector<std::filesystem::path>{folder / "2000002--1.pdf", folder / "2000002--2.pdf",
                                                  folder / "2000002--3.pdf", folder / "2000002--4.pdf"}));
    // An absent section is marked N/A and does not count as a failure, so the row still ends as
    // complete.
    EXPECT_EQ(SectionBox(0), "N/A");
    EXPECT_EQ(SectionBox(4), "N/A");
    EXPECT_EQ(Row(0), "Download Complete");
    // The abstract is part 1 now.
    EXPECT_EQ(Requests("/opic-cipo/cpd/eng/patent/2000002/image/cover").size(), 0u);
}

TEST_F(CipoDownload, SectionsGiveOneFilePerTickedSectionAndOpenLastSectionFirst) {
    host.ChooseSections({false, false, true, false, true, false}); // claims, drawings
    host.preferences["V_C"] = "1";
    Download("2000003");
    const auto folder = PatentFolder("2000003");
    EXPECT_EQ(Labels(folder / "2000003-claims.pdf"),
              (std::vector<std::string>{"2000003 claims 1", "2000003 claims 2", "2000003 claims 3"}));
    EXPECT_EQ(Labels(folder / "2000003-drawing.pdf"),
              (std::vector<std::string>{"2000003 drawings 1", "2000003 drawings 2"}));
    EXPECT_FALSE(std::filesystem::exists(folder / "2000003-FULL.pdf"));
    EXPECT_FALSE(std::filesystem::exists(folder / "2000003-cover.pdf"));
    // In this scope the section files are the result itself, so nothing may go to the trash.
    EXPECT_TRUE(host.trashed.empty());
    // Drawings, section 4, come before claims, section 2: files are opened from the last section
    // back to the first.
    EXPECT_EQ(host.OpenedFiles(), (std::vector<std::filesystem::path>{folder / "2000003-drawing.pdf",
                                                                      folder / "2000003-claims.pdf"}));
    EXPECT_EQ(Row(0), "Download Complete");
    // The box of a section that was saved ends as a single space, in contrast to "Failed",
    // "Aborted" or "N/A".
    EXPECT_EQ(SectionBox(2), " ");
}

TEST_F(CipoDownload, PatentNotFoundGivesNoMatchingPatent) {
    officesim::CipoDocument doc;
    doc.found = false;
    SetDocument("2999999", doc);
    Download("2999999");
    EXPECT_EQ(Row(0), "No Matching Patent!!!");
    EXPECT_EQ(engine.m_nErrorCode, 809);
    EXPECT_EQ(Pane(), "The Patent Number Requested is Not Found in the Database : 809 ");
    // "Failed" first, then emptied with every box as the row ends.
    EXPECT_TRUE(Box(cipo::IDC_HTML_STATUS).empty());
    // Once the summary page says the patent is missing, no section may be asked for.
    EXPECT_TRUE(Requests("/opic-cipo/cpd/eng/patent/2999999/image").empty());
}

// The parser's own codes 810 to 812 do not reach the user: each case ends as 809. What differs is
// the wording, which tells a missing patent from an internal error and from a server error.
TEST_F(CipoDownload, SummaryPageFailuresEndTheRowWith809) {
    const std::string notFound = "The Patent Number Requested is Not Found in the Database : 809 ";
    struct Case {
        const char* name;
        int marker;
        int summaryStatus;
        const char* row;
        std::string pane;
    } cases[] = {
        {"no document block", 810, 200, "No Matching Patent!!!", notFound},
        {"no table end", 811, 200, "Download error!!!",
         "Error==>Contact Technical Support With this Error Number : 809"},
        {"row without name", 812, 200, "No Matching Patent!!!", notFound},
        {"summary page fails", 0, 503, "Download Failed!!!", "Server Error : 809"},
    };
    int n = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        officesim::CipoDocument doc;
        doc.missingMarker = c.marker;
        doc.summaryStatus = c.summaryStatus;
        // Each case gets its own number, starting with 2000011, so that the requests of one case
        // are not mistaken for those of another.
        const std::string number = std::to_string(2000000 + ++n);
        SetDocument(number, doc);
        Download(number);
        EXPECT_EQ(Row(host.firstQueueRow), c.row);
        EXPECT_EQ(Pane(), c.pane);
        EXPECT_TRUE(Requests("/opic-cipo/cpd/eng/patent/" + number + "/image").empty());
    }
}

// A refused request, an HTML body and a broken PDF are all one kind of failure to the row: code
// 814 and a partial result.
TEST_F(CipoDownload, FailedSectionsGivePartialWhileTheOthersMerge) {
    struct Case {
        const char* name;
        const char* fault;
        const char* box;
        std::string pane;
    } cases[] = {
        {"404", "404", "Failed", "Server Error : 814"},
        {"HTML body", "html", "Failed", "Server Error : 814"},
        {"broken PDF", "broken", "Failed", "Server Error : 814"},
    };
    int n = 20;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        officesim::CipoDocument doc;
        doc.sectionFaults = {{3, c.fault}}; // description
        const std::string number = std::to_string(2000000 + ++n);
        SetDocument(number, doc);
        // Cleared so that a message from the case before cannot satisfy the check on the pane.
        host.statusMessages.clear();
        Download(number);
        EXPECT_EQ(SectionBox(3), c.box);
        EXPECT_EQ(Box(cipo::IDC_IMAGES_STATUS), "Partial");
        EXPECT_EQ(Row(host.firstQueueRow), "Some Section(s) Failed");
        EXPECT_TRUE(PaneHas(c.pane)) << c.pane;
        // The other sections are merged, in order, without the failed one.
        officesim::CipoDocument merged = doc;
        // The failed section is given 0 pages, which makes Expected describe the merge without it.
        merged.pages[3] = 0;
        EXPECT_EQ(Labels(PatentFolder(number) / (number + "-FULL.pdf")), Expected(number, merged));
        // The trash adds up over the cases, five parts each. As n is 21 in the first case, the
        // expected sizes are 5, 10 and 15.
        EXPECT_EQ(host.trashed.size(), 5u * static_cast<size_t>(n - 20));
    }
}

TEST_F(CipoDownload, NonPdfBodyNeverReplacesAGoodSectionFile) {
    host.ChooseSections({false, false, true, false, false, false});
    Download("2000031");
    const auto file = PatentFolder("2000031") / "2000031-claims.pdf";
    const std::string good = ReadFile(file);
    // Makes sure that the first download left a real file with three pages; otherwise the
    // comparison below could match two empty reads.
    ASSERT_EQ(officesim::CountPdfPages(good), 3u);
    officesim::CipoDocument doc;
    doc.sectionFaults = {{2, "html"}};
    SetDocument("2000031", doc);
    Download("2000031");
    EXPECT_EQ(SectionBox(2), "Failed");
    EXPECT_EQ(ReadFile(file), good);
    // The failed fetch must not leave a working file behind either.
    for (const auto& entry : std::filesystem::directory_iterator(PatentFolder("2000031")))
        EXPECT_EQ(entry.path().filename().string().find(".fetch"), std::string::npos) << entry.path();
}

TEST_F(CipoDownload, StopDuringASectionAbortsItAndSkipsTheRest) {
    officesim::CipoDocument doc;
    doc.sectionFaults = {{2, "stall"}};
    SetDocument("2000041", doc);
    host.onPump = [this] {
        // Waits until the claims have been asked for, so the stop falls into that section and not
        // before it. The test on m_bAborted makes the stop happen only once, however often the
        // callback runs.
        if (!Requests("/opic-cipo/cpd/eng/patent/2000041/image/claims").empty() && !engine.m_bAborted) {
            // What the page's Stop does.
            host.downloader.Abort();
            engine.m_bAborted = 1;
            engine.m_bError = 1;
        }
    };
    Download("2000041");
    // The callback is taken away as soon as the download has returned, so that nothing later can
    // set the abort flags again.
    host.onPump = nullptr;
    EXPECT_EQ(SectionBox(2), "Aborted");
    EXPECT_EQ(Box(cipo::IDC_IMAGES_STATUS), "Partial");
    EXPECT_EQ(Row(0), "Some Section(s) Failed");
    EXPECT_TRUE(HistoryHas("Download Aborted"));
    EXPECT_TRUE(PaneHas("Download Aborted by User :  814"));
    // Description comes after claims, so the lack of a request for it shows that the remaining
    // sections were skipped.
    EXPECT_TRUE(Requests("/opic-cipo/cpd/eng/patent/2000041/image/description").empty());
}

TEST_F(CipoDownload, HostileNumbersAndLinksFailWithoutLeavingTheFolder) {
    for (const char* number : {"../2000001", "2000001/../../x", "20000a1", ""}) {
        SCOPED_TRACE(number);
        // The count of all requests is taken before the download and must be the same afterwards:
        // a number that is not all digits ends the row before anything is sent.
        const auto before = Requests("/").size();
        Download(number);
        EXPECT_EQ(Row(host.firstQueueRow), "No Matching Patent!!!");
        EXPECT_EQ(Requests("/").size(), before);
    }
    // Has to stand before the second half of the test, whose download creates this folder.
    EXPECT_FALSE(std::filesystem::exists(host.saveDir / "CIPO"));

    officesim::CipoDocument doc;
    doc.links = {{0, "../../2000002/image/cover"},
                 {1, "/opic-cipo/cpd/eng/patent/2000002/image/abstract"},
                 {2, "http://evil.example/x"}};
    doc.rowsWithoutLink = {3};
    SetDocument("2000051", doc);
    Download("2000051");
    // Sections 0 to 2 have links that are refused and section 3 has none; all four fail on their
    // own while the others are still fetched.
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(SectionBox(s), "Failed") << s;
    EXPECT_EQ(Row(host.firstQueueRow), "Some Section(s) Failed");
    // Searching backwards from position 0 tests whether the path starts with the patent's own
    // folder.
    for (const auto& r : Requests("/opic-cipo/cpd/eng/patent/"))
        EXPECT_EQ(r.path.rfind("/opic-cipo/cpd/eng/patent/2000051/", 0), 0u) << r.path;
    officesim::CipoDocument merged;
    // Only the drawings, with two pages, and the last section, with one, are left to merge.
    merged.pages = {0, 0, 0, 0, 2, 1};
    EXPECT_EQ(Labels(PatentFolder("2000051") / "2000051-FULL.pdf"), Expected("2000051", merged));
}

TEST_F(CipoDownload, FullWithNoPartSavedDoesNotMergeAnOlderPart) {
    // An older part file lies in the folder.
    std::filesystem::create_directories(PatentFolder("2000061"));
    {
        // The stream is a temporary that closes at the end of the statement, so the old part is
        // completely on disk before the download starts.
        std::ofstream(PatentFolder("2000061") / "2000061--1.pdf", std::ios::binary)
            << officesim::MakeLabelledPdf("stale part");
    }
    officesim::CipoDocument doc;
    // All six sections fail, so this row saves no part and the old file is the only one that a
    // merge could pick up.
    for (int s = 0; s < 6; ++s)
        doc.sectionFaults[s] = "404";
    SetDocument("2000061", doc);
    Download("2000061");
    EXPECT_FALSE(std::filesystem::exists(PatentFolder("2000061") / "2000061-FULL.pdf"));
    EXPECT_EQ(Box(cipo::IDC_IMAGES_STATUS), "Partial");
    EXPECT_EQ(Row(0), "Some Section(s) Failed");
    // No document is recorded and nothing is trashed, so the older part is left where it was.
    EXPECT_TRUE(host.GetLastFile(offices::LastFile::Document).empty());
    EXPECT_TRUE(host.trashed.empty());
}

TEST_F(CipoDownload, EveryFlagIsClearedForTheNextRow) {
    officesim::CipoDocument doc;
    // The first row ends in an internal error. The same engine then runs the second row, which has
    // to finish normally with "Idle" in the pane and its file opened; a flag left over from the
    // first row would spoil one of these.
    doc.missingMarker = 811; // an internal error on the first row
    SetDocument("2000071", doc);
    host.preferences["V_C"] = "1";
    Download("2000071");
    EXPECT_EQ(Row(0), "Download error!!!");
    Download("2000072");
    EXPECT_EQ(Row(1), "Download Complete");
    EXPECT_EQ(Pane(), "Idle");
    EXPECT_EQ(host.OpenedFiles().back(), PatentFolder("2000072") / "2000072-FULL.pdf");
}

TEST_F(CipoDownload, OpeningTakesOnlyTheFilesOfThisRow) {
    host.ChooseSections({false, false, true, false, true, false});
    host.preferences["V_C"] = "1";
    Download("2000081");
    // Confirms that the first row did open two files, so the check after the second row is not
    // passed just because opening is switched off.
    ASSERT_EQ(host.opened.size(), 2u);
    // The next patent's drawings fail: the first patent's drawings file must not open in its place.
    officesim::CipoDocument doc;
    doc.sectionFaults = {{4, "404"}};
    SetDocument("2000082", doc);
    host.ChooseSections({false, false, true, false, true, true});
    // Emptied so that the list compared below holds the second row's files only.
    host.opened.clear();
    Download("2000082");
    const auto folder = PatentFolder("2000082");
    // Drawings are ticked but failed, so they are left out, and the other two still open from the
    // last section to the first.
    EXPECT_EQ(host.OpenedFiles(), (std::vector<std::filesystem::path>{folder / "2000082-repdraw.pdf",
                                                                      folder / "2000082-claims.pdf"}));
}

// An allocation failure while an answer is taken in (here a fetch that cannot get its memory)
// ends only that search or that row, with the office's number and a message; the files saved
// before and the next row are as they would be.
TEST_F(CipoDownload, AnAllocationFailureEndsOnlyItsSearchOrRow) {
    host.SetTerms({.anyText = "memory"});
    host.failAllocationOn = "/search/results.html";
    // The search is called directly on the engine, so the test sets the page number itself.
    engine.m_nCurrentPage = 1;
    EXPECT_FALSE(engine.Search(host));
    EXPECT_EQ(engine.m_nErrorCode, CEngine_CIPO::kUnreadableAnswerError);
    EXPECT_TRUE(engine.m_bInternalError);
    // No hits may remain from a search whose answer could not be taken in.
    EXPECT_TRUE(engine.m_vecHits.empty());
    EXPECT_EQ(host.messages, std::vector<std::string>{offices::kUnreadableAnswerText});

    // The first section file fails after both text pages were saved.
    host.failAllocationOn = ".pdf";
    Download("2000001");
    EXPECT_EQ(Row(0), "Download error!!!");
    EXPECT_EQ(engine.m_nErrorCode, CEngine_CIPO::kUnreadableAnswerError);
    // One message came from the search and one from this row.
    EXPECT_EQ(host.messages.size(), 2u);
    for (const char* kept : {"2000001-abstract.htm", "2000001-claims.htm"})
        EXPECT_TRUE(std::filesystem::exists(PatentFolder("2000001") / kept)) << kept;
    EXPECT_FALSE(std::filesystem::exists(PatentFolder("2000001") / "2000001-FULL.pdf"));

    // The next row must complete and add no third message.
    Download("2000002");
    EXPECT_EQ(Row(1), "Download Complete");
    EXPECT_TRUE(std::filesystem::exists(PatentFolder("2000002") / "2000002-FULL.pdf"));
    EXPECT_EQ(host.messages.size(), 2u);
}

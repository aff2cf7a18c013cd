/*
 * Follows downloads from the queued row to the files on disk: the text page is saved first, then
 * the image index is read and the page images are fetched and joined, into one TIFF for the
 * document or one for each wanted section. The tests shape the simulator's documents, run
 * Download, and compare the row text, the recorded status codes, the requests and the folder's
 * files. Host, engine and queue live for the whole test, so a loop gives each case its own number
 * and reads the last row of the queue.
 */
#include "EngineFixture.h"

#include "offices/EngineFailure.h"
#include "testing/TempFolder.h"
#include "uspto/UsptoIds.h"

#include <algorithm>
#include <new>
#include <set>

using namespace uspto;
using officesim::UsptoConfig;
using officesim::UsptoDocument;
namespace fs = std::filesystem;

namespace {

// Both ends are included: pages 8 to 9 of 7000000 give "US7000000 P8" and "US7000000 P9".
std::vector<std::string> PageLabels(const std::string& number, int first, int last) {
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n)
        out.push_back("US" + number + " P" + std::to_string(n));
    return out;
}

// The names are sorted as text, not by page number: page 10 would come before page 2.
std::vector<std::string> PageFiles(const std::string& number, std::vector<int> pages) {
    std::vector<std::string> out;
    for (int n : pages)
        out.push_back(number + "--" + std::to_string(n) + ".tif");
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

TEST_F(UsptoEngineTest, WholeDocumentIsJoinedAndItsPagesTrashed) {
    Download({"5146634"}, true);
    EXPECT_EQ(LastRow(), "Download Complete");
    EXPECT_EQ(Files("5146634"), (std::vector<std::string>{"5146634-FULL.tif", "5146634.htm"}));
    EXPECT_EQ(Labels(PatentFolder("5146634") / "5146634-FULL.tif"), PageLabels("5146634", 1, 9));
    // The nine page files go to the trash after the join. The joined file and the text page do
    // not, which the prefix check below confirms.
    ASSERT_EQ(host.trashed.size(), 9u);
    // rfind with position 0 can match at the start alone, so this tests that the name begins with
    // the number and the two dashes.
    for (const auto& file : host.trashed)
        EXPECT_EQ(file.filename().string().rfind("5146634--", 0), 0u) << file;
    EXPECT_EQ(host.lastFiles[offices::LastFile::Document], PatentFolder("5146634") / "5146634-FULL.tif");
    EXPECT_EQ(host.boxes[IDC_TEXT_STATUS], "Complete");
    EXPECT_EQ(host.boxes[IDC_IMAGES_STATUS], "Complete");
    // The saved text page links back to the office with absolute addresses.
    const std::string html = testsupport::ReadFile(PatentFolder("5146634") / "5146634.htm");
    EXPECT_NE(html.find("http://patft.uspto.gov/netahtml/search-bool.html"), std::string::npos);
    EXPECT_NE(html.find("ABSTRACT-TEXT 5146634"), std::string::npos);
    // 05146634 ends in 34: image host 1.
    for (const auto& r : Requests("/.DImg"))
        EXPECT_EQ(r.host, officesim::kUsptoImageHost1);
}

// The document ID is the number padded with zeros to eight characters, after the letters if it has
// some: RE12300 becomes RE012300 and 5146650 becomes 05146650. The host follows from the last
// digits: the number ending in 00 goes to image host 1, those ending in 56 and 50 to image host 2.
TEST_F(UsptoEngineTest, ImageIdsPickTheirHost) {
    struct Case {
        int type;
        const char* number;
        const char* docId;
        const char* host;
    } cases[] = {
        {5, "RE12300", "RE012300", officesim::kUsptoImageHost1},
        {3, "D123456", "D0123456", officesim::kUsptoImageHost2},
        {2, "5146650", "05146650", officesim::kUsptoImageHost2},
    };
    host.choices.images = true;
    for (const auto& c : cases) {
        Download({c.number}, true);
        // Rows of the earlier cases stay in the queue, so this case's row is the last one.
        EXPECT_EQ(LastRow(static_cast<int>(host.queue.size()) - 1), "Download Complete") << c.number;
        const auto index = Requests("/.piw");
        ASSERT_FALSE(index.empty());
        EXPECT_EQ(index.back().host, c.host) << c.number;
        // The & after the ID ends the value, so a longer ID that merely begins the same would not
        // match.
        EXPECT_NE(index.back().query.find(std::string("Docid=") + c.docId + "&"), std::string::npos)
            << c.number;
        EXPECT_TRUE(fs::exists(PatentFolder(c.number) / (std::string(c.number) + "-FULL.tif"))) << c.number;
    }
}

// A section runs from its own first page to the page before the next section, and the last one to
// the end of the document. With Drawings at 2, Specifications at 5, Claims at 8 and 9 pages, the
// drawings are pages 2 to 4 and the claims 8 to 9. When the next section begins on the same page,
// as with Specifications and Claims both at 3, the section still gets that one page.
TEST_F(UsptoEngineTest, SectionsGiveOneFileEach) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> sections;
        int pages;
        std::initializer_list<int> wanted;
        std::map<std::string, std::pair<int, int>> files; // suffix -> page range
        std::map<int, std::string> boxes;
    } cases[] = {
        {"front page and claims",
         {{"Front Page", 1}, {"Drawings", 2}, {"Specifications", 5}, {"Claims", 8}},
         9,
         {kFront, kClaims},
         {{"-front", {1, 1}}, {"-claims", {8, 9}}},
         {{IDC_FRONT_STATUS, "Success"},
          {IDC_CLAIMS_STATUS, "Success"},
          {IDC_DRAWINGS_STATUS, " "},
          {IDC_SPEC_STATUS, " "}}},
        {"all four",
         {{"Front Page", 1}, {"Drawings", 2}, {"Specifications", 5}, {"Claims", 8}},
         9,
         {kFront, kDrawings, kSpecs, kClaims},
         {{"-front", {1, 1}}, {"-drawings", {2, 4}}, {"-specs", {5, 7}}, {"-claims", {8, 9}}},
         {}},
        {"no drawings",
         {{"Front Page", 1}, {"Specifications", 2}, {"Claims", 5}},
         6,
         {kDrawings, kClaims},
         {{"-claims", {5, 6}}},
         {{IDC_DRAWINGS_STATUS, "N/A"}, {IDC_CLAIMS_STATUS, "Success"}}},
        {"front page and claims only",
         {{"Front Page", 1}, {"Claims", 2}},
         4,
         {kFront, kClaims},
         {{"-front", {1, 1}}, {"-claims", {2, 4}}},
         {}},
        {"one-page section",
         {{"Front Page", 1}, {"Drawings", 2}, {"Specifications", 3}, {"Claims", 3}},
         5,
         {kDrawings, kSpecs},
         {{"-drawings", {2, 2}}, {"-specs", {3, 3}}},
         {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new number for each case (7000000, 7000001 and so on) gives it a folder of its own, so
        // files of an earlier case cannot enter the comparison.
        const std::string number = std::to_string(7000000 + n++);
        Configure([&](UsptoConfig& config) {
            UsptoDocument doc;
            doc.sections = c.sections;
            doc.pages = c.pages;
            config.documents[number] = doc;
        });
        SetSections(c.wanted);
        // The host keeps its list over several downloads. Emptied here, it shows at the end of the
        // case whether this download trashed its pages.
        host.trashed.clear();
        Download({number}, true);
        const int row = static_cast<int>(host.queue.size()) - 1;
        EXPECT_EQ(LastRow(row), "Download Complete") << c.name;
        std::vector<std::string> expected{number + ".htm"};
        // The labels inside each file prove that the right pages were joined in the right order,
        // which the file name alone would not.
        for (const auto& [suffix, range] : c.files) {
            expected.push_back(number + suffix + ".tif");
            EXPECT_EQ(Labels(PatentFolder(number) / (number + suffix + ".tif")),
                      PageLabels(number, range.first, range.second))
                << c.name << " " << suffix;
        }
        std::sort(expected.begin(), expected.end());
        // The folder must match exactly: no whole-document file, no file for a section the
        // document lacks, and no single pages left over.
        EXPECT_EQ(Files(number), expected) << c.name;
        // A wanted section that was joined shows "Success", a wanted one the document does not
        // have shows "N/A", and one that was not asked for shows a blank. Cases with an empty map
        // leave the boxes unchecked.
        for (const auto& [box, text] : c.boxes)
            EXPECT_EQ(host.boxes[box], text) << c.name << " box " << box;
        EXPECT_FALSE(host.trashed.empty()) << c.name;
    }
}

// Covers both ways of saving an application in one test, first whole and then by section. Both
// image requests carry the number between "us" and "ki" as the document ID, together with the same
// IDKey.
TEST_F(UsptoEngineTest, AnApplicationEndToEnd) {
    Configure([](UsptoConfig& c) {
        UsptoDocument doc;
        doc.pages = 7;
        doc.sections = {{"Front Page", 1}, {"Drawings", 2}, {"Claims", 6}};
        c.documents["20010000001"] = doc;
    });
    // The engine keeps this value, so it holds for both downloads below.
    engine.m_nDatabase = 1;
    Download({"20010000001"}, true);
    EXPECT_EQ(LastRow(), "Download Complete");
    EXPECT_EQ(Labels(PatentFolder("20010000001") / "20010000001-FULL.tif"), PageLabels("20010000001", 1, 7));
    const auto pages = Requests("/.DImg");
    // One request for each of the seven pages, with no page fetched twice. The assertion is fatal
    // because pages[0] is read next.
    ASSERT_EQ(pages.size(), 7u);
    EXPECT_EQ(pages[0].host, officesim::kUsptoApplicationImageHost);
    EXPECT_NE(pages[0].query.find("Docid=us20010000001ki&PageNum=1&IDKey=A1B2C3D4&ImgFormat=tif"),
              std::string::npos);

    // The claims begin at page 6 and are the last section, so the file made from them has to hold
    // pages 6 and 7 of the 7.
    SetSections({kClaims});
    Download({"20010000001"}, true);
    EXPECT_EQ(Labels(PatentFolder("20010000001") / "20010000001-claims.tif"),
              PageLabels("20010000001", 6, 7));
    const auto sections = Requests("/.aiw");
    ASSERT_FALSE(sections.empty());
    // Claims stands third among the three sections configured above, and its request carries
    // SectionNum=3.
    EXPECT_NE(sections.back().query.find("docid=us20010000001ki&SectionNum=3&IDKey=A1B2C3D4&HomeUrl="),
              std::string::npos);
}

// Each fault ends the row with its failure text and number; nothing is joined, and the pages
// that came stay in the folder.
TEST_F(UsptoEngineTest, DocumentFaultsKeepThePages) {
    // pagesKept lists the page files that must remain. A failed page does not end the fetching:
    // with page 3 failing, pages 4 to 9 still arrive. With sections wanted, the pages are 1, 2 to
    // 4 and 8 to 9, so 1, 2, 4, 8 and 9 remain. Faults found before the page images are fetched
    // keep no page.
    struct Case {
        const char* name;
        std::function<void(UsptoDocument&)> fault;
        bool sections;
        const char* row;
        int code;
        std::vector<int> pagesKept;
    } cases[] = {
        {"no page count",
         [](UsptoDocument& d) { d.indexFault = "nonumpages"; },
         false,
         "Download error!!!",
         535,
         {}},
        {"no key", [](UsptoDocument& d) { d.indexFault = "nokey"; }, false, "No Matching Patent!!!", 533, {}},
        {"key holding &", [](UsptoDocument& d) { d.key = "A1&x=2"; }, false, "Download error!!!", 534, {}},
        {"no server id",
         [](UsptoDocument& d) { d.indexFault = "nodocid"; },
         false,
         "Download error!!!",
         537,
         {}},
        {"section without its page number",
         [](UsptoDocument& d) { d.sectionFaults[2] = "nopagenum"; },
         true,
         "Download error!!!",
         545,
         {}},
        {"page 3 missing",
         [](UsptoDocument& d) { d.pageFaults[3] = "404"; },
         false,
         "Download Failed!!!",
         547,
         {1, 2, 4, 5, 6, 7, 8, 9}},
        {"page 3 server error",
         [](UsptoDocument& d) { d.pageFaults[3] = "500"; },
         false,
         "Download Failed!!!",
         547,
         {1, 2, 4, 5, 6, 7, 8, 9}},
        {"page 3 an HTML page",
         [](UsptoDocument& d) { d.pageFaults[3] = "html"; },
         false,
         "Download Failed!!!",
         547,
         {1, 2, 4, 5, 6, 7, 8, 9}},
        {"page 3 cut",
         [](UsptoDocument& d) { d.pageFaults[3] = "cut"; },
         false,
         "Download Failed!!!",
         547,
         {1, 2, 4, 5, 6, 7, 8, 9}},
        {"drawings page missing",
         [](UsptoDocument& d) { d.pageFaults[3] = "404"; },
         true,
         "Download Failed!!!",
         547,
         {1, 2, 4, 8, 9}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string number = std::to_string(7100000 + n++);
        Configure([&](UsptoConfig& config) {
            UsptoDocument doc;
            c.fault(doc);
            config.documents[number] = doc;
        });
        // The section choice outlives a case, so each case sets it again, on or off.
        if (c.sections)
            SetSections({kFront, kDrawings, kClaims});
        else
            host.choices.sections = false;
        // Both lists grow over the downloads of a test. Without clearing, a code or a trashed file
        // of an earlier case would count for this one.
        host.trashed.clear();
        host.statusCodes.clear();
        Download({number}, true);
        const int row = static_cast<int>(host.queue.size()) - 1;
        EXPECT_EQ(LastRow(row), c.row) << c.name;
        ASSERT_FALSE(host.statusCodes.empty()) << c.name;
        // The expected code has to be among those shown and others may accompany it. The next test
        // is stricter and compares the whole set.
        EXPECT_NE(std::find(host.statusCodes.begin(), host.statusCodes.end(), c.code), host.statusCodes.end())
            << c.name;
        EXPECT_TRUE(engine.m_bError) << c.name;
        // One failed page keeps every page out of the trash, even those of sections that were
        // joined.
        EXPECT_TRUE(host.trashed.empty()) << c.name;
        std::vector<std::string> files = PageFiles(number, c.pagesKept);
        // Of the two section cases, this picks the one that got as far as fetching pages. The
        // other fails while the sections are still being read, so it has nothing to join.
        if (c.sections && !c.pagesKept.empty()) {
            // The sections that came whole are joined.
            files.push_back(number + "-front.tif");
            files.push_back(number + "-claims.tif");
        }
        // The text page is expected whatever the fault, because it is saved before the image index
        // is read.
        files.push_back(number + ".htm");
        std::sort(files.begin(), files.end());
        EXPECT_EQ(Files(number), files) << c.name;
        // The sections are judged one by one: the failed page belongs to the drawings, so the
        // front page and the claims still report success.
        if (c.sections && !c.pagesKept.empty()) {
            EXPECT_EQ(host.boxes[IDC_FRONT_STATUS], "Success") << c.name;
            EXPECT_EQ(host.boxes[IDC_DRAWINGS_STATUS], "Failed") << c.name;
            EXPECT_EQ(host.boxes[IDC_CLAIMS_STATUS], "Success") << c.name;
        }
    }
}

// An image-server page that fails shows only the number whose meaning its fault has, and the
// document stops there. A page count or section page number that is no usable number has no
// number of its own: pane 1 says the information is incomplete.
TEST_F(UsptoEngineTest, ImagePageFaultsShowTheNumberOfTheirMeaning) {
    const std::string incomplete =
        "Brevant is unable to get all the required information!!!. Please Click the "
        "Refresh/Reload Button from your Browser Menu to Try Again.";
    struct Case {
        const char* name;
        int database;
        std::function<void(UsptoDocument&)> fault;
        bool sections;
        // An empty set means that no code may be shown at all.
        std::set<int> codes;
        std::string pane;
        const char* row;
    } cases[] = {
        {"index page of an unknown patent",
         0,
         [](UsptoDocument& d) { d.indexFault = "notfound"; },
         false,
         {533},
         "The Patent Number Requested is Not Found in the Database : 533",
         "No Matching Patent!!!"},
        {"no page count",
         0,
         [](UsptoDocument& d) { d.indexFault = "nonumpages"; },
         false,
         {535},
         "Error==>Contact Technical Support With this Error Number : 535",
         "Download error!!!"},
        {"no end after the page count",
         0,
         [](UsptoDocument& d) { d.indexFault = "nonumpagesend"; },
         false,
         {536},
         "Error==>Contact Technical Support With this Error Number : 536",
         "Download error!!!"},
        {"page count 0",
         0,
         [](UsptoDocument& d) { d.indexFault = "zeropages"; },
         false,
         {},
         incomplete,
         "Download error!!!"},
        {"application page count 0",
         1,
         [](UsptoDocument& d) { d.indexFault = "zeropages"; },
         false,
         {},
         incomplete,
         "Download error!!!"},
        {"application: no end after the page count",
         1,
         [](UsptoDocument& d) { d.indexFault = "nonumpagesend"; },
         false,
         {532},
         "Contact Technical Support With this Error Number : 532",
         "Download error!!!"},
        {"section page number 0",
         0,
         [](UsptoDocument& d) { d.sections[1].second = 0; },
         true,
         {},
         "Save Failed. Unable to identify the Sections. Please Try Again.",
         "Download error!!!"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Applications need an eleven-digit number: with n at 4 this gives "200100000" + "54",
        // that is 20010000054. Patents count up from 7200000. n goes up once per case in either
        // branch.
        const std::string number =
            c.database ? "200100000" + std::to_string(50 + n++) : std::to_string(7200000 + n++);
        Configure([&](UsptoConfig& config) {
            UsptoDocument doc;
            c.fault(doc);
            config.documents[number] = doc;
        });
        if (c.sections)
            SetSections({kDrawings});
        else
            host.choices.sections = false;
        // Set in each case because the engine keeps it: the last case is a patent again after two
        // applications.
        engine.m_nDatabase = c.database;
        host.statusCodes.clear();
        // Counted before the download so that the check at the end can tell whether this case
        // fetched a page image: the number must not have changed.
        const size_t pagesBefore = Requests("/.DImg").size();
        Download({number}, true);
        const int row = static_cast<int>(host.queue.size()) - 1;
        EXPECT_EQ(LastRow(row), c.row) << c.name;
        EXPECT_TRUE(engine.m_bError) << c.name;
        // As a set, a code shown twice counts once, while an additional code of another meaning
        // makes the comparison fail.
        const std::set<int> shown(host.statusCodes.begin(), host.statusCodes.end());
        EXPECT_EQ(shown, c.codes) << c.name;
        EXPECT_EQ(Pane1(), c.pane) << c.name;
        EXPECT_EQ(Requests("/.DImg").size(), pagesBefore) << c.name << ": no page was fetched";
    }
}

// A number that is not found and a number that is refused end differently: the first reads as no
// match, the second as a download error. Neither keeps the rows after it from being downloaded.
TEST_F(UsptoEngineTest, UnknownAndUnsafeNumbersAreNeverSaved) {
    Configure([](UsptoConfig& c) { c.unknown = {"5146635"}; });
    // Queued rows are checked as well as typed numbers, with either no-match sentence.
    Download({"5146635", "../x", "5,146,634"});
    EXPECT_EQ(LastRow(0), "No Matching Patent!!!");
    EXPECT_EQ(LastRow(1), "Download error!!!");
    EXPECT_EQ(LastRow(2), "Download Complete");
    EXPECT_FALSE(fs::exists(PatentFolder("5146635") / "5146635.htm"));
    EXPECT_TRUE(Files("5146635").empty());
    // Put into the path as it stands, "../x" would lead from save/USPTO to save/x, so this is
    // where a folder would appear if the row were not refused.
    EXPECT_FALSE(fs::exists(host.saveDir / "x"));
    // The commas are dropped before the number is used: "5,146,634" is saved in the folder
    // 5146634.
    EXPECT_TRUE(fs::exists(PatentFolder("5146634") / "5146634-FULL.tif"));

    engine.m_nDatabase = 1;
    // This replaces the list of unknown numbers, so 5146635 is no longer among them.
    Configure([](UsptoConfig& c) { c.unknown = {"20010000009"}; });
    Download({"20010000009"}, true);
    // The three rows queued above are still there, so the application is row 3.
    EXPECT_EQ(LastRow(3), "No Matching Patent!!!");
    EXPECT_TRUE(Files("20010000009").empty());
}

TEST_F(UsptoEngineTest, StopInTheFirstOfTwoDocuments) {
    Configure([](UsptoConfig& c) {
        UsptoDocument doc;
        doc.pageFaults[3] = "stall";
        c.documents["5146634"] = doc;
    });
    // Makes the stop happen once. The request for page 3 stays in the simulator's record, so
    // without this flag the next pump would stop the second document as well.
    bool stopped = false;
    host.onPump = [&] {
        if (stopped)
            return;
        for (const auto& r : Requests("/.DImg")) {
            // The & keeps page 30 and the like from matching. Seeing the request in the record
            // means that the server has it and the engine is waiting for the stalled answer.
            if (r.query.find("PageNum=3&") != std::string::npos) {
                stopped = true;
                // The flags are set before the fetch is aborted, so the engine finds them when its
                // wait returns.
                engine.m_bAborted = engine.m_bError = 1;
                host.downloader.Abort();
            }
        }
    };
    Download({"5146634", "5146650"});
    EXPECT_EQ(LastRow(0), "Download Aborted.");
    // A stop ends the current document, and the queue goes on with the next row.
    EXPECT_EQ(LastRow(1), "Download Complete");
    EXPECT_FALSE(fs::exists(PatentFolder("5146634") / "5146634-FULL.tif"));
    EXPECT_TRUE(fs::exists(PatentFolder("5146650") / "5146650-FULL.tif"));
    // The stopped document fetched no page after the stop.
    int after = 0;
    // The query is matched with the document ID because the second document fetches a page 4 of
    // its own. Each match adds 1 to the count.
    for (const auto& r : Requests("/.DImg"))
        after += r.query.find("Docid=US05146634&PageNum=4&") != std::string::npos;
    EXPECT_EQ(after, 0);
}

TEST_F(UsptoEngineTest, ImagesOffSavesOnlyTheText) {
    host.choices.images = false;
    Download({"5146634"}, true);
    EXPECT_EQ(LastRow(), "Download Complete");
    EXPECT_EQ(Files("5146634"), std::vector<std::string>{"5146634.htm"});
    // With images off the image index is not even asked for, so the row is complete once the text
    // page is saved.
    EXPECT_TRUE(Requests("/.piw").empty());
}

TEST_F(UsptoEngineTest, RetryDownloadsTheFailedRowAgain) {
    // The fault is put on the default document, which serves numbers that have no entry of their
    // own, so it can be taken away again for the second try.
    Configure([](UsptoConfig& c) { c.defaultDocument.pageFaults[2] = "500"; });
    Download({"5146634"});
    EXPECT_EQ(LastRow(), "Download Failed!!!");
    Configure([](UsptoConfig& c) { c.defaultDocument.pageFaults.clear(); });
    // The retry is asked for on the engine directly, with the flag and the row to repeat. Calling
    // Download again would queue the number as a new row instead of repeating row 0.
    engine.m_bRetry = 1;
    engine.m_nRetryRow = 0;
    engine.DownloadAll(host);
    EXPECT_EQ(LastRow(), "Download Complete");
    // The first try left page files in the folder. The joined file must still hold each of the
    // nine pages once, with page 2 in its place.
    EXPECT_EQ(Labels(PatentFolder("5146634") / "5146634-FULL.tif"), PageLabels("5146634", 1, 9));
}

// An allocation failure while an answer is taken in (here a fetch that cannot get its memory)
// ends only that search or that row, with the office's number and a message; the list, the
// files saved before and the next row are as they would be.
TEST_F(UsptoEngineTest, AnAllocationFailureEndsOnlyItsSearchOrRow) {
    // A good first page gives the list 50 hits, so that the failure on page 2 has something it
    // could damage.
    ASSERT_TRUE(SearchFor({"golf", "", 0, 0, 0, 0}));
    host.failAllocationOn = "/netacgi/nph-Parser";
    engine.m_nCurrentPage = 2;
    EXPECT_FALSE(engine.Search(host));
    EXPECT_EQ(engine.m_nErrorCode, CEngine_USPTO::kUnreadableAnswerError);
    EXPECT_EQ(Pane1(), "Error==>Contact Technical Support With this Error Number : 550");
    EXPECT_EQ(engine.m_vecHits.size(), 50u);
    EXPECT_EQ(host.messages, std::vector<std::string>{offices::kUnreadableAnswerText});

    // The first document fails at its image index page, after its text page was saved.
    host.failAllocationOn = "/.piw";
    // Both documents read an image index, yet the second completes, so the host has to fail just
    // the first fetch that matches.
    Download({"5146650", "5146634"});
    EXPECT_EQ(LastRow(0), "Download error!!!");
    EXPECT_EQ(LastRow(1), "Download Complete");
    EXPECT_NE(
        std::find(host.statusCodes.begin(), host.statusCodes.end(), CEngine_USPTO::kUnreadableAnswerError),
        host.statusCodes.end());
    // One message from the failed search and one from the failed row; the row that completed adds
    // none.
    EXPECT_EQ(host.messages.size(), 2u);
    // Just the text page is there, because the failure came before a page image was fetched.
    EXPECT_EQ(Files("5146650"), std::vector<std::string>{"5146650.htm"});
    EXPECT_EQ(Files("5146634"), (std::vector<std::string>{"5146634-FULL.tif", "5146634.htm"}));
}

// The DEPATIS engine end to end against the simulated service on 127.0.0.1.
#include "DepatisTestHost.h"

#include "depatis/CEngine_DEPATIS.h"
#include "officesim/DepatisPages.h"
#include "officesim/Fixtures.h"
#include "officesim/Simulator.h"

#include "http/Session.h"
#include "offices/EngineFailure.h"
#include "shell/CBrevantApp.h"
#include "testing/OfficeTestBed.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <new>

using namespace depatis;
using officesim::DepatisPages;
using testsupport::ReadFile;
namespace fs = std::filesystem;

namespace {

// Runs searches and downloads against office pages served on a local port, then checks flags,
// error numbers, status texts, saved files and the requests that arrived. The fixture owns the
// pages, the server, the host and the engine. A test changes the page configuration under its
// lock, searches, and then downloads by hit number; the download helper needs a search first
// because it takes its links from the engine's hit list. Queue, rows, opened and trashed files and
// requests build up within a test, so looping tests clear them or compare with a count taken
// before.
const std::string kDoc1 = "DE10000001A1";

// The expected lists are compared entry by entry and stand in text order, so "--10.pdf" comes
// before "--2.pdf".
std::vector<std::string> Files(const fs::path& folder) {
    return offices::FileNames(folder);
}

// Returns one entry per page. A label that can't be read becomes "?", so the list keeps the page
// count and a comparison fails at the page concerned instead of shifting the rest.
std::vector<std::string> Labels(const fs::path& pdf) {
    const std::string bytes = ReadFile(pdf);
    std::vector<std::string> out;
    for (size_t i = 0; i < officesim::CountPdfPages(bytes); ++i)
        out.push_back(officesim::ReadPdfLabel(bytes, static_cast<int>(i)).value_or("?"));
    return out;
}

// Both ends are included: Expected(8, 9) gives "DE10000001A1 P8" and "DE10000001A1 P9". The text
// has to match the label carried by each simulated PDF page, which is how a test knows which pages
// a merged file holds and in what order.
std::vector<std::string> Expected(int first, int last, const std::string& doc = kDoc1) {
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n)
        out.push_back(doc + " P" + std::to_string(n));
    return out;
}

class DepatisEngine : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion inside a helper only returns from that helper. The wrapper makes it
        // end SetUp as well, so no test runs without a server.
        ASSERT_NO_FATAL_FAILURE(offices::ServePages(pages, server));
        // Cookies live outside the fixture, so a session left by an earlier test would otherwise
        // be sent with the first request here.
        http::ClearCookies();
        root = offices::MakeTestFolder("depatis-engine");
        ASSERT_NO_FATAL_FAILURE(offices::DispatchComponent(PDF_COMPONENT, theApp.m_pdfComponent));
        offices::UseTestFolder(host, root, messages);
        // The port is known only once the server runs, so this has to follow ServePages. Engine
        // and host both get the same address with its port, since links are checked and completed
        // against it.
        const std::string where = "127.0.0.1:" + std::to_string(server.Port());
        engine.m_strHost = where;
        host.host = where;
        // Stands in for the Stop button during a download: it sets the abort and error flags
        // straight on the engine while a row is running.
        host.onStop = [this] {
            engine.m_bAborted = 1;
            engine.m_bError = 1;
        };
    }
    void TearDown() override { offices::StopOfficeTest(pages, server, theApp.m_pdfComponent, root); }

    // Starts a new result list: without the reset the hits of the last search would stay and the
    // page number would not be 1. Only the title is overwritten; other terms a test has put into
    // the host stay in the query.
    bool Search(const std::string& title = "golf") {
        host.terms[kTitle] = title;
        engine.m_hits.clear();
        engine.m_nCurrentPage = 1;
        return engine.Search(host);
    }
    bool Next() {
        // The engine reads the wanted page from this number, so it goes up before the call. After
        // a failure it goes back, so a second Next asks for the same page: 1 becomes 2, fails,
        // returns to 1, and the retry asks for 2 again.
        ++engine.m_nCurrentPage;
        const bool ok = engine.Search(host);
        if (!ok)
            --engine.m_nCurrentPage;
        return ok;
    }
    // Queues hit `number` of the last search as the page does and downloads it.
    void Download(int number, bool images = true, std::vector<int> sections = {}) {
        // Hit numbers count from 1 and the list from 0. A number beyond the list throws here
        // instead of reading past its end.
        const SearchHit& hit = engine.m_hits.at(static_cast<size_t>(number - 1));
        host.queue.push_back(DownloadItem{hit.strDocId, hit.strPdfLink, hit.strDocLink, hit.strImages});
        // Earlier items stay in the queue, so the run is pointed at the one just added: the first
        // download of a test is row 0, the second row 1.
        host.firstRow = static_cast<int>(host.queue.size()) - 1;
        host.choices.images = images;
        host.choices.sections = !sections.empty();
        // No sections means Full scope: the sections switch is off and each section is marked when
        // images are wanted. With {kClaims} the switch is on, the marks start out false and only
        // the claims mark is set. Both are rebuilt on each call, so nothing carries over from the
        // previous row.
        host.choices.section.assign(kSectionCount, sections.empty() && images);
        for (int s : sections)
            host.choices.section[static_cast<size_t>(s)] = true;
        engine.DownloadAll(host);
    }
    std::string Row(int row = 0) { return host.rows[row]; }
    // A box keeps the texts it was given in order, and the last one is what it shows at the end.
    // An empty result means either that nothing was written or that the last text was blank.
    std::string Box(int box) { return host.boxes[box].empty() ? "" : host.boxes[box].back(); }
    fs::path Folder(const std::string& doc = kDoc1) { return host.saveDir / "DEPATIS" / doc; }
    // Replaces the whole document entry for this number. Call it before the download that reads
    // it; the lock is held until the function returns.
    void SetDocument(const officesim::DepatisDocument& doc, const std::string& id = kDoc1) {
        auto lock = pages.Lock();
        pages.config.documents[id] = doc;
    }

    // Members are destroyed in reverse order, so the engine goes first, while the host, the
    // message sink and the server still exist.
    fs::path root;
    DepatisPages pages;
    officesim::Simulator server;
    desktop::RecordingMessageSink messages;
    DepatisTestHost host;
    CEngine_DEPATIS engine;
};

} // namespace

TEST_F(DepatisEngine, TotalsGivePagesKeysAndLastRows) {
    struct Case {
        // A result page holds 50 hits. 120 hits make 3 pages, the last from 101 to 120. 777 hits
        // would need 16 pages, but the list stops after 10, at hits 451 to 500, while the total
        // still reads 777.
        int total, pageCount, lastFirst, lastLast;
    } cases[] = {{1, 1, 1, 1}, {50, 1, 1, 50}, {120, 3, 101, 120}, {777, 10, 451, 500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        {
            auto lock = pages.Lock();
            pages.config.total = c.total;
            // Clearing the log makes the count of later pages below belong to this total alone.
            // The lock ends with the inner scope, before the search whose requests these pages
            // have to answer.
            pages.requests.clear();
        }
        ASSERT_TRUE(Search());
        EXPECT_EQ(engine.m_nTotalResults, c.total);
        EXPECT_EQ(engine.m_nPageCount, c.pageCount);
        // The engine's own last-page flag ends the loop. Next is asserted, so a failed page ends
        // the test instead of looping on the same page.
        while (!engine.m_bLastPage)
            ASSERT_TRUE(Next());
        EXPECT_EQ(engine.m_nCurrentPage, c.pageCount);
        EXPECT_EQ(engine.m_nFirstResult, c.lastFirst);
        EXPECT_EQ(engine.m_nLastResult, c.lastLast);
        ASSERT_EQ(engine.m_hits.size(), static_cast<size_t>(c.lastLast));
        const SearchHit& last = engine.m_hits.back();
        EXPECT_EQ(last.strDocId, DepatisPages::DocumentNumber(c.lastLast));
        EXPECT_EQ(last.strTitle, "Golf ball number " + std::to_string(c.lastLast));
        // The closing "&" makes sure that the link carries the whole number and not a longer one
        // that merely begins with it.
        EXPECT_NE(last.strPdfLink.find("docid=" + last.strDocId + "&"), std::string::npos);
        const auto later = pages.Requests("later");
        ASSERT_EQ(later.size(), static_cast<size_t>(c.pageCount - 1));
        // Page 1 has its own request kind, so the later ones start at hit 51: index 0 gives 51,
        // index 1 gives 101.
        for (size_t i = 0; i < later.size(); ++i)
            EXPECT_EQ(later[i].params.find("firstdoc")->second, std::to_string(51 + 50 * i));
    }
    {
        auto lock = pages.Lock();
        pages.config.total = 0;
    }
    // A total of zero counts as a failed search with its own number and the no-match flag, not as
    // a success with an empty list.
    EXPECT_FALSE(Search());
    EXPECT_EQ(engine.m_nErrorCode, 726);
    EXPECT_TRUE(engine.m_bNoMatch);
}

TEST_F(DepatisEngine, SearchRepeatsThePreparatoryFetchesAndNextDoesNot) {
    ASSERT_TRUE(Search());
    ASSERT_TRUE(Next());
    ASSERT_TRUE(Search("putter"));
    // The kinds are copied in the order of arrival, which is what the comparison checks: a new
    // search costs three requests, a further page one.
    std::vector<std::string> kinds;
    {
        auto lock = pages.Lock();
        for (const auto& r : pages.requests)
            kinds.push_back(r.kind);
    }
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"language", "menu", "first", "later", "language", "menu", "first"}));
    // One session throughout: the cookie of the first answer is sent back.
    const auto first = pages.Requests("first");
    EXPECT_EQ(first[0].session, first[1].session);
}

TEST_F(DepatisEngine, TermsArriveIntactAndIpcBlanksAreRemoved) {
    // A raw "&" would end the parameter and a raw "+" would arrive as a blank, so these terms show
    // whether the query is escaped before it is sent.
    host.terms[kApplicant] = "Smith & Sons #2";
    host.terms[kSearchFileIpc] = "A63B 53/04";
    host.terms[kBiblioIpc] = " A63B 53 ";
    ASSERT_TRUE(Search("golf ball+club"));
    const auto first = pages.Requests("first");
    ASSERT_EQ(first.size(), 1u);
    // The parameter is compared after decoding. The text terms keep their blanks, while " A63B 53
    // " becomes A63B53 and "A63B 53/04" becomes A63B53/04. The terms are joined in a fixed order,
    // title, applicant and then the two IPC fields, whatever order the host was given them in.
    EXPECT_EQ(first[0].params.find("query")->second,
              "golf ball+club/TI AND Smith & Sons #2/PA AND A63B53/ICB AND A63B53/04/ICP");
    // Only the presence of this parameter is checked, not its value.
    EXPECT_EQ(first[0].params.count("so"), 1u);
}

TEST_F(DepatisEngine, SearchFailuresSetTheirNumbersAndFlags) {
    const struct {
        const char* name;
        std::function<void(officesim::DepatisConfig&)> set;
        int code;
        // A pointer to member lets one loop check a different flag for each case; engine.*c.flag
        // reads it.
        int CEngine_DEPATIS::*flag;
        std::string message;
    } cases[] = {
        {"breakdown", [](auto& c) { c.errorPage = "breakdown"; }, 718, &CEngine_DEPATIS::m_bServerMessage,
         "Momentary breakdown of search system"},
        {"syntax", [](auto& c) { c.errorPage = "syntax"; }, 719, &CEngine_DEPATIS::m_bServerMessage,
         "Syntax Error. Please check the format of the Search Fiields."},
        {"internal", [](auto& c) { c.errorPage = "internal"; }, 720, &CEngine_DEPATIS::m_bServerMessage,
         "An internal communication error has occurred at the Patent Office."},
        {"other", [](auto& c) { c.errorPage = "other"; }, 721, &CEngine_DEPATIS::m_bServerMessage,
         "An error occurred while establishing a connection to the server...."},
        {"error page with an error status",
         [](auto& c) {
             // The office's error text wins over the HTTP status: with status 500 the result is
             // still 719 and the message. The last case has a failing status and no error page,
             // and there the status decides, giving 793.
             c.errorPage = "syntax";
             c.searchStatus = 500;
         },
         719, &CEngine_DEPATIS::m_bServerMessage,
         "Syntax Error. Please check the format of the Search Fiields."},
        {"no total", [](auto& c) { c.dropMarkers = {"Total hits:"}; }, 724, &CEngine_DEPATIS::m_bNoMatch, ""},
        {"total zero", [](auto& c) { c.total = 0; }, 726, &CEngine_DEPATIS::m_bNoMatch, ""},
        {"no row block", [](auto& c) { c.dropMarkers = {"<tbody>"}; }, 727,
         &CEngine_DEPATIS::m_bInternalError, ""},
        {"no title end", [](auto& c) { c.dropMarkers = {"&nbsp;</td>"}; }, 734,
         &CEngine_DEPATIS::m_bInternalError, ""},
        {"http error", [](auto& c) { c.searchStatus = 503; }, 793, &CEngine_DEPATIS::m_bServerError, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto lock = pages.Lock();
            // Each case starts from the defaults; an error page or dropped marker left from the
            // case before would decide the result instead.
            pages.config = officesim::DepatisConfig();
            c.set(pages.config);
        }
        EXPECT_FALSE(Search());
        EXPECT_EQ(engine.m_nErrorCode, c.code);
        EXPECT_TRUE(engine.*c.flag);
        EXPECT_TRUE(engine.m_bError);
        // The cases without an office message follow those that have one, so an empty text here
        // also shows that a new search clears the old message.
        EXPECT_EQ(engine.m_strServerMessage, c.message);
        EXPECT_TRUE(engine.m_hits.empty());
        // The host is given the same number that the engine keeps.
        EXPECT_EQ(host.statusCodes.back(), c.code);
    }
    // A failed search never marks a download row.
    EXPECT_TRUE(host.rows.empty());
}

TEST_F(DepatisEngine, AFailedLaterPageKeepsTheKeyAndTheHits) {
    ASSERT_TRUE(Search());
    {
        auto lock = pages.Lock();
        pages.config.dropMarkers = {"&nbsp;</td>"};
    }
    // Page 2 arrives but can't be read to the end. Its hits must not be added in part, or the
    // retry would add them twice and shift the numbers of those after them.
    EXPECT_FALSE(Next());
    EXPECT_EQ(engine.m_nErrorCode, 734);
    EXPECT_EQ(engine.m_hits.size(), 50u);
    // The key for hit 51 has to survive the failure, because the next attempt builds its request
    // from it.
    EXPECT_EQ(engine.m_strFirstDocKey, "&firstdoc=51");
    {
        auto lock = pages.Lock();
        pages.config.dropMarkers.clear();
    }
    ASSERT_TRUE(Next());
    EXPECT_EQ(engine.m_hits.size(), 100u);
    // Index 50 is hit 51, so the retry continued right after the first page with no gap and no
    // duplicate.
    EXPECT_EQ(engine.m_hits[50].strDocId, DepatisPages::DocumentNumber(51));
}

TEST_F(DepatisEngine, AMissingRowLeavesAGapAndLaterHitsKeepTheirNumbers) {
    {
        auto lock = pages.Lock();
        // A hit's place in the list is its number minus 1. With row 7 missing, the list is still
        // filled up to 50 entries, blank ones included, so that page 2 begins at index 50 with hit
        // 51.
        pages.config.skippedRow = 7;
    }
    ASSERT_TRUE(Search());
    ASSERT_EQ(engine.m_hits.size(), 50u);
    EXPECT_EQ(engine.m_hits[5].strDocId, DepatisPages::DocumentNumber(6));
    // A blank document number marks an entry for which no row was read.
    EXPECT_TRUE(engine.m_hits[6].strDocId.empty());
    EXPECT_TRUE(engine.m_hits[49].strDocId.empty());
    ASSERT_TRUE(Next());
    EXPECT_EQ(engine.m_hits[50].strDocId, DepatisPages::DocumentNumber(51));
    EXPECT_EQ(engine.m_hits[99].strDocId, DepatisPages::DocumentNumber(100));
}

TEST_F(DepatisEngine, StopSearchEndsTheSearchWhereverItWaits) {
    struct Case {
        const char* name;
        bool stallPreparatory, stallSearch;
        const char* stopDuring; // request kind whose arrival presses Stop; empty: pressed before
        int code;
    } cases[] = {
        {"during the language page", true, false, "language", 793},
        {"during the result page", false, true, "first", 793},
        // The result page arrived all the same: the search still ends as stopped.
        {"after the result page arrived", false, false, "", 717},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto lock = pages.Lock();
            pages.config = officesim::DepatisConfig();
            pages.config.stallPreparatory = c.stallPreparatory;
            pages.config.stallSearch = c.stallSearch;
            pages.requests.clear();
        }
        // An empty kind means that Stop is already pressed when the search begins. Nothing stalls
        // in that case, so the answer arrives and the search ends with 717 instead of the 793 of a
        // broken-off transfer.
        host.searchAborted = std::string(c.stopDuring).empty();
        const std::string kind = c.stopDuring;
        host.onPump = [this, kind] {
            // The request log was cleared above, so a size of 1 means that the stalled request has
            // just arrived. The flag keeps later pumps from pressing Stop again.
            if (!kind.empty() && !host.searchAborted && pages.Requests(kind).size() == 1) {
                host.searchAborted = true;
                // Setting the flag alone would leave the transfer waiting for an answer that is
                // being held back, so the transfer is broken off too.
                host.downloader.Abort();
            }
        };
        EXPECT_FALSE(Search());
        EXPECT_EQ(engine.m_nErrorCode, c.code);
        EXPECT_TRUE(engine.m_hits.empty());
        // A stopped language page ends the search before the menu or result page is asked for.
        EXPECT_EQ(pages.Requests("first").empty(), c.stallPreparatory);
        // In the other two cases the menu and the result page were both asked for, even where Stop
        // was pressed beforehand.
        EXPECT_EQ(pages.Requests("menu").empty(), c.stallPreparatory);
        host.onPump = nullptr;
        host.searchAborted = false;
    }
    EXPECT_TRUE(host.rows.empty());
}

TEST_F(DepatisEngine, FullScopeFetchesEveryPageOnceAndMergesThemInOrder) {
    officesim::DepatisDocument doc;
    // Pages 12 to 14 belong to no section that starts after the drawings' first page.
    doc.keys = {{"Bi", "1"}, {"Ab", "1"}, {"De", "2"}, {"Cl", "6"}, {"Dr", "9"}, {"Sr", "0"}};
    SetDocument(doc);
    // V_D opens the PDFs once the row is done and H_D the saved page. The next test sets V_D
    // alone, and there no .htm file is opened.
    host.preferences["V_D"] = "1";
    host.preferences["H_D"] = "1";
    ASSERT_TRUE(Search());
    Download(1);
    EXPECT_EQ(Row(), "Download Complete");
    EXPECT_FALSE(engine.m_bError);
    EXPECT_EQ(Files(Folder()), (std::vector<std::string>{kDoc1 + "-FULL.pdf", kDoc1 + ".htm"}));
    EXPECT_EQ(Labels(Folder() / (kDoc1 + "-FULL.pdf")), Expected(1, 14));
    // Several sections start on page 1, but each page is fetched once: 14 pages, 14 requests.
    EXPECT_EQ(pages.Requests("page").size(), 14u);
    // The single page files go to the trash only after the merge, which is why the folder holds
    // just the merged file and the saved page.
    EXPECT_EQ(host.trashed.size(), 14u);
    EXPECT_EQ(Files(host.trashDir).size(), 14u);
    const std::string html = ReadFile(Folder() / (kDoc1 + ".htm"));
    EXPECT_NE(html.find("BIBLIO-CONTENT " + kDoc1), std::string::npos);
    // Links that are relative on the server are given the host, since they would lead nowhere when
    // the page is opened from disk.
    EXPECT_NE(html.find("href=\"http://" + host.host + "/DepatisNet"), std::string::npos);
    EXPECT_EQ(html.find("Bibliographic data</h3>"), std::string::npos);
    EXPECT_EQ(host.opened,
              (std::vector<fs::path>{Folder() / (kDoc1 + "-FULL.pdf"), Folder() / (kDoc1 + ".htm")}));
    EXPECT_EQ(Box(IDC_IMAGES_STATUS), "Complete");
    EXPECT_EQ(Box(IDC_HTML_STATUS), "Complete");
    EXPECT_EQ(host.GetLastFile(offices::LastFile::DepatisBiblioHtml), Folder() / (kDoc1 + ".htm"));
}

TEST_F(DepatisEngine, SectionsGiveOneFileEachWithOnlyItsPages) {
    officesim::DepatisDocument doc;
    // A section runs to the page before the next higher key, whatever the order of the keys.
    // Biblio starts at 3 and description at 4, so biblio is page 3 alone; claims run from 8 to 9
    // because drawings start at 10. Key "0" means that the section is absent, so drawings run on
    // to the last page, 14.
    doc.keys = {{"Bi", "3"}, {"Ab", "1"}, {"De", "4"}, {"Cl", "8"}, {"Dr", "10"}, {"Sr", "0"}};
    SetDocument(doc);
    host.preferences["V_D"] = "1";
    ASSERT_TRUE(Search());
    Download(1, true, {kBiblioPages, kClaims, kDrawings, kSearchReport});
    EXPECT_EQ(Row(), "Download Complete");
    EXPECT_EQ(Files(Folder()), (std::vector<std::string>{kDoc1 + "-biblio.pdf", kDoc1 + "-claims.pdf",
                                                         kDoc1 + "-drawing.pdf", kDoc1 + ".htm"}));
    // The bibliographic pages start at their own first page, not at page 1.
    EXPECT_EQ(Labels(Folder() / (kDoc1 + "-biblio.pdf")), Expected(3, 3));
    EXPECT_EQ(Labels(Folder() / (kDoc1 + "-claims.pdf")), Expected(8, 9));
    EXPECT_EQ(Labels(Folder() / (kDoc1 + "-drawing.pdf")), Expected(10, 14));
    // The box of the absent section was given "N/A" on the way and is blank at the end, so the
    // test looks at both the last text and the history.
    EXPECT_EQ(Box(kSectionStatusIds[kSearchReport]), "");
    EXPECT_NE(std::find(host.boxes[kSectionStatusIds[kSearchReport]].begin(),
                        host.boxes[kSectionStatusIds[kSearchReport]].end(), "N/A"),
              host.boxes[kSectionStatusIds[kSearchReport]].end());
    // Drawings open before claims, claims before the bibliographic pages.
    EXPECT_EQ(host.opened,
              (std::vector<fs::path>{Folder() / (kDoc1 + "-drawing.pdf"), Folder() / (kDoc1 + "-claims.pdf"),
                                     Folder() / (kDoc1 + "-biblio.pdf")}));

    // A second row without sections opens only its own files.
    host.opened.clear();
    // The preferences still hold, but the files of the first row must not be opened a second time.
    Download(2, true, {kAbstract});
    EXPECT_EQ(host.opened, (std::vector<fs::path>{Folder(DepatisPages::DocumentNumber(2)) /
                                                  (DepatisPages::DocumentNumber(2) + "-abstract.pdf")}));
}

TEST_F(DepatisEngine, AHitWithoutPdfSavesOnlyItsBibliographicPage) {
    {
        auto lock = pages.Lock();
        pages.config.hitsWithoutPdf = {1};
    }
    ASSERT_TRUE(Search());
    EXPECT_EQ(engine.m_hits[0].strImages, "No");
    Download(1);
    EXPECT_EQ(Row(), "Complete->No Images");
    EXPECT_FALSE(engine.m_bError);
    EXPECT_EQ(Files(Folder()), (std::vector<std::string>{kDoc1 + ".htm"}));
    EXPECT_EQ(Box(IDC_IMAGES_STATUS), "N/A");
    // The link is missing from the hit itself, so the engine asks for neither the viewer page nor
    // a single PDF page.
    EXPECT_TRUE(pages.Requests("page").empty());
    EXPECT_TRUE(pages.Requests("document").empty());

    // Without its bibliographic page such a row has failed; it never reads as complete.
    {
        auto lock = pages.Lock();
        pages.config.biblioStatus = 500;
    }
    // No new search is needed: the hit is still in the list, and the second download becomes row
    // 1. The bibliographic page is all this row could deliver, so its failure is the failure of
    // the row.
    Download(1);
    EXPECT_EQ(Row(1), "Download Failed!!!");
    EXPECT_EQ(engine.m_nErrorCode, 793);
}

TEST_F(DepatisEngine, FailuresKeepThePageFilesAndSayWhy) {
    struct Case {
        const char* name;
        // One function changes the document and the other the whole configuration. A null entry
        // leaves the defaults, and the loop tests for it before calling.
        std::function<void(officesim::DepatisDocument&)> set;
        std::function<void(officesim::DepatisConfig&)> setConfig;
        std::string row;
        int code;
    } cases[] = {
        {"page 404",
         [](auto& d) {
             d.pageFaults = {{5, "404"}};
         },
         nullptr, "Download Failed!!!", 793},
        {"page is html",
         [](auto& d) {
             d.pageFaults = {{5, "html"}};
         },
         nullptr, "Download Failed!!!", 793},
        {"page is a broken pdf",
         [](auto& d) {
             d.pageFaults = {{5, "broken"}};
         },
         nullptr, "Download error!!!", 741},
        {"no page count", nullptr, [](auto& c) { c.dropMarkers = {"NrFaxPages="}; }, "Download error!!!",
         737},
        {"no viewer link", nullptr, [](auto& c) { c.dropMarkers = {"showpdf&"}; }, "Download error!!!", 739},
        {"no origin", nullptr, [](auto& c) { c.dropMarkers = {"origin"}; }, "Download error!!!", 740},
        {"document page fails", [](auto& d) { d.documentStatus = 500; }, nullptr, "Download Failed!!!", 7390},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        // Each case uses another hit and so another folder; files from the case before can't
        // satisfy or upset the checks.
        const std::string id = DepatisPages::DocumentNumber(number);
        officesim::DepatisDocument doc;
        if (c.set)
            c.set(doc);
        {
            auto lock = pages.Lock();
            pages.config = officesim::DepatisConfig();
            pages.config.documents[id] = doc;
            if (c.setConfig)
                c.setConfig(pages.config);
        }
        ASSERT_TRUE(Search());
        // The trash list grows over the whole test, so the check below compares with its size
        // before this row.
        const size_t trashed = host.trashed.size();
        Download(number);
        EXPECT_EQ(host.rows[static_cast<int>(host.queue.size()) - 1], c.row);
        EXPECT_EQ(engine.m_nErrorCode, c.code);
        EXPECT_TRUE(engine.m_bError);
        EXPECT_EQ(host.trashed.size(), trashed);
        EXPECT_FALSE(fs::exists(Folder(id) / (id + "-FULL.pdf")));
        // In the cases with 793 the fault is on page 5. Pages are fetched in order, so page 4 must
        // already be on disk and must still be there after the failure. A broken PDF is saved like
        // any other page and fails only at the merge, with 741.
        if (c.code == 793) {
            EXPECT_TRUE(fs::exists(Folder(id) / (id + "--4.pdf")));
        }
    }
    EXPECT_TRUE(host.opened.empty());
}

// The claims key names page 20 of a 14-page document. The whole document does not need it: every
// page is fetched, merged and sent to the trash, and the row is complete. A claims section that
// was asked for cannot be fetched: that row fails with the key's number and keeps its page files.
TEST_F(DepatisEngine, ASectionKeyPastThePageCount) {
    struct Case {
        const char* name;
        int hit;
        std::vector<int> sections; // empty: Full scope
        const char* row;
        int code;
        std::vector<std::string> files;
        size_t trashed;
        const char* imagesBox;
        const char* claimsBox;
    } cases[] = {
        {"whole document", 1, {}, "Download Complete", 0, {"-FULL.pdf", ".htm"}, 14, "Complete", ""},
        {"description and claims",
         2,
         {kDescription, kClaims},
         "Download error!!!",
         749,
         {"--10.pdf", "--11.pdf", "--12.pdf", "--13.pdf", "--14.pdf", "--2.pdf", "--3.pdf", "--4.pdf",
          "--5.pdf", "--6.pdf", "--7.pdf", "--8.pdf", "--9.pdf", "-description.pdf", ".htm"},
         0,
         "Failed",
         "Page Count Error"},
    };
    officesim::DepatisDocument doc;
    // The claims key lies past the end, so the description runs from page 2 to the last page, 14.
    // In the second case it is fetched and merged, 13 page files in all, before the claims fail;
    // its page files then stay beside the merged file because the row did not succeed.
    doc.keys = {{"Bi", "1"}, {"De", "2"}, {"Cl", "20"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = DepatisPages::DocumentNumber(c.hit);
        SetDocument(doc, id);
        ASSERT_TRUE(Search());
        // Clears the texts of the row before, so that a blank claims box means that this row left
        // it blank.
        host.boxes.clear();
        const size_t trashedBefore = host.trashed.size();
        Download(c.hit, true, c.sections);
        EXPECT_EQ(host.rows[static_cast<int>(host.queue.size()) - 1], c.row);
        EXPECT_EQ(engine.m_nErrorCode, c.code);
        // The flag is an int and is turned into a truth value first; an error number and a set
        // flag must go together.
        EXPECT_EQ(engine.m_bError != 0, c.code != 0);
        std::vector<std::string> files;
        for (const auto& name : c.files)
            files.push_back(id + name);
        EXPECT_EQ(Files(Folder(id)), files);
        EXPECT_EQ(host.trashed.size() - trashedBefore, c.trashed);
        EXPECT_EQ(Box(IDC_IMAGES_STATUS), c.imagesBox);
        EXPECT_EQ(Box(kSectionStatusIds[kClaims]), c.claimsBox);
    }
    const std::string whole = DepatisPages::DocumentNumber(1);
    EXPECT_EQ(Labels(Folder(whole) / (whole + "-FULL.pdf")), Expected(1, 14, whole));
}

// Whatever ends a row early, its status boxes end with what happened: the sections whose pages
// all arrived "Success", the one whose page failed "Failed", and none still saving, merging or
// queued. The default document: 14 pages, front 1, bib 1, abs 1, des 2-6, clm 7-9, drw 10-13, s.r 14.
TEST_F(DepatisEngine, AFailedRowLeavesNoBoxWorkingOrWaiting) {
    struct Case {
        const char* name;
        std::function<void(officesim::DepatisDocument&, officesim::DepatisConfig&)> set;
        std::vector<int> sections; // empty: Full scope
        // Expected last text of HTML, Images, then front, bib, abs, des, clm, drw, s.r.
        std::array<const char*, 9> boxes;
    } cases[] = {
        {"whole document, page 7 answers html",
         [](auto& d, auto&) {
             // Page 7 is the first claims page. The sections up to description are complete by
             // then, and drawings and search report, which were waiting, end blank.
             d.pageFaults = {{7, "html"}};
         },
         {},
         {"Complete", "Failed", "Success", "Success", "Success", "Success", "Failed", "", ""}},
        {"whole document, page 4 is missing",
         [](auto& d, auto&) {
             // Page 4 lies within the description, pages 2 to 6, so that box fails and the claims
             // box is never reached.
             d.pageFaults = {{4, "404"}};
         },
         {},
         {"Complete", "Failed", "Success", "Success", "Success", "Failed", "", "", ""}},
        {"whole document, a page breaks the merge",
         [](auto& d, auto&) {
             // All pages arrive, so each section reads "Success"; only the merge afterwards fails,
             // and that shows in the Images box alone.
             d.pageFaults = {{5, "broken"}};
         },
         {},
         {"Complete", "Failed", "Success", "Success", "Success", "Success", "Success", "Success", "Success"}},
        {"sections, the claims' second page answers html",
         [](auto& d, auto&) {
             // Abstract was finished before page 8 failed. Drawings were asked for but not
             // reached, and they end as blank as the sections that were not asked for.
             d.pageFaults = {{8, "html"}};
         },
         {kAbstract, kClaims, kDrawings},
         {"Complete", "Failed", "", "", "Success", "", "Failed", "", ""}},
        {"bibliographic page fails",
         [](auto&, auto& c) { c.biblioStatus = 500; },
         {},
         {"Failed", "Failed", "", "", "", "", "", "", ""}},
        {"document page fails",
         [](auto& d, auto&) { d.documentStatus = 500; },
         {},
         {"", "Failed", "", "", "", "", "", "", ""}},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        const std::string id = DepatisPages::DocumentNumber(number);
        {
            auto lock = pages.Lock();
            pages.config = officesim::DepatisConfig();
            officesim::DepatisDocument doc;
            c.set(doc, pages.config);
            pages.config.documents[id] = doc;
        }
        ASSERT_TRUE(Search());
        host.boxes.clear();
        Download(number, true, c.sections);
        ASSERT_TRUE(engine.m_bError);
        // The order has to match the expected texts: HTML, Images, then the sections in the order
        // of their status ids. The loop runs over the ids, so there must be no more of them than
        // the nine expected texts.
        std::vector<int> ids{IDC_HTML_STATUS, IDC_IMAGES_STATUS};
        ids.insert(ids.end(), std::begin(kSectionStatusIds), std::end(kSectionStatusIds));
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(Box(ids[i]), c.boxes[i]) << "box " << ids[i];
    }
}

// A page file that is a good PDF of two pages merges without complaint, but the merged file
// then holds more pages than were fetched: the row fails, every fetched page file stays out of
// the trash, and the merged file does not stay under the document's name.
TEST_F(DepatisEngine, MergedPageCountOtherThanFetchedKeepsEveryPageFile) {
    const struct {
        const char* name;
        std::vector<int> sections;
        // This page's file holds two pages. For the claims, pages 7 to 9 are fetched as three
        // files but the merged file has four pages; for the whole document it is 15 against 14.
        // Only comparing the counts reveals this, since the merge itself reports no error.
        int twoPagePage;
        int first, last;
        const char* merged;
    } cases[] = {
        {"whole document", {}, 4, 1, 14, "-FULL.pdf"},
        {"claims section", {kClaims}, 8, 7, 9, "-claims.pdf"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++number;
        const std::string id = DepatisPages::DocumentNumber(number);
        officesim::DepatisDocument doc;
        doc.pageFaults = {{c.twoPagePage, "twopages"}};
        SetDocument(doc, id);
        // Opening is switched on, so the check after the loop that nothing was opened has a
        // meaning.
        host.preferences["V_D"] = "1";
        ASSERT_TRUE(Search());
        const size_t trashed = host.trashed.size();
        Download(number, true, c.sections);
        EXPECT_EQ(host.rows[static_cast<int>(host.queue.size()) - 1], "Download error!!!");
        EXPECT_TRUE(engine.m_bError);
        EXPECT_EQ(engine.m_nErrorCode, 741);
        EXPECT_EQ(host.trashed.size(), trashed);
        std::vector<std::string> expected{id + ".htm"};
        for (int n = c.first; n <= c.last; ++n)
            expected.push_back(id + "--" + std::to_string(n) + ".pdf");
        // The names were added in number order, but the folder list is in text order, where
        // "--10.pdf" precedes "--4.pdf".
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Files(Folder(id)), expected);
        EXPECT_FALSE(fs::exists(Folder(id) / (id + c.merged)));
        // A rejected merge must not be remembered as the claims file either.
        EXPECT_TRUE(host.SectionFile(kClaims).empty());
    }
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(DepatisEngine, StopDuringAPageKeepsItsFilesAndTheNextRowRuns) {
    officesim::DepatisDocument stalling;
    stalling.pageFaults = {{3, "stall"}};
    SetDocument(stalling, DepatisPages::DocumentNumber(2));
    ASSERT_TRUE(Search());
    host.onPump = [this] {
        // Row 0 fetches 14 pages, so the 17th page request is page 3 of row 1, the one that
        // stalls. The abort flag keeps later pumps from pressing Stop a second time.
        if (engine.m_nCurrentRow == 1 && !engine.m_bAborted && pages.Requests("page").size() == 17)
            host.PressStop();
    };
    // The three items are queued before a single run, unlike in the Download helper, because the
    // test is about how a stopped row affects the one after it.
    for (int number : {1, 2, 3}) {
        const SearchHit& hit = engine.m_hits[static_cast<size_t>(number - 1)];
        host.queue.push_back(DownloadItem{hit.strDocId, hit.strPdfLink, hit.strDocLink, hit.strImages});
    }
    host.firstRow = 0;
    host.choices.images = true;
    host.choices.section.assign(kSectionCount, true);
    engine.DownloadAll(host);
    pages.ReleaseStalls();
    EXPECT_EQ(host.rows[0], "Download Complete");
    EXPECT_EQ(host.rows[1], "Download Aborted!!!");
    // Stop ends only the row it was pressed in: the abort state has to be cleared before the next
    // row begins.
    EXPECT_EQ(host.rows[2], "Download Complete");
    const std::string two = DepatisPages::DocumentNumber(2);
    // The two finished pages and the saved page stay; the page that was broken off leaves no file.
    EXPECT_EQ(Files(Folder(two)), (std::vector<std::string>{two + "--1.pdf", two + "--2.pdf", two + ".htm"}));
}

TEST_F(DepatisEngine, HostileLinksAndNumbersFailTheRow) {
    struct Case {
        const char* name;
        // The items are written by hand instead of coming from a search, so the engine gets these
        // numbers and links exactly as they stand here.
        DownloadItem item;
        int code;
    } cases[] = {
        {"number with a path",
         {"../../x", "/DepatisNet/depatisnet?action=pdf&docid=x", "/DepatisNet/b", "Yes"},
         730},
        {"number with a blank", {"DE 1", "/DepatisNet/a", "/DepatisNet/b", "Yes"}, 730},
        {"bibliographic link elsewhere", {"DE1", "/DepatisNet/a", "http://evil.example/b", "Yes"}, 732},
        {"protocol-relative link", {"DE1", "/DepatisNet/a", "//evil.example/b", "No"}, 732},
        {"pdf link elsewhere", {"DE1", "https://evil.example/a", "/DepatisNet/b", "Yes"}, 736},
    };
    host.choices.images = true;
    host.choices.section.assign(kSectionCount, true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.queue.push_back(c.item);
        host.firstRow = static_cast<int>(host.queue.size()) - 1;
        engine.DownloadAll(host);
        EXPECT_EQ(host.rows[host.firstRow], "Download error!!!");
        EXPECT_EQ(engine.m_nErrorCode, c.code);
    }
    // Each row was refused before its first fetch. The code tells which check refused it: 730 for
    // the number, 732 for the bibliographic link, 736 for the PDF link. A hit without images still
    // has its bibliographic link checked.
    EXPECT_TRUE(host.urls.empty());
    EXPECT_FALSE(fs::exists(host.saveDir / "DEPATIS" / "x"));
}

// A page count past the bound, or the largest int, fails the row with the page-count number
// before any page is asked for and before the patent folder is made.
TEST_F(DepatisEngine, APageCountPastTheBoundFailsTheRowBeforeAnyPage) {
    int number = 0;
    // The second value is the largest int, for which even adding 1 would overflow, so it has to be
    // refused before any arithmetic on it.
    for (const char* count : {"1000001", "2147483647"}) {
        SCOPED_TRACE(count);
        ++number;
        const std::string id = DepatisPages::DocumentNumber(number);
        officesim::DepatisDocument doc;
        doc.pageCountText = count;
        SetDocument(doc, id);
        ASSERT_TRUE(Search());
        Download(number);
        EXPECT_EQ(Row(host.firstRow), "Download error!!!");
        EXPECT_EQ(engine.m_nErrorCode, 738);
        // The request log is not cleared between the cases, so the count equals the number of rows
        // so far: one viewer page each, which is where the page count is read.
        EXPECT_EQ(pages.Requests("document").size(), static_cast<size_t>(number));
        EXPECT_TRUE(pages.Requests("page").empty());
        // The count is checked before the bibliographic page is fetched, so a refused row leaves
        // nothing behind.
        EXPECT_TRUE(pages.Requests("biblio").empty());
        EXPECT_EQ(Files(host.saveDir / "DEPATIS"), std::vector<std::string>{"Temp"});
        EXPECT_TRUE(host.messages.empty());
    }
}

// An allocation failure while an answer is taken in (here a fetch that cannot get its memory)
// ends only that search or that row, with the office's number and a message; the list, the
// files saved before and the next row are as they would be.
TEST_F(DepatisEngine, AnAllocationFailureEndsOnlyItsSearchOrRow) {
    ASSERT_TRUE(Search());
    const size_t hits = engine.m_hits.size();
    // The text is matched against the address being fetched, so this one strikes the request for
    // the next result page.
    host.failAllocationOn = "depatisnet";
    EXPECT_FALSE(Next());
    EXPECT_EQ(engine.m_nErrorCode, CEngine_DEPATIS::kUnreadableAnswerError);
    EXPECT_TRUE(engine.m_bInternalError);
    EXPECT_EQ(engine.m_hits.size(), hits);
    EXPECT_EQ(host.messages, std::vector<std::string>{offices::kUnreadableAnswerText});

    const std::string id = DepatisPages::DocumentNumber(1);
    // Now only the fetch of page 3 fails, after two page files and the bibliographic page have
    // been saved.
    host.failAllocationOn = "pdfpage=3";
    Download(1);
    EXPECT_EQ(Row(0), "Download error!!!");
    EXPECT_EQ(engine.m_nErrorCode, CEngine_DEPATIS::kUnreadableAnswerError);
    EXPECT_EQ(host.statusCodes.back(), CEngine_DEPATIS::kUnreadableAnswerError);
    // One message for the search and one for the row.
    EXPECT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(Files(Folder(id)), (std::vector<std::string>{id + "--1.pdf", id + "--2.pdf", id + ".htm"}));

    // This row fetches a page 3 of its own and still completes, so the failure set above strikes
    // once and is then used up.
    Download(2);
    EXPECT_EQ(Row(1), "Download Complete");
    EXPECT_EQ(host.messages.size(), 2u);
    // The partial files of the failed row are neither removed nor added to by the row that
    // follows.
    EXPECT_EQ(Files(Folder(id)), (std::vector<std::string>{id + "--1.pdf", id + "--2.pdf", id + ".htm"}));
}

/*
 * Runs searches and downloads through the real page object against a simulated office, then checks
 * the saved files, row and box texts, trash and recorded requests. A test shapes the served
 * document with SetDocument or rewrites the result list with mutateResults, and DownloadFirst then
 * goes from stored options to finished download. Simulator settings and its request log are
 * changed under sim.Lock(), in short scopes that end before the page starts its requests. Tests
 * that loop over cases share one fixture, so they clear whatever records and folders they inspect
 * before each case.
 */
#include "EpoFixture.h"

#include "offices/UrlText.h"
#include "testing/OfficeTestBed.h"
#include "testing/TempFolder.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <fstream>

using namespace epo;
namespace fs = std::filesystem;

namespace {

// The marker each simulated page carries in its content stream, page by page.
std::vector<std::string> PageMarkers(const fs::path& pdf) {
    // Gets one entry per page, blank where no marker is found, so comparing with Expected checks
    // page count and order at once.
    std::vector<std::string> out;
    QPDF doc;
    doc.processFile(pdf.string().c_str());
    for (auto& page : QPDFPageDocumentHelper(doc).getAllPages()) {
        std::string text;
        // A page's content may be split over several streams, so they are joined before the
        // search. qpdf_dl_all asks for decoded data, as a marker could not be found in compressed
        // bytes.
        for (auto& stream : page.getPageContents()) {
            auto data = stream.getStreamData(qpdf_dl_all);
            text.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        }
        // The 6 is the length of "%page ": a line "%page EP1000001 3" gives "EP1000001 3". Without
        // a line end, the rest of the text is taken.
        const size_t at = text.find("%page ");
        out.push_back(at == std::string::npos ? "" : text.substr(at + 6, text.find('\n', at) - at - 6));
    }
    return out;
}

// Both ends are included: Expected(9, 10) gives "EP1000001 9" and "EP1000001 10".
std::vector<std::string> Expected(int first, int last) {
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n)
        out.push_back("EP1000001 " + std::to_string(n));
    return out;
}

using testsupport::ReadFile;

std::vector<std::string> Files(const fs::path& folder) {
    return offices::FileNames(folder);
}

} // namespace

// Adds the steps and readings the download tests share. Folder and Row are tied to document
// EP1000001 and download row 0, so a test that downloads a second document reads its cell and
// folder directly.
class EpoDownload : public EpoFixture {
protected:
    // Searches, selects the first hit (document EP1000001) and downloads it with `options`.
    void DownloadFirst(const std::string& options) {
        // Stored before the reset, so that the options are in place when the page starts afresh.
        // The reset also makes row 0 the row of this download.
        shell.SetPreference("DL_E", options);
        page->OnReset();
        SearchFor("widget");
        SelectResult(0);
        page->OnDownload();
    }
    void SetDocument(const officesim::EpoDocument& doc) {
        // The lock ends with this function, leaving the simulator free to answer the requests that
        // follow.
        auto lock = sim.Lock();
        sim.config.defaultDocument = doc;
    }
    fs::path Folder() const { return shell.saveDir / "EPO" / "EP1000001"; }
    // Page numbers in the order they were asked for, so comparing with a list also shows where a
    // download stopped. Each request must carry pageNumber, as the lookup result is used directly.
    std::vector<int> PdfPagesRequested() {
        std::vector<int> out;
        for (const auto& r : Requests("/espacenetDocument.pdf"))
            out.push_back(std::stoi(r.params.find("pageNumber")->second));
        return out;
    }
    std::string Row() const { return Cell(IDC_DOWNLOADS, 0, 3); }
    // Looks through the cell history because the final text alone would hide a "Download Complete"
    // that was shown for a moment and then replaced by an error.
    bool RowEverComplete() const {
        for (const auto& [row, text] : view.cellHistory) {
            if (text == "Download Complete")
                return true;
        }
        return false;
    }
};

TEST_F(EpoDownload, FullDocumentMergesTwelvePagesInOrderAndTrashesExactlyThePageFiles) {
    // Switches on opening the result after the download, which the check of shell.opened near the
    // end relies on.
    shell.SetPreference("V_E", "1");
    // Without FUN and section tokens the document is fetched whole and merged into one file.
    DownloadFirst("IMY");
    EXPECT_EQ(Row(), "Download Complete");
    EXPECT_EQ(view.GetText(IDC_PDF_STATUS), "Complete");
    EXPECT_EQ(view.GetText(IDC_HTML_STATUS), "Complete");
    const fs::path merged = Folder() / "EP1000001-FULL.pdf";
    ASSERT_TRUE(fs::exists(merged));
    EXPECT_EQ(PageMarkers(merged), Expected(1, 12));

    std::vector<std::string> trashed;
    for (const auto& p : shell.trashed)
        trashed.push_back(p.filename().string());
    // The order of trashing does not matter, so both lists are sorted. They sort as text, which
    // puts page 10 before page 2, so the expected names need the same treatment.
    std::sort(trashed.begin(), trashed.end());
    std::vector<std::string> pageFiles;
    for (int n = 1; n <= 12; ++n)
        pageFiles.push_back("EP1000001--" + std::to_string(n) + ".pdf");
    std::sort(pageFiles.begin(), pageFiles.end());
    EXPECT_EQ(trashed, pageFiles);
    EXPECT_EQ(Files(Folder()),
              (std::vector<std::string>{"EP1000001-FULL.pdf", "EP1000001-biblio.htm", "EP1000001-claims.htm",
                                        "EP1000001-description.htm"}));
    // HTML pages are stored after the clean-up, with their content.
    const std::string biblio = ReadFile(Folder() / "EP1000001-biblio.htm");
    EXPECT_NE(biblio.find("BIBLIO-CONTENT EP1000001"), std::string::npos);
    // The fixture page carries this navigation and header text, and FixHtmlEpo has to cut it
    // before the file is saved.
    EXPECT_EQ(biblio.find("NAVIGATION"), std::string::npos);
    EXPECT_EQ(biblio.find("HEADER"), std::string::npos);
    EXPECT_NE(biblio.find("\r\n"), std::string::npos) << "line ends kept in saved files";
    EXPECT_NE(ReadFile(Folder() / "EP1000001-claims.htm").find("CLAIMS-CONTENT"), std::string::npos);

    // The downloader's progress texts went into the row as the transfers ran.
    std::vector<std::string> progress;
    for (const auto& [row, text] : view.cellHistory) {
        // rfind with position 0 tests for a prefix. The text is then cut at "->", which drops the
        // changing transfer figures; a text without an arrow is kept whole.
        if (row == 0 && (text.rfind("Requesting", 0) == 0 || text.rfind("Saving ", 0) == 0))
            progress.push_back(text.substr(0, text.find("->")));
    }
    for (const char* text :
         {"Requesting  Biblio", "Saving Biblio", "Requesting  Claims", "Requesting  1 of 12",
          "Saving 1 of 12", "Requesting  12 of 12", "Saving 12 of 12"})
        EXPECT_NE(std::find(progress.begin(), progress.end(), text), progress.end()) << text;

    EXPECT_EQ(shell.opened, std::vector<fs::path>{merged});
    EXPECT_EQ(Status(), "Idle");
    EXPECT_FALSE(shell.tabsLocked);
    EXPECT_FALSE(shell.busyFlag);
    // Equal counts show that each lock taken during the download was given back, which the final
    // tabsLocked state alone would not prove.
    EXPECT_EQ(shell.unlockCalls, shell.lockCalls);
}

// In the default document claims are pages 9 to 10 and drawings pages 11 to 12. Pages outside the
// chosen sections must not be requested at all.
TEST_F(EpoDownload, SectionsGiveOneFileEachWithTheirPages) {
    DownloadFirst("IMY-FUN-CLMY-DRWY");
    EXPECT_EQ(Row(), "Download Complete");
    EXPECT_EQ(PdfPagesRequested(), (std::vector<int>{9, 10, 11, 12}));
    EXPECT_EQ(PageMarkers(Folder() / "EP1000001-claims.pdf"), Expected(9, 10));
    EXPECT_EQ(PageMarkers(Folder() / "EP1000001-drawings.pdf"), Expected(11, 12));
    EXPECT_EQ(view.GetText(IDC_CLAIMS_STATUS), "Success");
    EXPECT_EQ(view.GetText(IDC_DRAWINGS_STATUS), "Success");
    // Two pages for each of the two sections; the page files go to the trash once the sections are
    // merged.
    EXPECT_EQ(shell.trashed.size(), 4u);
    EXPECT_FALSE(fs::exists(Folder() / "EP1000001-FULL.pdf"));
}

TEST_F(EpoDownload, PageFilesTheTrashRefusesAreKeptAndTheRowSaysSo) {
    shell.refuseTrash = true;
    DownloadFirst("IMY-FUN-CLMY-DRWY");
    // The merge itself worked, so the PDF box still says Complete; only the row tells that the
    // page files remain.
    EXPECT_EQ(Row(), "Complete->Page Files Kept (no Trash)");
    EXPECT_EQ(view.GetText(IDC_PDF_STATUS), "Complete");
    EXPECT_EQ(PageMarkers(Folder() / "EP1000001-claims.pdf"), Expected(9, 10));
    // Nothing was deleted: every page file is still beside the merged sections.
    for (int n = 9; n <= 12; ++n)
        EXPECT_TRUE(fs::exists(Folder() / ("EP1000001--" + std::to_string(n) + ".pdf"))) << n;
    EXPECT_TRUE(shell.trashed.empty());
}

// Each case pairs a document fault and an option string with the texts, requests and files it must
// leave. A failing page ends the download there: with page 5 at fault, pages 1 to 5 are requested,
// page 6 is not, and the four good page files stay.
TEST_F(EpoDownload, FailuresGiveTheirRowAndBoxTexts) {
    officesim::EpoDocument noFacsimile;
    noFacsimile.facsimile = false;
    officesim::EpoDocument detailFails;
    detailFails.detailStatus = 500;
    officesim::EpoDocument page5Missing;
    page5Missing.pageFaults[5] = "404";
    officesim::EpoDocument page5Html;
    // Here the reply has a body, but it is HTML where a PDF is due, so the download has to look at
    // the content to notice.
    page5Html.pageFaults[5] = "html";
    struct Case {
        const char* name;
        officesim::EpoDocument doc;
        std::string options;
        std::string row;
        std::string pdfBox;
        std::string claimsBox;
        std::vector<int> pdfPages;
        // False only for the failing detail page, because the text pages are saved before the PDF
        // pages are fetched.
        bool htmlSaved;
        std::vector<std::string> pageFilesLeft;
    } cases[] = {
        {"no facsimile", noFacsimile, "IMY-FUN-CLMY", "Done->No Fascimile Data", "N/A", " N/A", {}, true, {}},
        {"images off", officesim::EpoDocument{}, "IMN", "Download Complete", "", " ", {}, true, {}},
        {"detail page fails", detailFails, "IMY", "Download error!!!", "Failed", " ", {}, false, {}},
        {"404 on page 5",
         page5Missing,
         "IMY",
         "Download Failed!!!",
         "Failed",
         " ",
         {1, 2, 3, 4, 5},
         true,
         {"EP1000001--1.pdf", "EP1000001--2.pdf", "EP1000001--3.pdf", "EP1000001--4.pdf"}},
        {"HTML body on page 5",
         page5Html,
         "IMY",
         "Download Failed!!!",
         "Failed",
         " ",
         {1, 2, 3, 4, 5},
         true,
         {"EP1000001--1.pdf", "EP1000001--2.pdf", "EP1000001--3.pdf", "EP1000001--4.pdf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetDocument(c.doc);
        {
            auto lock = sim.Lock();
            // The request log grows over the whole test, so without this the page list of one case
            // would include those of the cases before it.
            sim.requests.clear();
        }
        view.cellHistory.clear();
        shell.trashed.clear();
        // Files from the previous case would otherwise count as left over from this one.
        fs::remove_all(Folder());
        DownloadFirst(c.options);
        EXPECT_EQ(Row(), c.row);
        EXPECT_EQ(view.GetText(IDC_PDF_STATUS), c.pdfBox);
        EXPECT_EQ(view.GetText(IDC_CLAIMS_STATUS), c.claimsBox);
        EXPECT_EQ(PdfPagesRequested(), c.pdfPages);
        EXPECT_EQ(fs::exists(Folder() / "EP1000001-biblio.htm"), c.htmlSaved);
        std::vector<std::string> pageFiles;
        for (const auto& f : Files(Folder())) {
            // Page files carry a double hyphen, as in "EP1000001--3.pdf", while results such as
            // "EP1000001-FULL.pdf" have a single one.
            if (f.find("--") != std::string::npos)
                pageFiles.push_back(f);
        }
        EXPECT_EQ(pageFiles, c.pageFilesLeft);
        EXPECT_FALSE(fs::exists(Folder() / "EP1000001-FULL.pdf"));
        EXPECT_TRUE(shell.trashed.empty());
        // Only the case with images off may show this text; the others must not show it even in
        // passing.
        if (c.row != "Download Complete") {
            EXPECT_FALSE(RowEverComplete());
        }
        // The marks set errors apart from the plain ending "Done->No Fascimile Data", for which no
        // error status is expected.
        if (c.row.find("!!!") != std::string::npos) {
            EXPECT_EQ(Status(), "Download Error!!!");
        }
        EXPECT_FALSE(shell.tabsLocked);
        EXPECT_FALSE(shell.busyFlag);
    }
}

// A page that looks like a PDF but cannot be read passes the fetch and fails the shared merge:
// the merge tells the user, the row fails, no merged file is left and every page file stays.
TEST_F(EpoDownload, FailedMergeKeepsEveryPageFile) {
    officesim::EpoDocument doc;
    doc.pageFaults[7] = "broken";
    SetDocument(doc);
    DownloadFirst("IMY");
    EXPECT_EQ(Row(), "Download error!!!");
    EXPECT_FALSE(RowEverComplete());
    EXPECT_EQ(view.GetText(IDC_PDF_STATUS), "Failed");
    EXPECT_EQ(Status(), "Download Error!!!");
    // One message for the whole merge. The check below compares only its beginning, so the rest of
    // the wording is free to change.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text.rfind("Some of the image files that are downloaded are not valid", 0),
              0u);
    EXPECT_FALSE(fs::exists(Folder() / "EP1000001-FULL.pdf"));
    // The temporary merge file must not be left behind either.
    EXPECT_FALSE(fs::exists(Folder() / "Temp-FULL.pdf"));
    int pageFiles = 0;
    for (const auto& f : Files(Folder()))
        pageFiles += f.find("--") != std::string::npos ? 1 : 0;
    // All twelve, page 7 included: the unreadable page was fetched and saved like the others, so
    // the failure belongs to the merge.
    EXPECT_EQ(pageFiles, 12);
    EXPECT_TRUE(shell.trashed.empty());
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_FALSE(shell.busyFlag);
}

// A page that is a good PDF of two pages merges without complaint, but the merged file then
// holds more pages than were fetched: the row fails and every fetched page file stays out of
// the trash, for the whole document and for a section.
TEST_F(EpoDownload, MergedPageCountOtherThanFetchedKeepsEveryPageFile) {
    const struct {
        const char* name;
        std::string options;
        // The page served as a two-page PDF. With page 4 the merged document would have 13 pages
        // for 12 files; with page 10 the claims would have 3 pages for 2 files.
        int twoPagePage;
        const char* merged;
    } cases[] = {
        {"whole document", "IMY", 4, "EP1000001-FULL.pdf"},
        {"claims section", "IMY-FUN-CLMY", 10, "EP1000001-claims.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        officesim::EpoDocument doc;
        doc.pageFaults[c.twoPagePage] = "twopages";
        SetDocument(doc);
        {
            auto lock = sim.Lock();
            sim.requests.clear();
        }
        view.cellHistory.clear();
        shell.trashed.clear();
        shell.opened.clear();
        fs::remove_all(Folder());
        DownloadFirst(c.options);
        const std::vector<int> fetched = PdfPagesRequested();
        ASSERT_FALSE(fetched.empty());
        // Guards the test itself: had the two-page file not been fetched, the checks below would
        // say nothing about the page count.
        EXPECT_NE(std::find(fetched.begin(), fetched.end(), c.twoPagePage), fetched.end());
        EXPECT_EQ(Row(), "Download error!!!");
        EXPECT_FALSE(RowEverComplete());
        EXPECT_EQ(Status(), "Download Error!!!");
        EXPECT_TRUE(shell.trashed.empty());
        std::vector<std::string> pageFiles, expected;
        for (const auto& f : Files(Folder()))
            if (f.find("--") != std::string::npos)
                pageFiles.push_back(f);
        for (int n : fetched)
            expected.push_back("EP1000001--" + std::to_string(n) + ".pdf");
        // The folder list is compared by name, where "--10.pdf" comes before "--9.pdf", while the
        // requests were made in page order.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(pageFiles, expected);
        // The merged file that failed the check is no result: it does not stay beside them.
        EXPECT_FALSE(fs::exists(Folder() / c.merged));
        EXPECT_TRUE(shell.opened.empty());
        EXPECT_FALSE(shell.busyFlag);
    }
}

TEST_F(EpoDownload, InconsistentPageCountSkipsTheSectionAndKeepsThePages) {
    officesim::EpoDocument doc;
    doc.pageCountOverride = 10; // the viewer says 10 pages but lists drawings on page 11
    SetDocument(doc);
    // Claims end on page 10 and fit the stated count. Drawings begin on page 11 and do not, so
    // that section alone is skipped.
    DownloadFirst("IMY-FUN-CLMY-DRWY");
    EXPECT_EQ(shell.messages, std::vector<std::string>{"Error in Page Counts"});
    EXPECT_EQ(view.GetText(IDC_DRAWINGS_STATUS), "Page Count Error");
    EXPECT_EQ(view.GetText(IDC_CLAIMS_STATUS), "Success");
    EXPECT_EQ(PageMarkers(Folder() / "EP1000001-claims.pdf"), Expected(9, 10));
    EXPECT_EQ(PdfPagesRequested(), (std::vector<int>{9, 10}));
    EXPECT_FALSE(fs::exists(Folder() / "EP1000001-drawings.pdf"));
    // One skipped section fails the whole row, even though the claims were merged and their box
    // says Success.
    EXPECT_EQ(Row(), "Download error!!!");
    EXPECT_FALSE(RowEverComplete());
    // Pages 9 and 10 are already in the merged claims file, yet they are kept because the row as a
    // whole failed.
    EXPECT_TRUE(shell.trashed.empty());
    EXPECT_TRUE(fs::exists(Folder() / "EP1000001--9.pdf"));
}

TEST_F(EpoDownload, StopMidDownloadAbortsTheRowAndLeavesThePageUsable) {
    officesim::EpoDocument doc;
    doc.pageFaults[5] = "stall";
    SetDocument(doc);
    {
        // Far longer than Stop could honestly take: the page is still held when the download
        // ends, unless the download waited for it.
        auto lock = sim.Lock();
        sim.config.stallLimit = std::chrono::seconds(30);
    }
    // lockedAfterStop begins as true and is only ever and-ed, so a single pump with unlocked tabs
    // after the stop leaves it false.
    bool stopped = false, lockedAfterStop = true;
    // Called while the download waits for its transfer, so Stop arrives in the middle of
    // OnDownload, the way a click would.
    shell.onPump = [&] {
        // A held count of 1 means page 5 has been requested and is being stalled. The flag makes
        // sure Stop is pressed once only.
        if (!stopped && sim.HeldCount() == 1) {
            page->OnStopDownload();
            stopped = true;
        } else if (stopped) {
            lockedAfterStop = lockedAfterStop && shell.tabsLocked;
        }
    };
    DownloadFirst("IMY");
    ASSERT_TRUE(stopped);
    EXPECT_EQ(sim.HeldCount(), 1) << "the download waited for the held page instead of ending at Stop";
    EXPECT_TRUE(lockedAfterStop);
    EXPECT_EQ(Row(), "Download Aborted!!!");
    EXPECT_EQ(view.GetText(IDC_PDF_STATUS), "");
    EXPECT_EQ(PdfPagesRequested(), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(fs::exists(Folder() / "EP1000001-FULL.pdf"));
    // The interrupted page must leave no file, not even a partial one.
    EXPECT_FALSE(fs::exists(Folder() / "EP1000001--5.pdf"));
    EXPECT_TRUE(shell.trashed.empty());
    EXPECT_FALSE(RowEverComplete());
    EXPECT_FALSE(shell.tabsLocked);
    EXPECT_FALSE(shell.busyFlag);
    EXPECT_EQ(shell.lockCalls, shell.unlockCalls);

    // The next download runs normally and keeps the stopped row.
    shell.onPump = nullptr;
    // Frees the request still held from page 5 before a sound document is served again.
    sim.ReleaseStalls();
    SetDocument(officesim::EpoDocument{});
    // Goes straight to the page instead of through DownloadFirst, whose reset would start the list
    // anew. That is why the stopped download is still row 0 and the second hit becomes row 1.
    SelectResult(1);
    page->OnDownload();
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 0, 3), "Download Aborted!!!");
    EXPECT_EQ(Cell(IDC_DOWNLOADS, 1, 3), "Download Complete");
    EXPECT_TRUE(fs::exists(shell.saveDir / "EPO" / "EP1000002" / "EP1000002-FULL.pdf"));
}

TEST_F(EpoDownload, LinksAndNamesFromTheServerCannotLeaveTheirPlace) {
    // from is replaced by to in the result list before the page reads it, and row is the text the
    // download must then end with.
    struct Case {
        const char* from;
        const char* to;
        const char* row;
    } cases[] = {
        // A detail link that would name another host.
        {"href=\"/publicationDetails/biblio?CC=EP", "href=\"@evil.example/publicationDetails/biblio?CC=EP",
         "Download error!!!"},
        {"href=\"/publicationDetails/biblio?CC=EP", "href=\"//evil.example/publicationDetails/biblio?CC=EP",
         "Download error!!!"},
        // A document name with nothing usable left.
        {"CC=EP&amp;NR=1000001&amp;", "CC=..&amp;NR=.-/&amp;", "No Matching Patent!!!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        {
            auto lock = sim.Lock();
            sim.requests.clear();
            const std::string from = c.from, to = c.to;
            // The lambda holds its own copies, since the simulator calls it later, when it serves
            // the result page.
            sim.config.mutateResults = [from, to](std::string html) {
                offices::ReplaceAll(html, from, to);
                return html;
            };
        }
        DownloadFirst("IMY");
        EXPECT_EQ(Row(), c.row);
        // None of the cases gets as far as asking for the detail page, so the link and the name
        // are both judged before any request.
        EXPECT_TRUE(Requests("/publicationDetails/biblio").empty());
        // Only the working folder exists, so no folder was made from the altered name or link.
        EXPECT_EQ(Files(shell.saveDir / "EPO"), std::vector<std::string>{"Temp"});
    }
}

// EP and WIPO downloads: the bibliographic page is saved from the hit's own detail link (the
// text links of the detail page are not taken), and a document without a facsimile is named by
// its number alone.
TEST_F(EpoDownload, EpAndWipoSaveTheDetailPageAndNameDocumentsWithoutFacsimileByNumber) {
    // For EP and WIPO the host name is also the collection, so the simulator's address with its
    // port is what the DB parameter must carry.
    const std::string host = "127.0.0.1:" + std::to_string(port);
    officesim::EpoDocument noFacsimile;
    noFacsimile.facsimile = false;
    struct Case {
        int database;
        officesim::EpoDocument doc;
        std::string folder;
        std::vector<std::string> files;
        std::string row;
        bool pdfPages;
    } cases[] = {
        {1,
         officesim::EpoDocument{},
         "EP1000001",
         {"EP1000001-FULL.pdf", "EP1000001-biblio.htm"},
         "Download Complete",
         true},
        {2,
         officesim::EpoDocument{},
         "EP1000001",
         {"EP1000001-FULL.pdf", "EP1000001-biblio.htm"},
         "Download Complete",
         true},
        {1, noFacsimile, "1000001", {"1000001-biblio.htm"}, "Done->No Fascimile Data", false},
        {2, noFacsimile, "1000001", {"1000001-biblio.htm"}, "Done->No Fascimile Data", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.database) + " " + c.folder);
        SetDocument(c.doc);
        // The document folder is called EP1000001 in some cases and 1000001 in others, so the
        // whole office folder is removed and not just Folder().
        fs::remove_all(shell.saveDir / "EPO");
        // Checks the database button; the reset after it makes SelectDatabase read that button and
        // set the host and collection. DownloadFirst resets once more, and the choice survives
        // because the button stays checked.
        page->ApplyStartMode(0, c.database);
        page->OnReset();
        {
            auto lock = sim.Lock();
            sim.requests.clear();
        }
        DownloadFirst("IMY");
        EXPECT_EQ(Row(), c.row);
        const fs::path folder = shell.saveDir / "EPO" / c.folder;
        EXPECT_EQ(Files(folder), c.files);
        EXPECT_EQ(Files(shell.saveDir / "EPO"), (std::vector<std::string>{c.folder, "Temp"}));
        const std::string biblio = ReadFile(folder / (c.folder + "-biblio.htm"));
        EXPECT_NE(biblio.find("BIBLIO-CONTENT EP1000001"), std::string::npos);

        // Detail page and saved page: the same address, the hit's link on the collection's host.
        const auto details = Requests("/publicationDetails/biblio");
        // One request reads the details and one saves the page. Equal parameters show that the
        // saved page comes from the hit's own link.
        ASSERT_EQ(details.size(), 2u);
        EXPECT_EQ(details[1].params, details[0].params);
        const std::multimap<std::string, std::string> linkParams = {{"CC", "EP"},         {"NR", "1000001"},
                                                                    {"date", "20000101"}, {"DB", host},
                                                                    {"locale", "en_EP"},  {"KC", "A1"}};
        EXPECT_EQ(details[0].params, linkParams);
        EXPECT_TRUE(Requests("/publicationDetails/description").empty());
        EXPECT_TRUE(Requests("/publicationDetails/claims").empty());
        // PDF pages must be requested exactly when the case has a facsimile, so a needless request
        // fails the test just as a missing one does.
        EXPECT_EQ(!PdfPagesRequested().empty(), c.pdfPages);
        if (c.pdfPages) {
            EXPECT_EQ(PageMarkers(folder / (c.folder + "-FULL.pdf")), Expected(1, 12));
        }
    }
}

// A page count past the bound, or the largest int, fails the row with the page-count number
// before any page is asked for: the row reads as an error and nothing is saved for it.
TEST_F(EpoDownload, APageCountPastTheBoundFailsTheRowBeforeAnyPage) {
    // The second value is the largest 32-bit int, where even adding one would overflow, so the
    // count has to be rejected before it is used in sums or loops.
    for (int count : {1'000'001, 2'147'483'647}) {
        SCOPED_TRACE(count);
        officesim::EpoDocument doc;
        doc.pageCountOverride = count;
        SetDocument(doc);
        {
            auto lock = sim.Lock();
            sim.requests.clear();
        }
        view.cellHistory.clear();
        DownloadFirst("IMY");
        EXPECT_EQ(page->m_engine.m_nErrorCode, 629);
        EXPECT_EQ(Row(), "Download error!!!");
        EXPECT_EQ(view.GetText(IDC_PDF_STATUS), "Failed");
        EXPECT_EQ(Status(), "Download Error!!!");
        EXPECT_FALSE(RowEverComplete());
        // The viewer page that states the count is read once, and the download ends there.
        EXPECT_EQ(Requests("/maximizedOriginalDocument").size(), 1u);
        EXPECT_TRUE(PdfPagesRequested().empty());
        EXPECT_EQ(Files(shell.saveDir / "EPO"), std::vector<std::string>{"Temp"});
        // Unlike the count that contradicts the section list, a count past the bound shows no
        // message box; the row and status carry the error.
        EXPECT_TRUE(shell.messages.empty());
    }
}

// With the EP or WIPO collection a document without a facsimile is named by its number alone;
// a number with no letter or digit leaves no name, and the row fails as no match instead of
// saving "-biblio.htm" in the office folder.
TEST_F(EpoDownload, ANumberLeavingNoNameFailsTheRowWithoutAFile) {
    officesim::EpoDocument noFacsimile;
    noFacsimile.facsimile = false;
    SetDocument(noFacsimile);
    // Selects EP, where the name comes from the number alone. In the worldwide collection the
    // country code would still be part of it.
    page->ApplyStartMode(0, 1);
    page->OnReset();
    {
        auto lock = sim.Lock();
        sim.config.mutateResults = [](std::string html) {
            // Only NR is changed and the link keeps its form, so the hit is listed and its detail
            // page can still be fetched.
            offices::ReplaceAll(html, "NR=1000001&amp;", "NR=.-/&amp;");
            return html;
        };
    }
    DownloadFirst("IMY");
    EXPECT_EQ(page->m_engine.m_nErrorCode, 616);
    EXPECT_EQ(Row(), "No Matching Patent!!!");
    EXPECT_EQ(Status(), "Download Error!!!");
    // Saving the bibliographic page would take a second request to the same address, so a single
    // one shows that the row failed before saving began.
    EXPECT_EQ(Requests("/publicationDetails/biblio").size(), 1u) << "the detail page only";
    EXPECT_EQ(Files(shell.saveDir / "EPO"), std::vector<std::string>{"Temp"});
}

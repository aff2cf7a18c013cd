// Saving a 12-page patent from the simulated image server: merged, per page, a range, its four
// sections, and pages that come as HTML, cut off, or while the user stops the run.
#include "viewercontrol/UsptoSave.h"

#include "viewercontrol/UsptoNavigation.h"

#include <officesim/Fixtures.h>
#include <officesim/Simulator.h>
#include <officesim/UsptoPages.h>
#include <testing/RunCommand.h>
#include <testing/TempFolder.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace fs = std::filesystem;
using namespace viewer;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Keeps whole reports, because the tests look at their page and explanation. The onStatus hook
// lets a test act in the middle of a save, which otherwise does not return before it has finished.
struct Site : DataPathSite, SaveSite {
    ViewRuns runs;
    std::vector<std::string> messages;
    std::vector<TransferReport> reports;
    std::function<void()> onStatus;
    ViewRuns& Runs() override { return runs; }
    void SetStatus(const std::string&) override {
        // Most tests leave the hook empty, and calling an empty std::function throws.
        if (onStatus)
            onStatus();
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void ShowReport(const TransferReport& report) override { reports.push_back(report); }
};

// Reads back the label drawn into each page of a TIFF, in file order. A page whose label cannot be
// read gives "?", so the list keeps its length and the comparison shows which page is wrong.
std::vector<std::string> Labels(const fs::path& tiff) {
    const std::string bytes = ReadFile(tiff);
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < officesim::CountTiffPages(bytes); ++i)
        labels.push_back(officesim::ReadTiffLabel(bytes, static_cast<int>(i)).value_or("?"));
    return labels;
}

std::vector<std::string> PageLabels(int first, int last) {
    std::vector<std::string> labels;
    for (int p = first; p <= last; ++p)
        labels.push_back("US5146634 P" + std::to_string(p));
    return labels;
}

// Sorted because a directory is listed in no particular order. Folders are included as well as
// files.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class UsptoSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        {
            // The lock guards the configuration shared with the server's handlers. The block ends
            // before Register and Start, so the lock is not held when requests come in.
            auto lock = pages.Lock();
            officesim::UsptoDocument doc;
            doc.pages = 12;
            // First pages only; each section runs up to the page before the next one: 1, 2 to 5, 6
            // to 9, and 10 to 12.
            doc.sections = {{"Front Page", 1}, {"Drawings", 2}, {"Specifications", 6}, {"Claims", 10}};
            pages.config.documents["5146634"] = doc;
        }
        pages.Register(sim);
        ASSERT_TRUE(sim.Start());
        // The cache lies inside the folder that the saves go to, so it appears in the listing made
        // by FilesIn().
        settings.cacheFolder = cache.Path() / "cache";
        data = std::make_unique<CTiffDataPath>(site, settings);
        // Filled in by hand, so a range can be saved without opening the patent through the
        // navigation first.
        document.prefix = sim.BaseUrl();
        document.idKey = "A1B2C3D4";
        document.number = "5146634";
    }
    void TearDown() override {
        // Answers held back by a "stall" are let go before the data path is destroyed, so no
        // transfer is left waiting for the server at that point.
        pages.ReleaseStalls();
        data.reset();
    }
    // Can be called while the server runs, hence the lock. A second call for the same page
    // replaces its fault.
    void Fault(int page, const char* kind) {
        auto lock = pages.Lock();
        pages.config.documents["5146634"].pageFaults[page] = kind;
    }
    // With saveFormat 1 just the TIFF is written; the tests that expect a PDF as well pass 0.
    UsptoSaveChoice Choice(int first, int last, bool perPage = false, int saveFormat = 1) {
        UsptoSaveChoice c;
        c.first = first;
        c.last = last;
        c.options.chosen = folder() / "5146634.tif";
        c.options.perPage = perPage;
        c.options.saveFormat = saveFormat;
        return c;
    }
    fs::path folder() const { return cache.Path(); }

    officesim::Simulator sim;
    officesim::UsptoPages pages;
    testsupport::TempFolder cache;
    DataPathSettings settings;
    Site site;
    std::unique_ptr<CTiffDataPath> data;
    UsptoDocument document;
};

TEST_F(UsptoSaveTest, MergedSaveHoldsEveryPageAsGroup4AndItsPdf) {
    const SaveRunResult r = SaveUsptoRange(*data, document, site.runs, site, Choice(1, 12, false, 0));
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(Labels(folder() / "5146634.tif"), PageLabels(1, 12));
    // pdfimages prints one line for each image with its encoding as a column. Counting " ccitt "
    // with its blanks therefore counts the fax-coded images, one for each of the 12 pages.
    const std::string images =
        testsupport::RunCommand("pdfimages -list '" + (folder() / "5146634.pdf").string() + "'");
    int ccittImages = 0;
    for (std::size_t at = images.find(" ccitt "); at != std::string::npos;
         at = images.find(" ccitt ", at + 1))
        ++ccittImages;
    EXPECT_EQ(ccittImages, 12) << images;
    EXPECT_NE(images.find("ccitt"), std::string::npos) << images;
    EXPECT_TRUE(site.reports.empty());
    EXPECT_FALSE(site.runs.saving);
}

TEST_F(UsptoSaveTest, PerPageAndRangeNames) {
    EXPECT_TRUE(SaveUsptoRange(*data, document, site.runs, site, Choice(3, 5)).complete);
    EXPECT_EQ(Labels(folder() / "5146634.tif"), PageLabels(3, 5));
    // Page files are named by page number without leading zeros, from 5146634-1.tif to
    // 5146634-12.tif. Each must hold its own page and no other.
    EXPECT_TRUE(SaveUsptoRange(*data, document, site.runs, site, Choice(1, 12, true)).complete);
    for (int p = 1; p <= 12; ++p)
        EXPECT_EQ(Labels(folder() / ("5146634-" + std::to_string(p) + ".tif")), PageLabels(p, p)) << p;
}

TEST_F(UsptoSaveTest, HtmlOrCutPageLeavesTheEarlierSave) {
    for (const char* kind : {"html", "cut"}) {
        // The second round replaces the "html" fault on page 7 with "cut", and the earlier save is
        // written anew, so both rounds start alike.
        Fault(7, kind);
        WriteFile(folder() / "5146634.tif", "an earlier save");
        site.reports.clear();
        site.messages.clear();
        // Both formats are asked for, so the missing PDF below shows that the broken run left none
        // behind.
        const SaveRunResult r = SaveUsptoRange(*data, document, site.runs, site, Choice(1, 12, false, 0));
        EXPECT_FALSE(r.complete) << kind;
        EXPECT_EQ(r.firstMissing, 7) << kind;
        EXPECT_EQ(ReadFile(folder() / "5146634.tif"), "an earlier save") << kind;
        EXPECT_FALSE(fs::exists(folder() / "5146634.pdf")) << kind;
        ASSERT_EQ(site.reports.size(), 1u) << kind << ": one report, at the page";
        EXPECT_TRUE(site.reports.back().explanation.starts_with("Save Process is not complete")) << kind;
        EXPECT_EQ(site.reports.back().page, 7) << kind;
    }
}

TEST_F(UsptoSaveTest, AbortDuringAStalledPageStopsTheRun) {
    Fault(4, "stall");
    WriteFile(folder() / "5146634.tif", "an earlier save");
    bool stop = false;
    site.onStatus = [&] {
        // Waits until page 4 is the one being transferred. `stop` is set before Abort, so a status
        // set from within Abort does not abort a second time.
        if (site.runs.saveCounter == 4 && data->Running() && !stop) {
            stop = true;
            data->Abort(true);
        }
    };
    // Abort ends the transfer under way, while the last argument tells the save loop that the user
    // wants the whole run to stop.
    const SaveRunResult r =
        SaveUsptoRange(*data, document, site.runs, site, Choice(1, 12), [&] { return stop; });
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.abortPage, 4);
    EXPECT_EQ(SaveFinishedStatus(false, r.aborted, r.abortPage), "Save Abort:Page-4");
    EXPECT_EQ(ReadFile(folder() / "5146634.tif"), "an earlier save");
    // No file of pages 1 to 3 is left over: just the earlier save and the cache folder remain.
    EXPECT_EQ(FilesIn(folder()), (std::vector<std::string>{"5146634.tif", "cache"}));
}

TEST_F(UsptoSaveTest, SectionsGiveOneFileEach) {
    UsptoNavigation navigation(*data, site, "http://www.uspto.gov/");
    // The sections are known to the navigation and not to the plain document, so the patent has to
    // be opened before its sections can be saved.
    ASSERT_TRUE(navigation.StartUsptoDocument(
        sim.BaseUrl() + "/.DImg?Docid=US5146634&PageNum=1&IDKey=A1B2C3D4&ImgFormat=tif"));
    SaveRunOptions options;
    options.chosen = folder() / "5146634.tif";
    options.saveFormat = 1;
    std::vector<SaveRunResult> results;
    // The flags stand for the front page, drawings, specifications and claims, in that order. Each
    // chosen section gives one result and one file with its own suffix.
    ASSERT_TRUE(
        SaveUsptoSections(navigation, *data, site.runs, site, {true, true, true, true}, options, &results));
    EXPECT_EQ(results.size(), 4u);
    EXPECT_EQ(Labels(folder() / "5146634-pg1.tif"), PageLabels(1, 1));
    EXPECT_EQ(Labels(folder() / "5146634-drw.tif"), PageLabels(2, 5));
    EXPECT_EQ(Labels(folder() / "5146634-spe.tif"), PageLabels(6, 9));
    EXPECT_EQ(Labels(folder() / "5146634-clm.tif"), PageLabels(10, 12));
    EXPECT_TRUE(site.messages.empty());
}

TEST_F(UsptoSaveTest, SectionsThatCannotBeLocatedAreReported) {
    {
        auto lock = pages.Lock();
        // Section 4 is the claims: its answer will lack the page number.
        pages.config.documents["5146634"].sectionFaults[4] = "nopagenum";
    }
    UsptoNavigation navigation(*data, site, "http://www.uspto.gov/");
    ASSERT_TRUE(navigation.StartUsptoDocument(
        sim.BaseUrl() + "/.DImg?Docid=US5146634&PageNum=1&IDKey=A1B2C3D4&ImgFormat=tif"));
    SaveRunOptions options;
    options.chosen = folder() / "5146634.tif";
    // Just the drawings are asked for, yet the save fails because the claims cannot be located.
    // The run gives one message and writes nothing, although the drawings' own lookup has no
    // fault.
    EXPECT_FALSE(SaveUsptoSections(navigation, *data, site.runs, site, {false, true, false, false}, options));
    EXPECT_EQ(site.messages, std::vector<std::string>{std::string(kSectionsUnknown)});
    EXPECT_FALSE(fs::exists(folder() / "5146634-drw.tif"));
}

} // namespace

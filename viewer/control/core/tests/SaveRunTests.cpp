/*
 * Exercises saving from end to end: file names, range checks, the save run itself, saving while
 * printing, error reports, opening the result, the options dialog's model and the stored settings.
 * A fake source supplies small labelled pages, the run writes real files into a private folder,
 * and the tests read those files back to see which pages they hold. A recording site collects what
 * the user would have been told. The desktop folders must be set up before GIO is first used, so a
 * global test environment does it ahead of every test.
 */
#include "viewercontrol/SaveOptionsModel.h"
#include "viewercontrol/SaveRun.h"

#include "desktop/Desktop.h"
#include "officesim/Fixtures.h"
#include "testing/RecordingMessageSink.h"
#include "testing/SettingsRootTest.h"
#include "testing/TempFolder.h"
#include "viewershared/CPalometApp.h"

#include <filesystem>
#include <raster/ImageLibrary.h>
#include <raster/ViewerFile.h>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

namespace fs = std::filesystem;
using namespace viewer;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// GIO reads the XDG folders once per process: one private set for the whole program (the trash
// and the default programs live there), with only the MIME database of the system.
class DesktopFolders : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "save-test-XXXXXX").string();
        // mkdtemp replaces the X's inside the string's own buffer, so pattern holds the real
        // folder name only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "data" / "applications");
        fs::create_directories(root / "config");
        fs::create_directories(root / "system");
        // The error code keeps a failed link from throwing and ending the setup.
        std::error_code ec;
        fs::create_directory_symlink("/usr/share/mime", root / "system" / "mime", ec);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (root / "system").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (root / "config-system").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        // Cleanup is best effort: with the error code given, a folder that cannot be removed does
        // not throw.
        fs::remove_all(root, ec);
    }
    static inline fs::path root;
};
// Registered during static initialisation, before the tests start. GoogleTest owns the object and
// deletes it, so it must not be freed here.
const auto* const g_folders = ::testing::AddGlobalTestEnvironment(new DesktopFolders);

// A save folder on the trash's file system.
fs::path SaveFolder(const char* name) {
    fs::path folder = DesktopFolders::root / "save" / name;
    // Emptied first, because many tests compare the complete folder listing and a leftover file
    // would fail them.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Pages labelled "P1", "P2", ... (group 4, small), decoded once for the whole program.
const raster::Image& LabelledPage(int page) {
    // References handed out stay valid while further pages are added, since std::map does not move
    // its elements on insertion.
    static std::map<int, raster::Image> pages;
    auto it = pages.find(page);
    if (it != pages.end())
        return it->second;
    // The page files lie directly under the root, outside the save folders, so they never show up
    // in a listing made by FilesIn.
    const fs::path file = DesktopFolders::root / ("page" + std::to_string(page) + ".tif");
    WriteFile(file, officesim::MakeLabelledG4Tiff("P" + std::to_string(page), 320, 120));
    raster::ViewerDocument document;
    raster::Image image;
    EXPECT_EQ(document.Open(file), raster::kOk);
    EXPECT_EQ(document.LoadPage(0, image), raster::kOk);
    return pages.emplace(page, std::move(image)).first->second;
}

// Pages 1..n; at `faultPage` the fault given happens instead.
class FakeSource : public SavePageSource {
public:
    // Pages count from 1, so the default 0 means that no page fails.
    int faultPage = 0;
    PageArrival fault = PageArrival::NotImage;
    std::vector<int> fetched;
    PageArrival FetchPage(int page, raster::Image& image) override {
        // Recorded before the fault is looked at, so the failing page counts as asked for: a stop
        // at page 7 leaves 7 entries.
        fetched.push_back(page);
        if (page == faultPage)
            return fault;
        image = LabelledPage(page);
        return PageArrival::Image;
    }
};

std::vector<std::string> Labels(const fs::path& tiff) {
    const std::string bytes = ReadFile(tiff);
    std::vector<std::string> labels;
    // A page whose label cannot be read still adds a "?", so the list is as long as the file has
    // pages and a comparison shows which one is wrong.
    for (std::size_t i = 0; i < officesim::CountTiffPages(bytes); ++i)
        labels.push_back(officesim::ReadTiffLabel(bytes, static_cast<int>(i)).value_or("?"));
    return labels;
}

std::vector<std::string> PageLabels(int first, int last) {
    std::vector<std::string> labels;
    for (int p = first; p <= last; ++p)
        labels.push_back("P" + std::to_string(p));
    return labels;
}

// Every compression tag of the file.
std::vector<int> Compressions(const fs::path& tiff) {
    std::vector<int> codes;
    TIFF* t = TIFFOpen(tiff.c_str(), "r");
    if (!t)
        return codes;
    // TIFFOpen has already read the first directory, so the tag is fetched before moving on; a
    // plain while loop would skip page one.
    do {
        // TIFFGetField is variadic and stores a 16-bit value for this tag, so the variable must
        // have exactly this width.
        std::uint16_t c = 0;
        TIFFGetField(t, TIFFTAG_COMPRESSION, &c);
        codes.push_back(c);
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    return codes;
}

// Files in the folder, hidden ones too.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator promises no order. After sorting, '-' comes before '.', so "N-drw.tif"
    // stands ahead of "N.tif" in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps reports and plain messages in separate lists, so a test can require one kind and rule out
// the other.
class RecordingSite : public SaveSite {
public:
    void ShowReport(const TransferReport& report) override { reports.push_back(report); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<TransferReport> reports;
    std::vector<std::string> messages;
};

// Only the single-page mode puts the page number into the offered name; the whole-document and
// section modes ignore the 7. The multi-page mode drops just the last extension, so "scan.v2.tif"
// is offered as "scan.v2".
TEST(SaveNames, OfferedAndWrittenNamesFollowTheMode) {
    const std::string f = "/save/5146634/";
    EXPECT_EQ(OfferedSaveName(SaveMode::UsptoSingle, f, "5146634", 7), "/save/5146634/5146634-7.tif");
    EXPECT_EQ(OfferedSaveName(SaveMode::UsptoAll, f, "5146634", 7), "/save/5146634/5146634.tif");
    EXPECT_EQ(OfferedSaveName(SaveMode::UsptoSections, f, "5146634", 7), "/save/5146634/5146634.tif");
    EXPECT_EQ(OfferedSaveName(SaveMode::MultiPage, "/save/", "", 1, "/docs/scan.v2.tif"), "/save/scan.v2");

    struct Case {
        const char* chosen;
        const char* suffix;
        const char* written;
    } cases[] = {
        {"/save/N/N.tif", "-3", "/save/N/N-3.tif"},
        {"/save/N/N.tif", "-drw", "/save/N/N-drw.tif"},
        {"/save/a.tif.d/N.tiff", "-clm", "/save/a.tif.d/N-clm.tiff"}, // only the file's own extension
        {"/save/N", "-pg1", "/save/N-pg1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SuffixedName(c.chosen, c.suffix), fs::path(c.written)) << c.chosen << c.suffix;
    // The section suffix goes on first and the page number after it, which gives "N-spe-2.tif".
    EXPECT_EQ(PageFileName(SuffixedName("/s/N.tif", "-spe"), 2), fs::path("/s/N-spe-2.tif"));
    const char* suffixes[] = {"-pg1", "-drw", "-spe", "-clm"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(SectionSuffix(i), suffixes[i]);
    EXPECT_EQ(SectionSuffix(4), "");
}

// The folder name contains ".tif" as well, so replacing the first match in the whole path would
// point to a folder that does not exist.
TEST(SaveNames, OpenedFileReplacesTheExtensionOnly) {
    EXPECT_EQ(SavedFileToOpen("/home/u/my.tif files/N.tif", true), fs::path("/home/u/my.tif files/N.pdf"));
    EXPECT_EQ(SavedFileToOpen("/home/u/my.tif files/N.tif", false), fs::path("/home/u/my.tif files/N.tif"));
}

// With 12 pages, 3 to 13 is refused for its end and 5 to 3 for its order. A one-page range counts
// as the current page only if that page is the one shown: 4 to 4 is SingleCurrent on page 4 but an
// ordinary range on page 2.
TEST(SaveRange, RefusedAndSinglePageRanges) {
    struct Case {
        int from, to, count, current;
        SaveRangeCheck::Kind kind;
        std::string_view message;
    } cases[] = {
        {3, 5, 12, 1, SaveRangeCheck::Range, ""},
        {3, 13, 12, 1, SaveRangeCheck::Refused, kEndOutOfRange},
        {5, 3, 12, 1, SaveRangeCheck::Refused, kRangeInvalid},
        {4, 4, 12, 4, SaveRangeCheck::SingleCurrent, ""},
        {4, 4, 12, 2, SaveRangeCheck::Range, ""}, // one page elsewhere: a one-page run
        {0, 2, 12, 1, SaveRangeCheck::Refused, kRangeInvalid},
    };
    for (const Case& c : cases) {
        const SaveRangeCheck check = CheckSaveRange(c.from, c.to, c.count, c.current);
        EXPECT_EQ(check.kind, c.kind) << c.from << "-" << c.to;
        EXPECT_EQ(check.message, c.message) << c.from << "-" << c.to;
    }
}

TEST(SaveRun, MergedRunWritesEveryPageInOrderAsGroup4AndItsPdf) {
    const fs::path folder = SaveFolder("merged");
    RecordingSite site;
    // The last option is the save format: 0 keeps the TIFF and adds a PDF, 1 keeps the TIFF alone,
    // and 2 leaves only the PDF.
    SaveRun run({folder / "5146634.tif", "", false, raster::FileFormat::Tiff, raster::kTiffG4, 0}, site);
    FakeSource source;
    const SaveRunResult result = SaveLoop(run, source, 1, 12);
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.written, 12);
    EXPECT_EQ(result.lastFile, folder / "5146634.tif");
    EXPECT_EQ(Labels(folder / "5146634.tif"), PageLabels(1, 12));
    EXPECT_EQ(Compressions(folder / "5146634.tif"), std::vector<int>(12, COMPRESSION_CCITTFAX4));
    EXPECT_TRUE(fs::exists(folder / "5146634.pdf"));
    // The exact listing also shows that no temporary file stays behind after a good run.
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"5146634.pdf", "5146634.tif"}));
    EXPECT_TRUE(site.reports.empty());
    EXPECT_TRUE(site.messages.empty());
}

TEST(SaveRun, ColourPageInABilevelRunIsKept) {
    const fs::path folder = SaveFolder("colour");
    RecordingSite site;
    SaveRun run({folder / "N.tif", "", false, raster::FileFormat::Tiff, raster::kTiffG4, 1}, site);
    run.Begin(1, 2);
    // An 8-bit page cannot be stored as Group 4, which holds one bit per pixel. The run must
    // therefore change the compression for this page alone, neither failing nor altering page 1.
    raster::Image grey;
    ASSERT_TRUE(grey.Allocate(32, 32, 8));
    EXPECT_TRUE(run.AddPage(1, &LabelledPage(1)));
    EXPECT_TRUE(run.AddPage(2, &grey));
    EXPECT_TRUE(run.Finish());
    EXPECT_EQ(Compressions(folder / "N.tif"),
              (std::vector<int>{COMPRESSION_CCITTFAX4, COMPRESSION_PACKBITS}));
}

// Three runs share one folder and differ only in suffix and per-page flag, so each must write
// under its own names and leave the others' files alone.
TEST(SaveRun, RangeSectionAndPerPageNames) {
    const fs::path folder = SaveFolder("names");
    RecordingSite site;
    FakeSource source;
    SaveRun range({folder / "N.tif", "", false, raster::FileFormat::Tiff, raster::kTiffG4, 1}, site);
    SaveLoop(range, source, 3, 5);
    EXPECT_EQ(Labels(folder / "N.tif"), PageLabels(3, 5));
    SaveRun section({folder / "N.tif", "-drw", false, raster::FileFormat::Tiff, raster::kTiffG4, 1}, site);
    SaveLoop(section, source, 2, 4);
    EXPECT_EQ(Labels(folder / "N-drw.tif"), PageLabels(2, 4));
    SaveRun perPage({folder / "N.tif", "", true, raster::FileFormat::Tiff, raster::kTiffG4, 1}, site);
    EXPECT_TRUE(SaveLoop(perPage, source, 1, 3).complete);
    for (int p = 1; p <= 3; ++p)
        EXPECT_EQ(Labels(folder / ("N-" + std::to_string(p) + ".tif")), PageLabels(p, p));
    // SAVE_Format 1: no PDF anywhere.
    EXPECT_EQ(FilesIn(folder),
              (std::vector<std::string>{"N-1.tif", "N-2.tif", "N-3.tif", "N-drw.tif", "N.tif"}));
}

// A page that does not arrive as an image, or a stop, never leaves a complete-looking file: the
// earlier save stays byte for byte, no PDF is made, nothing is left beside it.
TEST(SaveRun, FaultMidRunKeepsTheEarlierFile) {
    struct Case {
        const char* name;
        PageArrival fault;
        bool reported;
    } cases[] = {{"html", PageArrival::NotImage, true}, {"abort", PageArrival::Aborted, false}};
    for (const Case& c : cases) {
        const fs::path folder = SaveFolder(c.name);
        WriteFile(folder / "N.tif", "an earlier save");
        RecordingSite site;
        FakeSource source;
        source.faultPage = 7;
        source.fault = c.fault;
        SaveRun run({folder / "N.tif", "", false, raster::FileFormat::Tiff, raster::kTiffG4, 0}, site);
        const SaveRunResult result = SaveLoop(run, source, 1, 12);
        EXPECT_FALSE(result.complete) << c.name;
        EXPECT_EQ(ReadFile(folder / "N.tif"), "an earlier save") << c.name;
        EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"N.tif"}) << c.name;
        EXPECT_TRUE(site.messages.empty()) << c.name;
        // A page that is no image is reported and the loop still asks for all 12 pages, though no
        // file comes of it. An abort ends the loop at page 7 and is not reported, since the user
        // asked for it.
        if (c.reported) {
            ASSERT_EQ(site.reports.size(), 1u) << c.name;
            EXPECT_EQ(site.reports[0].page, 7);
            EXPECT_TRUE(site.reports[0].explanation.starts_with("Save Process is not complete")) << c.name;
            EXPECT_EQ(source.fetched.size(), 12u) << "the loop goes on with the next page";
        } else {
            EXPECT_TRUE(site.reports.empty()) << c.name;
            EXPECT_TRUE(result.aborted);
            EXPECT_EQ(result.abortPage, 7);
            EXPECT_EQ(source.fetched.size(), 7u);
        }
    }
}

TEST(SaveRun, FailedAddIsReportedAndWritesNothingElsewhere) {
    const fs::path folder = SaveFolder("failed-add");
    WriteFile(folder / "N.tif", "an earlier save");
    RecordingSite site;
    SaveRun run({folder / "N.tif", "", false, raster::FileFormat::Tiff, raster::kTiffG4, 0}, site);
    // Begin, AddPage and Finish are called directly instead of through SaveLoop, so that the test
    // can spoil the temporary file between two pages.
    run.Begin(1, 3);
    EXPECT_TRUE(run.AddPage(1, &LabelledPage(1)));
    // Something else takes the half-written file's place: the next page cannot be added to it.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".N.tif."))
            WriteFile(entry.path(), "not a TIFF any more");
    EXPECT_FALSE(run.AddPage(2, &LabelledPage(2)));
    // Once a page is lost the run has to refuse the rest and fail in Finish as well; otherwise a
    // file without page 2 could replace the earlier save.
    EXPECT_FALSE(run.AddPage(3, &LabelledPage(3)));
    EXPECT_FALSE(run.Finish());
    ASSERT_GE(site.reports.size(), 1u);
    EXPECT_EQ(site.reports[0].heading, "SAVE ERROR-1001");
    EXPECT_EQ(site.reports[0].pageLine, "Page 2");
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(site.reports[0].reason.rfind("Please refer to FAQ's at ", 0), 0u);
    EXPECT_EQ(ReadFile(folder / "N.tif"), "an earlier save");
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"N.tif"});
}

TEST(SaveRun, PdfOnlyTrashesTheTiffOnlyAfterAGoodConversion) {
    const fs::path folder = SaveFolder("pdf-only");
    RecordingSite site;
    FakeSource source;
    SaveRun good({folder / "A.tif", "", false, raster::FileFormat::Tiff, raster::kTiffG4, 2}, site);
    EXPECT_TRUE(SaveLoop(good, source, 1, 2).complete);
    EXPECT_FALSE(fs::exists(folder / "A.tif"));
    EXPECT_TRUE(fs::exists(folder / "A.pdf"));
    // The TIFF is moved to the trash under the private data folder, not deleted, so the user could
    // still get it back.
    EXPECT_TRUE(fs::exists(DesktopFolders::root / "data" / "Trash" / "files" / "A.tif"));

    // A folder where the PDF should go makes the conversion fail: the TIFF stays.
    fs::create_directory(folder / "B.pdf");
    SaveRun bad({folder / "B.tif", "", false, raster::FileFormat::Tiff, raster::kTiffG4, 2}, site);
    SaveLoop(bad, source, 1, 2);
    EXPECT_EQ(Labels(folder / "B.tif"), PageLabels(1, 2));
    // The list is compared whole, so it also shows that the good run before it raised no message.
    EXPECT_EQ(site.messages, std::vector<std::string>{std::string(kPdfConversionError)});
}

TEST(SaveRun, PrintedPagesAreSavedAsTheyArrive) {
    const fs::path folder = SaveFolder("printed");
    WriteFile(folder / "N.tif", "an earlier save");
    RecordingSite site;
    {
        // The range 2 to 4 is fixed at construction. A page outside it is turned away without
        // harming the run, and page 4 completes the file with no separate call to finish.
        PrintedPageSaver saver({folder / "N.tif", "", false, raster::FileFormat::Tiff, raster::kTiffG4, 1},
                               site, 2, 4);
        EXPECT_FALSE(saver.SavePrintedPage(1, &LabelledPage(1))) << "outside the range";
        EXPECT_TRUE(saver.SavePrintedPage(2, &LabelledPage(2)));
        EXPECT_TRUE(saver.SavePrintedPage(3, &LabelledPage(3)));
        EXPECT_EQ(ReadFile(folder / "N.tif"), "an earlier save") << "replaced only when whole";
        EXPECT_TRUE(saver.SavePrintedPage(4, &LabelledPage(4)));
        EXPECT_TRUE(saver.Finished());
    }
    EXPECT_EQ(Labels(folder / "N.tif"), PageLabels(2, 4));

    // A page that was not fetched as an image, then the print run is stopped.
    PrintedPageSaver broken({folder / "N.tif", "", false, raster::FileFormat::Tiff, raster::kTiffG4, 1}, site,
                            1, 3);
    // A null image stands for a page that never arrived. It spoils the whole run, so even the good
    // page 2 is refused afterwards, and the file from the first saver keeps its pages 2 to 4.
    EXPECT_FALSE(broken.SavePrintedPage(1, nullptr));
    EXPECT_TRUE(broken.SavePrintedPage(2, &LabelledPage(2)) == false);
    broken.Abort(2);
    EXPECT_EQ(Labels(folder / "N.tif"), PageLabels(2, 4));
    EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"N.tif"});
}

// The heading carries the save step's own number, while the explanation carries the raster
// library's status, so the two codes must not be mixed up.
TEST(SaveErrors, ReportCarriesNumberPageAndLibraryText) {
    const TransferReport r = SaveErrorReport(kSaveWritePage, 5, raster::kWriteFailed);
    EXPECT_EQ(r.heading, "SAVE ERROR-1004");
    EXPECT_EQ(r.pageLine, "Page 5");
    EXPECT_EQ(r.shortLine, raster::StatusText(raster::kWriteFailed));
    EXPECT_EQ(r.explanation, "Error No: -11");
}

// Installs a desktop program for PDF files that records the file it was started with.
fs::path InstallPdfRecorder() {
    const fs::path folder = DesktopFolders::root / "tools";
    fs::create_directories(folder);
    const fs::path record = folder / "opened.txt";
    const fs::path script = folder / "record.sh";
    // The script writes to a ".part" file and then renames it, so the waiting test sees either no
    // record or the complete path, never half of it.
    WriteFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.string() + ".part\"\nmv \"" +
                          record.string() + ".part\" \"" + record.string() + "\"\n");
    // The desktop entry starts the script directly, so it needs the execute permission.
    fs::permissions(script, fs::perms::owner_all);
    const fs::path applications = DesktopFolders::root / "data" / "applications";
    WriteFile(applications / "save-test-recorder.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.string() +
                  " %f\nMimeType=application/pdf;\n");
    WriteFile(applications / "mimeapps.list",
              "[Default Applications]\napplication/pdf=save-test-recorder.desktop\n");
    return record;
}

TEST(OpenSavedFile, PdfReachesTheDefaultProgramAndAMissingViewerIsExplained) {
    const fs::path record = InstallPdfRecorder();
    const fs::path folder = SaveFolder("open");
    RecordingSite site;
    FakeSource source;
    SaveRun run({folder / "N.tif", "", false, raster::FileFormat::Tiff, raster::kTiffG4, 0}, site);
    ASSERT_TRUE(SaveLoop(run, source, 1, 2).complete);
    // The result names the TIFF, and asking for the PDF must open "N.pdf" beside it. The call does
    // not wait for the program it starts, hence the polling that follows.
    ASSERT_TRUE(OpenSavedFile(run.Result().lastFile, true, site));
    // The limit only guards a hang (at least 30 s); the program writes its record long before.
    for (int i = 0; i < 1500 && (!fs::exists(record) || ReadFile(record).empty()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadFile(record), (folder / "N.pdf").string());

    // No program for TIFF files here.
    EXPECT_FALSE(OpenSavedFile(run.Result().lastFile, false, site));
    ASSERT_EQ(site.messages.size(), 1u);
    EXPECT_TRUE(site.messages[0].starts_with("Sorvia cannot locate your TIFF Viewer.\n")) << site.messages[0];
    EXPECT_TRUE(NoReaderMessage(true).starts_with("Sorvia cannot locate your PDF Reader.\n"));
}

} // namespace

namespace {

using viewer::SaveOptionsContext;
using viewer::SaveOptionsModel;
using viewer::SaveOptionsValues;

// Each row sets the dialog's situation on the left and the expected layout on the right. The first
// two ranges stay available for a patent with direct saving or in settings mode, and none for a
// pair or a local file. Direct saving can be changed only in the settings of a patent, and a blank
// takes the place of the page count where no range applies.
TEST(SaveOptions, EnablingAndTextsPerUse) {
    struct Case {
        const char* name;
        bool settings, patent, pair, direct;
        std::array<bool, 4> ranges;
        const char* ok;
        bool defaults, directEnabled, open;
        const char* pages;
    } cases[] = {
        {"save, patent",
         false,
         true,
         false,
         false,
         {true, true, true, true},
         "Continue..",
         false,
         false,
         true,
         "12 Pages"},
        {"save, direct",
         false,
         true,
         false,
         true,
         {true, true, false, false},
         "Continue..",
         false,
         false,
         true,
         "12 Pages"},
        {"settings, patent",
         true,
         true,
         false,
         false,
         {true, true, false, false},
         "Save Settings",
         true,
         true,
         true,
         "12 Pages"},
        {"settings, local",
         true,
         false,
         false,
         false,
         {false, false, false, false},
         "Save Settings",
         true,
         false,
         false,
         " "},
        {"save, pair",
         false,
         true,
         true,
         false,
         {false, false, false, false},
         "Continue..",
         false,
         false,
         true,
         " "},
    };
    for (const Case& c : cases) {
        SaveOptionsContext context;
        context.settingsMode = c.settings;
        context.patentDocument = c.patent;
        context.pairMode = c.pair;
        context.pageCount = 12;
        SaveOptionsValues values;
        values.direct = c.direct;
        const viewer::SaveOptionsLayout l = SaveOptionsModel(context, values).Layout();
        EXPECT_EQ(l.rangeEnabled, c.ranges) << c.name;
        EXPECT_EQ(l.okLabel, c.ok) << c.name;
        EXPECT_EQ(l.showDefaultsEnabled, c.defaults) << c.name;
        EXPECT_EQ(l.modifyFormatEnabled, c.defaults) << c.name;
        EXPECT_EQ(l.directEnabled, c.directEnabled) << c.name;
        EXPECT_EQ(l.openEnabled, c.open) << c.name;
        EXPECT_EQ(l.pagesText, c.pages) << c.name;
        EXPECT_EQ(l.title, c.settings ? viewer::kSettingsTitle : viewer::kSaveModeTitle) << c.name;
    }
}

// The steps build on one model, so their order matters. Choosing the current page turns merging
// off, and choosing a range must turn it on again.
TEST(SaveOptions, RangeChoicesDriveTheStyleAndSections) {
    SaveOptionsContext context;
    context.patentDocument = true;
    context.pageCount = 12;
    SaveOptionsModel model(context, {});
    EXPECT_EQ(model.Layout().mergeLabel, viewer::kMergeLabel);

    model.ChooseRange(viewer::kSaveCurrent);
    EXPECT_FALSE(model.Values().merge);
    EXPECT_FALSE(model.Layout().mergeShown);
    EXPECT_TRUE(model.Layout().currentEnabled);

    model.ChooseRange(viewer::kSaveRange);
    EXPECT_TRUE(model.Values().merge);
    EXPECT_TRUE(model.Layout().fromToEnabled);
    EXPECT_EQ(model.Layout().mergeLabel, viewer::kMergeSectionLabel);

    model.ChooseRange(viewer::kSaveSections);
    viewer::SaveOptionsLayout l = model.Layout();
    // OK stays locked at two points: until SectionsLocated has delivered its answer, and after
    // that for as long as no section is ticked.
    EXPECT_FALSE(l.okEnabled) << "while the sections are located";
    EXPECT_EQ(l.rangeEnabled, (std::array<bool, 4>{false, false, false, true}));
    // The second section is given as absent, and its box has to stay disabled while the other
    // three open up.
    model.SectionsLocated({true, false, true, true}, {1, 0, 6, 2});
    l = model.Layout();
    EXPECT_EQ(l.sectionEnabled, (std::array<bool, 4>{true, false, true, true}));
    EXPECT_FALSE(l.okEnabled) << "no section chosen";
    EXPECT_FALSE(l.perPageShown);
    model.ChooseSection(2, true);
    EXPECT_TRUE(model.Layout().okEnabled);
    model.ChooseSection(2, false);
    EXPECT_FALSE(model.Layout().okEnabled);
}

TEST(SaveOptions, FormatAndDefaults) {
    SaveOptionsContext context;
    context.patentDocument = true;
    // The starting values are set away from the defaults on purpose, so that ShowDefaults has
    // something to change in the folder, the separate-folder flag and direct saving.
    SaveOptionsValues values;
    values.folder = "/elsewhere";
    values.separateFolder = false;
    values.direct = true;
    values.open = true;
    SaveOptionsModel model(context, values);
    struct Case {
        int format;
        bool tiff, pdf;
        const char* text;
    } cases[] = {
        {0, true, true, "TIFF and PDF"}, {1, true, false, "TIFF Only"}, {2, false, true, "PDF Only"}};
    for (const Case& c : cases) {
        model.SetFormat(c.format);
        EXPECT_EQ(model.Layout().tiffEnabled, c.tiff) << c.format;
        EXPECT_EQ(model.Layout().pdfEnabled, c.pdf) << c.format;
        EXPECT_EQ(model.Layout().formatText, c.text);
    }
    model.SetOpen(false);
    // With opening switched off neither viewer choice is offered, whatever the format; the last
    // format set was 2, which otherwise enables the PDF choice.
    EXPECT_FALSE(model.Layout().tiffEnabled || model.Layout().pdfEnabled);

    model.ShowDefaults("/home/u/Sorvia");
    const SaveOptionsValues& v = model.Values();
    EXPECT_EQ(v.saveFormat, 0);
    EXPECT_EQ(v.range, viewer::kSaveAll);
    EXPECT_TRUE(v.merge);
    EXPECT_EQ(v.folder, "/home/u/Sorvia");
    EXPECT_TRUE(v.separateFolder);
    EXPECT_FALSE(v.direct);
    EXPECT_TRUE(v.open);
    EXPECT_FALSE(v.openPdf);

    // A document that is no patent gets other defaults: the current page alone, unmerged.
    SaveOptionsModel local({}, {});
    local.ShowDefaults("/d");
    EXPECT_EQ(local.Values().range, viewer::kSaveCurrent);
    EXPECT_FALSE(local.Values().merge);
}

} // namespace

namespace {

class SaveSettings : public testsupport::SettingsRootTest {};

// Values are stored through one application object and read back through a second one, so the
// check cannot pass on what the first merely holds in memory.
TEST_F(SaveSettings, SettingsModeWritesEverySaveValue) {
    CPalometApp app;
    app.InitInstance();
    SaveOptionsValues v = viewer::SaveOptionsFromPreferences(app);
    EXPECT_EQ(v.range, viewer::kSaveAll);
    EXPECT_TRUE(v.merge && v.open && v.separateFolder);
    v.range = viewer::kSaveCurrent;
    v.merge = false;
    v.folder = "/data/patents";
    v.separateFolder = false;
    v.saveFormat = 2;
    v.openPdf = true;
    v.direct = true;
    ASSERT_TRUE(viewer::StoreSaveOptions(app, v));
    // The first object is still alive at this point, so the values must have been written by
    // StoreSaveOptions itself and not by a destructor.
    CPalometApp again;
    again.InitInstance();
    EXPECT_EQ(again.m_nSaveRange, 1);
    // The settings keep numbers where the dialog has flags: merge switched off is stored as style
    // 1, and opening the PDF as view format 1.
    EXPECT_EQ(again.m_nSaveStyle, 1);
    EXPECT_EQ(again.m_strSaveDir, "/data/patents");
    EXPECT_FALSE(again.m_bSaveSeparate);
    EXPECT_EQ(again.m_nSaveFormat, 2);
    EXPECT_EQ(again.m_nSaveViewFormat, 1);
    EXPECT_TRUE(again.m_bSaveDirect);
}

} // namespace

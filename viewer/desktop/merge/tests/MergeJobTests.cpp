/*
 * Runs the merge on small labelled TIFFs in temporary folders and reads the results back. Some
 * tests call MergeConvert, MergeTiffs or ConvertToPdf directly, others start lentara-merge through
 * RunCommand and judge its status and output. Labels shows the page order, PagesOf the pixels and
 * Names what is left in the folder. Finding the program needs Linux's /proc and a lentara-merge
 * beside the test binary, and the first test also needs pdfinfo, pdfimages and pdftoppm on the
 * path.
 */
#include "lentaramerge/MergeJob.h"

#include "MergeFixtures.h"

#include "officesim/Fixtures.h"
#include "raster/Codecs.h"
#include "raster/ImageLibrary.h"
#include "raster/Operations.h"
#include "raster/ViewerFile.h"
#include "testing/G4Tiff.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using mergetest::Kind;
using mergetest::Labels;
using mergetest::MakeTiff;
using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

// The ASSERTs return from this helper alone, so after one fails the calling test still runs on,
// marked as failed.
void ExpectAllPagesG4(const fs::path& tiff) {
    raster::ViewerDocument doc;
    ASSERT_EQ(doc.Open(tiff), raster::kOk);
    for (int p = 0; p < doc.PageCount(); ++p) {
        raster::ViewerFileInfo info;
        ASSERT_EQ(doc.Info(p, info), raster::kOk);
        EXPECT_EQ(info.format, raster::formatcode::kTiffG4) << "page " << p;
        EXPECT_EQ(info.bits, 1) << "page " << p;
    }
}

// status receives what pclose returns, a wait status and not the bare exit code, so the tests
// compare it only with 0. It is -1 when the pipe can't be opened. Only standard output is caught
// unless the command redirects the rest.
std::string RunCommand(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    status = ::pclose(pipe);
    return out;
}

// A single quote can't be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const fs::path& p) {
    std::string q = "'";
    for (char c : p.string())
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

fs::path MergeProgram() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "lentara-merge";
}

// Only the files a test made: no hidden temporary left behind.
std::vector<std::string> Names(const fs::path& folder) {
    // directory_iterator also yields dot files, so a leftover temporary shows up. Its order is
    // unspecified, hence the sort.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The sections are passed as clm, spe, pg1, drw and must come out as pg1, drw, spe, clm. Mixing
// LZW, JPEG and group 4 inputs makes the merge handle both grey and 1-bit pages.
TEST(MergeJob, ShuffledSectionsMergeInPatentOrderIntoG4AndPdf) {
    TempFolder dir("lentara-merge");
    const fs::path d = dir.Path();
    MakeTiff(d / "US1234-pg1.tif", {"PG1"}, Kind::Lzw);
    MakeTiff(d / "US1234-drw.tif", {"DRW A", "DRW B"}, Kind::JpegGrey);
    MakeTiff(d / "US1234-spe.tif", {"SPE A", "SPE B"}, Kind::G4);
    MakeTiff(d / "US1234-clm.tif", {"CLM"}, Kind::G4);
    int status = 0;
    const std::string out = RunCommand(Quote(MergeProgram()) + " " + Quote(d / "US1234-clm.tif") + " " +
                                           Quote(d / "US1234-spe.tif") + " " + Quote(d / "US1234-pg1.tif") +
                                           " " + Quote(d / "US1234-drw.tif"),
                                       status);
    ASSERT_EQ(status, 0) << out;
    // No output name is passed, and the expected one is the first file's, cut at the '-':
    // US1234-clm.tif gives US1234.
    EXPECT_EQ(out, (d / "US1234.tif").string() + "\n" + (d / "US1234.pdf").string() + "\n");
    EXPECT_EQ(Labels(d / "US1234.tif"),
              (std::vector<std::string>{"PG1", "DRW A", "DRW B", "SPE A", "SPE B", "CLM"}));
    ExpectAllPagesG4(d / "US1234.tif");

    const std::string info = RunCommand("pdfinfo " + Quote(d / "US1234.pdf"), status);
    EXPECT_NE(info.find("Pages:           6\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Lentara 8.0"), std::string::npos) << info;
    // Every image of every page is the group 4 data passed through (one image per strip).
    const std::string images = RunCommand("pdfimages -list " + Quote(d / "US1234.pdf"), status);
    std::istringstream lines(images);
    std::string line;
    std::set<int> pages;
    int imageLines = 0;
    while (std::getline(lines, line)) {
        // The heading lines of the list do not start with a number, so the extraction fails and
        // they are passed over.
        std::istringstream fields(line);
        int page = 0, num = 0;
        std::string type;
        if (!(fields >> page >> num >> type) || type != "image")
            continue;
        ++imageLines;
        pages.insert(page);
        EXPECT_NE(line.find(" ccitt "), std::string::npos) << line;
    }
    EXPECT_GT(imageLines, 0);
    EXPECT_EQ(pages, (std::set<int>{1, 2, 3, 4, 5, 6})) << images;

    // Each page drawn back at its own resolution holds exactly the merged TIFF page's pixels.
    raster::ViewerDocument doc;
    ASSERT_EQ(doc.Open(d / "US1234.tif"), raster::kOk);
    for (int p = 0; p < 6; ++p) {
        raster::ViewerFileInfo info;
        raster::Image page;
        ASSERT_EQ(doc.Info(p, info), raster::kOk);
        ASSERT_EQ(doc.LoadPage(p, page), raster::kOk);
        // A page with no positive resolution is drawn at 72 dpi. Otherwise the value is rounded,
        // since -r is given a whole number here.
        const int dpi = info.xres > 0 ? static_cast<int>(info.xres + 0.5) : 72;
        const std::string n = std::to_string(p + 1);
        RunCommand("pdftoppm -mono -singlefile -r " + std::to_string(dpi) + " -f " + n + " -l " + n + " " +
                       Quote(d / "US1234.pdf") + " " + Quote(d / "drawn"),
                   status);
        const std::string pbm = ReadFile(d / "drawn.pbm");
        // A binary PBM starts with P4 and its size, so comparing this header already checks the
        // drawn page's width and height.
        const std::string header =
            "P4\n" + std::to_string(page.Width()) + " " + std::to_string(page.Height()) + "\n";
        ASSERT_EQ(pbm.substr(0, header.size()), header) << "page " << n;
        const std::string bits = pbm.substr(header.size());
        // PBM packs each row into whole bytes, so this also checks that Stride adds no padding,
        // which the indexing below relies on.
        ASSERT_EQ(bits.size(), page.Stride() * static_cast<std::size_t>(page.Height())) << "page " << n;
        int differing = 0;
        for (int y = 0; y < page.Height(); ++y)
            for (int x = 0; x < page.Width(); ++x) {
                // The leftmost pixel is the highest bit: x = 10 lies in byte 1 and is shifted down
                // by 5.
                const auto byte = static_cast<unsigned char>(bits[y * page.Stride() + x / 8]);
                const bool blackDrawn = (byte >> (7 - x % 8)) & 1;
                // A set PBM bit is black, while a black pixel reads 0 from Get. The count grows
                // where the two disagree.
                differing += blackDrawn == (page.Get(x, y) == 0) ? 0 : 1;
            }
        EXPECT_EQ(differing, 0) << "page " << n;
        // Without this a failed pdftoppm would leave the previous page's drawing to be compared.
        fs::remove(d / "drawn.pbm");
    }
}

TEST(MergeJob, OutputMayBeAnInputAndOthersSortNaturally) {
    TempFolder dir("lentara-merge");
    const fs::path d = dir.Path();
    // b10.tif is named first on the command line, so it gives the default output name and is both
    // an input and the file to replace.
    MakeTiff(d / "b10.tif", {"B10"}, Kind::G4);
    MakeTiff(d / "a.tif", {"A"}, Kind::G4);
    MakeTiff(d / "b9.tif", {"B9 P1", "B9 P2"}, Kind::G4);
    int status = 0;
    const std::string prog = Quote(MergeProgram()) + " --just-tiff ";
    const std::string files = Quote(d / "b10.tif") + " " + Quote(d / "a.tif") + " " + Quote(d / "b9.tif");
    // b10.tif exists: refused without --replace, left as it was
    const std::string before = ReadFile(d / "b10.tif");
    RunCommand(prog + files + " 2>/dev/null", status);
    EXPECT_NE(status, 0);
    EXPECT_EQ(ReadFile(d / "b10.tif"), before);

    const std::string out = RunCommand(prog + "--replace " + files, status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out, (d / "b10.tif").string() + "\n");
    // Natural order puts b9 before b10, where byte order would not. The B10 page survives because
    // the old file is read before the rename replaces it.
    EXPECT_EQ(Labels(d / "b10.tif"), (std::vector<std::string>{"A", "B9 P1", "B9 P2", "B10"}));
    EXPECT_FALSE(fs::exists(d / "b10.pdf"));
    EXPECT_EQ(Names(d), (std::vector<std::string>{"a.tif", "b10.tif", "b9.tif"}));
}

TEST(MergeJob, HelpNamesTheDefaultOutputAndSucceeds) {
    int status = -1;
    const std::string help = RunCommand(Quote(MergeProgram()) + " --help", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(help.rfind("usage: lentara-merge", 0), 0u) << help;
    EXPECT_NE(help.find("--replace"), std::string::npos) << help;
    EXPECT_NE(help.find("default:"), std::string::npos) << "the usage names the default output";
    // An unknown option still fails, with the usage on standard error.
    const std::string unknown = RunCommand(Quote(MergeProgram()) + " --bogus 2>&1", status);
    EXPECT_NE(status, 0);
    EXPECT_NE(unknown.find("usage: lentara-merge"), std::string::npos) << unknown;
}

TEST(MergeJob, DamagedFileIsNamedAndTheOldOutputStays) {
    TempFolder dir("lentara-merge");
    const fs::path d = dir.Path();
    MakeTiff(d / "one.tif", {"ONE"}, Kind::G4);
    MakeTiff(d / "two.tif", {"TWO A", "TWO B"}, Kind::Lzw);
    const std::string whole = ReadFile(d / "two.tif");
    // Only the second input is cut short, so the failure comes when a page of one.tif is already
    // in the temporary.
    WriteFile(d / "two.tif", whole.substr(0, whole.size() / 3));
    WriteFile(d / "out.tif", "the old output");
    lentara::MergeCallbacks cb;
    cb.confirmReplace = [](const fs::path&) { return true; };
    // The name is given without an extension and becomes out.tif, the file that already exists.
    const auto r = lentara::MergeConvert({d / "one.tif", d / "two.tif"}, (d / "out").string(), true, cb);
    EXPECT_EQ(r.outcome, lentara::MergeOutcome::Failed);
    EXPECT_EQ(r.failingFile, d / "two.tif");
    EXPECT_NE(r.message.find((d / "two.tif").string()), std::string::npos) << r.message;
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(ReadFile(d / "out.tif"), "the old output");
    EXPECT_EQ(Names(d), (std::vector<std::string>{"one.tif", "out.tif", "two.tif"})); // no PDF, no temporary
}

TEST(MergeJob, StopAfterTheCurrentPageLeavesNoOutput) {
    TempFolder dir("lentara-merge");
    const fs::path d = dir.Path();
    MakeTiff(d / "a.tif", {"A1", "A2", "A3"}, Kind::G4);
    MakeTiff(d / "b.tif", {"B1"}, Kind::G4);
    int pagesSeen = 0;
    lentara::MergeCallbacks cb;
    cb.progress = [&](int, int, int, int) { ++pagesSeen; };
    // The stop question comes before progress for each page: the first two pages are reported,
    // then the third question finds pagesSeen at 2 and ends the merge.
    cb.stopRequested = [&] { return pagesSeen == 2; };
    const auto r = lentara::MergeConvert({d / "a.tif", d / "b.tif"}, (d / "merged").string(), true, cb);
    EXPECT_EQ(r.outcome, lentara::MergeOutcome::Stopped);
    EXPECT_EQ(pagesSeen, 2);
    EXPECT_EQ(Names(d), (std::vector<std::string>{"a.tif", "b.tif"}));
}

TEST(MergeJob, AnsweringNoToReplaceChangesNothing) {
    TempFolder dir("lentara-merge");
    const fs::path d = dir.Path();
    MakeTiff(d / "a.tif", {"A"}, Kind::G4);
    MakeTiff(d / "b.tif", {"B"}, Kind::G4);
    // Only the PDF exists, so the refusal must come from the question that MergeConvert asks ahead
    // of MergeTiffs, and it must be the one question asked.
    WriteFile(d / "m.pdf", "old pdf");
    std::vector<fs::path> asked;
    lentara::MergeCallbacks cb;
    cb.confirmReplace = [&](const fs::path& p) {
        asked.push_back(p);
        return false;
    };
    const auto r = lentara::MergeConvert({d / "a.tif", d / "b.tif"}, (d / "m.tif").string(), true, cb);
    EXPECT_EQ(r.outcome, lentara::MergeOutcome::NotReplaced);
    EXPECT_EQ(asked, (std::vector<fs::path>{d / "m.pdf"}));
    EXPECT_FALSE(fs::exists(d / "m.tif")); // asked before any merging
    EXPECT_EQ(ReadFile(d / "m.pdf"), "old pdf");
}

TEST(MergeJob, OneFileConvertsThatFileWhateverTheStyle) {
    TempFolder dir("lentara-merge");
    const fs::path d = dir.Path();
    MakeTiff(d / "US1234-clm.tif", {"CLM"}, Kind::G4);
    // alsoPdf is false and an output name is given, yet neither counts for a single file: the PDF
    // takes the input's own name.
    const auto r = lentara::MergeConvert({d / "US1234-clm.tif"}, (d / "US1234.tif").string(), false, {});
    ASSERT_EQ(r.outcome, lentara::MergeOutcome::Done) << r.message;
    EXPECT_EQ(r.written, (std::vector<fs::path>{d / "US1234-clm.pdf"}));
    EXPECT_EQ(Names(d), (std::vector<std::string>{"US1234-clm.pdf", "US1234-clm.tif"}));
}

TEST(MergeJob, PdfFailureIsReportedWithItsMessage) {
    TempFolder dir("lentara-merge");
    WriteFile(dir.Path() / "not.tif", "not a tiff");
    // Nothing exists at not.pdf, so the empty callbacks get past MayWrite and the failure is the
    // one from TiffToPdf.
    const auto r = lentara::ConvertToPdf(dir.Path() / "not.tif", {});
    EXPECT_EQ(r.outcome, lentara::MergeOutcome::Failed);
    EXPECT_EQ(r.message, "Error Converting TIFF to PDF-1");
    EXPECT_FALSE(fs::exists(dir.Path() / "not.pdf"));
}

} // namespace

namespace {

// The pixels of every page, as loaded.
std::vector<raster::Image> PagesOf(const fs::path& tiff) {
    std::vector<raster::Image> pages;
    raster::ViewerDocument doc;
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and does not compile
    // in a function that returns one.
    EXPECT_EQ(doc.Open(tiff), raster::kOk);
    for (int p = 0; p < doc.PageCount(); ++p) {
        raster::Image page;
        EXPECT_EQ(doc.LoadPage(p, page), raster::kOk);
        pages.push_back(std::move(page));
    }
    return pages;
}

} // namespace

// Group 4 pages stored as the merge stores them go in as their compressed strips (the padding
// after each strip, which no encoder writes, comes along); a one-strip G4 page and a grey page
// are encoded. Every merged page has the pixels of its input page.
TEST(MergeJob, StoredLikeTheOutputPagesAreCopiedOthersEncodedAllWithTheirPixels) {
    TempFolder dir("merge-copy");
    const fs::path plain = dir.Path() / "plain.tif", copyable = dir.Path() / "a.tif",
                   oneStrip = dir.Path() / "b.tif", grey = dir.Path() / "c.tif";
    MakeTiff(plain, {"ONE", "TWO"}, Kind::G4);
    ASSERT_TRUE(testsupport::WriteWithPaddedStrips(plain, copyable, 16));
    {
        raster::Image page;
        // Index 1 is the page labelled TWO. Written again as one strip, it is group 4 but not laid
        // out as the merge stores pages, so it has to be encoded.
        ASSERT_EQ(raster::TiffLoad(plain, 1, page), raster::kOk);
        ASSERT_EQ(raster::TiffWritePage(plain.string() + ".one", page, page.Whole(),
                                        raster::kTiffG4 | raster::kTiffOneStrip, 0, {}),
                  raster::kOk);
        ASSERT_TRUE(testsupport::WriteWithPaddedStrips(plain.string() + ".one", oneStrip, 16));
    }
    MakeTiff(grey, {"GREY"}, Kind::Lzw);
    const fs::path output = dir.Path() / "merged.tif";
    const lentara::MergeResult r = lentara::MergeTiffs({copyable, oneStrip, grey}, output, {});
    ASSERT_EQ(r.outcome, lentara::MergeOutcome::Done) << r.message;

    std::vector<raster::Image> want = PagesOf(copyable);
    for (auto& p : PagesOf(oneStrip))
        want.push_back(std::move(p));
    {
        // The expected grey page goes through the same To1Bit call as in ToBilevel, so both are
        // cut at the same threshold.
        raster::Image page = PagesOf(grey).at(0), bits;
        ASSERT_TRUE(bits.Allocate(page.Width(), page.Height(), 1));
        ASSERT_EQ(raster::To1Bit(0, page, page.Whole(), bits, bits.Whole()), raster::kOk);
        want.push_back(std::move(bits));
    }
    const std::vector<raster::Image> got = PagesOf(output);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Bits(), 1) << i;
        EXPECT_EQ(got[i].Width(), want[i].Width()) << i;
        // Giving both ends makes equal fail on different lengths too.
        EXPECT_TRUE(std::equal(got[i].Pixels().begin(), got[i].Pixels().end(), want[i].Pixels().begin(),
                               want[i].Pixels().end()))
            << "page " << i;
        EXPECT_EQ(got[i].resolution, want[i].resolution) << i;
    }
    // Padding makes the strips longer than the encoder's own, so equal byte counts on output pages
    // 0 and 1 show that the strips were copied.
    const std::vector<std::uint64_t> copiedStrips[] = {testsupport::StripByteCounts(copyable, 0),
                                                       testsupport::StripByteCounts(copyable, 1)};
    EXPECT_EQ(testsupport::StripByteCounts(output, 0), copiedStrips[0]);
    EXPECT_EQ(testsupport::StripByteCounts(output, 1), copiedStrips[1]);
    // The one-strip page was padded as well, so unequal counts here show that it was encoded anew.
    EXPECT_NE(testsupport::StripByteCounts(output, 2), testsupport::StripByteCounts(oneStrip, 0));
    ExpectAllPagesG4(output);
}

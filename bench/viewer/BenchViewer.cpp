// Viewer benchmarks on generated 300 dpi letter G4 pages (2550 x 3300):
//   first-paint-fit-width: opening the file, decoding page 1 and drawing it 1000 pixels wide (the
//     whole picture, each screen pixel averaging the page pixels it covers), against ImageMagick
//     reading the same file and resizing it to the same width;
//   page-500-vs-5: loading page 500 of a 600-page file against loading page 5 from the same open
//     document; a ratio near 1 means a page's place in the file costs nothing;
//   feed-1k-vs-whole: feeding page 1 (directory first) to the progressive decoder in 1 KiB chunks,
//     as it arrives over the network, against decoding the whole file once;
//   merged-save-300: the control's save of a local 300-page G4 file into one new G4 file, page by
//     page, against tiffcp copying it; merged-save-peak-300-vs-30: the save's peak memory for 300
//     pages against 30 (near 1: memory stays flat whatever the length), as the largest anonymous
//     resident size seen after each page in a child process (the file mapped for reading is not
//     the save's memory: the system drops its pages as it needs).
// Prints `<case>: ratio=<ours/peer> ours=<seconds> <peer>=<seconds>`; never fails a build.
#include "raster/Codecs.h"
#include "raster/FeedDecoder.h"
#include "raster/ImageLibrary.h"
#include "raster/Operations.h"
#include "raster/ViewerFile.h"
#include "testing/DirectoryFirstTiff.h"
#include "testing/TempFolder.h"
#include "viewercontrol/SaveRun.h"
#include "viewershared/DisplayScaler.h"

#include <unistd.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

bool Run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A text-like page: lines of glyph-sized black marks on white, varied by seed.
raster::ImageDescriptor MakePage(unsigned seed) {
    raster::ImageDescriptor d;
    raster::allocimage(&d, 2550, 3300, 1);
    raster::zeroimage(255, &d);
    std::uint32_t r = seed * 2654435761u + 1;
    auto next = [&] { return r = r * 1103515245u + 12345u, (r >> 8) & 0xFFFF; };
    for (int line = 300; line < 3000; line += 50) {
        int x = 250;
        while (x < 2300) {
            const int w = 10 + static_cast<int>(next() % 18), h = 20 + static_cast<int>(next() % 14);
            raster::Fill(d.image, {x, line + 34 - h, x + w - 1, line + 33}, 0);
            x += w + 4 + ((next() % 7) == 0 ? 20 : 0);
        }
    }
    d.image.resolution = {300, 300, raster::ResolutionUnit::Inch};
    return d;
}

void Line(const char* name, double ours, const char* peerName, double peer) {
    std::printf("%s: ratio=%.3f ours=%.6f %s=%.6f\n", name, peer > 0 ? ours / peer : 0.0, ours, peerName,
                peer);
    std::fflush(stdout);
}

// The process's anonymous resident memory now, in KiB (0 when unknown).
long RssAnonKb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "RssAnon: %ld", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}

// Pages of a local file, one at a time, as the control's local save reads them.
class FilePages : public viewer::SavePageSource {
public:
    explicit FilePages(raster::ViewerDocument& doc) : m_doc(doc) {}
    viewer::PageArrival FetchPage(int page, raster::Image& image) override {
        return m_doc.LoadPage(page - 1, image) == raster::kOk ? viewer::PageArrival::Image
                                                              : viewer::PageArrival::NotImage;
    }
    void PageDone(int) override { peakKb = std::max(peakKb, RssAnonKb()); }
    long peakKb = 0;

private:
    raster::ViewerDocument& m_doc;
};

bool SaveMerged(const std::filesystem::path& in, const std::filesystem::path& out, long* peakKb = nullptr) {
    raster::ViewerDocument doc;
    if (doc.Open(in) != raster::kOk)
        return false;
    viewer::SaveRunOptions options;
    options.chosen = out;
    options.saveFormat = 1; // the TIFF alone
    viewer::SaveSite site;
    viewer::SaveRun run(options, site);
    FilePages pages(doc);
    const bool complete = viewer::SaveLoop(run, pages, 1, doc.PageCount()).complete;
    if (peakKb)
        *peakKb = pages.peakKb;
    return complete;
}

// Peak anonymous memory (KiB) of a child process that saves `in` into `out`; -1 on failure.
long SavePeakKb(const std::filesystem::path& in, const std::filesystem::path& out) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        long peak = 0;
        const bool ok = SaveMerged(in, out, &peak);
        if (write(pipeFds[1], &peak, sizeof peak) != sizeof peak)
            _exit(1);
        _exit(ok ? 0 : 1);
    }
    close(pipeFds[1]);
    long peak = -1;
    if (read(pipeFds[0], &peak, sizeof peak) != sizeof peak)
        peak = -1;
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return peak;
}

} // namespace

int main() {
    const testsupport::TempFolder work("bench-viewer");
    const auto page = work.Path() / "page.tif";
    const raster::ImageDescriptor one = MakePage(1);
    raster::savetifpage(page, &one, raster::kTiffG4, 0);

    // First paint at fit width.
    constexpr int kWidth = 1000;
    constexpr int kRuns = 10;
    double ours = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        const auto t0 = Clock::now();
        raster::ViewerDocument doc;
        raster::Image image;
        if (doc.Open(page) != raster::kOk || doc.LoadPage(0, image) != raster::kOk)
            return 1;
        const int height = static_cast<int>(static_cast<long long>(image.Height()) * kWidth / image.Width());
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kWidth) * height * 3);
        viewer::RenderScaled(image, kWidth, height, 0, 0, kWidth, height, rgb.data());
        ours = std::min(ours, Seconds(t0, Clock::now()));
    }
    double peer = 1e9;
    const std::string out = (work.Path() / "out.ppm").string();
    bool havePeer = true;
    // Debian's ImageMagick itself, not a wrapper script found earlier on the path.
    const std::string peerTool = std::filesystem::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert";
    for (int i = 0; i < kRuns && havePeer; ++i) {
        const auto t0 = Clock::now();
        havePeer = Run({peerTool, page.string(), "-resize", std::to_string(kWidth) + "x", out});
        peer = std::min(peer, Seconds(t0, Clock::now()));
    }
    if (havePeer)
        Line("first-paint-fit-width", ours, "imagemagick", peer);
    else
        std::printf("first-paint-fit-width: ours=%.6f (ImageMagick's convert not found)\n", ours);

    // Feeding in 1 KiB chunks against one decode.
    {
        std::vector<std::uint8_t> bytes;
        if (raster::ReadWholeFile(page, bytes) != raster::kOk)
            return 1;
        bytes = testsupport::DirectoryFirstTiff(bytes);
        double fed = 1e9, whole = 1e9;
        for (int i = 0; i < kRuns; ++i) {
            auto t0 = Clock::now();
            raster::FeedDecoder feed;
            for (std::size_t at = 0; at < bytes.size(); at += 1024)
                feed.Feed({bytes.data(), std::min<std::size_t>(at + 1024, bytes.size())});
            if (feed.Finish(bytes) != raster::kOk)
                return 1;
            fed = std::min(fed, Seconds(t0, Clock::now()));
            t0 = Clock::now();
            raster::Image image;
            if (raster::Decode(raster::FileFormat::Tiff, bytes, 0, image) != raster::kOk)
                return 1;
            whole = std::min(whole, Seconds(t0, Clock::now()));
        }
        Line("feed-1k-vs-whole", fed, "whole", whole);
    }

    // Page 500 against page 5 of 600.
    const auto many = work.Path() / "600.tif";
    for (int p = 0; p < 600; ++p) {
        const raster::ImageDescriptor d = MakePage(static_cast<unsigned>(p % 7));
        if (raster::savetifpage(many, &d, raster::kTiffG4, p) != raster::kOk)
            return 1;
    }
    raster::ViewerDocument doc;
    if (doc.Open(many) != raster::kOk)
        return 1;
    auto timeLoad = [&](int index) {
        double best = 1e9;
        raster::Image image;
        for (int i = 0; i < kRuns; ++i) {
            const auto t0 = Clock::now();
            doc.LoadPage(index, image);
            best = std::min(best, Seconds(t0, Clock::now()));
        }
        return best;
    };
    const double p5 = timeLoad(4);
    const double p500 = timeLoad(499);
    Line("page-500-vs-5", p500, "page5", p5);

    // The control's merged save of a local file, page by page, against tiffcp.
    const auto three = work.Path() / "300.tif";
    const auto thirty = work.Path() / "30.tif";
    for (int p = 0; p < 300; ++p) {
        const raster::ImageDescriptor d = MakePage(static_cast<unsigned>(p % 7));
        if (raster::savetifpage(three, &d, raster::kTiffG4, p) != raster::kOk ||
            (p < 30 && raster::savetifpage(thirty, &d, raster::kTiffG4, p) != raster::kOk))
            return 1;
    }
    double saved = 1e9, copied = 1e9;
    for (int i = 0; i < 3; ++i) {
        auto t0 = Clock::now();
        if (!SaveMerged(three, work.Path() / "saved.tif"))
            return 1;
        saved = std::min(saved, Seconds(t0, Clock::now()));
        t0 = Clock::now();
        if (!Run({"tiffcp", "-c", "g4", three.string(), (work.Path() / "copied.tif").string()}))
            break;
        copied = std::min(copied, Seconds(t0, Clock::now()));
    }
    if (copied < 1e9)
        Line("merged-save-300", saved, "tiffcp", copied);
    else
        std::printf("merged-save-300: ours=%.6f (tiffcp not found)\n", saved);
    const long peak30 = SavePeakKb(thirty, work.Path() / "saved30.tif");
    const long peak300 = SavePeakKb(three, work.Path() / "saved300.tif");
    std::printf("merged-save-peak-300-vs-30: ratio=%.3f ours=%ldKiB 30pages=%ldKiB\n",
                peak30 > 0 ? static_cast<double>(peak300) / static_cast<double>(peak30) : 0.0, peak300,
                peak30);
    return 0;
}

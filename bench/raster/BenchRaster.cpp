// Compares the raster layer with Debian's libtiff tools on generated 300 dpi A4 G4 pages:
// decoding and re-encoding a page (tiffcp -c g4), and appending 1000 pages to one file one call
// at a time (tiffcp -a), where the time per append must not grow with the page count.
// Prints `<case>: ratio=<ours/peer> ours=<seconds> tiffcp=<seconds>`; never fails a build.
#include "raster/ImageLibrary.h"
#include "raster/Operations.h"
#include "testing/TempFolder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

long RssKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, rss = 0;
    in >> pages >> rss;
    return rss * (sysconf(_SC_PAGESIZE) / 1024);
}

// A text-like A4 page at 300 dpi: lines of glyph-sized black marks on white, varied by seed.
raster::ImageDescriptor MakePage(unsigned seed) {
    raster::ImageDescriptor d;
    raster::allocimage(&d, 2480, 3508, 1);
    raster::zeroimage(255, &d);
    std::uint32_t r = seed * 2654435761u + 1;
    auto next = [&] { return r = r * 1103515245u + 12345u, (r >> 8) & 0xFFFF; };
    for (int line = 300; line < 3200; line += 50) {
        int x = 250;
        while (x < 2200) {
            const int w = 10 + static_cast<int>(next() % 18), h = 20 + static_cast<int>(next() % 14);
            raster::Fill(d.image, {x, line + 34 - h, x + w - 1, line + 33}, 0);
            x += w + 4 + ((next() % 7) == 0 ? 20 : 0);
        }
    }
    d.image.resolution = {300, 300, raster::ResolutionUnit::Inch};
    return d;
}

void Line(const char* name, double ours, double peer) {
    std::printf("%s: ratio=%.3f ours=%.6f tiffcp=%.6f\n", name, peer > 0 ? ours / peer : 0.0, ours, peer);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    const int appends = argc > 1 ? std::max(20, std::atoi(argv[1])) : 1000;
    const testsupport::TempFolder work("bench-raster");
    const std::filesystem::path& dir = work.Path();
    const auto page = dir / "page.tif";
    const raster::ImageDescriptor img = MakePage(1);
    if (raster::savetifpage(page, &img, raster::kTiffG4, 0) != raster::kOk) {
        std::fprintf(stderr, "cannot write the input page\n");
        return 1;
    }

    // Decode and re-encode one page, as tiffcp -c g4 does in a process of its own.
    const int rounds = 20;
    auto t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        raster::ImageDescriptor d;
        raster::loadtif(page, &d);
        raster::savetifpage(dir / "ours-g4.tif", &d, raster::kTiffG4, 0);
        std::filesystem::remove(dir / "ours-g4.tif");
    }
    const double ours = Seconds(t0, Clock::now()) / rounds;
    t0 = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        Run({"tiffcp", "-c", "g4", page.string(), (dir / "peer-g4.tif").string()});
        std::filesystem::remove(dir / "peer-g4.tif");
    }
    const double peer = Seconds(t0, Clock::now()) / rounds;
    Line("decode-reencode-g4", ours, peer);

    // Append one page per call; time per append averaged over a window around page 10 and
    // around the last page.
    std::vector<double> oursTimes, peerTimes;
    long rss10 = 0;
    const auto oursFile = dir / "ours-multi.tif", peerFile = dir / "peer-multi.tif";
    for (int i = 0; i < appends; ++i) {
        t0 = Clock::now();
        raster::ImageDescriptor d;
        raster::loadtif(page, &d);
        const int s = raster::savetifpage(oursFile, &d, raster::kTiffG4, i);
        oursTimes.push_back(Seconds(t0, Clock::now()));
        if (s != raster::kOk) {
            std::fprintf(stderr, "append %d failed: %s\n", i, raster::StatusText(s));
            return 1;
        }
        if (i == 10)
            rss10 = RssKb();
        t0 = Clock::now();
        Run({"tiffcp", "-a", "-c", "g4", page.string(), peerFile.string()});
        peerTimes.push_back(Seconds(t0, Clock::now()));
    }
    const long rssEnd = RssKb();
    auto window = [](const std::vector<double>& v, int centre) {
        const int lo = std::max(0, centre - 5), hi = std::min(static_cast<int>(v.size()), centre + 5);
        double sum = 0;
        for (int i = lo; i < hi; ++i)
            sum += v[static_cast<std::size_t>(i)];
        return sum / (hi - lo);
    };
    const double ours10 = window(oursTimes, 10), oursN = window(oursTimes, appends - 5);
    const double peer10 = window(peerTimes, 10), peerN = window(peerTimes, appends - 5);
    Line("append-at-page-10", ours10, peer10);
    const std::string nameN = "append-at-page-" + std::to_string(appends);
    Line(nameN.c_str(), oursN, peerN);
    int count = 0;
    raster::tiffgetpageinfo(oursFile, &count, nullptr, 0);
    std::printf("append-growth: ours page %d / page 10 = %.2f (limit 1.50), tiffcp %.2f; pages written %d; "
                "rss after page 10 %ld KiB, after page %d %ld KiB\n",
                appends, oursN / ours10, peerN / peer10, count, rss10, appends, rssEnd);
    return 0;
}

// Merge benchmark on generated 300 dpi letter G4 pages (2550 x 3300), spread over ten files:
//   merge-<n>: `lentara-merge --just-tiff` merging n pages against `tiffcp -c g4` on the same
//     files, each run as its own process; also the time per page and the peak memory of ours, which
//     should stay about the same from 10 to 1000 pages.
// Prints `<case>: ratio=<ours/peer> ours=<seconds> tiffcp=<seconds> ...`; never fails a build.
#include "raster/ImageLibrary.h"
#include "raster/Operations.h"
#include "raster/ViewerFile.h"
#include "testing/TempFolder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Builds one set of G4 part files per size, hands the same paths to both programs through Run, and
// turns the two results into one printed line. MakePage draws each page from its page number, so a
// repeated benchmark sees the same pictures. The sizes go from small to large because the 10-page
// case leaves its time per page and peak memory behind as the base for the later lines.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The defaults describe a failed run, so Run can return early at any step and the caller only has
// to test ok. On Linux peakKb is in KiB.
struct RunResult {
    bool ok = false;
    double seconds = 0;
    long peakKb = 0;
};

// Takes argv by value because the spawn call wants writable char pointers. They point into these
// strings, which therefore must not change or go away before the spawn.
RunResult Run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    RunResult r;
    const auto start = Clock::now();
    pid_t pid = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is discarded; a child's error messages still reach the terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return r;
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child. getrusage with RUSAGE_CHILDREN would give the
    // largest of all children so far, and mix the two programs' peaks.
    if (::wait4(pid, &status, 0, &usage) != pid)
        return r;
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    r.peakKb = usage.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// A page with text-like blocks of black strokes, different on every page.
void MakePage(raster::Image& page, int seed) {
    page.Allocate(2550, 3300, 1);
    raster::Fill(page, page.Whole(), 255);
    page.resolution = {300, 300, raster::ResolutionUnit::Inch};
    // The arithmetic is unsigned, so it wraps by definition. Seed 0 starts at state 1.
    unsigned state = static_cast<unsigned>(seed) * 2654435761u + 1;
    for (int line = 0; line < 60; ++line) {
        const int top = 200 + line * 48;
        for (int x = 200; x < 2300;) {
            state = state * 1103515245u + 12345u;
            // Strokes are 8 to 37 pixels wide with gaps of 6 to 25. The last one starts below 2300
            // and so ends by 2336, inside the 2550 pixel width; the last line ends at 200 + 59 *
            // 48 + 28 = 3060 of 3300.
            const int w = 8 + static_cast<int>((state >> 16) % 30);
            raster::Fill(page, {x, top, x + w, top + 28}, 0);
            x += w + 6 + static_cast<int>((state >> 8) % 20);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string merge = (self.parent_path() / "lentara-merge").string();
    std::vector<int> sizes = {10, 100, 1000};
    // With a single size other than 10 there is no base, and the "vs-10" figures are left out.
    if (argc > 1)
        sizes = {std::atoi(argv[1])};
    testsupport::TempFolder dir("bench-lentara-merge");
    double perPage10 = 0;
    long peak10 = 0;
    for (int n : sizes) {
        const fs::path folder = dir.Path() / std::to_string(n);
        fs::create_directories(folder);
        std::vector<std::string> files;
        raster::Image page;
        for (int f = 0; f < 10; ++f) {
            const fs::path file = folder / ("part" + std::to_string(f) + ".tif");
            // Each part starts where the one before ended, so no page is lost or doubled when n is
            // not a multiple of ten: for n = 25, part 0 takes pages 0 and 1, part 1 takes 2 to 4.
            for (int p = f * n / 10; p < (f + 1) * n / 10; ++p) {
                MakePage(page, p);
                if (raster::TiffWritePage(file, page, page.Whole(), raster::kTiffG4, INT_MAX, {}) !=
                    raster::kOk) {
                    std::fprintf(stderr, "cannot write %s\n", file.c_str());
                    return 1;
                }
            }
            files.push_back(file.string());
        }
        std::vector<std::string> ours = {merge, "--just-tiff", "--output", (folder / "ours.tif").string()};
        std::vector<std::string> peer = {"tiffcp", "-c", "g4"};
        ours.insert(ours.end(), files.begin(), files.end());
        peer.insert(peer.end(), files.begin(), files.end());
        // tiffcp takes its output as the last argument, so this must follow the inputs.
        peer.push_back((folder / "peer.tif").string());
        // The first run ends before the second starts, so they do not compete for the machine.
        const RunResult a = Run(ours), b = Run(peer);
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "merge-%d: a run failed (ours %d, tiffcp %d)\n", n, a.ok, b.ok);
            continue;
        }
        const double perPage = a.seconds / n;
        if (n == 10)
            perPage10 = perPage, peak10 = a.peakKb;
        std::printf("merge-%d: ratio=%.2f ours=%.3f tiffcp=%.3f ours-per-page=%.5f ours-peak-kb=%ld "
                    "tiffcp-peak-kb=%ld",
                    n, a.seconds / b.seconds, a.seconds, b.seconds, perPage, a.peakKb, b.peakKb);
        // For example, 0.2 s for 10 pages and 15 s for 1000 give 0.02 and 0.015 per page, printed
        // as 0.75.
        if (perPage10 > 0 && n != 10)
            std::printf(" per-page-vs-10=%.2f peak-vs-10=%.2f", perPage / perPage10,
                        static_cast<double>(a.peakKb) / static_cast<double>(peak10));
        std::printf("\n");
        std::fflush(stdout);
        // Removed before the next size, so the disk does not have to hold the sets together.
        fs::remove_all(folder);
    }
    return 0;
}

// Joins N single-page G4 pages into one TIFF with the string the patent search program sends,
// one RunRaskel call per page, beside a `tiffcp -a` loop and one `tiffcp` joining them all.
// Prints `<case>: ratio=<ours/peer> ours=<seconds> <peer>=<seconds>` lines.
#include "component/Component.h"
#include "shell/CRaskelComponent.h"
#include "testing/G4Tiff.h"
#include "testing/TempFolder.h"

#include <tiffio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// An A4 page at 300 dpi with text-like runs of black, different per seed.
void WritePage(const fs::path& path, unsigned seed) {
    const int width = 2480, height = 3508;
    TIFF* t = TIFFOpen(path.c_str(), "w");
    testsupport::SetG4PageFields(t, width, height);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(t)));
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        // Lines of "letters" 28 rows high with 22-row gaps, inside 150-pixel margins: each letter a
        // 14-pixel block, some hollow, like printed text at this resolution.
        int inLine = y % 50;
        if (y > 150 && y < height - 150 && inLine < 28) {
            std::mt19937 line(seed * 7919u + static_cast<unsigned>(y / 50));
            int x = 150;
            while (x < width - 170) {
                int letters = 2 + static_cast<int>(line() % 9);
                for (int l = 0; l < letters && x < width - 170; ++l, x += 18) {
                    bool hollow = (line() % 3) == 0;
                    for (int i = x; i < x + 14; ++i) {
                        bool inner = hollow && inLine > 4 && inLine < 23 && i > x + 3 && i < x + 10;
                        if (!inner)
                            row[static_cast<std::size_t>(i / 8)] |=
                                static_cast<std::uint8_t>(0x80 >> (i % 8));
                    }
                }
                x += 20;
            }
        }
        TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    TIFFWriteDirectory(t);
    TIFFClose(t);
}

int Spawn(const std::vector<std::string>& args, bool quiet = true) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0x1 /*O_WRONLY*/, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0x1, 0);
    }
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Line(const std::string& name, double ours, const std::string& peerName, double peer) {
    std::printf("%s: ratio=%.3f ours=%.6f %s=%.6f\n", name.c_str(), peer > 0 ? ours / peer : 0.0, ours,
                peerName.c_str(), peer);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> counts{10, 100, 1000};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i)
            counts.push_back(std::atoi(argv[i]));
    }

    const testsupport::TempFolder work("bench-conversion");
    const fs::path& dir = work.Path();
    ::setenv("SUITE_SETTINGS_DIR", (dir / "settings").c_str(), 1);
    std::string error;
    if (component::RegisterLibrary(RASKEL50_LIBRARY, &error) != 0) {
        std::fprintf(stderr, "bench-conversion: %s\n", error.c_str());
        return 1;
    }
    CRaskelComponent raskel;
    if (!raskel.CreateDispatch(&error)) {
        std::fprintf(stderr, "bench-conversion: %s\n", error.c_str());
        return 1;
    }

    // A pool of distinct pages, used in turn.
    const int pool = 16;
    std::vector<fs::path> pages;
    for (int i = 0; i < pool; ++i) {
        pages.push_back(dir / ("page--" + std::to_string(i + 1) + ".tif"));
        WritePage(pages.back(), static_cast<unsigned>(i + 1));
    }

    double oursPerPageFirst = 0, oursPerPageLast = 0;
    for (int n : counts) {
        fs::path ours = dir / ("ours-" + std::to_string(n) + ".tif");
        fs::path peer = dir / ("tiffcp-a-" + std::to_string(n) + ".tif");
        fs::path joined = dir / ("tiffcp-" + std::to_string(n) + ".tif");

        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) {
            char buffer[4096];
            std::snprintf(buffer, sizeof buffer, "in=%s;pages=%d; out=%s;save=1;format =tif/14;",
                          pages[static_cast<std::size_t>(i % pool)].c_str(), n, ours.c_str());
            if (long r = raskel.RunRaskel(buffer); r != 0) {
                std::fprintf(stderr, "bench-conversion: page %d gave %ld\n", i + 1, r);
                return 1;
            }
        }
        double oursTime = Seconds(start);

        start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i)
            Spawn({"tiffcp", "-a", pages[static_cast<std::size_t>(i % pool)].string(), peer.string()});
        double appendTime = Seconds(start);

        std::vector<std::string> joinArgs{"tiffcp"};
        for (int i = 0; i < n; ++i)
            joinArgs.push_back(pages[static_cast<std::size_t>(i % pool)].string());
        joinArgs.push_back(joined.string());
        start = std::chrono::steady_clock::now();
        Spawn(joinArgs);
        double joinTime = Seconds(start);

        std::string tag = "N" + std::to_string(n);
        Line("append-per-page-" + tag, oursTime / n, "tiffcp-a", appendTime / n);
        Line("join-all-" + tag, oursTime, "tiffcp", joinTime);

        char buffer[4096];
        std::snprintf(buffer, sizeof buffer, "in=%s;out=info_p", ours.c_str());
        long count = raskel.RunRaskel(buffer);
        bool identical = Spawn({"tiffcmp", ours.string(), peer.string()}) == 0;
        std::printf("check-%s: pages=%ld pixels %s\n", tag.c_str(), count,
                    identical ? "identical (tiffcmp)" : "DIFFER (tiffcmp)");
        if (n == counts.front())
            oursPerPageFirst = oursTime / n;
        oursPerPageLast = oursTime / n;
        fs::remove(ours);
        fs::remove(peer);
        fs::remove(joined);
    }
    if (counts.size() > 1)
        Line("append-flatness-N" + std::to_string(counts.back()) + "-vs-N" + std::to_string(counts.front()),
             oursPerPageLast, "ours-at-N" + std::to_string(counts.front()), oursPerPageFirst);

    raskel.ReleaseDispatch();
    return 0;
}

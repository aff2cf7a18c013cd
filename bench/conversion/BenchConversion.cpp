// The conversion component's TIFF work against tiffcp on the same generated G4 pages:
//   convert-N-pages-one-call   one RunRaskel call rewriting an N-page G4 file, against
//                              `tiffcp -c g4` (median of three runs each)
//   convert-M-pages-format-g4  the same with "format=tif/14;" (one strip a page), on 400 pages and on
//                              N, against `tiffcp -c g4`
//   append-per-page-N          N calls of the string the patent search program sends, one page
//                              each, in one process, against a `tiffcp -a` loop (per page)
//   append-flatness-N-vs-10    the cost of one such call at the end of the file against its cost
//                              around page 10 (1 means appending does not slow as the file grows)
//   ctiffmerger-N-pages        the same join through the patent search program's CTiffMerger,
//                              against one `tiffcp` joining all page files
// Prints `<case>: ratio=<ours/peer> ours=<seconds> <peer>=<seconds>` lines.
//
// Usage: bench-conversion [N [one-call]]   (N default 1000; "one-call" runs the one-call cases only)
#include "component/Component.h"
#include "desktop/Desktop.h"
#include "shell/CBrevantApp.h"
#include "shell/CRaskelComponent.h"
#include "shell/CTiffMerger.h"
#include "testing/G4Tiff.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"

#include <tiffio.h>

#include <algorithm>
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
    const int n = argc > 1 ? std::max(20, std::atoi(argv[1])) : 1000;
    const bool oneCallOnly = argc > 2 && std::string(argv[2]) == "one-call";

    const testsupport::TempFolder work("bench-conversion");
    const fs::path& dir = work.Path();
    ::setenv("SUITE_SETTINGS_DIR", (dir / "settings").c_str(), 1);
    desktop::RecordingMessageSink messages;
    desktop::SetMessageSink(&messages);
    TIFFSetWarningHandler(nullptr);
    std::string error;
    if (component::RegisterLibrary(RASKEL50_LIBRARY, &error) != 0) {
        std::fprintf(stderr, "bench-conversion: %s\n", error.c_str());
        return 1;
    }
    CRaskelComponent& raskel = theApp.m_imageComponent;
    if (!raskel.CreateDispatch(&error)) {
        std::fprintf(stderr, "bench-conversion: %s\n", error.c_str());
        return 1;
    }
    auto run = [&](const std::string& parameters) {
        const long r = raskel.RunRaskel(parameters);
        if (r != 0) {
            std::fprintf(stderr, "bench-conversion: %s gave %ld\n", parameters.c_str(), r);
            std::exit(1);
        }
    };

    // A pool of distinct pages, used in turn, and the N page files of one patent, as the
    // downloader names them.
    const int pool = 16;
    std::vector<fs::path> pages;
    for (int i = 0; i < pool; ++i) {
        pages.push_back(dir / ("pool-" + std::to_string(i + 1) + ".tif"));
        WritePage(pages.back(), static_cast<unsigned>(i + 1));
    }
    const fs::path patent = dir / "US100";
    fs::create_directories(patent);
    std::vector<std::string> pageFiles;
    for (int i = 0; i < n; ++i) {
        const fs::path file = patent / ("US100--" + std::to_string(i + 1) + ".tif");
        fs::copy_file(pages[static_cast<std::size_t>(i % pool)], file);
        pageFiles.push_back(file.string());
    }
    const std::string tag = std::to_string(n);

    // One call converting an N-page file.
    const fs::path many = dir / "many.tif";
    {
        std::vector<std::string> args{"tiffcp"};
        args.insert(args.end(), pageFiles.begin(), pageFiles.end());
        args.push_back(many.string());
        if (Spawn(args) != 0) {
            std::fprintf(stderr, "bench-conversion: tiffcp could not join the pages\n");
            return 1;
        }
    }
    // Ours and the peer in turn, three times; the median of each (the machine is shared).
    auto medianOf3 = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[1];
    };
    auto compare = [&](const std::string& name, const fs::path& input, const std::string& format) {
        const fs::path ours = dir / (name + "-ours.tif"), peer = dir / (name + "-tiffcp.tif");
        std::vector<double> a, b;
        for (int k = 0; k < 3; ++k) {
            auto start = std::chrono::steady_clock::now();
            run("in=" + input.string() + ";out=" + ours.string() + ";" + format);
            a.push_back(Seconds(start));
            start = std::chrono::steady_clock::now();
            Spawn({"tiffcp", "-c", "g4", input.string(), peer.string()});
            b.push_back(Seconds(start));
        }
        Line(name, medianOf3(a), "tiffcp-c-g4", medianOf3(b));
        std::printf("check-%s: pixels %s\n", name.c_str(),
                    Spawn({"tiffcmp", ours.string(), input.string()}) == 0 ? "identical (tiffcmp)"
                                                                           : "DIFFER (tiffcmp)");
        fs::remove(ours);
        fs::remove(peer);
    };
    compare("convert-" + tag + "-pages-one-call", many, "");
    // The page count of a long patent, then the whole file, with the format the callers name.
    if (n > 400) {
        const fs::path first400 = dir / "first-400.tif";
        std::vector<std::string> args{"tiffcp"};
        args.insert(args.end(), pageFiles.begin(), pageFiles.begin() + 400);
        args.push_back(first400.string());
        if (Spawn(args) == 0)
            compare("convert-400-pages-format-g4", first400, "format=tif/14;");
        fs::remove(first400);
    }
    compare("convert-" + tag + "-pages-format-g4", many, "format=tif/14;");

    if (oneCallOnly) {
        raskel.ReleaseDispatch();
        return 0;
    }

    // N appends, one call each, timed one by one.
    const fs::path appended = dir / "ours-appended.tif";
    std::vector<double> each;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        const auto one = std::chrono::steady_clock::now();
        run("in=" + pageFiles[static_cast<std::size_t>(i)] + ";pages=" + tag + "; out=" + appended.string() +
            ";save=1;format =tif/14;");
        each.push_back(Seconds(one));
    }
    const double appendTime = Seconds(start);
    const fs::path peerAppended = dir / "tiffcp-appended.tif";
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        Spawn({"tiffcp", "-a", pageFiles[static_cast<std::size_t>(i)], peerAppended.string()});
    const double peerAppendTime = Seconds(start);
    Line("append-per-page-" + tag, appendTime / n, "tiffcp-a", peerAppendTime / n);
    // Median of 21 calls around page 10 and of the last 21: single calls jitter with the machine.
    auto median = [&](int from) {
        std::vector<double> window(each.begin() + from, each.begin() + from + 21);
        std::nth_element(window.begin(), window.begin() + 10, window.end());
        return window[10];
    };
    Line("append-flatness-" + tag + "-vs-10", median(n - 21), "at-page-10", median(0));
    std::printf("check-append: pages=%ld pixels %s\n",
                raskel.RunRaskel("in=" + appended.string() + ";out=info_p"),
                Spawn({"tiffcmp", appended.string(), peerAppended.string()}) == 0 ? "identical (tiffcmp)"
                                                                                  : "DIFFER (tiffcmp)");

    // The patent search program's merge of the N page files.
    CTiffMerger merger;
    start = std::chrono::steady_clock::now();
    const bool merged = merger.MergeTiff(raskel, patent.string(), "US100", "-FULL", 1, n) == 1;
    const double mergeTime = Seconds(start);
    std::vector<std::string> joinArgs{"tiffcp"};
    joinArgs.insert(joinArgs.end(), pageFiles.begin(), pageFiles.end());
    joinArgs.push_back((dir / "tiffcp-joined.tif").string());
    start = std::chrono::steady_clock::now();
    Spawn(joinArgs);
    const double joinTime = Seconds(start);
    if (merged)
        Line("ctiffmerger-" + tag + "-pages", mergeTime, "tiffcp", joinTime);
    else
        std::printf("ctiffmerger-%s-pages: failed\n", tag.c_str());
    for (const auto& m : messages.shown)
        std::fprintf(stderr, "message: %s\n", m.text.c_str());

    raskel.ReleaseDispatch();
    return 0;
}

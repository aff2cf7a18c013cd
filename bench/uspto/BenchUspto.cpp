// bench-uspto: prints one line per comparison,
//   <case>: ratio=<ours/peer> ours=<seconds> <peer>=<seconds>
// on a 300-page patent served by the in-process USPTO simulator (pages made once before timing):
//   download-300-pages  the engine's page loop (one fetch per page through the downloader, each
//                       checked and written) against one curl process fetching the same 300
//                       addresses over one connection;
//   join-300-pages      CTiffMerger::MergeTiff through the image conversion component against
//                       tiffcp of the same page files;
//   join-vs-download    the join against the download, both ours;
//   append-flatness     the mean time of the last 30 appends over the first 30 (flat is 1.0).
#include "uspto/CEngine_USPTO.h"
#include "usptotesting/RecordingUsptoHost.h"

#include "component/Component.h"
#include "http/Session.h"
#include "officesim/Simulator.h"
#include "officesim/UsptoPages.h"
#include "shell/CBrevantApp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPages = 300;
constexpr const char* kNumber = "8000000";

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Runs a program without a shell and waits for it; false when it cannot be started or fails.
bool Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Line(const char* name, double ours, const char* peerName, double peer) {
    std::printf("%s: ratio=%.3f ours=%.4f %s=%.4f\n", name, peer > 0 ? ours / peer : 0.0, ours, peerName,
                peer);
    std::fflush(stdout);
}

int Fail(const char* what) {
    std::fprintf(stderr, "bench-uspto: %s\n", what);
    return 1;
}

} // namespace

int main() {
    officesim::UsptoPages pages;
    {
        auto lock = pages.Lock();
        officesim::UsptoDocument doc;
        doc.pages = kPages;
        doc.sections = {{"Front Page", 1}, {"Drawings", 2}, {"Specifications", 100}, {"Claims", 280}};
        pages.config.documents[kNumber] = doc;
    }
    officesim::Simulator sim;
    pages.Register(sim);
    if (!sim.Start())
        return Fail("cannot start the simulator");
    std::vector<http::HostMapping> map;
    for (const auto& h : sim.Hosts())
        map.push_back(http::HostMapping{h, 0, "127.0.0.1", sim.Port()});
    http::SetHostMap(map);

    const fs::path dir = fs::temp_directory_path() / ("bench-uspto-" + std::to_string(getpid()));
    fs::create_directories(dir / "settings");
    setenv("SUITE_SETTINGS_DIR", (dir / "settings").c_str(), 1);
    std::string error;
    if (component::RegisterLibrary(RASKEL_COMPONENT, &error) != 0 ||
        !theApp.m_imageComponent.CreateDispatch(&error))
        return Fail(("cannot create the image conversion component: " + error).c_str());

    CEngine_USPTO engine;
    RecordingUsptoHost host(engine);
    host.saveDir = dir / "save";
    host.trashDir = dir / "trash";
    host.choices.images = true;
    host.queue.push_back(DownloadItem{kNumber, "", "", ""});
    engine.m_nMode = 1;

    // Once through, so every page exists on the server before anything is timed; it also
    // reads the document's key and server id for the timed page loop below.
    engine.DownloadAll(host);
    if (engine.m_bError)
        return Fail("the warm-up download failed");
    const fs::path folder = host.saveDir / "USPTO" / kNumber;

    // Download: the engine's page loop against one curl process.
    double ours = 1e9, peer = 1e9;
    for (int run = 0; run < 3; ++run) {
        host.PrepareSaveFolder(true, kNumber);
        auto start = Clock::now();
        if (!engine.DownloadPages(host, 1, kPages))
            return Fail("our page download failed");
        ours = std::min(ours, Seconds(Clock::now() - start));

        std::vector<std::string> args{"curl", "-s", "-f"};
        for (int n = 1; n <= kPages; ++n) {
            engine.BuildPageImageUrl(n);
            args.push_back("--connect-to");
            args.push_back("::127.0.0.1:" + std::to_string(sim.Port()));
            args.push_back("-o");
            args.push_back((dir / ("curl--" + std::to_string(n) + ".tif")).string());
            args.push_back(engine.m_strPageImageUrl);
        }
        start = Clock::now();
        if (!Run(args))
            return Fail("curl failed");
        peer = std::min(peer, Seconds(Clock::now() - start));
    }
    const double download = ours;
    Line("download-300-pages", ours, "curl", peer);

    // Join: the merge through the conversion component against tiffcp.
    ours = peer = 1e9;
    for (int run = 0; run < 3; ++run) {
        auto start = Clock::now();
        if (engine.MergeTiff(theApp.m_imageComponent, folder.string(), kNumber, "-FULL", 1, kPages) != 1)
            return Fail("our join failed");
        ours = std::min(ours, Seconds(Clock::now() - start));

        std::vector<std::string> args{"tiffcp"};
        for (int n = 1; n <= kPages; ++n)
            args.push_back((folder / (std::string(kNumber) + "--" + std::to_string(n) + ".tif")).string());
        args.push_back((dir / "tiffcp.tif").string());
        fs::remove(dir / "tiffcp.tif");
        start = Clock::now();
        if (!Run(args))
            return Fail("tiffcp failed");
        peer = std::min(peer, Seconds(Clock::now() - start));
    }
    Line("join-300-pages", ours, "tiffcp", peer);
    Line("join-vs-download-300-pages", ours, "download", download);

    // Append flatness: the same appends the join makes, timed one by one; each position keeps
    // its best of three runs, so a busy machine's hiccups do not pass for growth.
    const std::string out = (dir / "appended.tif").string();
    std::vector<double> times(kPages, 1e9);
    for (int run = 0; run < 3; ++run) {
        fs::remove(out);
        for (int n = 1; n <= kPages; ++n) {
            const std::string page =
                (folder / (std::string(kNumber) + "--" + std::to_string(n) + ".tif")).string();
            const auto start = Clock::now();
            if (theApp.m_imageComponent.RunRaskel("in=" + page + ";pages=" + std::to_string(kPages) +
                                                  "; out=" + out + ";save=1;format =tif/14;") != 0)
                return Fail("an append failed");
            times[static_cast<size_t>(n - 1)] =
                std::min(times[static_cast<size_t>(n - 1)], Seconds(Clock::now() - start));
        }
    }
    const double first30 = std::accumulate(times.begin(), times.begin() + 30, 0.0) / 30;
    const double last30 = std::accumulate(times.end() - 30, times.end(), 0.0) / 30;
    Line("append-flatness-last30-over-first30", last30, "first30", first30);
    std::printf(
        "# append flatness: a ratio of at most 1.5 means an append late in the file costs about what an "
        "early one does\n");

    theApp.m_imageComponent.ReleaseDispatch();
    sim.Stop();
    fs::remove_all(dir);
    return 0;
}

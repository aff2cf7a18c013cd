// bench-http: prints one line per comparison,
//   <case>: ratio=<ours/curl> ours=<seconds> curl=<seconds>
// Downloads: wall time of one file-mode fetch through CDownloadDataPath against `curl -o` of the
// same URL from a simulator in a process of its own (best of several runs), so the server's work
// never competes with ours inside one process. A comment line gives each
// one's peak memory (resident set) for the same download, measured by /usr/bin/time around a
// program of its own: ours is this program started with --fetch.
// Stalled wait: CPU time (user + sys) spent while a transfer stalls for a fixed wall time, ours
// waiting in the engine's wait loop (pumping an empty event pump) against curl waiting on the
// same stalled answer; a comment line after it gives our CPU share of the wall time. The small
// page mostly measures the start of the curl process.
#include "shell/CDownloadDataPath.h"

#include "desktop/Desktop.h"
#include "officesim/Simulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double CpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    auto tv = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return tv(usage.ru_utime) + tv(usage.ru_stime);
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

// Peak resident set of a program in MiB, through /usr/bin/time (a small process of its own, so
// the figure is not the high-water mark this big process leaves to the children it starts).
// A negative result when it cannot be measured.
double PeakMiB(std::vector<std::string> args, const fs::path& report) {
    args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", report.string()});
    if (!fs::exists("/usr/bin/time") || !Run(args))
        return -1.0;
    std::FILE* file = std::fopen(report.c_str(), "r");
    long kib = -1;
    if (file) {
        if (std::fscanf(file, "%ld", &kib) != 1)
            kib = -1;
        std::fclose(file);
    }
    return kib < 0 ? -1.0 : static_cast<double>(kib) / 1024.0;
}

// --fetch URL FILE: one file-mode fetch, as an engine runs it. Exit status 0 on success.
int FetchOnly(const std::string& url, const std::string& file) {
    CDownloadDataPath d;
    d.m_bSaveToFile = 1;
    d.m_strFilePath = file;
    d.m_bDone = 1;
    d.Open(url);
    d.Wait();
    return d.m_bSuccess ? 0 : 1;
}

void Line(const std::string& name, double ours, double peer) {
    std::printf("%s: ratio=%.3f ours=%.4f curl=%.4f\n", name.c_str(), peer > 0 ? ours / peer : 0.0, ours,
                peer);
    std::fflush(stdout);
}

// Serves each document at "/<name>" from a simulator in a child process started before this
// process has any thread. Returns the child's id and its port (0 when it could not start); the
// child ends when `stop` (the write end kept by the caller) is closed.
pid_t ServeDocuments(const std::vector<std::pair<std::string, std::size_t>>& sizes, int& port, int& stop) {
    int portPipe[2], stopPipe[2];
    port = 0;
    if (pipe(portPipe) != 0 || pipe(stopPipe) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        ::close(portPipe[0]);
        ::close(stopPipe[1]);
        officesim::Simulator sim;
        for (const auto& [name, size] : sizes) {
            std::string body(size, '\0');
            for (std::size_t i = 0; i < size; ++i)
                body[i] = static_cast<char>((i * 2654435761u) >> 13);
            sim.Get("/" + name, [body](const officesim::Request&) { return officesim::Response::Pdf(body); });
        }
        int listening = sim.Start() ? sim.Port() : 0;
        if (::write(portPipe[1], &listening, sizeof listening) != sizeof listening)
            _exit(1);
        char byte;
        while (::read(stopPipe[0], &byte, 1) > 0) {
        }
        sim.Stop();
        _exit(0);
    }
    ::close(portPipe[1]);
    ::close(stopPipe[0]);
    stop = stopPipe[1];
    if (child > 0 && ::read(portPipe[0], &port, sizeof port) != sizeof port)
        port = 0;
    ::close(portPipe[0]);
    return child;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--fetch")
        return FetchOnly(argv[2], argv[3]);
    const std::string self = fs::canonical("/proc/self/exe").string();

    const std::vector<std::pair<std::string, std::size_t>> sizes = {{"page-100KB", 100 * 1024},
                                                                    {"document-5MB", 5 * 1024 * 1024},
                                                                    {"document-50MB", 50 * 1024 * 1024},
                                                                    {"document-200MB", 200 * 1024 * 1024}};
    int serverPort = 0, stopServer = -1;
    const pid_t server = ServeDocuments(sizes, serverPort, stopServer);
    if (server < 0 || serverPort == 0) {
        std::fprintf(stderr, "bench-http: cannot start the document server\n");
        return 1;
    }
    const std::string serverUrl = "http://127.0.0.1:" + std::to_string(serverPort);

    officesim::Simulator sim;
    sim.Get("/stalled", [](const officesim::Request&) { return officesim::Response::Pdf("never sent"); });
    officesim::Fault stall;
    stall.stall = true;
    sim.SetFault("/stalled", stall);
    if (!sim.Start()) {
        std::fprintf(stderr, "bench-http: cannot start the simulator\n");
        return 1;
    }
    const fs::path dir = fs::temp_directory_path() / ("bench-http-" + std::to_string(getpid()));
    fs::create_directories(dir);

    for (const auto& [name, size] : sizes) {
        const std::string url = serverUrl + "/" + name;
        double ours = 1e9, peer = 1e9;
        for (int run = 0; run < 5; ++run) {
            fs::remove(dir / "ours.bin");
            CDownloadDataPath d;
            d.m_bSaveToFile = 1;
            d.m_strFilePath = (dir / "ours.bin").string();
            auto start = Clock::now();
            d.m_bDone = 1;
            d.Open(url);
            d.Wait();
            ours = std::min(ours, Seconds(Clock::now() - start));
            if (!d.m_bSuccess || fs::file_size(dir / "ours.bin") != size) {
                std::fprintf(stderr, "bench-http: our fetch of %s failed\n", name.c_str());
                return 1;
            }
            fs::remove(dir / "curl.bin");
            start = Clock::now();
            if (!Run({"curl", "-s", "-o", (dir / "curl.bin").string(), url})) {
                std::fprintf(stderr, "bench-http: cannot run curl\n");
                return 1;
            }
            peer = std::min(peer, Seconds(Clock::now() - start));
        }
        Line("download-" + name, ours, peer);
        const double oursPeak = PeakMiB({self, "--fetch", url, (dir / "ours.bin").string()}, dir / "peak");
        const double peerPeak = PeakMiB({"curl", "-s", "-o", (dir / "curl.bin").string(), url}, dir / "peak");
        std::printf("# download-%s peak memory of one fetch as a program: ours=%.1f MiB curl=%.1f MiB\n",
                    name.c_str(), oursPeak, peerPeak);
        std::fflush(stdout);
    }

    // A stalled transfer: how much CPU waiting for it costs.
    constexpr auto kStall = std::chrono::seconds(3);
    {
        CDownloadDataPath d;
        d.m_bSaveToFile = 0;
        const auto wallStart = Clock::now();
        const double cpuStart = CpuSeconds(RUSAGE_SELF);
        // Stop after the stall time, as a user pressing Stop would.
        struct StopAfter : desktop::EventPump {
            CDownloadDataPath* d;
            Clock::time_point end;
            void Pump() override {
                if (Clock::now() >= end && !d->m_bAbort)
                    d->Abort();
            }
        } pump;
        pump.d = &d;
        pump.end = wallStart + kStall;
        desktop::SetEventPump(&pump);
        d.m_bDone = 1;
        d.Open(sim.BaseUrl() + "/stalled");
        d.Wait();
        desktop::SetEventPump(nullptr);
        const double wall = Seconds(Clock::now() - wallStart);
        const double ours = CpuSeconds(RUSAGE_SELF) - cpuStart;
        sim.ReleaseStalls();

        const double childStart = CpuSeconds(RUSAGE_CHILDREN);
        Run({"curl", "-s", "-o", "/dev/null", "--max-time", std::to_string(kStall.count()),
             sim.BaseUrl() + "/stalled"});
        const double peer = CpuSeconds(RUSAGE_CHILDREN) - childStart;
        sim.ReleaseStalls();
        // Our CPU includes the simulator's idle threads, which only make ours look worse.
        Line("stalled-wait-" + std::to_string(kStall.count()) + "s-cpu", ours, peer);
        std::printf("# stalled wait: ours used %.3f%% of one CPU over %.3f s\n",
                    wall > 0 ? 100.0 * ours / wall : 0.0, wall);
    }

    sim.Stop();
    ::close(stopServer);
    waitpid(server, nullptr, 0);
    fs::remove_all(dir);
    return 0;
}

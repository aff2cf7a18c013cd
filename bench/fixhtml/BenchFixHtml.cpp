// bench-fixhtml: prints one line per comparison,
//   <case>: ratio=<ours/perl> ours=<seconds> perl=<seconds>
// Ours: the clean-up alone on a page already received (best of three runs at 1 MiB, one at
// 64 MiB). Perl: `perl -0777` making the same removal on the same page in a file, written to a
// file, process start included. Each output is compared with ours; a difference is reported on
// stderr and the program fails.
//   epo-rows-<size>           a worldwide EPO page of distinct no-print rows, each followed by a
//                             row that stays: every row's text is cut;
//   epo-repeated-rows-<size>  the same with every other no-print row the same "Top" link, which
//                             the first cut removes from the whole page at once;
//   cipo-crafted-span-<size>  a CIPO page whose head (the span cut after "<META NAME") is half
//                             the page, a run of "a" ending in "b", before a run of "a": a
//                             naive search compares most of the span at every place of the run.
#include "shell/CDownloadDataPath.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kNoPrintRow = "<tr valign=\"top\" class=\"noPrint\">";

// Perl's removals, each what the clean-up does on the pages made below.
const char* const kPerlRows = "s/(<tr valign=\"top\" class=\"noPrint\">).*?(?=<\\/tr>)/$1/gs";
const char* const kPerlSpan =
    "if (/<META NAME(.*?)<!--  MAIN CONTENT -->/s && length $1) { my $s = $1; s/\\Q$s\\E//g }";

std::string RowsPage(std::size_t bytes, bool repeated) {
    std::string page = "<html><body><table>\n";
    page.reserve(bytes + 256);
    for (std::size_t i = 0; page.size() < bytes; ++i) {
        page += kNoPrintRow;
        if (repeated && i % 2 == 1)
            page += "<td><a href=\"#top\">Top</a></td>";
        else
            page += "<td><input type=\"checkbox\" name=\"sel" + std::to_string(i) + "\"/></td><td>EP" +
                    std::to_string(1000000 + i * 7919 % 9000000) + "</td>";
        page += "</tr>\n<tr><td>Result " + std::to_string(i) + "</td></tr>\n";
    }
    return page + "</table></body></html>\n";
}

std::string CraftedSpanPage(std::size_t bytes) {
    const std::size_t half = bytes / 2;
    return "<META NAME" + std::string(half - 1, 'a') + "b<!--  MAIN CONTENT -->" + std::string(half, 'a');
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Runs perl with `expression` over `in`, its output to `out`; the wall time, or -1 on failure.
double RunPerl(const char* expression, const fs::path& in, const fs::path& out) {
    const std::string inName = in.string(), outName = out.string();
    std::vector<char*> argv = {const_cast<char*>("perl"),         const_cast<char*>("-0777"),
                               const_cast<char*>("-pe"),          const_cast<char*>(expression),
                               const_cast<char*>(inName.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Seconds(Clock::now() - start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum class Office { EpoWorldwide, Cipo };

// The clean-up of `page`: its result and its best time over `runs`.
std::string Clean(const std::string& page, Office office, int runs, double& best) {
    std::string result;
    best = 1e30;
    for (int run = 0; run < runs; ++run) {
        CDownloadDataPath downloader;
        downloader.m_nEpoDatabase = 0;
        downloader.m_strCipoHost = "cipo.example";
        downloader.m_strText = page;
        const auto start = Clock::now();
        if (office == Office::EpoWorldwide)
            downloader.FixHtml_EPO();
        else
            downloader.FixHtml_CIPO();
        best = std::min(best, Seconds(Clock::now() - start));
        result = std::move(downloader.m_strText);
    }
    return result;
}

bool Compare(const char* name, const std::string& page, Office office, const char* perl, int runs,
             const fs::path& dir) {
    const fs::path in = dir / "page.html", out = dir / "perl.html";
    std::ofstream(in, std::ios::binary) << page;
    double ours = 0;
    const std::string result = Clean(page, office, runs, ours);
    double peer = 1e30;
    for (int run = 0; run < runs; ++run) {
        const double seconds = RunPerl(perl, in, out);
        if (seconds < 0) {
            std::fprintf(stderr, "bench-fixhtml: %s: perl failed\n", name);
            return false;
        }
        peer = std::min(peer, seconds);
    }
    std::printf("%s: ratio=%.3f ours=%.4f perl=%.4f\n", name, ours / peer, ours, peer);
    std::fflush(stdout);
    if (ReadFile(out) != result) {
        std::fprintf(stderr, "bench-fixhtml: %s: perl's output differs from ours\n", name);
        return false;
    }
    return true;
}

} // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("bench-fixhtml-" + std::to_string(getpid()));
    fs::create_directories(dir);
    bool ok = true;
    for (const std::size_t mib : {1u, 64u}) {
        const std::size_t bytes = std::size_t{mib} << 20;
        const int runs = mib == 1 ? 3 : 1;
        const std::string size = std::to_string(mib) + "mib";
        ok &= Compare(("epo-rows-" + size).c_str(), RowsPage(bytes, false), Office::EpoWorldwide, kPerlRows,
                      runs, dir);
        ok &= Compare(("epo-repeated-rows-" + size).c_str(), RowsPage(bytes, true), Office::EpoWorldwide,
                      kPerlRows, runs, dir);
        ok &= Compare(("cipo-crafted-span-" + size).c_str(), CraftedSpanPage(bytes), Office::Cipo, kPerlSpan,
                      runs, dir);
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return ok ? 0 : 1;
}

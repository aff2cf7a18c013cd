// Times the PDF merge, the TIFF merge and the TIFF-to-PDF writer against the tools a user
// would otherwise run, on inputs generated here, and prints one line per comparison:
//   <case>: ratio=<ours/peer> ours=<seconds> <peer>=<seconds>
// Output sizes are compared in the same form with bytes in place of seconds.
//
// Usage: bench-pdf [work-folder]   (default: a fresh folder under the temporary directory)
// The component libraries are looked up in ../lib beside this program.
#include "PdfFixtures.h"
#include "component/Component.h"
#include "desktop/Desktop.h"
#include "pdf/TiffToPdf.h"
#include "shell/CBrevantApp.h"
#include "shell/CPdfMerger.h"
#include "shell/CTiffMerger.h"
#include "testing/RecordingMessageSink.h"

#include <tiffio.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Generates PDF and TIFF pages, times our mergers and PDF writer in this process, and times each
// installed peer as a child process. The Bench functions share one pattern: write the inputs, pass
// a callable and its output path to Time, then give both times to Report. A negative number means
// failure all the way from Time and Size to Report, so one broken tool costs its own line and not
// the whole run. Main has to set up the settings folder and the components in theApp first,
// because the merges work through them.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRepeats = 3;

// Runs a program without a shell, its output discarded. True when it exits with 0.
bool RunProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers refer to the caller's strings, which the spawn call does not modify; the cast
    // only satisfies its signature.
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The spawn call returns an error number instead of setting errno. A program missing from the
    // path normally ends here.
    if (rc != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal has not exited normally, so it counts as failed too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// "command -v" is built into the shell, so this check has to go through sh. The name becomes part
// of the shell text and must be a plain program name.
bool HaveProgram(const std::string& name) {
    return RunProgram({"sh", "-c", "command -v " + name});
}

// Best wall time of kRepeats runs; a negative time when a run failed. `output` is removed
// before each run, outside the timing, so every run writes a new file (replacing a file
// costs the file system extra work that would blur the comparison).
double Time(const std::function<bool()>& run, const fs::path& output = {}) {
    // Also marks that no run has finished yet, so the first time is taken whatever its value.
    double best = -1;
    for (int i = 0; i < kRepeats; ++i) {
        if (!output.empty()) {
            // The error is ignored because the file does not exist before the first run. The
            // output of the last run stays in place, which the size comparison relies on.
            std::error_code ec;
            fs::remove(output, ec);
        }
        const auto start = std::chrono::steady_clock::now();
        const bool ok = run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        // One failed run discards the times already measured.
        if (!ok)
            return -1;
        if (best < 0 || took.count() < best)
            best = took.count();
    }
    return best;
}

// Takes seconds or bytes, lower being better for both: ours 0.5 against 2 prints ratio=0.250. A
// peer value of zero prints a ratio of 0 instead of dividing by it.
void Report(const std::string& name, double ours, const std::string& peer, double theirs,
            const char* unit = "") {
    if (ours < 0 || theirs < 0) {
        std::printf("%s: failed ours=%s %s=%s\n", name.c_str(),
                    ours < 0 ? "error" : std::to_string(ours).c_str(), peer.c_str(),
                    theirs < 0 ? "error" : std::to_string(theirs).c_str());
    } else {
        // Six significant digits suit short times, but a large size turns to exponent form:
        // 1234567 bytes prints as 1.23457e+06.
        std::printf("%s: ratio=%.3f ours=%.6g%s %s=%.6g%s\n", name.c_str(), theirs > 0 ? ours / theirs : 0.0,
                    ours, unit, peer.c_str(), theirs, unit);
    }
    std::fflush(stdout);
}

double Size(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? -1 : static_cast<double>(size);
}

// The merger gets a folder, a number, a suffix and a page range, not a file list, so the names
// written here must follow its pattern. The peers get the same files as explicit paths in page
// order.
void BenchPdfMerge(const fs::path& work, int pages) {
    const fs::path folder = work / ("pdf" + std::to_string(pages));
    fs::create_directories(folder);
    std::vector<std::string> files;
    for (int n = 1; n <= pages; ++n) {
        const fs::path page = folder / ("EP100--" + std::to_string(n) + ".pdf");
        pdf::fixtures::WriteLabelledPdf(page, "Page " + std::to_string(n));
        files.push_back(page.string());
    }
    CPdfMerger merger;
    const double ours = Time(
        [&] {
            // The merge reports success as 1, so any other result counts as a failed run.
            return merger.MergePdf(theApp.m_pdfComponent, folder.string(), "EP100", "-FULL", 1, pages) == 1;
        },
        folder / "EP100-FULL.pdf");
    const std::string name = "pdf-merge-" + std::to_string(pages);

    // Our time is measured once above and reused for each peer; a peer that is not installed
    // prints no line.
    if (HaveProgram("qpdf")) {
        std::vector<std::string> args{"qpdf", "--empty", "--pages"};
        args.insert(args.end(), files.begin(), files.end());
        // Ends qpdf's list of input files; without it the output name would be read as one more
        // input.
        args.push_back("--");
        args.push_back((folder / "qpdf.pdf").string());
        // The last argument is the output path, so Time deletes the right file before each run.
        Report(name + "-vs-qpdf", ours, "qpdf", Time([&] { return RunProgram(args); }, args.back()));
    }
    if (HaveProgram("pdfunite")) {
        std::vector<std::string> args{"pdfunite"};
        args.insert(args.end(), files.begin(), files.end());
        args.push_back((folder / "pdfunite.pdf").string());
        Report(name + "-vs-pdfunite", ours, "pdfunite", Time([&] { return RunProgram(args); }, args.back()));
    }
}

std::vector<pdf::fixtures::Bitmap> G4Pages(int count) {
    // Letter-size pages at 200 dpi, as the image server delivers them.
    std::vector<pdf::fixtures::Bitmap> pages;
    // The seed differs per page and starts at 1, so the pages are not copies of one picture.
    for (int n = 0; n < count; ++n)
        pages.push_back(pdf::fixtures::MakeBitmap(1728, 2200, static_cast<unsigned>(n + 1)));
    return pages;
}

void BenchTiffMerge(const fs::path& work, const std::vector<pdf::fixtures::Bitmap>& pages) {
    // Main carries on without the image component, so its absence has to be caught here.
    if (!theApp.m_imageComponent.IsCreated()) {
        std::printf("tiff-merge-%zu: skipped (image conversion component not available)\n", pages.size());
        return;
    }
    const fs::path folder = work / "tiff";
    fs::create_directories(folder);
    std::vector<std::string> files;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const fs::path page = folder / ("US100--" + std::to_string(n + 1) + ".tif");
        pdf::fixtures::WriteBilevelTiff(page, {pages[n]}, pdf::fixtures::TiffLayout{});
        files.push_back(page.string());
    }
    CTiffMerger merger;
    const int last = static_cast<int>(pages.size());
    const double ours = Time(
        [&] {
            return merger.MergeTiff(theApp.m_imageComponent, folder.string(), "US100", "-FULL", 1, last) == 1;
        },
        folder / "US100-FULL.tif");
    if (HaveProgram("tiffcp")) {
        std::vector<std::string> args{"tiffcp"};
        args.insert(args.end(), files.begin(), files.end());
        args.push_back((folder / "tiffcp.tif").string());
        Report("tiff-merge-" + std::to_string(pages.size()) + "-vs-tiffcp", ours, "tiffcp",
               Time([&] { return RunProgram(args); }, args.back()));
    }
}

// Here all the pages go into a single TIFF, which our writer and the peers convert from the same
// path.
void BenchTiffToPdf(const fs::path& work, const std::vector<pdf::fixtures::Bitmap>& pages) {
    const fs::path folder = work / "tiff2pdf";
    fs::create_directories(folder);
    const fs::path tiff = folder / "US100-FULL.tif";
    pdf::fixtures::WriteBilevelTiff(tiff, pages, pdf::fixtures::TiffLayout{});
    const fs::path ours = folder / "US100-FULL.pdf";
    const double oursTime =
        Time([&] { return pdf::TiffToPdf(tiff.c_str(), nullptr, "bench-pdf", "", "", "", "", "", "") == 1; },
             ours);
    const std::string name = "tiff-to-pdf-" + std::to_string(pages.size());

    // Keeps the output path beside the arguments, since both the removal before each run and the
    // size comparison need it.
    struct Peer {
        const char* name;
        std::vector<std::string> args;
        fs::path out;
    };
    const fs::path t2p = folder / "tiff2pdf.pdf";
    const fs::path i2p = folder / "img2pdf.pdf";
    const Peer peers[] = {
        {"tiff2pdf", {"tiff2pdf", "-o", t2p.string(), tiff.string()}, t2p},
        {"img2pdf", {"img2pdf", "-o", i2p.string(), tiff.string()}, i2p},
    };
    for (const Peer& peer : peers) {
        if (!HaveProgram(peer.name))
            continue;
        Report(name + "-vs-" + peer.name, oursTime, peer.name,
               Time([&] { return RunProgram(peer.args); }, peer.out));
        // Has to come after the timing, because the peer's file is written by those runs. If it is
        // missing, Size gives -1 and the line says failed.
        Report(name + "-size-vs-" + peer.name, Size(ours), peer.name, Size(peer.out), "B");
    }
}

} // namespace

int main(int argc, char** argv) {
    fs::path work;
    if (argc > 1) {
        work = argv[1];
        fs::create_directories(work);
    } else {
        // mkdtemp replaces the six X characters in place, so the string must be writable and holds
        // the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "bench-pdf-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return 1;
        work = pattern;
    }
    // Components are registered into a private settings folder, never the user's.
    fs::create_directories(work / "settings");
    // Must be set before the first RegisterLibrary call below, or the registration would not go to
    // this folder.
    setenv("SUITE_SETTINGS_DIR", (work / "settings").c_str(), 1);
    desktop::RecordingMessageSink messages;
    // Messages are collected during the runs and printed at the end, so they do not break up the
    // result lines.
    desktop::SetMessageSink(&messages);
    TIFFSetWarningHandler(nullptr);

    // Two steps up from the program: /opt/x/bin/bench-pdf gives /opt/x/lib.
    const fs::path lib = fs::canonical("/proc/self/exe").parent_path().parent_path() / "lib";
    std::string error;
    // Registration comes first and creation is tried only if it succeeded. The PDF component is
    // required, so a failure of either ends the program.
    if (component::RegisterLibrary(lib / "libpdfcomponent.so", &error) != 0 ||
        !theApp.m_pdfComponent.CreateDispatch(&error)) {
        std::fprintf(stderr, "bench-pdf: the PDF component is not available: %s\n", error.c_str());
        return 1;
    }
    // The image component is optional: without it only the TIFF merge is skipped.
    if (component::RegisterLibrary(lib / "libraskel50.so", &error) == 0)
        theApp.m_imageComponent.CreateDispatch();

    for (int pages : {20, 200, 1000})
        BenchPdfMerge(work, pages);
    // Built once, outside any timing, and shared by both TIFF benchmarks.
    const auto g4 = G4Pages(200);
    BenchTiffMerge(work, g4);
    BenchTiffToPdf(work, g4);

    for (const auto& message : messages.shown)
        std::fprintf(stderr, "message: %s\n", message.text.c_str());
    theApp.m_pdfComponent.ReleaseDispatch();
    theApp.m_imageComponent.ReleaseDispatch();
    // Only the temporary folder made here is deleted. A folder named by the user is kept, with the
    // inputs and outputs in it.
    if (argc <= 1)
        fs::remove_all(work);
    return 0;
}

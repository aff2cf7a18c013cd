// lentara-merge [--just-tiff] [--output F] [--replace] TIFF...
// Arranges the TIFF files as the merge dialog does (given in selection order), merges them and
// converts the result to PDF (one file: converts that file). Prints each file written; exits 0
// only when everything was written.
#include "lentaramerge/MergeJob.h"
#include "lentaramerge/MergeRules.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The caller picks the stream: help that was asked for goes to stdout, while usage shown because
// of a bad command line goes to stderr, so it never mixes with the printed file names.
void PrintUsage(std::FILE* out) {
    std::fprintf(
        out, "usage: lentara-merge [--just-tiff] [--output F] [--replace] TIFF...\n"
             "Puts the TIFF files in order (patent sections -pg1, -drw, -spe, -clm first, in that order),\n"
             "merges them into one group 4 TIFF and converts it to PDF beside it.\n"
             "  --output F   the merged file (default: beside the first file given, named by its name up\n"
             "               to the first '-' with .tif: US1-pg1.tif ... gives US1.tif, while a.tif b.tif\n"
             "               gives a.tif itself, which only --replace overwrites)\n"
             "  --replace    replace an existing output file\n"
             "  --just-tiff  write the merged TIFF only, no PDF\n"
             "With one file, converts that file to PDF.\n");
}

} // namespace

// Exit code 2 means the command line was unusable and nothing was merged; 1 means the merge ran
// but did not end as Done.
int main(int argc, char** argv) {
    bool justTiff = false, replace = false;
    std::string output;
    std::vector<std::string> selection;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage(stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--just-tiff") == 0)
            justTiff = true;
        else if (std::strcmp(argv[i], "--replace") == 0)
            replace = true;
        else if (std::strcmp(argv[i], "--output") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (std::strncmp(argv[i], "--", 2) == 0 && std::strcmp(argv[i], "--") != 0) {
            // The test on i + 1 keeps argv[++i] inside the array, so an --output with no word
            // after it falls through to here and is reported as unknown.
            std::fprintf(stderr, "lentara-merge: unknown option %s\n", argv[i]);
            PrintUsage(stderr);
            return 2;
        } else if (std::strcmp(argv[i], "--") != 0)
            selection.emplace_back(argv[i]);
    }
    if (selection.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    // Selection order matters even though the list is rearranged: b10.tif a.tif b9.tif merges as
    // a, b9, b10, yet the proposed output is b10.tif.
    const lentara::ArrangedSelection arranged = lentara::ArrangeSelection(selection);
    std::vector<std::filesystem::path> list(arranged.list.begin(), arranged.list.end());
    lentara::MergeCallbacks callbacks;
    // There is no prompt here: the answer is fixed by --replace, and a refusal ends as an outcome
    // other than Done, so exit code 1.
    callbacks.confirmReplace = [&](const std::filesystem::path& path) {
        if (!replace)
            std::fprintf(stderr, "lentara-merge: %s exists (--replace replaces it)\n", path.c_str());
        return replace;
    };
    const lentara::MergeResult result =
        lentara::MergeConvert(list, output.empty() ? arranged.outputName : output, !justTiff, callbacks);
    // Printed before the outcome is tested, so files finished ahead of a failure are still
    // reported.
    for (const auto& path : result.written)
        std::printf("%s\n", path.c_str());
    if (result.outcome != lentara::MergeOutcome::Done) {
        std::fprintf(stderr, "lentara-merge: %s\n", result.message.c_str());
        return 1;
    }
    return 0;
}

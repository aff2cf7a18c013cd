// Creates the conversion component by its ProgID, runs each argument as one parameter string and
// prints each result on its own line. Exits 1 when any string returned a negative result.
#include "component/Component.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The caller picks the stream: stdout when help was asked for, stderr when the arguments are
// missing.
void PrintUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: raskel-run PARAMETERS...\n"
                 "Runs each PARAMETERS string (items such as in=a.tif;out=b.tif;pages=2; each ended by a\n"
                 "semicolon) through the conversion component and prints its result on a line of its own:\n"
                 "0 for success, the number asked for (out=info_p; gives the page count), or a negative\n"
                 "code whose hundreds name the failing step, among them:\n"
                 "  -1000  no input (in=)              -1100  no output (out=)\n"
                 "  -1200  text= with too few fields   -1300  image= without a file\n"
                 "  -19xx  loading a page              -20xx  reading a page header\n"
                 "  -32xx  saving the page             -37xx  printing the page\n"
                 "  -9002  a numbered output is the input\n"
                 "  -9004  the output is the multi-page input\n"
                 "Exits 0 when every string succeeded, 1 when any returned a negative result.\n");
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 means that no string was run, which keeps it apart from 1, where at least one
    // string ran and failed.
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    // Help is recognised only as the first argument; further along it would be run as a parameter
    // string.
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintUsage(stdout);
        return 0;
    }
    // One object serves all the strings, in the order given.
    component::Object object;
    std::string error;
    if (component::Create("Raskel50Vic.ClsRaskel50", object, &error) != component::CreateStatus::Ok) {
        std::fprintf(stderr, "raskel-run: %s\n", error.c_str());
        return 2;
    }
    constexpr std::int32_t kRunRaskel = 0x60030000;
    // Negative, so a call that yields this value counts as failed below.
    constexpr std::int32_t kFailed = -1;
    bool anyFailed = false;
    // A failure does not end the loop, so output line i belongs to argument i.
    for (int i = 1; i < argc; ++i) {
        std::array<component::Value, 1> args{component::Value{std::string(argv[i])}};
        const auto result = object.CallInt(kRunRaskel, args, kFailed);
        std::printf("%d\n", static_cast<int>(result));
        // Positive results are answers, not errors: 0, -1000 and 3 print three lines and exit with
        // 1, while 0 and 3 exit with 0.
        anyFailed = anyFailed || result < 0;
    }
    return anyFailed ? 1 : 0;
}

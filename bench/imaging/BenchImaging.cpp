// How fast the desktop viewer's Imaging commands run on an A4 colour page at 300 dpi (2480 x 3508
// RGB), against ImageMagick's same operation on the same page. Ours is the command's operation on
// the page in memory; ImageMagick's is the run with the operation less the run that only reads and
// writes the page (binary PPM, one thread), the median of three each. Prints
// `<case>: ratio=<ours/magick> ours=<seconds> magick=<seconds>`; never fails a build.
#include "lentara/ImagingCommands.h"
#include "raster/Status.h"
#include "testing/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace lentara;
using Clock = std::chrono::steady_clock;
constexpr int kWidth = 2480, kHeight = 3508, kRuns = 3;

// Prefers the ImageMagick 6 binary at its fixed path; otherwise the bare name is left for the
// shell to find on PATH.
std::string Magick() {
    return std::filesystem::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16" : "convert";
}

// Smooth colour ramps with a block of text-like strokes, so filters have edges and areas to work on.
raster::Image Page() {
    raster::Image page;
    page.Allocate(kWidth, kHeight, 24);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Strokes fill 30 rows out of every 120 and, within them, 21 columns out of every 35,
            // between x = 201 and 2199. At y = 125, 125 / 30 = 4 and 4 % 4 = 0, so the row has
            // strokes; at y = 40 the quotient is 1 and it has none.
            const bool stroke = (y / 30) % 4 == 0 && (x / 7) % 5 < 3 && x > 200 && x < 2200;
            // Stays within 8 bits: the last column gives 2479 * 255 / 2480 = 254, so the packing
            // below never spills into a neighbouring channel.
            const std::uint32_t r = stroke ? 20 : (x * 255 / kWidth);
            const std::uint32_t g = stroke ? 20 : (y * 255 / kHeight);
            const std::uint32_t b = stroke ? 60 : ((x + y) / 24) & 0xFF;
            page.Set(x, y, r << 16 | g << 8 | b);
        }
    // A PPM has no field for resolution, so only our side gets this value.
    page.resolution = {300, 300, raster::ResolutionUnit::Inch};
    return page;
}

// Expects a 24-bit page whose rows are already in the R, G, B byte order of P6. Writing width * 3
// bytes per row keeps any padding at a row's end out of the file.
void WritePpm(const std::filesystem::path& path, const raster::Image& page) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << page.Width() << " " << page.Height() << "\n255\n";
    for (int y = 0; y < page.Height(); ++y)
        out.write(reinterpret_cast<const char*>(page.Row(y)), static_cast<std::streamsize>(page.Width()) * 3);
}

// Sorts its own copy, so the caller's order is kept. The list must not be empty; an even count
// would give the upper of the two middle values.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times the whole command, including shell and process start, reading and writing, which is why
// the caller subtracts a baseline. The first run with a non-zero status ends it with -1. `op` goes
// in unquoted so the shell splits it into options; a value such as '#ff0080' therefore carries its
// own quotes, or the shell would take the # as a comment.
double TimeMagick(const std::string& in, const std::string& op, const std::string& out) {
    const std::string command = Magick() + " -limit thread 1 '" + in + "' " + op + " '" + out + "'";
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0)
            return -1;
        runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    return Median(runs);
}

struct Case {
    const char* name;
    int id;
    const char* magick;
    // Null when the command's initial values are used as they are.
    void (*set)(ImagingValues&);
};

} // namespace

int main() {
    testsupport::TempFolder dir("bench-imaging");
    const raster::Image page = Page();
    const std::string in = (dir.Path() / "page.ppm").string(), out = (dir.Path() / "out.ppm").string();
    WritePpm(in, page);
    // With no operation the command only reads and writes the page, the cost taken off every later
    // ImageMagick time.
    const double baseline = TimeMagick(in, "", out);
    if (baseline < 0) {
        std::puts("bench-imaging: ImageMagick's convert did not run");
        return 0;
    }
    // Each `set` must match its ImageMagick options, or the two sides do different work. Hue is
    // the least obvious pair: -modulate counts 100 as no change and 200 as 180 degrees, so 150 is
    // the 90 set here.
    const Case cases[] = {
        {"flip", ID_FLIP, "-flip", nullptr},
        {"reverse", ID_REVERSE, "-flop", nullptr},
        {"rotate-90", ID_ROTATE_90, "-rotate 90", nullptr},
        {"rotate-180", ID_ROTATE_180, "-rotate 180", nullptr},
        {"rotate-5", ID_ROTATE_ANGLE, "-background magenta -rotate 5", nullptr},
        {"shear-5", ID_SHEAR, "-background '#ff0080' -shear 5x0", nullptr},
        {"resize-half", ID_RESIZE, "-filter box -resize 50%",
         [](ImagingValues& v) { v.width = kWidth / 2, v.height = kHeight / 2; }},
        {"resample-half", ID_RESAMPLE, "-filter Catrom -resize 50%",
         [](ImagingValues& v) { v.width = kWidth / 2, v.height = kHeight / 2; }},
        {"grayscale", ID_GRAYSCALE, "-colorspace gray", nullptr},
        {"color-depth-1", ID_COLOR_DEPTH, "-colorspace gray -dither FloydSteinberg -monochrome",
         [](ImagingValues& v) { v.depth = Depth::Bits1, v.dither = 1; }},
        {"color-depth-8", ID_COLOR_DEPTH, "-dither None -colors 256",
         [](ImagingValues& v) { v.depth = Depth::Bits8; }},
        {"invert", ID_INVERT, "-negate", nullptr},
        {"solarize", ID_SOLARIZE, "-solarize 50%", nullptr},
        {"fill", ID_FILL, "-fill red -colorize 100",
         [](ImagingValues& v) {
             v.colour = {255, 0, 0};
         }},
        {"halftone-print", ID_HALFTONE_PRINT, "-colorspace gray -ordered-dither h8x8a", nullptr},
        {"blend", ID_BLEND, "-statistic mean 21x21", nullptr},
        {"oilify", ID_OILIFY, "-paint 3", nullptr},
        {"blur", ID_BLUR, "-blur 3x1.5", nullptr},
        {"find-edges", ID_FIND_EDGES, "-edge 1", nullptr},
        {"mosaic", ID_MOSAIC, "-scale 12.5% -scale 800%", nullptr},
        {"poster", ID_POSTER, "-posterize 8", nullptr},
        {"sharpen", ID_SHARPEN, "-sharpen 2x1", nullptr},
        {"smooth", ID_SMOOTH, "-define convolve:scale=! -morphology Convolve Square:1", nullptr},
        {"stamp", ID_STAMP, "-emboss 1", nullptr},
        {"brightness", ID_BRIGHTNESS, "-brightness-contrast 20x0", [](ImagingValues& v) { v.level = 20; }},
        {"contrast", ID_CONTRAST, "-brightness-contrast 0x20", [](ImagingValues& v) { v.level = 20; }},
        {"gamma", ID_GAMMA, "-gamma 1.5", [](ImagingValues& v) { v.level = 150; }},
        {"hue", ID_HUE, "-modulate 100,100,150", [](ImagingValues& v) { v.level = 90; }},
        {"saturation", ID_SATURATION, "-modulate 100,150,100", [](ImagingValues& v) { v.level = 50; }},
        {"equalize", ID_EQUALIZE, "-equalize", nullptr},
    };
    for (const Case& c : cases) {
        if (!ImagingAvailable(c.id))
            continue;
        // Values are built afresh for each case, so one case's settings never reach the next. The
        // dereference relies on an available id having a command.
        ImagingValues values = InitialValues(*FindImagingCommand(c.id), page);
        if (c.set)
            c.set(values);
        std::vector<double> runs;
        bool ok = true;
        for (int i = 0; i < kRuns && ok; ++i) {
            // Copied before the clock starts, so each run works on the original page and not on
            // the previous result.
            raster::Image work = page;
            const auto start = Clock::now();
            ok = ApplyImaging(c.id, values, work) == raster::kOk;
            runs.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        const double magick = TimeMagick(in, c.magick, out);
        // A failed run has also stored its time; this check keeps it out of the median.
        if (!ok || magick < 0) {
            std::printf("%s: failed\n", c.name);
            continue;
        }
        const double ours = Median(runs);
        // For a quick operation, noise can make the difference zero or negative; the floor of 1 ms
        // keeps the ratio finite and positive. With a baseline of 0.40 s and a run of 0.39 s, peer
        // is 0.001, so 0.020 s of ours prints a ratio of 20.00.
        const double peer = std::max(1e-3, magick - baseline);
        std::printf("%s: ratio=%.2f ours=%.3f magick=%.3f\n", c.name, ours / peer, ours, peer);
        std::fflush(stdout);
    }
    return 0;
}

// How fast the desktop viewer's Imaging commands, and the raster operations beneath them, run on a
// generated 300 dpi A4 colour page (2480 x 3508 RGB) against ImageMagick's same operation on the
// same page. Ours is the operation on the page in memory; ImageMagick reads and writes the page as
// PPM, and that cost, measured with no operation, is taken off its times, so both sides count the
// operation alone. ImageMagick runs on one thread, as ours does. A 1-bit A4 page of text, the
// usual patent page, is then turned, slanted and flipped the same way.
// Prints `<case>: ratio=<ours/peer> ours=<seconds> convert=<seconds>`; never fails a build.
// An optional argument gives the number of runs per case (median taken; default 3).
#include "lentara/ImagingCommands.h"
#include "raster/Effects.h"
#include "raster/Operations.h"
#include "raster/Region.h"
#include "testing/TempFolder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using raster::Image;
constexpr int kWidth = 2480, kHeight = 3508;

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool Run(std::vector<std::string> argv) {
    std::vector<char*> args;
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string Magick() {
    return std::filesystem::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16"
                                                               : "/usr/bin/convert";
}

// A colour page: soft gradients, blocks of flat colour and lines of dark glyph-sized marks.
Image MakePage() {
    Image page;
    page.Allocate(kWidth, kHeight, 24);
    std::uint32_t r = 12345;
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* p = page.Row(y);
        for (int x = 0; x < kWidth; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(x * 255 / kWidth);
            p[1] = static_cast<std::uint8_t>(y * 255 / kHeight);
            p[2] = static_cast<std::uint8_t>(((x + y) / 7) & 0xFF);
            if ((x / 300 + y / 400) % 3 == 0) {
                p[0] = 220;
                p[1] = 40;
                p[2] = 90;
            }
        }
    }
    for (int line = 300; line < 3200; line += 50)
        for (int x = 250; x < 2200;) {
            r = r * 1103515245u + 12345u;
            const int w = 10 + static_cast<int>((r >> 8) % 18), h = 20 + static_cast<int>((r >> 16) % 14);
            for (int y = line + 34 - h; y < line + 34; ++y)
                std::fill_n(page.Row(y) + static_cast<std::size_t>(x) * 3, w * 3, std::uint8_t{20});
            x += w + 4;
        }
    page.resolution = {300, 300, raster::ResolutionUnit::Inch};
    return page;
}

// A text-like 1-bit page: lines of glyph-sized black marks on white.
Image MakeBilevelPage() {
    Image page;
    page.Allocate(2480, 3508, 1);
    std::fill(page.Pixels().begin(), page.Pixels().end(), std::uint8_t{0xFF});
    std::uint32_t r = 777;
    for (int line = 300; line < 3200; line += 50)
        for (int x = 250; x < 2200;) {
            r = r * 1103515245u + 12345u;
            const int w = 10 + static_cast<int>((r >> 8) % 18), h = 20 + static_cast<int>((r >> 16) % 14);
            raster::Fill(page, {x, line + 34 - h, x + w - 1, line + 33}, 0);
            x += w + 4;
        }
    page.resolution = {300, 300, raster::ResolutionUnit::Inch};
    return page;
}

// PBM stores black as a set bit, this layer white: every byte inverted.
void WritePbm(const std::filesystem::path& path, const Image& img) {
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << img.Width() << " " << img.Height() << "\n";
    std::vector<char> row(img.Stride());
    for (int y = 0; y < img.Height(); ++y) {
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = static_cast<char>(~img.Row(y)[i]);
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

void WritePpm(const std::filesystem::path& path, const Image& img) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << img.Width() << " " << img.Height() << "\n255\n";
    for (int y = 0; y < img.Height(); ++y)
        out.write(reinterpret_cast<const char*>(img.Row(y)), img.Width() * 3);
}

struct Case {
    const char* name;
    std::function<int(Image&)> ours;
    std::vector<std::string> magick; // operation arguments; "info" cases write no image
    bool info = false;
};

// The Imaging commands as the menu runs them, with ImageMagick's same operation (its arguments
// separated by spaces).
struct CommandCase {
    const char* name;
    int id;
    const char* magick;
    void (*set)(lentara::ImagingValues&);
};

using namespace lentara;

const CommandCase kCommands[] = {
    {"flip", ID_FLIP, "-flip", nullptr},
    {"reverse", ID_REVERSE, "-flop", nullptr},
    {"rotate-90", ID_ROTATE_90, "-rotate 90", nullptr},
    {"rotate-180", ID_ROTATE_180, "-rotate 180", nullptr},
    {"rotate-5", ID_ROTATE_ANGLE, "-background magenta -rotate 5", nullptr},
    {"shear-5", ID_SHEAR, "-background #ff0080 -shear 5x0", nullptr},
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

std::vector<std::string> Words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 50) : 3;
    const testsupport::TempFolder work("bench-imaging");
    std::filesystem::path in = work.Path() / "page.ppm", out = work.Path() / "out.ppm";
    std::string outKind = "ppm:";
    Image page = MakePage();
    WritePpm(in, page);
    const std::string magick = Magick();
    if (!std::filesystem::exists(magick)) {
        std::printf("ImageMagick not installed\n");
        return 0;
    }
    auto timeMagick = [&](const std::vector<std::string>& op, bool info) {
        std::vector<std::string> argv = {magick, "-limit", "thread", "1", in.string()};
        argv.insert(argv.end(), op.begin(), op.end());
        if (info)
            argv.push_back("info:");
        else
            argv.push_back(outKind + out.string());
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            const auto a = Clock::now();
            if (!Run(argv))
                return -1.0;
            times.push_back(Seconds(a, Clock::now()));
        }
        return Median(times);
    };
    double readWrite = 0, readOnly = 0;
    auto measureBase = [&] {
        readWrite = timeMagick({}, false);
        readOnly = timeMagick({"-format", "%w"}, true);
        std::printf("convert read and write: %.3f s, read only: %.3f s (taken off its times below)\n",
                    readWrite, readOnly);
    };
    measureBase();

    const raster::Rgb white{255, 255, 255};
    std::vector<Case> cases;
    for (const CommandCase& c : kCommands) {
        if (!ImagingAvailable(c.id))
            continue;
        ImagingValues values = InitialValues(*FindImagingCommand(c.id), page);
        if (c.set)
            c.set(values);
        cases.push_back(
            {c.name, [id = c.id, values](Image& i) { return ApplyImaging(id, values, i); }, Words(c.magick)});
    }
    // Raster operations no command runs this way: both slants, Lanczos and enlarging resamples,
    // combining, an operation limited to a region, and counting colours.
    const std::vector<Case> operations = {
        {"shear10x5",
         [&](Image& i) { return raster::Shear(i, 10, 5, white); },
         {"-background", "white", "-shear", "10x5"}},
        {"resample-half-lanczos",
         [](Image& i) { return raster::Resample(i, 1240, 1754, raster::ResampleFilter::Lanczos); },
         {"-filter", "Lanczos", "-resize", "1240x1754!"}},
        {"resample-up-cubic",
         [](Image& i) { return raster::Resample(i, 3000, 4244, raster::ResampleFilter::Cubic); },
         {"-filter", "Catrom", "-resize", "3000x4244!"}},
        {"combine-add",
         [](Image& i) {
             const Image other = i;
             return raster::Combine(i, other, raster::CombineMode::Add);
         },
         {"(", "+clone", ")", "-compose", "Plus", "-composite"}},
        // The nearest ImageMagick has to a turned clustered-dot screen is its upright one.,
        {"region-blur-ellipse",
         [](Image& i) {
             return raster::ApplyInRegion(i, raster::Region::Ellipse({200, 300, 2199, 3199}),
                                          [](Image& p) { return raster::Blur(p, 2, 1.0); });
         },
         {"(", "+clone", "-blur", "2x1", ")", "(", "+clone", "-fill", "black", "-colorize", "100%", "-fill",
          "white", "-draw", "ellipse 1200,1750 1000,1450 0,360", ")", "-composite"}},
        {"unique-colours",
         [](Image& i) { return raster::UniqueColours(i) > 0 ? 0 : -1; },
         {"-format", "%k"},
         true},
    };
    cases.insert(cases.end(), operations.begin(), operations.end());
    auto runCases = [&](const std::vector<Case>& list) {
        for (const Case& c : list) {
            std::vector<double> times;
            for (int i = 0; i < runs; ++i) {
                Image copy = page;
                const auto a = Clock::now();
                const int status = c.ours(copy);
                times.push_back(Seconds(a, Clock::now()));
                if (status != 0) {
                    std::printf("%s: failed with status %d\n", c.name, status);
                    times.clear();
                    break;
                }
            }
            if (times.empty())
                continue;
            const double ours = Median(times);
            const double whole = timeMagick(c.magick, c.info);
            if (whole < 0) {
                std::printf("%s: ImageMagick failed\n", c.name);
                continue;
            }
            const double base = c.info ? readOnly : readWrite;
            double peer = whole - base;
            int repeats = 1;
            // Below a fifth of its reading and writing, ImageMagick's own time is lost in the noise
            // of those: the operation is then run ten times in one command and its share divided.
            if (peer < base / 5 && whole < 2 && !c.info) {
                std::vector<std::string> many;
                for (int i = 0; i < 10; ++i)
                    many.insert(many.end(), c.magick.begin(), c.magick.end());
                const double tenfold = timeMagick(many, false);
                if (tenfold > 0) {
                    repeats = 10;
                    peer = (tenfold - base) / 10;
                }
            }
            peer = std::max(peer, 1e-4);
            std::printf("%s: ratio=%.3f ours=%.4f convert=%.4f%s\n", c.name, ours / peer, ours, peer,
                        repeats > 1 ? " (convert timed over 10 runs of the operation in one command)" : "");
            std::fflush(stdout);
        }
    };
    runCases(cases);

    // The same on a 1-bit page of text, which turns and slants as 1-bit.
    page = MakeBilevelPage();
    in = work.Path() / "page.pbm";
    out = work.Path() / "out.pbm";
    outKind = "pbm:";
    WritePbm(in, page);
    std::printf("1-bit page:\n");
    measureBase();
    runCases({
        {"bilevel-rotate5",
         [&](Image& i) { return raster::RotateAny(i, 5, white); },
         {"-background", "white", "-rotate", "5"}},
        {"bilevel-shear10x5",
         [&](Image& i) { return raster::Shear(i, 10, 5, white); },
         {"-background", "white", "-shear", "10x5"}},
        {"bilevel-flip", [](Image& i) { return raster::Flip(i, i.Whole(), i, i.Whole()); }, {"-flip"}},
    });
    return 0;
}

// How fast the desktop viewer opens a long file and pages through it. Files of 5, 500 and 5000
// A4 pages at 300 dpi, G4 compressed, are generated; each case times what the program does before
// the page can be drawn, plus drawing it fitted to the width of a 1280 x 1024 window:
//   open-N: opening the file to its first drawn page, as the window does (the pages are counted
//     after the page is drawn);
//   count-N: counting the pages after that, which completes the status "Page 1/N";
//   next-at-P: Next from page P of the 5000-page file.
// Prints `<case>: ms=<median of runs>` and the ratios the viewer must keep (large file against
// small, end of the file against its start); never fails a build.
#include "lentara/ViewSession.h"
#include "testing/RecordingMessageSink.h"
#include "testing/TempFolder.h"
#include "viewershared/DisplayScaler.h"

#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 2480, kHeight = 3508;
constexpr int kWindowWidth = 1280, kWindowHeight = 1024;

// One page encoded once, then written raw as every page of the file.
void WritePages(const std::filesystem::path& path, int pages) {
    const std::filesystem::path one = path.string() + ".one";
    {
        TIFF* t = TIFFOpen(one.c_str(), "w");
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kHeight);
        std::vector<unsigned char> row(kWidth / 8);
        for (int y = 0; y < kHeight; ++y) {
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] =
                    ((y / 40) % 3 == 0 && (i % 7) < 5) ? static_cast<unsigned char>(0x3C ^ (y & 0x18)) : 0;
            TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0);
        }
        TIFFClose(t);
    }
    TIFF* in = TIFFOpen(one.c_str(), "r");
    std::vector<unsigned char> raw(static_cast<std::size_t>(TIFFRawStripSize(in, 0)));
    TIFFReadRawStrip(in, 0, raw.data(), static_cast<tmsize_t>(raw.size()));
    TIFFClose(in);
    std::filesystem::remove(one);
    TIFF* t = TIFFOpen(path.c_str(), "w");
    for (int p = 0; p < pages; ++p) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kHeight);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFWriteRawStrip(t, 0, raw.data(), static_cast<tmsize_t>(raw.size()));
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

// Drawing what the window shows of the page fitted to its width: the top 1280 x 1024.
void Draw(const raster::Image& image, std::vector<std::uint8_t>& rgb) {
    const int height =
        static_cast<int>(static_cast<long long>(image.Height()) * kWindowWidth / image.Width());
    const int visible = std::min(height, kWindowHeight);
    rgb.resize(static_cast<std::size_t>(kWindowWidth) * static_cast<std::size_t>(visible) * 3);
    viewer::RenderScaled(image, kWindowWidth, height, 0, 0, kWindowWidth, visible, rgb.data());
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

} // namespace

int main() {
    desktop::RecordingMessageSink messages;
    desktop::SetMessageSink(&messages);
    testsupport::TempFolder dir("bench-lentara");
    lentara::LentaraPreferences prefs;
    std::vector<std::uint8_t> rgb;
    double open5 = 0, open5000 = 0;
    constexpr int kRuns = 7;
    for (int pages : {5, 500, 5000}) {
        const auto path = dir.Path() / ("pages-" + std::to_string(pages) + ".tif");
        WritePages(path, pages);
        std::vector<double> times, counts;
        for (int run = 0; run < kRuns; ++run) {
            lentara::ViewSession view(prefs);
            const auto a = Clock::now();
            if (!view.OpenDocument(path, raster::PageCounting::Later))
                return 1;
            Draw(view.Shown(), rgb);
            const auto b = Clock::now();
            view.CountPages();
            counts.push_back(Ms(b, Clock::now()));
            times.push_back(Ms(a, b));
            if (view.Status() != "Page 1/" + std::to_string(pages))
                return 1;
        }
        const double ms = Median(times);
        std::printf("open-%d: ms=%.1f\n", pages, ms);
        std::printf("count-%d: ms=%.1f\n", pages, Median(counts));
        if (pages == 5)
            open5 = ms;
        if (pages == 5000)
            open5000 = ms;
    }
    std::printf("open-5000-vs-5: ratio=%.2f\n", open5000 / open5);

    const auto path = dir.Path() / "pages-5000.tif";
    lentara::ViewSession view(prefs);
    view.OpenDocument(path);
    double next[2] = {0, 0};
    int i = 0;
    for (int page : {10, 4990}) {
        std::vector<double> times;
        for (int run = 0; run < kRuns; ++run) {
            view.GoTo(page);
            const auto a = Clock::now();
            view.Next();
            Draw(view.Shown(), rgb);
            times.push_back(Ms(a, Clock::now()));
        }
        next[i] = Median(times);
        std::printf("next-at-%d: ms=%.1f\n", page, next[i]);
        ++i;
    }
    std::printf("next-4990-vs-10: ratio=%.2f\n", next[1] / next[0]);
    desktop::SetMessageSink(nullptr);
    return messages.shown.empty() ? 0 : 1;
}

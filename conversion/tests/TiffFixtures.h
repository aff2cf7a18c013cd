// Small TIFF files made and read with libtiff directly, independent of the code under test.
#pragma once

#include "testing/G4Tiff.h"

#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fixtures {

// A page as the tests see it: one byte per pixel (1-bit: 0 black, 1 white; 8-bit: the value;
// 24-bit pixels are three bytes).
struct Page {
    int width = 0, height = 0, bits = 1;
    // Goes into the file's compression tag as it stands. Group 4 codes only 1-bit data, so a page
    // of 8 or 24 bits needs another value, as GreyPage sets.
    int compression = COMPRESSION_CCITTFAX4;
    float xres = 200, yres = 200;
    std::vector<std::uint8_t> pixels;

    // For a 24-bit page this gives the first of the pixel's three bytes: with width 10, At(2, 1)
    // reads index 1 * 10 * 3 + 2 * 3 = 36. x and y must lie inside the page, since the index is
    // not checked.
    std::uint8_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * width * (bits == 24 ? 3 : 1) +
                      static_cast<std::size_t>(x) * (bits == 24 ? 3 : 1)];
    }
    void Set(int x, int y, std::uint8_t v) {
        pixels[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] = v;
    }
};

// A white 1-bit page with a black box, so pages can be told apart and positions checked.
inline Page MarkedPage(int width, int height, int boxX, int boxY, int boxW = 10, int boxH = 10) {
    Page p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<std::size_t>(width) * height, 1);
    // The box is cut at the right and bottom edges: boxX 95 on a page 100 wide paints columns 95
    // to 99. boxX and boxY must not be negative.
    for (int y = boxY; y < boxY + boxH && y < height; ++y)
        for (int x = boxX; x < boxX + boxW && x < width; ++x)
            p.Set(x, y, 0);
    return p;
}

// 8-bit grey ramp page.
inline Page GreyPage(int width, int height) {
    Page p;
    p.width = width;
    p.height = height;
    p.bits = 8;
    p.compression = COMPRESSION_NONE;
    p.pixels.resize(static_cast<std::size_t>(width) * height);
    // Multiplying before dividing keeps the integer ramp from collapsing to 0: with width 101, x =
    // 50 gives 12750 / 100 = 127. The width must be at least 2, or the divisor is 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.pixels[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>((x * 255) / (width - 1));
    return p;
}

// Appends p to the open file as one directory; the caller opens and closes t. The tags are set
// before any scanline because libtiff needs them to size and encode the rows.
inline void WritePage(TIFF* t, const Page& p) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.bits == 24 ? 8 : p.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.bits == 24 ? 3 : 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, p.compression);
    // MinIsWhite stores black as 1 while Page holds black as 0, so the 1-bit branch below inverts
    // as it packs.
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                 p.bits == 24 ? PHOTOMETRIC_RGB
                              : (p.bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, p.xres);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, p.yres);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // The whole page becomes a single strip.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.height);
    // The size follows from the tags set above: a 1-bit row 10 pixels wide takes 2 bytes.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(t)));
    for (int y = 0; y < p.height; ++y) {
        // The 1-bit branch only ORs bits in, so without this the black pixels of earlier rows
        // would show through.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < p.width; ++x) {
            // Eight pixels share a byte, leftmost in the highest bit: x = 10 goes to byte 1 with
            // mask 0x80 >> 2 = 0x20.
            if (p.bits == 1) {
                // MinIsWhite: a set bit is black.
                if (p.pixels[static_cast<std::size_t>(y) * p.width + x] == 0)
                    row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            } else if (p.bits == 8) {
                row[x] = p.pixels[static_cast<std::size_t>(y) * p.width + x];
            } else {
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + c] = p.pixels[(static_cast<std::size_t>(y) * p.width + x) * 3 + c];
            }
        }
        TIFFWriteScanline(t, row.data(), static_cast<std::uint32_t>(y), 0);
    }
    // Closes this page's directory, so the next WritePage call on the same handle starts a new
    // page.
    TIFFWriteDirectory(t);
}

// Mode "w" replaces an existing file. Pages are written in vector order, so pages[i] is read back
// with ReadPage(path, i).
inline void WriteTiff(const std::filesystem::path& path, const std::vector<Page>& pages) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    for (const Page& p : pages)
        WritePage(t, p);
    TIFFClose(t);
}

// A G4 page whose header is sound and whose image data is not.
inline void WriteDamagedG4(const std::filesystem::path& path, int width, int height) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    testsupport::SetG4PageFields(t, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 200.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 200.0f);
    std::vector<std::uint8_t> zeros(16, 0);
    // The raw call stores the 16 zero bytes without passing them through the G4 encoder, which
    // would have turned them into valid data.
    TIFFWriteRawStrip(t, 0, zeros.data(), static_cast<tmsize_t>(zeros.size()));
    TIFFWriteDirectory(t);
    TIFFClose(t);
}

// Counts directories without decoding any image data, so a page with damaged data still counts. A
// file that cannot be opened gives 0. The handlers are global to libtiff and stay off after the
// call.
inline int CountPages(const std::filesystem::path& path) {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t)
        return 0;
    int n = TIFFNumberOfDirectories(t);
    TIFFClose(t);
    return n;
}

// Reads page `index`; width 0 when it cannot be read.
inline Page ReadPage(const std::filesystem::path& path, int index) {
    Page p;
    p.width = 0;
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t)
        return p;
    // Directory numbers start at 0; an index past the last page fails here and leaves the width at
    // 0.
    if (!TIFFSetDirectory(t, static_cast<tdir_t>(index))) {
        TIFFClose(t);
        return p;
    }
    std::uint32_t w = 0, h = 0;
    std::uint16_t bps = 1, spp = 1, photometric = 0, compression = 1, fill = 1;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_FILLORDER, &fill);
    float xr = 0, yr = 0;
    TIFFGetField(t, TIFFTAG_XRESOLUTION, &xr);
    TIFFGetField(t, TIFFTAG_YRESOLUTION, &yr);
    p.width = static_cast<int>(w);
    p.height = static_cast<int>(h);
    // Three samples of 8 bits become 24, the form in which Page describes colour.
    p.bits = bps * spp;
    p.compression = compression;
    p.xres = xr;
    p.yres = yr;
    int channels = p.bits == 24 ? 3 : 1;
    p.pixels.assign(static_cast<std::size_t>(w) * h * channels, 0);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(t)));
    for (std::uint32_t y = 0; y < h; ++y) {
        // Rows are taken in order from 0, as compressed strips need. A failed row resets only the
        // width, so height and the pixels read so far remain.
        if (TIFFReadScanline(t, row.data(), y, 0) < 0) {
            p.width = 0;
            break;
        }
        for (std::uint32_t x = 0; x < w; ++x) {
            std::size_t at = static_cast<std::size_t>(y) * w + x;
            if (p.bits == 1) {
                bool set = row[x / 8] & (0x80 >> (x % 8));
                // The photometric tag decides what a set bit means, so files of either polarity
                // come out as 0 for black and 1 for white.
                bool black = photometric == PHOTOMETRIC_MINISWHITE ? set : !set;
                p.pixels[at] = black ? 0 : 1;
            } else if (p.bits == 8) {
                p.pixels[at] = row[x];
            } else if (p.bits == 24) {
                for (int c = 0; c < 3; ++c)
                    p.pixels[at * 3 + c] = row[x * 3 + c];
            }
        }
    }
    TIFFClose(t);
    return p;
}

// Returns 1, the TIFF default, when the tag is absent and also when the file or page cannot be
// opened.
inline std::uint16_t FillOrder(const std::filesystem::path& path, int index) {
    TIFF* t = TIFFOpen(path.c_str(), "r");
    std::uint16_t fill = 1;
    if (t && TIFFSetDirectory(t, static_cast<tdir_t>(index)))
        TIFFGetFieldDefaulted(t, TIFFTAG_FILLORDER, &fill);
    if (t)
        TIFFClose(t);
    return fill;
}

// Resolution and compression are left out, so a page still matches after being saved with another
// codec. Two pages that could not be opened also compare equal.
inline bool SamePixels(const Page& a, const Page& b) {
    return a.width == b.width && a.height == b.height && a.bits == b.bits && a.pixels == b.pixels;
}

} // namespace fixtures

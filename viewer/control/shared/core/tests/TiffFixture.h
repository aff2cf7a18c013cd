// TIFF fixtures for the viewer tests, written with libtiff itself.
#pragma once

#include <tiffio.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace viewertest {

struct TiffKind {
    int compression;
    int photometric;
    int samples;
    int bits;
    std::uint32_t group3Options = 0;
};

inline constexpr TiffKind kG4{COMPRESSION_CCITTFAX4, PHOTOMETRIC_MINISWHITE, 1, 1};

// `pages` pages of width x height (page p is p pixels wider), a pattern of stripes, at `dpi`
// (no resolution tags when 0).
inline void WriteTiff(const std::filesystem::path& path, const TiffKind& k, int pages = 1, int width = 64,
                      int height = 32, float dpi = 300) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    for (int p = 0; p < pages; ++p) {
        const int w = width + p;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, k.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, k.samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, k.photometric);
        TIFFSetField(t, TIFFTAG_COMPRESSION, k.compression);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
        if (dpi > 0) {
            TIFFSetField(t, TIFFTAG_XRESOLUTION, dpi);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, dpi);
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        }
        if (k.compression == COMPRESSION_CCITTFAX3)
            TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, k.group3Options);
        if (k.photometric == PHOTOMETRIC_YCBCR && k.compression != COMPRESSION_JPEG)
            TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
        if (k.compression == COMPRESSION_JPEG)
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        std::vector<std::uint8_t> line(static_cast<std::size_t>((w * k.bits * k.samples + 7) / 8));
        for (int y = 0; y < height; ++y) {
            for (std::size_t i = 0; i < line.size(); ++i)
                line[i] = static_cast<std::uint8_t>(k.bits == 1 ? ((y & 4) ? 0xF0 : 0x00) : (i * 5 + y));
            ASSERT_GE(TIFFWriteScanline(t, line.data(), static_cast<std::uint32_t>(y), 0), 0);
        }
        ASSERT_TRUE(TIFFWriteDirectory(t));
    }
    TIFFClose(t);
}

// Overwrites the strip of page `page` (0-based) of a G4 file with bytes no decoder accepts.
inline void DamagePage(const std::filesystem::path& path, int page) {
    TIFF* t = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(TIFFSetDirectory(t, static_cast<tdir_t>(page)));
    toff_t* offsets = nullptr;
    ASSERT_TRUE(TIFFGetField(t, TIFFTAG_STRIPOFFSETS, &offsets));
    const toff_t at = offsets[0];
    TIFFClose(t);
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(at));
    const std::string junk(8, '\0');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// A one-page 4 x 2 8-bit palette TIFF whose ColorMap holds `entries` colours a channel; 256 is a
// whole map, fewer is a damaged file libtiff would read as grey. Written byte by byte, since
// libtiff writes only whole maps.
inline std::string PaletteTiff(int entries) {
    std::string b = "II*";
    b.push_back('\0');
    auto u16 = [&](unsigned v) { b.push_back(char(v & 255)), b.push_back(char(v >> 8)); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    u32(8);
    const int count = 9;
    u16(count);
    const std::uint32_t data = 8 + 2 + count * 12 + 4, map = data + 8;
    auto entry = [&](unsigned tag, unsigned type, std::uint32_t n, std::uint32_t value) {
        u16(tag), u16(type), u32(n);
        type == 3 && n == 1 ? (u16(value), u16(0)) : u32(value);
    };
    entry(256, 3, 1, 4);
    entry(257, 3, 1, 2);
    entry(258, 3, 1, 8);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, PHOTOMETRIC_PALETTE);
    entry(273, 4, 1, data);
    entry(278, 3, 1, 2);
    entry(279, 4, 1, 8);
    entry(320, 3, 3 * static_cast<std::uint32_t>(entries), map);
    u32(0);
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<char>(i));
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < entries; ++i)
            u16(static_cast<unsigned>(i * 257));
    return b;
}

} // namespace viewertest

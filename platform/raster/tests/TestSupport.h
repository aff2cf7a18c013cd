// Shared helpers of the raster tests: a temporary folder and generated images.
#pragma once

#include "raster/Image.h"
#include "testing/ChildPeakMemory.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace rastertest {

class TempDir : public testsupport::TempFolder {
public:
    TempDir() : TempFolder("raster-test") {}
    std::filesystem::path operator/(const std::string& name) const { return Path() / name; }
};

// A deterministic pattern with structure in both directions, so turns, flips and crops that
// go wrong by one pixel or one axis change it.
inline raster::Image Pattern(int width, int height, int bits) {
    raster::Image img;
    if (!img.Allocate(width, height, bits))
        throw std::runtime_error("allocate");
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const std::uint32_t r = seed >> 8;
            switch (bits) {
            case 1:
                img.Set(x, y, ((x * 7 + y * 3) % 11 < 5) ^ (r & 1));
                break;
            case 8:
                img.Set(x, y, (x * 5 + y * 11 + (r & 3)) & 0xFF);
                break;
            default:
                img.Set(x, y, ((x * 9) & 0xFF) << 16 | ((y * 13) & 0xFF) << 8 | (r & 0xFF));
            }
        }
    if (bits == 8) // a palette that is not grey, so palette handling shows
        for (int i = 0; i < 256; ++i)
            img.Palette()[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                static_cast<std::uint8_t>((i * 3) & 0xFF)};
    img.resolution = {200, 100, raster::ResolutionUnit::Inch};
    return img;
}

// Colour of a pixel as 0xRRGGBB whatever the depth.
inline std::uint32_t Colour(const raster::Image& img, int x, int y) {
    const std::uint32_t v = img.Get(x, y);
    if (img.Bits() == 1)
        return v ? 0xFFFFFF : 0;
    if (img.Bits() == 8) {
        const raster::Rgb c = img.Palette()[v];
        return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    return v;
}

// Number of pixels whose colours differ (sizes must match).
inline long Differences(const raster::Image& a, const raster::Image& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return -1;
    long n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            n += Colour(a, x, y) != Colour(b, x, y);
    return n;
}

// Expects `attempt`, a load that is refused, to cost less than `limit` bytes in a child process:
// in resident memory, and in address space, which also shows a page allocated and never written
// (page storage costs memory only as it is written).
inline void ExpectRefusedBelow(const std::function<void()>& attempt, std::int64_t limit) {
    const std::int64_t resident = testsupport::ChildPeakMemoryGrowth(attempt);
    ASSERT_GE(resident, 0);
    EXPECT_LT(resident, limit);
    const std::int64_t reserved = testsupport::ChildPeakAddressSpaceGrowth(attempt);
    ASSERT_GE(reserved, 0);
    EXPECT_LT(reserved, limit);
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Runs a command without a shell; true when it exits 0.
bool Run(const std::vector<std::string>& argv, std::string* output = nullptr);
bool HaveTool(const std::string& name);

} // namespace rastertest

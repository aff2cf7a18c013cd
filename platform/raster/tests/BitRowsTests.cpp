// The word-at-a-time row primitives against the plain pixel loops they replace, over every
// start and length a few words long (where the word loops meet their byte tails), on rows
// allocated to their exact size so that the sanitizer build catches a byte read or written past
// the pixels.
#include "raster/BitRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

using namespace raster;

namespace {

using Bytes = std::vector<std::uint8_t>;

int Bit(const Bytes& row, std::size_t x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

Bytes RandomRow(std::mt19937& rng, std::size_t bytes) {
    Bytes row(bytes);
    for (auto& b : row)
        b = static_cast<std::uint8_t>(rng());
    return row;
}

// Only the bytes that hold pixels [from, from + count) of `row`, so that reading any other is
// past the allocation.
Bytes PixelBytes(const Bytes& row, std::size_t from, std::size_t count) {
    return Bytes(row.begin() + static_cast<std::ptrdiff_t>(from >> 3),
                 row.begin() + static_cast<std::ptrdiff_t>((from + count + 7) >> 3));
}

constexpr std::size_t kRowBytes = 48; // six words: enough for every loop's word and tail parts

TEST(BitRows, InvertBytesMatchesTheByteLoopInPlaceOrNot) {
    std::mt19937 rng(1);
    for (std::size_t n = 0; n <= kRowBytes; ++n) {
        const Bytes src = RandomRow(rng, n);
        Bytes expected(n);
        for (std::size_t i = 0; i < n; ++i)
            expected[i] = static_cast<std::uint8_t>(~src[i]);
        Bytes dst(n);
        InvertBytes(dst.data(), src.data(), n);
        EXPECT_EQ(dst, expected) << n << " bytes";
        Bytes inPlace = src;
        InvertBytes(inPlace.data(), inPlace.data(), n);
        EXPECT_EQ(inPlace, expected) << n << " bytes in place";
    }
}

TEST(BitRows, CopyBitsTakesAnyRunOfPixelsInvertedOrNot) {
    std::mt19937 rng(2);
    const Bytes row = RandomRow(rng, kRowBytes);
    for (const bool invert : {false, true}) {
        for (std::size_t from = 0; from < 16; ++from) {
            for (std::size_t count = 1; from + count <= 8 * kRowBytes; ++count) {
                const Bytes src = PixelBytes(row, from, count);
                Bytes expected((count + 7) / 8, 0);
                for (std::size_t x = 0; x < count; ++x)
                    if (Bit(row, from + x) != static_cast<int>(invert))
                        expected[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
                Bytes dst((count + 7) / 8, 0xA5);
                CopyBits(dst.data(), src.data(), from & 7, count, invert);
                ASSERT_EQ(dst, expected) << "from " << from << ", " << count << " pixels, invert " << invert;
            }
        }
    }
}

TEST(BitRows, CountSetBitsCountsEveryRange) {
    std::mt19937 rng(3);
    const Bytes row = RandomRow(rng, kRowBytes);
    for (std::size_t from = 0; from < 24; ++from) {
        for (std::size_t to = from; to <= 8 * kRowBytes; ++to) {
            std::size_t expected = 0;
            for (std::size_t x = from; x < to; ++x)
                expected += static_cast<std::size_t>(Bit(row, x));
            const Bytes src = to > from ? PixelBytes(row, from, to - from) : Bytes(1);
            ASSERT_EQ(CountSetBits(src.data(), from & 7, (from & 7) + (to - from)), expected)
                << "[" << from << ", " << to << ")";
        }
    }
    EXPECT_EQ(CountSetBits(row.data(), 10, 4), 0u); // an empty range counts nothing
}

// The row holds every byte value once, in a shuffled order, so that each of the 256 entries of
// the word loop's table is used, and the tails meet each value too.
TEST(BitRows, ExpandBitsGivesOneByteAPixel) {
    std::mt19937 rng(4);
    Bytes row(256);
    std::iota(row.begin(), row.end(), std::uint8_t{0});
    std::shuffle(row.begin(), row.end(), rng);
    const struct { std::uint8_t zero, one; } values[] = {{0, 255}, {255, 0}, {0, 1}, {0x12, 0xC3}};
    for (const auto& v : values) {
        for (std::size_t count = 0; count <= 8 * row.size(); ++count) {
            const Bytes src = PixelBytes(row, 0, count);
            Bytes expected(count);
            for (std::size_t x = 0; x < count; ++x)
                expected[x] = Bit(row, x) ? v.one : v.zero;
            Bytes dst(count);
            ExpandBits(dst.data(), src.data(), count, v.zero, v.one);
            ASSERT_EQ(dst, expected) << count << " pixels, " << int(v.zero) << "/" << int(v.one);
        }
    }
}

TEST(BitRows, ClearRowPaddingKeepsOnlyThePixels) {
    const struct {
        std::size_t width;
        std::uint8_t last;
    } cases[] = {{8, 0xFF}, {9, 0x80}, {13, 0xF8}, {15, 0xFE}, {16, 0xFF}};
    for (const auto& c : cases) {
        Bytes row((c.width + 7) / 8, 0xFF);
        ClearRowPadding(row.data(), c.width);
        EXPECT_EQ(row.back(), c.last) << c.width;
        EXPECT_EQ(row.front(), 0xFF) << c.width;
    }
}

} // namespace

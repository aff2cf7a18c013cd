#include "raster/BitRows.h"

#include <array>
#include <bit>
#include <cstring>

namespace raster {

namespace {

using Word = std::uint64_t;
constexpr std::size_t kWord = sizeof(Word);

inline Word Load(const std::uint8_t* p) noexcept {
    Word v;
    std::memcpy(&v, p, kWord);
    return v;
}

inline void Store(std::uint8_t* p, Word v) noexcept {
    std::memcpy(p, &v, kWord);
}

// Eight bytes as one number whose high bits hold the first byte, whatever the machine's byte
// order: shifting it moves pixels across byte boundaries the way a row's bits run.
inline Word LoadBig(const std::uint8_t* p) noexcept {
    Word v = Load(p);
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    return v;
}

inline void StoreBig(std::uint8_t* p, Word v) noexcept {
    if constexpr (std::endian::native == std::endian::little)
        v = __builtin_bswap64(v);
    Store(p, v);
}

// For each byte value, eight bytes of 0xFF or 0 in pixel order: the byte's pixels as a mask.
constexpr std::array<std::array<std::uint8_t, 8>, 256> kPixelMasks = [] {
    std::array<std::array<std::uint8_t, 8>, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        for (unsigned i = 0; i < 8; ++i)
            t[b][i] = (b >> (7 - i)) & 1 ? 0xFF : 0;
    return t;
}();

// Set bits of a word by halves, nibbles and bytes: the baseline x86-64 instruction set has no
// population count instruction, and std::popcount then becomes a library call for each word.
inline std::size_t SetBits(Word v) noexcept {
    v -= (v >> 1) & 0x5555555555555555ull;
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<std::size_t>((v * 0x0101010101010101ull) >> 56);
}

constexpr std::array<std::uint8_t, 256> kSetBitsOfByte = [] {
    std::array<std::uint8_t, 256> t{};
    for (unsigned b = 0; b < 256; ++b)
        t[b] = static_cast<std::uint8_t>(std::popcount(b));
    return t;
}();

} // namespace

void InvertBytes(std::uint8_t* dst, const std::uint8_t* src, std::size_t n) noexcept {
    std::size_t i = 0;
    for (; i + 4 * kWord <= n; i += 4 * kWord) {
        const Word a = Load(src + i), b = Load(src + i + kWord), c = Load(src + i + 2 * kWord),
                   d = Load(src + i + 3 * kWord);
        Store(dst + i, ~a);
        Store(dst + i + kWord, ~b);
        Store(dst + i + 2 * kWord, ~c);
        Store(dst + i + 3 * kWord, ~d);
    }
    for (; i + kWord <= n; i += kWord)
        Store(dst + i, ~Load(src + i));
    for (; i < n; ++i)
        dst[i] = static_cast<std::uint8_t>(~src[i]);
}

void CopyBits(std::uint8_t* dst, const std::uint8_t* src, std::size_t from, std::size_t count,
              bool invert) noexcept {
    if (count == 0)
        return;
    const std::size_t outBytes = (count + 7) / 8;
    const std::uint8_t* s = src + (from >> 3);
    const unsigned shift = from & 7;
    if (shift == 0) {
        if (invert)
            InvertBytes(dst, s, outBytes);
        else
            std::memcpy(dst, s, outBytes);
        ClearRowPadding(dst, count);
        return;
    }
    // The pixels span one byte more than they fill when they start inside a byte; the last
    // byte is read only when it holds some of them.
    const std::size_t inBytes = ((from & 7) + count + 7) / 8;
    const Word flip = invert ? ~Word{0} : 0;
    std::size_t i = 0;
    for (; i + kWord + 1 <= inBytes; i += kWord) // then i + kWord <= outBytes too
        StoreBig(dst + i, ((LoadBig(s + i) << shift) | (s[i + kWord] >> (8 - shift))) ^ flip);
    for (; i < outBytes; ++i) {
        unsigned v = static_cast<unsigned>(s[i]) << shift;
        if (i + 1 < inBytes)
            v |= s[i + 1] >> (8 - shift);
        dst[i] = static_cast<std::uint8_t>(v ^ static_cast<unsigned>(flip & 0xFF));
    }
    ClearRowPadding(dst, count);
}

std::size_t CountSetBits(const std::uint8_t* row, std::size_t from, std::size_t to) noexcept {
    if (to <= from)
        return 0;
    std::size_t byte = from >> 3;
    const std::size_t lastByte = (to - 1) >> 3;
    const unsigned headMask = 0xFFu >> (from & 7);
    const unsigned tailMask = (0xFFu << (7 - ((to - 1) & 7))) & 0xFFu;
    if (byte == lastByte)
        return kSetBitsOfByte[row[byte] & headMask & tailMask];
    std::size_t n = kSetBitsOfByte[row[byte] & headMask];
    ++byte;
    // Whole bytes up to, not including, the last one.
    for (; byte + kWord <= lastByte; byte += kWord)
        n += SetBits(Load(row + byte));
    for (; byte < lastByte; ++byte)
        n += kSetBitsOfByte[row[byte]];
    return n + kSetBitsOfByte[row[lastByte] & tailMask];
}

void ExpandBits(std::uint8_t* dst, const std::uint8_t* src, std::size_t count, std::uint8_t zero,
                std::uint8_t one) noexcept {
    constexpr Word kEveryByte = 0x0101010101010101ull;
    const Word base = kEveryByte * zero, change = kEveryByte * static_cast<std::uint8_t>(zero ^ one);
    const std::size_t whole = count >> 3;
    for (std::size_t b = 0; b < whole; ++b)
        Store(dst + 8 * b, base ^ (change & Load(kPixelMasks[src[b]].data())));
    for (std::size_t x = whole * 8; x < count; ++x)
        dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1 ? one : zero;
}

} // namespace raster

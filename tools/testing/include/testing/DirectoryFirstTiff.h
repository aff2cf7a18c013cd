// Test and benchmark helper: rewrites a bi-level TIFF with its directory before its data.
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

namespace detail {
// Stores the low 16 bits of `v`, low byte first to match the "II" byte order written below. The
// bytes are overwritten in place, so `b` must already reach past `at + 1`.
inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = v & 0xFF;
    b[at + 1] = (v >> 8) & 0xFF;
}
inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = (v >> (8 * i)) & 0xFF;
}

} // namespace detail

// A one-page bi-level TIFF laid out as an image server may send it: header, directory, then
// the strips, so a reader can show the top of the page before the rest arrives. `file` is the
// same page as libtiff writes it (directory after the data); empty when it cannot be read.
inline std::vector<std::uint8_t> DirectoryFirstTiff(const std::vector<std::uint8_t>& file) {
    using Bytes = std::vector<std::uint8_t>;
    // The handle libtiff passes back to each callback: the input bytes and a read position, which
    // a seek may leave past the end.
    struct Mem {
        const Bytes* b;
        toff_t pos = 0;
    } mem{&file};
    auto rd = [](thandle_t h, void* buf, tmsize_t n) -> tmsize_t {
        auto* m = static_cast<Mem*>(h);
        // The count is cut to what remains: with 100 bytes, position 90 and n = 20 it gives 10,
        // and a position past the end gives 0.
        const tmsize_t k = std::min<tmsize_t>(
            n, static_cast<tmsize_t>(m->b->size() - std::min<toff_t>(m->pos, m->b->size())));
        std::memcpy(buf, m->b->data() + m->pos, k);
        m->pos += k;
        return k;
    };
    auto wr = [](thandle_t, void*, tmsize_t) -> tmsize_t { return -1; };
    auto sk = [](thandle_t h, toff_t off, int whence) -> toff_t {
        auto* m = static_cast<Mem*>(h);
        m->pos = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->pos : m->b->size()) + off;
        return m->pos;
    };
    auto cl = [](thandle_t) { return 0; };
    auto sz = [](thandle_t h) -> toff_t { return static_cast<Mem*>(h)->b->size(); };
    auto mp = [](thandle_t, void**, toff_t*) { return 0; };
    auto um = [](thandle_t, void*, toff_t) {};
    using detail::Put16;
    using detail::Put32;
    // The "m" turns memory mapping off, so libtiff gets its data through `rd` and `sk`.
    TIFF* tif = TIFFClientOpen("in", "rm", &mem, rd, wr, sk, cl, sz, mp, um);
    if (!tif)
        return {};
    struct {
        std::uint32_t width = 0, height = 0, rowsPerStrip = 0;
        std::uint16_t compression = 1, photometric = 0;
    } p;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &p.rowsPerStrip);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &p.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric);
    const std::uint32_t n = TIFFNumberOfStrips(tif);
    std::vector<Bytes> strips(n);
    for (std::uint32_t s = 0; s < n; ++s) {
        // Strips are taken still coded, which is why the compression tag can be carried over
        // unchanged.
        strips[s].resize(TIFFGetStrileByteCount(tif, s));
        TIFFReadRawStrip(tif, s, strips[s].data(), strips[s].size());
    }
    TIFFClose(tif);
    const std::uint16_t entries = 8;
    // Header 8, entry count 2, eight entries of 12 and the next-directory offset 4 put the arrays
    // at 110. Three strips need 8 * 3 bytes of arrays, so their data starts at 134; a single
    // strip's offset and size fit in the entries themselves.
    const std::size_t arrays = 8 + 2 + entries * 12 + 4;
    std::size_t data = arrays + (n > 1 ? 8 * n : 0);
    Bytes out(data);
    out[0] = 'I', out[1] = 'I', out[2] = 42, out[3] = 0;
    Put32(out, 4, 8);
    Put16(out, 8, entries);
    std::size_t e = 10;
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        Put16(out, e, tag), Put16(out, e + 2, type), Put32(out, e + 4, count);
        // Type 3 is a 16-bit value and takes the first two bytes of the four-byte field; the other
        // two stay zero.
        if (type == 3 && count == 1)
            Put16(out, e + 8, value);
        else
            Put32(out, e + 8, value);
        e += 12;
    };
    // Offsets are running sums: from 134, strips of 50 and 70 bytes start at 134 and 184.
    std::uint32_t at = static_cast<std::uint32_t>(data);
    std::vector<std::uint32_t> offsets;
    for (auto& s : strips)
        offsets.push_back(at), at += static_cast<std::uint32_t>(s.size());
    // TIFF wants entries in ascending tag order, and the number of calls must equal `entries`,
    // from which the array position is computed.
    entry(256, 4, 1, p.width);
    entry(257, 4, 1, p.height);
    entry(258, 3, 1, 1);
    entry(259, 3, 1, p.compression);
    entry(262, 3, 1, p.photometric);
    entry(273, 4, n, n > 1 ? static_cast<std::uint32_t>(arrays) : offsets[0]);
    entry(278, 4, 1, p.rowsPerStrip);
    entry(279, 4, n,
          n > 1 ? static_cast<std::uint32_t>(arrays + 4 * n) : static_cast<std::uint32_t>(strips[0].size()));
    // A next-directory offset of zero marks this as the last page.
    Put32(out, e, 0);
    for (std::uint32_t s = 0; n > 1 && s < n; ++s) {
        Put32(out, arrays + 4 * s, offsets[s]);
        Put32(out, arrays + 4 * n + 4 * s, static_cast<std::uint32_t>(strips[s].size()));
    }
    // `out` is still exactly `data` bytes long here, so appending in strip order puts each strip
    // at its recorded offset.
    for (auto& s : strips)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

} // namespace testsupport

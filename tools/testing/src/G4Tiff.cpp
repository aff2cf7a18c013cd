/*
 * Builds and inspects bilevel Group 4 TIFF pages through libtiff. The copying function moves
 * compressed strips from one file to another without decoding them and lengthens each with zero
 * bytes, while the byte count function lets a caller see the strip sizes that a file ended up
 * with. Since the data stays encoded, the tags that say how to read it have to travel along.
 */
#include "testing/G4Tiff.h"

#include <vector>

namespace testsupport {

// Rows per strip equals the height, so the page is one strip unless the caller sets that tag again
// afterwards.
void SetG4PageFields(TIFF* tiff, std::uint32_t width, std::uint32_t height) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
}

bool WriteWithPaddedStrips(const std::filesystem::path& from, const std::filesystem::path& to, int pad) {
    TIFF* in = TIFFOpen(from.c_str(), "r");
    if (!in)
        return false;
    TIFF* out = TIFFOpen(to.c_str(), "w");
    bool ok = out != nullptr;
    do {
        if (!ok)
            break;
        std::uint32_t width = 0, height = 0, rows = 0;
        std::uint16_t photometric = PHOTOMETRIC_MINISWHITE, fill = FILLORDER_MSB2LSB, unit = RESUNIT_INCH;
        float x = 0, y = 0;
        TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(in, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetFieldDefaulted(in, TIFFTAG_ROWSPERSTRIP, &rows);
        TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &photometric);
        TIFFGetFieldDefaulted(in, TIFFTAG_FILLORDER, &fill);
        SetG4PageFields(out, width, height);
        // Replaces the single-strip layout set just above, so strip k covers the same rows in both
        // files.
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rows);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, photometric);
        // Raw bytes are copied with their bit order unchanged, so an input with the other fill
        // order needs its tag kept.
        if (fill != FILLORDER_MSB2LSB)
            TIFFSetField(out, TIFFTAG_FILLORDER, fill);
        if (TIFFGetField(in, TIFFTAG_XRESOLUTION, &x) && TIFFGetField(in, TIFFTAG_YRESOLUTION, &y)) {
            TIFFGetFieldDefaulted(in, TIFFTAG_RESOLUTIONUNIT, &unit);
            TIFFSetField(out, TIFFTAG_XRESOLUTION, x);
            TIFFSetField(out, TIFFTAG_YRESOLUTION, y);
            TIFFSetField(out, TIFFTAG_RESOLUTIONUNIT, unit);
        }
        for (std::uint32_t k = 0; ok && k < TIFFNumberOfStrips(in); ++k) {
            std::vector<std::uint8_t> raw(static_cast<std::size_t>(TIFFGetStrileByteCount(in, k)));
            // An error return of -1 and a short read both fail this comparison.
            ok = TIFFReadRawStrip(in, k, raw.data(), static_cast<tmsize_t>(raw.size())) ==
                 static_cast<tmsize_t>(raw.size());
            // With pad 3, a strip of 100 bytes is written as 103.
            raw.resize(raw.size() + static_cast<std::size_t>(pad), 0);
            ok = ok && TIFFWriteRawStrip(out, k, raw.data(), static_cast<tmsize_t>(raw.size())) ==
                           static_cast<tmsize_t>(raw.size());
        }
        // Finishes this page and starts an empty one, which is why the tags are set again on each
        // pass.
        ok = ok && TIFFWriteDirectory(out);
    } while (ok && TIFFReadDirectory(in));
    if (out)
        TIFFClose(out);
    TIFFClose(in);
    return ok;
}

// Pages count from zero; a file that does not open or a page that does not exist gives an empty
// list.
std::vector<std::uint64_t> StripByteCounts(const std::filesystem::path& path, int page) {
    std::vector<std::uint64_t> counts;
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (!t)
        return counts;
    if (TIFFSetDirectory(t, static_cast<tdir_t>(page)))
        for (std::uint32_t k = 0; k < TIFFNumberOfStrips(t); ++k)
            counts.push_back(TIFFGetStrileByteCount(t, k));
    TIFFClose(t);
    return counts;
}

} // namespace testsupport

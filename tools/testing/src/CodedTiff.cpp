/*
 * Builds TIFF pages and coded streams for tests, including damaged ones, by driving libtiff and
 * libjpeg and then, where needed, patching the finished bytes. WriteRawTiff turns a page
 * description into a file, storing caller-made chunks without coding them. ArithmeticJpeg,
 * JpegStriles and JbigStream make such chunks, the last two by writing a temporary TIFF and
 * reading its coded data back. DamagedHugePages pairs page descriptions with chunk makers that run
 * only when called. Pages whose strips share data are written normally first; their offset and
 * byte count arrays are then rewritten through SetTiffEntries, which accepts only little-endian
 * classic files.
 */
#include "testing/CodedTiff.h"

#include "testing/TiffEntry.h"

#include <tiffio.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <jpeglib.h>
#include <string>

namespace testsupport {

// Without p.chunk the page is blank and coded by libtiff itself; with it, the chunk's bytes go in
// untouched, so a broken stream stays broken. Returns false as soon as a step fails, and the
// partly written file is then left at the path.
bool WriteRawTiff(const std::filesystem::path& path, const RawTiffPage& p) {
    // The "l" forces little-endian order on any host, which the patching by SetTiffEntries further
    // down relies on.
    TIFF* t = TIFFOpen(path.c_str(), "wl");
    if (!t)
        return false;
    // 24 bits means three samples; the depth of one sample is set apart from this. With
    // sixteenBits a 24-bit page therefore has three samples of 16 bits, 48 bits a pixel.
    const std::uint16_t samples = p.bits == 24 ? 3 : 1;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.bits == 1 ? 1 : p.sixteenBits ? 16 : 8);
    TIFFSetField(t, TIFFTAG_ORIENTATION, p.orientation);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
                 p.bits == 1 || p.minIsWhite ? PHOTOMETRIC_MINISWHITE
                 : samples == 3              ? PHOTOMETRIC_RGB
                                             : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, p.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, p.compression);
    // This tag belongs to the WebP codec, so libtiff knows it only after the compression has been
    // set.
    if (p.webpLossless)
        TIFFSetField(t, TIFFTAG_WEBP_LOSSLESS, 1);
    bool ok = true;
    if (!p.chunk) {
        // Whole strips at once: the JBIG codec codes nothing smaller.
        const std::uint32_t rowsPerStrip = p.rowsPerStrip ? std::min(p.rowsPerStrip, p.height) : p.height;
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        // Sized for a full strip and reused for each one; a shorter last strip takes only its
        // first bytes.
        std::vector<std::uint8_t> zeros(static_cast<std::size_t>(TIFFStripSize(t)));
        // With shareFirst only strip 0 gets data here; the other entries are pointed at it after
        // the file is closed.
        for (std::uint32_t i = 0; ok && i < (p.shareFirst ? 1 : TIFFNumberOfStrips(t)); ++i) {
            // The last strip holds what is left: 100 rows at 32 a strip give 32, 32, 32 and 4.
            const std::uint32_t rows = std::min(rowsPerStrip, p.height - i * rowsPerStrip);
            ok = TIFFWriteEncodedStrip(t, i, zeros.data(), TIFFVStripSize(t, rows)) > 0;
        }
    } else if (p.tile) {
        // A tile width of zero means square tiles, so p.tile serves as both width and length.
        TIFFSetField(t, TIFFTAG_TILEWIDTH, p.tileWidth ? p.tileWidth : p.tile);
        TIFFSetField(t, TIFFTAG_TILELENGTH, p.tile);
        for (std::uint32_t i = 0; ok && i < (p.shareFirst ? 1 : TIFFNumberOfTiles(t)); ++i) {
            std::vector<std::uint8_t> bytes = p.chunk(i);
            // The raw call skips the codec, so libtiff neither checks nor changes the bytes. It
            // returns the number stored, and anything but the full size counts as failure.
            ok = TIFFWriteRawTile(t, i, bytes.data(), static_cast<tmsize_t>(bytes.size())) ==
                 static_cast<tmsize_t>(bytes.size());
        }
    } else {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.rowsPerStrip ? p.rowsPerStrip : p.height);
        for (std::uint32_t i = 0; ok && i < (p.shareFirst ? 1 : TIFFNumberOfStrips(t)); ++i) {
            std::vector<std::uint8_t> bytes = p.chunk(i);
            ok = TIFFWriteRawStrip(t, i, bytes.data(), static_cast<tmsize_t>(bytes.size())) ==
                 static_cast<tmsize_t>(bytes.size());
        }
    }
    // Written explicitly because TIFFClose returns nothing, so a directory that failed to write
    // would go unnoticed.
    ok = ok && TIFFWriteDirectory(t);
    TIFFClose(t);
    if (!ok || !p.shareFirst)
        return ok;
    // Opened again so that the offset and count come from the directory as it stands in the file.
    if (!(t = TIFFOpen(path.c_str(), "r")))
        return false;
    const auto offset = static_cast<std::uint32_t>(TIFFGetStrileOffset(t, 0));
    const auto count = static_cast<std::uint32_t>(TIFFGetStrileByteCount(t, 0));
    TIFFClose(t);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    // Must match the branch taken above: a tile size without a chunk maker still wrote strips, and
    // the two layouts keep their offsets under different tags.
    const bool tiled = p.tile && p.chunk;
    // Each entry gets the first chunk's place, whatever its index. With the first chunk at offset
    // 8 and 200 bytes long, offsets of 8, 0, 0 become 8, 8, 8 and the counts 200, 200, 200. The
    // file does not grow, however many chunks the page declares.
    if (!SetTiffEntries(bytes, tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS,
                        [&](std::uint32_t) { return offset; }) ||
        !SetTiffEntries(bytes, tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS,
                        [&](std::uint32_t) { return count; }))
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

namespace {

// Collects what the encoder writes; its small buffer is handed over whenever it fills, so a stream
// abandoned part way holds all but the last few bytes written.
struct Collector {
    // Must stay the first member: libjpeg hands back only a pointer to this manager, and the
    // callbacks cast it to the whole Collector.
    jpeg_destination_mgr mgr{};
    // Borrowed from the caller, and must outlive the compression.
    std::vector<std::uint8_t>* out = nullptr;
    JOCTET buffer[256];
};

// libjpeg calls this from jpeg_start_compress; EmptyBuffer also uses it to start the buffer
// afresh.
void InitDestination(j_compress_ptr c) {
    auto* d = reinterpret_cast<Collector*>(c->dest);
    d->mgr.next_output_byte = d->buffer;
    d->mgr.free_in_buffer = sizeof d->buffer;
}

// libjpeg calls this when the buffer is full and does not promise that free_in_buffer is current
// then, so the whole buffer is taken regardless. Returning TRUE says there is room again; FALSE
// would suspend the encoder.
boolean EmptyBuffer(j_compress_ptr c) {
    auto* d = reinterpret_cast<Collector*>(c->dest);
    d->out->insert(d->out->end(), d->buffer, d->buffer + sizeof d->buffer);
    InitDestination(c);
    return TRUE;
}

// Appends only the used part: with 56 of the 256 bytes free, 200 are added. It runs from
// jpeg_finish_compress, or directly from ArithmeticJpeg for a stream that is cut short.
void TermDestination(j_compress_ptr c) {
    auto* d = reinterpret_cast<Collector*>(c->dest);
    d->out->insert(d->out->end(), d->buffer, d->buffer + (sizeof d->buffer - d->mgr.free_in_buffer));
}

} // namespace

// Codes an image whose samples all equal `value`, feeding only the first `rows` rows. With fewer
// rows than `height`, the header still declares the full height but the coded data stops early and
// no end marker follows.
std::vector<std::uint8_t> ArithmeticJpeg(int width, int height, int value, int rows, int components) {
    std::vector<std::uint8_t> out;
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    Collector dest;
    dest.out = &out;
    dest.mgr.init_destination = InitDestination;
    dest.mgr.empty_output_buffer = EmptyBuffer;
    dest.mgr.term_destination = TermDestination;
    c.dest = &dest.mgr;
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = components;
    // The colour space and component count must be set before jpeg_set_defaults, which derives the
    // component table from them.
    c.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    // Set after the defaults, which would otherwise choose the entropy coding themselves.
    c.arith_code = TRUE;
    // Full resolution in every component, as a TIFF page that is not YCbCr is stored.
    for (int i = 0; i < c.num_components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    // TRUE writes the tables into the stream, so it can be decoded on its own.
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(components),
                             static_cast<JSAMPLE>(value));
    JSAMPROW rowPointer = row.data();
    for (int y = 0; y < rows && y < height; ++y)
        jpeg_write_scanlines(&c, &rowPointer, 1);
    // jpeg_finish_compress treats missing rows as a fatal error, so a cut stream is ended by
    // flushing the buffer by hand. Data still held inside the encoder is dropped.
    if (rows >= height)
        jpeg_finish_compress(&c);
    else
        TermDestination(&c);
    jpeg_destroy_compress(&c);
    return out;
}

// Writes the same page twice: `own` with separate data for each strip, and `shared`, a copy whose
// strips all start at the first strip's data. `shared` is written only once `own` is complete and
// both arrays have been patched.
bool WriteStripsSharingOneBlock(const std::filesystem::path& own, const std::filesystem::path& shared,
                                std::uint32_t width, std::uint32_t height, std::uint32_t rowsPerStrip,
                                const std::function<std::uint8_t(std::uint32_t x, std::uint32_t y)>& sample) {
    TIFF* t = TIFFOpen(own.c_str(), "wl");
    if (!t)
        return false;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    std::vector<std::uint8_t> row(width);
    bool written = true;
    // Rows go in from top to bottom, as libtiff needs for compressed scanlines.
    for (std::uint32_t y = 0; y < height && written; ++y) {
        for (std::uint32_t x = 0; x < width; ++x)
            row[x] = sample(x, y);
        written = TIFFWriteScanline(t, row.data(), y, 0) == 1;
    }
    written = written && TIFFWriteDirectory(t);
    TIFFClose(t);
    if (!written || !(t = TIFFOpen(own.c_str(), "r")))
        return false;
    const auto offset = static_cast<std::uint32_t>(TIFFGetStrileOffset(t, 0));
    TIFFClose(t);
    std::ifstream in(own, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The count runs from the first strip to the end of the file, past that strip's own data: a
    // file of 10000 bytes with the strip at 8 gives 9992. Each strip thus claims nearly the whole
    // file.
    const auto count = static_cast<std::uint32_t>(bytes.size()) - offset;
    if (!SetTiffEntries(bytes, TIFFTAG_STRIPOFFSETS, [&](std::uint32_t) { return offset; }) ||
        !SetTiffEntries(bytes, TIFFTAG_STRIPBYTECOUNTS, [&](std::uint32_t) { return count; }))
        return false;
    std::ofstream out(shared, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Returns the coded strips, or tiles when `tile` is not zero, in index order, and an empty list
// when writing or reading fails. `rowsPerStrip` is ignored for tiles.
std::vector<std::vector<std::uint8_t>> JpegStriles(std::uint32_t width, std::uint32_t height, int samples,
                                                   std::uint32_t rowsPerStrip, std::uint32_t tile) {
    // The process id keeps test programs running side by side from overwriting each other's file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("jpeg-striles-" + std::to_string(::getpid()) + ".tif");
    std::vector<std::vector<std::uint8_t>> striles;
    if (TIFF* t = TIFFOpen(path.c_str(), "w")) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
        // Zero keeps the tables inside each strip or tile rather than in a shared tag, so each one
        // read back is a complete JPEG stream. Like other codec tags, it can be set only after the
        // compression.
        TIFFSetField(t, TIFFTAG_JPEGTABLESMODE, 0);
        const auto sample = [&](std::uint32_t x, std::uint32_t y, int c) {
            // A pattern that varies by column, row and component and wraps at 256. For x 10, y 4,
            // c 1 it is 30 + 20 + 70 + 11 = 131.
            return static_cast<std::uint8_t>(x * 3 + y * 5 + c * 70 + (x * y) % 29);
        };
        bool ok = true;
        if (tile) {
            TIFFSetField(t, TIFFTAG_TILEWIDTH, tile);
            TIFFSetField(t, TIFFTAG_TILELENGTH, tile);
            std::vector<std::uint8_t> data(static_cast<std::size_t>(TIFFTileSize(t)));
            for (std::uint32_t y0 = 0; ok && y0 < height; y0 += tile)
                for (std::uint32_t x0 = 0; ok && x0 < width; x0 += tile) {
                    std::size_t i = 0;
                    // A tile is always handed over whole, so the pattern runs on past the page
                    // edge: a page 100 wide with tiles of 64 fills columns 64 to 127 of the second
                    // tile.
                    for (std::uint32_t y = y0; y < y0 + tile; ++y)
                        for (std::uint32_t x = x0; x < x0 + tile; ++x)
                            for (int c = 0; c < samples; ++c)
                                data[i++] = sample(x, y, c);
                    ok = TIFFWriteTile(t, data.data(), x0, y0, 0, 0) > 0;
                }
        } else {
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
            std::vector<std::uint8_t> row(std::size_t{width} * static_cast<std::size_t>(samples));
            for (std::uint32_t y = 0; ok && y < height; ++y) {
                for (std::uint32_t x = 0; x < width; ++x)
                    for (int c = 0; c < samples; ++c)
                        row[std::size_t{x} * static_cast<std::size_t>(samples) +
                            static_cast<std::size_t>(c)] = sample(x, y, c);
                ok = TIFFWriteScanline(t, row.data(), y, 0) == 1;
            }
        }
        ok = ok && TIFFWriteDirectory(t);
        TIFFClose(t);
        if (ok && (t = TIFFOpen(path.c_str(), "r"))) {
            const std::uint32_t count = tile ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
            for (std::uint32_t i = 0; i < count; ++i) {
                std::vector<std::uint8_t> bytes(static_cast<std::size_t>(TIFFGetStrileByteCount(t, i)));
                const tmsize_t got =
                    tile ? TIFFReadRawTile(t, i, bytes.data(), static_cast<tmsize_t>(bytes.size()))
                         : TIFFReadRawStrip(t, i, bytes.data(), static_cast<tmsize_t>(bytes.size()));
                // One short read empties the whole list, so a caller never gets a partial set
                // whose indexes look valid.
                if (got != static_cast<tmsize_t>(bytes.size())) {
                    striles.clear();
                    break;
                }
                striles.push_back(std::move(bytes));
            }
            TIFFClose(t);
        }
    }
    std::filesystem::remove(path);
    return striles;
}

// Gives the offset of the 0xFF that begins the frame header, or the stream's size when none is
// found before the scan data. An empty or very short stream gives its size as well.
std::size_t JpegFrameAt(const std::vector<std::uint8_t>& stream) {
    // Skips the two-byte start marker, which has no length field.
    std::size_t i = 2;
    while (i + 4 <= stream.size() && stream[i] == 0xFF) {
        const std::uint8_t code = stream[i + 1];
        // The frame headers lie in C0 to CF, but C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic conditioning) in that range are not frames.
        if (code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC)
            return i;
        if (code == 0xDA)
            break;
        // The big-endian length counts its own two bytes but not the marker. A segment at 2 with
        // length 67 puts the next marker at 2 + 2 + 67 = 71.
        i += 2 + (std::size_t{stream[i + 2]} << 8 | stream[i + 3]);
    }
    return stream.size();
}

// Gives the coded form of an all-white page, or nothing when the file cannot be reopened or its
// strip cannot be read.
std::vector<std::uint8_t> JbigStream(std::uint32_t width, std::uint32_t rows) {
    // The codec encodes only whole strips handed over at once, so a page is written and its
    // strip read back as it is.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("jbig-stream-" + std::to_string(::getpid()) + ".tif");
    std::vector<std::uint8_t> bytes;
    if (TIFF* t = TIFFOpen(path.c_str(), "w")) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, rows);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_JBIG);
        // One strip for the page, so strip 0 is the whole stream.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);
        std::vector<std::uint8_t> strip(static_cast<std::size_t>(TIFFStripSize(t)));
        TIFFWriteEncodedStrip(t, 0, strip.data(), static_cast<tmsize_t>(strip.size()));
        TIFFWriteDirectory(t);
        TIFFClose(t);
    }
    if (TIFF* t = TIFFOpen(path.c_str(), "r")) {
        bytes.resize(static_cast<std::size_t>(TIFFGetStrileByteCount(t, 0)));
        if (TIFFReadRawStrip(t, 0, bytes.data(), static_cast<tmsize_t>(bytes.size())) < 0)
            bytes.clear();
        TIFFClose(t);
    }
    std::filesystem::remove(path);
    return bytes;
}

// Only describes the pages: the chunk makers run later, when called with an index, and ignore that
// index, so the chunks of a page are all alike.
std::vector<DamagedHugePage> DamagedHugePages() {
    const auto zeros = [](std::size_t n) {
        // The size is copied into the inner function, which outlives this call.
        return [n](std::uint32_t) { return std::vector<std::uint8_t>(n); };
    };
    // 128 white group 4 rows (one bit each), then codes of an extension no decoder supports,
    // which libtiff reports row after row while it fills the rest of the page.
    const auto g4 = [](std::uint32_t) {
        std::vector<std::uint8_t> bytes(16384, 0x03);
        std::fill(bytes.begin(), bytes.begin() + 16, std::uint8_t{0xFF});
        return bytes;
    };
    const auto g4Tile = [](std::uint32_t) {
        std::vector<std::uint8_t> bytes(256, 0x03);
        std::fill(bytes.begin(), bytes.begin() + 8, std::uint8_t{0xFF});
        return bytes;
    };
    // Codes 64 of the 16384 rows the header declares; the tile version below codes 64 of 512, in
    // three components.
    const auto arithmetic = [](std::uint32_t) { return ArithmeticJpeg(16384, 16384, 128, 64); };
    const auto arithmeticTile = [](std::uint32_t) { return ArithmeticJpeg(512, 512, 128, 64, 3); };
    // Small data stands against a large declared page: 8192 by 8192 at 24 bits is 192 MiB decoded,
    // twice that with 16-bit samples. Zero rows per strip and zero tile size mean one strip for
    // the page, or one for each plane. Tiles of 512 make 16 by 16 = 256 chunks; planes in strips
    // of 256 rows make 3 times 32 = 96. Changing a size here also changes how much data the page
    // stores.
    return {
        {"lerc", {COMPRESSION_LERC, 16384, 16384, 8, 0, 0, false, zeros(200)}},
        // LZMA is weighed at its largest expansion, so its damaged strips and tiles hold enough
        // bytes to pass the weighing (a 256 MB page from 40000 bytes) and fail as they decode.
        {"lzma", {COMPRESSION_LZMA, 16384, 16384, 8, 0, 0, false, zeros(40000)}},
        {"webp", {COMPRESSION_WEBP, 8192, 8192, 24, 0, 0, false, zeros(200)}},
        {"jbig", {COMPRESSION_JBIG, 32768, 32768, 1, 0, 0, false, zeros(200)}},
        // A whole stream, of 16 rows: the codec only warns that it decoded fewer than asked for.
        {"jbig-fewer-rows",
         {COMPRESSION_JBIG, 32768, 32768, 1, 0, 0, false,
          [](std::uint32_t) { return JbigStream(32768, 16); }}},
        {"jpeg-arithmetic-cut", {COMPRESSION_JPEG, 16384, 16384, 8, 0, 0, false, arithmetic}, true},
        // Grey stored with 0 as white: TIFF-to-PDF decodes it rather than copy it.
        {"jpeg-arithmetic-min-is-white-cut",
         {COMPRESSION_JPEG, 16384, 16384, 8, 0, 0, false, arithmetic, false, true}},
        {"g4-bad-codes", {COMPRESSION_CCITTFAX4, 32768, 32768, 1, 0, 0, false, g4}, true},
        // Through libtiff's RGBA reader: tiles, and samples in planes of their own.
        {"lzma-tiles", {COMPRESSION_LZMA, 8192, 8192, 24, 0, 512, false, zeros(128)}},
        {"lzma-planes", {COMPRESSION_LZMA, 8192, 8192, 24, 256, 0, true, zeros(512)}},
        // Pages stored turned: the reader turns a band of tiles or a strip once it is whole, so
        // nothing is written past the first tile or strip that fails.
        {"lzma-tiles-columns-reversed",
         {COMPRESSION_LZMA, 8192, 8192, 24, 0, 512, false, zeros(128), false, false, ORIENTATION_TOPRIGHT}},
        {"lzma-tiles-upside-down",
         {COMPRESSION_LZMA, 8192, 8192, 24, 0, 512, false, zeros(128), false, false, ORIENTATION_BOTRIGHT}},
        {"lzma-planes-upside-down",
         {COMPRESSION_LZMA, 8192, 8192, 24, 256, 0, true, zeros(512), false, false, ORIENTATION_BOTRIGHT}},
        // One strip of the whole page, which the reader would clear whole before decoding it: it
        // is read by rows, a plane at a time.
        {"lzma-16-bit-one-strip",
         {COMPRESSION_LZMA, 8192, 8192, 24, 0, 0, false, zeros(50000), false, false, ORIENTATION_TOPLEFT,
          true}},
        {"lzma-planes-one-strip-each", {COMPRESSION_LZMA, 8192, 8192, 24, 0, 0, true, zeros(10000)}},
        {"lzma-16-bit-one-strip-columns-reversed",
         {COMPRESSION_LZMA, 8192, 8192, 24, 0, 0, false, zeros(50000), false, false, ORIENTATION_TOPRIGHT,
          true}},
        // Tiles 16 wide and the page high: a band of them is the page, whose storage costs
        // memory only as the reader writes it, and which is turned only once it is whole.
        {"lzma-tiles-page-high",
         {COMPRESSION_LZMA, 8192, 8192, 24, 0, 8192, false, zeros(128), false, false, ORIENTATION_TOPLEFT,
          false, 16}},
        {"lzma-tiles-page-high-columns-reversed",
         {COMPRESSION_LZMA, 8192, 8192, 24, 0, 8192, false, zeros(128), false, false, ORIENTATION_TOPRIGHT,
          false, 16}},
        // Group 4 tiles, each 64 white rows then bad codes: libtiff reports them and fills the
        // tile, tile after tile.
        {"g4-tiles-bad-codes", {COMPRESSION_CCITTFAX4, 4096, 16384, 1, 0, 512, false, g4Tile}},
        // RGB tiles, each an arithmetic-coded stream cut short: libjpeg warns and fills the tile.
        {"jpeg-arithmetic-tiles-cut", {COMPRESSION_JPEG, 8192, 8192, 24, 0, 512, false, arithmeticTile}},
    };
}

} // namespace testsupport

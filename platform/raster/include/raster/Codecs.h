// File formats of the raster layer: readers from memory or files and writers, over the model.
//
// Readers take untrusted bytes: a damaged, truncated or hostile file gives a negative status,
// never a crash, and no allocation beyond the image the header announces (itself capped by
// kMaxImageBytes; a larger one gives kNoMemory). Decoded depths: 1-bit for bilevel data, 8-bit for grey and
// palette data (including 2- and 4-bit), 24-bit for everything deeper or in colour; alpha is dropped.
#pragma once

#include "raster/Image.h"
#include "raster/Status.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace raster {

// Numbers as the conversion component uses them.
enum class FileFormat : int { Unknown = 0, Bmp = 1, Jpeg = 2, Tiff = 3, Png = 4, Pcx = 5, Tga = 6, Gif = 7 };

// What the info calls report about a file or page. `bits` is the depth the loaders produce
// (1, 8 or 24); `fileBits` is the depth as stored.
struct ImageInfo {
    int width = 0;
    int height = 0;
    int bits = 0;
    int fileBits = 0;
    // TIFF: the savetifpage code that rewrites the page the same way (0 none, 1 LZW, 2 PackBits,
    // 3 modified Huffman, 4 G4, 5 G3), and 1 for JPEG and every other method, so that rewriting
    // a page with this code works at any depth; BMP: 0 none, 1 RLE8, 2 RLE4, 3 bit fields;
    // TGA: 1 run-length encoded; others 0.
    int compression = 0;
    int tiffCompression = 0;       // TIFF: the Compression tag as stored
    bool tiffOneStrip = false;     // TIFF: the page is stored in one strip (and not in tiles)
    bool tiffLowBitsFirst = false; // TIFF: FillOrder 2, the first pixel in a byte's lowest bit
    int pages = 1;                 // TIFF: pages in the file
    double xres = 0;               // TIFF: XResolution as stored; JPEG: X density; PNG: pHYs x
    double yres = 0;
    int resUnit = 0;       // TIFF: 1 none, 2 inch, 3 cm; JPEG: 0 none, 1 inch, 2 cm; PNG: 0 none, 1 metre
    int xPelsPerMeter = 0; // BMP
    int yPelsPerMeter = 0;
};

// Reads a whole file, refusing files above 1 GiB. kOpenFailed when it cannot be read.
int ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);
// Writes bytes to a temporary file beside path and renames it over path once complete, so a
// failure never leaves a partial file or harms an existing one.
int WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Guesses the format from the first bytes (TGA, which has no signature, is never guessed).
FileFormat SniffFormat(std::span<const std::uint8_t> bytes);

// Header and pixels of one image held in memory. `page` counts for TIFF and for DCX, the
// multi-page container of PCX images (read as FileFormat::Pcx); other formats have page 0 only.
int ReadInfo(FileFormat format, std::span<const std::uint8_t> bytes, int page, ImageInfo& info);
// Decodes into `image` itself, reusing the storage it holds where the page fits, so a page costs
// one copy of its pixels. Before anything is allocated for the pixels, the reader weighs the
// declared page against the most its data can decode to (the coding's largest expansion of the
// bytes present), and refuses a page its data cannot fill with kDamaged. On failure the image is
// left empty; a TIFF page leaves it as it was.
int Decode(FileFormat format, std::span<const std::uint8_t> bytes, int page, Image& image);

// Runs the checks Decode makes on a page's data before it allocates anything for the pixels, and
// only those: kOk when the data can fill the page its header declares (decoding may still find
// damage further on), else the status Decode gives for it (kDamaged for data that cannot fill
// the page, kNoMemory for a page over the layer's caps, kBadFormat, kBadPage, kUnsupported).
// Allocates nothing for the page, whatever size it declares: it costs what reading the file's
// bytes costs (a GIF frame is decoded a line at a time, a BMP RLE stream walked escape by escape).
int CheckData(FileFormat format, std::span<const std::uint8_t> bytes, int page);

// Writer options; `value` as the facade's save calls describe it.
struct EncodeOptions {
    int value = 0;
    bool hasResolution = false; // write `resolution` instead of the image's own
    Resolution resolution;
};
// Encodes the area of the image (every format but TIFF, which has TiffWritePage).
int Encode(FileFormat format, const Image& image, const Area& area, const EncodeOptions& options,
           std::vector<std::uint8_t>& out);

// TIFF files, read and written through libtiff without loading the whole file.
int TiffPageCount(const std::filesystem::path& path, int& count);
int TiffReadInfo(const std::filesystem::path& path, int page, ImageInfo& info);
int TiffLoad(const std::filesystem::path& path, int page, Image& image);
// Encodes the area as a one-page TIFF in memory (`code` as savetifpage takes it).
int TiffEncode(const Image& image, const Area& area, int code, const EncodeOptions& options,
               std::vector<std::uint8_t>& out);
// A TIFF file held open for a run of page reads: opened once, its directory offsets read once
// from the chain (without decoding any page), so reaching page n costs the same as page 0.
class TiffFile {
public:
    // Opens `path`: kOpenFailed (missing, not a regular file), kBadFormat (not a TIFF) or
    // kDamaged (a TIFF that cannot be read).
    static int Open(const std::filesystem::path& path, std::unique_ptr<TiffFile>& out);
    ~TiffFile();
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;

    int PageCount() const;
    // As TiffReadInfo and TiffLoad; kBadPage for a page outside the file.
    int ReadInfo(int page, ImageInfo& info);
    int Load(int page, Image& image);
    // Writes page `page` as page `index` of `path`, as TiffWritePage would with `code` and
    // `options`, by copying its compressed strips instead of decoding and encoding them. Only a
    // group 4 page already stored as that encoder would store it (white as zero, the same fill
    // order and strip height, no group 4 options) is copied, so the pixels are the same either
    // way; for any other page it writes nothing and gives kUnsupported. The strips are not
    // checked for damage: a caller that must report it decodes the page too.
    int CopyG4Page(int page, const std::filesystem::path& path, int code, int index,
                   const EncodeOptions& options);
    // False when the file under `path` is no longer the one opened, or has changed since.
    bool Unchanged(const std::filesystem::path& path) const;

private:
    struct Impl;
    explicit TiffFile(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// Page count read from the directory chain alone, without reading any directory through
// libtiff; for the file this process last appended to, unchanged since, without walking the
// chain either. Statuses as TiffFile::Open.
int TiffChainPageCount(const std::filesystem::path& path, int& count);

// Places a page at `index` (see savetifpage). A new file is written to a temporary name and
// renamed; into an existing file the page is appended after its last byte and linked into the
// directory chain, so no earlier page is rewritten and a failure leaves the file as it was.
int TiffWritePage(const std::filesystem::path& path, const Image& image, const Area& area, int code,
                  int index, const EncodeOptions& options);

} // namespace raster

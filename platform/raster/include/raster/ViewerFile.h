// The imaging calls of the two viewers: file information with the viewers' format codes, a
// document kept open for page loads, saving and appending pages, unique colours.
//
// Every call returns a raster Status (0 success, negative an error; StatusText names it).
#pragma once

#include "raster/Codecs.h"
#include "raster/Image.h"
#include "raster/Status.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace raster {

// Format codes the viewers report and name. 0 is a file this layer reads but has no code for
// (a TIFF page compressed with Deflate, for example).
namespace formatcode {
inline constexpr int kPcx = 1;
inline constexpr int kGif = 2;
inline constexpr int kTiffNoneRgb = 3; // also uncompressed grey, bilevel and palette pages
inline constexpr int kTga = 4;
inline constexpr int kBmp = 6;
inline constexpr int kTiffLzwRgb = 17; // also LZW grey, bilevel and palette pages
inline constexpr int kJpeg411 = 21;
inline constexpr int kTiffJpeg411 = 22;
inline constexpr int kJpeg422 = 23; // also 4:4:4 and grey JPEG files
inline constexpr int kTiffJpeg422 = 24;
inline constexpr int kTiffCcitt = 25; // modified Huffman
inline constexpr int kTiffG3OneD = 27;
inline constexpr int kTiffG3TwoD = 28;
inline constexpr int kTiffG4 = 29;
inline constexpr int kPng = 75;
inline constexpr int kBmpRle = 84;
inline constexpr int kTiffNoneCmyk = 85;
inline constexpr int kTiffLzwCmyk = 86;
inline constexpr int kTiffPackBitsRgb = 87; // also PackBits grey, bilevel and palette pages
inline constexpr int kTiffPackBitsCmyk = 88;
inline constexpr int kTiffNoneYcbcr = 93;
inline constexpr int kTiffLzwYcbcr = 94;
inline constexpr int kTiffPackBitsYcbcr = 95;
} // namespace formatcode

// The codes both viewers refuse to show: LZW-compressed TIFF and GIF.
bool IsRefusedFormat(int code);

struct ViewerFileInfo {
    FileFormat fileFormat = FileFormat::Unknown;
    int format = 0;          // a formatcode value
    std::string compression; // "CCITT Group 4", "None", "LZW", ...
    int pages = 1;
    int width = 0, height = 0;
    int bits = 0;                   // bits per pixel as stored
    int loadBits = 0;               // depth a page load produces: 1, 8 or 24
    std::uint64_t sizeOnDisk = 0;   // the whole file
    std::uint64_t sizeInMemory = 0; // the page loaded: rows of whole 32-bit words, times height
    double xres = 0, yres = 0;      // dots per inch (converted from centimetres); 0 when unknown
};

// When the pages of a TIFF are counted: at opening, or later, so that a long file shows its first
// page without waiting for its chain of directories to be read to the end.
enum class PageCounting { Now, Later };

// A file opened for viewing. A TIFF stays open until Close (or destruction) so that every page
// load reuses the handle and the directory offsets read at opening; other formats hold one page,
// read whole at opening.
class ViewerDocument {
public:
    ViewerDocument();
    ~ViewerDocument();
    ViewerDocument(const ViewerDocument&) = delete;
    ViewerDocument& operator=(const ViewerDocument&) = delete;

    // kOpenFailed for a missing or unreadable file, kBadFormat for a format this layer does not
    // read (the format is told by content; TGA, which has none, by the ".tga" extension),
    // kDamaged for a header that does not add up. A failed Open leaves the document closed.
    // With PageCounting::Later a TIFF's directories are read only as far as pages are asked
    // for; two at opening, so a multi-page file shows as one from the start.
    int Open(const std::filesystem::path& path, PageCounting counting = PageCounting::Now);
    void Close();
    bool IsOpen() const;
    const std::filesystem::path& Path() const;
    // The pages known so far: the page count, unless counting was left for later and has not
    // finished. 0 when closed.
    int PageCount() const;
    bool PagesCounted() const;
    // Finishes a count left for later; the page count (0 when closed).
    int CountPages();

    // Page numbers count from 0. kBadPage outside the document. Info's `pages` is PageCount()
    // after the page was reached.
    int Info(int page, ViewerFileInfo& info);
    int LoadPage(int page, Image& image);
    // A TIFF page copied as page `index` of `path` without decoding it, as TiffFile::CopyG4Page;
    // kUnsupported, with nothing written, for a page that cannot be copied so (any other format).
    int CopyG4Page(int page, const std::filesystem::path& path, int code, int index,
                   const EncodeOptions& options = {});

private:
    bool Reachable(int page) const;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Information on one page of a file, opening and closing it.
int GetViewerFileInfo(const std::filesystem::path& path, int page, ViewerFileInfo& info);

// Saves the image as `format`. A TIFF is written with `tiffCode` (see savetifpage codes in
// ImageLibrary.h); with `append` the page is added after the last page of an existing TIFF (a
// missing file is created), without rewriting earlier pages. Without `append` an existing file is
// replaced only once the new one is complete. Other formats take EncodeOptions::value as their
// codec does and refuse `append` (kBadArgument).
int SaveViewerImage(const std::filesystem::path& path, const Image& image, FileFormat format, int tiffCode,
                    bool append);

// Number of distinct colours in the image (1-bit: 1 or 2; 8-bit: distinct palette colours used).
std::uint32_t CountUniqueColours(const Image& image);

} // namespace raster

// Fuzz harness for one image reader: header, then pixels, of the bytes given, then writing the
// image back. Built once per format (FUZZ_FORMAT_tiff, _bmp, _pcx, _tga, _gif, _png, _jpeg).
#include "raster/Codecs.h"
#include "raster/Operations.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

// Pixel budget. A few bytes of a legal file can announce hundreds of millions of blank pixels
// (an RLE8 bitmap that ends at once, a GIF screen far larger than its frame); allocating and
// zeroing such a canvas costs seconds per input and exercises no more of a reader than a small
// one does. Every page first goes through its reader's data check, whatever size it declares, so
// a huge declared page over data that cannot fill it is still refused under the fuzzer's eyes
// (and an allocation limit finds a check that lets it through). In a fuzzing session
// (FUZZ_PIXEL_BUDGET) only a page the check accepts and whose header announces more than the
// budget is not decoded, so the fuzzer keeps its pace; the corpus replay decodes every page, so
// the huge seeds still prove the readers refuse or decode them soundly, and skips only the copy
// and the write-back of an image above the budget.
constexpr std::int64_t kPixelBudget = std::int64_t{1} << 24;

#if defined(FUZZ_FORMAT_tiff)
constexpr raster::FileFormat kFormat = raster::FileFormat::Tiff;
#elif defined(FUZZ_FORMAT_bmp)
constexpr raster::FileFormat kFormat = raster::FileFormat::Bmp;
#elif defined(FUZZ_FORMAT_pcx)
constexpr raster::FileFormat kFormat = raster::FileFormat::Pcx;
#elif defined(FUZZ_FORMAT_gif)
constexpr raster::FileFormat kFormat = raster::FileFormat::Gif;
#elif defined(FUZZ_FORMAT_png)
constexpr raster::FileFormat kFormat = raster::FileFormat::Png;
#elif defined(FUZZ_FORMAT_jpeg)
constexpr raster::FileFormat kFormat = raster::FileFormat::Jpeg;
#else
constexpr raster::FileFormat kFormat = raster::FileFormat::Tga;
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const int pages = kFormat == raster::FileFormat::Tiff ? 3 : 1;
    for (int page = 0; page < pages; ++page) {
        raster::ImageInfo info;
        if (raster::ReadInfo(kFormat, bytes, page, info) != raster::kOk)
            break;
        const int checked = raster::CheckData(kFormat, bytes, page);
#if defined(FUZZ_PIXEL_BUDGET)
        if (checked == raster::kOk && std::int64_t{info.width} * info.height > kPixelBudget)
            continue;
#endif
        raster::Image image;
        const int decoded = raster::Decode(kFormat, bytes, page, image);
        // The check is the reader's own: a page it refuses, the reader refuses too.
        if (checked != raster::kOk && decoded == raster::kOk)
            __builtin_trap();
        if (decoded != raster::kOk)
            continue;
        // What a decoded image claims must hold.
        if (image.Width() != info.width || image.Height() != info.height || image.Bits() != info.bits)
            __builtin_trap();
        if (std::int64_t{image.Width()} * image.Height() > kPixelBudget)
            continue;
        // Touch every row end to end.
        raster::Image copy;
        if (copy.Allocate(image.Width(), image.Height(), image.Bits()))
            raster::CopyArea(image, image.Whole(), copy, copy.Whole());
        // Writing it back must succeed for every image a reader produced.
        std::vector<std::uint8_t> out;
        raster::EncodeOptions o;
        if (raster::Encode(kFormat, image, image.Whole(), o, out) != raster::kOk)
            __builtin_trap();
    }
    return 0;
}

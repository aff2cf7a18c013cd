// The TIFF reader's data check on its own, for a file held in memory: the directory of one page
// selected, and its data weighed as the reader weighs it before allocating the page.
#include "Internal.h"

#include "raster/TiffPageData.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>

namespace raster::tiffmem {

namespace {

// Read-only stream over the bytes for libtiff's client interface.
struct Stream {
    std::span<const std::uint8_t> bytes;
    std::uint64_t pos = 0;
};

tmsize_t Read(thandle_t h, void* buf, tmsize_t n) {
    auto* s = static_cast<Stream*>(h);
    if (n < 0 || s->pos >= s->bytes.size())
        return 0;
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), s->bytes.size() - s->pos);
    std::memcpy(buf, s->bytes.data() + s->pos, k);
    s->pos += k;
    return static_cast<tmsize_t>(k);
}

tmsize_t Write(thandle_t, void*, tmsize_t) {
    return -1;
}

toff_t Seek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<Stream*>(h);
    const std::uint64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : s->bytes.size();
    const std::uint64_t target = base + off; // libtiff passes negative offsets as wrapped values
    if (target > (std::uint64_t{1} << 40))
        return static_cast<toff_t>(-1);
    s->pos = target;
    return target;
}

int Close(thandle_t) {
    return 0;
}

toff_t Size(thandle_t h) {
    return static_cast<Stream*>(h)->bytes.size();
}

int Map(thandle_t, void**, toff_t*) {
    return 0;
}

void Unmap(thandle_t, void*, toff_t) {}

int Quiet(TIFF*, void*, const char*, const char*, va_list) {
    return 1; // handled: nothing reaches stderr
}

struct OptionsFree {
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

struct Closer {
    void operator()(TIFF* t) const {
        if (t)
            TIFFClose(t);
    }
};

} // namespace

int CheckData(std::span<const std::uint8_t> bytes, int page) {
    if (page < 0 || page > 65535)
        return kBadPage;
    std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
    // As the reader limits libtiff: no single allocation for a directory's arrays above 512 MiB.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), tmsize_t{512} << 20);
    Stream stream{bytes, 0};
    std::unique_ptr<TIFF, Closer> tif(TIFFClientOpenExt("memory", "rm", &stream, Read, Write, Seek, Close,
                                                        Size, Map, Unmap, options.get()));
    if (!tif) {
        const bool signature = bytes.size() >= 4 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[3] == 0) ||
                                                     (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0));
        return signature ? kDamaged : kBadFormat;
    }
    if (page != 0 && !TIFFSetDirectory(tif.get(), static_cast<tdir_t>(page)))
        return kBadPage;
    switch (CheckTiffPageData(tif.get())) {
    case TiffPageData::Fits:
        return kOk;
    case TiffPageData::NoDecoder:
        return kUnsupported;
    default:
        return kDamaged;
    }
}

} // namespace raster::tiffmem

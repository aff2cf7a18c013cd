// GIF over giflib: the first frame, placed on the logical screen filled with the background.
#include "BitsFrom.h"
#include "Internal.h"

#include "raster/Operations.h"

#include <gif_lib.h>

#include <algorithm>
#include <memory>

namespace raster::gif {

namespace {

struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
};

int ReadData(GifFileType* g, GifByteType* out, int n) {
    auto* s = static_cast<Source*>(g->UserData);
    const std::size_t k =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), s->bytes.size() - s->pos);
    std::memcpy(out, s->bytes.data() + s->pos, k);
    s->pos += k;
    return static_cast<int>(k);
}

struct Closer {
    void operator()(GifFileType* g) const {
        int err = 0;
        if (g)
            DGifCloseFile(g, &err);
    }
};

bool IsGif(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 6 && std::equal(bytes.begin(), bytes.begin() + 3, "GIF");
}

int Open(Source& src, std::unique_ptr<GifFileType, Closer>& out) {
    int err = 0;
    out.reset(DGifOpen(&src, ReadData, &err));
    if (!out)
        return kDamaged;
    if (int s = CheckSize(out->SWidth, out->SHeight, 8))
        return s;
    return kOk;
}

} // namespace

int Info(std::span<const std::uint8_t> bytes, ImageInfo& info) {
    if (!IsGif(bytes))
        return kBadFormat;
    Source src{bytes};
    std::unique_ptr<GifFileType, Closer> g;
    if (int s = Open(src, g))
        return s;
    info = {};
    info.width = g->SWidth;
    info.height = g->SHeight;
    info.bits = 8;
    info.fileBits = g->SColorMap ? g->SColorMap->BitsPerPixel : 8;
    return kOk;
}

namespace {

// Opens the file and reads it as far as its first frame's descriptor, skipping the extensions
// before it; checks the frame's colour table and size, and weighs the frame against the most the
// bytes after its descriptor can give: an LZW code takes at least one bit, whatever minimum code
// size the file states, and stands for at most 4096 pixels, the longest string a 4096-entry table
// holds. The screen itself has no such bound: a frame far smaller than its screen is legal, and
// the rest of the screen is background.
int OpenFrame(Source& src, std::unique_ptr<GifFileType, Closer>& g) {
    if (int s = Open(src, g))
        return s;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(g.get(), &type) == GIF_ERROR)
            return kDamaged;
        if (type == TERMINATE_RECORD_TYPE)
            return kDamaged; // no image at all
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(g.get(), &code, &ext) == GIF_ERROR)
                return kDamaged;
            while (ext)
                if (DGifGetExtensionNext(g.get(), &ext) == GIF_ERROR)
                    return kDamaged;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            return kDamaged;
        if (DGifGetImageDesc(g.get()) == GIF_ERROR)
            return kDamaged;
        break;
    }
    const GifImageDesc& d = g->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
    if (!map || !map->Colors || map->ColorCount < 1 || map->ColorCount > 256)
        return kDamaged;
    if (d.Width < 1 || d.Height < 1 || d.Width > kMaxSide || d.Height > kMaxSide)
        return kDamaged;
    const std::uint64_t dataBytes = src.bytes.size() - std::min(src.pos, src.bytes.size());
    const std::uint64_t framePixels =
        static_cast<std::uint64_t>(d.Width) * static_cast<std::uint64_t>(d.Height);
    if (framePixels > dataBytes * 8 * 4096)
        return kDamaged;
    return kOk;
}

// Decodes every line of the frame whose descriptor was just read, handing each to
// `row(frameRow, pixels)` in the order the file holds them (interlaced frames in four passes).
// kDamaged when the decoder fails on any line: giflib reports data that ends before the frame's
// last pixel, and, after the last line, data whose closing empty sub-block is missing.
template <typename Row> int DecodeLines(GifFileType* g, Row row) {
    const GifImageDesc& d = g->Image;
    std::vector<GifPixelType> line(static_cast<std::size_t>(d.Width));
    static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int p = 0; p < passes; ++p) {
        for (int y = d.Interlace ? kStart[p] : 0; y < d.Height; y += d.Interlace ? kStep[p] : 1) {
            if (DGifGetLine(g, line.data(), d.Width) == GIF_ERROR)
                return kDamaged;
            row(y, line.data());
        }
    }
    return kOk;
}

// Whether the first frame decodes whole, decoded into one line of its width and nothing else.
int CheckFrame(std::span<const std::uint8_t> bytes) {
    Source src{bytes};
    std::unique_ptr<GifFileType, Closer> g;
    if (int s = OpenFrame(src, g))
        return s;
    return DecodeLines(g.get(), [](int, const GifPixelType*) {});
}

} // namespace

int CheckData(std::span<const std::uint8_t> bytes) {
    if (!IsGif(bytes))
        return kBadFormat;
    return CheckFrame(bytes);
}

int Load(std::span<const std::uint8_t> bytes, Image& image) {
    if (!IsGif(bytes))
        return kBadFormat;
    // The frame is decoded once before the screen is allocated, since a few bytes can announce a
    // screen of hundreds of millions of pixels around a frame whose data stops at once; decoding
    // it first into storage of its own would hold a frame as large as its screen twice. Its data
    // is then decoded a second time, into the screen.
    if (int s = CheckFrame(bytes))
        return s;
    Source src{bytes};
    std::unique_ptr<GifFileType, Closer> g;
    if (int s = OpenFrame(src, g))
        return s;
    const GifImageDesc& d = g->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
    if (!image.Allocate(g->SWidth, g->SHeight, 8))
        return kNoMemory;
    for (int i = 0; i < map->ColorCount; ++i)
        image.Palette()[static_cast<std::size_t>(i)] = {map->Colors[i].Red, map->Colors[i].Green,
                                                        map->Colors[i].Blue};
    for (int i = map->ColorCount; i < 256; ++i)
        image.Palette()[static_cast<std::size_t>(i)] = {};
    image.SetPaletteSize(map->ColorCount);
    // The allocated screen holds index 0 everywhere already: a screen far larger than its frame
    // (a few bytes can announce hundreds of millions of pixels) is not written a second time.
    const int background = g->SBackGroundColor;
    if (const int fill = background < map->ColorCount ? background : 0; fill != 0)
        Fill(image, image.Whole(), fill);
    // The frame may reach past the screen: keep what lies on the screen.
    return DecodeLines(g.get(), [&](int row, const GifPixelType* line) {
        const int y = d.Top + row;
        if (y < 0 || y >= image.Height())
            return;
        std::uint8_t* out = image.Row(y);
        for (int x = 0; x < d.Width; ++x) {
            const int sx = d.Left + x;
            if (sx >= 0 && sx < image.Width())
                out[sx] = line[static_cast<std::size_t>(x)];
        }
    });
}

namespace {

int WriteData(GifFileType* g, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(g->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

struct MapCloser {
    void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};

} // namespace

int Save(const Image& image, const Area& a, const EncodeOptions&, std::vector<std::uint8_t>& out) {
    if (int s = CheckEncodeArea(image, a))
        return s;
    if (image.Bits() == 24)
        return kBadBits;
    const int w = a.Width(), h = a.Height();
    if (w > 65535 || h > 65535)
        return kUnsupported;
    // giflib keeps only the low bits of an index past the colour table: store every entry used.
    const int used = image.Bits() == 1 ? 2 : PaletteEntriesFor(image, a);
    int size = 2;
    while (size < used)
        size *= 2;
    std::unique_ptr<ColorMapObject, MapCloser> map(GifMakeMapObject(size, nullptr));
    if (!map)
        return kNoMemory;
    for (int i = 0; i < size; ++i) {
        Rgb c{};
        if (image.Bits() == 1)
            c = i == 1 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
        else if (i < used)
            c = image.Palette()[static_cast<std::size_t>(i)];
        map->Colors[i] = {c.r, c.g, c.b};
    }
    out.clear();
    int err = 0;
    GifFileType* g = EGifOpen(&out, WriteData, &err);
    if (!g)
        return kWriteFailed;
    bool ok = EGifPutScreenDesc(g, w, h, map->BitsPerPixel, 0, map.get()) != GIF_ERROR &&
              EGifPutImageDesc(g, 0, 0, w, h, false, nullptr) != GIF_ERROR;
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    std::vector<std::uint8_t> scratch;
    for (int y = 0; ok && y < h; ++y) {
        const std::uint8_t* s = image.Row(a.top + y);
        if (image.Bits() == 1)
            ExpandBits(line.data(),
                       BitsFrom(s, static_cast<std::size_t>(a.left), static_cast<std::size_t>(w), scratch),
                       static_cast<std::size_t>(w), 0, 1);
        else
            std::copy_n(s + a.left, w, line.begin());
        ok = EGifPutLine(g, line.data(), w) != GIF_ERROR;
    }
    if (EGifCloseFile(g, &err) == GIF_ERROR)
        ok = false;
    return ok ? kOk : kWriteFailed;
}

} // namespace raster::gif

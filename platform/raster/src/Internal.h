// Helpers shared by the codecs of this layer; not part of its interface.
#pragma once

#include "raster/Codecs.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace raster {

// Bounds-checked little-endian reader over untrusted bytes: a read past the end sets a sticky
// failure flag and yields zeros.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}
    bool Ok() const { return m_ok; }
    std::size_t Pos() const { return m_pos; }
    std::size_t Size() const { return m_bytes.size(); }
    std::size_t Left() const { return m_pos <= m_bytes.size() ? m_bytes.size() - m_pos : 0; }
    void Seek(std::size_t pos) {
        if (pos > m_bytes.size())
            m_ok = false, m_pos = m_bytes.size();
        else
            m_pos = pos;
    }
    void Skip(std::size_t n) { Seek(n > Left() ? m_bytes.size() + 1 : m_pos + n); }
    std::uint8_t U8() {
        if (m_pos >= m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        return m_bytes[m_pos++];
    }
    std::uint16_t U16() {
        const std::uint16_t a = U8();
        return static_cast<std::uint16_t>(a | U8() << 8);
    }
    std::uint32_t U32() {
        const std::uint32_t a = U16();
        return a | std::uint32_t{U16()} << 16;
    }
    std::int32_t S32() { return static_cast<std::int32_t>(U32()); }
    // Pointer to n bytes at the position (advancing), or null when fewer remain.
    const std::uint8_t* Take(std::size_t n) {
        if (n > Left()) {
            m_ok = false;
            m_pos = m_bytes.size();
            return nullptr;
        }
        const std::uint8_t* p = m_bytes.data() + m_pos;
        m_pos += n;
        return p;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

class ByteWriter {
public:
    std::vector<std::uint8_t>& out;
    void U8(unsigned v) { out.push_back(static_cast<std::uint8_t>(v)); }
    void U16(unsigned v) { U8(v & 0xFF), U8(v >> 8 & 0xFF); }
    void U32(std::uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
    void Bytes(const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); }
};

// Status for a header announcing width x height at the depth it loads to: kDamaged for a side
// below 1, kNoMemory (the size status) beyond the layer's caps, else kOk.
inline int CheckSize(std::int64_t width, std::int64_t height, int bits) {
    if (width < 1 || height < 1)
        return kDamaged;
    return SizeAllowed(width, height, bits) ? kOk : kNoMemory;
}

inline int Bit(const std::uint8_t* row, int x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// Area inside the image and not empty.
inline bool ValidArea(const Image& image, const Area& a) {
    return !image.Empty() && !a.Empty() && a.left >= 0 && a.top >= 0 && a.right < image.Width() &&
           a.bottom < image.Height();
}

// Whether area `a` of `image` can be encoded: kNotAllocated for an empty image, kBadArgument for an
// area not inside it, else kOk.
inline int CheckEncodeArea(const Image& image, const Area& a) {
    if (image.Empty())
        return kNotAllocated;
    if (!ValidArea(image, a))
        return kBadArgument;
    return kOk;
}

// Palette entries a writer must store for the area of an 8-bit image: its palette size, or more
// when pixels use indexes beyond it, so that every pixel names a colour of the file.
inline int PaletteEntriesFor(const Image& image, const Area& a) {
    int highest = 0;
    for (int y = a.top; y <= a.bottom && highest < 255; ++y) {
        const std::uint8_t* row = image.Row(y);
        for (int x = a.left; x <= a.right; ++x)
            highest = row[x] > highest ? row[x] : highest;
    }
    return highest + 1 > image.PaletteSize() ? highest + 1 : image.PaletteSize();
}

inline double MetresToInches(double perMetre) {
    return perMetre * 0.0254;
}

namespace tiffmem {
int Info(std::span<const std::uint8_t> bytes, int page, ImageInfo& info);
int Load(std::span<const std::uint8_t> bytes, int page, Image& image);
// The reader's data check of the page (see raster::CheckData).
int CheckData(std::span<const std::uint8_t> bytes, int page);
} // namespace tiffmem

// A TIFF file kept open for page after page: the directory chain is walked once at opening, so
// selecting page 500 costs what selecting page 5 does.
// Lets go of the pixel storage TIFF decodes on this thread keep for the next page.
void TiffReleaseDecodeStorage();

namespace tiffhandle {
struct Handle;
struct HandleDeleter {
    void operator()(Handle* handle) const;
};
using HandlePtr = std::unique_ptr<Handle, HandleDeleter>;
// Fields of a page the viewers name formats by.
struct PageFields {
    int photometric = 0;
    int subsamplingH = 0, subsamplingV = 0; // YCbCr subsampling; 0 when not YCbCr
    int group3Options = 0;
};
// Opens a TIFF for page reads. With `countNow` false the directory chain is read only as far
// as pages are asked for (two at opening): KnownPages grows as they are, and Pages reads the rest.
int Open(const std::filesystem::path& path, HandlePtr& out, bool countNow);
int Pages(Handle& handle); // the file's page count
int KnownPages(const Handle& handle);
bool Counted(const Handle& handle);
int Info(Handle& handle, int page, ImageInfo& info, PageFields& fields);
int Load(Handle& handle, int page, Image& image);
// See TiffFile::CopyG4Page.
int CopyG4Page(Handle& handle, int page, const std::filesystem::path& path, int code, int index,
               const EncodeOptions& options);
} // namespace tiffhandle

#define RASTER_CODEC(name)                                                                                   \
    namespace name {                                                                                         \
    int Info(std::span<const std::uint8_t> bytes, ImageInfo& info);                                          \
    int CheckData(std::span<const std::uint8_t> bytes);                                                      \
    int Load(std::span<const std::uint8_t> bytes, Image& image);                                             \
    int Save(const Image& image, const Area& area, const EncodeOptions& options,                             \
             std::vector<std::uint8_t>& out);                                                                \
    }
namespace pcx {
// DCX containers page by page; a plain PCX file is page 0. DcxPageCount gives kBadFormat for
// anything but a DCX file.
int DcxPageCount(std::span<const std::uint8_t> bytes, int& count);
int InfoPage(std::span<const std::uint8_t> bytes, int page, ImageInfo& info);
int LoadPage(std::span<const std::uint8_t> bytes, int page, Image& image);
int CheckDataPage(std::span<const std::uint8_t> bytes, int page);
} // namespace pcx

RASTER_CODEC(bmp)
RASTER_CODEC(pcx)
RASTER_CODEC(tga)
RASTER_CODEC(jpeg)
RASTER_CODEC(png)
RASTER_CODEC(gif)
#undef RASTER_CODEC

} // namespace raster

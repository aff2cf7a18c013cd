/*
 * Passes each request to the reader or writer of the image's format, and moves whole files between
 * disk and memory. On the way in, ReadWholeFile fills a byte vector, SniffFormat can pick a format
 * from its first bytes, and ReadInfo, CheckData or Decode takes the two together. On the way out,
 * Encode fills a vector that WriteFileReplacing can put at a path. Nothing is kept between calls,
 * and failures come back as status codes that StatusText puts into words.
 */
#include "raster/Codecs.h"

#include "Internal.h"

#include "files/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace raster {

// The result is a string literal: never null, and not to be freed. A code without a case still
// gets a text.
const char* StatusText(int status) {
    switch (status) {
    case kOk:
        return "success";
    case kBadArgument:
        return "invalid argument";
    case kBadBits:
        return "unsupported bits per pixel for this operation";
    case kNoMemory:
        return "image too large or out of memory";
    case kNotAllocated:
        return "no image allocated";
    case kOpenFailed:
        return "cannot open file";
    case kBadFormat:
        return "not a file of this format";
    case kDamaged:
        return "damaged image data";
    case kUnsupported:
        return "unsupported image feature";
    case kBadPage:
        return "no such page";
    case kWriteFailed:
        return "cannot write file";
    case kSizeMismatch:
        return "images differ in depth";
    default:
        return "unknown error";
    }
}

int ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // a pipe is not waited on
    if (fd < 0)
        return kOpenFailed;
    struct stat st {};
    int status = kOk;
    // Tested on the open descriptor, so what is tested is what is read even if the path changes
    // meanwhile. Directories, pipes and devices count as files that cannot be opened.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Exactly 1 GiB still passes; the test comes before any memory is taken.
        status = kOpenFailed;
    } else if (st.st_size > (std::int64_t{1} << 30)) {
        status = kNoMemory;
    } else {
        // Caught here so that the descriptor is still closed below when the vector cannot grow.
        try {
            bytes.resize(static_cast<std::size_t>(st.st_size));
            std::size_t got = 0;
            while (got < bytes.size()) {
                const ssize_t k = ::read(fd, bytes.data() + got, bytes.size() - got);
                if (k < 0 && errno == EINTR)
                    continue;
                // Zero means the file ended before the size fstat gave; without this exit the loop
                // would not end.
                if (k <= 0)
                    break;
                got += static_cast<std::size_t>(k);
            }
            // If 1000 bytes were expected and 600 came, the vector is cut to 600, so its zero
            // filling is not taken for file data.
            bytes.resize(got);
        } catch (const std::bad_alloc&) {
            status = kNoMemory;
        }
    }
    ::close(fd);
    return status;
}

int WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    switch (files::ReplaceFile(path, bytes)) {
    case files::ReplaceResult::Replaced:
        return kOk;
    case files::ReplaceResult::CannotCreate:
        return kOpenFailed;
    default:
        return kWriteFailed;
    }
}

// Tga is never returned, as no test here looks for it: a caller must name that format itself.
FileFormat SniffFormat(std::span<const std::uint8_t> b) {
    auto starts = [&](std::initializer_list<int> sig) {
        if (b.size() < sig.size())
            return false;
        std::size_t i = 0;
        for (int v : sig)
            if (b[i++] != v)
                return false;
        return true;
    };
    if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}) || starts({'I', 'I', 43, 0}) ||
        starts({'M', 'M', 0, 43}))
        return FileFormat::Tiff;
    if (starts({'B', 'M'}))
        return FileFormat::Bmp;
    if (starts({0xFF, 0xD8, 0xFF}))
        return FileFormat::Jpeg;
    if (starts({0x89, 'P', 'N', 'G'}))
        return FileFormat::Png;
    if (starts({'G', 'I', 'F', '8'}))
        return FileFormat::Gif;
    // One byte is a weak signature, so a full 128-byte header and small values in the next two
    // bytes are required too. The size test must precede b[1] and b[2], which a one-byte file
    // lacks.
    if (starts({0x0A}) && b.size() >= 128 && b[1] <= 5 && b[2] <= 1)
        return FileFormat::Pcx;
    if (starts({0xB1, 0x68, 0xDE, 0x3A})) // DCX, pages of PCX
        return FileFormat::Pcx;
    return FileFormat::Unknown;
}

// Only Tiff and Pcx receive `page`; for the other formats any number gives the same answer.
int ReadInfo(FileFormat format, std::span<const std::uint8_t> bytes, int page, ImageInfo& info) {
    switch (format) {
    case FileFormat::Tiff:
        return tiffmem::Info(bytes, page, info);
    case FileFormat::Bmp:
        return bmp::Info(bytes, info);
    case FileFormat::Jpeg:
        return jpeg::Info(bytes, info);
    case FileFormat::Png:
        return png::Info(bytes, info);
    case FileFormat::Pcx:
        return pcx::InfoPage(bytes, page, info);
    case FileFormat::Tga:
        return tga::Info(bytes, info);
    case FileFormat::Gif:
        return gif::Info(bytes, info);
    default:
        return kBadFormat;
    }
}

// For a Bmp these are the checks bmp::Load makes before allocating, so a file cut short is found
// without building an image.
int CheckData(FileFormat format, std::span<const std::uint8_t> bytes, int page) {
    switch (format) {
    case FileFormat::Tiff:
        return tiffmem::CheckData(bytes, page);
    case FileFormat::Bmp:
        return bmp::CheckData(bytes);
    case FileFormat::Jpeg:
        return jpeg::CheckData(bytes);
    case FileFormat::Png:
        return png::CheckData(bytes);
    case FileFormat::Pcx:
        return pcx::CheckDataPage(bytes, page);
    case FileFormat::Tga:
        return tga::CheckData(bytes);
    case FileFormat::Gif:
        return gif::CheckData(bytes);
    default:
        return kBadFormat;
    }
}

namespace {

int DecodeInPlace(FileFormat format, std::span<const std::uint8_t> bytes, int page, Image& image) {
    switch (format) {
    case FileFormat::Bmp:
        return bmp::Load(bytes, image);
    case FileFormat::Jpeg:
        return jpeg::Load(bytes, image);
    case FileFormat::Png:
        return png::Load(bytes, image);
    case FileFormat::Pcx:
        return pcx::LoadPage(bytes, page, image);
    case FileFormat::Tga:
        return tga::Load(bytes, image);
    case FileFormat::Gif:
        return gif::Load(bytes, image);
    default:
        return kBadFormat;
    }
}

} // namespace

// Except for Tiff, a failure frees `image` even if it held an earlier picture, also when the
// format is unknown.
int Decode(FileFormat format, std::span<const std::uint8_t> bytes, int page, Image& image) {
    if (format == FileFormat::Tiff)
        return tiffmem::Load(bytes, page, image);
    const int s = DecodeInPlace(format, bytes, page, image);
    // A reader stopped part way leaves a page half decoded; nothing may take it for the page.
    if (s != kOk)
        image.Free();
    return s;
}

// Test the status before using `out`: bmp::Save, for one, returns its errors before clearing it,
// so earlier bytes may remain.
int Encode(FileFormat format, const Image& image, const Area& area, const EncodeOptions& options,
           std::vector<std::uint8_t>& out) {
    switch (format) {
    case FileFormat::Tiff:
        return TiffEncode(image, area, options.value, options, out);
    case FileFormat::Bmp:
        return bmp::Save(image, area, options, out);
    case FileFormat::Jpeg:
        return jpeg::Save(image, area, options, out);
    case FileFormat::Png:
        return png::Save(image, area, options, out);
    case FileFormat::Pcx:
        return pcx::Save(image, area, options, out);
    case FileFormat::Tga:
        return tga::Save(image, area, options, out);
    case FileFormat::Gif:
        return gif::Save(image, area, options, out);
    default:
        return kBadArgument;
    }
}

} // namespace raster

/*
 * Implements the image library's calls as thin wrappers that check descriptors and arguments, clip
 * working areas to the image, and pass the work to the codecs and pixel operations. Results come
 * back as status codes, and the early returns rely on kOk being zero. Two kinds of state live per
 * thread between calls: the resolutions set for later saves, and the TIFF file last read. A
 * resolution must therefore be set on the thread that saves, and before the save.
 */
#include "raster/ImageLibrary.h"

#include "raster/Operations.h"

#include "Internal.h"

#include <algorithm>
#include <cmath>

namespace raster {

namespace {

struct Pending {
    bool set = false;
    Resolution resolution;
};
// Written by the set-resolution calls and read by the saves of the same format. A save does not
// clear them, so a resolution holds for all later saves on the thread until it is set again.
thread_local Pending t_tiff, t_jpeg, t_png;

EncodeOptions OptionsFor(const Pending& p, int value) {
    EncodeOptions o;
    o.value = value;
    o.hasResolution = p.set;
    o.resolution = p.resolution;
    return o;
}

// The descriptor's working area clipped to its image; empty when nothing is left.
Area AreaOf(const ImageDescriptor& d) {
    // Right and bottom are inclusive, hence the - 1: on an image 100 pixels wide, an area from -5
    // to 120 becomes 0 to 99.
    Area a = d.WorkingArea();
    a.left = std::max(a.left, 0);
    a.top = std::max(a.top, 0);
    a.right = std::min(a.right, d.Width() - 1);
    a.bottom = std::min(a.bottom, d.Height() - 1);
    return a;
}

// The order matters: the image is looked at only after the null test, and an image without pixels
// gets its own status before its area, which would be empty as well, is judged.
int CheckOne(const ImageDescriptor* d) {
    if (!d)
        return kBadArgument;
    if (d->image.Empty())
        return kNotAllocated;
    if (AreaOf(*d).Empty())
        return kBadArgument;
    return kOk;
}

int CheckTwo(const ImageDescriptor* s, const ImageDescriptor* d) {
    if (int st = CheckOne(s))
        return st;
    return CheckOne(d);
}

// Runs an operation from one descriptor's area into the other's. The destination must already be
// allocated, since it is checked like the source and is not sized here; whether the two depths and
// areas suit each other is left to the operation. A fault in the source is reported first.
template <typename Op> int Pair(const ImageDescriptor* s, ImageDescriptor* d, Op op) {
    if (int st = CheckTwo(s, d))
        return st;
    return op(s->image, AreaOf(*s), d->image, AreaOf(*d));
}

// Replaces the descriptor's image and widens the working area to all of it, since the old area
// belonged to the old image.
int Adopt(ImageDescriptor* d, Image& image) {
    d->image = std::move(image);
    d->SetWorkingArea(d->image.Whole());
    return kOk;
}

// Decodes into the descriptor's own image, so the page exists once; a reader's failure leaves
// the descriptor empty (Decode frees what a stopped reader leaves).
template <typename Reader> int LoadWith(const std::filesystem::path& path, ImageDescriptor* d, Reader read) {
    if (!d)
        return kBadArgument;
    std::vector<std::uint8_t> bytes;
    // A file that can't be read returns here, before the descriptor's image is touched.
    if (int s = ReadWholeFile(path, bytes))
        return s;
    if (int s = read(std::span<const std::uint8_t>(bytes), d->image))
        return s;
    d->SetWorkingArea(d->image.Whole());
    return kOk;
}

int InfoOf(FileFormat format, const std::filesystem::path& path, ImageInfo* info, int page = 0) {
    if (!info)
        return kBadArgument;
    std::vector<std::uint8_t> bytes;
    if (int s = ReadWholeFile(path, bytes))
        return s;
    // Filled aside and copied out only on success, so the caller's info is unchanged after a
    // failure.
    ImageInfo got;
    if (int s = ReadInfo(format, bytes, page, got))
        return s;
    *info = got;
    return kOk;
}

int LoadFormat(FileFormat format, const std::filesystem::path& path, ImageDescriptor* d, int page = 0) {
    return LoadWith(path, d, [format, page](std::span<const std::uint8_t> b, Image& i) {
        return Decode(format, b, page, i);
    });
}

int SaveFormat(FileFormat format, const std::filesystem::path& path, const ImageDescriptor* d,
               const EncodeOptions& options) {
    if (int s = CheckOne(d))
        return s;
    std::vector<std::uint8_t> bytes;
    // The file is encoded in memory first, so an encoder that fails leaves whatever is at the path
    // untouched.
    if (int s = Encode(format, d->image, AreaOf(*d), options, bytes))
        return s;
    return WriteFileReplacing(path, bytes);
}

// The TIFF file the page calls last read, kept open with its directory offsets so a run of calls
// on one file opens it once and reaches every page directly. Reopened when the file changed.
struct OpenTiff {
    std::filesystem::path path;
    std::unique_ptr<TiffFile> file;
};
// One open file per thread, so calls on different threads don't share a handle and need no lock
// here.
thread_local OpenTiff t_openTiff;

// Runs a call on the open TIFF, opening it first if needed. An error from the call itself leaves
// the file open for the next one.
template <typename Use> int WithTiff(const std::filesystem::path& path, Use use) {
    if (!t_openTiff.file || t_openTiff.path != path || !t_openTiff.file->Unchanged(path)) {
        // The old file is let go before the new one is opened, so a failed open leaves nothing
        // cached and the next call tries again.
        t_openTiff = {};
        std::unique_ptr<TiffFile> file;
        if (int s = TiffFile::Open(path, file))
            return s;
        t_openTiff = {path, std::move(file)};
    }
    return use(*t_openTiff.file);
}

int SetPending(Pending& p, int x, int y, ResolutionUnit unit) {
    // Both values must be positive, or both zero: 300 by 0 is refused, 0 by 0 is accepted. The
    // zero pair still counts as set, so jpeg::Save then uses it in place of the image's own
    // resolution and writes no density from either.
    if ((x <= 0 || y <= 0) && !(x == 0 && y == 0))
        return kBadArgument;
    p.set = true;
    p.resolution = {static_cast<double>(x), static_cast<double>(y), unit};
    return kOk;
}

} // namespace

int allocimage(ImageDescriptor* d, int width, int height, int bits) {
    if (!d)
        return kBadArgument;
    if (bits != 1 && bits != 8 && bits != 24)
        return kBadBits;
    if (width < 1 || height < 1)
        return kBadArgument;
    // Allocated aside, so a failure leaves the descriptor with its old image and area. Allocate
    // also fails for a size beyond the layer's caps, which is reported as kNoMemory too.
    Image image;
    if (!image.Allocate(width, height, bits))
        return kNoMemory;
    return Adopt(d, image);
}

int freeimage(ImageDescriptor* d) {
    if (!d)
        return kBadArgument;
    d->image.Free();
    // The area is reset along with the image so that it doesn't outlast the pixels it described.
    d->SetWorkingArea({});
    return kOk;
}

int zeroimage(int level, ImageDescriptor* d) {
    if (int s = CheckOne(d))
        return s;
    // Only 8-bit images need the palette search below; at other depths the level goes to Fill as
    // given.
    if (d->Bits() != 8)
        return Fill(d->image, AreaOf(*d), level);
    // An index means a colour only through the palette: index 255 of a small palette is black or
    // nothing at all.
    const int grey = std::clamp(level, 0, 255);
    // The distance of -1 means no entry has been seen yet. With a palette of black and white,
    // level 200 gives 3 * 200 * 200 = 120000 for black and 3 * 55 * 55 = 9075 for white, so index
    // 1 is used. On a tie the lower index stays.
    int nearest = 0, nearestDistance = -1;
    for (int i = 0; i < d->image.PaletteSize(); ++i) {
        const Rgb& c = d->image.Palette()[static_cast<std::size_t>(i)];
        const int dr = c.r - grey, dg = c.g - grey, db = c.b - grey;
        const int distance = dr * dr + dg * dg + db * db;
        if (nearestDistance < 0 || distance < nearestDistance)
            nearest = i, nearestDistance = distance;
    }
    return Fill(d->image, AreaOf(*d), nearest);
}

int copyimage(const ImageDescriptor* s, ImageDescriptor* d) {
    return Pair(s, d, CopyArea);
}
int resize(const ImageDescriptor* s, ImageDescriptor* d) {
    return Pair(s, d, ResizeArea);
}

int imageareatorect(const ImageDescriptor* d, Rect* rect) {
    if (!rect)
        return kBadArgument;
    if (int s = CheckOne(d))
        return s;
    // An Area includes its right and bottom pixels while the Rect ends one past them: columns 0 to
    // 99 become left 0, right 100.
    const Area a = AreaOf(*d);
    *rect = {a.left, a.top, a.right + 1, a.bottom + 1};
    return kOk;
}

// The count is always the full number of pages, even when the array is shorter. The array may be
// null; otherwise at most the given number of elements is written, each holding its own page
// index.
int tiffgetpageinfo(const std::filesystem::path& path, int* count, int* pages, int elements) {
    if (!count)
        return kBadArgument;
    int n = 0;
    if (int s = WithTiff(path, [&](TiffFile& f) { return n = f.PageCount(), kOk; }))
        return s;
    *count = n;
    for (int i = 0; pages && i < std::min(n, elements); ++i)
        pages[i] = i;
    return kOk;
}

int tiffinfopagebyindex(const std::filesystem::path& path, ImageInfo* info, int index) {
    if (!info)
        return kBadArgument;
    ImageInfo got;
    if (int s = WithTiff(path, [&](TiffFile& f) { return f.ReadInfo(index, got); }))
        return s;
    *info = got;
    return kOk;
}

// Counts from the path without going through WithTiff, so the file kept open on this thread is
// neither used nor replaced.
int tiffgetpagecount(const std::filesystem::path& path, int* count) {
    if (!count)
        return kBadArgument;
    int n = 0;
    if (int s = TiffChainPageCount(path, n))
        return s;
    *count = n;
    return kOk;
}

// Affects the calling thread only; a file held open by another thread stays open until that thread
// calls this, moves to another file or ends.
void tiffclosefiles() {
    t_openTiff = {};
    TiffReleaseDecodeStorage();
}

int tiffinfo(const std::filesystem::path& path, ImageInfo* info) {
    return tiffinfopagebyindex(path, info, 0);
}
int bmpinfo(const std::filesystem::path& path, ImageInfo* info) {
    return InfoOf(FileFormat::Bmp, path, info);
}
int jpeginfoex(const std::filesystem::path& path, ImageInfo* info) {
    return InfoOf(FileFormat::Jpeg, path, info);
}
int pnginfo(const std::filesystem::path& path, ImageInfo* info) {
    return InfoOf(FileFormat::Png, path, info);
}
int pcxinfo(const std::filesystem::path& path, ImageInfo* info) {
    return InfoOf(FileFormat::Pcx, path, info);
}
int pcxinfopagebyindex(const std::filesystem::path& path, ImageInfo* info, int index) {
    return InfoOf(FileFormat::Pcx, path, info, index);
}
// Reads the whole file to count its pages, and writes the count only on success.
int dcxgetpagecount(const std::filesystem::path& path, int* count) {
    if (!count)
        return kBadArgument;
    std::vector<std::uint8_t> bytes;
    if (int s = ReadWholeFile(path, bytes))
        return s;
    int n = 0;
    if (int s = pcx::DcxPageCount(bytes, n))
        return s;
    *count = n;
    return kOk;
}
int tgainfo(const std::filesystem::path& path, ImageInfo* info) {
    return InfoOf(FileFormat::Tga, path, info);
}
int gifinfo(const std::filesystem::path& path, ImageInfo* info) {
    return InfoOf(FileFormat::Gif, path, info);
}

int tiffgetxyresolutionpagebyindex(const std::filesystem::path& path, int* x, int* y, int* unit, int index) {
    if (!x || !y || !unit)
        return kBadArgument;
    ImageInfo info;
    // The resolutions below are capped at 1e9 before rounding, so that the result fits a 32-bit
    // long as well as an int. They are rounded to the nearest whole number: 299.7 gives 300.
    if (int s = WithTiff(path, [&](TiffFile& f) { return f.ReadInfo(index, info); }))
        return s;
    *x = static_cast<int>(std::lround(std::min(info.xres, 1e9)));
    *y = static_cast<int>(std::lround(std::min(info.yres, 1e9)));
    *unit = info.resUnit;
    return kOk;
}

int pnggetxyresolution(const std::filesystem::path& path, int* x, int* y, int* unit) {
    if (!x || !y || !unit)
        return kBadArgument;
    ImageInfo info;
    // The values below are capped at the largest int, since converting a larger double would be
    // undefined. The cast drops the fraction.
    if (int s = pnginfo(path, &info))
        return s;
    *x = static_cast<int>(std::min(info.xres, 2147483647.0));
    *y = static_cast<int>(std::min(info.yres, 2147483647.0));
    *unit = info.resUnit;
    return kOk;
}

int loadtifpagebyindex(const std::filesystem::path& path, ImageDescriptor* d, int index) {
    if (!d)
        return kBadArgument;
    // Decoded into the descriptor's own storage where it fits (left as it was on failure), so a
    // run of pages loaded into one descriptor does not allocate a page each time.
    if (int s = WithTiff(path, [&](TiffFile& f) { return f.Load(index, d->image); }))
        return s;
    // Set only after a successful load, because the size of the page is not known before.
    d->SetWorkingArea(d->image.Whole());
    return kOk;
}

int loadtif(const std::filesystem::path& path, ImageDescriptor* d) {
    return loadtifpagebyindex(path, d, 0);
}
int loadbmp(const std::filesystem::path& path, ImageDescriptor* d) {
    return LoadFormat(FileFormat::Bmp, path, d);
}
int loadjpg(const std::filesystem::path& path, ImageDescriptor* d) {
    return LoadFormat(FileFormat::Jpeg, path, d);
}
int loadpng(const std::filesystem::path& path, ImageDescriptor* d) {
    return LoadFormat(FileFormat::Png, path, d);
}
int loadpcx(const std::filesystem::path& path, ImageDescriptor* d) {
    return LoadFormat(FileFormat::Pcx, path, d);
}
int loadpcxpagebyindex(const std::filesystem::path& path, ImageDescriptor* d, int index) {
    return LoadFormat(FileFormat::Pcx, path, d, index);
}
int loadtga(const std::filesystem::path& path, ImageDescriptor* d) {
    return LoadFormat(FileFormat::Tga, path, d);
}
int loadgif(const std::filesystem::path& path, ImageDescriptor* d) {
    return LoadFormat(FileFormat::Gif, path, d);
}

int flipimage(const ImageDescriptor* s, ImageDescriptor* d) {
    return Pair(s, d, Flip);
}
int mirrorimage(const ImageDescriptor* s, ImageDescriptor* d) {
    return Pair(s, d, Mirror);
}
int negative(const ImageDescriptor* s, ImageDescriptor* d) {
    return Pair(s, d, Negative);
}
int colortogray(const ImageDescriptor* s, ImageDescriptor* d) {
    return Pair(s, d, ToGrey);
}

// Direction 0 passes true to Rotate90 and direction 1 passes false; rotate uses them for 90 and
// 270 degrees.
int rotate90(int direction, const ImageDescriptor* s, ImageDescriptor* d) {
    if (direction != 0 && direction != 1)
        return kBadArgument;
    return Pair(s, d, [direction](const Image& si, const Area& sa, Image& di, const Area& da) {
        return Rotate90(direction == 0, si, sa, di, da);
    });
}

int rotate(double angle, const ImageDescriptor* s, ImageDescriptor* d) {
    if (!std::isfinite(angle))
        return kBadArgument;
    // fmod keeps the sign of the angle, so negative turns are moved up by 360: -90 becomes 270,
    // and 450 becomes 90. The remainder is exact, which lets the tests below compare for equality.
    // Angles that are not a multiple of 90 are refused.
    double turns = std::fmod(angle, 360.0);
    if (turns < 0)
        turns += 360;
    if (turns == 0)
        return copyimage(s, d);
    if (turns == 90 || turns == 270)
        return rotate90(turns == 90 ? 0 : 1, s, d);
    if (turns == 180)
        return Pair(s, d, Rotate180);
    return kBadArgument;
}

int convert8bitto1bit(int method, const ImageDescriptor* s, ImageDescriptor* d) {
    // An unknown method gets the default rather than failing the page.
    if (method < kThreshold || method > kBayer)
        method = kThreshold;
    return Pair(s, d, [method](const Image& si, const Area& sa, Image& di, const Area& da) {
        return To1Bit(method, si, sa, di, da);
    });
}

int convert1bitto8bit(const ImageDescriptor* s, ImageDescriptor* d) {
    return Pair(s, d, To8Bit);
}

int convertrgbtopal(int colours, const ImageDescriptor* s, ImageDescriptor* d) {
    return Pair(s, d, [colours](const Image& si, const Area& sa, Image& di, const Area& da) {
        return RgbToPalette(colours, si, sa, di, da);
    });
}

int convertpaltorgb(const ImageDescriptor* s, ImageDescriptor* d) {
    return Pair(s, d, PaletteToRgb);
}

int tiffsetxyresolution(int x, int y, int unit) {
    if (unit < 1 || unit > 3)
        return kBadArgument;
    // The unit is cast as it is, so the values 1 to 3 of ResolutionUnit must keep matching the
    // numbers callers pass.
    return SetPending(t_tiff, x, y, static_cast<ResolutionUnit>(unit));
}

int jpegsetxyresolution(int x, int y, int unit) {
    if (unit < 0 || unit > 2)
        return kBadArgument;
    // JPEG counts its units from 0, unlike the enum, so they are mapped by name instead of cast.
    const ResolutionUnit u = unit == 0   ? ResolutionUnit::None
                             : unit == 1 ? ResolutionUnit::Inch
                                         : ResolutionUnit::Centimetre;
    return SetPending(t_jpeg, x, y, u);
}

int pngsetxyresolution(int x, int y, int unit) {
    if (unit < 0 || unit > 1)
        return kBadArgument;
    // SetPending takes whole numbers, so the conversion waits until the values are held as
    // doubles: 11811 per metre becomes 118.11 per centimetre. Returning on failure also keeps an
    // earlier resolution from being divided a second time.
    if (int s = SetPending(t_png, x, y, unit == 0 ? ResolutionUnit::None : ResolutionUnit::Centimetre))
        return s;
    if (unit == 1) // per metre, held as per centimetre
        t_png.resolution.x /= 100, t_png.resolution.y /= 100;
    return kOk;
}

int savetifpage(const std::filesystem::path& path, const ImageDescriptor* d, int code, int index) {
    if (int s = CheckOne(d))
        return s;
    // The code is passed twice, as an argument and as the value in the options, and the two must
    // agree.
    return TiffWritePage(path, d->image, AreaOf(*d), code, index, OptionsFor(t_tiff, code));
}

// The source page comes from this thread's open TIFF, so copying many pages of one file opens it
// once. No descriptor takes part, and the resolution set for TIFF saves goes along in the options.
int tiffcopyg4page(const std::filesystem::path& input, int page, const std::filesystem::path& path, int code,
                   int index) {
    return WithTiff(
        input, [&](TiffFile& f) { return f.CopyG4Page(page, path, code, index, OptionsFor(t_tiff, code)); });
}

int savebmp(const std::filesystem::path& path, const ImageDescriptor* d, int value) {
    // No set-resolution call feeds this format, so the options say that none is given.
    return SaveFormat(FileFormat::Bmp, path, d, EncodeOptions{value, false, {}});
}

// jpeg::Save takes a value from 1 to 100 as the quality and uses 75 for anything else. A
// resolution set on this thread wins over the one stored in the image.
int savejpg(const std::filesystem::path& path, const ImageDescriptor* d, int value) {
    return SaveFormat(FileFormat::Jpeg, path, d, OptionsFor(t_jpeg, value));
}

int savepng(const std::filesystem::path& path, const ImageDescriptor* d, int value) {
    return SaveFormat(FileFormat::Png, path, d, OptionsFor(t_png, value));
}

int savetga(const std::filesystem::path& path, const ImageDescriptor* d, int value) {
    return SaveFormat(FileFormat::Tga, path, d, EncodeOptions{value, false, {}});
}

// Takes no value from the caller; the encoder gets default options, and the resolutions set for
// other formats don't reach it.
int savepcx(const std::filesystem::path& path, const ImageDescriptor* d) {
    return SaveFormat(FileFormat::Pcx, path, d, EncodeOptions{});
}

int savegif(const std::filesystem::path& path, const ImageDescriptor* d) {
    return SaveFormat(FileFormat::Gif, path, d, EncodeOptions{});
}

} // namespace raster

// The image library calls of the conversion component: a thin facade over the raster model.
//
// Every call returns a status: 0 (kOk) for success, a negative number for an error (the
// Status values of raster/Status.h; no call returns -1 or -62, so a caller that lets those two
// pass never lets a failure pass). Calls that take a source and a destination act on the source's working
// area and write into the destination's working area; source and destination may be the same
// descriptor where noted ("in place"). A destination is (re)allocated by the call only where
// the comment says so; otherwise it must be allocated by allocimage first.
//
// Pending resolutions set with tiffsetxyresolution, jpegsetxyresolution and pngsetxyresolution
// are kept per thread and used by every later save of that format until set again; when never
// set, a save writes the image's own resolution.
#pragma once

#include "raster/Codecs.h"
#include "raster/Image.h"
#include "raster/Status.h"

#include <filesystem>

namespace raster {
// An image and its working area. The area (inclusive pixels) limits what every call reads from
// and writes to; allocimage sets it to the whole image.
struct ImageDescriptor {
    Image image;
    int stx = 0, sty = 0, endx = -1, endy = -1; // working area: left, top, right, bottom

    // Bytes per row; 0 while nothing is allocated.
    int buffwidth() const { return static_cast<int>(image.Stride()); }
    int Width() const { return image.Width(); }
    int Height() const { return image.Height(); }
    int Bits() const { return image.Bits(); }
    Area WorkingArea() const { return {stx, sty, endx, endy}; }
    void SetWorkingArea(const Area& a) { stx = a.left, sty = a.top, endx = a.right, endy = a.bottom; }
};

// Right and bottom are exclusive here (one past the working area's last column and row).
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// Module calls.
int allocimage(ImageDescriptor* image, int width, int height, int bits);
int freeimage(ImageDescriptor* image);
// Sets every pixel of the area to level: 1-bit white for level 128 and above, black below;
// 8-bit the palette entry nearest the grey of that level (the index level itself with a grey
// palette), so 255 gives the palette's white and 0 its black; 24-bit grey level in all three
// channels. The palette must be in place before the fill.
int zeroimage(int level, ImageDescriptor* image);

// Copies the source area to the top left of the destination area, clipped to the smaller of the
// two; same depth required (an 8-bit destination also takes the source's palette).
int copyimage(const ImageDescriptor* source, ImageDescriptor* destination);
// Scales the source area into the destination area (nearest pixel for 1-bit and palette images,
// area average for grey and RGB). Same depth required.
int resize(const ImageDescriptor* source, ImageDescriptor* destination);
int imageareatorect(const ImageDescriptor* image, Rect* rect);

// Page count of a TIFF file into *count; `pages` (when not null) receives up to `elements`
// 0-based page indexes. On failure *count is left untouched.
//
// tiffgetpageinfo, tiffinfopagebyindex, tiffinfo, tiffgetxyresolutionpagebyindex, loadtif and
// loadtifpagebyindex keep the file they last read open (per thread), with its directory offsets,
// so a run of calls on one file opens it once and reaches page n as fast as page 0. A file that
// changed is opened afresh. tiffclosefiles lets it go; call it when a run of work ends.
int tiffgetpageinfo(const std::filesystem::path& path, int* count, int* pages, int elements);
void tiffclosefiles();
// Page count from the directory chain alone, without reading a directory or opening the file
// through libtiff: for a file about to be appended to. For the file this process appended to
// last, unchanged since, it does not even walk the chain.
int tiffgetpagecount(const std::filesystem::path& path, int* count);
int tiffinfopagebyindex(const std::filesystem::path& path, ImageInfo* info, int index);
int tiffinfo(const std::filesystem::path& path, ImageInfo* info);
int bmpinfo(const std::filesystem::path& path, ImageInfo* info);
int jpeginfoex(const std::filesystem::path& path, ImageInfo* info);
int pnginfo(const std::filesystem::path& path, ImageInfo* info);
// PCX and DCX (the multi-page container of PCX images): page 0 of a DCX file.
int pcxinfo(const std::filesystem::path& path, ImageInfo* info);
// Page `index` of a DCX file (a plain PCX file has page 0 only: kBadPage for others).
int pcxinfopagebyindex(const std::filesystem::path& path, ImageInfo* info, int index);
// Pages in a DCX file; kBadFormat for any other file (a plain PCX included), *count untouched.
int dcxgetpagecount(const std::filesystem::path& path, int* count);
int tgainfo(const std::filesystem::path& path, ImageInfo* info);
int gifinfo(const std::filesystem::path& path, ImageInfo* info);
// Stored resolution, rounded to whole numbers; unit as the file stores it (TIFF 1/2/3, PNG 0/1).
int tiffgetxyresolutionpagebyindex(const std::filesystem::path& path, int* x, int* y, int* unit, int index);
int pnggetxyresolution(const std::filesystem::path& path, int* x, int* y, int* unit);

// Loads a page into the image. The page is decoded into the descriptor's own storage, which is
// (re)allocated at the page's size and depth only once the file's data is known to fill it, and
// its working area becomes the whole image; the image's resolution is set from the file. A file
// that cannot be opened leaves the descriptor as it was; a page that cannot be decoded leaves
// it empty, but for a TIFF page, which leaves it as it was.
int loadtifpagebyindex(const std::filesystem::path& path, ImageDescriptor* image, int index);
int loadtif(const std::filesystem::path& path, ImageDescriptor* image);
int loadbmp(const std::filesystem::path& path, ImageDescriptor* image);
int loadjpg(const std::filesystem::path& path, ImageDescriptor* image);
int loadpng(const std::filesystem::path& path, ImageDescriptor* image);
int loadpcx(const std::filesystem::path& path, ImageDescriptor* image);
int loadpcxpagebyindex(const std::filesystem::path& path, ImageDescriptor* image, int index);
int loadtga(const std::filesystem::path& path, ImageDescriptor* image);
int loadgif(const std::filesystem::path& path, ImageDescriptor* image); // first frame

// Transforms: source area into destination area of the same size and depth; in place when
// source and destination are the same descriptor.
int flipimage(const ImageDescriptor* source, ImageDescriptor* destination);   // top <-> bottom
int mirrorimage(const ImageDescriptor* source, ImageDescriptor* destination); // left <-> right
int negative(const ImageDescriptor* source, ImageDescriptor* destination);
// Grey by luminance. 8-bit destination, or 24-bit (grey written in all three channels); an
// 8-bit source is turned to grey values through its palette.
int colortogray(const ImageDescriptor* source, ImageDescriptor* destination);
// Quarter turn: direction 0 clockwise, 1 counter-clockwise. The destination area must be the
// source area's size with width and height exchanged.
int rotate90(int direction, const ImageDescriptor* source, ImageDescriptor* destination);
// Turn by a multiple of 90 degrees (180 is a half turn; 90 and 270 need a destination of
// exchanged size). Other angles give kBadArgument.
int rotate(double angle, const ImageDescriptor* source, ImageDescriptor* destination);

// Dither methods of convert8bitto1bit; any other number is taken as kThreshold.
enum DitherMethod : int { kThreshold = 0, kFloydSteinberg = 1, kStucki = 2, kBayer = 3 };
// 8-bit (grey or palette, through the palette's luminance) to 1-bit; threshold at 128.
int convert8bitto1bit(int method, const ImageDescriptor* source, ImageDescriptor* destination);
// 1-bit to 8-bit grey (0 and 255).
int convert1bitto8bit(const ImageDescriptor* source, ImageDescriptor* destination);
// 24-bit to an 8-bit palette of at most `colours` entries (2..256).
int convertrgbtopal(int colours, const ImageDescriptor* source, ImageDescriptor* destination);
// 8-bit (palette or grey) to 24-bit RGB.
int convertpaltorgb(const ImageDescriptor* source, ImageDescriptor* destination);

// Resolution for the next saves of the format. unit: TIFF 1 none, 2 inch, 3 cm; JPEG 0 none,
// 1 inch, 2 cm; PNG 0 unknown, 1 metre. x and y both 0: the next saves write no resolution at
// all (not even the image's own). Other values below 1 give kBadArgument and change nothing.
int tiffsetxyresolution(int x, int y, int unit);
int jpegsetxyresolution(int x, int y, int unit);
int pngsetxyresolution(int x, int y, int unit);

// TIFF compression codes of savetifpage: the low hexadecimal digit chooses the method, the high
// one adds options. A CCITT method on an image that is not 1-bit gives kBadBits.
enum TiffCode : int {
    kTiffNone = 0,
    kTiffLzw = 1,
    kTiffPackBits = 2,
    kTiffCcittMh = 3,     // modified Huffman (1-bit only)
    kTiffG4 = 4,          // CCITT T.6 (1-bit only)
    kTiffG3 = 5,          // CCITT T.4, two-dimensional (1-bit only)
    kTiffJpeg = 6,        // 1-bit pages written as 8-bit grey, palette pages as RGB
    kTiffOneStrip = 0x10, // whole page in one strip
    kTiffLsbFirst = 0x20, // bits filled least significant first
};

// Writes the area as page `index` of a TIFF file. A file that does not exist is created (written
// under a temporary name and renamed when complete). Into an existing TIFF the page is inserted
// at the index, or appended when the index is at or past the page count: its data go after the
// file's last byte and it is linked into the directory chain, so no earlier page is rewritten
// and a failure leaves the file as it was. An existing file that is not a TIFF is refused
// (kBadFormat) and left alone.
int savetifpage(const std::filesystem::path& path, const ImageDescriptor* image, int code, int index);
// Writes page `page` of the TIFF file `input` as page `index` of `path` just as loading it and
// saving it with savetifpage(code) would, pending resolution included, but by copying its
// compressed strips. Only a group 4 page already stored the way `code` stores it is copied (see
// TiffFile::CopyG4Page); for any other page nothing is written and the result is kUnsupported.
int tiffcopyg4page(const std::filesystem::path& input, int page, const std::filesystem::path& path, int code,
                   int index);
// BMP: value 0 uncompressed, 1 RLE (8-bit images only; others are written uncompressed).
int savebmp(const std::filesystem::path& path, const ImageDescriptor* image, int value);
// JPEG: value is the quality 1..100 (others become 75). 8-bit grey or 24-bit; a palette image
// is written as RGB.
int savejpg(const std::filesystem::path& path, const ImageDescriptor* image, int value);
// PNG: value is the zlib level 1..9; 0 or out of range the default.
int savepng(const std::filesystem::path& path, const ImageDescriptor* image, int value);
// TGA: value 0 uncompressed, otherwise run-length encoded.
int savetga(const std::filesystem::path& path, const ImageDescriptor* image, int value);
int savepcx(const std::filesystem::path& path, const ImageDescriptor* image);
// GIF: 1-bit or 8-bit images only.
int savegif(const std::filesystem::path& path, const ImageDescriptor* image);

} // namespace raster

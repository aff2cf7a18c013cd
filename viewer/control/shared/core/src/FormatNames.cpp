/*
 * Turns a numeric image format code into the English text that describes it. The texts sit in one
 * constant table ordered by code, and FormatName finds its row by binary search, so the order of
 * the table is a condition for correct results and not a matter of style. The codes have gaps, and
 * a code without a row gives an empty text. Nothing is allocated or changed while looking up, so
 * calls from several threads do not disturb one another.
 */
#include "viewershared/FormatNames.h"

#include <algorithm>
#include <iterator>

namespace viewer {

namespace {

// One row of the table. A new row has to go to its place by code: out of order, the search may
// miss rows that are there. A code may appear only once, since of two equal rows the search finds
// just the first.
struct Name {
    // Codes need not be consecutive; 5 and 7, for instance, have no row.
    int code;
    // Views a string literal, so it stays valid for the whole run and can be handed out without a
    // copy. Trailing blanks belong to the text: codes 21 and 22 differ in nothing else.
    std::string_view text;
};

// Sorted by code. Codes 125 to 133 carry an en dash.
constexpr Name kNames[] = {
    {1, "ZSoft PCX."},
    {2, "CompuServe GIF"},
    {3, "TIFF, No compression, RGB"},
    {4, "TARGA"},
    {6, "BMP,No Compression."},
    {10, "Lossless JPEG,YUV 4:4:4"},
    {11, "LosslessJPEG,YUV 4:4:4"},
    {14, "OS/2 BMP version 1.x."},
    {15, "Windows Meta File."},
    {16, "Encapsulated PostScript."},
    {17, "TIFF, LZW, RGB"},
    {21, "JPEG,YUV 4:1:1"},
    {22, "JPEG,YUV 4:1:1  "},
    {23, "JPEG,YUV 4:2:2"},
    {24, "JPEG,YUV 4:2:2"},
    {25, "TIFF, compressed using CCITT."},
    {26, "Proprietary 1-bit Compression Format."},
    {27, "TIFF, compressed using CCITT, group 3, 1 dimension."},
    {28, "TIFF, compressed using CCITT, group 3, 2 dimensions."},
    {29, "TIFF, CCITT, group 4."},
    {50, "CALS Raster file."},
    {51, "MacPaint."},
    {52, "GEM Image."},
    {53, "Microsoft Paint."},
    {54, "Word Perfect."},
    {55, "Sun Raster."},
    {56, "MacPict."},
    {57, "Kodak PhotoCD.  "},
    {59, "Windows AVI (video) file."},
    {61, "Flic Animation."},
    {63, "Encapsulated PostScript with an embedded TIFF file."},
    {64, "Encapsulated PostScript with an embedded WMF file."},
    {66, "Raw FAX, compressed using CCITT group 3, 1 dimension."},
    {67, "Raw FAX, compressed using CCITT group 3, 2 dimensions."},
    {68, "Raw FAX, compressed using CCITT group 4."},
    {69, "Winfax, compressed using CCITT group 3, 1 dimension."},
    {70, "Winfax, compressed using CCITT group 4."},
    {71, "IOCA, compressed using CCITT group 3, 1 dimension."},
    {72, "IOCA, compressed using CCITT group 3, 2 dimensions."},
    {73, "IOCA, compressed using CCITT group 4."},
    {74, "OS/2 BMP version 2.x."},
    {75, "Portable Network Graphics."},
    {76, "Adobe Photoshop 3.0."},
    {77, "IOCA, compressed using CCITT  group 3"},
    {78, "IOCA, compressed using CCITT  group 3"},
    {79, "IOCA, compressed using CCITT group 4"},
    {80, "FlashPix, with no compression.   "},
    {81, "FlashPix, compressed with the single color method."},
    {82, "FlashPix, compressed with JPEG"},
    {83, "FlashPix, compressed with JPEG"},
    {84, "BMP, with RLE compression."},
    {85, "TIFF, No compression,CMYK"},
    {86, "TIFF, LZW, CMYK"},
    {87, "TIFF,PackBits Compression,RGB"},
    {88, "TIFF,PackBits Compression,CMYK"},
    {89, "DICOM grayscale."},
    {90, "DICOM color (RGB)."},
    {91, "Windows icon file."},
    {92, "Windows cursor file."},
    {93, "TIFF, No compression, YCbCr"},
    {94, "TIFF, LZW, YCbCr"},
    {95, "TIFF,PackBits Compression,YCbCr"},
    {96, "Exif file containing a TIFF image,No Compression,RGB"},
    {97, "Exif file containing a TIFF image,No Compression,YCbCr"},
    {98, "Exif file containing a JPEG compressed image,YUV 4:2:2"},
    {99, "Microsoft FAX format."},
    {101, "Exif file containing a JPEG compressed image and YUV 4:1:1"},
    {102, "Portable Bitmap - ASCII File."},
    {103, "Portable Bitmap - Binary File."},
    {104, "Portable Greymap - ASCII File."},
    {105, "Portable Greymap - Binary File."},
    {106, "Portable Pixelmap - ASCII File."},
    {107, "Portable Pixelmap - Binary File."},
    {108, "Dr. Halo."},
    {109, "XPicmap File."},
    {110, "XBitmap File."},
    {111, "Interchange File."},
    {112, "Interchange File - multiple images per file."},
    {114, "Microsoft Windows Clipboard"},
    {115, "JBIG."},
    {116, "Windows Enhanced Meta File."},
    {119, "Windows Animated Cursor"},
    {125, "DICOM grayscale – RLE compressed."},
    {126, "DICOM color – RLE compressed."},
    {127, "DICOM gray – JPEG compressed."},
    {128, "DICOM color – JPEG compressed."},
    {129, "CALS CCITT G4 Tiled."},
    {130, "CALS CCITT G4 compressed."},
    {131, "CALS Fax Group 4 compressed."},
    {132, "X Window Dump – version 10."},
    {133, "X Window Dump – version 11"},
    {134, "Flic Animation"},
    {138, "TIFF,Proprietary Compression."},
    {139, "TIFF,JBIG Conpression. "},
    {140, "TIFF DXF"},
    {142, "Silicon Graphics Image - uncompressed."},
    {143, "Silicon Graphics Image - RLE compressed."},
    {146, "Raster PDF uncompressed."},
    {222, "PostScript."},
};

} // namespace

std::string_view FormatName(int code) {
    // Finds the first row whose code is not below the one asked for: for 6 the row itself, for 5
    // also the row of 6, for 300 the end of the table.
    const auto it = std::lower_bound(std::begin(kNames), std::end(kNames), code,
                                     [](const Name& n, int c) { return n.code < c; });
    // The search may stop at a neighbour, so the code is compared once more, after the test for
    // the end, which must not be dereferenced. 5 therefore gives an empty view and 6 gives "BMP,No
    // Compression.".
    return it != std::end(kNames) && it->code == code ? it->text : std::string_view();
}

} // namespace viewer

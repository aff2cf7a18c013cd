// Weighs a TIFF page's coded data against the page its directory declares, so that a reader can
// refuse a tiny file announcing a huge page before it allocates anything for the page. For the
// platform layers that read TIFF through libtiff themselves (this one and the TIFF-to-PDF writer);
// the header takes libtiff's handle by its declared name and includes no libtiff header.
#pragma once

struct tiff; // libtiff's TIFF

namespace raster {

enum class TiffPageData {
    Fits,        // the data lies inside the file and can fill the page
    OutsideFile, // a strip or tile starts or ends past the end of the file
    TooLittle,   // the bytes present cannot decode to the page under its compression (or there are none)
    NoDecoder,   // libtiff has no decoder for the page's compression
};

// Checks the current directory of `tif`, an open libtiff handle, against the file's size as the
// handle's size procedure reports it. Each strip or tile must lie inside the file (OutsideFile) and
// its own bytes, as libtiff holds their counts (after it has estimated missing or bogus ones), must
// be able to decode to its own rows under the largest expansion of the page's coding, whatever
// other strips or tiles share those bytes (TooLittle): none 1:1, PackBits 64:1, Deflate 1032:1,
// PixarLog 2064:1, LZW 2731:1, ZSTD 32768:1, LZMA 8192:1, ThunderScan 32:1; two-dimensional CCITT
// rows one bit each, one-dimensional ones (Modified Huffman, group 3 1-D) six bits for every 1664
// pixels of the width; SGI log runs at most 129 pixels for two bytes of each of two byte planes.
// A JPEG strip or tile must hold a frame that covers it, and with Huffman coding a bit for each
// 8 x 8 block of it (its frame header is read through the handle's procedures); old-style JPEG
// is weighed as the whole file against a bit a block of the page. Codings without a bound (LERC,
// WebP, JBIG, NeXT, arithmetic-coded JPEG) need some bytes in every strip or tile. Strips or tiles
// that share bytes are weighed together too: the bytes they cover, each counted once, must give
// what all of them need under the same bound (TooLittle), unless the page's samples take at most
// 64 MiB. A compression libtiff has no decoder for is NoDecoder. libtiff reports an error through
// the handle's handler only for a page whose size overflows, which is TooLittle.
TiffPageData CheckTiffPageData(tiff* tif);

} // namespace raster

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
// handle's size procedure reports it. The bytes present are the strips' or tiles' byte counts as
// libtiff holds them (after it has estimated missing or bogus ones), summed and capped at the
// file's size, so strips sharing bytes cannot claim more data than the file holds. They are
// compared with the raw bytes the page decodes to, through the largest expansion of its
// compression: none 1:1, PackBits 64:1, Deflate 1032:1, LZW 2731:1; CCITT data is weighed in rows,
// eight a byte. JPEG and other codings are checked only for where their data lies and that there is
// some (old-style JPEG, whose stream may lie outside its strips, not even that); a compression
// libtiff has no decoder for is NoDecoder. Reads fields libtiff already holds; libtiff reports an
// error through the handle's handler only for a page whose size overflows, which is TooLittle.
TiffPageData CheckTiffPageData(tiff* tif);

} // namespace raster

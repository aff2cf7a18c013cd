// Statuses of the raster layer: 0 success, negative an error.
#pragma once

namespace raster {

enum Status : int {
    kOk = 0,
    kBadArgument = -2,   // a null pointer, an unknown code, an area outside the image
    kBadBits = -3,       // the operation does not take images of this depth
    kNoMemory = -4,      // size refused (too large, overflow) or memory exhausted
    kNotAllocated = -5,  // the descriptor holds no image
    kOpenFailed = -6,    // the file cannot be opened or created
    kBadFormat = -7,     // the file is not of the asked format
    kDamaged = -8,       // truncated or corrupt data, or a header that does not add up
    kUnsupported = -9,   // a valid file using a feature this layer does not read or write
    kBadPage = -10,      // the page index is outside the file
    kWriteFailed = -11,  // writing or finishing the file failed; the target is left as it was
    kSizeMismatch = -12, // source and destination differ in depth where they must not
};

// Short English text for a status ("damaged image data"), for logs and messages.
const char* StatusText(int status);

} // namespace raster

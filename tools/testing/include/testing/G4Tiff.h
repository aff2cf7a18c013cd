// Writing bilevel G4 TIFF fixtures with libtiff directly, independent of the code under test.
#pragma once

#include <tiffio.h>

#include <cstdint>

namespace testsupport {

// Sets the fields of a one-strip bilevel page, G4 compressed, a set bit black, on the directory
// being written to `tiff`. Resolution fields are left to the caller; the page data follows.
void SetG4PageFields(TIFF* tiff, std::uint32_t width, std::uint32_t height);

} // namespace testsupport

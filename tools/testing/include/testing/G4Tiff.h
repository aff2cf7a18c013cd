// Writing bilevel G4 TIFF fixtures with libtiff directly, independent of the code under test.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

// Sets the fields of a one-strip bilevel page, G4 compressed, a set bit black, on the directory
// being written to `tiff`. Resolution fields are left to the caller; the page data follows.
void SetG4PageFields(TIFF* tiff, std::uint32_t width, std::uint32_t height);

// Rewrites every page of the bilevel G4 file `from` into `to` with the same fields, strips and
// pixels, but `pad` zero bytes after each strip's data (which a decoder never reaches). An encoder
// never writes them, so a page that still carries them was copied, not decoded and encoded.
// False when `from` cannot be read.
bool WriteWithPaddedStrips(const std::filesystem::path& from, const std::filesystem::path& to, int pad);

// Bytes of each strip of page `page`, as stored; empty when the page cannot be read.
std::vector<std::uint64_t> StripByteCounts(const std::filesystem::path& path, int page);

} // namespace testsupport

/*
 * Compresses a block of memory into a complete gzip stream with a single deflate call, throwing if
 * zlib cannot start or finish.
 */
#include "testing/Gzip.h"

#include <zlib.h>

#include <stdexcept>

namespace testsupport {

std::string Gzip(std::string_view data) {
    z_stream stream{};
    // 16 added to the window bits asks for a gzip header and trailer instead of zlib's.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // One call with Z_FINISH must fit the whole result, so the buffer starts at zlib's worst-case
    // size and is cut to the written length at the end.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    const auto written = stream.total_out;
    deflateEnd(&stream);
    // The stream has been released by now, so throwing leaks nothing.
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    out.resize(written);
    return out;
}

} // namespace testsupport

// A gzip stream of given bytes, for answers that carry a coding nobody asked for.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// `data` as one gzip member (deflated at the best compression). Throws std::runtime_error when
// zlib fails.
std::string Gzip(std::string_view data);

} // namespace testsupport

// Names of the viewers' format codes, as the Image Information dialog shows them.
#pragma once

#include <string_view>

namespace viewer {

// The name of a format code (UTF-8); empty for a code that has no name.
std::string_view FormatName(int code);

// The message both viewers show for a refused format (LZW TIFF and GIF) when a document opens.
inline constexpr std::string_view kRefusedFormatMessage = "Sorvia does not support LZW TIFF and GIF formats";

} // namespace viewer

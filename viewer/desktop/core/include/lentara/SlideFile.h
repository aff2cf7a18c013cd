// Slide files: a signature line, then one image path per other non-empty line.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lentara {

inline constexpr std::string_view kInternetSlideMessage =
    "This Slide File contains internet Files. Please open it using your Browser.";

struct SlideList {
    bool local = false;    // a local signature was found
    bool internet = false; // an internet signature was found
    std::vector<std::string> paths;
};

// Whether a path names a slide file: its extension is exactly ".sld".
bool IsSlidePath(const std::filesystem::path& path);

// Reads the text. Only the first signature line counts; every other non-empty line is a path.
SlideList ParseSlideText(std::string_view text);

// Reads a slide file. Anything but a regular file (a FIFO, a folder), a file that cannot be read
// or one larger than kMaxSlideFileBytes gives an empty list without a signature.
inline constexpr std::uintmax_t kMaxSlideFileBytes = 4u << 20;
SlideList ReadSlideFile(const std::filesystem::path& path);

} // namespace lentara

// Reading office pages by their markers: the text between two markers, with the number of the
// failure that names whichever marker was missing. Shared by the offices' page readers.
#pragma once

#include <string_view>

namespace offices {

struct Marked {
    bool ok = false;
    int error = 0;         // openError or closeError when a marker was missing
    std::string_view text; // between the markers
    size_t open = std::string_view::npos; // position of the opening marker
    size_t end = 0;                       // position of the closing marker
};

// The text between `open` (searched from `from`) and the next `close`.
inline Marked Between(std::string_view body, std::string_view open, std::string_view close, int openError,
                      int closeError, size_t from = 0) {
    Marked cut;
    cut.open = body.find(open, from);
    if (cut.open == std::string_view::npos) {
        cut.error = openError;
        return cut;
    }
    const size_t begin = cut.open + open.size();
    const size_t end = body.find(close, begin);
    if (end == std::string_view::npos) {
        cut.error = closeError;
        return cut;
    }
    cut.ok = true;
    cut.text = body.substr(begin, end - begin);
    cut.end = end;
    return cut;
}

} // namespace offices

// The bound every office puts on the page count a server gives for one document.
//
// A count is only a number in a page; taken as it stands, it makes as many page requests and
// page files, and the page arithmetic near the int limit overflows. No patent comes near this
// many pages, so a count past it is a broken or hostile answer and fails the row with the
// office's page-count error. Header only and standard C++ only, so the image-page reader the
// viewer shares takes it without the rest of the office contract.
#pragma once

namespace offices {

inline constexpr int kMaxPageCount = 1'000'000;

} // namespace offices

// Placeholders of the annotation line: page number, page count, date, output file name and a
// running counter.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace raskel {

// Today's date in the short date format of the user's locale (LC_TIME, LC_ALL or LANG); the "C"
// locale's form when none is set or it cannot be loaded.
std::string ShortDate();

// Returns `text` with the first occurrence of each placeholder replaced, in this order:
//   "[p]"  " " and the page number;  "[pp]"  " " and the page count;  "[d]"  `today`;
//   "[F]"  the output file's title, "[FF]" title and extension, "[FFF]" folder, title and
//          extension; upper-cased when the F after "[" is upper case ("[f]" keeps the case);
//   "[+n]" (digits n) start n plus `counter`, with exactly as many digits as n has when n starts
//          with "0" (more when the value needs them), then `counter` is raised by one.
// Placeholders match in any case. A text of blanks only is returned unchanged. Folders in the
// output path may be separated by "\" or "/"; the extension is the part from the last "." among
// the path's last five characters.
std::string ExpandAnnotationText(std::string_view text, std::string_view outputPath, std::int32_t pageCount,
                                 std::int32_t pageNumber, std::int32_t& counter, std::string_view today);

// As above with today's ShortDate().
std::string ExpandAnnotationText(std::string_view text, std::string_view outputPath, std::int32_t pageCount,
                                 std::int32_t pageNumber, std::int32_t& counter);

// The number at the start of a text, read as parameter values are: blanks, tabs and line feeds
// skipped anywhere, an optional sign, digits with one optional "." and an optional exponent;
// 0 when the text does not start with a number.
double LeadingNumber(std::string_view text);

// Rounded to the nearest whole number (a half to the even neighbour), clamped to 32 bits.
std::int32_t RoundWhole(double value);

} // namespace raskel

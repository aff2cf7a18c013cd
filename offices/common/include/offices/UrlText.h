// Helpers that keep server and user text from changing what a URL or a path means.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace offices {

// Percent-encodes every byte but the unreserved ones (letters, digits, "-", ".", "_", "~"),
// so a blank, "#", "&", "=" or "+" in a search term arrives as typed.
std::string PercentEncode(std::string_view value);

// Joins a link from a server page to the office's host base ("http://host[:port]").
// Only a path on that host is accepted: the link must start with one "/" (not "//") and hold
// no blank, backslash or control character. Empty when the link is refused.
std::string ResolveOnHost(std::string_view hostBase, std::string_view link);

// Only the ASCII letters and digits of `text` (document names become folder and file names).
std::string KeepLettersAndDigits(std::string_view text);

// Reads an unsigned decimal number made of digits only; nullopt for an empty text, any other
// character or a value past int.
std::optional<int> ReadDecimal(std::string_view digits);

// Replaces every occurrence of `from` by `to`, left to right, without rescanning the output.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

// A number stored as text in the preferences: leading blanks, an optional sign and the digits
// that follow; anything after them is ignored. 0 for a text without digits.
long ReadPreferenceInt(std::string_view text);

// Trims blanks and tabs on both sides.
std::string Trim(std::string_view text);

// printf-style "%d" for one int inside a pattern holding exactly one "%d".
std::string FormatInt(std::string_view pattern, int value);

} // namespace offices

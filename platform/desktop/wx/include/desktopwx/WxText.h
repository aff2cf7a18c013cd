// The one conversion between the core's byte strings and wxString.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

namespace desktopwx {

// Text for a window. Bytes that are valid UTF-8 are read as UTF-8; anything else (a Latin-1
// title from a server, a file name written by an older program) is read as Windows-1252, so every
// byte shows as a letter and nothing is dropped. Empty in, empty out.
wxString ToWx(std::string_view text);

// A window's text as UTF-8 bytes.
std::string FromWx(const wxString& text);

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

} // namespace desktopwx

/*
 * Converts text in both directions between bytes and wxString. Incoming text is checked as a whole
 * and then decoded by one of two rules, so a single malformed sequence makes the entire text
 * Windows-1252 rather than a mixture. Outgoing text is UTF-8 whichever rule read it.
 */
#include "desktopwx/WxText.h"

#include <cstdint>

namespace desktopwx {

namespace {

// Windows-1252 bytes 0x80-0x9F; the five bytes the code page leaves undefined show as U+FFFD.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

wxString FromWindows1252(std::string_view text) {
    wxString out;
    out.reserve(text.size());
    for (const char c : text) {
        // Plain char may be signed, and a negative value would break the range test and the table
        // index. Byte 0x80 takes entry 0, U+20AC, while 0xE9 lies outside the table and stays
        // U+00E9.
        const auto byte = static_cast<unsigned char>(c);
        const char32_t code = byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char32_t(byte);
        out += wxUniChar(static_cast<wxUint32>(code));
    }
    return out;
}

} // namespace

bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0;
        // The smallest code that needs this sequence length; anything below it is an overlong
        // form.
        std::uint32_t least = 0;
        if ((b0 & 0xE0) == 0xC0) {
            length = 2, code = b0 & 0x1F, least = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3, code = b0 & 0x0F, least = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4, code = b0 & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // Checked before the following bytes are read, so a sequence cut off at the end is
        // rejected without reading past the text.
        if (n - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            // Each following byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            code = (code << 6) | (b & 0x3F);
        }
        // C0 AF decodes to 0x2F, below 0x80, and fails as overlong; ED A0 80 gives the surrogate
        // 0xD800 and fails too.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

wxString ToWx(std::string_view text) {
    // The check comes first because FromUTF8 returns an empty string for malformed input, which
    // would lose the text.
    if (IsValidUtf8(text))
        return wxString::FromUTF8(text.data(), text.size());
    return FromWindows1252(text);
}

std::string FromWx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // Passing the length keeps embedded null bytes.
    return std::string(utf8.data(), utf8.length());
}

} // namespace desktopwx

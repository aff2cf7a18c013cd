/*
 * Small text helpers for building URLs and reading numbers. They work byte by byte on ASCII
 * ranges, so the locale has no influence, and they report unusable input through an empty string,
 * an empty optional or 0 instead of throwing.
 */
#include "offices/UrlText.h"

#include "ascii/Ascii.h"

#include <charconv>

namespace offices {

std::string PercentEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    // Unsigned, so that bytes above 0x7F index the table correctly: 0xC3 gives entries 12 and 3,
    // hence "%C3".
    for (unsigned char c : value) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string ResolveOnHost(std::string_view hostBase, std::string_view link) {
    // One leading slash is required because the link is glued to the host: ".evil.example/x" would
    // otherwise lengthen the host name.
    if (link.empty() || link[0] != '/' || (link.size() > 1 && link[1] == '/'))
        return {};
    for (unsigned char c : link) {
        if (c <= 0x20 || c == 0x7F || c == '\\')
            return {};
    }
    std::string out(hostBase);
    out += link;
    return out;
}

std::string KeepLettersAndDigits(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out += static_cast<char>(c);
    }
    return out;
}

std::optional<int> ReadDecimal(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    int value = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value);
    // from_chars accepts a minus sign by itself, so signs are refused here; overflow arrives in
    // `ec`, trailing text as `ptr` short of the end.
    if (ec != std::errc() || ptr != end || digits[0] == '-' || digits[0] == '+')
        return std::nullopt;
    return value;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty())
        return;
    std::string out;
    size_t pos = 0;
    while (true) {
        size_t hit = text.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(text, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    // A hit moves `pos` past a non-empty `from`, so 0 means nothing was found and the text stays
    // as it is.
    if (pos == 0)
        return;
    out.append(text, pos, std::string::npos);
    text = std::move(out);
}

std::string Trim(std::string_view text) {
    return std::string(ascii::Trim(text, " \t"));
}

std::string FormatInt(std::string_view pattern, int value) {
    std::string out(pattern);
    size_t pos = out.find("%d");
    if (pos != std::string::npos)
        out.replace(pos, 2, std::to_string(value));
    return out;
}

long ReadPreferenceInt(std::string_view text) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos)
        return 0;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+')
        negative = text[i++] == '-';
    long value = 0;
    // The bound is tested before a digit is added, so the value has at most nine digits and fits a
    // 32-bit long: "12345678901" gives 123456789.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 100000000; ++i)
        value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

} // namespace offices

// Letter case, comparison without case and trimming for ASCII text. Only the 26 letters A-Z
// and a-z change case; every other byte, UTF-8 or Windows-1252 included, is kept as it is. The
// C library's tolower and toupper are not used: they follow the process's locale, which a GUI
// program sets from the user's environment, so names, keys and hosts would compare differently
// from one user to the next.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ascii {

constexpr char ToLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char ToUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = ToLower(c);
    return out;
}

inline std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = ToUpper(c);
    return out;
}

constexpr bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ToLower(a[i]) != ToLower(b[i]))
            return false;
    return true;
}

constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Position of the first `what` in `text` at or after `from`, letters compared without case;
// npos when there is none. An empty `what` is found at `from` when `from` is inside the text.
constexpr std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from = 0) {
    if (from > text.size() || what.size() > text.size() - from)
        return std::string_view::npos;
    for (std::size_t i = from; i + what.size() <= text.size(); ++i)
        if (EqualNoCase(text.substr(i, what.size()), what))
            return i;
    return std::string_view::npos;
}

// `text` without the characters of `blanks` at either end; a view into `text`.
constexpr std::string_view Trim(std::string_view text, std::string_view blanks = " \t") {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace ascii

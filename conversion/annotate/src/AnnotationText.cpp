/*
 * Turns an annotation template into the text to draw and reads numbers out of parameter text.
 * ExpandAnnotationText edits one copy of the template, each step searching what the steps before
 * it left, and takes all file name parts from a single split of the output path. The caller owns
 * the running counter, which rises only when a counter placeholder was written, so numbering runs
 * on from page to page only if the same variable is passed each time. LeadingNumber and RoundWhole
 * keep no state; together they turn a field into a clamped whole number.
 */
#include "annotate/AnnotationText.h"

#include "ascii/Ascii.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <ctime>
#include <limits>
#include <locale.h>

namespace raskel {

namespace {

// The placeholder is matched with both brackets, so "[p]" does not hit inside "[pp]". Without a
// match the text stays as it is.
bool ReplaceFirst(std::string& text, std::string_view placeholder, std::string_view by) {
    std::size_t at = ascii::FindNoCase(text, placeholder);
    if (at == std::string::npos)
        return false;
    text.replace(at, placeholder.size(), by);
    return true;
}

struct PathParts {
    std::string folder, title, extension;
};

// The folder keeps its closing separator, so folder, title and extension joined give the path
// again. "/out/page.tiff" has 14 characters and its dot at 9; 9 + 5 reaches 14, so ".tiff" is the
// extension. With "page.abcde" 4 + 5 falls short of 10 and the whole name is the title.
PathParts SplitOutputPath(std::string_view path) {
    PathParts parts;
    std::string_view name = path;
    std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && dot + 5 >= path.size()) {
        parts.extension = std::string(path.substr(dot));
        name = path.substr(0, dot);
    }
    std::size_t slash = name.find_last_of("\\/");
    if (slash == std::string_view::npos) {
        parts.title = std::string(name);
    } else {
        parts.folder = std::string(name.substr(0, slash + 1));
        parts.title = std::string(name.substr(slash + 1));
    }
    return parts;
}

// "[F]", "[FF]" and "[FFF]": the inserted text is upper-cased when the placeholder's F is.
void ReplaceFileName(std::string& text, std::string_view placeholder, const std::string& value) {
    std::size_t at = ascii::FindNoCase(text, placeholder);
    if (at == std::string::npos)
        return;
    std::string by = value;
    // Only the character right after the bracket sets the case: "[Ff]" inserts upper case, "[fF]"
    // the name as it is.
    if (text[at + 1] == 'F')
        std::transform(by.begin(), by.end(), by.begin(), ascii::ToUpper);
    text.replace(at, placeholder.size(), by);
}

// "[+digits]": the first "[+" whose following characters up to "]" are all digits.
bool ReplaceCounter(std::string& text, std::int32_t& counter) {
    // Moving on by one character finds a placeholder that begins inside a rejected one: in
    // "[+a[+5]" the first try sees "a[+5", the second "5".
    for (std::size_t at = text.find("[+"); at != std::string::npos; at = text.find("[+", at + 1)) {
        std::size_t close = text.find(']', at + 2);
        // With no "]" from here on, a later "[+" cannot be closed either.
        if (close == std::string::npos)
            return false;
        std::string_view digits(text.data() + at + 2, close - at - 2);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // A bare "[+]" passes the digit test and starts at 0. With "[+007]" a counter of 5 gives
        // 12, written "012"; a counter of 993 gives 1000, written in full.
        std::int64_t start = 0;
        if (!digits.empty()) {
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), start);
            if (ec != std::errc{})
                start = std::numeric_limits<std::int32_t>::max();
        }
        std::int64_t value = start + counter;
        std::string number = std::to_string(value);
        // A zero-led width pads with zeros; a value that has outgrown the width is written whole,
        // so labels keep counting instead of repeating.
        if (!digits.empty() && digits.front() == '0' && number.size() < digits.size())
            number.insert(0, digits.size() - number.size(), '0');
        // `digits` is a view into `text`, so it must not be read after this replacement.
        text.replace(at, close + 1 - at, number);
        if (counter < std::numeric_limits<std::int32_t>::max())
            ++counter;
        return true;
    }
    return false;
}

} // namespace

std::string ShortDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[128] = {};
    // A separate locale object supplies the date form, which leaves the process-wide locale
    // unchanged.
    locale_t loc = newlocale(LC_TIME_MASK, "", nullptr);
    std::size_t n = 0;
    if (loc) {
        n = strftime_l(buffer, sizeof buffer, "%x", &local, loc);
        freelocale(loc);
    } else {
        locale_t c = newlocale(LC_TIME_MASK, "C", nullptr);
        if (c) {
            n = strftime_l(buffer, sizeof buffer, "%x", &local, c);
            freelocale(c);
        }
    }
    // n is 0 when the date did not fit the buffer or neither locale could be created; the result
    // is then empty.
    return std::string(buffer, n);
}

std::string ExpandAnnotationText(std::string_view text, std::string_view outputPath, std::int32_t pageCount,
                                 std::int32_t pageNumber, std::int32_t& counter, std::string_view today) {
    std::string out(text);
    // Empty text also ends here, and the counter is not raised.
    if (out.find_first_not_of(' ') == std::string::npos)
        return out;
    // The blank belongs to the inserted value: "Page[p] of[pp]" on page 3 of 12 becomes "Page 3 of
    // 12".
    ReplaceFirst(out, "[p]", " " + std::to_string(pageNumber));
    ReplaceFirst(out, "[pp]", " " + std::to_string(pageCount));
    ReplaceFirst(out, "[d]", today);
    if (ascii::FindNoCase(out, "[F") != std::string::npos) {
        PathParts parts = SplitOutputPath(outputPath);
        ReplaceFileName(out, "[F]", parts.title);
        ReplaceFileName(out, "[FF]", parts.title + parts.extension);
        ReplaceFileName(out, "[FFF]", parts.folder + parts.title + parts.extension);
    }
    ReplaceCounter(out, counter);
    return out;
}

std::string ExpandAnnotationText(std::string_view text, std::string_view outputPath, std::int32_t pageCount,
                                 std::int32_t pageNumber, std::int32_t& counter) {
    return ExpandAnnotationText(text, outputPath, pageCount, pageNumber, counter, ShortDate());
}

// Gathers the accepted characters without blanks, then converts that copy: "1 2.5b" is collected
// as "12.5". A second point ends the number, so "1.2.3" gives 1.2.
double LeadingNumber(std::string_view text) {
    std::string number;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
            ++i;
    };
    auto digit = [&] { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    skip();
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number.push_back(text[i++]);
    bool any = false, point = false;
    for (;; ++i) {
        skip();
        if (digit()) {
            number.push_back(text[i]);
            any = true;
        } else if (i < text.size() && text[i] == '.' && !point) {
            number.push_back('.');
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return 0;
    skip();
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        // The exponent is kept apart until a digit confirms it: "12e2" gives 1200, while "12e"
        // stays 12.
        std::string exponent = "e";
        std::size_t j = i + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\n'))
            ++j;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            exponent.push_back(text[j++]);
        bool digits = false;
        for (; j < text.size(); ++j) {
            if (text[j] == ' ' || text[j] == '\t' || text[j] == '\n')
                continue;
            if (text[j] < '0' || text[j] > '9')
                break;
            exponent.push_back(text[j]);
            digits = true;
        }
        if (digits)
            number += exponent;
    }
    double value = 0;
    const char* first = number.data();
    // std::from_chars accepts a leading "-" but not a leading "+".
    if (*first == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range)
        value = number.front() == '-' ? std::numeric_limits<double>::lowest()
                                      : std::numeric_limits<double>::max();
    return value;
}

std::int32_t RoundWhole(double value) {
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    double r = std::nearbyint(value);
    // The limits are tested before the cast because converting a double outside the 32-bit range
    // is undefined.
    if (r >= 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    if (r <= -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(r);
}

} // namespace raskel

/*
 * Checks the conversion of byte strings to wxString and back. A table feeds ToWx with bytes and
 * compares the result with written-out code points, FromWx is then run on what ToWx returned, and
 * IsValidUtf8 is probed at the limits of the encoding.
 */
#include "desktopwx/WxText.h"

#include <gtest/gtest.h>

#include <string>

using desktopwx::FromWx;
using desktopwx::IsValidUtf8;
using desktopwx::ToWx;

namespace {

struct Conversion {
    const char* name;
    // A std::string carries its length, so a row can hold a NUL. Literals are split after an
    // escape such as \x9F when a hex digit follows, because "\x9Fe" would be read as one escape.
    std::string bytes;
    // For bytes that are not UTF-8 this is the Windows-1252 reading: ED A0 80 would encode a
    // surrogate, so it shows as U+00ED, U+00A0 and U+20AC.
    std::u32string shown;
};

// What each byte string shows as in a window.
const Conversion kConversions[] = {
    {"empty", "", U""},
    {"ascii", "EP1234567", U"EP1234567"},
    {"utf8 letter",
     "Gr\xC3\xBC\xC3\x9F"
     "e",
     U"Gr\u00FC\u00DFe"},
    {"utf8 outside the basic plane", "\xF0\x9F\x98\x80", U"\U0001F600"},
    {"latin1 letter",
     "Verfahren f\xFCr Stra\xDF"
     "en",
     U"Verfahren f\u00FCr Stra\u00DFen"},
    {"cp1252 euro and quotes", "\x80 \x93quoted\x94", U"\u20AC \u201Cquoted\u201D"},
    {"cp1252 undefined byte", "a\x81z", U"a\uFFFDz"},
    {"lone continuation byte", "\xA9 2001", U"\u00A9 2001"},
    {"utf8 cut at the end", "abc\xC3", U"abc\u00C3"},
    {"overlong slash", "\xC0\xAF", U"\u00C0\u00AF"},
    {"encoded surrogate", "\xED\xA0\x80", U"\u00ED\u00A0\u20AC"},
    {"embedded nul kept", std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
};

std::u32string CodePoints(const wxString& text) {
    std::u32string out;
    for (const wxUniChar c : text)
        out += static_cast<char32_t>(c.GetValue());
    return out;
}

} // namespace

TEST(WxText, BytesShowAsUtf8OrElseAsWindows1252) {
    for (const Conversion& c : kConversions)
        EXPECT_EQ(CodePoints(ToWx(c.bytes)), c.shown) << c.name;
}

TEST(WxText, Utf8RoundTripsUnchanged) {
    for (const std::string& bytes : {std::string(), std::string("EP 1 234 567 A1"),
                                    std::string("Gr\xC3\xBC\xC3\x9F"
                                                "e \xE2\x82\xAC \xF0\x9F\x98\x80")})
        EXPECT_EQ(FromWx(ToWx(bytes)), bytes);
}

// The original bytes are not restored: FC becomes U+00FC and returns as C3 BC, 80 becomes U+20AC
// and returns as E2 82 AC.
TEST(WxText, Windows1252TextComesBackAsUtf8) {
    EXPECT_EQ(FromWx(ToWx("f\xFCr \x80")), "f\xC3\xBCr \xE2\x82\xAC");
}

TEST(WxText, Utf8Validation) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"\xC3\xBC", true},
        {"\xEF\xBF\xBF", true},
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xE0\x80\x80", false},     // overlong
        {"\xED\xBF\xBF", false},     // surrogate
        {"\xFF", false},
        {"\xC3", false},
        {"\xC3(", false},
    };
    // PrintToString keeps bytes that are not valid text readable in a failure message.
    for (const auto& c : cases)
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << testing::PrintToString(c.bytes);
}

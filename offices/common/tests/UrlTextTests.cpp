/*
 * Checks the text helpers on plain values, mostly through tables of inputs, with the weight on
 * what they must refuse or leave out. The failing input is printed with a failed table check.
 */
#include "offices/UrlText.h"

#include <gtest/gtest.h>

using namespace offices;

TEST(UrlText, PercentEncodeKeepsOnlyUnreservedBytes) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"solar cell", "solar%20cell"},
        {"a&TI=b", "a%26TI%3Db"},
        {"x#y", "x%23y"},
        {"B60N2/28", "B60N2%2F28"},
        {"1+1", "1%2B1"},
        {"Az09-._~", "Az09-._~"},
        {"\xC3\xA9", "%C3%A9"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PercentEncode(c.in), c.out) << c.in;
}

TEST(UrlText, ResolveOnHostAcceptsOnlyPathsOnTheHost) {
    const std::string host = "http://127.0.0.1:8080";
    EXPECT_EQ(ResolveOnHost(host, "/a?b=c"), "http://127.0.0.1:8080/a?b=c");
    // The refused links cover relative paths, text that would extend the host, a second slash,
    // full URLs, blanks, backslashes and line breaks.
    for (const char* link : {"", "a/b", "@evil.example/x", ".evil.example/x", "//evil.example/x",
                             "http://evil.example/", "/a b", "/a\\b", "/a\r\nHost: x"})
        EXPECT_EQ(ResolveOnHost(host, link), "") << link;
}

TEST(UrlText, ReadDecimalRefusesAnythingButDigits) {
    EXPECT_EQ(ReadDecimal("1234"), 1234);
    EXPECT_EQ(ReadDecimal("0"), 0);
    // The last value has only digits but exceeds a 32-bit int, so overflow is refused too.
    for (const char* bad : {"", "-1", "+1", "12a", " 1", "99999999999"})
        EXPECT_FALSE(ReadDecimal(bad).has_value()) << bad;
}

TEST(UrlText, KeepLettersAndDigitsDropsPathCharacters) {
    EXPECT_EQ(KeepLettersAndDigits("EP1234567"), "EP1234567");
    EXPECT_EQ(KeepLettersAndDigits("../EP 12/34\\x"), "EP1234x");
    EXPECT_EQ(KeepLettersAndDigits("../.."), "");
}

TEST(UrlText, ReplaceAllDoesNotRescanInsertedText) {
    std::string text = "aXbXc";
    // The replacement contains the search text, so scanning inserted text again would not end.
    ReplaceAll(text, "X", "XX");
    EXPECT_EQ(text, "aXXbXXc");
}

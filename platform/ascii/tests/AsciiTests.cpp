/*
 * Checks the ASCII helpers at their edges: bytes next to the letter ranges, bytes above 0x7F, a
 * changed process locale, and searches that start at or past the end of the text.
 */
#include "ascii/Ascii.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace std::string_literals;

TEST(Ascii, OnlyTheTwentySixLettersChangeCase) {
    // '@' and '[' sit directly around A-Z, '`' and '{' around a-z, so a range check off by one
    // would change them.
    EXPECT_EQ(ascii::Lower("EP-1234 Abc_Z@[`{"), "ep-1234 abc_z@[`{");
    EXPECT_EQ(ascii::Upper("ep-1234 abc_z@[`{"), "EP-1234 ABC_Z@[`{");
    // UTF-8 "Grüße" and Windows-1252 "Ä" (0xC4) keep their bytes.
    EXPECT_EQ(ascii::Upper("Gr\xC3\xBC\xC3\x9F"
                           "e"),
              "GR\xC3\xBC\xC3\x9F"
              "E");
    EXPECT_EQ(ascii::Lower("\xC4\xD6"), "\xC4\xD6");
    EXPECT_EQ(ascii::Lower("A\0B"s), "a\0b"s);
}

TEST(Ascii, CaseIsTheSameWhateverTheLocale) {
    // Where a Latin-1 locale is installed, the C library would fold 0xC4 to 0xE4 under it.
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    for (const char* name : {"C", "de_DE.ISO-8859-1", "tr_TR.ISO-8859-9", "tr_TR.UTF-8"}) {
        // setlocale returns null for a locale that is not installed. "C" exists everywhere, so the
        // checks run at least once.
        if (!std::setlocale(LC_CTYPE, name))
            continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(ascii::Lower("I\xC4"), "i\xC4");
        EXPECT_EQ(ascii::Upper("i\xE4"), "I\xE4");
        EXPECT_TRUE(ascii::EqualNoCase("TITLE", "title"));
    }
    // The old name was copied into a string because later setlocale calls may overwrite the
    // returned buffer.
    std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(Ascii, ComparesAndFindsWithoutCase) {
    const struct {
        const char* a;
        const char* b;
        bool equal;
    } pairs[] = {{"SuiteTestPdf", "SUITETESTPDF", true},
                 {"", "", true},
                 {"abc", "abd", false},
                 {"abc", "ab", false},
                 {"\xC4", "\xE4", false},
                 {"[", "{", false}};
    for (const auto& p : pairs)
        EXPECT_EQ(ascii::EqualNoCase(p.a, p.b), p.equal) << p.a << " / " << p.b;

    EXPECT_TRUE(ascii::StartsWithNoCase("Print/1/0", "print"));
    EXPECT_TRUE(ascii::StartsWithNoCase("info", ""));
    EXPECT_FALSE(ascii::StartsWithNoCase("pri", "print"));

    EXPECT_EQ(ascii::FindNoCase("Page [P] of [p]", "[p]"), 5u);
    // Starting at 6 is already inside the "[P]" at 5 to 7, so the match is the next one, at 12.
    EXPECT_EQ(ascii::FindNoCase("Page [P] of [p]", "[p]", 6), 12u);
    EXPECT_EQ(ascii::FindNoCase("Page", "page!"), std::string_view::npos);
    EXPECT_EQ(ascii::FindNoCase("Page", "e", 9), std::string_view::npos);
    EXPECT_EQ(ascii::FindNoCase("Page", "", 4), 4u);
}

TEST(Ascii, TrimsTheGivenBlanksOnly) {
    EXPECT_EQ(ascii::Trim(" \t a b \t "), "a b");
    EXPECT_EQ(ascii::Trim("  \t  "), "");
    EXPECT_EQ(ascii::Trim(""), "");
    EXPECT_EQ(ascii::Trim(" \ta\t ", " "), "\ta\t");
    // The newline is not among the blanks, so trimming from the right stops there and the "\r"
    // before it stays.
    EXPECT_EQ(ascii::Trim("\r host \r\n", " \t\r"), "host \r\n");
}

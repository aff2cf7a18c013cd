/*
 * Pins how annotation text is expanded: page numbers, dates, output file names and a running
 * counter replace bracketed placeholders, and unknown brackets stay as typed. The counter is
 * passed by reference, so the caller decides how long a numbering lasts: calls sharing one
 * variable continue it, and setting it to 0 starts again. The remaining tests cover the short date
 * and the lenient number reading and rounding.
 */
#include "annotate/AnnotationText.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using raskel::ExpandAnnotationText;

TEST(AnnotationText, PlaceholdersAreExpanded) {
    struct Case {
        const char* text;
        const char* output;
        const char* expected;
    } cases[] = {
        {"Page [p] of [pp]", "c:\\out\\scan.tif", "Page  2 of  5"},
        {"Page [P] of [PP]", "", "Page  2 of  5"},
        {"[p] [p]", "", " 2 [p]"}, // first occurrence only
        {"Printed [d]", "", "Printed 12/17/26"},
        {"[FF]", "c:\\out\\scan.tif", "SCAN.TIF"},
        {"[ff]", "c:\\out\\scan.tif", "scan.tif"},
        {"[F]", "c:\\out\\scan.tif", "SCAN"},
        {"[f]", "c:\\out\\Scan.tif", "Scan"},
        {"[fff]", "c:\\out\\Scan.tif", "c:\\out\\Scan.tif"},
        {"[FFF]", "/srv/out/scan.jpeg", "/SRV/OUT/SCAN.JPEG"},
        {"[ff]", "/srv/out/scan.tiff", "scan.tiff"}, // four-letter extension
        {"[f]", "/srv/out.d/scanfile", "scanfile"},  // "." too far from the end: no extension
        {"[ff]", "scan.tif", "scan.tif"},            // no folder
        {"[f]|[ff]|[fff]", "/a/b.png", "b|b.png|/a/b.png"},
        {"no placeholders", "x.tif", "no placeholders"},
        {"[x] [+a] [+1", "", "[x] [+a] [+1"},
        {"   ", "", "   "},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::int32_t counter = 0;
        // The page count comes before the page number: 5 and 2 make "[p] of [pp]" read " 2 of  5",
        // each number padded to two columns.
        EXPECT_EQ(ExpandAnnotationText(c.text, c.output, 5, 2, counter, "12/17/26"), c.expected) << c.text;
    }
}

// The digits after "+" give both the start and the least width, and the label is start plus
// counter. "[+001]" with counter 0 gives 001; "[+]" has no digits and starts at 0.
TEST(AnnotationText, CounterRunsAcrossPagesAndKeepsCounting) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {"No. [+001]", {"No. 001", "No. 002", "No. 003"}},
        {"[+5]", {"5", "6", "7"}},
        {"[+]", {"0", "1", "2"}},
        {"[+00]", {"00", "01", "02"}},
    };
    for (const Case& c : cases) {
        std::int32_t counter = 0;
        for (const std::string& e : c.expected)
            EXPECT_EQ(ExpandAnnotationText(c.text, "", 1, 1, counter, ""), e) << c.text;
        // The counter holds the number of labels made, not the last label: "[+5]" ends at 3 after
        // printing 7.
        EXPECT_EQ(counter, static_cast<std::int32_t>(c.expected.size()));
    }
    // Past the width the labels go on growing instead of wrapping to 00 and repeating.
    std::int32_t counter = 98;
    // 1 + 98 = 99 fills the two digits; the next call gives 1 + 99 = 100.
    EXPECT_EQ(ExpandAnnotationText("[+01]", "", 1, 1, counter, ""), "99");
    EXPECT_EQ(ExpandAnnotationText("[+01]", "", 1, 1, counter, ""), "100");
    EXPECT_EQ(ExpandAnnotationText("[+01]", "", 1, 1, counter, ""), "101");
    // Text without the placeholder leaves the counter alone; only the first one counts.
    counter = 0;
    EXPECT_EQ(ExpandAnnotationText("[+1] [+1]", "", 1, 1, counter, ""), "1 [+1]");
    EXPECT_EQ(ExpandAnnotationText("plain", "", 1, 1, counter, ""), "plain");
    EXPECT_EQ(counter, 1);
    // A start too long for any integer does not overflow.
    counter = 5;
    // Only a non-empty result is required; the label itself is left open.
    EXPECT_FALSE(ExpandAnnotationText("[+99999999999999999999999]", "", 1, 1, counter, "").empty());
}

TEST(AnnotationText, ShortDateFollowsTheLocale) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char year[8];
    std::strftime(year, sizeof year, "%y", &local);
    std::string date = raskel::ShortDate();
    // Order and separators depend on the locale, so only the two-digit year is looked for, which a
    // four-digit year contains too.
    EXPECT_NE(date.find(year), std::string::npos) << date;
    std::int32_t counter = 0;
    EXPECT_EQ(ExpandAnnotationText("[D]", "", 1, 1, counter), date);
}

// Blanks are skipped even between digits, so " 1 2b" reads as 12. Reading ends where the number
// can't go on: "1,5" gives 1, and "2e" gives 2 because no exponent follows.
TEST(AnnotationText, LeadingNumberReadsParameterNumbers) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"12", 12}, {"12bi", 12}, {" 1 2b", 12}, {"1.5x", 1.5}, {"1,5", 1},  {"-10", -10},
        {"abc", 0}, {"", 0},      {"2E2", 200},  {"2e", 2},     {".5", 0.5}, {"+7", 7},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(raskel::LeadingNumber(c.text), c.value) << c.text;
    // Halves go to the even neighbour, so 2.5 falls to 2 while 3.5 rises to 4.
    EXPECT_EQ(raskel::RoundWhole(2.5), 2);
    EXPECT_EQ(raskel::RoundWhole(3.5), 4);
    EXPECT_EQ(raskel::RoundWhole(-2.5), -2);
    // Values beyond the 32-bit range stop at its upper limit instead of overflowing.
    EXPECT_EQ(raskel::RoundWhole(1e300), 2147483647);
}

} // namespace

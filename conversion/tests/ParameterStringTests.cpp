/*
 * Pins down how a semicolon-separated parameter string becomes a ParsedJob and how number text is
 * read, clamped and rounded. Literal strings go through the parser, mostly by way of a small
 * helper, and the job's fields or its result code are compared with values worked out by hand.
 * Many numeric settings stay text in the job, units included, so the number readers have tests of
 * their own. Result 0 means only that the string could be read, not that the job is complete.
 */
#include "conversion/ParameterString.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <string>
#include <vector>

using raskel::NumericValue;
using raskel::ParsedJob;
using raskel::ParseParameterString;
using raskel::WholeNumber;

namespace {

// The empty second argument is the page-count callback, so an in= item is parsed here without one.
ParsedJob Parse(const std::string& s) {
    return ParseParameterString(s, {});
}

} // namespace

TEST(ParameterString, NumericValueReadsLeadingNumber) {
    // Blanks inside the number are dropped, so "1 . 5" reads as 1.5, and reading stops at the
    // first character that does not fit: "1,5" gives 1. An exponent letter without digits is
    // ignored ("3E" is 3), and text with no leading number gives 0.
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"300p", 300},  {"12bi", 12},   {"1,5", 1},     {"abc", 0},    {"", 0},
        {" 1 2 ", 12},  {"\t-\n5", -5}, {"1.5.2", 1.5}, {".5", 0.5},   {"+7", 7},
        {"2E3", 2000},  {"2e-1x", 0.2}, {"3E", 3},      {"4Ex", 4},    {"-0.25%", -0.25},
        {"1 . 5", 1.5}, {"--3", 0},     {"0.000", 0},   {"1e-400", 0}, {"50%", 50},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << c.text;
}

TEST(ParameterString, NumericValueClampsExponentOverflow) {
    EXPECT_EQ(NumericValue("1e400"), DBL_MAX);
    // Here the exponent's own digits exceed 32 bits, so it must not wrap while being read.
    EXPECT_EQ(NumericValue("-9e99999999999"), -DBL_MAX);
    EXPECT_EQ(NumericValue(std::string(500, '9')), DBL_MAX);
    // Too small a value becomes 0, while too large a one becomes the largest finite double, never
    // infinity.
    EXPECT_EQ(NumericValue("0." + std::string(500, '0') + "1"), 0);
}

TEST(ParameterString, WholeNumberRoundsHalfToEvenAndClamps) {
    // Ties go to the even neighbour: 2.5 drops to 2 but 3.5 rises to 4.
    EXPECT_EQ(WholeNumber(2.5), 2);
    EXPECT_EQ(WholeNumber(3.5), 4);
    EXPECT_EQ(WholeNumber(-2.5), -2);
    EXPECT_EQ(WholeNumber(2.6), 3);
    // Converting an out-of-range double to an integer is undefined in C++, so the limits have to
    // be applied before the conversion.
    EXPECT_EQ(WholeNumber(DBL_MAX), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(WholeNumber(-DBL_MAX), std::numeric_limits<std::int32_t>::min());
}

TEST(ParameterString, QuotesBlanksAndKeyCase) {
    // The outer blanks must go before the opening quote is looked for, or it would not be the
    // first character.
    ParsedJob a = Parse("  \"in=a.tif;out=b.tif;rotate=90;\"  ");
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.input, "a.tif");
    EXPECT_EQ(a.output, "b.tif");
    EXPECT_EQ(a.rotation, 90);

    // The last character goes whatever it is.
    ParsedJob b = Parse("\"in=a.tif;out=b.tif");
    EXPECT_EQ(b.output, "b.ti");

    ParsedJob c = Parse("IN=a.tif; Out=  b.tif  ;ROTATE=2");
    EXPECT_EQ(c.input, "a.tif");
    EXPECT_EQ(c.output, "b.tif");
    EXPECT_EQ(c.rotation, 2);
}

TEST(ParameterString, BlankBeforeEqualsMatchesNoKey) {
    // The key here is "format " with its blank, which is unknown, so the item is dropped without
    // an error.
    ParsedJob ignored = Parse("in=a.tif;out=b.tif;format =tif/14;");
    EXPECT_EQ(ignored.result, 0);
    EXPECT_EQ(ignored.formatType, "");
    EXPECT_EQ(ignored.formatParameter, "");

    // Blanks around a field are trimmed, and a third field is ignored.
    ParsedJob used = Parse("format=tif/ 14 /x");
    EXPECT_EQ(used.formatType, "tif");
    EXPECT_EQ(used.formatParameter, "14");
}

TEST(ParameterString, ImmediateCodesEndTheParse) {
    // An empty in= fails even after a good one. A string that never names an input or output still
    // gives 0 here; RunConversion reports that later.
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"in=a.tif;in=;out=b.tif", raskel::kNoInput},
        {"in=   ;out=b.tif", raskel::kNoInput},
        {"in=a.tif;out=", raskel::kNoOutput},
        {"text=10/1/0", raskel::kTextFieldsMissing},
        {"image=0/0/1", raskel::kOverlayFileMissing},
        {"image=0/0/1/ ", raskel::kOverlayFileMissing},
        {"out=;in=", raskel::kNoOutput}, // the first of them in the string decides
        {"", 0},
        {";;;", 0},
        {"unknown=5;in=a.tif", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text).result, c.result) << c.text;
}

TEST(ParameterString, LaterItemOfSameKeyWins) {
    // A single page sets both ends, so the 5 of the earlier range does not survive as the last
    // page.
    ParsedJob job = Parse("out=a.tif;pages=2-5;out=b.tif;pages=7");
    EXPECT_EQ(job.output, "b.tif");
    EXPECT_EQ(job.pageFirst, "7");
    EXPECT_EQ(job.pageLast, "7");
}

TEST(ParameterString, FieldsOfMultiFieldValues) {
    // Only the first three slashes separate fields; the fourth field keeps its own, giving "a/b".
    ParsedJob text = Parse("text=10/1/0/a/b");
    EXPECT_EQ(text.textPosition, "10");
    EXPECT_EQ(text.textAlignment, "1");
    EXPECT_EQ(text.textMode, "0");
    EXPECT_EQ(text.text, "a/b");

    ParsedJob image = Parse("image=10/20/1/logo.bmp");
    EXPECT_EQ(image.overlayLeft, "10");
    EXPECT_EQ(image.overlayTop, "20");
    EXPECT_EQ(image.overlayMethod, "1");
    EXPECT_EQ(image.overlayFile, "logo.bmp");

    // Missing trailing fields stay empty here without an error, unlike those of text= and image=.
    ParsedJob crop = Parse("crop=1/1/3");
    EXPECT_EQ(crop.cropRight, "3");
    EXPECT_EQ(crop.cropBottom, "");

    ParsedJob canvas = Parse("canvas=2000p/3000p/1");
    EXPECT_EQ(canvas.canvasWidth, "2000p");
    EXPECT_EQ(canvas.canvasHeight, "3000p");
    EXPECT_EQ(canvas.canvasBlack, "1");

    ParsedJob size = Parse("size=50%");
    EXPECT_EQ(size.sizeWidth, "50%");
    EXPECT_EQ(size.sizeHeight, "");

    ParsedJob move = Parse("move=1/-1/9");
    EXPECT_EQ(move.moveLeft, "1");
    EXPECT_EQ(move.moveTop, "-1");

    ParsedJob font = Parse("font= 12b/Arial ;multitext= m.txt ");
    EXPECT_EQ(font.font, "12b/Arial");
    EXPECT_EQ(font.multitext, "m.txt");
}

TEST(ParameterString, PageRanges) {
    // A missing or non-numeric last page falls back to the first, so "2-x" means page 2 alone. A
    // missing first page stays empty.
    struct Case {
        const char* value;
        const char* first;
        const char* last;
    } cases[] = {
        {"pages=2", "2", "2"},   {"pages=2-", "2", "2"},  {"pages=-4", "", "4"},
        {"pages=0-0", "0", "0"}, {"pages=3-5", "3", "5"}, {"pages=2-x", "2", "2"},
    };
    for (const Case& c : cases) {
        ParsedJob job = Parse(c.value);
        EXPECT_EQ(job.pageFirst, c.first) << c.value;
        EXPECT_EQ(job.pageLast, c.last) << c.value;
    }
}

TEST(ParameterString, Resolutions) {
    // Either x, in both cases, or a slash separates the two values. A vertical value that is
    // missing or zero takes the horizontal one.
    struct Case {
        const char* value;
        double x, y;
    } cases[] = {
        {"res=200x100", 200, 100}, {"res=200X100", 200, 100}, {"res=300", 300, 300},
        {"res=300/0", 300, 300},   {"res=300/150", 300, 150}, {"res=300x", 300, 300},
    };
    for (const Case& c : cases) {
        ParsedJob job = Parse(c.value);
        EXPECT_EQ(NumericValue(job.resolutionX), c.x) << c.value;
        EXPECT_EQ(NumericValue(job.resolutionY), c.y) << c.value;
    }
}

TEST(ParameterString, SkippedPage) {
    // The index is zero-based, so page 3 gives 2, and 0 is treated like 1. 2.5 rounds to the even
    // 2 and gives 1; 1e99 is clamped before 1 is subtracted. -1 means no page is skipped.
    struct Case {
        const char* value;
        int skipped;
    } cases[] = {
        {"deletepg=0", 0},   {"deletepg=1", 0},
        {"deletepg=3", 2},   {"deletepg=-2", -1},
        {"deletepg=2.5", 1}, {"deletepg=1e99", std::numeric_limits<std::int32_t>::max() - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.value).skippedPage, c.skipped) << c.value;
    EXPECT_EQ(Parse("in=a").skippedPage, -1);
}

TEST(ParameterString, InputPageCountReadWhenInputParsed) {
    // The callback must see the trimmed path, and be asked once per in= item.
    std::vector<std::string> asked;
    ParsedJob job = ParseParameterString("in= a.tif ;out=b.tif", [&](const std::string& path) {
        asked.push_back(path);
        return 7;
    });
    EXPECT_EQ(job.inputPageCount, 7);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "a.tif");
}

TEST(ParameterString, RefusesPathCutAtSemicolon) {
    // After a path item, text that does not look like name=value is taken as the rest of a cut
    // path: "y.tif" has no equals sign and "a b" has a blank inside the name. Empty items do not
    // end this check, but another known item does, so "junk" after rotate=1 is ignored.
    struct Case {
        const char* text;
        int result;
    } cases[] = {
        {"in=a.tif;out=/tmp/x;y.tif", raskel::kPathHoldsSemicolon},
        {"in=/d/a;b.tif;out=c.tif", raskel::kPathHoldsSemicolon},
        {"in=a.tif;out=/tmp/x;;y.tif", raskel::kPathHoldsSemicolon},
        {"in=a.tif;multitext=m;n.txt;out=b.tif", raskel::kPathHoldsSemicolon},
        {"in=a.tif;image=0/0/1/logo;x.bmp;out=b.tif", raskel::kPathHoldsSemicolon},
        {"in=a.tif;out=/tmp/x;../y.tif", raskel::kPathHoldsSemicolon},
        {"in=a.tif;out=/tmp/x;a b=1", raskel::kPathHoldsSemicolon},
        // An unknown item after a path is ignored like one anywhere else: a typo is no path.
        {"in=a.tif;out=b.tif;rotat=90;", 0},
        {"in=a.tif;rotat=90;out=b.tif", 0},
        {"in=a.tif;out=b.tif;Rotate =90", 0},
        {"in=a.tif;multitext=m.txt;fnt=12b;out=b.tif", 0},
        {"in=a.tif;image=0/0/1/logo.bmp;txet=0/1/0/a;out=b.tif", 0},
        {"in=a.tif;out=b.tif;y_2=1.tif", 0},
        // The strings the patent search program sends stay valid.
        {"in=/s/p--1.tif;pages=3; out=/s/p-FULL.tif;save=1;format =tif/14;", 0},
        {"in=/s/p-FULL.tif;out=info_p", 0},
        {"in=a.tif;out=b.tif;  ;format =tif/14", 0},
        {"in=a.tif;rotate=1;junk;out=b.tif", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text).result, c.result) << c.text;
}

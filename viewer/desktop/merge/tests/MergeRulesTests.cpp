#include "lentaramerge/MergeRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using lentara::ArrangePatentSections;
using lentara::ArrangeSelection;
using lentara::CompareItems;

struct OrderCase {
    const char* less;
    const char* greater;
};

// Each pair in both directions: the order must not depend on which text comes first.
TEST(MergeRules, CompareItemsIsStrictInBothDirections) {
    const OrderCase cases[] = {
        {"b9", "b10"},                // digit runs by value
        {"/d/b9.tif", "/d/b10.tif"},  // inside full paths
        {"a.tif", "b9.tif"},          //
        {"x007", "x01"},              // leading zeros: digit by digit from the left
        {"x01", "x1"},                // zero-led runs before the others
        {"x0", "x00"},                //
        {"a b", "ab1"},               // blanks skipped
        {"2", "10"},                  // integers by value
        {"-5", "3"},                  //
        {"10", "x"},                  // a number before text, whichever comes first
        {"10", "2024-01-05"},         // a number before a date
        {"2024-01-05", "x"},          // a date before text
        {"2023-12-31", "2024-01-01"}, // dates by value, not by text
        {"12/31/2023", "2024-01-01"}, // different date forms compare by value
        {"2024-01-01 09:00", "2024-01-01 10:00:00"},
        {"", "a"},         // empty first
        {"B", "a"},        // case-sensitive bytes
        {"\xC3\xA9", "a"}, // signed bytes: high bytes before ASCII
        {"a9z", "a10"},    // the runs decide before the letter after them
    };
    for (const auto& c : cases) {
        EXPECT_LT(CompareItems(c.less, c.greater), 0) << c.less << " < " << c.greater;
        EXPECT_GT(CompareItems(c.greater, c.less), 0) << c.greater << " > " << c.less;
    }
}

TEST(MergeRules, CompareItemsTiesOnlyEqualTexts) {
    EXPECT_EQ(CompareItems("  b9 ", "b9"), 0); // trimmed at both ends
    EXPECT_EQ(CompareItems("", "   "), 0);
    EXPECT_NE(CompareItems("007", "7"), 0); // equal values still order, one way each
    EXPECT_EQ(CompareItems("007", "7"), -CompareItems("7", "007"));
    EXPECT_NE(CompareItems("a b", "ab"), 0);
}

// A mixed bag sorted both ways must give a consistent order: sorting a shuffled copy gives the same
// list, and every adjacent pair is strictly ordered (a non-strict comparison fails here).
TEST(MergeRules, SortingMixedTextsIsConsistent) {
    std::vector<std::string> items = {"b10", "a",  "b9",         "x",          "10", "2",   "",
                                      "x01", "x1", "2024-01-05", "01/02/2023", "-3", "b 9", "B"};
    auto less = [](const std::string& a, const std::string& b) { return CompareItems(a, b) < 0; };
    std::vector<std::string> sorted = items;
    std::sort(sorted.begin(), sorted.end(), less);
    std::vector<std::string> reversed(items.rbegin(), items.rend());
    std::sort(reversed.begin(), reversed.end(), less);
    EXPECT_EQ(sorted, reversed);
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
        EXPECT_LT(CompareItems(sorted[i], sorted[i + 1]), 0) << sorted[i] << " / " << sorted[i + 1];
    for (const auto& a : items) {
        for (const auto& b : items) {
            for (const auto& c : items) {
                if (less(a, b) && less(b, c)) {
                    EXPECT_TRUE(less(a, c)) << a << " < " << b << " < " << c;
                }
            }
        }
    }
}

TEST(MergeRules, DatesParseOnlyWhenValid) {
    long long s = 0;
    const struct {
        const char* text;
        bool ok;
    } cases[] = {{"2024-02-29", true},  {"2023-02-29", false},      {"12/31/2023", true},
                 {"31.12.2023", true},  {"2024-01-01 23:59", true}, {"2024-01-01 24:00", false},
                 {"2024-13-01", false}, {"20240101", false},        {"2024-01-01x", false},
                 {"1/2", false}};
    for (const auto& c : cases)
        EXPECT_EQ(lentara::ParseDateTime(c.text, s), c.ok) << c.text;
}

TEST(MergeRules, PatentSectionsArrangeInFrontDrawingsSpecificationClaimsOrder) {
    const struct {
        std::vector<std::string> selection;
        std::vector<std::string> list;
        std::string output;
    } cases[] = {
        {{"/p/US1234-clm.tif", "/p/US1234-pg1.tif", "/p/US1234-drw.tif", "/p/US1234-spe.tif"},
         {"/p/US1234-pg1.tif", "/p/US1234-drw.tif", "/p/US1234-spe.tif", "/p/US1234-clm.tif"},
         "/p/US1234.tif"},
        // two files of one section: reverse selection order; a file with no suffix is left out
        {{"/p/A-drw.tif", "/p/A-spe.tif", "/p/A-drw2-drw.tif", "/p/A-notes.tif"},
         {"/p/A-drw2-drw.tif", "/p/A-drw.tif", "/p/A-spe.tif"},
         "/p/A.tif"},
        // upper-case extension: recognised as sections, but every entry drops out
        {{"/p/x-pg1.TIF", "/p/x-clm.TIF"}, {}, "/p/x.tif"},
    };
    for (const auto& c : cases) {
        const auto arranged = ArrangeSelection(c.selection);
        EXPECT_TRUE(arranged.patentSections);
        EXPECT_EQ(arranged.list, c.list);
        EXPECT_EQ(arranged.outputName, c.output);
        // Sort USPTO Sections rebuilds from the whole selection
        EXPECT_EQ(ArrangePatentSections(c.selection), c.list);
    }
}

TEST(MergeRules, OtherSelectionsSortNaturallyAndNameTheOutputAfterTheFirstFile) {
    const struct {
        std::vector<std::string> selection;
        std::vector<std::string> list;
        std::string output;
    } cases[] = {
        {{"/d/b10.tif", "/d/a.tif", "/d/b9.tif"}, {"/d/a.tif", "/d/b9.tif", "/d/b10.tif"}, "/d/b10.tif"},
        {{"/d/scan-2.tif", "/d/scan-10.tif"}, {"/d/scan-2.tif", "/d/scan-10.tif"}, "/d/scan.tif"},
        {{"/d/one-file.tif"}, {"/d/one-file.tif"}, "/d/one-file.tif"}, // one file keeps its whole name
        {{}, {}, ""},
    };
    for (const auto& c : cases) {
        const auto arranged = ArrangeSelection(c.selection);
        EXPECT_FALSE(arranged.patentSections);
        EXPECT_EQ(arranged.list, c.list);
        EXPECT_EQ(arranged.outputName, c.output);
    }
}

TEST(MergeRules, OutputNameGetsTifOnlyWhenMissing) {
    EXPECT_EQ(lentara::MergeOutputName("/d/merged"), "/d/merged.tif");
    EXPECT_EQ(lentara::MergeOutputName("/d/merged.tif"), "/d/merged.tif");
    EXPECT_EQ(lentara::MergeOutputName("/d/merged.tiff"), "/d/merged.tiff");
    EXPECT_EQ(lentara::MergeOutputName("/d/merged.TIF"), "/d/merged.TIF.tif");
}

TEST(MergeRules, TypedOutputNamesLandBesideTheFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"merged", "/d/merged"},
        {" sub/merged.tif ", "/d/sub/merged.tif"},
        {"/other/merged.tif", "/other/merged.tif"},
        {"   ", ""},
        {"", ""},
    };
    for (const auto& [typed, resolved] : cases)
        EXPECT_EQ(lentara::ResolveOutputName(typed, "/d/a.tif"), resolved) << typed;
}

TEST(MergeRules, ButtonsFollowSelectionChecksAndRearrangement) {
    struct Case {
        int items, selected;
        bool checked, rearranged, sections;
        lentara::ButtonStates want;
    };
    const Case cases[] = {
        {0, 0, false, false, false, {false, false, false, false, false}},
        {3, 1, false, false, true, {true, false, true, false, false}}, // sorts wait for a move
        {3, 1, false, false, false, {true, false, true, false, false}},
        {3, 1, true, true, true, {true, true, true, true, false}},     // sections: only the section sort
        {3, 0, false, true, true, {false, false, true, false, false}}, // ... and only with a selection
        {3, 2, false, true, false, {false, false, true, false, true}}, // two selected: no moves
    };
    for (const auto& c : cases) {
        const auto s = lentara::EnabledButtons(c.items, c.selected, c.checked, c.rearranged, c.sections);
        EXPECT_EQ(s.move, c.want.move);
        EXPECT_EQ(s.deleteChecked, c.want.deleteChecked);
        EXPECT_EQ(s.mergeConvert, c.want.mergeConvert);
        EXPECT_EQ(s.sortSections, c.want.sortSections);
        EXPECT_EQ(s.sort, c.want.sort);
    }
}

} // namespace

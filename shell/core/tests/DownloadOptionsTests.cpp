/*
 * Pins the text form of an office's download options in three ways: options to text, text to
 * options, and a round trip through both. A section is a flag whose index is its position in
 * OfficeSections(office), so one index can stand for different sections: 3 is CLM for USPTO but
 * DESC for EPO. Expected parse results are written as token lists, which the helper below derives
 * from the flags.
 */
#include "shell/DownloadOptions.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Scope 1 with images on is the combination in which section flags reach the text. The order of
// the list is lost, because each index only sets its flag.
DownloadOptions Sections(std::initializer_list<int> set) {
    DownloadOptions options;
    options.images = true;
    options.scope = 1;
    for (int i : set)
        options.sections[i] = true;
    return options;
}

// Joins the tokens of the set flags with commas in table order, so USPTO flags 0 and 3 give
// "PG1,CLM". Flags past the office's own section count are not looked at.
std::string SetSections(Office office, const DownloadOptions& options) {
    std::string set;
    for (std::size_t i = 0; i < OfficeSections(office).size(); ++i)
        if (options.sections[i])
            set += std::string(set.empty() ? "" : ",") + OfficeSections(office)[i].token;
    return set;
}

} // namespace

TEST(DownloadOptions, Build) {
    DownloadOptions imagesOff;
    imagesOff.scope = 1;
    imagesOff.sections[0] = true;
    // Scope stays at its default here, so the filled section flags must not show up in the text.
    DownloadOptions whole;
    whole.images = true;
    whole.sections.fill(true);
    struct Case {
        Office office;
        DownloadOptions options;
        const char* expected;
    } cases[] = {
        {Office::Uspto, imagesOff, "IMN"},
        {Office::Epo, whole, "IMY"},
        {Office::Uspto, Sections({3}), "IMY-FUN-CLMY"},
        // The token order, not the order of clicking.
        {Office::Uspto, Sections({3, 2, 0}), "IMY-FUN-PG1Y-SPECY-CLMY"},
        {Office::Uspto, Sections({}), "IMY-FUN"},
        {Office::Epo, Sections({0, 1, 2, 3, 4}), "IMY-FUN-PG1Y-CLMY-DRWY-DESCY-SRY"},
        {Office::Depatis, Sections({0, 1, 2, 3, 4, 5, 6}), "IMY-FUN-ABSY-CLMY-BIBY-FPY-DESCY-DRWY-SRY"},
        {Office::Cipo, Sections({0, 1, 2, 3, 4, 5}), "IMY-FUN-ABSY-CLMY-COVY-DISY-DRWY-REPY"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildDownloadOptions(c.office, c.options), c.expected);
}

TEST(DownloadOptions, Parse) {
    struct Case {
        Office office;
        const char* text;
        bool images;
        int scope;
        const char* sections;
    } cases[] = {
        {Office::Uspto, "", false, 0, ""},
        {Office::Epo, "IMN", false, 0, ""},
        {Office::Depatis, "IMN-FUN-ABSY", false, 0, ""},
        {Office::Depatis, "IMY", true, 0, "ABS,CLM,BIB,FP,DESC,DRW,SR"},
        {Office::Cipo, "IMY", true, 0, ""},
        {Office::Uspto, "IMY-FUN", true, 1, ""},
        {Office::Uspto, "IMY-FUN-CLMY", true, 1, "CLM"},
        {Office::Epo, "IMY-FUN-SRY-PG1Y", true, 1, "PG1,SR"},
        {Office::Epo, "IMY-FUN-CLMN-DESCY", true, 1, "DESC"},
        {Office::Cipo, "IMY-FUN-imy-covy-REPY", true, 1, "REP"}, // case-sensitive
        {Office::Uspto, "xxIMYxxFUNxxDRWY", true, 1, "DRW"},     // pieces anywhere
    };
    for (const Case& c : cases) {
        // Fresh options for each case: where images are off, the expected scope 0 is the untouched
        // default, not something read from the text.
        DownloadOptions options;
        ParseDownloadOptions(c.office, c.text, options);
        EXPECT_EQ(options.images, c.images) << c.text;
        EXPECT_EQ(options.scope, c.scope) << c.text;
        EXPECT_EQ(SetSections(c.office, options), c.sections) << c.text;
    }
}

TEST(DownloadOptions, ImagesOffKeepsTheScopeAndClearsSections) {
    DownloadOptions options = Sections({0, 1});
    ParseDownloadOptions(Office::Uspto, "", options);
    EXPECT_FALSE(options.images);
    EXPECT_EQ(options.scope, 1);
    EXPECT_EQ(SetSections(Office::Uspto, options), "");
}

TEST(DownloadOptions, BuiltStringsParseBack) {
    for (Office office : {Office::Epo, Office::Depatis, Office::Cipo, Office::Uspto}) {
        const std::size_t count = OfficeSections(office).size();
        // Each bit of the mask is one section flag: for USPTO, mask 5 sets flags 0 and 2 and
        // builds "IMY-FUN-PG1Y-SPECY".
        for (unsigned mask = 1; mask < (1u << count); ++mask) {
            DownloadOptions options;
            options.images = true;
            options.scope = 1;
            for (std::size_t i = 0; i < count; ++i)
                options.sections[i] = mask & (1u << i);
            DownloadOptions parsed;
            ParseDownloadOptions(office, BuildDownloadOptions(office, options), parsed);
            // Compares the whole flag container, so parsing must also leave entries past the
            // office's count unset.
            EXPECT_EQ(parsed.sections, options.sections) << BuildDownloadOptions(office, options);
        }
    }
}

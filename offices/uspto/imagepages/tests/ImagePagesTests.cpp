/*
 * Checks the page readers, the document id rules and the section ranges against short page texts
 * written in the tests, with no network. The tests for single values run through tables of cases
 * and compare both the status and, where it matters, the value, naming the failing row. The
 * section tests build an index page with IndexPage, parse it, and for ranges hand FindSectionRange
 * a fake fetch that answers from a map and counts its calls. The last test cuts one page at each
 * possible length and runs the readers on what is left.
 */
#include "imagepages/ImagePages.h"

#include <gtest/gtest.h>

#include <map>

using namespace imagepages;

namespace {

// Comparing names instead of enum values makes a failed check print "BadValue" rather than a bare
// number.
const char* StatusName(ReadStatus s) {
    switch (s) {
    case ReadStatus::Ok:
        return "Ok";
    case ReadStatus::NoOpenMarker:
        return "NoOpenMarker";
    case ReadStatus::NoCloseMarker:
        return "NoCloseMarker";
    case ReadStatus::BadValue:
        return "BadValue";
    }
    return "?";
}

// An index page as the image server writes it: one bold title per section.
std::string IndexPage(std::initializer_list<const char*> titles) {
    // The 9 matches the page count that the range tests pass to FindSectionRange by hand.
    std::string page = "<html><!-- NumPages=9 --><body>";
    int n = 1;
    // Sections are numbered from 1 in the order given, so two titles yield "SectionNum=1" and
    // "SectionNum=2". The words of the titles also decide how many sections ParseSections expects.
    for (const char* title : titles)
        page += "<a href=.piw?SectionNum=" + std::to_string(n++) + "&IDKey=K><b>" + title + "</b></a>";
    return page + "</body></html>";
}

} // namespace

// Covers both bounds, signs, trailing letters, an empty value and numbers beyond int. A blank
// before the number is accepted, while "<!-- NumPages= -->" has both markers with nothing between
// them and so is a BadValue, not a missing marker.
TEST(ImagePages, NumbersAreWholeDecimalsInRange) {
    struct Case {
        const char* page;
        ReadStatus status;
        int value;
    } numPages[] = {
        {"x<!-- NumPages=12 -->y", ReadStatus::Ok, 12},
        {"<!-- NumPages= 7 -->", ReadStatus::Ok, 7},
        {"<html>nothing</html>", ReadStatus::NoOpenMarker, 0},
        {"<!-- NumPages=12", ReadStatus::NoCloseMarker, 0},
        {"<!-- NumPages=0 -->", ReadStatus::BadValue, 0},
        {"<!-- NumPages=-3 -->", ReadStatus::BadValue, 0},
        {"<!-- NumPages=12abc -->", ReadStatus::BadValue, 0},
        {"<!-- NumPages= -->", ReadStatus::BadValue, 0},
        {"<!-- NumPages=99999999999999 -->", ReadStatus::BadValue, 0},
        // The page-count bound every office applies, and the int limit past it.
        {"<!-- NumPages=1000000 -->", ReadStatus::Ok, 1000000},
        {"<!-- NumPages=1000001 -->", ReadStatus::BadValue, 0},
        {"<!-- NumPages=2147483647 -->", ReadStatus::BadValue, 0},
    };
    for (const auto& c : numPages) {
        const NumberField f = ReadNumPages(c.page);
        EXPECT_STREQ(StatusName(f.status), StatusName(c.status)) << c.page;
        // The value is checked on failures too: it has to stay 0, so a refused number such as
        // 1000001 does not leak out beside its status.
        EXPECT_EQ(f.value, c.value) << c.page;
    }
    // A section's first page must be a page of the document.
    struct PageCase {
        // The upper bound is the caller's page count here: with 9 pages, 9 passes and 10 does not.
        // The last row has the name but not the "<!-- " before it, which counts as a missing
        // opening marker.
        const char* page;
        int count;
        ReadStatus status;
    } pageNums[] = {
        {"<!-- PageNum=4 -->", 9, ReadStatus::Ok},        {"<!-- PageNum=9 -->", 9, ReadStatus::Ok},
        {"<!-- PageNum=10 -->", 9, ReadStatus::BadValue}, {"<!-- PageNum=0 -->", 9, ReadStatus::BadValue},
        {"<!-- PageNum=4", 9, ReadStatus::NoCloseMarker}, {"PageNum=4 -->", 9, ReadStatus::NoOpenMarker},
    };
    for (const auto& c : pageNums)
        EXPECT_STREQ(StatusName(ReadPageNum(c.page, c.count).status), StatusName(c.status)) << c.page;
}

// One table serves three readers through a function pointer, since they share the signature and
// the rule for accepted characters. Each reader gets a good value, a missing opening marker, a
// missing closing marker and a value with a foreign character.
TEST(ImagePages, KeysAndIdsAreLettersAndDigitsOnly) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the readers are free functions without
        // state.
        TextField (*read)(std::string_view);
        const char* page;
        ReadStatus status;
        const char* value;
    } cases[] = {
        {"key", ReadIdKey, "<input name=x IDKey value=\"A1B2C3\">", ReadStatus::Ok, "A1B2C3"},
        {"key missing", ReadIdKey, "<input name=x value=\"A1\">", ReadStatus::NoOpenMarker, ""},
        {"key unclosed", ReadIdKey, "IDKey value=\"A1B2\" >", ReadStatus::NoCloseMarker, ""},
        {"key with &", ReadIdKey, "IDKey value=\"A1&x=2\">", ReadStatus::BadValue, ""},
        {"key empty", ReadIdKey, "IDKey value=\"\">", ReadStatus::BadValue, ""},
        {"doc id", ReadImageDocId, "<a href=.DImg?docid=US005146634&PageNum=1>", ReadStatus::Ok,
         "US005146634"},
        {"doc id missing", ReadImageDocId, "<a href=.DImg?Page=1>", ReadStatus::NoOpenMarker, ""},
        {"doc id unclosed", ReadImageDocId, "docid=US005146634", ReadStatus::NoCloseMarker, ""},
        {"doc id path", ReadImageDocId, "docid=../x&", ReadStatus::BadValue, ""},
        {"application key", ReadApplicationKey, "<a href=http://x/.aiw?Docid=1&idkey=FF00AA  >",
         ReadStatus::Ok, "FF00AA"},
        {"application key quoted", ReadApplicationKey, "idkey=FF00AA\">", ReadStatus::BadValue, ""},
        {"application key missing", ReadApplicationKey, "<a href=x>", ReadStatus::NoOpenMarker, ""},
        {"application key unclosed", ReadApplicationKey, "idkey=FF00AA", ReadStatus::NoCloseMarker, ""},
    };
    // In the "key unclosed" row a blank parts the quote from the ">", so the two-character closing
    // marker is not found. In "application key quoted" the quote is part of the value and makes it
    // unacceptable.
    for (const auto& c : cases) {
        const TextField f = c.read(c.page);
        EXPECT_STREQ(StatusName(f.status), StatusName(c.status)) << c.name;
        EXPECT_EQ(f.value, c.value) << c.name;
    }
}

// Pins how far the label reaches to the left and that the domain, the port and the path must all
// match. A hyphen belongs to the label, as in "images-east2"; a slash ends it.
TEST(ImagePages, ApplicationImageBaseTakesTheWholeHostLabel) {
    struct Case {
        const char* page;
        ReadStatus status;
        const char* base;
    } cases[] = {
        {"<a href=http://aiw1.uspto.gov:80/.aiw?Docid=20010000001&idkey=K>", ReadStatus::Ok,
         "http://aiw1.uspto.gov:80/.aiw?"},
        {"<a href=http://images-east2.uspto.gov:80/.aiw?x>", ReadStatus::Ok,
         "http://images-east2.uspto.gov:80/.aiw?"},
        // Only the label before the domain is taken: nothing in front of it reaches the address.
        {"<a href=http://user@evil.example/x.uspto.gov:80/.aiw?x>", ReadStatus::Ok,
         "http://x.uspto.gov:80/.aiw?"},
        {"<a href=http://.uspto.gov:80/.aiw?x>", ReadStatus::BadValue, ""},
        {"<a href=http://aiw1.other.example:80/.aiw?x>", ReadStatus::NoOpenMarker, ""},
        {"<a href=http://aiw1.uspto.gov/.aiw?x>", ReadStatus::NoOpenMarker, ""},
    };
    for (const auto& c : cases) {
        const TextField f = ReadApplicationImageBase(c.page, "uspto.gov");
        EXPECT_STREQ(StatusName(f.status), StatusName(c.status)) << c.page;
        EXPECT_EQ(f.value, c.base) << c.page;
    }
}

// Feeds each id into the host choice, so one row checks both steps. The pair 5146649 and 5146650
// sits on either side of the limit of 50, and a refused number gives an empty id, for which the
// host is 0.
TEST(ImagePages, ImageDocIdAndHost) {
    struct Case {
        const char* number;
        const char* docId;
        int host;
    } cases[] = {
        {"5146634", "05146634", 1},
        {"5146650", "05146650", 2},
        {"5146649", "05146649", 1},
        {"5,146,634", "05146634", 1},
        {"RE12300", "RE012300", 1},
        {"D123456", "D0123456", 2},
        {"PP12345", "PP012345", 1},
        {"T123456", "T0123456", 2},
        {"H001234", "H0001234", 1},
        {"12345678", "12345678", 2},
        {"123456789", "123456789", 2},
        {"../x", "", 0},
        {"", "", 0},
        {"RE", "", 0},
        {"5146634a", "", 0},
    };
    // "123456789" is already longer than eight characters and comes back unpadded; its last
    // digits, 89, lead to host 2.
    for (const auto& c : cases) {
        const std::string id = MakeImageDocId(c.number);
        EXPECT_EQ(id, c.docId) << c.number;
        EXPECT_EQ(ImageHostFor(id), c.host) << c.number;
    }
}

TEST(ImagePages, SectionTableFollowsTheTitles) {
    {
        // The page text is a temporary, which is fine because the records hold their own strings
        // and no views into it.
        const SectionTable t = ParseSections(IndexPage({"Front Page", "Claims"}));
        ASSERT_EQ(t.status, ReadStatus::Ok);
        ASSERT_EQ(t.records.size(), 2u);
        EXPECT_EQ(t.records[0].m_strName, "Front Page");
        EXPECT_EQ(t.records[0].m_nSection, 1);
        // Only the last record carries its own number in m_nLastSection; FindSectionRange relies
        // on this to know where the document ends.
        EXPECT_EQ(t.records[0].m_nLastSection, 0);
        EXPECT_EQ(t.records[1].m_strName, "Claims");
        EXPECT_EQ(t.records[1].m_nLastSection, 2);
        EXPECT_EQ(t.Find(kClaims), 1u);
        EXPECT_FALSE(t.Find(kDrawings).has_value());
    }
    {
        const SectionTable t =
            ParseSections(IndexPage({"Front Page", "Drawings", "Specifications", "Claims"}));
        // All three optional words are present, so the count is one plus three.
        ASSERT_EQ(t.status, ReadStatus::Ok);
        ASSERT_EQ(t.records.size(), 4u);
        EXPECT_EQ(t.Find(kSpecifications), 2u);
        EXPECT_EQ(t.records[3].m_nLastSection, 4);
    }
    {
        // A title naming no known section keeps its own number with no name, so the section
        // before it is bounded by it, and the known sections are found at their own places.
        const SectionTable t = ParseSections(IndexPage({"Front Page", "Certificate", "Drawings"}));
        ASSERT_EQ(t.status, ReadStatus::Ok);
        ASSERT_EQ(t.records.size(), 2u); // two sections counted: front page and drawings
        EXPECT_EQ(t.records[1].m_strName, "");
        EXPECT_EQ(t.records[1].m_nSection, 2);
        // The third title was never read: "Certificate" does not raise the count, so the loop
        // ended after section 2 and Drawings has no record.
        EXPECT_FALSE(t.Find(kDrawings).has_value());
    }
}

// Both halves check that parsing keeps the records read so far and reports the number of the
// section where it gave up.
TEST(ImagePages, SectionTableStopsAtTheFirstMissingMarker) {
    // "Claims" is on the page, so three sections are expected, but the index names only two.
    SectionTable t = ParseSections(IndexPage({"Front Page", "Drawings"}) + " Claims ");
    EXPECT_EQ(t.status, ReadStatus::NoOpenMarker);
    EXPECT_EQ(t.failedSection, 3);
    EXPECT_EQ(t.records.size(), 2u);

    // The "</b>" before "SectionNum=1" must not close that title. "Claims" makes the count two,
    // and its title has no "</b>" after it, so only the first record stays.
    t = ParseSections("<b>x</b> SectionNum=1><b>Front Page</b> SectionNum=2>Claims");
    EXPECT_EQ(t.status, ReadStatus::NoCloseMarker);
    EXPECT_EQ(t.failedSection, 2);
    EXPECT_EQ(t.records.size(), 1u);
}

// Each row names a section to look up in a nine-page document and the range or failure expected.
// The map lists the sections whose pages may be fetched; a request for another one fails, so a row
// ending in Ok also shows that no further page was needed.
TEST(ImagePages, SectionRangesFromTheSectionPages) {
    // Section number -> the first page its first image page states ("" for a failed fetch,
    // or a whole page text when it starts with "<").
    using Pages = std::map<int, std::string>;
    struct Case {
        const char* name;
        std::initializer_list<const char*> titles;
        Pages pages;
        const char* section;
        RangeStatus status;
        // Compared only when the status is Ok; the zeros in the failing rows are fillers.
        int first, last;
    } cases[] = {
        {"front page up to the drawings",
         {"Front Page", "Drawings", "Specifications", "Claims"},
         {{2, "3"}},
         kFrontPage,
         RangeStatus::Ok,
         1,
         2},
        {"middle section",
         {"Front Page", "Drawings", "Specifications", "Claims"},
         {{2, "3"}, {3, "6"}},
         kDrawings,
         RangeStatus::Ok,
         3,
         5},
        {"last section runs to the count",
         {"Front Page", "Drawings", "Specifications", "Claims"},
         {{4, "8"}},
         kClaims,
         RangeStatus::Ok,
         8,
         9},
        {"front and claims only", {"Front Page", "Claims"}, {{2, "2"}}, kClaims, RangeStatus::Ok, 2, 9},
        {"shares its first page with the next",
         {"Front Page", "Drawings", "Claims"},
         {{2, "4"}, {3, "4"}},
         kDrawings,
         RangeStatus::Ok,
         4,
         4},
        {"starts after the next one",
         {"Front Page", "Drawings", "Claims"},
         {{2, "7"}, {3, "5"}},
         kDrawings,
         RangeStatus::Ok,
         7,
         9},
        {"one-page front", {"Front Page", "Claims"}, {{2, "1"}}, kFrontPage, RangeStatus::Ok, 1, 1},
        {"fetch failed", {"Front Page", "Claims"}, {{2, ""}}, kClaims, RangeStatus::FetchFailed, 0, 0},
        {"no page number",
         {"Front Page", "Claims"},
         {{2, "<html>x</html>"}},
         kClaims,
         RangeStatus::NoPageNum,
         0,
         0},
        {"unclosed page number",
         {"Front Page", "Claims"},
         {{2, "<!-- PageNum=3"}},
         kClaims,
         RangeStatus::NoPageNumEnd,
         0,
         0},
        {"page past the count",
         {"Front Page", "Claims"},
         {{2, "10"}},
         kClaims,
         RangeStatus::BadPageNumber,
         0,
         0},
        {"page zero", {"Front Page", "Claims"}, {{2, "0"}}, kClaims, RangeStatus::BadPageNumber, 0, 0},
    };
    for (const auto& c : cases) {
        SectionTable t = ParseSections(IndexPage(c.titles));
        ASSERT_EQ(t.status, ReadStatus::Ok) << c.name;
        // Counts calls for each section number, to show that first pages are remembered in the
        // table.
        std::map<int, int> fetches;
        auto fetch = [&](int section) -> std::optional<std::string> {
            ++fetches[section];
            auto it = c.pages.find(section);
            // A section missing from the map and one with an empty text both act as a failed
            // download.
            if (it == c.pages.end() || it->second.empty())
                return std::nullopt;
            // A text starting with "<" goes out as it is, which lets a row supply a page with a
            // broken marker; other texts are wrapped as the page number.
            if (it->second[0] == '<')
                return it->second;
            return "<html><!-- PageNum=" + it->second + " --></html>";
        };
        const auto position = t.Find(c.section);
        // Stops the test here, because the position is dereferenced on the next line.
        ASSERT_TRUE(position) << c.name;
        EXPECT_EQ(FindSectionRange(t, *position, 9, fetch), c.status) << c.name;
        if (c.status == RangeStatus::Ok) {
            EXPECT_EQ(t.records[*position].m_nFirstPage, c.first) << c.name;
            EXPECT_EQ(t.records[*position].m_nLastPage, c.last) << c.name;
            // A second look fetches nothing again.
            const auto before = fetches;
            EXPECT_EQ(FindSectionRange(t, *position, 9, fetch), RangeStatus::Ok) << c.name;
            // Comparing the whole map catches a repeated fetch as well as a section asked for the
            // first time.
            EXPECT_EQ(fetches, before) << c.name;
        }
        // Two calls have been made by now for an Ok row, so a count of 1 shows the second used
        // stored pages. Rows that fail are not held to a number.
        for (const auto& [section, n] : fetches)
            EXPECT_EQ(n, c.status == RangeStatus::Ok ? 1 : n) << c.name << " section " << section;
    }
    // The position is tested before the fetch function is used, so an empty function does no harm
    // here.
    SectionTable empty;
    EXPECT_EQ(FindSectionRange(empty, 0, 9, {}), RangeStatus::NoSuchRecord);
}

// An index page cut off anywhere is read as far as it goes and never past its end.
TEST(ImagePages, PagesCutAnywhereAreReadSafely) {
    const std::string page =
        "<html><!-- NumPages=9 --><input name=IDKey value=\"A1\"><embed src=.DImg?docid=US1&x>" +
        IndexPage({"Front Page", "Drawings", "Specifications", "Claims"});
    // The bound includes the full length, so the run goes from an empty page to the whole one.
    for (size_t n = 0; n <= page.size(); ++n) {
        const std::string_view cut = std::string_view(page).substr(0, n);
        (void)ReadNumPages(cut);
        (void)ReadIdKey(cut);
        (void)ReadImageDocId(cut);
        (void)ReadApplicationKey(cut);
        (void)ReadApplicationImageBase(cut, "uspto.gov");
        SectionTable t = ParseSections(cut);
        // Four is the ceiling at each cut: the front page and one for each of the three words
        // searched for.
        EXPECT_LE(t.records.size(), 4u);
        // Asks for the last record, which needs no following section. The fetch fails each time,
        // so the result is Ok when only the front page has been read and FetchFailed otherwise.
        if (t.status == ReadStatus::Ok && !t.records.empty())
            (void)FindSectionRange(t, t.records.size() - 1, 9,
                                   [](int) { return std::optional<std::string>(); });
    }
}

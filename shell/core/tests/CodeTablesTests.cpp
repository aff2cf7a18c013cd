/*
 * Checks the fixed tables of codes and list texts that the search forms use. A code and its text
 * are tied only by having the same index, so a row added, dropped or moved in one table would
 * silently pair texts with wrong codes. The tests therefore check for null rows, table lengths,
 * first rows, chosen rows at fixed indexes and, for the CIPO countries, the order of the names.
 */
#include "shell/CodeTables.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstddef>
#include <string>

using namespace codes;

namespace {

// A table given fewer entries than its length keeps null pointers at its end, which the
// compiler accepts and the lists would pass on to the offices.
template <std::size_t N> void ExpectNoNullEntry(const std::array<const char*, N>& table, const char* name) {
    // N is deduced from the array, so the loop covers the declared length and not just the rows
    // that were filled in. EXPECT lets it go on and name every null row, not only the first.
    for (std::size_t i = 0; i < N; ++i)
        EXPECT_NE(table[i], nullptr) << name << " row " << i;
}

} // namespace

TEST(CodeTables, EveryRowOfEveryTableHoldsAText) {
    ExpectNoNullEntry(kUsptoDatabases, "kUsptoDatabases");
    ExpectNoNullEntry(kUsptoDatabaseItems, "kUsptoDatabaseItems");
    ExpectNoNullEntry(kBooleanOperators, "kBooleanOperators");
    ExpectNoNullEntry(kBooleanOperatorItems, "kBooleanOperatorItems");
    ExpectNoNullEntry(kUsptoGrantFields, "kUsptoGrantFields");
    ExpectNoNullEntry(kUsptoGrantFieldItems, "kUsptoGrantFieldItems");
    ExpectNoNullEntry(kUsptoApplicationFields, "kUsptoApplicationFields");
    ExpectNoNullEntry(kUsptoApplicationFieldItems, "kUsptoApplicationFieldItems");
    ExpectNoNullEntry(kUsptoPatentTypes, "kUsptoPatentTypes");
    ExpectNoNullEntry(kUsptoPatentTypeItems, "kUsptoPatentTypeItems");
    ExpectNoNullEntry(kEpoOfficeCodes, "kEpoOfficeCodes");
    ExpectNoNullEntry(kDepatisOfficeCodes, "kDepatisOfficeCodes");
    ExpectNoNullEntry(kDepatisKindCodes, "kDepatisKindCodes");
    ExpectNoNullEntry(kCipoCountryCodes, "kCipoCountryCodes");
    ExpectNoNullEntry(kCipoCountryItems, "kCipoCountryItems");
}

// The fixed numbers catch a row dropped from a code table and its text table together, which
// comparing the two sizes alone would miss.
TEST(CodeTables, CodeAndItemTablesHaveTheListLengths) {
    EXPECT_EQ(kUsptoDatabases.size(), 3u);
    EXPECT_EQ(kBooleanOperators.size(), 3u);
    EXPECT_EQ(kUsptoGrantFields.size(), kUsptoGrantFieldItems.size());
    EXPECT_EQ(kUsptoGrantFields.size(), 31u);
    EXPECT_EQ(kUsptoApplicationFields.size(), kUsptoApplicationFieldItems.size());
    EXPECT_EQ(kUsptoApplicationFields.size(), 25u);
    EXPECT_EQ(kUsptoPatentTypes.size(), kUsptoPatentTypeItems.size());
    EXPECT_EQ(kEpoOfficeCodes.size(), 64u);
    EXPECT_EQ(kDepatisOfficeCodes.size(), 42u);
    EXPECT_EQ(kDepatisKindCodes.size(), 64u);
    EXPECT_EQ(kCipoCountryCodes.size(), 205u);
}

// The first row is the one for no choice, such as "All Fields" or "Select". The DEPATIS kind codes
// differ: their first code is "ALL" and not empty.
TEST(CodeTables, FirstItemOfEveryListYieldsTheEmptyCode) {
    for (const char* code : {kUsptoGrantFields[0], kUsptoApplicationFields[0], kUsptoPatentTypes[0],
                             kEpoOfficeCodes[0], kDepatisOfficeCodes[0], kCipoCountryCodes[0]})
        EXPECT_STREQ(code, "");
    EXPECT_STREQ(kDepatisKindCodes[0], "ALL");
    EXPECT_STREQ(kUsptoGrantFieldItems[0], "All Fields");
    EXPECT_STREQ(kUsptoPatentTypeItems[0], "Select");
}

// Most rows are taken well into a table or at its end, because a row missing earlier moves all
// later ones. Index 30 is the last of 31 grant fields, 24 the last of 25 application fields, and
// 204 the last of 205 countries.
TEST(CodeTables, TellingRows) {
    struct Row {
        const char* code;
        const char* expected;
    } rows[] = {
        {kUsptoDatabases[2], "o179"},
        {kBooleanOperators[2], "NOT"},
        {kUsptoGrantFields[4], "WKU"}, // "Patent Number"
        {kUsptoGrantFieldItems[4], "Patent Number"},
        {kUsptoGrantFields[30], "PPDB"},
        {kUsptoGrantFieldItems[30], "Description/Specification"},
        {kUsptoApplicationFields[4], "PGNR"}, // "Document Number"
        {kUsptoApplicationFieldItems[4], "Document Number"},
        {kUsptoApplicationFields[24], "DRTX,DETD"},
        {kUsptoApplicationFieldItems[24], "Description/Specification"},
        {kUsptoPatentTypes[1], ""}, // "Application"
        {kUsptoPatentTypes[2], ""}, // "Utility"
        {kUsptoPatentTypes[4], "PP"},
        {kUsptoPatentTypeItems[6], "(T)    Def. Pub"},
        {kEpoOfficeCodes[20], "EP"},
        {kEpoOfficeCodes[63], "ZW"},
        {kDepatisOfficeCodes[37], "SU"},
        {kDepatisKindCodes[12], "A0"},
        {kDepatisKindCodes[63], "X"},
        {kCipoCountryCodes[43], "ZZ"},  // "Country Unknown"
        {kCipoCountryCodes[122], "N4"}, // "N.W.T."
        {kCipoCountryCodes[186], "GB"}, // "U.K."
        {kCipoCountryCodes[204], "ZW"},
    };
    // EXPECT_STREQ compares the characters; comparing the pointers would depend on where the
    // literals are placed.
    for (const Row& row : rows)
        EXPECT_STREQ(row.code, row.expected);
}

TEST(CodeTables, CipoCountryNamesStandBesideTheirCodes) {
    // Has to stop the test on failure, since the loop below uses the same index in both tables.
    ASSERT_EQ(kCipoCountryItems.size(), kCipoCountryCodes.size());
    EXPECT_STREQ(kCipoCountryItems[0], "Select");
    struct Row {
        size_t index;
        const char* code;
        const char* name;
    } rows[] = {
        {1, "AF", "Afghanistan"},
        {29, "HV", "Burkina Faso"},
        {30, "BU", "Burma"},
        {43, "ZZ", "Country Unknown"},
        {48, "CS", "Czechoslovakia"},
        {54, "EA", "EAPO"},
        {58, "EP", "EPO"},
        {68, "DD", "Germany (Democratic Republic)"},
        {85, "IB", "International Patent Institute"},
        {122, "N4", "N.W.T."},
        {128, "N3", "New Brunswick"},
        {135, "N2", "Nova Scotia"},
        {186, "GB", "U.K."},
        {192, "SU", "USSR"},
        {198, "WO", "WIPO"},
        {200, "YD", "Yemen, Democratic"},
        {204, "ZW", "Zimbabwe"},
    };
    // The index is printed because one shifted row makes every later one fail; the lowest index
    // reported narrows down where the shift begins.
    for (const Row& row : rows) {
        EXPECT_STREQ(kCipoCountryCodes[row.index], row.code) << row.index;
        EXPECT_STREQ(kCipoCountryItems[row.index], row.name) << row.index;
    }
    // The names run in alphabetical order (letters compared without case), like the codes.
    auto lower = [](std::string text) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, and plain char may be signed.
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    // Starts at 2 so that the first pair compared is rows 1 and 2; row 0 is "Select" and stands
    // outside the alphabet. Without lower, capitals would sort before small letters, and "USSR"
    // would come before a name such as "Uganda".
    for (size_t i = 2; i < kCipoCountryItems.size(); ++i)
        EXPECT_LE(lower(kCipoCountryItems[i - 1]), lower(kCipoCountryItems[i])) << i;
}

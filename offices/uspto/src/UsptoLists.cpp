/*
 * Supplies the choice lists and entry hints of a USPTO search form as plain text. FieldItems and
 * FieldHint make the same two tests in the same order, database first and then years, so a
 * position in the list from one picks the matching hint from the other. The tables are constant
 * and the functions keep no state, so calls may come in any order. A database other than 0
 * overrides whatever years holds.
 */
#include "uspto/UsptoLists.h"

#include "shell/CodeTables.h"

#include <array>

namespace uspto {

namespace {

// Hints used at several positions are named once, so one edit changes them wherever they stand.
// kDate, for example, serves positions 3 and 5 of both large hint tables.
constexpr const char* kDate = "Ex: YYYYMMDD or MM-DD-YYYY or MM/DD/YYYY";
constexpr const char* kSerial = "six digit string with leading zeros. Ex: 369033, 000001";
constexpr const char* kType = "single-digit number for the type of patent.ex:4=Design";
constexpr const char* kCity = "Ex: Los Angeles";
constexpr const char* kState = "two letter code. Ex: CA";
constexpr const char* kCountry = "two or three letter code. Ex: US";
constexpr const char* kIpc = "Ex: G06T015/00, no spaces";
constexpr const char* kUsClass = "Class/SubClass. Ex: 709/100";
constexpr const char* kPerson = "last-first-initial(Doe-John-E) or Doe-$,Doe-J$";
constexpr const char* kGolf = "Ex: golf";
constexpr const char* kTitle = "Ex: Golf ball marking guide ";
constexpr const char* kAbstract = "search for relevant words of a patent abstract";
constexpr const char* kGovernment = "data describing the Government's Interest";
constexpr const char* kPct = "Ex: WO84/03038";
constexpr const char* kPriority = "data indicating in which foreign country an application claims priority";
constexpr const char* kRelated = "data describing prior applications related to the patent";
constexpr const char* kPatentNumber = "Ex: 5,146,634 OR 5146634 ";

// The index is the field's position in the grant field list, so an entry added or moved there
// needs the same change here. The length is written out by hand: with fewer than 31 texts the code
// still compiles, but the tail holds null pointers, and At would then build a std::string from
// null, which is undefined.
const std::array<const char*, 31> kGrantHints = {"",
                                                 kTitle,
                                                 kAbstract,
                                                 kDate,
                                                 kPatentNumber,
                                                 kDate,
                                                 kSerial,
                                                 kType,
                                                 "last-first-initial(Doe-John-E) or an Entity(Microsoft)",
                                                 kCity,
                                                 kState,
                                                 kCountry,
                                                 kIpc,
                                                 kUsClass,
                                                 kPerson,
                                                 kPerson,
                                                 kPerson,
                                                 kCity,
                                                 kState,
                                                 kCountry,
                                                 kGovernment,
                                                 "last name first name initial Ex: Doe John E",
                                                 kPct,
                                                 kPriority,
                                                 "data describing the reissue of a patent",
                                                 kRelated,
                                                 "other US patents which cite this patent as prior art ",
                                                 "contains foreign patents cited as references",
                                                 "references cited as prior art",
                                                 kGolf,
                                                 kGolf};

// The order differs from the grant table, so the two can't be swapped: position 4 shows
// 20010000001 here and 5,146,634 there, and position 7 is a person's name here but the patent type
// there.
const std::array<const char*, 25> kApplicationHints = {"",
                                                       kTitle,
                                                       kAbstract,
                                                       kDate,
                                                       "Ex: 20010000001",
                                                       kDate,
                                                       kSerial,
                                                       "last-first-initial(Doe-John-E)",
                                                       kCity,
                                                       kState,
                                                       kCountry,
                                                       kUsClass,
                                                       kIpc,
                                                       kPerson,
                                                       kCity,
                                                       kState,
                                                       kCountry,
                                                       kGovernment,
                                                       kPct,
                                                       kPriority,
                                                       kRelated,
                                                       kGolf,
                                                       "Ex: B1",
                                                       kType,
                                                       kGolf};

// The order must stay that of the codes in BuildPatentQuery, where position 1 is sent as WKU and
// position 2 as ORCL.
const std::array<const char*, 3> kPnCclItems = {"Select PN or CCL Only", "Patent Number",
                                                "Current US Classification"};
const std::array<const char*, 3> kPnCclHints = {"", kPatentNumber, kIpc};

template <size_t N> std::vector<std::string> Items(const std::array<const char*, N>& table) {
    return std::vector<std::string>(table.begin(), table.end());
}

// Position 0 and positions outside the table give an empty text. The sign is tested before the
// cast because -1 as a size_t would be a huge number. With N = 3, positions 1 and 2 return a hint
// and 3 returns nothing.
template <size_t N> std::string At(const std::array<const char*, N>& table, int position) {
    return position > 0 && static_cast<size_t>(position) < N ? table[static_cast<size_t>(position)] : "";
}

} // namespace

std::vector<std::string> YearsItems(int database) {
    if (database != 0)
        return {"2001-Present"};
    return Items(codes::kUsptoDatabaseItems);
}

// Here years is a position in a list, not a calendar year: 2 selects the short list of patent
// number and US classification, and other values select the full grant list.
std::vector<std::string> FieldItems(int database, int years) {
    if (database != 0)
        return Items(codes::kUsptoApplicationFieldItems);
    if (years == 2)
        return Items(kPnCclItems);
    return Items(codes::kUsptoGrantFieldItems);
}

// For position 4, database 0 with years 0 gives the patent number hint. Database 1 gives "Ex:
// 20010000001" even when years is 2, because the database is tested first.
std::string FieldHint(int database, int years, int position) {
    if (database != 0)
        return At(kApplicationHints, position);
    if (years == 2)
        return At(kPnCclHints, position);
    return At(kGrantHints, position);
}

} // namespace uspto

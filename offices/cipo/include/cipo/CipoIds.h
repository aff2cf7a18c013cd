// Control ids of the CIPO page (dialog 135).
#pragma once

#include <array>

namespace cipo {

// The values follow neither field nor section order: IDC_CPC is 1095 but IDC_IPC is 1096, and
// IDC_CLAIMS sits at 1100, after the country box. Code that walks the search edits should use
// kSearchFieldIds instead of counting up from a first id. The enum is unscoped so that its ids
// convert to int without a cast.
enum : int {
    IDD_CIPO = 135,
    IDC_SEARCH_MODE = 1152,
    IDC_DOWNLOAD_MODE = 1113,
    IDC_PATENT_NUMBER = 1168,
    IDC_RESULTS = 1107,
    IDC_DOWNLOADS = 1108,
    IDC_ANY_TEXT = 1090,
    IDC_TITLE = 1091,
    IDC_ABSTRACT = 1092,
    IDC_CLAIMS = 1100,
    IDC_INVENTOR = 1093,
    IDC_APPLICANT = 1094,
    IDC_OWNER = 1101,
    IDC_IPC = 1096,
    IDC_CPC = 1095,
    IDC_PCT_NUMBER = 1097,
    IDC_INTL_PUB_NUMBER = 1098,
    // Left out of kSearchFieldIds because the country is read as an index, not as typed text.
    IDC_COUNTRY = 1099,
    IDC_HINT = 1266,
    IDC_SEARCH = 1102,
    IDC_NEXT = 1103,
    IDC_SEARCH_ALL = 1104,
    IDC_STOP_SEARCH = 1105,
    IDC_RESET = 1106,
    IDC_DELETE_LIST = 1109,
    IDC_STOP = 1110,
    IDC_DOWNLOAD = 1111,
    IDC_RETRY = 1112,
    IDC_PREFERENCES = 1192,
    IDC_HTML = 1131,
    IDC_IMAGES = 1157,
    IDC_FULL = 1126,
    IDC_SECTIONS = 1127,
    IDC_COVER_CHECK = 1114,
    IDC_ABSTRACT_CHECK = 1115,
    IDC_CLAIMS_CHECK = 1116,
    IDC_DESCRIPTION_CHECK = 1117,
    IDC_DRAWINGS_CHECK = 1118,
    IDC_REP_CHECK = 1119,
    IDC_COVER_STATUS = 1120,
    IDC_ABSTRACT_STATUS = 1121,
    IDC_CLAIMS_STATUS = 1122,
    IDC_DESCRIPTION_STATUS = 1123,
    IDC_DRAWINGS_STATUS = 1124,
    IDC_REP_STATUS = 1125,
    // The HTML and images boxes belong to no section, so the engine addresses them by id and not
    // through kSectionStatusIds.
    IDC_HTML_STATUS = 1153,
    IDC_IMAGES_STATUS = 1154,
    IDC_DOWNLOAD_CENTRE = 1042,
    IDC_OPTIONS_GROUP = 1043,
};

// The eleven search edits, in the order of the page's field strings below.
inline constexpr std::array<int, 11> kSearchFieldIds = {
    IDC_ANY_TEXT, IDC_TITLE,      IDC_ABSTRACT, IDC_INVENTOR, IDC_INTL_PUB_NUMBER, IDC_CLAIMS, IDC_APPLICANT,
    IDC_OWNER,    IDC_PCT_NUMBER, IDC_IPC,      IDC_CPC};
// Section checks and status boxes in section order (cover, abstract, claims, description,
// drawings, representative drawing).
inline constexpr std::array<int, 6> kSectionCheckIds = {IDC_COVER_CHECK,    IDC_ABSTRACT_CHECK,
                                                        IDC_CLAIMS_CHECK,   IDC_DESCRIPTION_CHECK,
                                                        IDC_DRAWINGS_CHECK, IDC_REP_CHECK};
// Indexed by section number, so its order must match kSections: section 2 is the claims and gives
// IDC_CLAIMS_STATUS, 1122. Reordering one table alone would show a section's progress in another
// section's box.
inline constexpr std::array<int, 6> kSectionStatusIds = {IDC_COVER_STATUS,    IDC_ABSTRACT_STATUS,
                                                         IDC_CLAIMS_STATUS,   IDC_DESCRIPTION_STATUS,
                                                         IDC_DRAWINGS_STATUS, IDC_REP_STATUS};

} // namespace cipo

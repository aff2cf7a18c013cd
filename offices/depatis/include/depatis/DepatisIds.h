// Control ids of the DEPATIS tab and the tables that tie them to the page's fields.
#pragma once

#include "depatis/CEngine_DEPATIS.h"
#include "depatis/DepatisSearchText.h"

namespace depatis {

inline constexpr int IDD_DEPATIS = 134;

inline constexpr int IDC_SEARCH_MODE = 1121;
inline constexpr int IDC_DOWNLOAD_MODE = 1122;
inline constexpr int IDC_COUNTRY = 1126;
inline constexpr int IDC_NUMBER = 1169;
inline constexpr int IDC_KIND = 1127;

inline constexpr int IDC_TITLE = 1072;
inline constexpr int IDC_APPLICANT = 1073;
inline constexpr int IDC_INVENTOR = 1074;
inline constexpr int IDC_PUBLICATION_DATE = 1075;
inline constexpr int IDC_BIBLIO_IPC = 1076;
inline constexpr int IDC_SEARCH_FILE_IPC = 1077;
inline constexpr int IDC_APPLICATION_DATE = 1078;
inline constexpr int IDC_FULL_TEXT = 1079;

inline constexpr int IDC_RESULTS = 1080;
inline constexpr int IDC_DOWNLOADS = 1081;
inline constexpr int IDC_SEARCH = 1082;
inline constexpr int IDC_NEXT = 1083;
inline constexpr int IDC_SEARCH_ALL = 1084;
inline constexpr int IDC_STOP_SEARCH = 1085;
inline constexpr int IDC_RESET = 1086;
inline constexpr int IDC_DELETE_LIST = 1087;
inline constexpr int IDC_STOP = 1088;
inline constexpr int IDC_DOWNLOAD = 1089;
inline constexpr int IDC_RETRY = 1090;

inline constexpr int IDC_HTML = 1132;
inline constexpr int IDC_IMAGES = 1166;
inline constexpr int IDC_FULL = 1135;
inline constexpr int IDC_SECTIONS = 1136;
inline constexpr int IDC_PREFERENCES = 1188;
inline constexpr int IDC_HINT = 1265;

// Section checks: front page, bibliographic pages, abstract, description, claims, drawings,
// search report (the engine's section order; the status boxes are kSectionStatusIds).
inline constexpr int kSectionCheckIds[kSectionCount] = {1170, 1164, 1163, 1162, 1161, 1160, 1159};

// The edit of each search field, in query order (SearchField).
inline constexpr int kSearchFieldIds[kFieldCount] = {
    IDC_TITLE,      IDC_APPLICANT,        IDC_INVENTOR,        IDC_PUBLICATION_DATE,
    IDC_BIBLIO_IPC, IDC_APPLICATION_DATE, IDC_SEARCH_FILE_IPC, IDC_FULL_TEXT};

} // namespace depatis

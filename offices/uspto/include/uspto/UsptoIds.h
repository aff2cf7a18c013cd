// Control ids of the USPTO page, and the indexes of its sections in the download choices.
#pragma once

namespace uspto {

inline constexpr int IDD_USPTO = 106;

inline constexpr int IDC_TERM1 = 1001;
inline constexpr int IDC_TERM2 = 1002;
inline constexpr int IDC_OPERATOR = 1003;
inline constexpr int IDC_RESULTS = 1004;
inline constexpr int IDC_DOWNLOAD = 1005;
inline constexpr int IDC_FIELD1 = 1007;
inline constexpr int IDC_SEARCH_ALL = 1008;
inline constexpr int IDC_YEARS = 1009;
inline constexpr int IDC_FIELD2 = 1010;
inline constexpr int IDC_RESET = 1011;
inline constexpr int IDC_STOP_SEARCH = 1012;
inline constexpr int IDC_SEARCH = 1000;
inline constexpr int IDC_APPLIED = 1017;
inline constexpr int IDC_MODE_DOWNLOAD = 1019;
inline constexpr int IDC_NUMBER = 1020;
inline constexpr int IDC_NEXT = 1021;
inline constexpr int IDC_DOWNLOADS = 1028;
inline constexpr int IDC_DELETE_LIST = 1029;
inline constexpr int IDC_STOP = 1030;
inline constexpr int IDC_RETRY = 1031;
inline constexpr int IDC_ISSUED = 1037;
inline constexpr int IDC_IMAGES = 1132;
inline constexpr int IDC_MODE_SEARCH = 1140;
// The engine's DownloadText drives this box: "Saving" before the fetch, "Complete" at its
// successful end, and blank when the server answers with its no-match sentence.
inline constexpr int IDC_TEXT_STATUS = 1141;
inline constexpr int IDC_SPEC = 1142;
inline constexpr int IDC_SECTIONS = 1143;
inline constexpr int IDC_ALL = 1144;
inline constexpr int IDC_FRONT = 1145;
inline constexpr int IDC_DRAWINGS = 1146;
inline constexpr int IDC_CLAIMS = 1147;
// These four boxes are tied to their sections by kSectionRows in the engine, not by arithmetic on
// the ids. A chosen section that the document lacks shows "N/A" here.
inline constexpr int IDC_FRONT_STATUS = 1148;
inline constexpr int IDC_DRAWINGS_STATUS = 1149;
inline constexpr int IDC_SPEC_STATUS = 1150;
inline constexpr int IDC_CLAIMS_STATUS = 1151;
// Both ways of saving images report here. The full document goes through "Saving", "Merging",
// "Clean Up..." and "Complete", while a run by sections leaves "Merging" to the box of the section
// being joined.
inline constexpr int IDC_IMAGES_STATUS = 1152;
inline constexpr int IDC_TEXT = 1155;
inline constexpr int IDC_PATENT_TYPE = 1170;
inline constexpr int IDC_PREFERENCES = 1171;
inline constexpr int IDC_HINT = 1272;

// Sections in the order of the download choices and of the download-option tokens.
enum Section { kFront = 0, kDrawings = 1, kSpecs = 2, kClaims = 3, kSectionCount = 4 };

} // namespace uspto

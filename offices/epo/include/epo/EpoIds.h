// Control ids of the EPO page (dialog 131).
#pragma once

namespace epo {

// Numbers the dialog and its controls and lines them up with the search fields and document
// sections. Two tables share an index over the ten search fields and two over the five sections,
// so an entry that is moved in one table has to be moved in its partner too.
enum : int {
    IDD_EPO = 131,
    IDC_SEARCH_MODE = 1141,
    IDC_DOWNLOAD_MODE = 1063,
    IDC_WORLDWIDE = 1054,
    IDC_EP = 1056,
    IDC_WIPO = 1057,
    IDC_RESULTS = 1053,
    IDC_DOWNLOADS = 1052,
    IDC_TITLE = 1014,
    IDC_ABSTRACT = 1015,
    IDC_PUBLICATION_NUMBER = 1016,
    IDC_APPLICATION_NUMBER = 1018,
    IDC_PRIORITY_NUMBER = 1022,
    IDC_PUBLICATION_DATE = 1023,
    IDC_APPLICANT = 1024,
    IDC_INVENTOR = 1025,
    IDC_EC = 1026,
    IDC_IPC = 1027,
    IDC_SEARCH = 1041,
    IDC_NEXT = 1043,
    IDC_STOP_SEARCH = 1047,
    IDC_RESET = 1048,
    IDC_DELETE_LIST = 1049,
    IDC_STOP = 1050,
    IDC_DOWNLOAD = 1051,
    IDC_RETRY = 1055,
    IDC_HTML = 1154,
    IDC_IMAGES = 1156,
    IDC_FULL = 1123,
    IDC_SECTIONS = 1124,
    IDC_BIBLIO = 1125,
    IDC_DESCRIPTION = 1126,
    IDC_CLAIMS = 1127,
    IDC_DRAWINGS = 1128,
    IDC_SEARCHREP = 1129,
    IDC_HTML_STATUS = 1140,
    IDC_PDF_STATUS = 1142,
    IDC_BIBLIO_STATUS = 1138,
    IDC_DESCRIPTION_STATUS = 1121,
    IDC_CLAIMS_STATUS = 1133,
    IDC_DRAWINGS_STATUS = 1122,
    IDC_SEARCHREP_STATUS = 1134,
    IDC_PREFERENCES = 1176,
    IDC_HINT = 1270,
};

// The ten search fields in query order: title, abstract, publication number, application
// number, priority number, publication date, applicant, inventor, IPC, EC.
inline constexpr int kSearchFieldIds[10] = {IDC_TITLE,
                                            IDC_ABSTRACT,
                                            IDC_PUBLICATION_NUMBER,
                                            IDC_APPLICATION_NUMBER,
                                            IDC_PRIORITY_NUMBER,
                                            IDC_PUBLICATION_DATE,
                                            IDC_APPLICANT,
                                            IDC_INVENTOR,
                                            IDC_IPC,
                                            IDC_EC};
// Entry i is the key of the field in kSearchFieldIds[i]. IC stands before EC in both tables
// although IDC_EC has the lower number, so sorting the ids would pair these two keys with the
// wrong fields.
inline constexpr const char* kSearchFieldKeys[10] = {"TI", "AB", "PN", "AP", "PR",
                                                     "PD", "PA", "IN", "IC", "EC"};

// Sections of a document: biblio, description, claims, drawings, search report.
inline constexpr int kSectionCount = 5;
// The index is the section number the engine uses as well: 3 is drawings here, in
// kSectionStatusIds and in the engine's page range arrays.
inline constexpr int kSectionCheckIds[kSectionCount] = {IDC_BIBLIO, IDC_DESCRIPTION, IDC_CLAIMS, IDC_DRAWINGS,
                                                        IDC_SEARCHREP};
// The ids do not rise with the section number (1138, 1121, 1133, 1122, 1134), so a status box has
// to be looked up by index.
inline constexpr int kSectionStatusIds[kSectionCount] = {
    IDC_BIBLIO_STATUS, IDC_DESCRIPTION_STATUS, IDC_CLAIMS_STATUS, IDC_DRAWINGS_STATUS, IDC_SEARCHREP_STATUS};

} // namespace epo

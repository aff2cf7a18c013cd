// Codes the offices' search services expect for the choices of the pages' list boxes.
// Each table is aligned row by row with the list it codes: row i belongs to item i, and
// row 0 belongs to the list's first item ("Select", "Code", "All Fields").
#pragma once

#include <array>

namespace codes {

// USPTO database selector, by year range.
inline constexpr std::array<const char*, 3> kUsptoDatabases = {"ptxt", "pall", "o179"};
inline constexpr std::array<const char*, 3> kUsptoDatabaseItems = {"1976 to present", "1790 to present",
                                                                   "1790 to 1975"};

// Boolean operators, by the operator list "AND", "OR", "ANDNOT".
inline constexpr std::array<const char*, 3> kBooleanOperators = {"AND", "OR", "NOT"};
inline constexpr std::array<const char*, 3> kBooleanOperatorItems = {"AND", "OR", "ANDNOT"};

// USPTO granted-patent search fields.
inline constexpr std::array<const char*, 31> kUsptoGrantFields = {
    "",     "TTL",  "ABST", "ISD",  "WKU",  "APD",  "APN",  "APT",  "ASNM", "ASCI", "ASST",
    "ASCO", "CIPC", "ORCL", "EXP",  "EXA",  "INZZ", "INCI", "INST", "INCO", "GOVT", "LREP",
    "PCTA", "PRFR", "REIS", "RLAP", "UREF", "FPRF", "ORPL", "ACLM", "PPDB"};
inline constexpr std::array<const char*, 31> kUsptoGrantFieldItems = {"All Fields",
                                                                      "Title",
                                                                      "Abstract",
                                                                      "Issue Date",
                                                                      "Patent Number",
                                                                      "Application Date",
                                                                      "Application Serial Number",
                                                                      "Application Type",
                                                                      "Assignee Name",
                                                                      "Assignee City",
                                                                      "Assignee State",
                                                                      "Assignee Country",
                                                                      "International Classification",
                                                                      "Current US Classification",
                                                                      "Primary Examiner",
                                                                      "Assistant Examiner",
                                                                      "Inventor Name",
                                                                      "Inventor City",
                                                                      "Inventor State",
                                                                      "Inventor Country",
                                                                      "Government Interest",
                                                                      "Attorney or Agent",
                                                                      "PCT Information",
                                                                      "Foreign Priority",
                                                                      "Reissue Data",
                                                                      "Related US App. Data",
                                                                      "Referenced By",
                                                                      "Foreign References",
                                                                      "Other References",
                                                                      "Claim(s)",
                                                                      "Description/Specification"};

// USPTO published-application search fields. The last code is one text with a comma.
inline constexpr std::array<const char*, 25> kUsptoApplicationFields = {
    "",   "TTL",  "AB",   "PGPD", "PGNR", "AD",   "APN",  "AS",   "ASCI", "ASST", "ASCO", "CCLS",     "IPC",
    "IN", "INCI", "INST", "INCO", "GI",   "PCAN", "PRAN", "RLAN", "CLM",  "PGKC", "PGCD", "DRTX,DETD"};
inline constexpr std::array<const char*, 25> kUsptoApplicationFieldItems = {
    "All Fields",
    "Title",
    "Abstract",
    "Publication Date",
    "Document Number",
    "Application Date",
    "Application Serial Number",
    "Assignee Name",
    "Assignee City",
    "Assignee State",
    "Assignee Country",
    "Current US Classification",
    "International Classification",
    "Inventor Name",
    "Inventor City",
    "Inventor State",
    "Inventor Country",
    "Government Interest",
    "PCT Information",
    "Foreign Priority",
    "Related US App. Data",
    "Claim(s)",
    "Publication Document Kind Code(s)",
    "Publication Filing Type(s)",
    "Description/Specification"};

// USPTO patent-type prefixes of the patent number. The list items carry their blanks.
inline constexpr std::array<const char*, 8> kUsptoPatentTypes = {"", "", "", "D", "PP", "RE", "T", "H"};
inline constexpr std::array<const char*, 8> kUsptoPatentTypeItems = {
    "Select",     "Application",  "Utility",         "(D)   Design",
    "(PP) Plant", "(RE) Reissue", "(T)    Def. Pub", "(H)    SIR"};

// EPO office codes; the list shows "Code" for row 0 and the codes themselves after it.
inline constexpr std::array<const char*, 64> kEpoOfficeCodes = {
    "",   "AP", "AR", "AT", "AU", "BE", "BG", "BR", "CA", "CH", "CN", "CS", "CU", "CY", "CZ", "DD",
    "DE", "DK", "EA", "EG", "EP", "ES", "FI", "FR", "GB", "GR", "HK", "HR", "HU", "IE", "IL", "IN",
    "IT", "JP", "KE", "KR", "LT", "LU", "LV", "MC", "MD", "MN", "MW", "MX", "NL", "NO", "NZ", "OA",
    "PH", "PL", "PT", "RO", "RU", "SE", "SI", "SK", "TR", "US", "VN", "WO", "YU", "ZA", "ZM", "ZW"};

// DEPATIS office codes; the list shows "Code" for row 0 and the codes after it.
inline constexpr std::array<const char*, 42> kDepatisOfficeCodes = {
    "",   "AR", "AT", "AU", "BE", "BG", "BR", "CA", "CH", "CN", "CS", "CZ", "DD", "DE",
    "DK", "EP", "ES", "FI", "FR", "GB", "GR", "HU", "IL", "IN", "IT", "JP", "KR", "LU",
    "NL", "NO", "OA", "PL", "PT", "RO", "RU", "SE", "SI", "SU", "US", "WO", "YU", "ZA"};

// DEPATIS kind codes, identical to the items of the kind-code list.
inline constexpr std::array<const char*, 64> kDepatisKindCodes = {
    "ALL", "A",  "AA", "AB", "AC", "AD", "AE", "AF", "AG", "AH", "AP", "AZ", "A0", "A1", "A2", "A3",
    "A4",  "A5", "A6", "A7", "A8", "A9", "B",  "BD", "BR", "B0", "B1", "B2", "B3", "B4", "B5", "B6",
    "C",   "C0", "C1", "C2", "C3", "C4", "C5", "E",  "ED", "EP", "H",  "H1", "I1", "I3", "LO", "M",
    "ME",  "R",  "U",  "U1", "U2", "U3", "P",  "S",  "T",  "TA", "T1", "T2", "T3", "T4", "T9", "X"};

// CIPO inventor-country codes, aligned with the country list ("Select", then the country
// names in alphabetical order); several rows are historic or regional codes.
inline constexpr std::array<const char*, 205> kCipoCountryCodes = {
    "",   "AF", "AL", "DZ", "AD", "AO", "AI", "AG", "AR", "AM", "AU", "AT", "AZ", "BS", "BH", "BD",
    "BB", "BY", "BE", "BZ", "BJ", "BM", "BT", "BO", "BW", "BR", "VG", "BN", "BG", "HV", "BU", "BI",
    "CM", "CA", "CV", "CF", "TD", "CL", "CN", "CO", "KM", "CG", "CR", "ZZ", "HR", "CU", "CY", "CZ",
    "CS", "KP", "DK", "DJ", "DM", "DO", "EA", "EC", "EG", "SV", "EP", "GQ", "EE", "ET", "FJ", "FI",
    "FR", "GA", "GM", "GE", "DD", "DE", "GH", "GI", "GR", "GD", "GT", "GN", "GW", "GY", "HT", "HN",
    "HK", "HU", "IS", "IN", "ID", "IB", "IR", "IQ", "IE", "IL", "IT", "CI", "JM", "JP", "JO", "KH",
    "KZ", "KE", "KW", "KG", "LA", "LV", "LB", "LS", "LR", "LY", "LI", "LT", "LU", "MG", "MW", "MY",
    "MV", "ML", "MT", "MR", "MU", "MX", "MC", "MN", "MA", "MZ", "N4", "NA", "NR", "NP", "NL", "AN",
    "N3", "NC", "NZ", "NI", "NE", "NG", "NO", "N2", "OM", "PK", "PA", "PG", "PY", "PE", "PH", "PL",
    "PT", "QA", "KR", "MD", "RO", "RU", "RW", "LC", "WS", "SM", "ST", "SA", "SN", "SC", "SL", "SG",
    "SK", "SI", "SB", "SO", "ZA", "ES", "LK", "KN", "VC", "SD", "SR", "SZ", "SE", "CH", "SY", "TW",
    "TJ", "TZ", "TH", "TG", "TO", "TT", "TN", "TR", "TM", "TV", "GB", "UG", "UA", "AE", "US", "UY",
    "SU", "UZ", "VU", "VA", "VE", "VN", "WO", "YE", "YD", "YU", "ZR", "ZM", "ZW"};

} // namespace codes

// The text side of a CIPO patent download: the six document sections, the patent's addresses
// and file names, the checks on what a server page hands us, and the reading of the summary
// page's document table. No fetching, no page.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace cipo {

inline constexpr int kSectionCount = 6;

// The sections in the order they are handled: cover, abstract, claims, description, drawings,
// representative drawing.
struct SectionInfo {
    const char* rowName;     // the row's name in the summary page's document table
    const char* suffix;      // file-name suffix of a section file (Sections scope)
    const char* locating;    // row text while the section is located
    const char* label;       // name in the downloader's percent texts
    const char* optionToken; // token in the download-option string
};

inline constexpr std::array<SectionInfo, kSectionCount> kSections = {{
    {"Cover Page", "-cover.pdf", "Locating Cover Image", "Cover Image", "COV"},
    {"Abstract", "-abstract.pdf", "Locating Abstract Image", "Abstract Image", "ABS"},
    {"Claims", "-claims.pdf", "Locating Claims Image", "Claims Image", "CLM"},
    {"Description", "-description.pdf", "Locating Description Image", "Description Image", "DIS"},
    {"Drawings", "-drawing.pdf", "Locating Drawing Image", "Drawing Image", "DRW"},
    {"Representative Drawing", "-repdraw.pdf", "Locating Rep Image", "Rep Image", "REP"},
}};

// True for a patent number the office issues: 1 to 12 ASCII digits and nothing else. Only such
// a number may name a folder, a file or a part of an address.
bool IsPatentNumber(std::string_view number);

// True for a section link that stays inside the patent's folder on the office host: a relative
// path of ASCII letters, digits, "/", "_", "-" and "." that does not start with "/" and holds
// no "..".
bool IsSafeSectionLink(std::string_view link);

// "http://" host "/opic-cipo/cpd/eng/patent/" number "/" + `tail` ("summary.html",
// "claims.html", or a section link + ".pdf"). The caller checks number and link first.
std::string PatentUrl(std::string_view host, std::string_view number, std::string_view tail);

// What the summary page's document table says.
struct DocumentTable {
    int errorCode = 0;     // 0, 810 (no document block), 811 (no table end), 812 (a row without
                           // the name in force)
    bool notFound = false; // 810 and 812 mean the patent is not found; 811 is an internal error
    std::array<bool, kSectionCount> present{};      // listed with a document (not "N/A")
    std::array<std::string, kSectionCount> links{}; // checked link of each present section, without
                                                    // ".pdf"; empty when the row had no usable link
};

// True when the summary page says the number is not in the database.
bool SummaryNotFound(std::string_view text);

// Reads the document table of a summary page (line breaks removed). Each row's link is read
// within that row only and kept only when IsSafeSectionLink accepts it. Sections not listed
// at all count as present without a link.
DocumentTable ParseDocumentTable(std::string_view text);

} // namespace cipo

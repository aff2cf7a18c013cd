// The DEPATIS download road without a window: checking the links and numbers a result page
// gives, reading the document page's viewer link, the page count and the sections' first pages,
// and the URLs of the PDF pages.
#pragma once

#include <string>
#include <string_view>

namespace depatis {

// A link from a DEPATIS page made into a URL on the DEPATIS host: a path ("/...") is joined to
// "http://" + host; an absolute http or https URL is kept when its host (with port) is `host`.
// Empty when the link is refused: another host, user information, a path not starting with one
// "/", or a blank, backslash or control character anywhere.
std::string ResolveLink(std::string_view host, std::string_view link);

// A document number may name a folder and files: 1 to 64 ASCII letters and digits.
bool IsDocumentNumber(std::string_view number);

// The seven sections of a document, in the order they are fetched and merged.
enum Section {
    kFrontPage,
    kBiblioPages,
    kAbstract,
    kDescription,
    kClaims,
    kDrawings,
    kSearchReport,
    kSectionCount
};

struct SectionInfo {
    const char* key;     // key of the viewer link ("Bi="); empty for the front page (page 1)
    const char* suffix;  // merged file name suffix
    const char* merging; // row text while the section is merged
    int keyError;        // error number when the key's value has no end
};
extern const SectionInfo kSections[kSectionCount];

// The document's page viewer: its URL (ending in "pdfpage=1") and its page count.
struct ViewerLink {
    std::string showPdfUrl;
    int pages = 0;
};

// Reads the viewer link of a document page. Returns 0, or the error number of the first missing
// marker (737: a key is missing, 738: a value has no end or the page count is not a number
// from 1 to offices::kMaxPageCount, 739: no "showpdf&", 740: no "origin" after it).
// Characters that would change what the URL means (blanks, "#", quotes, controls, bytes past
// ASCII) are percent-encoded.
int ParsePdfLink(std::string_view html, std::string_view hostBase, ViewerLink& out);

// First and last page of each section; the front page is page 1 alone.
struct SectionPages {
    int first[kSectionCount] = {};
    int last[kSectionCount] = {};
    bool present[kSectionCount] = {};
    // The section's first page lies past the page count: it cannot be fetched.
    bool pastCount[kSectionCount] = {};
};

// Reads the sections' first pages from the viewer URL and works out their last pages.
// A key that is missing, empty or 0 marks an absent section. Returns 0, or the key's error
// number when its value has no "&" after it or is not a number.
int ParseSectionPages(std::string_view showPdfUrl, int pageCount, SectionPages& out);

// The viewer URL of page `n`: its trailing "pdfpage=1" becomes "pdfpage=" + n.
std::string PageUrl(std::string_view showPdfUrl, int n);

} // namespace depatis
